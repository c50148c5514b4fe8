// DesktopOptions — the fizzlark command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DesktopOptions {
    int width = 480; // frame size in pixels
    int height = 800;
    bool sizeGiven = false; // --size was on the command line: the window takes exactly that size
    bool fullscreen = false;
    bool headless = false;
    std::string dataDir;  // empty: $XDG_DATA_HOME/fizzlark (or ~/.local/share/fizzlark)
    std::string assetDir; // empty: ../share/fizzlark beside the executable, else the build's asset folder
    std::optional<long> seed;
    std::optional<std::string> reportUrl; // unset: the config files decide (none: no reports); "" disables
    std::string scriptFile;
    std::string demoDir; // headless demo: play a little and write screenshots here
    std::string logLevel = "info";
    std::string level;     // "S-L": start that quest level directly (designer option)
    std::string levelFile; // a level file to play directly (designer option)
    int story = 0;         // 1..4: show that story directly (designer option)
    bool autoplay = false;
    std::string bot = "perfect";   // the solver bot's skill: "perfect" or "casual" (misaims, never swaps)
    bool checkPredictions = false; // the bot holds each shot's foretold outcome against the game's
    bool hurryEnding = false;      // the bot taps once as the level's ending begins, to hurry it
    std::vector<std::string> checkLevels; // --check-level: review these level files and exit
    // --seeds: the bot's games are seeds firstSeed .. firstSeed + checkSeeds - 1, of each checked level or,
    // with --autoplay, one after another in this run (0 games: a check gives only the warnings)
    int checkSeeds = 25;
    long firstSeed = 1;
    bool seedsGiven = false;
    std::string recordFile; // --record: write a replay of this run
    std::string recordMix;  // --record-mix: write the sound mix, in step with the game
    std::string replayFile; // --replay: play a replay back and compare its result
    double replaySpeed = 0; // --replay-speed: in a window at this pace (1 = as played); 0 headless
    std::string exportSave; // --export-save: write the player's progress to this file and exit
    std::string importSave; // --import-save: replace the player's progress with this file's and exit
    bool help = false;
};

// Parses argv; on a bad option returns nullopt and sets `error` to a message naming it.
std::optional<DesktopOptions> parseDesktopOptions(int argc, char** argv, std::string& error);
// The text --help prints.
std::string desktopUsage();
// The default window shrunk, keeping its shape, until it fits a display area of usableW x usableH pixels
// (with room for the window's title bar); a size that fits, or an unknown area (0), is returned unchanged.
void fitWindowToDisplay(int& width, int& height, int usableW, int usableH);
// Where a window of width x height with no remembered place opens: centred in the display's usable area
// (the screen less its panels), its title bar included; at the area's top left when it is larger.
void placeWindowInDisplay(int width, int height, int usableX, int usableY, int usableW, int usableH, int& x,
                          int& y);
// The data folder to use when none was given.
std::string defaultDataDir();
