// DesktopOptions — strict parsing: an unknown option or a bad value is an error, never a guess.
#include "DesktopOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The smallest window side the desktop opens (a smaller frame could not show the game's text), and a
// bound far above any screen.
constexpr long kMinSide = 160;
constexpr long kMaxSide = 8192;

// Splits at the first x or X and reads each side with strtol. For "480x800" the x is at index 3,
// the first number must end exactly there, and the second starts at index 4 and must run to the
// end of the text. w and h are written only once everything has passed, so a refused size leaves
// the caller's values as they were.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find_first_of("xX");
    if (x == std::string::npos) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno when a number overflows but does not clear it on success, so a value left
    // by an earlier call would make a good size look bad.
    errno = 0;
    long lw = std::strtol(s.c_str(), &end, 10);
    // Stopping anywhere but at the x means stray characters, as in "48ax800". An empty side is not
    // caught by this pointer test: in "x800" nothing is converted, end stays at index 0, where the
    // x is, and the side counts as 0. The range test below turns that down, and the same goes for
    // "480x".
    if (end != s.c_str() + x || errno) {
        return false;
    }
    long lh = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != '\0' || errno) {
        return false;
    }
    // Compared while still long, so that a number too large for int is refused before the casts
    // below could change it.
    if (lw < kMinSide || lh < kMinSide || lw > kMaxSide || lh > kMaxSide) {
        return false;
    }
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

// The whole text as a decimal number that fits a long.
bool parseWhole(const std::string& s, long& out) {
    // out is overwritten even when the text is refused, so callers must look at the result before
    // they use it. A leading sign is accepted, which leaves it to each caller to rule out negative
    // numbers. The test for empty text is needed because strtol then converts nothing and end
    // already points at the closing NUL, which would otherwise pass as 0.
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0' && !errno;
}

// The most games one --seeds asks for.
constexpr long kMaxSeeds = 10000;

// "N" is seeds 1 to N (0: none); "A-B" seeds A to B, both whole numbers from 0, A <= B.
bool parseSeeds(const std::string& s, long& first, int& count) {
    // The first dash decides the form, so a negative count such as "-5" is read as a range with an
    // empty start, which parseWhole refuses. In "3--5" the second part is -5, which is below the
    // first and is refused too.
    const auto dash = s.find('-');
    // A plain count keeps a at 1, so both forms end up as one range from a to b.
    long a = 1, b = 0;
    if (dash == std::string::npos) {
        if (!parseWhole(s, b) || b < 0) {
            return false;
        }
    } else if (!parseWhole(s.substr(0, dash), a) || !parseWhole(s.substr(dash + 1), b) || a < 0 || b < a) {
        return false;
    }
    // Both ends count, hence the + 1: "5-7" gives 7 - 5 + 1 = 3 games, "25" gives 25 - 1 + 1 = 25,
    // and "0" gives 0 - 1 + 1 = 0, an empty run that is still valid.
    if (b - a + 1 > kMaxSeeds) {
        return false;
    }
    first = a;
    count = static_cast<int>(b - a + 1);
    return true;
}

} // namespace

