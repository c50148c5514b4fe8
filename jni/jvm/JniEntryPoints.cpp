// JniEntryPoints — the native methods the Java host declares, and the library's load hook.
#include "jni/jvm/JniEntryPoints.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "app/HostBridge.h"
#include "app/StoryProgress.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/resources/FileUtils.h"
#include "jni/HostSurface.h"
#include "jni/NativeEntryPoints.h"
#include "jni/jvm/JniHost.h"

namespace {
// Translates the Java host's native calls into calls on the game: strings become UTF-8, booleans
// become bool, and pixels are reordered on the way back. Surface, frame, touch, pause and key
// calls go to the HostSurface singleton, while the helper class's requests go to the free
// functions of NativeEntryPoints. The opposite direction, game to Java, runs through the JniHost
// that the load hook installs in HostBridge before Java can call another native method here.
JniHost* gJniHost = nullptr;

// Seconds as a double on a clock that never steps back when the wall time is changed. Its origin
// is arbitrary, so only the difference between two readings means anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

extern "C" {

// The VM runs this while loading the library and refuses the load if it does not support the
// returned version. JniHost::env() asks for the same version.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    // Lives as long as the library: the VM never unloads it while the game runs.
    static JniHost host(vm);
    gJniHost = &host;
    HostBridge::setHost(gJniHost);
    return JNI_VERSION_1_4;
}

JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeSetFolders(
    JNIEnv* env, jclass, jstring assetFolder, jstring dataFolder) {
    const std::string assets = JniHost::toUtf8(env, assetFolder);
    const std::string data = JniHost::toUtf8(env, dataFolder);
    // A null or empty data folder leaves the database path as it was. This comes before the asset
    // check, so the path is set even when the call then returns false.
    if (!data.empty()) {
        engine::UserDefault::setDatabasePath((std::filesystem::path(data) / "userdefault.sqlite").string());
    }
    std::error_code ec;
    // Given an error code, is_empty reports a missing folder by returning false and setting ec
    // instead of throwing, which must not happen across the JNI boundary. The last test therefore
    // catches the missing folder, and the first keeps an empty path from being looked up.
    if (assets.empty() || std::filesystem::is_empty(assets, ec) || ec) {
        ELOG_ERROR("the game's assets are not in %s", assets.empty() ? "(no folder given)" : assets.c_str());
        return JNI_FALSE;
    }
    engine::FileUtils::getInstance()->setAssetRoot(assets);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                                 jint height) {
    // The Java method is void, so a refused size is not reported to the host; the log is the only
    // trace.
    HostSurface::instance()->surfaceChanged(width, height);
}

JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeRender(JNIEnv*, jclass) {
    // The time is read anew at each call, so the gap between two calls decides how far the game
    // advances.
    return HostSurface::instance()->frame(steadySeconds()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesBegin(JNIEnv*, jclass,
                                                                                         jint id, jfloat x,
                                                                                         jfloat y) {
    HostSurface::instance()->touchBegan(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesMove(JNIEnv*, jclass,
                                                                                        jint id, jfloat x,
                                                                                        jfloat y) {
    HostSurface::instance()->touchMoved(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesEnd(JNIEnv*, jclass,
                                                                                       jint id, jfloat x,
                                                                                       jfloat y) {
    HostSurface::instance()->touchEnded(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesCancel(JNIEnv*, jclass,
                                                                                          jint id, jfloat x,
                                                                                          jfloat y) {
    HostSurface::instance()->touchCancelled(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeOnPause(JNIEnv*, jclass) {
    HostSurface::instance()->enterBackground();
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeOnResume(JNIEnv*, jclass) {
    // The time given to the next frame may have jumped by the whole pause; frame() relies on this
    // call to count that frame as a single step.
    HostSurface::instance()->enterForeground();
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeKeyBack(JNIEnv*, jclass) {
    HostSurface::instance()->backKey();
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeSetTellStories(JNIEnv*, jclass,
                                                                                           jboolean on) {
    StoryProgress::enable(on == JNI_TRUE);
}

JNIEXPORT jintArray JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeReadPixels(JNIEnv* env,
                                                                                            jclass) {
    int w = 0, h = 0;
    // The size stays here: Java gets a flat array and must know the row width from its own
    // surface. Before the first frame the result is an array of length zero, not null.
    std::vector<std::uint32_t> rgba = HostSurface::instance()->readPixels(w, h);
    std::vector<jint> argb(rgba.size());
    // For example, 0x11223344 gives 0x00112233 from the right shift and 0x44000000 from the left,
    // together 0x44112233. The shifts work on unsigned values, so no sign bit is smeared into
    // alpha.
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // 0xRRGGBBAA to Java's 0xAARRGGBB.
        argb[i] = static_cast<jint>((rgba[i] >> 8) | (rgba[i] << 24));
    }
    jintArray out = env->NewIntArray(static_cast<jsize>(argb.size()));
    if (!out) {
        return nullptr; // the VM's OutOfMemoryError stays pending for the host to see
    }
    // Copies the pixels into the Java array, so the vector can go when the method returns.
    env->SetIntArrayRegion(out, 0, static_cast<jsize>(argb.size()), argb.data());
    return out;
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_startChallengeQuest(JNIEnv*,
                                                                                               jclass) {
    nativeStartChallengeQuest();
}

JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_setPackageName(JNIEnv* env, jclass,
                                                                                          jstring name) {
    // A null name arrives as an empty string, since toUtf8 gives that for null.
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
