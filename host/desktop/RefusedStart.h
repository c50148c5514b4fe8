// RefusedStart — a start the game refuses (the data folder locked by another copy, not writable, damaged
// beyond repair; assets missing) told to a player who started it from a launcher and has no terminal: the
// game's own window, its own fonts, the reason in Chinese and the folder as it is named. Without a display
// there is no one to show it to, and the terminal line alone says it.
#pragma once

#include "host/automation/DesktopOptions.h"

#include <string>

// True when a window can be opened: the display SDL found is a real one (or the one asked for with
// SDL_VIDEODRIVER). False with `error` — one line saying there is no display and that --headless exists.
// A display found stays connected until SDL_Quit, so the window that follows (the game's or a refusal's)
// meets the display as it was checked.
bool desktopDisplayAvailable(std::string& error);

struct RefusedStart {
    std::string title;  // what happened, in a few words ("泡泡猪乐园已经在运行了")
    std::string reason; // what it means and what the player can do, in Chinese, lines split by '\n'
    std::string path;   // the folder or file it is about, shown as it is
};

// The refusals the desktop can make, in the player's words.
RefusedStart refusedAlreadyRunning(const std::string& dataDir);
RefusedStart refusedDataFolder(const std::string& dataDir);
RefusedStart refusedAssets(const std::string& assetDir);

// Shows the refusal until the player closes it (a click, a key, the window's close button), when the run
// has a window to show it in; does nothing headless or on SDL's dummy and offscreen drivers. With the
// game's fonts missing from `assetDir` it falls back to a system message box in plain ASCII, which every X
// server draws. A --script still runs over it (tests take its screenshot that way).
void showRefusedStart(const DesktopOptions& options, const std::string& assetDir, const RefusedStart& what,
                      const std::string& terminalLine);
