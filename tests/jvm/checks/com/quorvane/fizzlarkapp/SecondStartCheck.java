// SecondStartCheck — a second JVM on the first one's store: the records come back through getString, and
// a character beyond the Basic Multilingual Plane crosses the bridge whole both ways.
package com.quorvane.fizzlarkapp;

import static com.quorvane.fizzlarkapp.JvmCheck.check;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.Arrays;

public class SecondStartCheck {
    public static void main(String[] args) throws Exception {
        Path data = JvmCheck.copyOf("played", "second");
        JvmHost host = JvmCheck.openHost(data);
        JvmCheck.startSurface();
        // The store is loaded when the first screen that shows progress is built.
        check(JvmCheck.until("screen=menu", 10), "the second start reaches the main menu");

        check(host.calls.contains("getString Quest1-1") && host.calls.contains("getString PowerItem9"),
              "the start read the records through getString");
        check(JvmCheck.dumpRecord("1-1").contains("\"status\":2"), "1-1 reads back complete: " + JvmCheck.dumpRecord("1-1"));
        check(JvmCheck.dumpRecord("1-2").contains("\"status\":1"), "1-2 reads back open: " + JvmCheck.dumpRecord("1-2"));
        check(JvmCheck.dumpRecord("1-3").contains("\"status\":0"), "1-3 is still locked");
        PropertiesStore onDisk = new PropertiesStore(host.store.getFile());
        check(onDisk.getInt("PlayCount", 0) == 2, "the second start counts two plays");
        check(onDisk.getString("Quest1-1", "").contains("status=2$$"), "and keeps 1-1 complete in the file");

        // Text both ways as real UTF-8: the pig emoji is one 4-byte character, not two 3-byte halves.
        String text = "泡泡🐷猪";
        byte[] utf8 = text.getBytes(StandardCharsets.UTF_8);
        TestControl.hostSetString("jvmText", utf8);
        check(host.store.getString("jvmText", "").equals(text), "a string from the game arrives whole");
        check(Arrays.equals(TestControl.hostGetString("jvmText"), utf8), "a string to the game arrives as UTF-8");
        // Half a surrogate pair is no character: it reaches the game as U+FFFD.
        host.store.setString("jvmBroken", "a\uD83Db");
        check(Arrays.equals(TestControl.hostGetString("jvmBroken"), "a\uFFFDb".getBytes(StandardCharsets.UTF_8)),
              "a lone surrogate becomes U+FFFD");
        JvmCheck.finish();
    }
}
