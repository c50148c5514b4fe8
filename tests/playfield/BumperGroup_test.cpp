// The bumper field: places and kinds, upgrades, the drum shake, hit faces and the floating labels.
#include "playfield/BumperGroup.h"

#include "ShooterFixture.h"

#include <cmath>

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Drives a bumper group through simulated time: a test places or upgrades bumpers, triggers an
// effect, moves the world on by frames of 1/60 s or by seconds, then reads back position, frame,
// scale or label text. SetUp lays out six empty places, and a place stays the same object while
// its kind changes. Random outcomes are checked by bounds, by membership or by leaving a single
// candidate. Elapsed time adds up within a test, so an extra step early on shifts every later
// check.
class BumperGroupTest : public ShooterTest {
protected:
    // The base SetUp runs first because the scene used here comes from it. A failed ASSERT is
    // fatal, so googletest skips the test body rather than let it use a null group.
    void SetUp() override {
        ShooterTest::SetUp();
        group = BumperGroup::create();
        ASSERT_TRUE(group);
        scene->addChild(group, 8);
        // Creation order fixes the indices: place 0 sits at x 60 and place 5 at x 410. The label
        // height check below relies on the y of 300.
        for (int i = 0; i < 6; ++i) {
            group->createBumperPlaceHolder(Vec2(60.0f + 70 * i, 300));
        }
    }
    Bumper* place(int i) const { return group->getBumperPlaceHolder(i); }
    // Lists texts in pool order, not by age, so a reused first label comes ahead of an older
    // second one.
    std::vector<std::string> shownLabels(int i) const {
        std::vector<std::string> out;
        for (const auto& label : group->getLabelPool(i)) {
            if (label->isVisible()) {
                out.push_back(label->getString());
            }
        }
        return out;
    }

    RefPtr<BumperGroup> group;
};

// A place has its radius and its two pooled labels before it gets a kind; only the active list
// leaves it out until then.
TEST_F(BumperGroupTest, PlacesStartEmptyAndHidden) {
    EXPECT_EQ(group->getBumperPlaceHolderCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(place(i)->getType(), BumperType::None);
        EXPECT_FALSE(place(i)->isVisible());
        EXPECT_FLOAT_EQ(place(i)->getRadius(), 27);
        EXPECT_EQ(group->getBumperPlaceHolderIdx(place(i)), i);
        EXPECT_EQ(group->getLabelPool(i).size(), 2u);
    }
    EXPECT_EQ(group->getBumperPlaceHolderIdx(nullptr), -1);
    EXPECT_TRUE(group->getBumpers().empty());
}

TEST_F(BumperGroupTest, SetBumperCountsCandidatesAmongEmptyPlacesWhenAsked) {
    // With the last argument false the index names the place itself, whether or not it is taken.
    EXPECT_EQ(group->setBumper(2, BumperType::Normal, false), place(2));
    // Place 2 is taken, so the third empty place is place 3.
    EXPECT_EQ(group->setBumper(2, BumperType::Double, true), place(3));
    // Valid indices end at 5, so 6 gives null instead of wrapping round.
    EXPECT_EQ(group->setBumper(6, BumperType::Normal, false), nullptr);
    // Places 0, 1, 4 and 5 are still empty, which makes candidate numbers 0 to 3 valid and 4 one
    // too many.
    EXPECT_EQ(group->setBumper(4, BumperType::Normal, true), nullptr) << "only four empty places are left";

    ASSERT_EQ(group->getBumpers().size(), 2u);
    // The active list holds the very objects of the places, here in the order they were filled.
    EXPECT_EQ(group->getBumpers()[0], place(2));
    EXPECT_EQ(group->getBumpers()[1], place(3));
    EXPECT_TRUE(place(2)->isVisible());
    EXPECT_EQ(group->getBumperCountOfType(BumperType::Double), 1);
    // A type of -1 counts active bumpers of every kind.
    EXPECT_EQ(group->getBumperCountOfType(-1), 2);

    // A random placement on empty places never lands on a taken one.
    for (int i = 0; i < 4; ++i) {
        // Index -1 asks for a random candidate. Four rounds use up the four empty places, so the
        // next call must come back null.
        Bumper* b = group->setBumper(-1, BumperType::Split, true);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b, place(2));
        EXPECT_NE(b, place(3));
    }
    EXPECT_EQ(group->setBumper(-1, BumperType::Split, true), nullptr) << "no empty place is left";

    // Emptying a place takes it off the active list and out of view.
    group->setBumper(2, BumperType::None, false);
    EXPECT_FALSE(place(2)->isVisible());
    // All six places were taken, and clearing one leaves five.
    EXPECT_EQ(group->getBumperCountOfType(-1), 5);
}

