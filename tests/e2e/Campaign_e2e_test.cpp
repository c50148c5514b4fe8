// The real executable, headless: the bot plays every quest level on pinned seeds, as a player who reached
// it (the levels before it won, their items in stock), and each stage keeps the bands the campaign gives
// it; then the bot wins every level once more on a seed of its own, no level asks for a picture or a file
// the game does not ship, and the win's replay proves the same result.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kStages = 4;
constexpr int kLevelsPerStage = 10;
// The bot plays these seeds of every level: few enough for the sanitizer build, pinned so the figures are
// exact, and outside the seeds scripts/level-sweep.py fits star lines and shot counts on (1-100) and checks
// the bands on (1001-1200), so they say something the fitting did not already know.
constexpr int kPinnedSeeds[] = {2001, 2002, 2003, 2004};
constexpr int kGamesPerStage = kLevelsPerStage * static_cast<int>(std::size(kPinnedSeeds));
// The recorded win is played on a seed of its own, so that every game the suite plays is a different one.
constexpr int kReplaySeed = 2005;

std::string levelName(int stage, int level) {
    return std::to_string(stage) + "-" + std::to_string(level);
}

std::string levelFile(int stage, int level) {
    return std::string(FIZZLARK_SOURCE_DIR) + "/assets/level/QuestMode" + levelName(stage, level) + ".txt";
}

// The value of a level file's first line that starts with `key`.
std::string fileValue(const std::string& file, const std::string& key) {
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return "";
}

// The save of a player who has just reached a level: every level before it won once and, in stock, every
// item their first wins gave (the drum, the aims, the capsule's 8 more shots), as the campaign is played.
std::string reachedSave(int stage, int level) {
    const int here = (stage - 1) * kLevelsPerStage + level - 1;
    std::map<int, long> items;
    std::string levels;
    for (int i = 0; i < kStages * kLevelsPerStage; ++i) {
        const int s = i / kLevelsPerStage + 1, l = i % kLevelsPerStage + 1;
        const int status = i < here ? 2 : i == here ? 1 : 0;
        levels += std::string(levels.empty() ? "" : ",") + "{\"level\":\"" + levelName(s, l) +
                  "\",\"status\":" + std::to_string(status) +
                  ",\"bestScore\":0,\"bestRank\":0,\"bestRemoveCount\":0,\"completeCount\":" +
                  (i < here ? "1" : "0") + "}";
        if (i >= here) {
            continue;
        }
        const double factor = std::atof(fileValue(levelFile(s, l), "CompleteAwardRepeat=").c_str());
        std::istringstream pairs(fileValue(levelFile(s, l), "CompleteAwardFirstTime="));
        for (std::string pair; std::getline(pairs, pair, '|');) {
            const std::size_t eq = pair.find('=');
            if (eq != std::string::npos) {
                items[std::atoi(pair.c_str())] += std::lround(std::atof(pair.c_str() + eq + 1) * factor);
            }
        }
    }
    std::string stock;
    for (int type = 1; type <= 9; ++type) {
        // The revival items never carry over from one start to the next.
        const long count = (type == 5 || type == 6) ? 0 : items[type];
        stock += std::string(type > 1 ? "," : "") + "{\"type\":" + std::to_string(type) +
                 ",\"count\":" + std::to_string(count) + ",\"status\":0}";
    }
    return "{\"format\":\"fizzlark-save\",\"formatVersion\":1,\"progress\":{\"versionCode\":1,"
           "\"playCount\":1,\"challengeCount\":0,\"challengeGuideCount\":0,\"activeChallenge\":" +
           std::string(here >= 2 ? "true" : "false") +
           ",\"activeChallengeGuide\":false,\"alreadyGotLoginAward\":true},\"settings\":{\"music\":false,"
           "\"sfx\":false,\"shootMode\":0},\"levels\":[" +
           levels + "],\"items\":[" + stock +
           "],\"calendar\":{\"day\":1,\"year\":127,\"continueDays\":0,\"awards\":[false,false,false,"
           "false,false,false]}}";
}

