// The designer's level option and the automation conditions, without starting the executable.
#include "host/automation/GameAutomation.h"

#include <gtest/gtest.h>

TEST(GameAutomation, LevelOptionAcceptsOnlyTheFortyQuestLevels) {
    // Text counts stage and level from 1, the results from 0, so "4-10" gives 3 and 9. The zeros
    // in refused rows are filler and are not compared.
    const std::tuple<const char*, bool, int, int> cases[] = {
        {"1-1", true, 0, 0},   {"4-10", true, 3, 9},  {"2-5", true, 1, 4},   {"0-1", false, 0, 0},
        {"5-1", false, 0, 0},  {"1-11", false, 0, 0}, {"1-1x", false, 0, 0}, {"", false, 0, 0},
        {"1", false, 0, 0},    {"-1-1", false, 0, 0}, {" 1-1", false, 0, 0}, {"1-1 ", false, 0, 0},
        {"1-01", false, 0, 0}, {"01-1", false, 0, 0}, {"1-0", false, 0, 0},  {"1-", false, 0, 0},
        {"+1-1", false, 0, 0}, {"1-+1", false, 0, 0}, {"3-10", true, 2, 9},
    };
    for (const auto& [text, ok, stage, level] : cases) {
        // No accepted row expects -1, so a parse that returns true without setting both numbers
        // fails below.
        int s = -1, l = -1;
        EXPECT_EQ(GameAutomation::parseLevel(text, s, l), ok) << text;
        if (ok) {
            EXPECT_EQ(s, stage) << text;
            EXPECT_EQ(l, level) << text;
        }
    }
}

TEST(GameAutomation, UnknownConditionsAreLeftToTheHost) {
    // An empty optional means the name is not known here, which differs from a known condition
    // that is false.
    EXPECT_FALSE(GameAutomation::condition("weather=sunny").has_value());
    // Without a game screen the game's own conditions are simply false.
    EXPECT_EQ(GameAutomation::condition("status=play"), std::optional<bool>(false));
    // An empty optional does not equal one holding false, so this also proves the name was
    // recognised.
    EXPECT_EQ(GameAutomation::condition("popup=101"), std::optional<bool>(false));
}
