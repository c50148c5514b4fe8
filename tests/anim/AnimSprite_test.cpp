// AnimSprite and AnimText: frame sequences with and without loop and per-frame times, the body queue,
// the self-stopping update, the floating screen text and self-destruction.
#include "anim/AnimSprite.h"
#include "anim/AnimText.h"
#include "app/Utils.h"
#include "engine/actions/Scheduler.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace engine;

namespace {

// Fixture with a fresh TestWorld and four cached frames, coin_01 to coin_04. There is no coin_05,
// and the missing-frame test depends on that.
class AnimSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<testsupport::TestWorld>();
        texture = Texture::createWithImage(Image(8, 8));
        for (int i = 1; i <= 4; ++i) {
            char name[32];
            // The precision in %.2d pads to at least two digits, so i = 1 gives "coin_01".
            std::snprintf(name, sizeof name, "coin_%.2d", i);
            auto frame = SpriteFrame::create(texture, Rect(0, 0, 8, 8));
            SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
            // The cache and this list hold the same frame object, which lets shownFrame() compare
            // pointers.
            frames.push_back(frame);
        }
    }
    void TearDown() override {
        // Frames and texture are let go before the world is torn down, the reverse of the order in
        // SetUp.
        frames.clear();
        texture = nullptr;
        world.reset();
    }

    // 1-based frame number shown by the sprite, 0 for none of the sequence.
    int shownFrame(AnimSprite* s) const {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Only identity can tell the frames apart: all four have the same texture and the same
            // rectangle.
            if (s->displayFrame() == frames[i].get()) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }
    // Counts the timers of the shared scheduler, not those of one sprite, so 0 means that nothing
    // at all is still scheduled.
    static std::size_t updatesRunning() { return Director::getInstance()->getScheduler()->getTimerCount(); }

    std::unique_ptr<testsupport::TestWorld> world;
    RefPtr<Texture> texture;
    std::vector<RefPtr<SpriteFrame>> frames;
};

// Steps of 1/16 s and frames of 1/8 s add up exactly, so each frame change lands on a known step.
constexpr float kStep = 0.0625f;

} // namespace

TEST_F(AnimSpriteTest, MissingFrameNameIsReportedAndGivesNull) {
    EXPECT_EQ(AnimSprite::createWithSpriteFrameName("no_such_frame"), nullptr);
    EXPECT_TRUE(world->logContains("Invalid spriteFrameName: no_such_frame"));
    EXPECT_EQ(AnimSprite::createWithSpriteFrame(nullptr), nullptr);
    // The counter-case: a cached name does give a sprite, so the nulls above come from the bad
    // input.
    EXPECT_NE(AnimSprite::createWithSpriteFrameName("coin_01"), nullptr);
}

TEST_F(AnimSpriteTest, SequenceWithoutLoopStopsOnTheLastFrame) {
    // Starting on coin_03 rather than coin_01 shows that setupSpriteSequence() leaves the picture
    // alone and that playSequence() itself puts up frame 1.
    auto s = AnimSprite::createWithSpriteFrameName("coin_03");
    s->setupSpriteSequence("coin", 4);
    EXPECT_EQ(shownFrame(s), 3); // set up, nothing shown yet
    s->playSequence(0.125f, false);
    std::vector<int> seen{shownFrame(s)};
    for (int i = 0; i < 10; ++i) {
        s->update(kStep);
        seen.push_back(shownFrame(s));
    }
    // The first entry is taken before any update. A frame lasts 0.125 / 0.0625 = 2 steps, so the
    // picture changes at updates 2, 4 and 6, and then frame 4 stays.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 4}));
    EXPECT_FALSE(s->isSequencePlaying());
    // getCurFrame() counts from 0, so 3 is coin_04.
    EXPECT_EQ(s->getCurFrame(), 3);
}

TEST_F(AnimSpriteTest, LoopingSequenceWrapsToTheFirstFrame) {
    auto s = AnimSprite::createWithSpriteFrameName("coin_01");
    s->setupSpriteSequence("coin", 4);
    s->playSequence(0.125f, true);
    std::vector<int> seen{shownFrame(s)};
    for (int i = 0; i < 10; ++i) {
        s->update(kStep);
        seen.push_back(shownFrame(s));
    }
    // Frame 4 comes up at update 6 and gets its full two steps; update 8 wraps to frame 1 and
    // update 10 shows frame 2.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2}));
    EXPECT_TRUE(s->isSequencePlaying());
}