// An upgrade is valid only while some bumper has the kind just below it: Split needs a Double and
// Double needs a Normal. Normal goes on an empty place, so it is valid on a bare field.
TEST_F(BumperGroupTest, UpgradesFollowTheKindBelow) {
    EXPECT_FALSE(group->validateBumperUpgrade(BumperType::Split));
    EXPECT_FALSE(group->validateBumperUpgrade(BumperType::Double));
    EXPECT_TRUE(group->validateBumperUpgrade(BumperType::Normal));

    group->setBumper(1, BumperType::Normal, false);
    EXPECT_TRUE(group->validateBumperUpgrade(BumperType::Double));
    EXPECT_FALSE(group->validateBumperUpgrade(BumperType::Split)) << "no bumper is Double yet";

    // The second argument is the kind to upgrade from. Place 1 is still Normal, so a random pick
    // among Double bumpers has no candidate.
    EXPECT_EQ(group->upgradeBumper(-1, BumperType::Double, BumperType::Split), nullptr);
    EXPECT_EQ(group->upgradeBumper(-1, BumperType::Normal, BumperType::Double), place(1));
    EXPECT_TRUE(group->validateBumperUpgrade(BumperType::Split));
    // A fixed index must match the from-kind as well, so repeating the same upgrade fails instead
    // of being applied twice.
    EXPECT_EQ(group->upgradeBumper(1, BumperType::Normal, BumperType::Double), nullptr) << "already Double";
    EXPECT_EQ(group->upgradeBumper(0, BumperType::None, BumperType::Double), nullptr) << "an empty place";
    EXPECT_EQ(group->upgradeBumper(9, BumperType::Normal, BumperType::Double), nullptr);
    EXPECT_EQ(group->upgradeBumper(1, BumperType::Double, BumperType::Split), place(1));
    EXPECT_EQ(shownFrame(place(1), {"bumper_split", "bumper_double"}), "bumper_split");
    // The upgrade changes the kind in place; a second entry here would mean the bumper had been
    // added to the list again.
    EXPECT_EQ(group->getBumpers().size(), 1u) << "an upgraded bumper stays active";
}

TEST_F(BumperGroupTest, StrongestBumperPrefersSplitThenDouble) {
    EXPECT_EQ(group->getRandomStrongestBumper(), nullptr);
    group->setBumper(0, BumperType::Normal, false);
    EXPECT_EQ(group->getRandomStrongestBumper(), place(0));
    group->setBumper(4, BumperType::Double, false);
    EXPECT_EQ(group->getRandomStrongestBumper(), place(4));
    group->setBumper(5, BumperType::Split, false);
    // The pick is random, so it is repeated. A choice spread evenly over all three bumpers would
    // hit place 5 five times running only once in 243 tries.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(group->getRandomStrongestBumper(), place(5));
    }
}

TEST_F(BumperGroupTest, ShakeCirclesTheRestPointOnAShrinkingRadiusAndComesBackExactly) {
    Bumper* b = group->setBumper(0, BumperType::Normal, false);
    const Vec2 rest = b->getRestPos();
    b->shake(12, 0.8f);
    EXPECT_TRUE(b->isShaking());
    EXPECT_EQ(shownFrame(b, {"bumper_normal", "bumper_normal_drum"}), "bumper_normal_drum");

    world->step(12); // 0.2 s: one full turn
    // The distance from rest shrinks linearly with time: 12 * 0.75 = 9 after 0.2 s and 12 * 0.5 =
    // 6 after 0.4 s.
    EXPECT_NEAR(b->getPosition().distance(rest), 12 * (1 - 0.2f / 0.8f), 0.05f);
    world->step(12);
    EXPECT_NEAR(b->getPosition().distance(rest), 12 * (1 - 0.4f / 0.8f), 0.05f);

    // This brings the total to 0.9 s, past the 0.8 s shake. The comparison with the rest point is
    // exact, so repeated shakes cannot make a bumper drift.
    world->advance(0.5);
    EXPECT_FALSE(b->isShaking());
    EXPECT_EQ(b->getPosition(), rest);
    // The dizzy face stays a second beyond the shake, then the plain face returns.
    EXPECT_EQ(shownFrame(b, {"bumper_normal", "bumper_normal_drum"}), "bumper_normal_drum");
    // Now 1.9 s in, beyond the 1.8 s at which the dizzy face ends.
    world->advance(1.0);
    EXPECT_EQ(shownFrame(b, {"bumper_normal", "bumper_normal_drum"}), "bumper_normal");
}

TEST_F(BumperGroupTest, DrumShakesOnlyActiveBumpersWithinTheRanges) {
    group->setBumper(0, BumperType::Normal, false);
    group->setBumper(3, BumperType::Split, false);
    const Vec2 rest = place(0)->getRestPos();
    group->shakeBumpers();
    EXPECT_TRUE(place(0)->isShaking());
    EXPECT_TRUE(place(3)->isShaking());
    EXPECT_FALSE(place(1)->isShaking());
    world->step(1);
    // One frame in, the radius is still close to the amplitude, drawn from [0.01875 A, 15).
    const float r = place(0)->getPosition().distance(rest);
    // The lower bound pairs the smallest amplitude, 0.01875 * 480 = 9, with a 0.7 s shake: one
    // frame takes off 1/42 of it, leaving about 8.79, less a small tolerance.
    EXPECT_GE(r, 0.01875f * 480 * (1 - (1.0f / 60) / 0.7f) - 0.01f);
    EXPECT_LT(r, 15);
    world->advance(1.0);
    EXPECT_FALSE(place(0)->isShaking()) << "a shake lasts under a second";
}

