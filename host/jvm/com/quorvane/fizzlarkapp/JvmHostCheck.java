// JvmHostCheck — loads the game library into a real JVM and checks both directions of the bridge.
package com.quorvane.fizzlarkapp;

public class JvmHostCheck {
    static int failures = 0;

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) {
            failures++;
        }
    }

    public static void main(String[] args) {
        System.loadLibrary("fizzlark_jni");
        FizzlarkAndroidHelper.setPackageName("com.quorvane.fizzlarkapp.泡泡");

        // The first store use loads the player data through this host: a fresh start writes it all.
        FizzlarkAndroidHelper.setMusic(false);
        check(FizzlarkAndroid.calls.contains("getInt versionCode"), "the load asked for versionCode");
        check(FizzlarkAndroid.calls.contains("getVersionCode"), "the fresh start asked for the version code");
        check(Integer.valueOf(7).equals(FizzlarkAndroid.store.get("versionCode")), "versionCode stored");
        check(Integer.valueOf(1).equals(FizzlarkAndroid.store.get("PlayCount")), "PlayCount stored");
        check(Boolean.FALSE.equals(FizzlarkAndroid.store.get("SettingMusic")), "music switched off");
        check(Boolean.FALSE.equals(FizzlarkAndroid.store.get("SettingSfx")), "sound switched off");
        Object quest = FizzlarkAndroid.store.get("Quest1-1");
        check(quest instanceof String && ((String) quest).contains("profile=QuestMode1-1$$"), "Quest1-1 stored");
        check(FizzlarkAndroid.calls.contains("makeHead 1"), "the first-start report asked for its head");

        FizzlarkAndroidHelper.setMusic(true);
        check(Boolean.TRUE.equals(FizzlarkAndroid.store.get("SettingMusic")), "music switched on again");

        // No screen is running: these land and do nothing.
        FizzlarkAndroidHelper.switchBetweenScreen(1, 0);
        FizzlarkAndroidHelper.switchBetweenScreen(9, 0);
        FizzlarkAndroidHelper.startChallengeQuest();
        FizzlarkAndroidHelper.exitApp();

        if (failures == 0) {
            System.out.println("JVM host check passed");
        }
        System.exit(failures == 0 ? 0 : 1);
    }
}
