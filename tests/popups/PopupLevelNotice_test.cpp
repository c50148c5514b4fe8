// The level notice: texts by type, its timeline, taps only while shown, the level-complete fireworks.
#include "anim/AnimSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "popups/PopupLevelNotice.h"
#include "popups/PopupTestFixture.h"

using namespace engine;

// The type chooses the sentence and with it which numbers appear. Type 1 uses both shots and
// target, types 0 and 7 share a text that uses the shots alone, and type 1281 ignores the target
// of 8000 it is given.
TEST_F(PopupTest, LevelNoticeTextsByType) {
    const struct {
        int type, target, shots;
        const char* text;
    } cases[] = {
        {0, 0, 25, "使用25个泡泡\n消除所有泡泡！"},
        {1, 8000, 30, "使用30个泡泡\n获得8000分！"},
        {2, 0, 0, "消除80行送炸弹！"},
        {7, 0, 12, "使用12个泡泡\n消除所有泡泡！"},
        {1281, 8000, 0, "耶！目标达成！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto notice = PopupLevelNotice::create(scene.get(), 50, &listener);
        ASSERT_TRUE(notice);
        EXPECT_EQ(scene->getChildByTag(PopupLevelNotice::kTag), notice.get());
        notice->show(c.type, c.target, c.shots);
        EXPECT_EQ(notice->getText(), c.text);
        // Each notice is dismissed before the next is created. They share one tag in one scene, so
        // a leftover could be found by the tag check in its successor's place.
        notice->dismiss();
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupTest, StartNoticeWaitsForATapOnceShown) {
    auto screen = CountingLayer::create(0);
    scene->addChild(screen, 0);
    auto notice = PopupLevelNotice::create(scene.get(), 50, &listener);
    notice->show(0, 0, 20);
    EXPECT_EQ(notice->getState(), PopupLevelNotice::KStateCreated);
    EXPECT_FALSE(notice->getBar()->isVisible());
    // Just past the 0.6 s delay, during which the bar stays hidden. The 1.3 s added below make
    // 1.92 s, just past the end of the entry at 0.6 + 1.3 = 1.9 s.
    world->advance(0.62);
    EXPECT_EQ(notice->getState(), PopupLevelNotice::KStateEntering);
    EXPECT_TRUE(notice->getBar()->isVisible());
    // Taps while it enters are swallowed and change nothing.
    world->tap(Vec2(240, 400));
    EXPECT_EQ(notice->getState(), PopupLevelNotice::KStateEntering);
    world->advance(1.3);
    EXPECT_EQ(notice->getState(), PopupLevelNotice::KStateShown);
    EXPECT_EQ(notice->getBar()->getPosition(), Vec2(240, 400));
    // A start notice stays.
    world->advance(5);
    EXPECT_EQ(notice->getState(), PopupLevelNotice::KStateShown);
    world->tap(Vec2(10, 10));
    EXPECT_EQ(notice->getState(), PopupLevelNotice::KStateLeaving);
    // A second tap while the notice leaves must neither restart nor hurry the exit. After 1.1 s it
    // is still there, and after 1.4 s the 1.3 s exit is over with exactly one dismissal.
    world->tap(Vec2(10, 10));
    world->advance(1.1);
    EXPECT_TRUE(listener.dismissed.empty());
    world->advance(0.3);
    ASSERT_EQ(listener.dismissed.size(), 1u);
    EXPECT_EQ(listener.dismissed[0], notice.get());
    EXPECT_FALSE(inScene(notice.get()));
    EXPECT_EQ(screen->began, 0);
}

TEST_F(PopupTest, CompleteNoticeLeavesByItselfAfterItsFireworks) {
    auto notice = PopupLevelNotice::create(scene.get(), 50, &listener);
    notice->show(PopupLevelNotice::KNoticeComplete, 0, 0);
    world->advance(1.92);
    ASSERT_EQ(notice->getState(), PopupLevelNotice::KStateShown);
    // Fireworks go off left to right, two at a time, one pair every 0.25 s.
    std::vector<float> xs;
    // 90 frames are the 1.5 s subtracted further down. The children are looked at in every frame
    // because bursts come one after another, and positions already seen are skipped, so xs keeps
    // the order of first appearance.
    for (int frame = 0; frame < 90; ++frame) {
        for (const auto& child : notice->getChildren()) {
            if (dynamic_cast<ParticleSystem*>(child.get()) &&
                std::find(xs.begin(), xs.end(), child->getPositionX()) == xs.end()) {
                xs.push_back(child->getPositionX());
            }
        }
        world->step();
    }
    // Five places 107.5 apart, from 25 to 480 - 25 = 455. The two bursts of a pair share an x, so
    // each place is listed once.
    EXPECT_EQ(xs, (std::vector<float>{25, 132.5f, 240, 347.5f, 455}));
    EXPECT_EQ(notice->getFireworksLeft(), 0);
    // 0.6 + 1.3 + 2.5 + 1.3 s after show it is gone.
    world->advance(5.6 - 1.92 - 1.5);
    EXPECT_TRUE(listener.dismissed.empty());
    world->advance(0.2);
    EXPECT_EQ(listener.dismissed.size(), 1u);
}

TEST_F(PopupTest, TapShortensACompleteNotice) {
    auto notice = PopupLevelNotice::create(scene.get(), 50, &listener);
    // A type one above KNoticeComplete is handled in the same way: it too can be tapped away once
    // shown.
    notice->show(PopupLevelNotice::KNoticeComplete + 1, 0, 0);
    world->advance(2.0);
    world->tap(Vec2(240, 400));
    EXPECT_EQ(notice->getState(), PopupLevelNotice::KStateLeaving);
    world->advance(1.35);
    EXPECT_EQ(listener.dismissed.size(), 1u);
    // The tap at 2.0 s had the notice gone by 3.35 s. This wait runs past 5.7 s, when it would
    // have left by itself, to show that the timed exit does not report a second time.
    world->advance(3);
    EXPECT_EQ(listener.dismissed.size(), 1u);
}
