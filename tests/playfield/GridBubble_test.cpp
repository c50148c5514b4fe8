// GridBubble and BaseBubble: frames by type, one removal only, shields absorbing hits, overlays kept or
// dropped by a type change, blinking periods, shakes that always come home, delayed type changes.
#include "GridTestFixture.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "playfield/AnimBubble.h"
#include "playfield/BaseBubble.h"

using namespace engine;

namespace {

// Exercises single bubbles through the grid that owns them: cells are filled, popped, blown,
// shielded, retyped or shaken, and the outcome is read back after the test world's clock has moved
// on. Each test gets a fresh grid of 10 rows and 11 columns, already in the running scene. A
// bubble watched after its removal is held in a RefPtr, because the grid gives up the cell at once
// while the sprite goes on animating. Many checks come in pairs, one just before and one just
// after the moment a change is due.
class GridBubbleTest : public gridtest::GridTest {
protected:
    // The base set-up has to run first: makeGrid adds the grid to the scene created there and
    // needs the atlas loaded there.
    void SetUp() override {
        GridTest::SetUp();
        grid = makeGrid(10, 11, false);
    }
    static bool shows(Sprite* s, const char* frame) {
        return s->isFrameDisplayed(SpriteFrameCache::getInstance()->spriteFrameByName(frame));
    }
    RefPtr<BubbleGroup> grid;
};

} // namespace

TEST_F(GridBubbleTest, FramesFollowTheType) {
    // 110 is given as a bare number and must end up on the same empty frame as the diamond.
    const std::pair<int, const char*> cases[] = {
        {BubbleType::Red, "bubble_red"},
        {BubbleType::Rainbow, "bubble_rainbow"},
        {BubbleType::ChainThunder, "bubble_thunder"},
        {BubbleType::Pandora, "bubble_coin"},
        {BubbleType::CoinDiamond, "bubble_none"},
        {110, "bubble_none"},
        {BubbleType::Bomb, "bubble_bomb"},
    };
    // The sprite and the name helper are checked against the same string, so neither can change
    // its mapping without the other.
    for (const auto& [type, frame] : cases) {
        auto b = BaseBubble::create(type);
        ASSERT_TRUE(b);
        EXPECT_TRUE(shows(b.get(), frame)) << type;
        EXPECT_EQ(Utils::getBubbleFrameName(type), frame);
    }
    EXPECT_EQ(Utils::getLineDotFrameName(BubbleType::Bomb), "line_dot_bomb");
    EXPECT_EQ(Utils::getLineDotFrameName(BubbleType::Rainbow), "line_dot_rainbow");
    EXPECT_EQ(Utils::getLineDotFrameName(BubbleType::Stone), "line_dot_white");
    EXPECT_EQ(Utils::getLineDotFrameName(BubbleType::Orange), "line_dot_orange");
    // The diamond is all overlay: its sequence plays on the overlay sprite.
    GridBubble* d = grid->setBubble(BubbleType::CoinDiamond, 0, 0);
    // The frame switch falls between the two checks: 0.05 s in, the first picture shows, and at
    // 0.15 s the second.
    Utils::configBubbleEffect(d->getOverlayEffect(), BubbleType::CoinDiamond);
    world->advance(0.05);
    EXPECT_TRUE(shows(d->getOverlayEffect(), "bubble_coin_diamond_01"));
    world->advance(0.1);
    EXPECT_TRUE(shows(d->getOverlayEffect(), "bubble_coin_diamond_02"));
}

TEST_F(GridBubbleTest, OnlyTheFirstRemovalActs) {
    // The RefPtr keeps the bubble readable after both the cell and the parent have let go of it.
    RefPtr<GridBubble> b = grid->setBubble(BubbleType::Red, 2, 3);
    EXPECT_EQ(grid->popCells({{2, 3}}, false, -1).left.size(), 1u);
    EXPECT_TRUE(b->isRemoved());
    EXPECT_EQ(grid->getBubble(2, 3), nullptr);
    EXPECT_EQ(grid->getContentRowCount(), 0);
    // The emptied cell gives nothing more to remove, and a new bubble in it is not emptied by the
    // lingering one.
    EXPECT_TRUE(grid->blowCells({{2, 3}}).empty());
    // The cell is refilled while the old bubble is still a child of the grid, so for a moment two
    // bubbles stand at one spot.
    GridBubble* next = grid->setBubble(BubbleType::Blue, 2, 3);
    EXPECT_EQ(grid->getBubble(2, 3), next);
    EXPECT_EQ(b->getParent(), grid.get()); // still playing its pop
    world->advance(0.4);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getGroup(), nullptr);
    // The world position must still be answered although the group pointer is already null, so it
    // cannot depend on asking the group.
    EXPECT_EQ(b->getWorldPos(), grid->gridToWorldPoint(2, 3));
    // The end of the old pop must not clear the cell by its coordinates. The bubble lookup and the
    // type table are both checked, since either could lose the newcomer.
    EXPECT_EQ(grid->getBubble(2, 3), next);
    EXPECT_EQ(grid->getGrid().getType(2, 3), BubbleType::Blue);
}

