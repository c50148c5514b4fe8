// FizzlarkAndroidHelper — the host's own pages, and the game's natives for the host's requests.
package com.quorvane.fizzlarkapp;

public class FizzlarkAndroidHelper {
    public static native void startChallengeQuest();
    public static native void setPackageName(String name);
    public static native void switchBetweenScreen(int screen, int argument);
    public static native void setMusic(boolean on);
    public static native void exitApp();

    public static void viewMoreGames() {
        JvmHost.get().openPage("viewMoreGames");
    }

    public static void launchGameCommunity() {
        JvmHost.get().openPage("launchGameCommunity");
    }

    public static void launchGameRecommend() {
        JvmHost.get().openPage("launchGameRecommend");
    }
}