// One long literal joined from adjacent strings, so each line needs its own \n. The limits in it
// are typed by hand and repeat what the parser below enforces: 160..8192 for a side, 0.1 to 4 for
// the replay speed, 1 to 4 for the story. Change a limit there and this text must follow.
std::string desktopUsage() {
    return "usage: fizzlark [options]\n"
           "  --size WxH          window (frame) size in pixels, each side 160..8192; default: the window's\n"
           "                      size last time, at first 480x800 (smaller on a short screen)\n"
           "  --fullscreen        open full screen (the window is resizable; its size and place are kept)\n"
           "  --headless          no window: render off screen (tests, automation, bots)\n"
           "  --data-dir DIR      where the player's data lives (default $XDG_DATA_HOME/fizzlark)\n"
           "  --assets DIR        runtime asset folder (default: share/fizzlark beside the installed game,\n"
           "                      else the build's assets)\n"
           "  --seed N            fix the random seed (runs become reproducible)\n"
           "  --report-url URL    send usage reports to URL (an empty URL: none). Off unless given here\n"
           "                      or as report-url = URL in DATA-DIR/fizzlark.conf or\n"
           "                      $XDG_CONFIG_HOME/fizzlark/fizzlark.conf "
           "(~/.config/fizzlark/fizzlark.conf)\n"
           "  --script FILE       run an automation script (see README)\n"
           "  --demo DIR          headless demo: play a while and write screenshots to DIR\n"
           "  --level S-L         start quest level S-L (or \"challenge\": the daily challenge) directly\n"
           "                      (designer option)\n"
           "  --level-file PATH   play a level file directly (designer option)\n"
           "  --story N           show story N directly: 1 the opening, 2 and 3 the stages, 4 the ending\n"
           "                      (designer option)\n"
           "  --autoplay          let the solver bot play the level\n"
           "  --bot SKILL         the bot's skill: perfect (default) or casual (misaims a little, never\n"
           "                      swaps)\n"
           "  --check-predictions with --autoplay: the perfect bot foretells each shot's outcome with the\n"
           "                      shot rules and holds it against the game's grid; a line on stderr\n"
           "  --hurry             with --autoplay: the bot taps once as the level's ending begins, which\n"
           "                      plays the rest of it at 4x (the same score and result)\n"
           "  --check-level FILE...  review level files: warnings for what the game would ignore or\n"
           "                      mend, then the bot's figures over --seeds games (exit 1 on warnings)\n"
           "  --seeds N|A-B       the bot's games: seeds 1 to N, or A to B. With --check-level: of each\n"
           "                      level, default 25 (0: warnings only); with --autoplay: played one after\n"
           "                      another in this run, headless, each from a fresh start in a scratch data\n"
           "                      folder of its own (unless --data-dir), one result line each\n"
           "  --record FILE       write a replay of this run: its start, every input with its step, state\n"
           "                      hashes and the result\n"
           "  --record-mix FILE   write the sound mix to FILE (raw 32-bit float stereo, 44100 Hz), in step\n"
           "                      with the game however fast it runs (for measuring the mix)\n"
           "  --replay FILE       play a replay back headless and compare its result: exit 0 the same, 4\n"
           "                      diverged (the step is named), 2 another build or level, or cut short\n"
           "  --replay-speed X    with --replay: play it in a window at X times the pace (0.1 to 4)\n"
           "  --export-save FILE  write the player's whole progress to FILE (JSON) and exit\n"
           "  --import-save FILE  replace the player's progress with FILE's, after checking all of it and\n"
           "                      keeping a dated copy of the old one in the data folder, and exit\n"
           "  --log-level LEVEL   debug, info, warn, error or off (default info)\n"
           "  --help              show this text\n"
           "\n"
           "controls in a level:\n"
           "  aim                 Left/Right or A/D (hold Shift for fine steps), left stick or d-pad\n"
           "  shoot               Space or Enter, controller A (or release the mouse, in direct mode)\n"
           "  swap next bubble    Tab, controller X\n"
           "  pause / resume      P, controller Start\n"
           "  hurry the ending    once the level is decided, a tap, Space or Enter, controller A: the\n"
           "                      bonus shots, falls and the result's count play at 4x (same score)\n"
           "  power items         I, controller Y: opens the item fan; arrows or d-pad walk its items,\n"
           "                      Enter or A uses one (\"+\": the shop), I/Y or Escape/B shuts it\n"
           "  back                Escape, controller B: closes the popup on top (a question: its Cancel),\n"
           "                      leaves the story or the level selection one screen; in a level it\n"
           "                      pauses and asks whether to quit, on the main menu it asks\n"
           "controls in menus and popups (a ring shows the button a key would press):\n"
           "  move to a button    arrows or W/A/S/D, d-pad or left stick\n"
           "  press it            Enter or Space, controller A\n"
           "  turn a page         Left/Right on a stage or level, Page Up/Down, controller LB/RB\n"
           "  scroll a story      Up/Down, Page Up/Down\n"
           "everywhere:\n"
           "  full screen         F11 or Alt+Enter\n"
           "  volume              the keyboard's volume keys: music and effects a step (10 %) up or down;\n"
           "                      mute turns all sound off, or on again\n"
           "settings (the gear on the main menu, or the pause popup's settings):\n"
           "  sound effects, music  a switch each, and a volume each from 0 to 100 % in steps of 10\n"
           "  shoot mode          shoot on release, or aim then press the shoot button\n"
           "  reduce motion       the screen does not shake and flashes do not flicker (play is the same)\n"
           "  mouse               a finger: press to aim, release to shoot; it hides the ring\n";
}

// Tries XDG_DATA_HOME, then HOME, then a folder under the current directory. A variable that is
// set but empty counts as unset; without that test the path would become "/fizzlark" at the root
// of the file system. The path is only put together here, not created.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/fizzlark";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/fizzlark";
    }
    return "./fizzlark-data";
}

