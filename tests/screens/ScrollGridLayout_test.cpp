// The paging grid: snapping, flicks, the rubber band, taps during a glide, drags of a pressed cell, and
// the sums its paging rests on.
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "screens/ScrollGridLayout.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace engine;

namespace {

// Pages rest at whole multiples of this width. Scrolling on makes the offset negative, so page n
// of a horizontal grid sits at x = -480 n.
constexpr float W = 480;
// One screen-wide page per cell, as the level selection builds them: cell + spacing = W.
constexpr float kCell = 420;
constexpr float kSpacing = W - kCell;
constexpr float kGridY = 100;
constexpr float kGridH = 400;

// Stands in for the screen that owns a grid: it counts or stores each callback so a test can check
// what was reported and how often. The counts build up until a test resets them, so a check after
// several gestures covers them all.
struct Recorder : ScrollGridLayoutDelegate {
    void onGridScrollBegin(ScrollGridLayout*) override { ++scrollBegins; }
    // Only the latest layout is kept. Entry i is the centre of cell i in the grid's own
    // coordinates.
    void onGridLayoutUpdated(ScrollGridLayout*, const std::vector<Vec2>& c) override {
        ++layouts;
        centres = c;
    }
    void onGridScrollToAlign(ScrollGridLayout*) override { ++aligns; }
    void onGridItemPressed(ScrollGridLayout*, int i) override { pressed.push_back(i); }
    void onGridItemBeginDragged(ScrollGridLayout*, int i, Vec2) override { dragged.push_back(i); }
    void onGridItemClicked(ScrollGridLayout*, int i) override { clicked.push_back(i); }
    void onGridScrollBarUpdated(ScrollGridLayout*, bool, float size, float position) override {
        barSize = size;
        barPosition = position;
    }
    int scrollBegins = 0, layouts = 0, aligns = 0;
    std::vector<Vec2> centres;
    std::vector<int> pressed, dragged, clicked;
    // -1 stands for no report yet.
    float barSize = -1, barPosition = -1;
};

// Each test starts with a four-page horizontal grid at rest on page 0, moves it with simulated
// touches or direct scroll calls, lets time pass, then compares the grid's state with what the
// recorder received.
class ScrollGridLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<testsupport::TestWorld>(480, 800, 480, 800);
        scene = Scene::create();
        world->runScene(scene.get());
        grid = makeGrid(4);
        // One step with the grid in the running scene, before a test touches it.
        world->step();
    }
    void TearDown() override {
        // The nodes are released before the world they ran in is destroyed.
        grid = nullptr;
        scene = nullptr;
        world.reset();
    }

    // Builds a one-row grid and adds it to the scene. The old grid is taken out first, or two
    // grids would cover the same area and report to the same recorder. The caller must store the
    // result in grid.
    RefPtr<ScrollGridLayout> makeGrid(int cols) {
        if (grid) {
            grid->removeFromParent();
        }
        auto g = ScrollGridLayout::create();
        g->setContentSize(Size(W, kGridH));
        g->setPosition(0, kGridY);
        // The left margin is (480 - 420) / 2 = 30, so cell 0 spans x 30 to 450 and is centred at
        // 240. Each further cell lies 480 to the right. With four columns the offset runs from 0
        // to -1440.
        g->initGrid(1, cols, 1, 1, Vec2((W - kCell) / 2, 0), kCell, kGridH, kSpacing, 0, 1);
        // The first flag turns scrolling on, the second chooses the horizontal axis.
        g->setScrollVar(true, true);
        g->setDelegate(&rec);
        scene->addChild(g.get());
        return g;
    }
    // The middle of the page on show.
    static Vec2 onCell() { return Vec2(W / 2, kGridY + kGridH / 2); }
    void settle() { world->advance(2.0); }
    // A slow drag: the finger had stopped being fast long before it lifted, so there is no fling.
    void slowDrag(float dx, double seconds = 1.0) {
        // Starting 100 units against the direction of travel still begins on the cell: x 340 for a
        // leftward drag, 140 for a rightward one.
        const Vec2 from = onCell() + Vec2(dx < 0 ? 100 : -100, 0);
        world->drag(from, from + Vec2(dx, 0), seconds);
    }

    std::unique_ptr<testsupport::TestWorld> world;
    RefPtr<Scene> scene;
    RefPtr<ScrollGridLayout> grid;
    Recorder rec;
};

