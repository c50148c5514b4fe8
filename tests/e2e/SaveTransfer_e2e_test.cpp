// The real executable moves a player's progress between data folders: real progress goes out and into an
// empty folder unchanged, the game then plays on from it, and a damaged save changes nothing.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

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
