// JvmHostCheck — the shipped library in a real JVM: the bridge both ways with no screen running.
package com.quorvane.fizzlarkapp;

import static com.quorvane.fizzlarkapp.JvmCheck.check;

import java.nio.file.Path;

public class JvmHostCheck {
    public static void main(String[] args) throws Exception {
        Path data = JvmCheck.work("bridge");
        JvmHost host = JvmHost.open(JvmCheck.storeFile(data));
        FizzlarkRenderer.nativeSetFolders(System.getProperty("fizzlark.assets", "assets"), data.toString());
        FizzlarkAndroidHelper.setPackageName("com.quorvane.fizzlarkapp.泡泡");

        // The first store use loads the player data through this host: a fresh start writes it all.
        FizzlarkAndroidHelper.setMusic(false);
        check(host.calls.contains("getInt versionCode"), "the load asked for versionCode");
        check(host.store.getInt("versionCode", 0) == JvmHost.VERSION_CODE, "versionCode stored");
        check(host.store.getInt("PlayCount", 0) == 1, "PlayCount stored");
        check(!host.store.getBool("SettingMusic", true), "music switched off");
        check(!host.store.getBool("SettingSfx", true), "sound switched off");
        check(host.store.getString("Quest1-1", "").contains("profile=QuestMode1-1$$"), "Quest1-1 stored");
        check(host.heads.contains(1), "the first-start report asked for its head");

        FizzlarkAndroidHelper.setMusic(true);
        check(host.store.getBool("SettingMusic", false), "music switched on again");
        // Written through to the file, not only kept in memory.
        check(new PropertiesStore(host.store.getFile()).getBool("SettingMusic", false), "the file holds it");

        // No screen is running: these land and do nothing.
        FizzlarkAndroidHelper.switchBetweenScreen(1, 0);
        FizzlarkAndroidHelper.switchBetweenScreen(9, 0);
        FizzlarkAndroidHelper.startChallengeQuest();
        FizzlarkRenderer.nativeTouchesBegin(0, 10, 10);
        FizzlarkRenderer.nativeKeyBack();
        check(FizzlarkRenderer.nativeReadPixels().length == 0, "no frame before a surface");
        FizzlarkAndroidHelper.exitApp();
        JvmCheck.finish();
    }
}
