// FizzlarkAndroid — a small JVM stand-in for the app's host: a key-value store kept in memory.
package com.quorvane.fizzlarkapp;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

public class FizzlarkAndroid {
    static final Map<String, Object> store = new HashMap<>();
    // Every call the game made, in order ("setInt PlayCount=1").
    static final List<String> calls = new ArrayList<>();

    public static native void nativeInit(int width, int height);

    public static void setInt(String key, int value) {
        calls.add("setInt " + key + "=" + value);
        store.put(key, value);
    }

    public static int getInt(String key, int def) {
        calls.add("getInt " + key);
        Object v = store.get(key);
        return v instanceof Integer ? (Integer) v : def;
    }

    public static void setBool(String key, boolean value) {
        calls.add("setBool " + key + "=" + value);
        store.put(key, value);
    }

    public static boolean getBool(String key, boolean def) {
        calls.add("getBool " + key);
        Object v = store.get(key);
        return v instanceof Boolean ? (Boolean) v : def;
    }

    public static void setString(String key, String value) {
        calls.add("setString " + key + "=" + value);
        store.put(key, value);
    }

    public static String getString(String key, String def) {
        calls.add("getString " + key);
        Object v = store.get(key);
        return v instanceof String ? (String) v : def;
    }

    public static int getVersionCode() {
        calls.add("getVersionCode");
        return 7;
    }

    public static String makeHead(int kind) {
        calls.add("makeHead " + kind);
        return "jvm" + kind + ";";
    }
}
