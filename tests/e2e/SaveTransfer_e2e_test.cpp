// The real executable moves a player's progress between data folders: real progress goes out and into an
// empty folder unchanged, the game then plays on from it, and a damaged save changes nothing.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An export without the moment it was made, for comparing two exports.
nlohmann::json progressOf(const std::string& path) {
    nlohmann::json j = nlohmann::json::parse(readFile(path), nullptr, false);
    if (j.is_object()) {
        j.erase("exported");
    }
    return j;
}

int copiesIn(const std::string& dataDir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dataDir)) {
        n += e.path().filename().string().starts_with("store-before-import-") ? 1 : 0;
    }
    return n;
}

} // namespace

TEST(SaveTransferE2E, ProgressMovesToAnEmptyFolderAndADamagedSaveChangesNothing) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string from = testsupport::makeTempDir("e2e_save_from");
    const std::string to = testsupport::makeTempDir("e2e_save_to");
    // Real progress: the bot wins the first level.
    GameRun play = runGame(from, "--level 1-1 --autoplay --seed 1");
    ASSERT_EQ(play.status, 0) << play.out << play.err;
    GameRun out = runGame(from, "--export-save \"" + from + "/save.json\"");
    ASSERT_EQ(out.status, 0) << out.err;
    const nlohmann::json saved = progressOf(from + "/save.json");
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["levels"][0]["status"], 2);
    EXPECT_EQ(saved["levels"][1]["status"], 1);

    GameRun in = runGame(to, "--import-save \"" + from + "/save.json\"");
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(copiesIn(to + "/data"), 0); // an empty folder had nothing to keep
    ASSERT_EQ(runGame(to, "--export-save \"" + to + "/again.json\"").status, 0);
    EXPECT_EQ(progressOf(to + "/again.json"), saved);
    // The game plays on from the imported progress: level 1-2 is open.
    std::ofstream(to + "/dump.txt") << "dump " << to << "/dump.json\nquit\n";
    ASSERT_EQ(runGame(to, "--script \"" + to + "/dump.txt\"").status, 0);
    const nlohmann::json dump = nlohmann::json::parse(readFile(to + "/dump.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["player"]["records"][0]["bestScore"], saved["levels"][0]["bestScore"]);
    EXPECT_EQ(dump["player"]["records"][1]["status"], 1);
    ASSERT_EQ(runGame(to, "--export-save \"" + to + "/before.json\"").status, 0);

    // A save cut short, and one with a single value out of range: refused, saying why, nothing changed.
    const std::string text = readFile(from + "/save.json");
    std::ofstream(from + "/cut.json") << text.substr(0, text.size() / 2);
    nlohmann::json bad = saved;
    bad["levels"][4]["bestRank"] = 9;
    std::ofstream(from + "/bad.json") << bad.dump();
    const struct {
        const char* file;
        const char* why;
    } damaged[] = {{"cut.json", "not a complete JSON document"},
                   {"bad.json", "levels[4].bestRank 9 is outside 0 to 3"},
                   {"missing.json", "cannot read it"}};
    for (const auto& d : damaged) {
        GameRun refused = runGame(to, "--import-save \"" + from + "/" + d.file + "\"");
        EXPECT_EQ(refused.status, 2) << d.file;
        EXPECT_NE(refused.err.find(d.why), std::string::npos) << d.file << ": " << refused.err;
        EXPECT_NE(refused.err.find("nothing was changed"), std::string::npos) << refused.err;
    }
    ASSERT_EQ(runGame(to, "--export-save \"" + to + "/after.json\"").status, 0);
    EXPECT_EQ(progressOf(to + "/after.json"), progressOf(to + "/before.json"));
    EXPECT_EQ(copiesIn(to + "/data"), 0);

    // Importing over progress keeps a dated copy of what it replaced.
    ASSERT_EQ(runGame(to, "--import-save \"" + from + "/save.json\"").status, 0);
    EXPECT_EQ(copiesIn(to + "/data"), 1);
}

namespace {

// A played folder, its export, and a save that differs from it in the store and in the calendar.
struct TwoSaves {
    std::string dir;
    nlohmann::json before;
    nlohmann::json after;
};

TwoSaves twoSaves(const std::string& name) {
    TwoSaves s;
    s.dir = testsupport::makeTempDir(name);
    fs::create_directories(s.dir + "/played");
    EXPECT_EQ(runGame(s.dir + "/played", "--level 1-1 --autoplay --seed 1").status, 0);
    EXPECT_EQ(runGame(s.dir + "/played", "--export-save \"" + s.dir + "/before.json\"").status, 0);
    s.before = progressOf(s.dir + "/before.json");
    s.after = s.before;
    s.after["progress"]["playCount"] = 77;
    s.after["levels"][1] = {{"level", "1-2"}, {"status", 2},          {"bestScore", 5000},
                            {"bestRank", 2},  {"bestRemoveCount", 0}, {"completeCount", 1}};
    s.after["levels"][2]["status"] = 1;
    s.after["calendar"] = {
        {"day", 50}, {"year", 126}, {"continueDays", 3}, {"awards", {true, true, true, false, false, false}}};
    std::ofstream(s.dir + "/after.json") << s.after.dump();
    return s;
}

std::vector<std::string> leftovers(const std::string& dataDir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dataDir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".part") != std::string::npos || name.starts_with("import-pending")) {
            out.push_back(name);
        }
    }
    return out;
}

} // namespace