// The cases fit n * size + (n - 1) * spacing. For 2.25 cells of 10 with spacing 2 that is 22.5 +
// 2.5 = 25. Zero cells give minus one spacing, not zero.
TEST_F(ScrollGridLayoutTest, ItemSizeCountsWholeCellsSpacingAndAFraction) {
    struct Case {
        float n, size, spacing, expected;
    } cases[] = {
        {1, 420, 60, 420}, {3, 420, 60, 1380}, {1.5f, 100, 20, 160}, {0, 420, 60, -60}, {2.25f, 10, 2, 25},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ScrollGridLayout::calItemSize(c.n, c.size, c.spacing), c.expected) << c.n;
    }
}

// The page changes at half the 480 pitch: -200 goes back to 0, -260 goes on to -480, and -1201 is
// 241 past page 2 and so reaches -1440. Positions outside 0 to -1440 are clamped, and the y of a
// horizontal grid passes through unchanged.
TEST_F(ScrollGridLayoutTest, AlignedPositionsAndBeyondAmounts) {
    struct Case {
        float x, aligned;
    } cases[] = {
        {0, 0},         {-200, 0},      {-260, -480},   {-700, -480}, {-1000, -960},
        {-1201, -1440}, {-1440, -1440}, {-1900, -1440}, {300, 0},     {2000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(grid->calAlignedScrollPos(Vec2(c.x, 7)).x, c.aligned) << c.x;
        EXPECT_FLOAT_EQ(grid->calAlignedScrollPos(Vec2(c.x, 7)).y, 7) << c.x;
    }
    // Inside the range nothing is beyond. Outside it the signed excess is returned: -1500 is 60
    // past -1440.
    EXPECT_EQ(grid->calBeyondScrollSize(Vec2(-100, 0)), Vec2());
    EXPECT_EQ(grid->calBeyondScrollSize(Vec2(50, 0)), Vec2(50, 0));
    EXPECT_EQ(grid->calBeyondScrollSize(Vec2(-1500, 0)), Vec2(-60, 0));
}

TEST_F(ScrollGridLayoutTest, PullingATwoPageGridBackBeforeItsStartReturnsToTheStart) {
    // Measured without its sign the pull would count as reaching past the last page and jump there.
    grid = makeGrid(2);
    EXPECT_FLOAT_EQ(grid->calAlignedScrollPos(Vec2(300, 0)).x, 0);
    EXPECT_FLOAT_EQ(grid->calAlignedScrollPos(Vec2(-300, 0)).x, -480);
}

TEST_F(ScrollGridLayoutTest, ASlowDragSnapsToTheNearerPage) {
    struct Case {
        float dx;
        int page;
    } cases[] = {{-0.6f * W, 1}, {-0.4f * W, 0}, {-1.6f * W, 2}};
    for (const Case& c : cases) {
        // Every case starts from page 0 again. The drags of 288, 192 and 768 units then end
        // nearest to pages 1, 0 and 2.
        grid->scroll(0, false);
        slowDrag(c.dx);
        // The target page is already fixed at release, while the glide towards it is still
        // running.
        EXPECT_TRUE(grid->isAligning()) << c.dx;
        EXPECT_EQ(grid->getTargetScrollGrid(), c.page) << c.dx;
        settle();
        EXPECT_FALSE(grid->isAligning()) << c.dx;
        EXPECT_FLOAT_EQ(grid->getOffset().x, -static_cast<float>(c.page) * W) << c.dx;
        EXPECT_EQ(rec.clicked.size(), 0u) << c.dx;
    }
}

TEST_F(ScrollGridLayoutTest, AQuickFlickTurnsOnePageAndNeverPastTheLast) {
    // 0.2 W in six moves of 16 units: more than W x 10 / 320 = 15 per move.
    const Vec2 from = onCell();
    // 96 units is well short of the 240 that would turn the page by distance, so only the speed
    // can do it.
    world->drag(from, from - Vec2(0.2f * W, 0), 0.1);
    EXPECT_EQ(grid->getTargetScrollGrid(), 1);
    settle();
    EXPECT_FLOAT_EQ(grid->getOffset().x, -W);

    grid->scroll(3, false);
    world->drag(from, from - Vec2(0.2f * W, 0), 0.1);
    settle();
    EXPECT_EQ(grid->getTargetScrollGrid(), 3);
    EXPECT_FLOAT_EQ(grid->getOffset().x, -3 * W);

    // A flick just below the speed does not turn the page.
    grid->scroll(0, false);
    // Six moves of 14 units, against the 15 needed.
    world->drag(from, from - Vec2(84, 0), 0.1);
    settle();
    EXPECT_EQ(grid->getTargetScrollGrid(), 0);

    // The same quick flick, but the finger rests on the glass before lifting: it meant to stay.
    grid->scroll(0, false);
    // The moves are made by hand because the pause has to fall between the last move and the lift.
    world->touchDown(from);
    for (int i = 1; i <= 6; ++i) {
        world->step(1);
        world->touchMove(from - Vec2(0.2f * W * static_cast<float>(i) / 6, 0));
    }
    world->advance(0.3);
    world->touchUp(from - Vec2(0.2f * W, 0));
    settle();
    EXPECT_EQ(grid->getTargetScrollGrid(), 0);
    EXPECT_FLOAT_EQ(grid->getOffset().x, 0);
}

TEST_F(ScrollGridLayoutTest, PastTheFirstPageTheGridFollowsAtHalfSpeedThenGlidesBack) {
    const Vec2 from = onCell();
    world->touchDown(from);
    world->touchMove(from + Vec2(20, 0));
    world->touchMove(from + Vec2(100, 0));
    EXPECT_TRUE(grid->isDragging());
    // Half of the whole 100 unit pull, including the first 20 that started the drag.
    EXPECT_FLOAT_EQ(grid->getOffset().x, 50);
    EXPECT_EQ(rec.scrollBegins, 1);
    ASSERT_EQ(rec.centres.size(), 4u);
    EXPECT_FLOAT_EQ(rec.centres[0].x, W / 2 + 50);
    // The finger stays put for sixty steps, so its earlier speed no longer counts at release.
    for (int i = 0; i < 60; ++i) {
        world->step();
    }
    world->touchUp(from + Vec2(100, 0));
    // The align is reported at release, not when the glide ends.
    EXPECT_EQ(rec.aligns, 1);
    // Part of the way back after three steps: it glides and does not jump.
    world->step(3);
    EXPECT_GT(grid->getOffset().x, 0);
    EXPECT_LT(grid->getOffset().x, 50);
    settle();
    EXPECT_FLOAT_EQ(grid->getOffset().x, 0);
    EXPECT_FLOAT_EQ(rec.centres[0].x, W / 2);
}

TEST_F(ScrollGridLayoutTest, ATapDuringAGlideRealignsInsteadOfClicking) {
    grid->scroll(2, true);
    world->step(4);
    // Without a glide in progress the tap would be an ordinary click and the checks below would
    // prove nothing.
    ASSERT_TRUE(grid->isAligning());
    world->tap(onCell());
    EXPECT_TRUE(rec.clicked.empty());
    // The animated scroll and the tap together give exactly one report.
    EXPECT_EQ(rec.aligns, 1);
    settle();
    EXPECT_TRUE(rec.clicked.empty());
    // At rest a tap clicks the cell under the finger.
    const int page = grid->getTargetScrollGrid();
    world->tap(onCell());
    ASSERT_EQ(rec.clicked.size(), 1u);
    EXPECT_EQ(rec.clicked[0], page);
}

TEST_F(ScrollGridLayoutTest, TapsClickOnlyCellsAndTouchesOutsideAreLeftToOthers) {
    world->tap(Vec2(10, kGridY + 10)); // in the spacing between two pages
    EXPECT_TRUE(rec.pressed.empty());
    EXPECT_TRUE(rec.clicked.empty());
    world->touchDown(Vec2(W / 2, kGridY - 5)); // below the layer: not claimed
    EXPECT_FALSE(grid->isTouching());
    world->touchUp(Vec2(W / 2, kGridY - 5));
    // The click goes to the cell under the lifted finger.
    world->touchDown(onCell());
    // Five units of movement still count as a tap.
    world->touchUp(onCell() + Vec2(5, 0));
    EXPECT_EQ(rec.pressed, std::vector<int>{0});
    EXPECT_EQ(rec.clicked, std::vector<int>{0});
    // The grid's top edge is at y 500, so 501 hits no cell and gives -1.
    EXPECT_EQ(grid->getItemAt(Vec2(W / 2, kGridY + kGridH + 1)), -1);
    EXPECT_EQ(grid->getItemAt(Vec2(W / 2, kGridY + 1)), 0);
}

TEST_F(ScrollGridLayoutTest, ACellDragIsReportedOncePerTouchWithOrWithoutScrolling) {
    for (bool scrolling : {true, false}) {
        // Assigning over the same object clears the records while the grid's delegate pointer
        // stays valid.
        rec = Recorder();
        grid->setScrollVar(scrolling, true);
        const Vec2 from = onCell();
        world->touchDown(from);
        // 19.2 units is too little to count as dragging the cell. The next move, to 24, is enough,
        // and the one after it must not report again.
        world->touchMove(from + Vec2(0, 0.04f * W));
        EXPECT_TRUE(rec.dragged.empty()) << scrolling;
        world->touchMove(from + Vec2(0, 0.05f * W));
        world->touchMove(from + Vec2(0.06f * W, 0.05f * W));
        world->touchUp(from + Vec2(0.06f * W, 0.05f * W));
        EXPECT_EQ(rec.dragged, std::vector<int>{0}) << scrolling;
        // With scrolling on, the flag is still set just after the finger lifts.
        EXPECT_EQ(grid->isDragging(), scrolling) << scrolling;
        settle();
        EXPECT_FLOAT_EQ(grid->getOffset().x, 0) << scrolling;
    }
}

TEST_F(ScrollGridLayoutTest, ATouchTakenAwayMidDragStillSettlesOnAPage) {
    const Vec2 from = onCell();
    world->touchDown(from);
    world->touchMove(from - Vec2(0.7f * W, 0));
    // The cancel goes straight to the dispatcher. At 336 units the grid is past halfway, so it
    // settles on page 1 as after a lift, but without a click.
    Director::getInstance()->getTouchDispatcher()->touchCancelled(0, from - Vec2(0.7f * W, 0));
    EXPECT_FALSE(grid->isTouching());
    settle();
    EXPECT_FLOAT_EQ(grid->getOffset().x, -W);
    EXPECT_TRUE(rec.clicked.empty());
}

TEST_F(ScrollGridLayoutTest, ScrollJumpsOrGlidesAndRelayoutReturnsToRest) {
    // Setting up the grid has already caused layouts, so the count starts afresh here.
    rec.layouts = 0;
    grid->scroll(2, false);
    // A jump lays the cells out at once, with no step of the world in between.
    EXPECT_EQ(rec.layouts, 1);
    EXPECT_FLOAT_EQ(grid->getOffset().x, -2 * W);
    EXPECT_EQ(grid->getTargetScrollGrid(), 2);
    grid->scroll(1, true);
    EXPECT_EQ(grid->getTargetScrollGrid(), 1);
    settle();
    EXPECT_FLOAT_EQ(grid->getOffset().x, -W);
    grid->relayout();
    EXPECT_FLOAT_EQ(grid->getOffset().x, 0);
    ASSERT_EQ(rec.centres.size(), 4u);
    EXPECT_FLOAT_EQ(rec.centres[3].x, W / 2 + 3 * W);
    EXPECT_FLOAT_EQ(rec.centres[3].y, kGridH / 2);
}

TEST_F(ScrollGridLayoutTest, WithoutADelegateItStillScrolls) {
    grid->setDelegate(nullptr);
    slowDrag(-0.6f * W);
    settle();
    EXPECT_FLOAT_EQ(grid->getOffset().x, -W);
}

TEST_F(ScrollGridLayoutTest, TheScrollBarFollowsTheOffset) {
    grid->setScrollBarVar(true, 10, 200);
    // One cell's share of the content, scaled to the 200 long track: 420 * 200 / 1860, about 45.2.
    EXPECT_FLOAT_EQ(grid->getScrollBarSize(), 420.0f * 200 / (4 * 420 + 3 * 60));
    grid->scroll(3, false);
    world->step();
    // On the last page the bar touches the end of its track: 210 - 45.2, about 164.8.
    EXPECT_FLOAT_EQ(rec.barPosition, 10 + 200 - grid->getScrollBarSize());
}

TEST_F(ScrollGridLayoutTest, AVerticalGridPagesAlongY) {
    grid->removeFromParent();
    grid = ScrollGridLayout::create();
    grid->setContentSize(Size(W, 400));
    grid->setPosition(0, kGridY);
    // Five rows of 360 with spacing 40 give a pitch of 400, equal to the grid's height. Vertical
    // offsets grow upwards, from 0 to 4 * 400 = 1600.
    grid->initGrid(5, 1, 1, 1, Vec2(0, 0), W, 360, 0, 40, 1);
    grid->setScrollVar(true, false);
    grid->setDelegate(&rec);
    scene->addChild(grid.get());
    world->step();
    const Vec2 from(W / 2, kGridY + 50);
    // 250 units upwards is more than half of 400, so the grid goes on to page 1.
    world->drag(from, from + Vec2(0, 250), 1.0);
    settle();
    EXPECT_FLOAT_EQ(grid->getOffset().y, 400);
    EXPECT_EQ(grid->getTargetScrollGrid(), 1);
    // The signs are the reverse of the horizontal grid's: here a negative offset lies before the
    // first page.
    EXPECT_EQ(grid->calBeyondScrollSize(Vec2(0, -30)), Vec2(0, -30));
    EXPECT_FLOAT_EQ(grid->calAlignedScrollPos(Vec2(0, 5000)).y, 1600);
}

} // namespace
