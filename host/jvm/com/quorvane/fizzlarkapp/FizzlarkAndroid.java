// FizzlarkAndroid — the host class whose static methods the game calls: the key-value store, the version
// code, the copy of a damaged store and the head of usage reports.
package com.quorvane.fizzlarkapp;

public class FizzlarkAndroid {
    public static void setInt(String key, int value) {
        JvmHost.get().setInt(key, value);
    }

    public static int getInt(String key, int def) {
        return JvmHost.get().getInt(key, def);
    }

    public static void setBool(String key, boolean value) {
        JvmHost.get().setBool(key, value);
    }

    public static boolean getBool(String key, boolean def) {
        return JvmHost.get().getBool(key, def);
    }

    public static void setString(String key, String value) {
        JvmHost.get().setString(key, value);
    }

    public static String getString(String key, String def) {
        return JvmHost.get().getString(key, def);
    }

    public static int getVersionCode() {
        return JvmHost.VERSION_CODE;
    }

    // Keeps a dated copy of the store before the game writes a repaired one over it; returns where.
    public static String keepDamagedStoreCopy() {
        return JvmHost.get().keepDamagedStoreCopy();
    }

    public static String makeHead(int kind) {
        return JvmHost.get().makeHead(kind);
    }
}