// An import writes two stores. Killed at its syncs (the store's commit, the calendar's, the dated copies,
// the note of what it is writing), the next start finds either the whole old save or the whole new one,
// and nothing half made. scripts/kill-sweep.sh runs every sync point.
TEST(SaveTransferE2E, AnImportKilledAtItsSyncPointsLeavesTheWholeOldOrTheWholeNewSave) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0)
        << "strace is missing (scripts/setup.sh installs it)";
    const TwoSaves s = twoSaves("e2e_save_kill");
    ASSERT_TRUE(s.before.is_object());
    ASSERT_NE(s.before, s.after);
    bool sawOld = false, sawNew = false;
    for (int n : {2, 6, 9, 11, 13, 15, 18}) {
        SCOPED_TRACE("killed at sync " + std::to_string(n));
        const std::string run = s.dir + "/kill" + std::to_string(n);
        fs::create_directories(run);
        fs::copy(s.dir + "/played/data", run + "/data", fs::copy_options::recursive);
        const std::string exe = std::getenv("FIZZLARK_EXE");
        runCommand("strace -f -o /dev/null -e inject=fdatasync,fsync:signal=KILL:when=" + std::to_string(n) +
                       " \"" + exe + "\" --headless --report-url \"\" --data-dir \"" + run +
                       "/data\" --import-save \"" + s.dir + "/after.json\"",
                   run + "/import.txt");
        GameRun next = runGame(run, "--export-save \"" + run + "/now.json\"");
        ASSERT_EQ(next.status, 0) << next.err;
        const nlohmann::json now = progressOf(run + "/now.json");
        EXPECT_TRUE(now == s.before || now == s.after) << now.dump(1);
        sawOld = sawOld || now == s.before;
        sawNew = sawNew || now == s.after;
        EXPECT_EQ(leftovers(run + "/data"), std::vector<std::string>{});
    }
    EXPECT_TRUE(sawOld && sawNew) << "the kills should fall both before and after the import took";
}

// What an import or export is handed that is no save: refused in one line naming the file and why, at once
// (nothing waits on a FIFO or reads a device for ever), and the stores unchanged.
TEST(SaveTransferE2E, WhatIsNoSaveIsRefusedInOneLineAndNothingChanges) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const TwoSaves s = twoSaves("e2e_save_refused");
    ASSERT_TRUE(s.before.is_object());
    const std::string& d = s.dir;
    fs::create_directories(d + "/a-folder");
    ASSERT_EQ(::mkfifo((d + "/fifo").c_str(), 0600), 0);
    std::string huge = s.before.dump();
    huge.replace(huge.find("\"playCount\":") + 12, 1, "1e400,\"x\":");
    std::ofstream(d + "/huge-number.json") << huge;
    std::ofstream(d + "/deep.json") << std::string(100000, '[') << std::string(100000, ']');
    std::ofstream(d + "/large.json") << std::string(2 << 20, ' ');
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {d + "/a-folder", "it is a folder"},
        {d + "/fifo", "it is a FIFO, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {d + "/huge-number.json", "not"},
        {d + "/deep.json", "it nests deeper than a save does"},
        {d + "/large.json", "more than 1048576"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        GameRun r = runGame(d + "/played", "--import-save \"" + c.path + "\"");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(r.err.starts_with("fizzlark: " + c.path + " was not imported: ")) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    GameRun folder = runGame(d + "/played", "--export-save \"" + d + "/a-folder\"");
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("cannot write the save to " + d + "/a-folder: it is a folder"),
              std::string::npos)
        << folder.err;
    ASSERT_EQ(runGame(d + "/played", "--export-save \"" + d + "/still.json\"").status, 0);
    EXPECT_EQ(progressOf(d + "/still.json"), s.before);
}
