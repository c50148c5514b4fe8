// FizzlarkAndroidHelper — the host's pages and the native methods the game library provides.
package com.quorvane.fizzlarkapp;

public class FizzlarkAndroidHelper {
    public static native void startChallengeQuest();
    public static native void setPackageName(String name);
    public static native void switchBetweenScreen(int screen, int argument);
    public static native void setMusic(boolean on);
    public static native void exitApp();

    public static void viewMoreGames() {
        FizzlarkAndroid.calls.add("viewMoreGames");
    }

    public static void launchGameCommunity() {
        FizzlarkAndroid.calls.add("launchGameCommunity");
    }

    public static void launchGameRecommend() {
        FizzlarkAndroid.calls.add("launchGameRecommend");
    }
}
