// TestControl — natives of the tests' build of the game library (fizzlark_jni_testing) that let a JVM
// check run minutes of play quickly and see the game's state.
package com.quorvane.fizzlarkapp;

public class TestControl {
    // The random generator from here on (the player data is loaded first if it was not yet).
    public static native void seed(long seed);
    // "" turns usage reports off.
    public static native void setReportUrl(String url);
    // Fixed 1/60 s steps without drawing; returns the steps run (none in the background).
    public static native int advance(int steps);
    // Draws the running scene, for nativeReadPixels.
    public static native void draw();
    // A condition of the desktop scripts' `until` (screen=menu, popup=108, status=play, shot=ready, ...).
    public static native boolean check(String condition);
    // The desktop scripts' dump, as JSON.
    public static native String dump();
    // The solver bot plays the running level during advance().
    public static native void autoplay(boolean on);
    // The bot's verdict ("result=win level=..."), "" while it plays.
    public static native String autoplayResult();
    public static native boolean isMusicPlaying();
    // The game's own read and write of a stored string, with the bytes of UTF-8 the game sees.
    public static native byte[] hostGetString(String key);
    public static native void hostSetString(String key, byte[] utf8);
    // Whether a store read failed since the last ask.
    public static native boolean takeReadFailure();
    // Whether a store write failed since the last ask.
    public static native boolean takeWriteFailure();
}