// Reads the arguments once from left to right, then checks the combinations that depend on more
// than one option. On failure it returns nullopt with the reason in error; on success error is
// left untouched, so the result is what tells the two apart. When an option with a single value is
// repeated, the last one wins.
std::optional<DesktopOptions> parseDesktopOptions(int argc, char** argv, std::string& error) {
    DesktopOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves the loop's own i past it, so it is not
        // read again as an option. Whatever stands there is taken, even if it looks like an
        // option: "--script --headless" names a script file called "--headless". With no argument
        // left, out keeps its old content.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a wrong option later on the line is still reported as
            // an error.
            o.help = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--size") {
            if (!value(v)) {
                return std::nullopt;
            }
            if (!parseSize(v, o.width, o.height)) {
                error = "--size wants WxH in pixels, each side " + std::to_string(kMinSide) + ".." +
                        std::to_string(kMaxSide) + ", got '" + v + "'";
                return std::nullopt;
            }
            o.sizeGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) {
                return std::nullopt;
            }
            long s = 0;
            // Negative seeds pass here, unlike in --seeds, whose range starts at 0.
            if (!parseWhole(v, s)) {
                error = "--seed wants a whole number, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--report-url") {
            if (!value(v)) {
                return std::nullopt;
            }
            // An empty value is stored like any other; the help text gives it the meaning of no
            // reports.
            o.reportUrl = v;
        } else if (a == "--data-dir") {
            // Written straight into the field, as are the other paths below. The parser opens none
            // of them, so a missing file or folder does not show up here.
            if (!value(o.dataDir)) {
                return std::nullopt;
            }
        } else if (a == "--assets") {
            if (!value(o.assetDir)) {
                return std::nullopt;
            }
        } else if (a == "--script") {
            if (!value(o.scriptFile)) {
                return std::nullopt;
            }
        } else if (a == "--demo") {
            if (!value(o.demoDir)) {
                return std::nullopt;
            }
        } else if (a == "--level") {
            if (!value(o.level)) {
                return std::nullopt;
            }
        } else if (a == "--level-file") {
            if (!value(o.levelFile)) {
                return std::nullopt;
            }
        } else if (a == "--story") {
            if (!value(v)) {
                return std::nullopt;
            }
            // Exactly one character is allowed, so "01" and "1 " are refused, and the digit can be
            // turned into its number by subtraction: '3' - '0' is 3.
            if (v.size() != 1 || v[0] < '1' || v[0] > '4') {
                error = "--story wants 1, 2, 3 or 4, got '" + v + "'";
                return std::nullopt;
            }
            o.story = v[0] - '0';
        } else if (a == "--check-predictions") {
            o.checkPredictions = true;
        } else if (a == "--hurry") {
            o.hurryEnding = true;
        } else if (a == "--bot") {
            if (!value(v)) {
                return std::nullopt;
            }
            if (v != "perfect" && v != "casual") {
                error = "--bot wants perfect or casual, got '" + v + "'";
                return std::nullopt;
            }
            o.bot = v;
        } else if (a == "--check-level") {
            // Every following argument up to the next option is a level file.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                // Only a leading "--" ends the list, so a name with a single dash is still taken
                // as a file. In "--check-level a b --seeds 10" this takes a and b and leaves
                // --seeds for the main loop. A second --check-level adds to the same list.
                o.checkLevels.emplace_back(argv[++i]);
            }
            if (o.checkLevels.empty()) {
                error = "--check-level needs at least one level file";
                return std::nullopt;
            }
        } else if (a == "--seeds") {
            if (!value(v)) {
                return std::nullopt;
            }
            if (!parseSeeds(v, o.firstSeed, o.checkSeeds)) {
                error = "--seeds wants a count N (seeds 1 to N) or a range A-B of whole numbers, at most " +
                        std::to_string(kMaxSeeds) + " games, got '" + v + "'";
                return std::nullopt;
            }
            // The count alone can't show that the option was given, since "--seeds 0" is valid, so
            // the checks after the loop rely on this flag.
            o.seedsGiven = true;
        } else if (a == "--record") {
            if (!value(o.recordFile)) {
                return std::nullopt;
            }
        } else if (a == "--record-mix") {
            if (!value(o.recordMix)) {
                return std::nullopt;
            }
        } else if (a == "--replay") {
            if (!value(o.replayFile)) {
                return std::nullopt;
            }
        } else if (a == "--replay-speed") {
            if (!value(v)) {
                return std::nullopt;
            }
            char* end = nullptr;
            const double speed = std::strtod(v.c_str(), &end);
            // The range is written as a negated "inside" test so that "nan", which strtod accepts,
            // is refused: each comparison with it is false. Overflow needs no errno check, because
            // the huge value strtod returns lies outside the range.
            if (v.empty() || *end != '\0' || !(speed >= 0.1 && speed <= 4)) {
                error = "--replay-speed wants a pace from 0.1 to 4, got '" + v + "'";
                return std::nullopt;
            }
            o.replaySpeed = speed;
        } else if (a == "--export-save") {
            if (!value(o.exportSave)) {
                return std::nullopt;
            }
        } else if (a == "--import-save") {
            if (!value(o.importSave)) {
                return std::nullopt;
            }
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) {
                return std::nullopt;
            }
        } else {
            // Names must match exactly, so "--seed=5" and a bare word without an option both end
            // here.
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    // These checks wait until the loop is done because the options may come in any order. An empty
    // string stands for "not given".
    if (!o.recordFile.empty() && !o.replayFile.empty()) {
        error = "--record and --replay can't be used together";
        return std::nullopt;
    }
    // Accepted speeds start at 0.1, so a value above 0 means that the option was given.
    if (o.replaySpeed > 0 && o.replayFile.empty()) {
        error = "--replay-speed goes with --replay";
        return std::nullopt;
    }
    // With level files present, --seeds belongs to --check-level and neither branch here applies,
    // even if --autoplay is given as well.
    if (o.seedsGiven && o.autoplay && o.checkLevels.empty()) {
        // The batch plays the bot's games and nothing else: one seed each, no input to record or replay.
        if (o.seed) {
            error = "--seed and --seeds can't be used together (--seeds A-A plays one seed)";
            return std::nullopt;
        }
        // The first entry spells out std::pair to fix the element type, which lets the others be
        // plain braces. If several of these options were given, the error names the first in this
        // list, not the first on the command line.
        for (const auto& [given, name] : {std::pair{!o.scriptFile.empty(), "--script"},
                                          {!o.demoDir.empty(), "--demo"},
                                          {!o.recordFile.empty(), "--record"},
                                          {!o.recordMix.empty(), "--record-mix"},
                                          {!o.replayFile.empty(), "--replay"},
                                          {!o.exportSave.empty(), "--export-save"},
                                          {!o.importSave.empty(), "--import-save"}}) {
            if (given) {
                error = std::string(name) + " can't be used with --autoplay --seeds";
                return std::nullopt;
            }
        }
        // Set whether or not --headless was given: a batch opens no window.
        o.headless = true;
    } else if (o.seedsGiven && o.checkLevels.empty()) {
        error = "--seeds goes with --autoplay or --check-level";
        return std::nullopt;
    }
    if (!o.exportSave.empty() && !o.importSave.empty()) {
        error = "--export-save and --import-save can't be used together";
        return std::nullopt;
    }
    return o;
}

