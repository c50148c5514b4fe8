// The guide popups: steps shown and completed by panel, spot and drag, the hand's demonstration,
// screen mapping, and the challenge's one-page explanation.
#include "anim/AnimSprite.h"
#include "anim/AnimText.h"
#include "level/GuideContentProfile.h"
#include "level/GuideProfile.h"
#include "popups/PopupChallengeGuide.h"
#include "popups/PopupGuide.h"
#include "popups/PopupTestFixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// A guide of trigger 1 with the given step lines.
RefPtr<GuideProfile> makeGuide(const std::vector<std::string>& steps, int resumeAction = 0) {
    // GuideContent is taken from steps.size(), so the declared count agrees with the step lines
    // appended below; two steps give "GuideContent=2".
    std::vector<std::string> lines = {"GuideID=1", "GuideCondition=1", "GuideConditionParam=0",
                                      "GuideResumeAction=" + std::to_string(resumeAction),
                                      "GuideContent=" + std::to_string(steps.size())};
    lines.insert(lines.end(), steps.begin(), steps.end());
    RefPtr<GuideProfile> g = GuideProfile::create();
    g->parse(lines, 0);
    return g;
}

// Counts only direct children for which pick returns non-null. pick is a plain function pointer,
// so a lambda passed here must capture nothing.
int countChildren(Node* parent, Node* (*pick)(Node*)) {
    int n = 0;
    for (const auto& c : parent->getChildren()) {
        n += pick(c.get()) ? 1 : 0;
    }
    return n;
}

} // namespace

class PopupGuideTest : public PopupTest {
protected:
    // Takes the popup from creation to its first step on screen. Tests that need to look at the
    // time before that step must build the popup themselves.
    RefPtr<PopupGuide> open(const std::vector<std::string>& steps) {
        guide = makeGuide(steps);
        RefPtr<PopupGuide> popup = PopupGuide::create(scene.get(), 30, &listener, nullptr);
        EXPECT_TRUE(popup);
        EXPECT_EQ(scene->getChildByTag(PopupGuide::kTag), popup.get());
        EXPECT_FALSE(popup->isVisible());
        popup->setGuideProfile(guide.get());
        popup->show();
        // The first step is not yet up 0.3 s after show() but is by 0.65 s, so callers can check
        // it straight away.
        world->advance(0.65);
        return popup;
    }
    // Worked out afresh on each call because the panel moves between steps: a step with 0.3 puts
    // it at y 240, one with 0.7 at y 560.
    Vec2 panelCentre(PopupGuide* popup) const {
        const Rect r = popup->getPanel()->boundingBox();
        return Vec2(r.getMidX(), r.getMidY());
    }
    // Holds a reference for the whole test, since the popup is handed only a raw pointer.
    RefPtr<GuideProfile> guide;
};

// Both step lines end in action 0. Showing such a step still sends a command, but completing it
// sends none. The "$$" in the second text is expected as a line break in the label.
TEST_F(PopupGuideTest, StepsWithoutActionsReportOnlyTheirShowingAndTheLastTapCloses) {
    auto popup = open(
        {"0|全部消除！|0.5,600|null|0.3|0", "0|三个或更多同色泡泡$$连在一起就会消除！|0.5,150|null|0.7|0"});
    ASSERT_TRUE(popup->isStepShown());
    // Showing a step sends 4096 plus its action, so action 0 gives plain 4096.
    EXPECT_EQ(listener.commands, (std::vector<int>{4096}));
    EXPECT_EQ(popup->getLabel()->getString(), "全部消除！");
    // The fifth field of the step line is the panel's height as a fraction of the 800 high screen:
    // 0.3 gives y 240. The panel stays centred at x 240.
    EXPECT_EQ(popup->getPanel()->getPosition(), Vec2(240, 0.3f * 800));
    // A tap on the panel completes the step and shows the next one where it asks.
    world->tap(panelCentre(popup.get()));
    EXPECT_EQ(popup->getCurStepIndex(), 1);
    EXPECT_EQ(popup->getLabel()->getString(), "三个或更多同色泡泡\n连在一起就会消除！");
    EXPECT_EQ(popup->getPanel()->getPosition(), Vec2(240, 0.7f * 800));
    // The second 4096 comes from showing step 1. Completing step 0 added nothing in between.
    EXPECT_EQ(listener.commands, (std::vector<int>{4096, 4096}));
    // Taps elsewhere are swallowed and do nothing.
    world->tap(Vec2(20, 20));
    // The last step is showing here, so a stray tap that counted as completing it would have
    // closed the popup.
    EXPECT_TRUE(listener.dismissed.empty());
    world->tap(panelCentre(popup.get()));
    // Closing adds no command either; the listener learns of it through dismissed alone.
    EXPECT_EQ(listener.commands, (std::vector<int>{4096, 4096}));
    ASSERT_EQ(listener.dismissed.size(), 1u);
    EXPECT_FALSE(inScene(popup.get()));
    EXPECT_EQ(missingFrameLines(), 0);
}

