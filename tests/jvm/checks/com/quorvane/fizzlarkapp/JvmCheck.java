// JvmCheck — what the JVM checks share: a game started through the JNI surface on a data folder of its
// own, taps and drags in surface pixels, waiting on the game's state, pictures of frames, the verdict.
package com.quorvane.fizzlarkapp;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.Comparator;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

final class JvmCheck {
    // A 480 x 800 surface is the game's 10:16 design exactly: a surface pixel is a design unit.
    static final int WIDTH = 480;
    static final int HEIGHT = 800;
    static final int STEPS_PER_SECOND = 60;
    private static int failures = 0;

    private JvmCheck() {}

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) {
            failures++;
        }
    }

    // Prints the verdict the test runner looks for and ends the JVM.
    static void finish() {
        System.out.flush();
        if (failures == 0) {
            System.out.println("JVM check passed");
        } else {
            System.out.println(failures + " JVM check(s) failed");
        }
        System.out.flush();
        System.exit(failures == 0 ? 0 : 1);
    }

    // A folder of the test run's own (emptied first).
    static Path work(String name) throws IOException {
        Path dir = Paths.get(System.getProperty("fizzlark.work", "jvm-work")).resolve(name);
        deleteTree(dir);
        Files.createDirectories(dir);
        return dir;
    }

    // A copy of another check's data folder, so checks that start from it never share one store.
    static Path copyOf(String from, String to) throws IOException {
        Path src = Paths.get(System.getProperty("fizzlark.work", "jvm-work")).resolve(from);
        Path dst = work(to);
        try (Stream<Path> files = Files.walk(src)) {
            for (Path p : (Iterable<Path>) files::iterator) {
                Path target = dst.resolve(src.relativize(p).toString());
                if (Files.isDirectory(p)) {
                    Files.createDirectories(target);
                } else {
                    Files.copy(p, target, StandardCopyOption.REPLACE_EXISTING);
                }
            }
        }
        return dst;
    }

    static void deleteTree(Path dir) throws IOException {
        if (!Files.exists(dir)) {
            return;
        }
        try (Stream<Path> files = Files.walk(dir)) {
            for (Path p : (Iterable<Path>) files.sorted(Comparator.reverseOrder())::iterator) {
                Files.delete(p);
            }
        }
    }

    static Path storeFile(Path data) {
        return data.resolve("prefs.properties");
    }

    // The host on the data folder's store, the game's folders, no usage reports.
    static JvmHost openHost(Path data) throws IOException {
        JvmHost host = JvmHost.open(storeFile(data));
        String assets = System.getProperty("fizzlark.assets", "assets");
        check(FizzlarkRenderer.nativeSetFolders(assets, data.toString()), "the game's assets are in " + assets);
        // The checks walk through the level selection at their own pace; the host opens no story.
        FizzlarkRenderer.nativeSetTellStories(false);
        TestControl.setReportUrl("");
        return host;
    }

    // The first surface: the game starts.
    static void startSurface() {
        FizzlarkRenderer.nativeInit(WIDTH, HEIGHT);
    }

    static void seconds(double s) {
        TestControl.advance((int) Math.round(s * STEPS_PER_SECOND));
    }

    // Plays on until the condition holds, at most `timeout` seconds of game time.
    static boolean until(String condition, double timeout) {
        for (int waited = 0; waited <= timeout * STEPS_PER_SECOND; waited += 6) {
            if (TestControl.check(condition)) {
                return true;
            }
            if (TestControl.advance(6) == 0) {
                return TestControl.check(condition);
            }
        }
        return false;
    }

    // A finger down for two frames and up, at one surface pixel.
    static void tap(float x, float y) {
        FizzlarkRenderer.nativeTouchesBegin(0, x, y);
        TestControl.advance(2);
        FizzlarkRenderer.nativeTouchesEnd(0, x, y);
        TestControl.advance(1);
    }

    // Press, move a frame at a time over the seconds given, release.
    static void drag(float x1, float y1, float x2, float y2, double s) {
        int frames = Math.max(1, (int) Math.round(s * STEPS_PER_SECOND));
        FizzlarkRenderer.nativeTouchesBegin(0, x1, y1);
        TestControl.advance(1);
        for (int i = 1; i <= frames; i++) {
            float t = (float) i / frames;
            FizzlarkRenderer.nativeTouchesMove(0, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
            TestControl.advance(1);
        }
        FizzlarkRenderer.nativeTouchesEnd(0, x2, y2);
        TestControl.advance(1);
    }

    // The last drawn frame of a surface of that size as a picture; null when there is none.
    static BufferedImage lastFrame(int width, int height) {
        int[] argb = FizzlarkRenderer.nativeReadPixels();
        if (argb == null || argb.length != width * height) {
            return null;
        }
        BufferedImage img = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
        img.setRGB(0, 0, width, height, argb, 0, width);
        return img;
    }

    static void savePng(BufferedImage img, Path png) {
        try {
            ImageIO.write(img, "png", png.toFile());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    // How many different colours a picture has (a blank or one-colour frame has one).
    static int colourCount(BufferedImage img) {
        java.util.Set<Integer> seen = new java.util.HashSet<>();
        for (int y = 0; y < img.getHeight(); y += 4) {
            for (int x = 0; x < img.getWidth(); x += 4) {
                seen.add(img.getRGB(x, y));
            }
        }
        return seen.size();
    }

    // A number of the dump ("shotsLeft": 23); Integer.MIN_VALUE when it is not there.
    static int dumpNumber(String key) {
        Matcher m = Pattern.compile("\"" + Pattern.quote(key) + "\":(-?\\d+)").matcher(TestControl.dump());
        return m.find() ? Integer.parseInt(m.group(1)) : Integer.MIN_VALUE;
    }

    // A level record as the game holds it: the dump's record object for "S-L", or "".
    static String dumpRecord(String level) {
        Matcher m = Pattern.compile("\\{[^{}]*\"level\":\"" + Pattern.quote(level) + "\"[^{}]*\\}")
                        .matcher(TestControl.dump());
        return m.find() ? m.group() : "";
    }
}