namespace {
// Room for the title bar and frame the window manager adds around the drawing area.
constexpr int kDecoration = 48;
} // namespace

void placeWindowInDisplay(int width, int height, int usableX, int usableY, int usableW, int usableH, int& x,
                          int& y) {
    // Centres the window in the usable area, whose own offset is added so that the result is in
    // screen coordinates. A 480 wide window in a 1920 wide area starting at 0 gets x = 720. One
    // wider than the area would give a negative offset; it is held at the left edge instead.
    x = usableX + std::max(0, (usableW - width) / 2);
    // A window manager puts its frame where the window asks to be, and the drawing area below its title.
    y = usableY + std::max(0, (usableH - height - kDecoration) / 2);
}

void fitWindowToDisplay(int& width, int& height, int usableW, int usableH) {
    // Sideways only half the allowance is kept free, 24 pixels against 48 in height.
    const int maxW = usableW - kDecoration / 2;
    const int maxH = usableH - kDecoration;
    // The size stays as it is when the display's area is unknown or too small to hold a 64 pixel
    // side, and when the window already fits. A window is therefore never enlarged: past this
    // point at least one side is too long, which puts the scale below 1.
    if (usableW <= 0 || usableH <= 0 || maxW < 64 || maxH < 64 || (width <= maxW && height <= maxH)) {
        return;
    }
    // The tighter side sets one factor for both, which keeps the window's shape. For 480x800 on a
    // usable 1366x768 the limits are 1342x720, the factors about 2.8 and 0.9, and the result is
    // 432x720.
    const double scale = std::min(static_cast<double>(maxW) / width, static_cast<double>(maxH) / height);
    // The floor of 64 can bend the proportions of a very narrow window, but the result still fits,
    // since both limits were found to be at least 64. It is lower than the 160 that --size
    // demands, so a fitted window may be smaller than one that can be asked for.
    width = std::max(64, static_cast<int>(std::lround(width * scale)));
    height = std::max(64, static_cast<int>(std::lround(height * scale)));
}
