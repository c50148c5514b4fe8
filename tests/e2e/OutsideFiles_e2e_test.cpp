// Files the game is handed that it cannot take — a folder, a FIFO with no writer, a device, a file too
// large or nested too deep, a replay that would run for days or stand still in the background — are
// refused at once in one line naming the file and why, exit 2, with nothing left behind; a refused start
// leaves an earlier recording alone.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game with a deadline: a reader that hangs fails the test instead of the whole run.
GameRun runWithin(const std::string& dir, const std::string& args, const std::string& env = "") {
    fs::create_directories(dir);
    return runCommand(env + " timeout 60 \"" + std::string(std::getenv("FIZZLARK_EXE")) +
                          "\" --headless --report-url \"\" --data-dir \"" + dir + "/data\" " + args,
                      dir + "/stderr.txt");
}

std::string joined(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) {
        t += l + "\n";
    }
    return t;
}

// The run's whole say on stderr is one line that starts "fizzlark: " and holds what and why.
void expectOneLine(const GameRun& r, const std::string& what, const std::string& why) {
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("fizzlark: ")) << r.err;
    EXPECT_NE(r.err.find(what), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
}

} // namespace

TEST(OutsideFilesE2E, ReplaysThatAreNoReplayOrProveNothingAreRefusedInOneLine) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_outside_replay");
    const std::string tmp = dir + "/tmp";
    fs::create_directories(tmp);
    // A scratch folder a killed replay left: its lock is free, so the next replay removes it.
    fs::create_directories(tmp + "/fizzlark-replay-Killed");
    std::ofstream(tmp + "/fizzlark-replay-Killed/fizzlark.lock") << "4242\n";
    GameRun played = runWithin(dir, "--level 1-1 --autoplay --seed 1 --record \"" + dir + "/bot.replay\"");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = linesOf(readFile(dir + "/bot.replay"));
    ASSERT_GT(lines.size(), 10u);
    std::vector<std::string> noResult(lines.begin(), lines.end() - 1);

    fs::create_directories(dir + "/a-folder");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    auto file = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    };
    auto withLast = [&](const std::string& line) {
        auto l = noResult;
        l.push_back(line);
        return joined(l);
    };
    auto withLevelFile = [&](const std::string& path) {
        auto l = lines;
        auto h = nlohmann::ordered_json::parse(l[0]);
        h["level"] = "";
        h["levelFile"] = path;
        l[0] = h.dump();
        return joined(l);
    };
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {dir + "/a-folder", "it is a folder"},
        {dir + "/fifo", "it is a FIFO"},
        {"/dev/zero", "it is a device"},
        {file("deep.replay", std::string(100000, '[') + std::string(100000, ']') + "\n"),
         "line 1 nests deeper than a replay does"},
        {file("far.replay", withLast("{\"step\":1000000000000,\"hash\":\"0\"}")), "past any game"},
        {file("long.replay", withLast("{\"step\":500000,\"hash\":\"0\"}")), "steps its level can last"},
        {file("away.replay", lines[0] + "\n{\"step\":30,\"input\":\"background\"}\n"),
         "ends with the game in the background"},
        {file("fifo-level.replay", withLevelFile(dir + "/fifo")), "it is a FIFO"},
        {file("zero-level.replay", withLevelFile("/dev/zero")), "it is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        expectOneLine(runWithin(dir, "--replay \"" + c.path + "\"", "TMPDIR=\"" + tmp + "\""), c.path, c.why);
    }
    // A temporary folder that is no folder is said, not thrown.
    const std::string notAFolder = file("not-a-folder", "x");
    expectOneLine(runWithin(dir, "--replay \"" + dir + "/bot.replay\"", "TMPDIR=\"" + notAFolder + "\""),
                  dir + "/bot.replay", "no scratch folder can be made");
    // Every replay run cleaned up after itself, and after the killed one.
    ASSERT_EQ(runWithin(dir, "--replay \"" + dir + "/bot.replay\"", "TMPDIR=\"" + tmp + "\"").status, 0);
    EXPECT_TRUE(fs::is_empty(tmp)) << fs::directory_iterator(tmp)->path();
}

TEST(OutsideFilesE2E, LevelFilesAndScriptsThatAreNoFileAreRefusedAndARefusedStartKeepsTheRecording) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_outside_level");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    fs::create_directories(dir + "/a-folder");
    for (const std::string& path : {dir + "/fifo", std::string("/dev/zero"), dir + "/a-folder"}) {
        SCOPED_TRACE(path);
        expectOneLine(runWithin(dir, "--level-file \"" + path + "\""), path, "it is a");
        expectOneLine(runWithin(dir, "--script \"" + path + "\""), path, "it is a");
        GameRun check = runWithin(dir, "--check-level \"" + path + "\"");
        EXPECT_EQ(check.status, 2) << check.out << check.err;
        EXPECT_NE(check.out.find(path + ": error: cannot read this level file: it is a"), std::string::npos)
            << check.out;
    }

    // A start refused after --record was read leaves the replay already there as it was, and no
    // recording of its own; one a killed run left beside it (its process gone) is removed.
    const std::string best = dir + "/best.replay";
    std::ofstream(best) << "the player's best game\n";
    std::ofstream(best + ".recording-999999999") << "half a recording";
    for (const std::string& refused :
         {std::string("--level 4-11"), "--level-file \"" + dir + "/missing.txt\""}) {
        SCOPED_TRACE(refused);
        GameRun r = runWithin(dir, refused + " --record \"" + best + "\"");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(readFile(best), "the player's best game\n");
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with("best.replay.")) {
            left.push_back(e.path().filename().string());
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
    // A start that plays takes the name.
    ASSERT_EQ(runWithin(dir, "--level 1-1 --autoplay --seed 1 --record \"" + best + "\"").status, 0);
    EXPECT_TRUE(readFile(best).starts_with("{\"replay\":\"fizzlark-replay\""));
}
