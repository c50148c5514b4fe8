// FizzlarkRenderer — the game's drawing surface, driven by the host's render thread: surface changes,
// frames, touches, background and foreground, the back key, and the last frame's pixels. Every call comes
// from that one thread.
package com.quorvane.fizzlarkapp;

public class FizzlarkRenderer {
    // Before anything else: where the assets are and where the game keeps its own small store. False when
    // the asset folder is missing or empty.
    public static native boolean nativeSetFolders(String assetFolder, String dataFolder);
    // The surface was created or changed size, in pixels; the first call starts the game.
    public static native void nativeInit(int width, int height);
    // One display frame; false once the game has ended.
    public static native boolean nativeRender();
    // One pointer per call, in surface pixels from the top left.
    public static native void nativeTouchesBegin(int pointerId, float x, float y);
    public static native void nativeTouchesMove(int pointerId, float x, float y);
    public static native void nativeTouchesEnd(int pointerId, float x, float y);
    public static native void nativeTouchesCancel(int pointerId, float x, float y);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeKeyBack();
    // On: the game tells its stories itself as the quest reaches them (off by default).
    public static native void nativeSetTellStories(boolean on);
    // The last drawn frame as ARGB, rows top to bottom; empty before the first frame.
    public static native int[] nativeReadPixels();
}
