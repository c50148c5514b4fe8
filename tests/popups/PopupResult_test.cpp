// The fail and challenge result popups: the first second without taps, their commands, their pictures.
#include "anim/AnimSprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LabelBMFont.h"
#include "popups/PopupChallengeWin.h"
#include "popups/PopupGameFail.h"
#include "popups/PopupTestFixture.h"

using namespace engine;

TEST_F(PopupTest, FailPopupTakesTapsOneSecondAfterShow) {
    auto fail = PopupGameFail::create(scene.get(), 10, &listener);
    ASSERT_TRUE(fail);
    EXPECT_EQ(scene->getChildByTag(PopupGameFail::kTag), fail.get());
    // The heart breaks from the moment the popup is in the scene, still hidden.
    EXPECT_FALSE(fail->isVisible());
    EXPECT_TRUE(fail->getHeart()->isSequencePlaying());

    fail->show();
    world->advance(0.9);
    tapButton(fail->getButtonById(PopupGameFail::KCommandReplay));
    EXPECT_TRUE(listener.commands.empty());
    world->advance(0.2);
    for (int id : std::vector<int>{PopupGameFail::KCommandShop, PopupGameFail::KCommandReplay,
                                   PopupGameFail::KCommandLevels}) {
        tapButton(fail->getButtonById(id));
    }
    EXPECT_EQ(listener.commands, (std::vector<int>{17, 6, 5}));
    // A press that ends on another button sends nothing.
    world->touchDown(centreOf(fail->getButtonById(PopupGameFail::KCommandReplay)));
    world->touchUp(centreOf(fail->getButtonById(PopupGameFail::KCommandLevels)));
    EXPECT_EQ(listener.commands.size(), 3u);
    EXPECT_TRUE(listener.dismissed.empty());
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupTest, ChallengeResultShowsRowsAndBombs) {
    const struct {
        int rows, best, bombs;
        const char* frame;
    } cases[] = {{42, 120, 0, "button_challenge_bomb_fail"}, {170, 95, 2, "button_challenge_bomb_win"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bombs);
        listener.commands.clear();
        auto result = PopupChallengeWin::create(scene.get(), 10, &listener);
        ASSERT_TRUE(result);
        EXPECT_EQ(scene->getChildByTag(PopupChallengeWin::kTag), result.get());
        result->setInfo(c.rows, c.best, c.bombs);
        EXPECT_EQ(result->getRowsLabel()->getString(), std::to_string(c.rows) + "行");
        // The best before this run, even when this run beat it.
        EXPECT_EQ(result->getBestRowsLabel()->getString(), std::to_string(c.best) + "行");
        EXPECT_EQ(result->getBombsLabel()->getString(), std::to_string(c.bombs));
        EXPECT_TRUE(result->getBombPicture()->isFrameDisplayed(
            SpriteFrameCache::getInstance()->spriteFrameByName(c.frame)));
        // Taps count at once once it has slid in.
        result->show();
        world->advance(0.6);
        for (int id : std::vector<int>{PopupChallengeWin::KCommandHome, PopupChallengeWin::KCommandShop,
                                       PopupChallengeWin::KCommandReplay}) {
            tapButton(result->getButtonById(id));
        }
        EXPECT_EQ(listener.commands, (std::vector<int>{4, 17, 6}));
        result->dismiss();
    }
}
