// JniEntryPoints — every native method the Java host declares, with its Java declaration and JNI signature.
//
// All of these are called on one thread, the host's render thread (on Android the GL thread), and so are
// the game's calls back into the host (the static methods of JniHost.h). Nothing is locked: calling from
// any other thread is a host bug.
//
// Order of calls: nativeSetFolders once, before anything else; nativeInit when the surface is created and
// again whenever it is re-created or changes size; nativeRender once per display frame; the touch, pause,
// resume and back-key calls as the platform delivers them. The FizzlarkAndroidHelper natives may come at
// any time after nativeInit.
#pragma once

#include <jni.h>

extern "C" {

// Loading the library hands the VM to the host bridge; the library needs JNI 1.4.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved);

// ---- com.quorvane.fizzlarkapp.FizzlarkRenderer: the engine's drawing surface -----------------------------

// static native boolean nativeSetFolders(String assetFolder, String dataFolder)
//   "(Ljava/lang/String;Ljava/lang/String;)Z". Where the game's assets are unpacked and where the engine
//   keeps its own small store (the login calendar). False, logged, when the asset folder is missing or
//   empty: the host then shows an error instead of starting a black game.
JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeSetFolders(
    JNIEnv* env, jclass, jstring assetFolder, jstring dataFolder);
// static native void nativeInit(int width, int height)  "(II)V". The surface was created or changed, in
// pixels. The first call starts the game; later ones rebuild what a lost context took and show the
// game's design whole on the new size.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                                 jint height);
// static native boolean nativeRender()  "()Z". One display frame: the game advances by the time since the
// previous one at its fixed 1/60 s step and draws. False once the game has ended: the host finishes.
JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeRender(JNIEnv*, jclass);
// static native void nativeTouchesBegin/Move/End/Cancel(int pointerId, float x, float y)  "(IFF)V".
// One pointer per call, in surface pixels from the top left (MotionEvent's getX/getY), with the
// platform's pointer id.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesBegin(JNIEnv*, jclass,
                                                                                         jint id, jfloat x,
                                                                                         jfloat y);
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesMove(JNIEnv*, jclass,
                                                                                        jint id, jfloat x,
                                                                                        jfloat y);
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesEnd(JNIEnv*, jclass,
                                                                                       jint id, jfloat x,
                                                                                       jfloat y);
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeTouchesCancel(JNIEnv*, jclass,
                                                                                          jint id, jfloat x,
                                                                                          jfloat y);
// static native void nativeOnPause() / nativeOnResume()  "()V". The activity went to the background and
// came back: the frame loop, music and sound stop and resume (music only while its setting is on).
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeOnPause(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeOnResume(JNIEnv*, jclass);
// static native void nativeKeyBack()  "()V". The hardware back key.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeKeyBack(JNIEnv*, jclass);
// static native void nativeSetTellStories(boolean on)  "(Z)V". On: the game tells its four stories itself,
// each once, as the player's quest reaches it. Off (the default): a host that opens them its own way with
// switchBetweenScreen(5..8) is not interrupted.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeSetTellStories(JNIEnv*, jclass,
                                                                                           jboolean on);
// static native int[] nativeReadPixels()  "()[I". The last drawn frame as ARGB ints, rows top to bottom,
// the surface's width times its height; empty before the first frame. For tests.
JNIEXPORT jintArray JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkRenderer_nativeReadPixels(JNIEnv* env,
                                                                                            jclass);

// ---- com.quorvane.fizzlarkapp.FizzlarkAndroidHelper: the host's requests -------------------------------

// static native void startChallengeQuest()  "()V"
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_startChallengeQuest(JNIEnv*,
                                                                                               jclass);
// static native void setPackageName(String name)  "(Ljava/lang/String;)V"
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_setPackageName(JNIEnv* env, jclass,
                                                                                          jstring name);
// static native void switchBetweenScreen(int screen, int argument)  "(II)V"
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_switchBetweenScreen(JNIEnv*,
                                                                                               jclass,
                                                                                               jint screen,
                                                                                               jint argument);
// static native void setMusic(boolean on)  "(Z)V"
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_setMusic(JNIEnv*, jclass,
                                                                                    jboolean on);
// static native void exitApp()  "()V"
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_FizzlarkAndroidHelper_exitApp(JNIEnv*, jclass);

} // extern "C"
