// PropertiesStore — the JVM host's key-value store: a properties file beside the game's other data,
// rewritten whole and atomically at every change, as a phone's app preferences are.
package com.quorvane.fizzlarkapp;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.UncheckedIOException;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.Properties;

public final class PropertiesStore {
    // Each value carries its kind, so a get of the wrong kind gives the default, as typed preferences do.
    private static final String INT = "int:";
    private static final String BOOL = "bool:";
    private static final String STRING = "string:";

    private final Path file;
    private final Properties values = new Properties();

    // Reads the file when it exists; a file that cannot be read stops the host rather than being replaced.
    public PropertiesStore(Path file) throws IOException {
        this.file = file;
        if (Files.exists(file)) {
            try (InputStream in = Files.newInputStream(file)) {
                values.load(in);
            }
        }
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
        } finally {
            Files.deleteIfExists(tmp);
        }
    }
}
