// Score, the power meter with its bumpers, misses, combos and the bonus shots.
#include "GameScreenTestFixture.h"

#include "anim/AnimText.h"
#include "game/GameUILayer.h"
#include "playfield/Bumper.h"

namespace {

// The top row holds eleven bubbles. Fewer than five there would drop the whole grid and clear the
// level, so these tests keep the row full.
const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n"
                          "0 0 0 0 0 0 0 0 0 0 0\n";

// Whether a floating text with exactly this content is on the screen.
bool showsText(GameScreen* screen, const std::string& text) {
    for (const auto& child : screen->getChildren()) {
        if (auto* label = dynamic_cast<AnimText*>(child.get()); label && label->getString() == text) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(GameScreenTest, PowerSequencePlacesAndUpgradesBumpers) {
    // Thresholds are written with one extra digit: 30=1 is (3, 1).
    buildAndPlay(makeLevel(kRows, "PowerScaleSequence=30=1|30=1|40=2\n"));
    BumperGroup* bumpers = screen->getBumperGroup();
    ASSERT_EQ(bumpers->getBumperCountOfType(-1), 0);
    EXPECT_EQ(screen->getPowerThreshold(), 3);
    // Each call counts as one successful shot and adds one to the meter, whether 1, 2 or 3 is
    // passed. Three calls with 2 therefore reach the threshold of 3, place a single bumper and
    // empty the meter.
    for (int i = 0; i < 3; ++i) {
        screen->updatePowerOnBubbleEliminate(2);
    }
    EXPECT_EQ(bumpers->getBumperCountOfType(1), 1);
    EXPECT_EQ(screen->getPower(), 0);
    EXPECT_EQ(screen->getPowerLevel(), 1);
    // The level is an index into the sequence. Entry 1 is another 30=1, so the threshold is still
    // 3 although the meter has moved on.
    EXPECT_EQ(screen->getPowerThreshold(), 3);
    for (int i = 0; i < 3; ++i) {
        screen->updatePowerOnBubbleEliminate(1);
    }
    EXPECT_EQ(bumpers->getBumperCountOfType(1), 2);
    EXPECT_EQ(screen->getPowerThreshold(), 4);
    for (int i = 0; i < 3; ++i) {
        screen->updatePowerOnBubbleEliminate(1);
    }
    EXPECT_EQ(bumpers->getBumperCountOfType(2), 0);
    // The HUD reads the same meter; the bar shows the upgrade the next fill brings.
    GameUILayer* hud = screen->getUILayer();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getPower(), 3);
    EXPECT_EQ(hud->getPowerThreshold(), 4);
    EXPECT_EQ(hud->getPowerStep(), 2);
    // The tenth call fills the last entry. It turns one of the two singles into a double, and the
    // combo of 3 + 3 + 3 + 1 has run on through the fills.
    screen->updatePowerOnBubbleEliminate(1);
    EXPECT_EQ(bumpers->getBumperCountOfType(2), 1);
    EXPECT_EQ(bumpers->getBumperCountOfType(1), 1);
    EXPECT_EQ(screen->getComboCount(), 10);
}

TEST_F(GameScreenTest, PowerWithNothingToPlaceSkipsEntriesAndResetsTheMeter) {
    // PowerScaleStart pairs a position with a bumper type, so positions 0 to 5 begin with type 3.
    // The sequence offers only types 1 and 2, at a threshold of 1.
    buildAndPlay(makeLevel(kRows, "PowerScaleStart=0=3|1=3|2=3|3=3|4=3|5=3\nPowerScaleSequence=10=1|10=2\n"));
    BumperGroup* bumpers = screen->getBumperGroup();
    ASSERT_EQ(bumpers->getBumperCountOfType(3), 6);
    // One call fills entry 0, which finds no place, and goes on to entry 1 with the same result.
    // The level ends at 2, one past the last index, and the meter still returns to 0.
    screen->updatePowerOnBubbleEliminate(3);
    EXPECT_EQ(bumpers->getBumperCountOfType(3), 6);
    EXPECT_EQ(screen->getPower(), 0);
    EXPECT_EQ(screen->getPowerLevel(), 2) << "both entries were tried";
}

TEST_F(GameScreenTest, MissCostsTheStrongestBumperAndTheCombo) {
    buildAndPlay(makeLevel(kRows, "PowerScaleStart=0=1|1=2\nPowerScaleSequence=30=1|30=1\n"));
    BumperGroup* bumpers = screen->getBumperGroup();
    screen->updatePowerOnBubbleEliminate(3);
    screen->updatePowerOnBubbleEliminate(3);
    EXPECT_EQ(screen->getComboCount(), 2);
    EXPECT_TRUE(showsText(screen, "2连击！"));
    EXPECT_EQ(screen->getPower(), 2);
    // Zero means a miss: it clears the combo and the meter and takes one bumper, type 2 before
    // type 1. The level stays at entry 0 because two successes had not filled its threshold of 3.
    screen->updatePowerOnBubbleEliminate(0);
    EXPECT_EQ(screen->getComboCount(), 0);
    EXPECT_EQ(screen->getPower(), 0);
    EXPECT_EQ(screen->getPowerLevel(), 0);
    EXPECT_EQ(bumpers->getBumperCountOfType(2), 0) << "the double went first";
    EXPECT_EQ(bumpers->getBumperCountOfType(1), 1);
    EXPECT_TRUE(showsText(screen, "连击失败"));
}

// The pig by the right wall loses its bumper: the text said at it keeps all its letters on screen.
TEST_F(GameScreenTest, ComboFailedTextAtTheWallStaysOnScreen) {
    for (int width : {480, 768}) {
        SCOPED_TRACE(width);
        useWindow(width, 1024);
        buildAndPlay(makeLevel(kRows, "PowerScaleStart=3=1\nPowerScaleSequence=30=1\n"));
        screen->updatePowerOnBubbleEliminate(3);
        screen->updatePowerOnBubbleEliminate(0);
        const AnimText* said = nullptr;
        for (const auto& child : screen->getChildren()) {
            if (auto* label = dynamic_cast<AnimText*>(child.get());
                label && label->getString() == "连击失败") {
                said = label;
            }
        }
        ASSERT_NE(said, nullptr);
        // The position is taken as the text's centre, so half the scaled width on either side must
        // lie between 0 and w.
        const float half = said->getContentSize().width * said->getScale() / 2;
        const float w = Utils::getScreenAdaptSize();
        EXPECT_GT(said->getPositionX(), w / 2) << "still on the wall's side";
        EXPECT_GE(said->getPositionX() - half, 0);
        EXPECT_LE(said->getPositionX() + half, w);
    }
}

TEST_F(GameScreenTest, MissWithoutBumpersShowsNoComboFailedText) {
    buildAndPlay(makeLevel(kRows, "PowerScaleSequence=30=1\n"));
    // One success gives the miss a combo and some power to reset. The text goes with a lost
    // bumper, and this level starts with none.
    screen->updatePowerOnBubbleEliminate(1);
    screen->updatePowerOnBubbleEliminate(0);
    EXPECT_EQ(screen->getComboCount(), 0);
    EXPECT_EQ(screen->getPower(), 0);
    EXPECT_FALSE(showsText(screen, "连击失败"));
}

TEST_F(GameScreenTest, LevelWithoutPowerSequenceHasNoMeterAndNoCombos) {
    buildAndPlay(makeLevel(kRows));
    // -1 marks a level without a meter, where one with a sequence starts at 0. Updates then leave
    // the combo alone.
    EXPECT_EQ(screen->getPowerLevel(), -1);
    screen->updatePowerOnBubbleEliminate(3);
    screen->updatePowerOnBubbleEliminate(3);
    EXPECT_EQ(screen->getComboCount(), 0);
    EXPECT_FALSE(showsText(screen, "2连击！"));
}

TEST_F(GameScreenTest, FiveBonusShotsScore2500BeforeTheirBuckets) {
    buildAndPlay(makeLevel(kRows, "", 0, 0, 6));
    // Five shots remain once the one in the cannon has gone.
    screen->getProfile()->advanceShootBubble();
    ASSERT_EQ(screen->getProfile()->getRemainBubbleCount(), 5);
    screen->setStatus(KGameStatusSettle, KGameStatusSettleAward);
    // Shots leave 0.25 s apart, the first at 0.25 s, so the fifth goes at 1.25 s, just inside this
    // wait.
    world->advance(1.26);
    EXPECT_EQ(screen->getAwardShotCount(), 5);
    // Shot n earns 200n - 100, which makes 2500 for five. The bubbles are still in the air, so no
    // bucket points are in the sum.
    EXPECT_EQ(screen->getScore(), 100 + 300 + 500 + 700 + 900);
    EXPECT_EQ(screen->getBounceBubbles().size(), 5u);
    EXPECT_EQ(screen->getNextBubble()->isEmpty(), true);
}

TEST_F(GameScreenTest, ScoreTargetReachedOnceShowsTheTargetEffect) {
    buildAndPlay(makeLevel(kRows, "", 1, 300));
    screen->updateScore(200);
    EXPECT_FALSE(screen->isTargetReached());
    // 200 + 100 lands exactly on the target of 300, and equal is enough.
    screen->updateScore(100);
    EXPECT_TRUE(screen->isTargetReached());
    EXPECT_TRUE(showsText(screen, "目标达成！"));
    EXPECT_EQ(GameScreen::calScoreOnBubbleEliminate(3), 100);
}

TEST_F(GameScreenTest, BonusBubbleLandingBetweenBonusShotsDoesNotRestartThem) {
    buildAndPlay(makeLevel(kRows, "", 0, 0, 10));
    screen->setStatus(KGameStatusSettle, KGameStatusSettleAward);
    world->advance(0.26);
    ASSERT_EQ(screen->getAwardShotCount(), 1);
    ASSERT_EQ(screen->getBounceBubbles().size(), 1u);
    // The only bubble in the air is caught while shots remain.
    screen->onBounceBubbleFallBucket(screen->getBounceBubbles().front().get(), 100);
    EXPECT_EQ(screen->getStatus(), KGameStatusSettle | KGameStatusSettleAward);
    // Shots two and three follow at 0.5 s and 0.75 s for 300 and 500. A restarted run would begin
    // again at 100. With the bucket's 100 the total is 1000.
    world->advance(0.5);
    EXPECT_EQ(screen->getAwardShotCount(), 3) << "the count runs on";
    EXPECT_EQ(screen->getScore(), 100 + 100 + 300 + 500);
}
