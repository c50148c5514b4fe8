// TouchGestureDetector: the start distance and axis lock, the window of eight moves, the slow finish.
#include "anim/TouchGestureDetector.h"

#include <gtest/gtest.h>

using engine::Vec2;

TEST(TouchGestureDetector, ShortMovesDoNotStartTheDragThenTheAxisLocksOnce) {
    auto g = TouchGestureDetector::create();
    g->beginGesture(Vec2(100, 100));
    g->recordGesture(Vec2(105, 103)); // 5.83 from the start: not yet a drag
    EXPECT_TRUE(g->getRecordPath().empty());
    EXPECT_EQ(g->getFlyGestureIntense(), Vec2());
    g->recordGesture(Vec2(107, 103)); // 7.6 from the start
    EXPECT_EQ(g->getLockedAxis(), Vec2(1, 0));
    EXPECT_EQ(g->getRecordPath(), std::vector<Vec2>{Vec2(107, 103)});
    // A later sideways move keeps the axis; only the x part counts.
    g->recordGesture(Vec2(110, 160));
    EXPECT_EQ(g->getLockedAxis(), Vec2(1, 0));
    EXPECT_FLOAT_EQ(g->getFlyGestureIntense().x, (7 + 3) / 2.0f);
    EXPECT_EQ(g->getFlyGestureIntense().y, 0);
}

TEST(TouchGestureDetector, AxisAndSignOfTheFirstMove) {
    const struct {
        Vec2 move;
        Vec2 axis;
    } cases[] = {
        {{10, 0}, {1, 0}},   {{-10, 0}, {-1, 0}}, {{0, 10}, {0, 1}},
        {{0, -10}, {0, -1}}, {{7, -7}, {1, 0}}, // a tie goes to x
        {{-3, -9}, {0, -1}},
    };
    for (const auto& c : cases) {
        auto g = TouchGestureDetector::create();
        g->beginGesture(Vec2(50, 50));
        g->recordGesture(Vec2(50, 50) + c.move);
        EXPECT_EQ(g->getLockedAxis(), c.axis) << c.move.x << "," << c.move.y;
    }
}

TEST(TouchGestureDetector, VerticalDragDownGivesANegativeY) {
    auto g = TouchGestureDetector::create();
    g->beginGesture(Vec2(0, 500));
    for (int i = 1; i <= 4; ++i) {
        g->recordGesture(Vec2(3.0f * i, 500 - 20.0f * i));
    }
    EXPECT_EQ(g->getFlyGestureIntense(), Vec2(0, -20));
}

TEST(TouchGestureDetector, SlowLastTwoMovesCancelTheFling) {
    // Fast moves of 30; the mean with the tail decides what "slow" means (below 0.6 of it).
    const struct {
        std::vector<float> steps;
        float expected;
    } cases[] = {
        {{30, 30, 30, 30}, 30},
        {{30, 30, 30, 30, 5, 5}, 0},              // two slow moves at the end: the finger had stopped
        {{30, 30, 30, 30, 5}, 25},                // one slow move is not enough
        {{30, 30, 30, 30, 5, 5, 30}, 160 / 7.0f}, // speeding up again before lifting
        {{30}, 30},                               // a single move is never judged slow
    };
    for (const auto& c : cases) {
        auto g = TouchGestureDetector::create();
        g->beginGesture(Vec2());
        float x = 0;
        for (float s : c.steps) {
            x += s;
            g->recordGesture(Vec2(x, 0));
        }
        EXPECT_FLOAT_EQ(g->getFlyGestureIntense().x, c.expected) << c.steps.size() << " moves";
    }
}

TEST(TouchGestureDetector, OnlyTheLastEightMovesCount) {
    auto g = TouchGestureDetector::create();
    g->beginGesture(Vec2());
    float x = 0;
    // Two big moves, then eight of 10: the big ones have left the window.
    for (float s : {100.0f, 100.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f}) {
        x += s;
        g->recordGesture(Vec2(x, 0));
    }
    EXPECT_EQ(g->getRecordPath().size(), 8u);
    EXPECT_EQ(g->getRecordPath().front(), Vec2(210, 0));
    EXPECT_FLOAT_EQ(g->getFlyGestureIntense().x, 10);
}

TEST(TouchGestureDetector, NothingWithoutAGestureOrAfterReset) {
    auto g = TouchGestureDetector::create();
    g->recordGesture(Vec2(100, 0));
    EXPECT_TRUE(g->getRecordPath().empty());
    EXPECT_EQ(g->getFlyGestureIntense(), Vec2());

    g->beginGesture(Vec2());
    g->recordGesture(Vec2(50, 0));
    g->reset();
    EXPECT_EQ(g->getFlyGestureIntense(), Vec2());
    EXPECT_EQ(g->getLockedAxis(), Vec2());
    // A new gesture starts clean from its own point.
    g->beginGesture(Vec2(200, 200));
    g->recordGesture(Vec2(200, 170));
    EXPECT_EQ(g->getFlyGestureIntense(), Vec2(0, -30));
}