// With a non-zero action the step is completed at its spot, and both the showing and the
// completion are reported. The panel is at 0.8 * 800 = 640, well clear of the spot at y 240.
TEST_F(PopupGuideTest, TapStepHighlightsItsSpotAndSendsItsAction) {
    // Sits below the popup at z 0 and counts the touches that get through to it.
    auto screen = CountingLayer::create(0);
    scene->addChild(screen, 0);
    auto popup = open({"0|全部消除！|0.25,0.5|null|0.8|205"});
    const Vec2 spot(120, 240); // both fractions are of the screen width
    // 0.25 * 480 = 120 and 0.5 * 480 = 240. Scaling the second value by the height would give 400
    // instead.
    EXPECT_EQ(popup->getActionPoint(), spot);
    ASSERT_TRUE(popup->getCircle()->isVisible());
    EXPECT_EQ(popup->getCircle()->getPosition(), spot);
    EXPECT_TRUE(popup->getPointer()->isVisible());
    // Showing gives 4096 + 205 = 4301; the completion further down gives 8192 + 205 = 8397. The
    // two bases let a listener tell the events apart for one action.
    EXPECT_EQ(listener.commands, (std::vector<int>{4096 + 205}));
    // The ring pulses and the pointer bobs above the spot.
    world->advance(0.5);
    EXPECT_LT(popup->getCircle()->getContent()->getOpacity(), 255);
    EXPECT_GT(popup->getPointer()->getPositionY(), spot.y);
    // A touch that begins on the ring but ends away from it does nothing.
    world->touchDown(spot);
    world->touchUp(Vec2(400, 100));
    // The one command is still the showing, so the popup wants both the press and the release at
    // the spot.
    EXPECT_EQ(listener.commands.size(), 1u);
    world->tap(spot);
    EXPECT_EQ(listener.commands, (std::vector<int>{4096 + 205, 8192 + 205}));
    EXPECT_EQ(listener.dismissed.size(), 1u);
    // Neither the abandoned touch nor the completing tap reached the layer below, even though the
    // second one closed the popup.
    EXPECT_EQ(screen->began, 0);
}

// Repeats the steps of open() by hand, because the clock has to stop before the first step
// appears.
TEST_F(PopupGuideTest, TouchesBeforeTheFirstStepShowsDoNothing) {
    guide = makeGuide({"0|全部消除！|0.5,0.5|null|0.5|3"});
    auto popup = PopupGuide::create(scene.get(), 30, &listener, nullptr);
    popup->setGuideProfile(guide.get());
    popup->show();
    world->advance(0.3);
    // The panel will be centred here, at 0.5 * 800 = 400, so the tap is ignored for being early
    // and not for missing.
    world->tap(Vec2(240, 400));
    EXPECT_TRUE(listener.commands.empty());
    // Brings the total to 0.65 s, the same wait as in open(). The early tap has neither hurried
    // nor skipped the step.
    world->advance(0.35);
    EXPECT_EQ(listener.commands, (std::vector<int>{4096 + 3}));
    // Indexes outside the steps show nothing.
    popup->showGuide(1);
    popup->showGuide(-1);
    EXPECT_EQ(listener.commands.size(), 1u);
    // The guide has one step, so 1 is the first index past the end. A refused index must also
    // leave the current step as it was.
    EXPECT_EQ(popup->getCurStepIndex(), 0);
}

