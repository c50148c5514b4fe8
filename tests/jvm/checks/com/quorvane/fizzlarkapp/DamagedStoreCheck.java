// DamagedStoreCheck — a played store damaged as a careless edit or a bad disk would leave it: its version
// line garbled ("garbled"), gone ("missing"), or a line that does not parse at all ("badline"). The start
// is no first start: every record that reads is kept, a dated copy of the file as it was is kept beside it,
// and the temporary files a killed run left are removed.
package com.quorvane.fizzlarkapp;

import static com.quorvane.fizzlarkapp.JvmCheck.check;

import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

public class DamagedStoreCheck {
    public static void main(String[] args) throws Exception {
        String damage = args.length > 0 ? args[0] : "garbled";
        Path data = JvmCheck.copyOf("played", "damaged-" + damage);
        Path file = JvmCheck.storeFile(data);
        String text = new String(Files.readAllBytes(file), StandardCharsets.ISO_8859_1);
        check(text.contains("versionCode=int\\:3\n"), "the played store holds its version line");
        switch (damage) {
        case "garbled":
            text = text.replace("versionCode=int\\:3\n", "versionCode=int\\:3x\n");
            break;
        case "missing":
            text = text.replace("versionCode=int\\:3\n", "");
            break;
        default: // a malformed escape makes the whole file unreadable to a plain load
            text = text.replace("versionCode=int\\:3\n", "versionCode=int\\:3\nSettingMusic=bool\\:tr\\uZZue\n");
            break;
        }
        Files.write(file, text.getBytes(StandardCharsets.ISO_8859_1));
        // What a run killed in the middle of a write leaves beside the store.
        Path stale = data.resolve("prefs.properties8123456.tmp");
        Files.write(stale, "half a store".getBytes(StandardCharsets.ISO_8859_1));
        Path unrelated = data.resolve("notes.tmp");
        Files.write(unrelated, "the player's own".getBytes(StandardCharsets.ISO_8859_1));

        JvmHost host = JvmCheck.openHost(data);
        check(!Files.exists(stale), "the temporary file of a killed run is gone");
        check(Files.exists(unrelated), "a file that is not the store's is left alone");
        JvmCheck.startSurface();
        check(JvmCheck.until("screen=menu", 10), "the start reaches the main menu");

        check(JvmCheck.dumpRecord("1-1").contains("\"status\":2"), "1-1 is still complete: " + JvmCheck.dumpRecord("1-1"));
        check(JvmCheck.dumpRecord("1-2").contains("\"status\":1"), "1-2 is still open");
        PropertiesStore onDisk = new PropertiesStore(host.store.getFile());
        check(onDisk.getInt("PlayCount", 0) == 2, "the play count goes on (2), not back to 1: " + onDisk.getInt("PlayCount", 0));
        check(onDisk.getString("Quest1-1", "").contains("status=2$$"), "1-1 is complete in the file");
        check(onDisk.getInt("versionCode", 0) == JvmHost.VERSION_CODE, "the version code is written again");

        List<Path> copies = new ArrayList<>();
        try (DirectoryStream<Path> found = Files.newDirectoryStream(data, "prefs-damaged-*.properties")) {
            found.forEach(copies::add);
        }
        check(copies.size() == 1, "one dated copy of the damaged file is kept: " + copies);
        if (copies.size() == 1) {
            String kept = new String(Files.readAllBytes(copies.get(0)), StandardCharsets.ISO_8859_1);
            check(kept.equals(text), "the copy is the file as it was before the start");
        }
        check(host.calls.contains("keepDamagedStoreCopy") || damage.equals("badline"),
              "the game asked the host to keep the copy");
        JvmCheck.finish();
    }
}
