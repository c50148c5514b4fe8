// Keyboard and gamepad play on the game screen: held keys turn the barrel within a finger's limits with
// the same aim line, shots follow the shoot modes, and nothing gets past a pause or a popup.
#include "GameScreenTestFixture.h"

#include "game/GameUIPowerItemPanel.h"
#include "popups/PopupMessageBox.h"

namespace {

const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n"
                          "0 0 0 0 0 0 0 0 0 0 0\n";

} // namespace

class GameScreenControlsTest : public GameScreenTest {
protected:
    bool shotInAir() const { return screen->getChildByTag(KGameTagShootBubble) != nullptr; }
    float aimed() const { return screen->getCannon()->getTargetAngle(); }
    // Holds the aim at `rate` for `seconds`, then lets go.
    void holdAim(float rate, double seconds) {
        screen->setKeyAim(rate);
        world->advance(seconds);
        screen->setKeyAim(0);
    }
};

TEST_F(GameScreenControlsTest, HeldKeysTurnTheBarrelWithinTheFingersLimits) {
    buildAndPlay(makeLevel(kRows));
    ASSERT_NEAR(aimed(), 90, 0.01f);
    struct Case {
        float rate;
        double seconds;
        float expected;
    };
    const Case cases[] = {
        {-1, 0.2, 108},  // full speed left: 90 degrees a second, to larger angles
        {1, 0.4, 72},    // right, back past the middle
        {0.2f, 0.5, 63}, // the fine step: a fifth of the speed
        {1, 3, 30},      // held on: it stops at the flattest angle a finger may shoot at
        {-1, 3, 150},    // and at the other side
    };
    for (const Case& c : cases) {
        holdAim(c.rate, c.seconds);
        EXPECT_NEAR(aimed(), c.expected, 0.01f) << c.rate << " for " << c.seconds << " s";
    }
    world->advance(0.5);
    EXPECT_NEAR(screen->getCannon()->getBarrelAngle(), 150, 0.5f) << "the barrel follows the aim";
    EXPECT_TRUE(screen->getCannon()->isAimLineShown()) << "the same aim line as a finger's";
    EXPECT_FALSE(shotInAir()) << "aiming alone never shoots";
}

class GameScreenKeyShootTest : public GameScreenControlsTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameScreenKeyShootTest, TheShootKeyFiresAlongTheAimInEitherShootMode) {
    GameData::instance()->setSettingShootMode(GetParam());
    buildAndPlay(makeLevel(kRows));
    screen->setKeyAim(-1);
    world->step(12); // 18 degrees, the barrel still easing after the aim
    screen->setKeyAim(0);
    const float aim = aimed();
    ASSERT_NEAR(aim, 108, 0.01f);
    // A finger that was down (on the same aim) when the key fired must not fire a second bubble when it
    // lifts.
    const engine::Vec2 finger = screen->getCannon()->getPosition() + Utils::angleToDir(aim) * 300;
    world->touchDown(finger);
    ASSERT_TRUE(screen->keyShoot());
    EXPECT_TRUE(shotInAir());
    EXPECT_NEAR(screen->getCannon()->getBarrelAngle(), aim, 0.01f) << "the shot goes where the player aimed";
    const int remain = screen->getProfile()->getRemainBubbleCount();
    world->touchUp(finger);
    EXPECT_FALSE(screen->keyShoot()) << "the cannon is reloading";
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), remain);
}

INSTANTIATE_TEST_SUITE_P(ShootModes, GameScreenKeyShootTest, ::testing::Values(0, 1));

TEST_F(GameScreenControlsTest, SwapExchangesTheLoadedAndTheNextBubbleAsTheSwitchButtonDoes) {
    buildAndPlay(makeLevel(kRows, "", 0, 0, 10, "1 2 3"));
    ASSERT_EQ(screen->getCannon()->getShootBubble(), 1);
    ASSERT_EQ(screen->getNextBubble()->getQueue().front(), 2);
    EXPECT_TRUE(screen->keySwap());
    world->advance(0.5);
    EXPECT_EQ(screen->getCannon()->getShootBubble(), 2);
    EXPECT_EQ(screen->getNextBubble()->getQueue().front(), 1);
}

TEST_F(GameScreenControlsTest, NothingGetsPastThePauseOrAPopupAndThePauseKeyResumes) {
    buildAndPlay(makeLevel(kRows));
    ASSERT_TRUE(screen->acceptsKeys());
    ASSERT_TRUE(screen->keyPause());
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayPause);
    ASSERT_NE(scene->getChildByTag(KGameTagPopupPause), nullptr);
    world->advance(0.5); // the popup has slid in
    const int loaded = screen->getCannon()->getShootBubble();
    screen->setKeyAim(-1);
    world->advance(0.5);
    screen->setKeyAim(0);
    EXPECT_NEAR(aimed(), 90, 0.01f);
    EXPECT_FALSE(screen->keyShoot());
    EXPECT_FALSE(screen->keySwap());
    EXPECT_EQ(screen->getCannon()->getShootBubble(), loaded);
    EXPECT_FALSE(shotInAir());

    // The exit question over the pause popup: the pause key leaves both alone.
    world->backKey();
    ASSERT_NE(scene->getChildByTag(PopupMessageBox::kTag), nullptr);
    EXPECT_FALSE(screen->keyPause());
    EXPECT_NE(scene->getChildByTag(KGameTagPopupPause), nullptr);
    scene->getChildByTag(PopupMessageBox::kTag)->removeFromParent();

    // With only the pause popup up, the pause key resumes play.
    EXPECT_TRUE(screen->keyPause());
    world->advance(1.0);
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupPause), nullptr);
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayResume);
    EXPECT_TRUE(screen->keyShoot());
}

TEST_F(GameScreenControlsTest, LosingFocusPausesOnceAndOnlyALiveLevel) {
    build(makeLevel(kRows));
    world->advance(0.2);
    screen->pauseOnFocusLoss();
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupPause), nullptr) << "the level notice is still up";
    enterPlay();
    screen->setKeyAim(1);
    screen->pauseOnFocusLoss();
    EXPECT_EQ(screen->getKeyAim(), 0) << "keys held when the window lost focus are let go";
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayPause);
    engine::Node* popup = scene->getChildByTag(KGameTagPopupPause);
    ASSERT_NE(popup, nullptr);
    screen->pauseOnFocusLoss();
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupPause), popup) << "no second pause popup";
}

TEST_F(GameScreenControlsTest, AnOpenItemPanelTakesTheFirstKeyToCloseItself) {
    buildAndPlay(makeLevel(kRows));
    GameUIPowerItemPanel* panel = screen->getUILayer()->getPowerItemPannel();
    ASSERT_TRUE(panel->isVisible());
    screen->getUILayer()->expandCollapsePowerItemPanel(true);
    world->advance(0.5);
    ASSERT_TRUE(panel->isShown());
    EXPECT_FALSE(screen->keyShoot());
    EXPECT_FALSE(panel->isShown());
    EXPECT_FALSE(shotInAir());
    EXPECT_TRUE(screen->keyShoot());
}