TEST_F(BumperGroupTest, HitShowsAFlinchFaceAndAPulseThatBothWearOff) {
    Bumper* b = group->setBumper(2, BumperType::Double, false);
    b->onBubbleHit(nullptr);
    // Either flinch face may come up, so the one shown is kept and compared later; it must not
    // change while the flinch lasts.
    const std::string face = shownFrame(b, {"bumper_double", "bumper_double_hit1", "bumper_double_hit2"});
    EXPECT_TRUE(face == "bumper_double_hit1" || face == "bumper_double_hit2") << face;
    world->step(6);
    EXPECT_GT(b->getScale(), 1.2f) << "half-way through the pulse";
    // Twelve frames, 0.2 s in all, complete the pulse. The face outlasts it: it is still there at
    // 1.15 s and gone by 1.25 s.
    world->step(6);
    EXPECT_FLOAT_EQ(b->getScale(), 1);
    world->advance(0.95);
    EXPECT_EQ(shownFrame(b, {"bumper_double", "bumper_double_hit1", "bumper_double_hit2"}), face);
    world->advance(0.1);
    EXPECT_EQ(shownFrame(b, {"bumper_double", "bumper_double_hit1", "bumper_double_hit2"}), "bumper_double");
}

TEST_F(BumperGroupTest, LabelTextsByValueAndKind) {
    struct Case {
        // The kind can override the value: a Double hit worth 400 reads "X2!", while a Normal hit
        // prints its number. A value of -1 gives the cheer, and 0 on a Split gives no label.
        int type, value;
        const char* text; // null: nothing shown
        // Multiplies the adapted base font scale, so "YEAH!" is drawn at 1.4 times the size of a
        // plain number.
        float scale;
    };
    const Case cases[] = {
        {BumperType::Normal, -1, "YEAH!", 1.4f}, {BumperType::Double, 400, "X2!", 1.2f},
        {BumperType::Normal, 200, "200", 1.0f},  {BumperType::Split, 2, "SPLIT", 1.2f},
        {BumperType::Split, 0, nullptr, 0},
    };
    const float base = Utils::getAdaptFontScale(0.7f);
    for (const Case& c : cases) {
        // Each case sets place 0 again, overwriting the kind left by the previous one.
        Bumper* b = group->setBumper(0, c.type, false);
        group->playHitBumperLegendEffect(b, c.value);
        const auto shown = shownLabels(0);
        if (!c.text) {
            EXPECT_TRUE(shown.empty()) << c.value;
        } else {
            // This has to be fatal, since the next check reads shown[0] and would run off an empty
            // list.
            ASSERT_EQ(shown.size(), 1u) << c.text;
            EXPECT_EQ(shown[0], c.text);
            EXPECT_FLOAT_EQ(group->getLabelPool(0)[0]->getScale(), base * c.scale);
            // A label starts about 22.5 above the centre of its bumper.
            EXPECT_FLOAT_EQ(group->getLabelPool(0)[0]->getPositionY(), 300 + 0.0469f * 480);
        }
        // The wait also frees the first pooled label, which the next case expects to be given
        // again.
        world->advance(1.0); // the label rises, fades and hides
        EXPECT_TRUE(shownLabels(0).empty());
    }
}

TEST_F(BumperGroupTest, AtMostOneNewLabelPerHalfFadeAndTwoAtOnce) {
    Bumper* b = group->setBumper(1, BumperType::Normal, false);
    group->playHitBumperLegendEffect(b, 50);
    // This request is dropped, not queued: "100" does not turn up later either.
    group->playHitBumperLegendEffect(b, 100);
    EXPECT_EQ(shownLabels(1), std::vector<std::string>{"50"}) << "the first is not half-way yet";

    world->advance(0.45);
    group->playHitBumperLegendEffect(b, 200);
    EXPECT_EQ(shownLabels(1).size(), 2u);
    world->advance(0.2);
    // At 0.65 s the first label is still fading, and the pool of two has nothing left to lend.
    group->playHitBumperLegendEffect(b, 400);
    EXPECT_EQ(shownLabels(1).size(), 2u) << "both labels are still showing";

    world->advance(0.2); // the first label has gone
    group->playHitBumperLegendEffect(b, 400);
    // At 0.85 s the first label is free and is reused, so "400" is listed ahead of the older
    // "200". The extra parentheses stop the macro from splitting its arguments at the comma in the
    // braces.
    EXPECT_EQ(shownLabels(1), (std::vector<std::string>{"400", "200"}));
    const float y = group->getLabelPool(1)[0]->getPositionY();
    world->advance(0.4);
    // The expected rise is about 11.26 in 0.4 s, a steady 28 or so per second.
    EXPECT_NEAR(group->getLabelPool(1)[0]->getPositionY() - y, 0.0469f * 480 / 2, 0.5f) << "rises linearly";
}

} // namespace
