// JvmHost — the state behind the JVM host's static methods: its store, what the game asked of it (calls,
// report heads, pages), and the faults a test can ask it to show.
package com.quorvane.fizzlarkapp;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

public final class JvmHost {
    // Never 0: the game stores it to tell saved data from none.
    public static final int VERSION_CODE = 3;

    private static JvmHost current;

    public final PropertiesStore store;
    // Every store call the game made, in order ("setInt PlayCount=1", "getString Quest1-1").
    public final List<String> calls = new ArrayList<>();
    // The report kinds the game asked a head for.
    public final List<Integer> heads = new ArrayList<>();
    // The host pages the game opened.
    public final List<String> pages = new ArrayList<>();
    private int getStringFailures;
    private int setStringFailures;

    private JvmHost(PropertiesStore store) {
        this.store = store;
    }

    // Loads the game library (fizzlark_jni unless -Dfizzlark.library names another) and makes the host
    // with its store in `file`. Call once, before any native.
    public static JvmHost open(Path file) throws IOException {
        current = new JvmHost(new PropertiesStore(file));
        System.loadLibrary(System.getProperty("fizzlark.library", "fizzlark_jni"));
        return current;
    }

    public static JvmHost get() {
        if (current == null) {
            throw new IllegalStateException("the JVM host was not opened");
        }
        return current;
    }

    // The next n reads of a string throw, as a store that is busy or failing would.
    public void failNextGetString(int n) {
        getStringFailures = n;
    }

    // The next n writes of a string throw, as a full or failing store would.
    public void failNextSetString(int n) {
        setStringFailures = n;
    }

    String getString(String key, String def) {
        calls.add("getString " + key);
        if (getStringFailures > 0) {
            getStringFailures--;
            throw new IllegalStateException("the store could not be read just now");
        }
        return store.getString(key, def);
    }

    void setString(String key, String value) {
        calls.add("setString " + key + "=" + value);
        if (setStringFailures > 0) {
            setStringFailures--;
            throw new IllegalStateException("the store could not be written just now");
        }
        store.setString(key, value);
    }

    int getInt(String key, int def) {
        calls.add("getInt " + key);
        return store.getInt(key, def);
    }

    void setInt(String key, int value) {
        calls.add("setInt " + key + "=" + value);
        store.setInt(key, value);
    }

    boolean getBool(String key, boolean def) {
        calls.add("getBool " + key);
        return store.getBool(key, def);
    }

    void setBool(String key, boolean value) {
        calls.add("setBool " + key + "=" + value);
        store.setBool(key, value);
    }

    // The game is about to write a repaired store over a damaged one: the file as it is now is kept.
    String keepDamagedStoreCopy() {
        calls.add("keepDamagedStoreCopy");
        try {
            Path copy = store.keepCopy();
            return copy == null ? "" : copy.toString();
        } catch (IOException e) {
            throw new UncheckedIOException("cannot keep a copy of " + store.getFile(), e);
        }
    }

    String makeHead(int kind) {
        heads.add(kind);
        return "host=jvm;version=" + VERSION_CODE + ";kind=" + kind + ";";
    }

    void openPage(String page) {
        pages.add(page);
    }
}