// Values from 0 to 1 are fractions of the screen side, with 1 the full side. Larger values are
// taken as they are, so 300 stays 300. Negative values count back from the far edge: -100 gives
// 800 - 100 = 700, and -0.5 gives 480 - 0.5 = 479.5, not half the width.
TEST_F(PopupGuideTest, ScreenCoordinatesOfPanelPositions) {
    auto popup = PopupGuide::create(scene.get(), 30, &listener, nullptr);
    const struct {
        float v;
        bool horizontal;
        float expected;
    } cases[] = {{0.5f, true, 240},  {0.5f, false, 400},    {1, false, 800},  {0, true, 0},
                 {-100, false, 700}, {-0.5f, true, 479.5f}, {300, false, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_FLOAT_EQ(popup->mapGuideCoorToScreen(c.v, c.horizontal), c.expected);
    }
}

// Kind 5 steps show a hand acting out the gesture in place of the ring. The checks walk through
// one full cycle and into the next, so the advances add up and changing one shifts all the later
// ones.
TEST_F(PopupGuideTest, HandStepPlaysItsDemonstrationAndIsReplacedByTheNextStep) {
    auto popup = open({"5|按住屏幕拖动来瞄准，|0.5,0.5|null|0.62|0",
                       "5|松开手指就能发射泡泡！|0.5,0.5|null|0.62|0", "0|全部消除！|0.5,0.5|null|0.62|0"});
    ASSERT_NE(popup->getHand(), nullptr);
    // The hand exists as soon as the step shows but stays hidden until its press begins.
    EXPECT_FALSE(popup->getHand()->isVisible());
    EXPECT_FALSE(popup->getCircle()->isVisible());
    // The two arrows mirror each other, one for each direction of the drag.
    EXPECT_FALSE(popup->getArrow(0)->isFlipX());
    EXPECT_TRUE(popup->getArrow(1)->isFlipX());
    const Vec2 home = popup->getHandHome();
    EXPECT_EQ(home, Vec2(240, 288));
    world->advance(0.55); // the press begins 0.5 s after the step
    EXPECT_TRUE(popup->getHand()->isVisible());
    EXPECT_FALSE(popup->isHandDown());
    world->advance(0.6); // then the drag
    EXPECT_TRUE(popup->isHandDown());
    EXPECT_TRUE(popup->getArrow(0)->isVisible());
    world->advance(0.6);
    // The hand is half-way along its stroke and its touch ring follows it.
    EXPECT_GT(popup->getHand()->getPositionX(), home.x + 50);
    // (it takes the hand's place of the frame before)
    EXPECT_LT(popup->getHandCircle()->getPosition().distance(popup->getHand()->getPosition()), 8);
    world->advance(1.0); // released
    EXPECT_FALSE(popup->isHandDown());
    world->advance(0.5);
    EXPECT_FALSE(popup->getHand()->isVisible());
    EXPECT_FALSE(popup->getArrow(1)->isVisible());
    world->advance(0.5); // and pressed again
    EXPECT_TRUE(popup->getHand()->isVisible());

    // A tap on the panel completes a hand step too; the next hand step brings its own hand, once.
    auto isSprite = [](Node* n) -> Node* { return dynamic_cast<AnimSprite*>(n); };
    // Taken while the first hand step is showing, as the base for the two counts below.
    const int sprites = countChildren(popup.get(), isSprite);
    world->tap(panelCentre(popup.get()));
    EXPECT_EQ(popup->getCurStepIndex(), 1);
    // An unchanged count shows that the first hand's sprites were removed when the second's were
    // added. Leftovers would raise it.
    EXPECT_EQ(countChildren(popup.get(), isSprite), sprites);
    world->tap(panelCentre(popup.get()));
    EXPECT_EQ(popup->getHand(), nullptr);
    // Moving to a step without a hand leaves four sprites fewer, and getHand() returns null
    // instead of a stale pointer.
    EXPECT_EQ(countChildren(popup.get(), isSprite), sprites - 4);
    EXPECT_TRUE(popup->getCircle()->isVisible());
    EXPECT_EQ(missingFrameLines(), 0);
}

// This popup puts both steps on a single page: the first step's text becomes the title and the
// second's the body.
TEST_F(PopupTest, ChallengeGuideShowsItsTwoTextsAndClosesOnStart) {
    auto screen = CountingLayer::create(0);
    scene->addChild(screen, 0);
    RefPtr<GuideProfile> g =
        makeGuide({"0|每日挑战$$一轮接一轮|0.5,0.5|null|0.5|0", "0|每天可以挑战2次哦！|0.5,0.5|null|0.5|0"});
    auto popup = PopupChallengeGuide::create(scene.get(), 30, &listener);
    ASSERT_TRUE(popup);
    EXPECT_EQ(scene->getChildByTag(PopupChallengeGuide::kTag), popup.get());
    popup->setGuideProfile(g.get());
    popup->show();
    EXPECT_EQ(popup->getTitleLabel()->getString(), "每日挑战\n一轮接一轮");
    EXPECT_EQ(popup->getTextLabel()->getString(), "每天可以挑战2次哦！");
    // The texts are already set while the popup is still below the screen. It then slides up to y
    // 0 within 0.6 s.
    EXPECT_LT(popup->getPositionY(), -700);
    world->advance(0.6);
    EXPECT_NEAR(popup->getPositionY(), 0, 0.01);
    world->tap(Vec2(20, 20));
    EXPECT_TRUE(listener.dismissed.empty());
    tapButton(popup->getButtonById(PopupChallengeGuide::kStartButtonId));
    ASSERT_EQ(listener.dismissed.size(), 1u);
    // Unlike the step-by-step guide, this popup reports no showing or completion, only its
    // dismissal.
    EXPECT_TRUE(listener.commands.empty());
    EXPECT_FALSE(inScene(popup.get()));
    EXPECT_EQ(screen->began, 0);
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupTest, GuidePictures) {
    const std::string dir = testsupport::makeTempDir("popup_guide_pictures");
    RefPtr<GuideProfile> g =
        makeGuide({"0|每日挑战$$一轮接一轮，泡泡用完才结束！|0.5,0.5|null|0.5|0",
                   "0|每消除80行奖励1个炸弹泡泡$$每天可以挑战2次哦！|0.5,0.5|null|0.5|0"});
    auto popup = PopupChallengeGuide::create(scene.get(), 30, &listener);
    popup->setGuideProfile(g.get());
    popup->show();
    world->advance(0.6);
    // Checks only that the picture could be written; its content is not compared with anything.
    ASSERT_TRUE(world->screenshot(dir + "/challenge_guide.png"));
    // The start button is drawn where it is tapped.
    world->draw();
    // A non-zero alpha shows that something is drawn at the button's centre, not what it looks
    // like.
    EXPECT_GT(testsupport::alpha(
                  world->pixelAtWorld(centreOf(popup->getButtonById(PopupChallengeGuide::kStartButtonId)))),
              0);
    EXPECT_EQ(missingFrameLines(), 0);
}