TEST_F(GridBubbleTest, BombRemovalScorchesThenFades) {
    RefPtr<GridBubble> b = grid->setBubble(BubbleType::Green, 1, 1);
    grid->blowCells({{1, 1}});
    EXPECT_EQ(grid->getBubble(1, 1), nullptr);
    EXPECT_EQ(b->getColor(), Color3B::black());
    // Blackened at once, the bubble is still fully opaque at 0.6 s, partly faded at 0.9 s and
    // detached by 1.1 s.
    world->advance(0.6);
    EXPECT_EQ(b->getOpacity(), 255);
    world->advance(0.3);
    EXPECT_LT(b->getOpacity(), 255);
    world->advance(0.2);
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(GridBubbleTest, ShieldAbsorbsTwoHitsThenThePopComes) {
    GridBubble* raw = grid->setBubble(BubbleType::Red, 4, 0);
    RefPtr<GridBubble> b = raw;
    grid->setShield(4, 0, 2);
    // With exactly one child, that child has to be the shield sprite, which makes taking index 0
    // below valid.
    ASSERT_EQ(b->getChildrenCount(), 1u);
    RefPtr<Node> shield = b->getChildren()[0];
    const CellList one = {{4, 0}};
    // Each hit takes one layer and reports one shield held: 2 becomes 1, then 0. The third pop
    // finds no layer left and removes the bubble.
    EXPECT_EQ(grid->popCells(one, false, -1).shieldsHeld, 1);
    EXPECT_EQ(b->getShield(), 1);
    EXPECT_EQ(grid->popCells(one, false, -1).shieldsHeld, 1);
    EXPECT_EQ(b->getShield(), 0);
    // The shield sprite fades out and leaves.
    world->advance(0.2);
    EXPECT_LT(shield->getOpacity(), 255);
    EXPECT_GT(shield->getScale(), 1.0f);
    world->advance(0.2);
    EXPECT_EQ(shield->getParent(), nullptr);
    // Comparing with the raw pointer shows that the very same bubble survived, not a replacement
    // of the same type.
    EXPECT_EQ(grid->getBubble(4, 0), raw);
    EXPECT_EQ(grid->popCells(one, false, -1).left.size(), 1u);
    EXPECT_EQ(grid->getBubble(4, 0), nullptr);
}

TEST_F(GridBubbleTest, TypeChangesDropOverlaysOnlyForColoursAndBombs) {
    struct Case {
        int to;
        bool overlayKept;
    };
    const Case cases[] = {{BubbleType::Red, false}, {BubbleType::Bomb, false}, {BubbleType::Stone, true}};
    int x = 0;
    for (const auto& c : cases) {
        GridBubble* b = grid->setBubble(BubbleType::Thunder, x, 0);
        Utils::configBubbleEffect(b->getOverlayEffect(), BubbleType::Thunder);
        // The increment gives each case its own column, 0 to 2, so an overlay from one case cannot
        // affect the next. A step of -1 applies the change within the call.
        grid->changeTypes({{x++, 0}}, c.to, -1);
        EXPECT_EQ(b->getType(), c.to);
        // The peek call is used because null is one of the expected answers here.
        EXPECT_EQ(b->peekOverlayEffect() != nullptr, c.overlayKept) << c.to;
    }
    // Staggered: the i-th bubble after i steps; a delayed change waits, and a newer one replaces it.
    fill(grid.get(), {"......RR"});
    BubbleList pair = {grid->getBubble(6, 0), grid->getBubble(7, 0)};
    // With a step of 0.2 s, index 0 changes immediately and index 1 at 0.2 s, which the check at
    // 0.25 s has just passed.
    grid->changeTypes({{6, 0}, {7, 0}}, BubbleType::Yellow, 0.2f);
    EXPECT_EQ(pair[0]->getType(), BubbleType::Yellow);
    EXPECT_EQ(pair[1]->getType(), BubbleType::Red);
    world->advance(0.25);
    EXPECT_EQ(pair[1]->getType(), BubbleType::Yellow);
    // For the second bubble blue would be due at 0.3 s and green at 0.5 s. Still yellow at 0.35 s
    // proves that the blue change was dropped, and green has arrived by 0.55 s.
    grid->changeTypes({{6, 0}, {7, 0}}, BubbleType::Blue, 0.3f);
    grid->changeTypes({{6, 0}, {7, 0}}, BubbleType::Green, 0.5f);
    world->advance(0.35);
    EXPECT_EQ(pair[1]->getType(), BubbleType::Yellow);
    world->advance(0.2);
    EXPECT_EQ(pair[1]->getType(), BubbleType::Green);
    EXPECT_EQ(grid->getGrid().getType(7, 0), BubbleType::Green);
}

TEST_F(GridBubbleTest, BlinkingAlternatesItsTwoPeriods) {
    GridBubble* b = grid->setBubble(BubbleType::ChainThunder, 3, 0);
    Utils::configBubbleEffect(b->getOverlayEffect(), BubbleType::ChainThunder);
    // The second argument is the length of the normal phase and the third that of the grey one.
    // Starting grey, the state flips at 1 s and again at 3 s.
    b->setActive(false, 2, 1);
    const Color3B grey{128, 128, 128};
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(b->getColor(), grey);
    EXPECT_FALSE(b->getOverlayEffect()->isVisible());
    world->advance(0.9);
    EXPECT_FALSE(b->isActive());
    world->advance(0.2); // 1.1 s: normal for 2 s
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(b->getColor(), Color3B::white());
    EXPECT_TRUE(b->getOverlayEffect()->isVisible());
    world->advance(1.8); // 2.9 s
    EXPECT_TRUE(b->isActive());
    world->advance(0.2); // 3.1 s: grey again
    EXPECT_FALSE(b->isActive());
    // Without both periods the state just holds.
    b->setActive(true, 0, 1);
    // Had the old blinking survived, it would be grey from 6 s to 7 s, and this wait ends at about
    // 6.1 s, inside that phase.
    world->advance(3);
    EXPECT_TRUE(b->isActive());
}

TEST_F(GridBubbleTest, ShakesSpringBackOntoTheCell) {
    GridBubble* b = grid->setBubble(BubbleType::Red, 5, 4);
    const Vec2 home = grid->gridToRelativePoint(5, 4);
    // Strength 0.5 on the 480 wide screen gives 0.09375 x 0.5 x 480 = 22.5 units.
    b->shake(0.5f, 1);
    // Thrown up and to the right by 0.09375 x strength x the screen width.
    EXPECT_NEAR(b->getPosition().x, home.x + 22.5f, 1e-3);
    EXPECT_NEAR(b->getPosition().y, home.y + 22.5f, 1e-3);
    world->advance(0.2);
    // A second shake in the middle of the first still ends on the cell.
    b->shake(0.25f, -1);
    // The new offset of 11.25 is measured from the cell, not from wherever the first shake had
    // carried the bubble. Otherwise errors would add up with repeated shakes.
    EXPECT_NEAR(b->getPosition().x, home.x - 11.25f, 1e-3);
    world->advance(0.6);
    EXPECT_EQ(b->getPosition(), home);

    // The grid picks the strength by distance bands of one cell.
    fill(grid.get(), {"RRRRRRRRRRR"});
    grid->shakeBubbles(grid->getBubblesAtRow(0), grid->gridToRelativePoint(0, 0), 1);
    // Bands include their edge: the neighbour exactly one cell away still gets the strongest nudge.
    const float dy[] = {0.5f, 0.5f, 0.25f, 0.125f, 0.0625f, 0};
    for (int x = 0; x < 6; ++x) {
        // The factor 45 is 0.09375 x 480, so the expected lifts run 22.5, 22.5, 11.25, 5.625,
        // 2.8125 and 0.
        EXPECT_NEAR(grid->getBubble(x, 0)->getPosition().y - grid->gridToRelativePoint(x, 0).y, dy[x] * 45,
                    1e-3)
            << x;
    }
}

TEST_F(GridBubbleTest, AttachBumpReturnsToSize) {
    GridBubble* b = grid->setBubble(BubbleType::Red, 0, 0);
    b->playAttachEffect();
    // The bump is above 1.1 at 0.075 s and must be back at exactly 1 by 0.175 s.
    world->advance(0.075);
    EXPECT_GT(b->getScale(), 1.1f);
    world->advance(0.1);
    EXPECT_FLOAT_EQ(b->getScale(), 1);
}

TEST_F(GridBubbleTest, AnimBubblePlaysAndStops) {
    auto a = AnimBubble::create(BubbleType::Blue);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getAnim(), nullptr);
    scene->addChild(a.get());
    a->playAnim()->move(Vec2(0, 0), Vec2(100, 0), 0.5f, AnimBody::Linear, Vec2(), AnimBody::Hold);
    world->advance(0.25);
    EXPECT_NEAR(a->getPositionX(), 50, 3);
    a->stopAnim();
    world->advance(0.5);
    // Unstopped, the move would have reached 100 by now. Staying below 60 shows that it was halted
    // near the halfway point.
    EXPECT_LT(a->getPositionX(), 60);
    a->setType(BubbleType::Rainbow);
    EXPECT_EQ(a->getType(), BubbleType::Rainbow);
}

TEST_F(GridBubbleTest, GridGoingFirstLeavesNoDanglingBubbles) {
    RefPtr<GridBubble> kept = grid->setBubble(BubbleType::Red, 1, 0);
    RefPtr<GridBubble> popping = grid->setBubble(BubbleType::Red, 2, 0);
    grid->popCells({{2, 0}}, true, -1);
    const Vec2 where = kept->getWorldPos();
    // The scene and the fixture both hold the grid, so both references must go before it can be
    // destroyed with one bubble resting and one in mid-pop.
    scene->removeChild(grid.get());
    grid = nullptr;
    EXPECT_EQ(kept->getGroup(), nullptr);
    EXPECT_EQ(popping->getGroup(), nullptr);
    EXPECT_EQ(kept->getWorldPos(), where);
    // No expectation follows. The shake and the frames after it simply have to run without
    // reaching for the grid.
    kept->shake(0.5f, 1);
    world->advance(0.5);
}
