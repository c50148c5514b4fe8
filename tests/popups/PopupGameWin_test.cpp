// The win popup: counting phases and stars, skipping, the record, the challenge unlock and the awards.
#include "anim/AnimSprite.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/ParticleSystem.h"
#include "game/GameUIProgressBar.h"
#include "popups/PopupGameWin.h"
#include "popups/PopupMessageBox.h"
#include "popups/PopupTestFixture.h"

#include <set>

using namespace engine;

namespace {
// Drives the win popup through its timed stages: a first second that ignores taps, the counting
// phases, and a hand-off to an award card when there are awards. makeWin() sets the level and
// score but does not show the popup, so a test can add awards first. The count either runs out by
// itself or is skipped by a tap, and the tests check the label, stars and record badge after both.
// These thresholds lie 1000 apart, so a star's progress is the points gained within its span
// divided by 1000.
constexpr int kS1 = 1000, kS2 = 2000, kS3 = 3000;

// The indexes of the stars that a firework went off on in this frame.
std::set<int> starsWithFirework(PopupGameWin* win) {
    std::set<int> out;
    for (const auto& child : win->getChildren()) {
        // A firework is recognised as a particle system at z-order 8; other children are passed
        // over.
        if (!dynamic_cast<ParticleSystem*>(child.get()) || child->getZOrder() != 8) {
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            // The popup does not say which star a firework belongs to, so an exact match of
            // positions decides it.
            if (child->getPosition() == win->getStar(i)->getPosition()) {
                out.insert(i);
            }
        }
    }
    return out;
}
} // namespace

class PopupGameWinTest : public PopupTest {
protected:
    void TearDown() override {
        // The opener is static: without this, one test's opener would still serve the next test.
        PopupGameWin::setAwardPopupOpener(nullptr);
        PopupTest::TearDown();
    }
    // The score is a record when it beats best, so callers choose best to turn the badge and the
    // longer wait for the card on or off.
    RefPtr<PopupGameWin> makeWin(int best, int score, int mainLevel = 2, int subLevel = 4) {
        auto win = PopupGameWin::create(scene.get(), 10, &listener);
        EXPECT_TRUE(win);
        win->setupLevel(mainLevel, subLevel);
        win->setupScore(best, score, kS1, kS2, kS3);
        return win;
    }
    std::string scoreText(PopupGameWin* win) { return win->getScoreLabel()->getString(); }
    std::vector<float> progress(PopupGameWin* win) {
        return {win->getStar(0)->getProgress(), win->getStar(1)->getProgress(),
                win->getStar(2)->getProgress()};
    }
};

