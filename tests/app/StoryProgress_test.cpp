// Which story the player's progress has reached and not been told, and how telling one is remembered.
#include "app/StoryProgress.h"
#include "data/DataTestFixture.h"
#include "data/GameData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets a quest record as the player's progress would leave it (stage, level counted from 0).
void openLevel(int stage, int level, int status = 1) {
    GameData* data = GameData::instance();
    GameLevelInfo* record = data->getQuestLevelInfo(stage, level);
    record->setStatus(status);
    data->saveGameLevelInfo(record);
}

using StoryProgressTest = DataTestFixture;

} // namespace

TEST_F(StoryProgressTest, TheFurthestStoryReachedIsDueUntilItIsTold) {
    struct Case {
        const char* progress;
        void (*setUp)();
        int seenBefore; // stories 1..n already told
        int due;
    };
    const Case cases[] = {
        {"a new player", [] {}, 0, 1},
        {"the opening told", [] {}, 1, 0},
        {"stage 2 open", [] { openLevel(1, 0); }, 1, 2},
        {"stage 2 open, a store from before the stories", [] { openLevel(1, 0); }, 0, 2},
        {"stage 2 told", [] { openLevel(1, 0); }, 2, 0},
        {"stage 3 open", [] { openLevel(2, 0); }, 2, 3},
        {"4-10 open but not won", [] { openLevel(3, 9); }, 3, 0},
        {"4-10 won", [] { openLevel(3, 9, 2); }, 3, 4},
        {"the ending told", [] { openLevel(3, 9, 2); }, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        host.values.clear();
        GameData::resetForTesting();
        c.setUp();
        for (int s = 1; s <= c.seenBefore; ++s) {
            host.setBool("storySeen" + std::to_string(s), true);
        }
        EXPECT_EQ(StoryProgress::dueStory(), c.due);
    }
    // Telling a story remembers it with every one before it, so a catching-up player is not told those.
    host.values.clear();
    StoryProgress::markSeen(3);
    EXPECT_TRUE(host.value<bool>("storySeen1"));
    EXPECT_TRUE(host.value<bool>("storySeen3"));
    EXPECT_FALSE(host.has("storySeen4"));
}
