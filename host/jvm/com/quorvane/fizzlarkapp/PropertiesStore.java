// PropertiesStore — the JVM host's key-value store: a properties file beside the game's other data,
// rewritten whole and atomically at every change, as a phone's app preferences are.
package com.quorvane.fizzlarkapp;

import java.io.BufferedReader;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.io.StringReader;
import java.io.UncheckedIOException;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.Properties;

public final class PropertiesStore {
    // Each value carries its kind, so a get of the wrong kind gives the default, as typed preferences do.
    private static final String INT = "int:";
    private static final String BOOL = "bool:";
    private static final String STRING = "string:";

    private final Path file;
    private final Properties values = new Properties();

    // A copy of the file as it was, kept this run before anything was written over it; null when none.
    private Path keptCopy;

    // Reads the file when it exists; a file that cannot be read at all stops the host rather than being
    // replaced. A line that does not parse costs only itself: the rest is read and the file as it was is
    // kept in a dated copy, as the game keeps a damaged store. Temporary files a killed run left are removed.
    public PropertiesStore(Path file) throws IOException {
        this.file = file;
        removeStaleTemporaries();
        if (Files.exists(file)) {
            byte[] bytes = Files.readAllBytes(file);
            try {
                values.load(new ByteArrayInputStream(bytes));
            } catch (IllegalArgumentException damaged) {
                values.clear();
                int lost = loadLineByLine(bytes);
                Path copy = keepCopy();
                System.err.println("fizzlark: " + file + " is damaged (" + damaged.getMessage() + "); " + lost
                                   + " line(s) could not be read, the rest is kept; a copy of it is at " + copy);
            }
        }
    }

    // Each line on its own (a value continued over lines is read as far as its own line goes).
    private int loadLineByLine(byte[] bytes) throws IOException {
        int lost = 0;
        BufferedReader lines = new BufferedReader(
            new InputStreamReader(new ByteArrayInputStream(bytes), StandardCharsets.ISO_8859_1));
        for (String line = lines.readLine(); line != null; line = lines.readLine()) {
            Properties one = new Properties();
            try {
                one.load(new StringReader(line));
                values.putAll(one);
            } catch (IllegalArgumentException e) {
                lost++;
            }
        }
        return lost;
    }

    private void removeStaleTemporaries() throws IOException {
        Path dir = file.toAbsolutePath().getParent();
        if (dir == null || !Files.isDirectory(dir)) {
            return;
        }
        // Only this store's own temporaries (its name, digits, .tmp), as write() makes them.
        String name = file.getFileName().toString();
        try (DirectoryStream<Path> stale = Files.newDirectoryStream(dir, name + "*.tmp")) {
            for (Path p : stale) {
                String middle = p.getFileName().toString();
                middle = middle.substring(name.length(), middle.length() - ".tmp".length());
                if (middle.chars().allMatch(Character::isDigit) && Files.isRegularFile(p)) {
                    Files.deleteIfExists(p);
                }
            }
        }
    }

    // Keeps the file as it is now beside it, named with the date and time ("prefs-damaged-20270103-204512
    // .properties"); returns where, or null when there is no file. One copy a run is enough until the
    // file is written again.
    public synchronized Path keepCopy() throws IOException {
        if (keptCopy != null || !Files.exists(file)) {
            return keptCopy;
        }
        String name = file.getFileName().toString();
        int dot = name.lastIndexOf('.');
        String base = dot > 0 ? name.substring(0, dot) : name;
        String ext = dot > 0 ? name.substring(dot) : "";
        String stamp = LocalDateTime.now().format(DateTimeFormatter.ofPattern("yyyyMMdd-HHmmss"));
        Path dir = file.toAbsolutePath().getParent();
        Path copy = dir.resolve(base + "-damaged-" + stamp + ext);
        for (int n = 2; Files.exists(copy); n++) {
            copy = dir.resolve(base + "-damaged-" + stamp + "-" + n + ext);
        }
        Files.copy(file, copy);
        keptCopy = copy;
        return copy;
    }

    public Path getFile() {
        return file;
    }

    public void setInt(String key, int value) {
        put(key, INT + value);
    }

    public int getInt(String key, int def) {
        String v = values.getProperty(key);
        if (v == null || !v.startsWith(INT)) {
            return def;
        }
        try {
            return Integer.parseInt(v.substring(INT.length()));
        } catch (NumberFormatException e) {
            return def;
        }
    }

    public void setBool(String key, boolean value) {
        put(key, BOOL + value);
    }

    public boolean getBool(String key, boolean def) {
        String v = values.getProperty(key);
        return v == null || !v.startsWith(BOOL) ? def : Boolean.parseBoolean(v.substring(BOOL.length()));
    }

    public void setString(String key, String value) {
        put(key, STRING + (value == null ? "" : value));
    }

    public String getString(String key, String def) {
        String v = values.getProperty(key);
        return v == null || !v.startsWith(STRING) ? def : v.substring(STRING.length());
    }

    public boolean contains(String key) {
        return values.containsKey(key);
    }

    private void put(String key, String value) {
        if (key == null) {
            throw new IllegalArgumentException("a stored value needs a key");
        }
        String old = values.getProperty(key);
        values.setProperty(key, value);
        try {
            write();
        } catch (IOException e) {
            // What is on disk is still the last good file; memory must not claim otherwise.
            if (old == null) {
                values.remove(key);
            } else {
                values.setProperty(key, old);
            }
            throw new UncheckedIOException("cannot write " + file, e);
        }
    }

    // The new content goes to a file beside the old one, reaches the disk, then takes its name in one step:
    // a crash at any point leaves either the old file or the new one, never half of one.
    private void write() throws IOException {
        Path dir = file.toAbsolutePath().getParent();
        Files.createDirectories(dir);
        Path tmp = Files.createTempFile(dir, file.getFileName().toString(), ".tmp");
        try {
            try (FileChannel ch = FileChannel.open(tmp, StandardOpenOption.WRITE);
                 OutputStream out = Channels.newOutputStream(ch)) {
                values.store(out, null);
                out.flush();
                ch.force(true);
            }
            Files.move(tmp, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            keptCopy = null;
        } finally {
            Files.deleteIfExists(tmp);
        }
    }
}