TEST_F(AnimSpriteTest, PerFrameIntervalsAndAShortList) {
    auto s = AnimSprite::createWithSpriteFrameName("coin_01");
    s->setupSpriteSequence("coin", 4);
    // Frame 1 for 1 step, frame 2 for 3 steps; the list ends there, so frames 3 and 4 keep 3 steps.
    s->playSequenceWithVariantInterval({kStep, 3 * kStep}, false);
    std::vector<int> seen{shownFrame(s)};
    for (int i = 0; i < 9; ++i) {
        s->update(kStep);
        seen.push_back(shownFrame(s));
    }
    // The changes fall on updates 1, 1 + 3 = 4 and 4 + 3 = 7.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
}

TEST_F(AnimSpriteTest, MissingSequenceFrameShowsNothingSilently) {
    auto s = AnimSprite::createWithSpriteFrameName("coin_01");
    // One frame more than the cache holds: updates 1 to 3 show frames 2 to 4, and update 4 reaches
    // the missing coin_05.
    s->setupSpriteSequence("coin", 5);
    s->playSequence(kStep, false);
    for (int i = 0; i < 4; ++i) {
        s->update(kStep);
    }
    EXPECT_EQ(s->displayFrame(), nullptr);
    // Unlike createWithSpriteFrameName(), the sequence does not log the name it could not find.
    EXPECT_FALSE(world->logContains("coin_05"));
    // A sequence without frames never plays.
    s->setupSpriteSequence("coin", 0);
    s->playSequence(kStep, true);
    EXPECT_FALSE(s->isSequencePlaying());
}

TEST_F(AnimSpriteTest, QueuedBodyWaitsForBodyZeroAndIsReleasedWhenDone) {
    auto scene = Scene::create();
    world->runScene(scene);
    auto s = AnimSprite::createWithSpriteFrameName("coin_01");
    scene->addChild(s);
    world->step();

    EXPECT_EQ(s->attachAnim(), nullptr); // no body 0 yet
    // playAnim() supplies body 0, so the same attachAnim() call that gave null above now returns a
    // queued body.
    s->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 2, 0.5f, AnimBody::Linear, 0, AnimBody::Hold);
    AnimBody* idle = s->attachAnim();
    ASSERT_NE(idle, nullptr);
    idle->move(Vec2(0, 0), Vec2(100, 0), 0.5f, AnimBody::Linear, Vec2(), AnimBody::Hold);
    EXPECT_EQ(s->getAnimCount(), 2u);

    world->advance(0.25);
    EXPECT_EQ(s->getPositionX(), 0); // the queued move waits
    world->advance(0.25);            // the zoom ends on this step and hands over
    EXPECT_FLOAT_EQ(s->getScaleX(), 2);
    EXPECT_EQ(s->getCurrentAnim(), idle);
    world->advance(0.25);
    // The move began when the zoom ended, so it is 0.25 s into its 0.5 s: half of 100. At 200
    // units a second, the tolerance of 2 allows 0.01 s of drift.
    EXPECT_NEAR(s->getPositionX(), 50, 2);
    world->advance(0.3);
    EXPECT_FLOAT_EQ(s->getPositionX(), 100);
    // The queued body is gone; body 0 stays, nothing is current and the update has stopped.
    EXPECT_EQ(s->getAnimCount(), 1u);
    EXPECT_EQ(s->getCurrentAnim(), nullptr);
    EXPECT_EQ(updatesRunning(), 0u);
}

