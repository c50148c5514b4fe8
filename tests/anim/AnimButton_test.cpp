// AnimButton and the button helpers: content and hit rectangles, hidden and disabled buttons, the
// click pulse, the hit test order and rectangle overlap.
#include "anim/AnimButton.h"
#include "app/Utils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The size is set by hand so that expected rectangles follow from w and h: a box of 100 by 50
// centred on its button spans (-50, -25) to (50, 25).
RefPtr<Node> box(float w, float h) {
    auto n = Sprite::create();
    n->setContentSize(Size(w, h));
    return n;
}

} // namespace

// A button cannot be pressed until it has content, and setContent enables it. The local rectangle
// is centred on the button, while getHitRect adds the positions up the tree: the button is at (100
// + 20, 50 + 30), so the corner is (120 - 50, 80 - 25) = (70, 55).
TEST(AnimButton, ContentGivesACentredHitRectInWorldSpace) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    auto button = AnimButton::create();
    button->setPosition(20, 30);
    parent->addChild(button);
    EXPECT_FALSE(button->isEnable());
    button->setContent(7, box(100, 50));
    EXPECT_EQ(button->getId(), 7);
    EXPECT_TRUE(button->isEnable());
    EXPECT_EQ(button->getChildrenCount(), 1u);
    EXPECT_EQ(button->getLocalHitRect(), Rect(-50, -25, 100, 50));
    EXPECT_EQ(button->getHitRect(), Rect(70, 55, 100, 50));

    // New content replaces the old.
    button->setContent(8, box(10, 10));
    EXPECT_EQ(button->getChildrenCount(), 1u);
    EXPECT_EQ(button->getLocalHitRect(), Rect(-5, -5, 10, 10));
    Director::resetForTesting();
}

TEST(AnimButton, ResizeHitRectKeepsTheCentre) {
    auto button = AnimButton::create();
    button->setHitRect(Rect(-50, -25, 100, 50));
    button->setEnable(true);
    button->resizeHitRect(1.2f);
    const Rect r = button->getLocalHitRect();
    EXPECT_FLOAT_EQ(r.origin.x, -60);
    EXPECT_FLOAT_EQ(r.origin.y, -30);
    EXPECT_FLOAT_EQ(r.size.width, 120);
    // The extra 20 of width and 10 of height are split evenly between both sides.
    EXPECT_FLOAT_EQ(r.size.height, 60);
    // Off-centre rectangles grow about their own centre.
    button->setHitRect(Rect(0, 0, 10, 20));
    button->resizeHitRect(0.5f);
    // The centre (5, 10) stays put while the size halves, so the corner moves to (2.5, 5). Scaling
    // about the button's origin would have left it at (0, 0).
    EXPECT_EQ(button->getLocalHitRect(), Rect(2.5f, 5, 5, 10));
}

TEST(AnimButton, HiddenOrDisabledButtonsAreNeverHit) {
    // The helpers take raw pointers that own nothing, so this second list keeps the buttons alive.
    std::vector<RefPtr<AnimButton>> owned;
    std::vector<AnimButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto b = AnimButton::create();
        b->setContent(i, box(40, 40)); // all at the origin, on top of one another
        owned.push_back(b);
        buttons.push_back(b.get());
    }
    EXPECT_EQ(Utils::hitTestButtons(Vec2(0, 0), buttons), 2); // the last one is on top
    buttons[2]->setVisible(false);
    EXPECT_EQ(buttons[2]->getHitRect(), Rect());
    EXPECT_EQ(Utils::hitTestButtons(Vec2(0, 0), buttons), 1);
    buttons[1]->setEnable(false);
    EXPECT_EQ(Utils::hitTestButtons(Vec2(0, 0), buttons), 0);
    buttons[0]->setEnable(false);
    // The empty rectangle of a disabled button sits at the origin, yet does not hold the origin.
    EXPECT_EQ(Utils::hitTestButtons(Vec2(0, 0), buttons), -1);
    // Edges count as inside, so a rectangle of no size would hold its own corner unless it is
    // ruled out. The plain hit test must do that too, not just the one for buttons.
    EXPECT_EQ(Utils::hitTest(Vec2(0, 0), {buttons[0]->getHitRect()}), -1);
}

// Despite the name, false leaves the buttons visible: they are dimmed and stop taking hits.
// Passing true restores both the opacity and the enabled state.
TEST(AnimButton, SetAllButtonsVisibleDimsAndDisables) {
    std::vector<RefPtr<AnimButton>> owned;
    std::vector<AnimButton*> buttons;
    for (int i = 0; i < 2; ++i) {
        auto b = AnimButton::create();
        b->setContent(i, box(40, 40));
        owned.push_back(b);
        buttons.push_back(b.get());
    }
    Utils::setAllButtonsVisible(false, buttons);
    for (AnimButton* b : buttons) {
        EXPECT_FALSE(b->isEnable());
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->getContent()->getOpacity(), 51); // 255 × 0.2
    }
    Utils::setAllButtonsVisible(true, buttons);
    EXPECT_TRUE(buttons[0]->isEnable());
    EXPECT_EQ(buttons[0]->getContent()->getOpacity(), 255);
}

// The click is driven by the running scene, so the button has to be in it for advance to move the
// pulse. Of the 0.2 s, the first half swells to 1.2 and the second returns. The peak is compared
// loosely because a step need not land on it; after 0.25 s the scale is back at exactly 1.
TEST(AnimButton, ClickSwellsAndReturns) {
    testsupport::TestWorld world;
    auto scene = Scene::create();
    world.runScene(scene);
    auto button = AnimButton::create();
    button->setContent(1, box(40, 40));
    scene->addChild(button);
    button->click(1.2f, 0.2f);
    world.advance(0.1);
    EXPECT_NEAR(button->getScaleX(), 1.2f, 0.01f);
    world.advance(0.15);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1);
    EXPECT_FALSE(button->getAnim()->isAnimating());
}

// The result is an index into the list, with later entries treated as lying on top. A miss and an
// empty list both give -1.
TEST(UtilsHitTest, LastContainingRectangleWins) {
    const std::vector<Rect> rects = {Rect(0, 0, 100, 100), Rect(50, 50, 100, 100), Rect(500, 500, 10, 10)};
    const struct {
        Vec2 p;
        int expected;
    } cases[] = {
        {{75, 75}, 1},   // in both: the higher index
        {{10, 10}, 0},   // only the first
        {{100, 100}, 1}, // edges count as inside
        {{300, 300}, -1}, {{505, 505}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::hitTest(c.p, rects), c.expected) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(Utils::hitTest(Vec2(), {}), -1);
}

// Both axes must overlap or touch. A right edge at 10 meets a left edge at 10, while a left edge
// at 11 leaves a gap; in the last case x overlaps but y spans -30 to -20.
TEST(UtilsHitTest, RectanglesIntersect) {
    EXPECT_TRUE(Utils::isRectIntersect(Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)));
    EXPECT_TRUE(Utils::isRectIntersect(Rect(0, 0, 10, 10), Rect(10, 0, 10, 10))); // touching edges
    EXPECT_FALSE(Utils::isRectIntersect(Rect(0, 0, 10, 10), Rect(11, 0, 10, 10)));
    EXPECT_FALSE(Utils::isRectIntersect(Rect(0, 0, 10, 10), Rect(0, -30, 10, 10)));
}
