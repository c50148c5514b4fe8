// FreshStartCheck — a first start played through JNI alone: the splash, the login gift, the back key on
// the menu, the menus into level 1-1 by taps in surface pixels, a few shots, background and foreground in
// the middle of the level, a picture of a frame, then the bot wins and the records are stored.
package com.quorvane.fizzlarkapp;

import static com.quorvane.fizzlarkapp.JvmCheck.check;
import static com.quorvane.fizzlarkapp.JvmCheck.seconds;
import static com.quorvane.fizzlarkapp.JvmCheck.tap;
import static com.quorvane.fizzlarkapp.JvmCheck.until;

import java.awt.image.BufferedImage;
import java.nio.file.Path;

public class FreshStartCheck {
    public static void main(String[] args) throws Exception {
        Path data = JvmCheck.work("played");
        JvmHost host = JvmCheck.openHost(data);
        JvmCheck.startSurface();
        FizzlarkAndroidHelper.setPackageName("com.quorvane.fizzlarkapp.🐷");
        TestControl.seed(5);

        // The splash hands over to the main menu, which offers today's login gift.
        check(until("popup=108", 15), "the main menu offers the login gift");
        seconds(1);
        tap(345, 642); // take it
        check(until("popup=110", 5), "the gift taken is shown");
        seconds(1);
        tap(240, 507); // OK
        check(until("nopopup=108", 5), "the gift popups close");
        seconds(3);

        // The back key asks before leaving; Cancel keeps the game on the menu.
        FizzlarkRenderer.nativeKeyBack();
        seconds(1);
        check(TestControl.check("popup=10000"), "the back key on the menu asks whether to exit");
        tap(CANCEL_X, CANCEL_Y);
        check(until("nopopup=10000", 3), "Cancel closes the question");
        check(TestControl.check("screen=menu"), "and the menu stays");
        seconds(1);

        // Start, the first stage, its start button: level 1-1.
        tap(240, 465);
        check(until("screen=select", 10), "the start button opens the level selection");
        seconds(2);
        tap(240, 460);
        seconds(2);
        tap(240, 638);
        check(until("screen=game", 10), "the stage's start button opens level 1-1");
        check(until("popup=109", 10), "the level notice shows");
        seconds(2.2);
        tap(240, 400);
        check(until("status=play", 10), "play begins");
        seconds(1.5);
        // Level 1-1 opens with a two-step lesson; a tap on its panel closes each step.
        tap(240, 304);
        seconds(0.3);
        tap(240, 304);
        seconds(0.5);

        int before = JvmCheck.dumpNumber("shotsLeft");
        for (int i = 0; i < 3; i++) {
            check(until("shot=ready", 15), "the cannon is ready for shot " + (i + 1));
            JvmCheck.drag(240, 500, 190 + 50 * i, 300, 0.3);
        }
        check(until("shot=ready", 15), "the cannon is ready after three shots");
        check(JvmCheck.dumpNumber("shotsLeft") == before - 3, "three shots taken by touch (" + before + " before)");

        // Background and foreground mid-level: the frame loop and the music stop and come back.
        check(TestControl.isMusicPlaying(), "the level's music plays");
        FizzlarkRenderer.nativeOnPause();
        check(!TestControl.isMusicPlaying(), "the music pauses in the background");
        check(TestControl.advance(30) == 0, "nothing moves in the background");
        FizzlarkRenderer.nativeOnResume();
        check(TestControl.isMusicPlaying(), "the music resumes in the foreground");
        check(TestControl.advance(30) == 30 && TestControl.check("status=play"), "the level goes on");
        // Music switched off by the host is silent at once and stays so after a return.
        FizzlarkAndroidHelper.setMusic(false);
        check(!TestControl.isMusicPlaying(), "the host's music off silences the track");
        FizzlarkRenderer.nativeOnPause();
        FizzlarkRenderer.nativeOnResume();
        seconds(0.5);
        check(!TestControl.isMusicPlaying(), "music switched off stays off after background and foreground");
        FizzlarkAndroidHelper.setMusic(true);
        check(TestControl.isMusicPlaying(), "music switched on again plays");

        // A frame through the product's own frame call, and its picture.
        check(FizzlarkRenderer.nativeRender(), "a frame is rendered");
        BufferedImage frame = JvmCheck.lastFrame(JvmCheck.WIDTH, JvmCheck.HEIGHT);
        check(frame != null, "the frame's pixels can be read");
        if (frame != null) {
            JvmCheck.savePng(frame, data.resolveSibling("jni_mid_level.png"));
            check(JvmCheck.colourCount(frame) > 50, "the frame shows the level, not a blank");
        }
        // The surface re-created, then turned wide: the level stays, shown whole between bars.
        FizzlarkRenderer.nativeInit(JvmCheck.WIDTH, JvmCheck.HEIGHT);
        FizzlarkRenderer.nativeInit(800, 600);
        check(FizzlarkRenderer.nativeRender() && TestControl.check("screen=game"), "a new surface keeps the level");
        BufferedImage wide = JvmCheck.lastFrame(800, 600);
        check(wide != null, "the wide surface's pixels can be read");
        if (wide != null) {
            JvmCheck.savePng(wide, data.resolveSibling("jni_wide_surface.png"));
            int bar = wide.getRGB(10, 300);
            boolean flatBars = bar == wide.getRGB(10, 10) && bar == wide.getRGB(790, 590) && bar == wide.getRGB(790, 10);
            check(flatBars && JvmCheck.colourCount(wide) > 50, "the wide frame shows the level between flat bars");
        }
        FizzlarkRenderer.nativeInit(JvmCheck.WIDTH, JvmCheck.HEIGHT);

        // The bot plays the rest of the level through the same steps.
        TestControl.autoplay(true);
        String result = "";
        for (int i = 0; i < 120 && result.isEmpty(); i++) {
            seconds(5);
            result = TestControl.autoplayResult();
        }
        TestControl.autoplay(false);
        System.out.println(result);
        check(result.startsWith("result=win level=jvm"), "the level is won");
        seconds(3);

        // The records went to the host through setString, and are in its file.
        PropertiesStore onDisk = new PropertiesStore(host.store.getFile());
        String first = onDisk.getString("Quest1-1", "");
        String second = onDisk.getString("Quest1-2", "");
        check(first.contains("status=2$$") && first.contains("levelCompleteCount=1$$"), "1-1 stored complete: " + first);
        check(second.contains("status=1$$"), "1-2 stored open: " + second);
        check(host.calls.stream().anyMatch(c -> c.startsWith("setString Quest1-1=") && c.contains("status=2$$")),
              "the win was written through setString");
        check(onDisk.getInt("PlayCount", 0) == 1, "a first start counts one play");

        FizzlarkAndroidHelper.exitApp();
        check(!FizzlarkRenderer.nativeRender(), "after exit the frame call tells the host to finish");
        JvmCheck.finish();
    }

    // The exit question's Cancel button at 480 x 800.
    private static final float CANCEL_X = 325;
    private static final float CANCEL_Y = 530;
}