// A data folder in `dir` holding the progress of a player who has just reached the level.
void prepareReachedPlayer(const std::string& dir, int stage, int level) {
    const std::string save = dir + "/reached.json";
    std::ofstream(save) << reachedSave(stage, level);
    GameRun r = runGame(dir, "--import-save \"" + save + "\"");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// The bot's summary line: "result=win level=... score=N stars=N shots=N seed=N specials=S/D".
struct Game {
    bool found = false, won = false;
    int stars = 0;
    int setOff = 0; // specials play set off (the line's S)
};

Game readGame(const std::string& out) {
    Game g;
    const std::size_t at = out.find("result=");
    if (at == std::string::npos) {
        return g;
    }
    g.found = true;
    g.won = out.compare(at, 11, "result=win ") == 0;
    const std::size_t stars = out.find(" stars=", at);
    g.stars = stars == std::string::npos ? 0 : std::atoi(out.c_str() + stars + 7);
    const std::size_t specials = out.find(" specials=", at);
    g.setOff = specials == std::string::npos ? 0 : std::atoi(out.c_str() + specials + 10);
    return g;
}

// Whether a level's layout holds a special that goes off when a shot lands by it (thunder, power clear,
// pandora, chain thunder) or a shielded bubble ("colour|shields"). Stones, coins and curses never go off
// for the player's good: a coin pays by falling, a curse set off loses the level.
bool hasSpecialsThatGoOff(const std::string& file) {
    std::istringstream lines(readFile(file));
    bool inLayout = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("GroupBubbles=", 0) == 0) {
            inLayout = true;
            continue;
        }
        if (line.empty() || line.find('=') != std::string::npos) {
            inLayout = false;
        }
        std::istringstream cells(line);
        for (std::string cell; inLayout && cells >> cell;) {
            const int type = std::atoi(cell.c_str());
            const std::size_t bar = cell.find('|');
            const int shields = bar == std::string::npos ? 0 : std::atoi(cell.c_str() + bar + 1);
            if (type == 101 || type == 104 || type == 108 || type == 109 || shields > 0) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> allLevels() {
    std::vector<std::string> levels;
    for (int stage = 1; stage <= kStages; ++stage) {
        for (int level = 1; level <= kLevelsPerStage; ++level) {
            levels.push_back(levelName(stage, level));
        }
    }
    return levels;
}

class CampaignStageE2E : public ::testing::TestWithParam<int> {};
class CampaignE2E : public ::testing::TestWithParam<std::string> {};

} // namespace

// The campaign's bands, read on seeds nobody tuned for, with the items a player who got there owns: the
// perfect bot wins at least 88 % of the games, every win earns at least a star, and 10 to 40 % of the games
// reach 3 stars, neither a given nor out of reach; in the levels whose specials go off, at least half of the
// wins set one off (the specials are in the way, not dropped with the picture). Forty games a stage say it
// as exactly as they can.
TEST_P(CampaignStageE2E, EveryLevelStaysWithinItsBandsOnUnfittedSeeds) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const int stage = GetParam();
    int wins = 0, threeStars = 0, specialWins = 0, specialWinsSettingOff = 0;
    for (int level = 1; level <= kLevelsPerStage; ++level) {
        const std::string name = levelName(stage, level);
        SCOPED_TRACE(name);
        const std::string dir =
            testsupport::makeTempDir("e2e_campaign_" + std::to_string(stage) + "_" + std::to_string(level));
        prepareReachedPlayer(dir, stage, level);
        const bool specials = hasSpecialsThatGoOff(levelFile(stage, level));
        for (int seed : kPinnedSeeds) {
            GameRun r = runGame(dir, "--level-file \"" + levelFile(stage, level) + "\" --autoplay --seed " +
                                         std::to_string(seed));
            const Game g = readGame(r.out);
            ASSERT_TRUE(g.found) << r.out << r.err;
            wins += g.won ? 1 : 0;
            threeStars += g.stars == 3 ? 1 : 0;
            specialWins += specials && g.won ? 1 : 0;
            specialWinsSettingOff += specials && g.won && g.setOff > 0 ? 1 : 0;
            EXPECT_TRUE(!g.won || g.stars >= 1) << "a win without a star, seed " << seed << ": " << r.out;
        }
    }
    EXPECT_GE(wins * 100, 88 * kGamesPerStage) << wins << " of " << kGamesPerStage << " won";
    EXPECT_GE(threeStars * 100, 10 * kGamesPerStage) << "3 stars out of reach: " << threeStars;
    EXPECT_LE(threeStars * 100, 40 * kGamesPerStage) << "3 stars given away: " << threeStars;
    EXPECT_GE(specialWinsSettingOff * 2, specialWins)
        << specialWinsSettingOff << " of " << specialWins << " wins with specials set one off";
}

INSTANTIATE_TEST_SUITE_P(AllStages, CampaignStageE2E, ::testing::Range(1, kStages + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

TEST_P(CampaignE2E, TheBotWinsWithEveryAssetFoundAndItsReplayProvesIt) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string level = GetParam();
    std::string name = level;
    name[name.find('-')] = '_';
    const std::string dir = testsupport::makeTempDir("e2e_campaign_" + name);
    const int dash = static_cast<int>(level.find('-'));
    prepareReachedPlayer(dir, std::atoi(level.c_str()), std::atoi(level.c_str() + dash + 1));

    const std::string replay = dir + "/win.replay";
    GameRun r = runGame(dir, "--level " + level + " --autoplay --seed " + std::to_string(kReplaySeed) +
                                 " --record \"" + replay + "\"");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("result=win level=" + level + " "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Invalid spriteFrameName"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("has no glyph"), std::string::npos) << r.err;

    // Played back without the bot: the same result line, and the replay says it agrees.
    GameRun again = runGame(dir, "--replay \"" + replay + "\"");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(again.out, r.out);
    EXPECT_NE(again.err.find("the same result as recorded"), std::string::npos) << again.err;
}

INSTANTIATE_TEST_SUITE_P(AllLevels, CampaignE2E, ::testing::ValuesIn(allLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = "Level" + info.param;
                             n[n.find('-')] = '_';
                             return n;
                         });