TEST_F(PopupGameWinTest, CountingFillsTheStarsTheScoreEarned) {
    // Each threshold span the score enters takes one phase. 1000 ends exactly on the first
    // threshold and stays at one phase, 1500 needs two and half fills the second star, and 3700
    // adds a fourth phase that has no star. A star is celebrated only when it is full.
    const struct {
        int score;
        int phases;
        std::vector<float> stars;
        std::set<int> celebrated;
    } cases[] = {
        {600, 1, {0.5f, 0, 0}, {}},
        {kS1, 1, {1, 0, 0}, {0}},
        {1500, 2, {1, 0.5f, 0}, {0}},
        {kS3 + 700, 4, {1, 1, 1}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // A best of 99999 keeps these scores from being records, hence no badge at the end.
        auto win = makeWin(99999, c.score);
        win->show();
        // Just past the first second: counting is on, but no tick has changed the label yet.
        world->advance(1.05);
        EXPECT_TRUE(win->isCounting());
        EXPECT_EQ(win->getPhaseCount(), c.phases);
        EXPECT_EQ(scoreText(win.get()), "0");
        std::set<int> celebrated;
        std::vector<int> shown;
        // The limit of 480 frames, 8 s at 60 a second, ends the loop if counting never stops; the
        // check after it then fails. Single steps let the fireworks be looked for in each frame.
        for (int frame = 0; frame < 60 * 8 && win->isCounting(); ++frame) {
            world->step();
            const auto now = starsWithFirework(win.get());
            celebrated.insert(now.begin(), now.end());
            shown.push_back(std::stoi(scoreText(win.get())));
        }
        EXPECT_FALSE(win->isCounting());
        EXPECT_EQ(scoreText(win.get()), std::to_string(c.score));
        EXPECT_EQ(progress(win.get()), c.stars);
        EXPECT_EQ(celebrated, c.celebrated);
        // The label only ever counts up, to the score.
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_EQ(shown.back(), c.score);
        EXPECT_EQ(win->getRecordBadge(), nullptr);
        win->dismiss();
    }
}

TEST_F(PopupGameWinTest, CountingPhasesTakeTheirTime) {
    auto win = makeWin(0, kS3 + 500);
    win->show();
    // After the two waits this leaves about ten ticks of 0.03 s. Ten of a phase's 26 ticks give
    // about 385 points, within the 300 to 500 allowed below.
    world->advance(1.05 + 0.8 + 0.03 * 10);
    EXPECT_EQ(win->getPhase(), 1);
    // Halfway through phase 1 the label is near half the first threshold, the star near half full.
    const int shown = std::stoi(scoreText(win.get()));
    EXPECT_GT(shown, 300);
    EXPECT_LT(shown, 500);
    // The label shows whole points while the star can hold a fraction, so they may differ by up to
    // one point in 1000.
    EXPECT_NEAR(win->getStar(0)->getProgress(), shown / 1000.0f, 1e-3);
    // Some 30 ticks' time has now passed since counting began to tick. Phase 1 needs 26, so this
    // lands about 0.12 s into the pause, and the 0.25 s further on is still inside it.
    world->advance(0.03 * 20);
    EXPECT_EQ(win->getPhase(), 2);
    EXPECT_EQ(scoreText(win.get()), std::to_string(kS1)); // waits 0.5 s before phase 2 counts
    world->advance(0.25);
    EXPECT_EQ(scoreText(win.get()), std::to_string(kS1));
    // Four phases of 26 ticks with one half-second pause: done within 5.5 s of enabling.
    world->advance(3.65);
    EXPECT_FALSE(win->isCounting());
    EXPECT_NE(win->getRecordBadge(), nullptr);
}

TEST_F(PopupGameWinTest, TapDuringCountingSkipsToTheEnd) {
    auto win = makeWin(500, 2500);
    win->show();
    // The first second after show ignores taps.
    world->advance(0.5);
    world->tap(centreOf(win->getButtonById(PopupGameWin::KCommandNext)));
    // Now 1.1 s after show. Counting still runs, so the early tap was dropped and not kept for
    // later.
    world->advance(0.6);
    EXPECT_TRUE(win->isCounting());
    EXPECT_TRUE(listener.commands.empty());
    // A tap while counting (here before the first tick) skips, and presses no button.
    world->tap(centreOf(win->getButtonById(PopupGameWin::KCommandNext)));
    EXPECT_FALSE(win->isCounting());
    EXPECT_TRUE(listener.commands.empty());
    EXPECT_EQ(scoreText(win.get()), "2500");
    // 2500 fills two stars, and (2500 - 2000) / 1000 leaves the third at half.
    EXPECT_EQ(progress(win.get()), (std::vector<float>{1, 1, 0.5f}));
    ASSERT_NE(win->getRecordBadge(), nullptr);
    EXPECT_TRUE(win->getRecordBadge()->isVisible());
    // Time goes on after the skip to show that no leftover tick or effect moves the stars again.
    world->advance(2);
    EXPECT_EQ(progress(win.get()), (std::vector<float>{1, 1, 0.5f}));
    EXPECT_EQ(win->getRecordBadge()->getOpacity(), 255);
    // Now the buttons are live.
    for (int id : std::vector<int>{PopupGameWin::KCommandNext, PopupGameWin::KCommandReplay,
                                   PopupGameWin::KCommandLevels, PopupGameWin::KCommandHome}) {
        tapButton(win->getButtonById(id));
    }
    EXPECT_EQ(listener.commands, (std::vector<int>{7, 6, 5, 4}));
}

TEST_F(PopupGameWinTest, SkippingAScoreOnTheFirstThresholdKeepsItsStarFull) {
    auto win = makeWin(kS1, kS1);
    win->show();
    world->advance(1.2);
    // A tap in the corner, away from the buttons, skips as well.
    world->tap(Vec2(5, 5));
    // A score that lies exactly on a threshold must give a full star, not an empty one that
    // belongs to the next span.
    EXPECT_EQ(progress(win.get()), (std::vector<float>{1, 0, 0}));
    // Equal to the old best is no record.
    EXPECT_EQ(win->getRecordBadge(), nullptr);
}

TEST_F(PopupGameWinTest, ShowFillsTheTextsAndLevelOneTwoUnlocksTheChallenge) {
    // The unlock is stored in the game data, so the test means something only if it starts locked.
    ASSERT_FALSE(GameData::instance()->getActiveChallenge());
    auto other = makeWin(1234, 10, 0, 0);
    other->show();
    EXPECT_FALSE(GameData::instance()->getActiveChallenge());
    // Levels count from 0 inside and from 1 in the title: (0, 0) reads 1-1 and (0, 1) reads 1-2.
    EXPECT_EQ(other->getTitleLabel()->getString(), "1-1成功");
    EXPECT_EQ(other->getBestLabel()->getString(), "1234");
    EXPECT_EQ(other->getThresholdLabel(2)->getString(), "3000");
    other->dismiss();

    auto win = makeWin(0, 10, 0, 1);
    win->show();
    EXPECT_EQ(win->getTitleLabel()->getString(), "1-2成功");
    EXPECT_TRUE(GameData::instance()->getActiveChallenge());
    // Reads the host store, so the unlock is known to be saved and not just set in memory.
    EXPECT_TRUE(host.value<bool>("activeChallenge"));
    // The menu will point to the new mode ...
    EXPECT_TRUE(GameData::instance()->getActiveChallengeGuide());
    EXPECT_TRUE(host.value<bool>("activeChallengeGuide"));
    win->dismiss();

    // ... once: a player who has pressed the challenge button is not pointed there again by a later win.
    GameData::instance()->setActiveChallengeGuide(false);
    // Winning 1-2 a second time shows the popup with the challenge already active, so the guide
    // flag must stay off.
    auto again = makeWin(0, 10, 0, 1);
    again->show();
    EXPECT_TRUE(GameData::instance()->getActiveChallenge());
    EXPECT_FALSE(GameData::instance()->getActiveChallengeGuide());
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupGameWinTest, AwardsGreyTheButtonsUntilTheCardCloses) {
    // Static, so that the lambda can reach them without a capture.
    static Layer* openedCard = nullptr;
    static PopupEventDelegate* cardListener = nullptr;
    PopupGameWin::setAwardPopupOpener(
        [](Scene* s, int z, const PopupGameWin::AwardList& awards, bool, PopupEventDelegate* l) -> Node* {
            EXPECT_EQ(awards, (PopupGameWin::AwardList{{2, 3}}));
            EXPECT_EQ(z, 60);
            RefPtr<Layer> layer = Layer::create();
            // The scene holds the layer from here on, so the raw pointer returned stays valid
            // after the local reference ends.
            s->addChild(layer, z, PopupGameWin::kAwardPopupTag);
            openedCard = layer.get();
            cardListener = l;
            return layer.get();
        });
    auto win = makeWin(0, 500);
    win->prepareAwards({{2, 3}});
    win->show();
    world->advance(1.2);
    AnimButton* next = win->getButtonById(PopupGameWin::KCommandNext);
    // The buttons are off from the start, long before the card exists, so the player cannot leave
    // ahead of the awards.
    EXPECT_FALSE(next->isEnable());
    world->tap(Vec2(5, 5)); // skip: a record, so the card comes 1.5 s later
    world->advance(1.4);
    EXPECT_EQ(scene->getChildByTag(PopupGameWin::kAwardPopupTag), nullptr);
    // 1.6 s after the skip, just past the 1.5 s wait; at 1.4 s there was no card yet.
    world->advance(0.2);
    ASSERT_NE(scene->getChildByTag(PopupGameWin::kAwardPopupTag), nullptr);
    // The win popup itself listens to the card, which is how it learns when to give its buttons
    // back.
    EXPECT_EQ(cardListener, win.get());
    tapButton(next);
    EXPECT_TRUE(listener.commands.empty());

    // Another popup closing gives nothing back; the card closing does.
    win->onPopupEventDismiss(win.get());
    EXPECT_FALSE(next->isEnable());
    // The popup compares the closing node with the card it opened, so the same pointer must come
    // back.
    win->onPopupEventDismiss(openedCard);
    EXPECT_TRUE(next->isEnable());
    tapButton(next);
    EXPECT_EQ(listener.commands, (std::vector<int>{7}));
}

// No opener is set here. The popup must then log the failure and enable its buttons, or the player
// would be stuck on it.
TEST_F(PopupGameWinTest, AwardsWithoutACardNeverLeaveDeadButtons) {
    auto win = makeWin(9999, 500);
    win->prepareAwards({{4, 1}});
    win->show();
    world->advance(1.2);
    world->tap(Vec2(5, 5)); // no record: the hand-off comes 0.5 s later
    world->advance(0.6);
    EXPECT_TRUE(win->getButtonById(PopupGameWin::KCommandNext)->isEnable());
    EXPECT_TRUE(world->logContains("award popup could not be opened"));
}

TEST_F(PopupGameWinTest, HiddenResultPopupSwallowsAtItsPriority) {
    auto hud = CountingLayer::create(-3);
    scene->addChild(hud, 3);
    auto win = makeWin(0, 10);
    // The win popup has been created but not shown, and it already keeps touches from the layer
    // below.
    world->tap(Vec2(240, 400));
    EXPECT_EQ(hud->began, 0);
    // A message box over it is served first.
    auto box = PopupMessageBox::create(scene.get(), 10000, "确定退出本次挑战吗？", 2, 3, &listener);
    box->show();
    world->advance(0.5);
    // The dismissal counted below shows that this tap reached the box and was not swallowed by the
    // win popup under it.
    tapButton(box->getButtonById(PopupMessageBox::kButtonOk));
    world->advance(0.5);
    EXPECT_EQ(listener.dismissed.size(), 1u);
    EXPECT_EQ(hud->began, 0);
}
