// JniEntryPoints — the native methods the Java host declares, and the library's load hook.
#include <jni.h>

#include "app/HostBridge.h"
#include "jni/NativeEntryPoints.h"
#include "jni/jvm/JniHost.h"

namespace {
JniHost* gJniHost = nullptr;
} // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    // Lives as long as the library: the VM never unloads it while the game runs.
    static JniHost host(vm);
    gJniHost = &host;
    HostBridge::setHost(gJniHost);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroid_nativeInit(JNIEnv*, jclass, jint width,
                                                                                jint height) {
    nativeRendererInit(width, height);
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_startChallengeQuest(JNIEnv*,
                                                                                               jclass) {
    nativeStartChallengeQuest();
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_setPackageName(JNIEnv* env, jclass,
                                                                                          jstring name) {
    nativeSetPackageName(JniHost::toUtf8(env, name));
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_switchBetweenScreen(
    JNIEnv*, jclass, jint screen, jint argument) {
    nativeSwitchBetweenScreen(screen, argument);
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_setMusic(JNIEnv*, jclass,
                                                                                    jboolean on) {
    nativeSetMusic(on == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_exitApp(JNIEnv*, jclass) {
    nativeExitApp();
}

} // extern "C"
