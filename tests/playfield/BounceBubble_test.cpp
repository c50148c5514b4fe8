// Falling bubbles: hit scores, lucky hits, the bounce off bumpers and walls, the no-rehit rule, the glow.
#include "playfield/BounceBubble.h"

#include "ShooterFixture.h"
#include "playfield/BubbleType.h"

#include <cmath>

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Bubble radius used by makeBubble. With the bumper's 27 it gives a contact distance of 47.52, and
// the positions in the tests below depend on that sum.
constexpr float kR = 20.52f;

// Sets up two empty bumper places 40 apart at the same height, so one bubble can be in reach of
// both. Place 0 is at x 200 and place 1 at x 240; a test fills them with setBumper.
class BounceBubbleTest : public ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        group = BumperGroup::create();
        ASSERT_TRUE(group);
        scene->addChild(group, 8);
        group->createBumperPlaceHolder(Vec2(200, 300));
        group->createBumperPlaceHolder(Vec2(240, 300));
        // The hooks get a raw pointer, so the group member has to hold its reference while the
        // test runs.
        hooks.bumpers = group.get();
    }
    // The returned reference keeps the bubble readable after it has left the scene. Speed defaults
    // to zero, so a bubble made without one starts at rest.
    RefPtr<BounceBubble> makeBubble(int type, Vec2 at, Vec2 speed = Vec2()) {
        RefPtr<BounceBubble> b = BounceBubble::create(type, kR, speed, Vec2(0, -300));
        b->setHooks(&hooks);
        b->setPosition(at);
        scene->addChild(b, 10);
        return b;
    }
    // Returns the first visible label's text, or an empty string if none is showing. A label left
    // over from an earlier hit could be returned instead of the new one, so time must pass between
    // hits that check it.
    std::string shownLabel(int place) const {
        for (const auto& label : group->getLabelPool(place)) {
            if (label->isVisible()) {
                return label->getString();
            }
        }
        return "";
    }

    RefPtr<BumperGroup> group;
};

TEST_F(BounceBubbleTest, HitScoresDoubleUpToTheCapByTypeAndKind) {
    struct Case {
        int bubble, bumper;
        std::vector<int> scores;
    };
    // Silver on a normal bumper starts at 150, doubles to 300, and its next doubling to 600 is cut
    // to 400. A double bumper pays twice as much, cap included: gold gives 400, then 800, then
    // stays at 800. A split bumper pays nothing.
    const Case cases[] = {
        {BubbleType::CoinGold, BumperType::Normal, {200, 400, 400}},
        {BubbleType::CoinGold, BumperType::Double, {400, 800, 800}},
        {BubbleType::CoinSilver, BumperType::Normal, {150, 300, 400}},
        {BubbleType::CoinDiamond, BumperType::Normal, {300, 400}},
        {BubbleType::Red, BumperType::Normal, {50, 100, 200, 400, 400}},
        {BubbleType::Bomb, BumperType::Double, {100, 200}},
        {BubbleType::Red, BumperType::Split, {0, 0}},
    };
    for (const Case& c : cases) {
        Bumper* bumper = group->setBumper(0, c.bumper, false);
        // Score and hit count build up on the bubble, so each case needs a new one. At x 100 it is
        // 100 away from the bumper, well out of contact, and only the direct hitBumper calls
        // count.
        RefPtr<BounceBubble> b = makeBubble(c.bubble, Vec2(100, 600));
        int total = 0;
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            b->hitBumper(bumper);
            total += c.scores[i];
            EXPECT_EQ(b->getHitBumperScore(), total) << "type " << c.bubble << " hit " << i + 1;
        }
        // Hits on a split bumper still raise the count, though they add no score.
        EXPECT_EQ(b->getHitBumperCount(), static_cast<int>(c.scores.size()));
    }
    EXPECT_EQ(hooks.bumperHits, 2 + 3 + 3 + 3 + 2 + 5 + 2);
    EXPECT_EQ(makeBubble(1, Vec2())->calHitBumperScore(group->getBumperPlaceHolder(1)), 0)
        << "an empty place";
}