TEST_F(AnimSpriteTest, StopAnimDropsQueuedBodiesAndTheUpdate) {
    auto scene = Scene::create();
    world->runScene(scene);
    auto s = AnimSprite::createWithSpriteFrameName("coin_01");
    scene->addChild(s);
    s->playAnim()->move(Vec2(), Vec2(10, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    s->attachAnim()->move(Vec2(), Vec2(10, 0), 1, AnimBody::Linear, Vec2(), AnimBody::Hold);
    // A third body with no motion set still counts and must be dropped too.
    s->attachAnim();
    EXPECT_EQ(s->getAnimCount(), 3u);
    s->stopAnim();
    EXPECT_EQ(s->getAnimCount(), 1u);
    // After stopAnim() the remaining body is the current one, whereas a queue that runs out by
    // itself leaves no current body.
    EXPECT_EQ(s->getCurrentAnim(), s->getAnim());
    EXPECT_FALSE(s->getAnim()->isAnimating());
    EXPECT_EQ(updatesRunning(), 0u);
}

TEST_F(AnimSpriteTest, DestroyAfterDelayKeepsOnlyTheLastRequest) {
    auto scene = Scene::create();
    world->runScene(scene);
    auto s = AnimSprite::createWithSpriteFrameName("coin_01");
    scene->addChild(s);
    Node* raw = s.get();
    s = nullptr;             // the scene owns it now
    raw->getChildrenCount(); // still alive
    static_cast<AnimSprite*>(raw)->destroyAfterDelay(0.5f);
    static_cast<AnimSprite*>(raw)->destroyAfterDelay(1.0f);
    world->advance(0.75);
    // At 0.75 s the first request, due at 0.5 s, would already have removed the sprite; the second
    // one has replaced it.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    world->advance(0.5);
    // 1.25 s is past the second request. The scene has let go of the sprite, so raw must not be
    // used from here on.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(AnimSpriteTest, ScreenTextPopsRisesFadesAndGoesAway) {
    auto scene = Scene::create();
    world->runScene(scene);
    const float w = Utils::getScreenAdaptSize();
    AnimText* text = Utils::playScreenTextEffect("连击", 1.5f, Vec2(100, 200), scene);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getZOrder(), 10);
    EXPECT_FLOAT_EQ(text->getScaleX(), 0.75f); // the spring starts at half size
    world->advance(0.6);
    EXPECT_FLOAT_EQ(text->getScaleX(), 1.5f);
    EXPECT_EQ(text->getPosition(), Vec2(100, 200));
    // The rise waits a further second after the spring, then takes 0.4 s.
    world->advance(0.9);
    EXPECT_EQ(text->getPosition(), Vec2(100, 200));
    EXPECT_TRUE(text->isVisible());
    world->advance(0.5);
    // The rise is a share of the screen size: 0.046875 × 320 = 15 units, for example.
    EXPECT_NEAR(text->getPositionY(), 200 + 0.046875f * w, 1e-3f);
    EXPECT_FALSE(text->isVisible());
    // Each glyph has an opacity of its own, so the fade has to reach every one, not just the
    // label.
    for (const auto& glyph : text->getGlyphSprites()) {
        EXPECT_EQ(glyph->getOpacity(), 0);
    }
    // The text is removed during this step, so only the scene is asked afterwards; the text
    // pointer is no longer valid to read.
    world->advance(0.1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(AnimSpriteTest, TextFadeReachesTheLabelAndItsGlyphs) {
    auto text = AnimText::create("开始", "font_large_effect.fnt");
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->getGlyphSprites().empty());
    text->setOpacity(128);
    AnimBody* body = text->getAnim();
    // The label first, then each glyph sprite as an item of its own.
    ASSERT_EQ(body->getAlphaItems().size(), 1 + text->getGlyphSprites().size());
    EXPECT_EQ(body->getAlphaItems()[0]->getText(), text.get());
    // Alpha scales the opacity set beforehand: 0.5 × 128 = 64.
    body->setAlpha(0.5f);
    EXPECT_EQ(text->getOpacity(), 64);
    EXPECT_EQ(text->getGlyphSprites()[0]->getOpacity(), 64);
    // A label that rebuilds its glyphs leaves the body's items safe to use.
    text->setString("完大奖励");
    body->setAlpha(1);
    // Back to 128, not 64: alpha applies to the original opacity, not to the value last shown.
    EXPECT_EQ(text->getOpacity(), 128);
    EXPECT_EQ(AnimText::create("x", "no_such_font.fnt"), nullptr);
}

TEST_F(AnimSpriteTest, FireworkIsAFreeSelfRemovingBurstScaledToTheScreen) {
    auto parent = Node::create();
    Utils::playFireworkEffect(parent, Vec2(40, 60), 7);
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    auto* burst = dynamic_cast<ParticleSystem*>(parent->getChildren()[0].get());
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getZOrder(), 7);
    EXPECT_EQ(burst->getPosition(), Vec2(40, 60));
    EXPECT_EQ(burst->getPositionType(), ParticleSystem::PositionType::Free);
    EXPECT_TRUE(burst->isAutoRemoveOnFinish());
    // The scale is 1 at a screen size of 320 and grows in proportion, so 640 gives 2.
    EXPECT_FLOAT_EQ(burst->getScale(), Utils::getScreenAdaptSize() / 320);
}
