// NativeEntryPoints — what the host calls into the game; the JNI and desktop hosts both land here.
#pragma once

#include <string>

// Registers every screen and popup hook of the game with the screen flow; idempotent. The first renderer
// init calls it too, so a host cannot forget it.
void registerGameScreens();
// Called whenever the drawing surface is created: the first time it starts the game, later it only
// restores what a lost drawing context took.
void nativeRendererInit(int width, int height);
void nativeStartChallengeQuest();
void nativeSetPackageName(const std::string& name);
// type 1 main menu, 2 level selection, 3 game screen; other types are ignored.
void nativeSwitchBetweenScreen(int type, int direct);
// Music and sound effects on or off together; off also silences the track that is playing.
void nativeSetMusic(bool on);
void nativeExitApp();
// The application object created by the first renderer init (null before); for the host's background
// and foreground calls.
class GameApp* nativeGameApp();
// Destroys the application object (tests, and the desktop host at exit).
void nativeShutdown();
