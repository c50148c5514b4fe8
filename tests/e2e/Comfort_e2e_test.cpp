// The comfort settings through the real executable: the keyboard's volume keys step both volumes and
// mute, the save carries the settings (an older save without them reads as full volume), a save with a
// volume off its steps is refused, and a game played with the screen kept still ends exactly as one played
// with it moving.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

nlohmann::json readJsonFile(const std::string& path) {
    return nlohmann::json::parse(readFile(path), nullptr, false);
}

// The bot's result line, without the run's own details.
std::string resultLine(const GameRun& r) {
    const std::size_t at = r.out.find("result=");
    return at == std::string::npos ? "" : r.out.substr(at, r.out.find('\n', at) - at);
}

} // namespace

TEST(ComfortE2E, VolumeKeysTheSaveAndAStillScreen) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string dir = testsupport::makeTempDir("e2e_comfort");
    std::ofstream(dir + "/keys.txt") << "until screen=menu 20\n"
                                        "key VolumeDown\nkey VolumeDown\nkey VolumeDown\nkey VolumeUp\n"
                                        "wait 0.2\ndump "
                                     << dir << "/stepped.json\nkey Mute\nwait 0.2\ndump " << dir
                                     << "/muted.json\nkey Mute\nwait 0.2\ndump " << dir
                                     << "/back.json\nquit\n";
    GameRun keys = runGame(dir, "--script \"" + dir + "/keys.txt\"");
    ASSERT_EQ(keys.status, 0) << keys.out << keys.err;
    expectCleanRun(keys);
    const nlohmann::json stepped = readJsonFile(dir + "/stepped.json")["player"]["settings"];
    EXPECT_EQ(stepped["musicVolume"], 80);
    EXPECT_EQ(stepped["sfxVolume"], 80);
    const nlohmann::json muted = readJsonFile(dir + "/muted.json")["player"]["settings"];
    EXPECT_EQ(muted["music"], false);
    EXPECT_EQ(muted["sfx"], false);
    EXPECT_EQ(muted["musicVolume"], 80) << "muting keeps the volumes";
    EXPECT_EQ(readJsonFile(dir + "/back.json")["player"]["settings"]["music"], true);

    // The save carries the settings; an older save, without them, reads as a fresh game has them.
    ASSERT_EQ(runGame(dir, "--export-save \"" + dir + "/save.json\"").status, 0);
    nlohmann::json save = readJsonFile(dir + "/save.json");
    ASSERT_TRUE(save.is_object());
    EXPECT_EQ(save["settings"]["musicVolume"], 80);
    EXPECT_EQ(save["settings"]["reduceMotion"], false);
    nlohmann::json old = save;
    for (const char* key : {"musicVolume", "sfxVolume", "reduceMotion"}) {
        old["settings"].erase(key);
    }
    std::ofstream(dir + "/old.json") << old.dump();
    const std::string other = testsupport::makeTempDir("e2e_comfort_old");
    ASSERT_EQ(runGame(other, "--import-save \"" + dir + "/old.json\"").status, 0);
    ASSERT_EQ(runGame(other, "--export-save \"" + other + "/again.json\"").status, 0);
    EXPECT_EQ(readJsonFile(other + "/again.json")["settings"]["musicVolume"], 100);
    EXPECT_EQ(readJsonFile(other + "/again.json")["settings"]["sfxVolume"], 100);

    nlohmann::json bad = save;
    bad["settings"]["musicVolume"] = 35;
    std::ofstream(dir + "/bad.json") << bad.dump();
    GameRun refused = runGame(other, "--import-save \"" + dir + "/bad.json\"");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("settings.musicVolume 35 is not a step of 10"), std::string::npos)
        << refused.err;

    // A still screen changes only pictures: the bot's game ends the same, score for score.
    nlohmann::json still = save;
    still["settings"]["reduceMotion"] = true;
    std::ofstream(dir + "/still.json") << still.dump();
    const std::string stillDir = testsupport::makeTempDir("e2e_comfort_still");
    ASSERT_EQ(runGame(stillDir, "--import-save \"" + dir + "/still.json\"").status, 0);
    const std::string moving = resultLine(runGame(dir, "--level 4-10 --autoplay --seed 3"));
    EXPECT_NE(moving, "");
    EXPECT_EQ(resultLine(runGame(stillDir, "--level 4-10 --autoplay --seed 3")), moving);
}
