// The game as installed: `cmake --install` into a fresh prefix gives a game that starts from any folder
// with no --assets, and a damaged or missing assets folder stops the start with one clear line, exit 2.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1 and empty
// text gives 0.
int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) {
        n += c == '\n';
    }
    return n;
}

// Runs an executable headless in `cwd`, with its own data folder and no --assets.
GameRun runIn(const fs::path& cwd, const std::string& exe, const std::string& args) {
    // The `&&` keeps the game from starting when the folder can't be entered; the shell's failure
    // status comes back instead. The redirection that runCommand appends applies to the game
    // alone, not to `cd`. `args` goes in unquoted, so the shell splits it into words, and relative
    // paths in it resolve against `cwd`.
    return runCommand("cd \"" + cwd.string() + "\" && \"" + exe +
                          "\" --headless --report-url \"\" --data-dir \"" + (cwd / "data").string() + "\" " +
                          args,
                      (cwd / "stderr.txt").string());
}

} // namespace

TEST(InstalledGame, InstallsToAPrefixAndStartsFromAnotherFolderWithoutAssetsOption) {
    const fs::path prefix = testsupport::makeTempDir("install-prefix");
    const fs::path elsewhere = testsupport::makeTempDir("install-run");
    // The installer's errors are written outside the prefix, so the prefix holds only what the
    // install put there.
    GameRun install =
        runCommand(std::string("\"") + FIZZLARK_CMAKE_COMMAND + "\" --install \"" + FIZZLARK_BINARY_DIR +
                       "\" --prefix \"" + prefix.string() + "\" >/dev/null",
                   (elsewhere / "install.txt").string());
    // Stops here on failure, since every later step needs the installed tree.
    ASSERT_EQ(install.status, 0) << install.err;

    const std::string id = FIZZLARK_APP_ID;
    std::vector<fs::path> expected = {"bin/fizzlark", "share/fizzlark/asset-list.txt",
                                      "share/fizzlark/app_icon.png", "share/applications/" + id + ".desktop",
                                      "share/metainfo/" + id + ".metainfo.xml"};
    // Size 16, for example, expects share/icons/hicolor/16x16/apps/ plus the id and ".png".
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        expected.push_back("share/icons/hicolor/" + dim + "/apps/" + id + ".png");
    }
    for (const fs::path& p : expected) {
        EXPECT_TRUE(fs::is_regular_file(prefix / p)) << p;
    }
    const std::string desktop = readFile((prefix / "share/applications" / (id + ".desktop")).string());
    EXPECT_NE(desktop.find("Name=泡泡猪乐园"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=" + id), std::string::npos);

    const std::string exe = (prefix / "bin/fizzlark").string();
    const fs::path dump = elsewhere / "menu.json";
    const fs::path shot = elsewhere / "menu.png";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the game reads it.
    std::ofstream(elsewhere / "script.txt")
        << "wait 7\nscreenshot " << shot.string() << "\ndump " << dump.string() << "\nquit\n";
    GameRun game = runIn(elsewhere, exe, "--script script.txt");
    ASSERT_EQ(game.status, 0) << game.err;
    // A plain text match, so it depends on the dump's spacing: one space after the colon.
    EXPECT_NE(readFile(dump.string()).find("\"screen\": \"menu\""), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(shot));
    EXPECT_EQ(game.err.find("Invalid spriteFrameName"), std::string::npos) << game.err;

    // The installed copy is the one it plays from: damaged, it is named, and nothing else is tried.
    fs::remove(prefix / "share/fizzlark/map_story_end.png");
    // Clears what the good run may have left, or the last check below could not tell which run
    // made the folder.
    fs::remove_all(elsewhere / "data");
    GameRun broken = runIn(elsewhere, exe, "--script script.txt");
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(lineCount(broken.err), 1) << broken.err;
    EXPECT_NE(broken.err.find((prefix / "share/fizzlark").string()), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("map_story_end.png"), std::string::npos) << broken.err;
    EXPECT_FALSE(fs::exists(elsewhere / "data")) << "a refused start leaves the player's data alone";
}

TEST(InstalledGame, AMissingOrEmptyAssetsFolderStopsTheStartWithOneLine) {
    // "missing" is deliberately not created below, while "foreign" gets a file but no
    // asset-list.txt, the name its message must contain.
    const fs::path dir = testsupport::makeTempDir("broken-assets");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "foreign");
    std::ofstream(dir / "foreign/readme.txt") << "not the game's";
    const char* exe = std::getenv("FIZZLARK_EXE");
    // Must come before the loop, where a null pointer would be turned into a std::string.
    ASSERT_NE(exe, nullptr);
    struct Case {
        const char* folder;
        const char* said;
    } cases[] = {{"missing", "does not exist"}, {"empty", "is empty"}, {"foreign", "asset-list.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The folder is passed relative to `dir`, yet the message must name it joined to `dir`, so
        // echoing the argument alone would fail.
        GameRun r = runIn(dir, exe, std::string("--assets ") + c.folder);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find((dir / c.folder).string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}