TEST_F(BounceBubbleTest, LuckyHitOnAShakingBumperCountsTwiceAndCheers) {
    Bumper* bumper = group->setBumper(0, BumperType::Normal, false);
    bool sawLucky = false, sawPlain = false;
    for (int seed = 1; seed < 40 && !(sawLucky && sawPlain); ++seed) {
        bumper->shake(10, 0.9f);
        // Seeding just before the hit makes its random outcome repeatable; the loop tries seeds
        // until both outcomes have been seen.
        srand48(seed);
        RefPtr<BounceBubble> b = makeBubble(BubbleType::CoinGold, Vec2(100, 600));
        b->hitBumper(bumper);
        if (b->getHitBumperCount() == 2) {
            sawLucky = true;
            // The score is worked out once, at the new count of two: 200 doubled is 400, not 200 +
            // 400.
            EXPECT_EQ(b->getHitBumperScore(), 400) << "the count of two doubles the gold base";
            EXPECT_EQ(shownLabel(0), "YEAH!");
        } else {
            sawPlain = true;
            EXPECT_EQ(b->getHitBumperCount(), 1);
            EXPECT_EQ(b->getHitBumperScore(), 200);
            EXPECT_EQ(shownLabel(0), "200");
        }
        world->advance(1.0);
    }
    EXPECT_TRUE(sawLucky && sawPlain);

    // A still bumper never gives a lucky hit.
    world->advance(1.0);
    ASSERT_FALSE(bumper->isShaking());
    // Luck is random, so a single plain hit would prove little; twenty are tried.
    for (int i = 0; i < 20; ++i) {
        RefPtr<BounceBubble> b = makeBubble(BubbleType::Red, Vec2(100, 600));
        b->hitBumper(bumper);
        EXPECT_EQ(b->getHitBumperCount(), 1);
    }
}

// The factor is 0.9 to the power of the hit count, with a floor of 0.5: the seventh hit would give
// 0.478 and gets 0.5. The incoming speed is reset to 100 every round, so only the factor
// compounds. The bubble sits directly above the bumper, which keeps the bounce vertical.
TEST_F(BounceBubbleTest, BounceReflectsOffTheBumperAndDampingCompoundsToHalf) {
    Bumper* bumper = group->setBumper(0, BumperType::Normal, false);
    RefPtr<BounceBubble> b = makeBubble(BubbleType::Red, Vec2(200, 340), Vec2(0, -100));
    const float expected[] = {0.9f, 0.81f, 0.729f, 0.6561f, 0.59049f, 0.531441f, 0.5f, 0.5f};
    float speed = 100;
    for (float restitution : expected) {
        b->setPosition(200, 340);
        b->setSpeed(Vec2(0, -speed));
        b->testAndApplyBumper(group->getBumpers());
        EXPECT_FLOAT_EQ(b->getRestitution(), restitution);
        EXPECT_NEAR(b->getSpeed().x, 0, 1e-3f);
        EXPECT_NEAR(b->getSpeed().y, speed * restitution, 1e-3f) << "straight back up";
        EXPECT_EQ(b->getLastBumper(), bumper);
        // Move clear of the bumper so the next contact counts.
        b->setPosition(200, 400);
        b->testAndApplyBumper(group->getBumpers());
        EXPECT_EQ(b->getLastBumper(), nullptr);
    }
}

TEST_F(BounceBubbleTest, NoBumperIsHitUntilTheBubbleIsClearOfTheLastOne) {
    Bumper* a = group->setBumper(0, BumperType::Normal, false);
    Bumper* c = group->setBumper(1, BumperType::Normal, false);
    RefPtr<BounceBubble> b = makeBubble(BubbleType::Red, Vec2(200, 340), Vec2(0, -50));
    b->testAndApplyBumper(group->getBumpers());
    EXPECT_EQ(b->getHitBumperCount(), 1);
    EXPECT_EQ(b->getLastBumper(), a);

    // In reach of the second bumper but still within 1.1 x (20.52 + 27) of the first.
    b->setPosition(230, 330);
    // The bubble is now 42.4 from the first bumper, under the release distance of 52.27, and 31.6
    // from the second. The first one still blocks the hit.
    b->testAndApplyBumper(group->getBumpers());
    EXPECT_EQ(b->getHitBumperCount(), 1);
    EXPECT_EQ(b->getLastBumper(), a);

    // Clear of the first: the same pass frees it and hits the second.
    b->setPosition(250, 320);
    // At 53.9 from the first bumper the block ends, and the second is only 22.4 away.
    b->testAndApplyBumper(group->getBumpers());
    EXPECT_EQ(b->getHitBumperCount(), 2);
    EXPECT_EQ(b->getLastBumper(), c);
}

