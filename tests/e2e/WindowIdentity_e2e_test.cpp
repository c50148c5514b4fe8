// The window as the desktop's tools see it: its title in every property a title bar, task switcher or old
// window manager reads, and an icon of each size they ask for, all read back with xprop from a real X
// display while the game runs.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The (width, height) of each picture in an `xprop -notype 32c _NET_WM_ICON` answer: a list of
// numbers, width, height and then width x height pixels for each icon.
std::vector<std::pair<long, long>> iconSizes(const std::string& answer) {
    std::vector<std::pair<long, long>> sizes;
    const auto eq = answer.find('=');
    if (eq == std::string::npos) {
        return sizes;
    }
    std::vector<long> numbers;
    std::stringstream in(answer.substr(eq + 1));
    std::string item;
    while (std::getline(in, item, ',')) {
        numbers.push_back(std::strtol(item.c_str(), nullptr, 0));
    }
    for (std::size_t i = 0; i + 1 < numbers.size();
         i += 2 + static_cast<std::size_t>(numbers[i] * numbers[i + 1])) {
        sizes.emplace_back(numbers[i], numbers[i + 1]);
    }
    return sizes;
}

} // namespace

TEST(WindowIdentityE2E, TheTitleIsUtf8EverywhereAndTheIconComesInEverySize) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 && "
                    "command -v xwininfo >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run or x11-utils is not installed (scripts/setup.sh installs them)";
    }
    const std::string dir = testsupport::makeTempDir("e2e_window_identity");
    std::ofstream(dir + "/script.txt") << "wait 4\nquit\n";
    // The game runs in the background; once its window is up, the properties are read from outside.
    const std::string cmd =
        xvfbRun("1024x900x24") +
        "sh -c '"
        "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 \"$0\" --report-url \"\" --data-dir \"$1/data\" "
        "--script \"$1/script.txt\" 2>\"$1/stderr.txt\" & game=$!; "
        "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do "
        "  w=$(xwininfo -root -tree | awk \"/\\(\\\"fizzlark\\\"/ {print \\$1; exit}\"); [ -n \"$w\" ] && "
        "break; "
        "sleep 0.2; done; "
        "sleep 0.5; xprop -id \"$w\" WM_NAME _NET_WM_NAME >\"$1/names.txt\"; "
        "xprop -id \"$w\" -notype 32c _NET_WM_ICON >\"$1/icon.txt\"; wait $game' \"" +
        std::string(std::getenv("FIZZLARK_EXE")) + "\" \"" + dir + "\"";
    const int raw = std::system(cmd.c_str());
    const std::string err = readFile(dir + "/stderr.txt");
    ASSERT_EQ(raw, 0) << err;
    const std::string names = readFile(dir + "/names.txt");
    EXPECT_NE(names.find("WM_NAME(UTF8_STRING) = \"泡泡猪乐园\""), std::string::npos) << names;
    EXPECT_NE(names.find("_NET_WM_NAME(UTF8_STRING) = \"泡泡猪乐园\""), std::string::npos) << names;
    const std::vector<std::pair<long, long>> want = {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    EXPECT_EQ(iconSizes(readFile(dir + "/icon.txt")), want) << readFile(dir + "/icon.txt");
}
