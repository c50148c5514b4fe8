// The real executable records games and plays them back: a hand-played game replays to its result, one
// moved touch or aim is caught at its step, and a cut-short replay or one of another build or level is
// refused, all without touching the player's own data.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) {
        out << l << "\n";
    }
}

// The step a divergence message names, or -1.
long divergedAt(const std::string& err) {
    const std::string key = "diverged at step ";
    const std::size_t at = err.find(key);
    return at == std::string::npos ? -1 : std::atol(err.c_str() + at + key.size());
}

// Moves the `nth` input of `kind` in a replay (counted from the end when negative) by dx; returns its step,
// or -1 when there is none.
long moveInput(std::vector<std::string>& lines, const std::string& kind, int nth, float dx) {
    if (nth < 0) {
        int count = 0;
        for (const auto& line : lines) {
            count += line.find("\"input\":\"" + kind + "\"") != std::string::npos ? 1 : 0;
        }
        nth += count;
    }
    for (auto& line : lines) {
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("input") && j["input"] == kind && nth-- == 0) {
            j["x"] = j["x"].get<double>() + dx;
            line = j.dump();
            return j["step"].get<long>();
        }
    }
    return -1;
}

constexpr long kHashEvery = 30;

} // namespace

TEST(ReplayE2E, AGamePlayedByFingerAndKeysReplaysToItsResultAndAMovedTouchIsCaughtAtItsStep) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_replay_hand");
    // Past the level notice and the first lesson's two panels, then a shot aimed by finger and one by keys.
    std::ofstream(dir + "/play.txt")
        << "until popup=109 10\nwait 2.2\ntap 240 400\nuntil status=play 10\nwait 1.5\n"
           "tap 240 496\nwait 0.3\ntap 240 496\nwait 0.5\nuntil shot=ready 20\n"
           "drag 240 200 150 420 0.3\nwait 0.5\nuntil shot=ready 20\n"
           "drag 240 200 330 430 0.3\nwait 0.5\nuntil shot=ready 20\nwait 1\nquit\n";
    GameRun played = runGame(dir, "--level 1-1 --seed 5 --script \"" + dir + "/play.txt\" --record \"" + dir +
                                      "/hand.replay\"");
    ASSERT_EQ(played.status, 0) << played.err;

    // Played back in a data folder of its own: the one given stays untouched.
    const std::string other = testsupport::makeTempDir("e2e_replay_hand_other");
    GameRun same = runGame(other, "--replay \"" + dir + "/hand.replay\"");
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("result=unfinished level=1-1 score="), std::string::npos) << same.out;
    EXPECT_NE(same.out.find(" shots=2 "), std::string::npos) << same.out;
    EXPECT_FALSE(fs::exists(other + "/data"));

    std::vector<std::string> lines = linesOf(readFile(dir + "/hand.replay"));
    // A finger's place a few frames before the first shot leaves (the release point itself is not aimed by).
    const long step = moveInput(lines, "touchMoved", -3, 60.0f);
    ASSERT_GT(step, 0);
    writeLines(dir + "/moved.replay", lines);
    GameRun moved = runGame(dir, "--replay \"" + dir + "/moved.replay\"");
    EXPECT_EQ(moved.status, 4) << moved.err;
    const long at = divergedAt(moved.err);
    EXPECT_GT(at, step) << moved.err;
    EXPECT_LE(at, step + kHashEvery) << moved.err;
}

TEST(ReplayE2E, AnEditedCutShortOrForeignReplayIsCaughtOrRefused) {
    const std::string dir = testsupport::makeTempDir("e2e_replay_bot");
    // The level file is a copy, so the test can change it afterwards.
    fs::copy_file(std::string(FIZZLARK_SOURCE_DIR) + "/assets/level/QuestMode1-1.txt", dir + "/level.txt");
    GameRun played = runGame(dir, "--level-file \"" + dir + "/level.txt\" --autoplay --seed 1 --record \"" +
                                      dir + "/bot.replay\"");
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    const std::string text = readFile(dir + "/bot.replay");
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GT(lines.size(), 10u);

    auto joined = [](const std::vector<std::string>& l) {
        std::string t;
        for (const auto& line : l) {
            t += line + "\n";
        }
        return t;
    };
    struct Case {
        const char* name;
        std::function<std::string(long&)> edit; // the replay's new text; may set the step it changed
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"as recorded", [&](long&) { return text; }, 0, "the same result as recorded"},
        {"one aim moved",
         [&](long& s) {
             auto l = lines;
             s = moveInput(l, "aimAt", 1, 30.0f);
             return joined(l);
         },
         4, "diverged at step"},
        // A recording stopped in the middle of a line, as by a crash.
        {"cut in half", [&](long&) { return text.substr(0, text.size() / 2); }, 2, "cut short at step"},
        {"cut in the first line", [&](long&) { return text.substr(0, 20); }, 2, "not a Fizzlark replay"},
        {"another build",
         [&](long&) {
             auto l = lines;
             auto h = nlohmann::ordered_json::parse(l[0]);
             h["build"] = "Fizzlark 0.0.1 (version code 1)";
             l[0] = h.dump();
             return joined(l);
         },
         2, "recorded by Fizzlark 0.0.1"},
    };
    for (const Case& c : cases) {
        long step = -1;
        std::ofstream(dir + "/edited.replay", std::ios::binary) << c.edit(step);
        GameRun r = runGame(dir, "--replay \"" + dir + "/edited.replay\"");
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
        if (step >= 0) {
            EXPECT_GT(divergedAt(r.err), step) << c.name << "\n" << r.err;
            EXPECT_LE(divergedAt(r.err), step + kHashEvery) << c.name << "\n" << r.err;
        }
    }
    // The level changed since: refused before anything is played.
    std::ofstream(dir + "/level.txt", std::ios::app) << "// a designer's late note\n";
    GameRun changed = runGame(dir, "--replay \"" + dir + "/bot.replay\"");
    EXPECT_EQ(changed.status, 2) << changed.err;
    EXPECT_NE(changed.err.find("changed since it was recorded"), std::string::npos) << changed.err;
}