TEST_F(BounceBubbleTest, BumperDisableDurationGatesTheBumpers) {
    group->setBumper(0, BumperType::Normal, false);
    struct Case {
        float disable;
        bool hitsAtOnce, hitsLater;
    };
    // -1 from the start; 0 ignores bumpers for good; a positive time counts down first.
    const Case cases[] = {{-1, true, true}, {0, false, false}, {0.5f, false, true}};
    for (const Case& c : cases) {
        RefPtr<BounceBubble> b = makeBubble(BubbleType::Red, Vec2(200, 330));
        // Without gravity a resting bubble stays in reach of the bumper while the disable time
        // runs out.
        b->setGravity(Vec2());
        b->setBumperDisableDuration(c.disable);
        world->step(1);
        EXPECT_EQ(b->getHitBumperCount() > 0, c.hitsAtOnce) << c.disable;
        // A hit in the first step changes the speed, so the bubble is put back at rest. The hit
        // count is not reset, so the -1 case still passes the later check.
        b->setSpeed(Vec2());
        b->setPosition(200, 330);
        world->advance(0.6);
        EXPECT_EQ(b->getHitBumperCount() > 0, c.hitsLater) << c.disable;
        b->removeFromParent();
    }
}

TEST_F(BounceBubbleTest, SidesTurnTheBubbleBackInsideTheScreen) {
    // With a radius of 20.52 both bubbles already overlap a side: the left one reaches x -10.52,
    // the right one 495.52 on a screen 480 wide. The sides reverse the horizontal speed without
    // damping it.
    RefPtr<BounceBubble> left = makeBubble(BubbleType::Red, Vec2(10, 600), Vec2(-120, 0));
    RefPtr<BounceBubble> right = makeBubble(BubbleType::Red, Vec2(475, 600), Vec2(80, 0));
    world->step(1);
    EXPECT_FLOAT_EQ(left->getSpeed().x, 120);
    EXPECT_FLOAT_EQ(right->getSpeed().x, -80);
}

TEST_F(BounceBubbleTest, LeavesTheSceneOnceEntirelyBelowTheScreen) {
    // The bubble must fall 50.52 for its top edge to pass y 0, about a quarter of a second at its
    // starting speed alone.
    RefPtr<BounceBubble> b = makeBubble(BubbleType::Red, Vec2(240, 30), Vec2(0, -200));
    world->advance(0.5);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FALSE(b->isVisible());
    EXPECT_LT(b->getPositionY() + kR, 0);
}

TEST_F(BounceBubbleTest, GlowGrowsWithTheHitCount) {
    Bumper* bumper = group->setBumper(0, BumperType::Normal, false);
    RefPtr<BounceBubble> b = makeBubble(BubbleType::Red, Vec2(100, 600));
    const std::vector<std::string> glows = {"bounce_bubble_glow_1", "bounce_bubble_glow_2",
                                            "bounce_bubble_glow_3", "bounce_bubble_glow_4"};
    b->hitBumper(bumper);
    EXPECT_EQ(b->getGlowSprite(), nullptr) << "a single hit does not glow";
    // Indexed by hits - 2: the level is half the hit count, rounded down, so hits 6 and 7 give
    // level 3.
    const int levels[] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (int hits = 2; hits <= 9; ++hits) {
        b->hitBumper(bumper);
        const int level = levels[hits - 2];
        EXPECT_EQ(b->getGlowLevel(), level) << hits;
        ASSERT_NE(b->getGlowSprite(), nullptr);
        EXPECT_EQ(shownFrame(b->getGlowSprite(), glows), glows[static_cast<std::size_t>(level - 1)]);
        if (level == 3) {
            ASSERT_NE(b->getStarSprite(), nullptr);
            EXPECT_TRUE(b->getStarSprite()->isVisible());
            EXPECT_TRUE(b->getStarSprite()->isSequencePlaying());
        }
    }
    EXPECT_FALSE(b->getStarSprite()->isVisible()) << "the star gives way to the spinning glow";
    world->advance(0.5);
    // The glow turns about 180 degrees in this half second; no time passed during the hits above.
    EXPECT_NEAR(b->getGlowSprite()->getRotation(), 180, 3);
}

} // namespace
