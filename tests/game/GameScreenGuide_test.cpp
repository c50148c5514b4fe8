// The game's guides: a lesson at the level start pauses play, the hand lesson aims and shoots with the
// player's finger, a step's aim-and-shoot action fires at its spot, and guides raised by the cannon.
#include "GameScreenTestFixture.h"

#include "anim/AnimSprite.h"
#include "level/GuideContentProfile.h"
#include "level/GuideProfile.h"
#include "popups/PopupChallengeGuide.h"
#include "popups/PopupGuide.h"

using namespace engine;

namespace {

const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n"
                          "1 1 2 2 3 3 4 4 5 5\n"
                          "6 6 5 5 4 4 3 3 2 2 1\n";

std::string guideSection(int condition, int param, int resume, const std::vector<std::string>& steps) {
    std::string s = "GuideID=1\nGuideCondition=" + std::to_string(condition) +
                    "\nGuideConditionParam=" + std::to_string(param) +
                    "\nGuideResumeAction=" + std::to_string(resume) +
                    "\nGuideContent=" + std::to_string(steps.size()) + "\n";
    for (const std::string& step : steps) {
        s += step + "\n";
    }
    return s;
}

float angleTo(Cannon* cannon, Vec2 p) {
    return Utils::dirToAngle(p - cannon->getPosition());
}

} // namespace

class GameScreenGuideTest : public GameScreenTest {
protected:
    PopupGuide* guide() const { return dynamic_cast<PopupGuide*>(scene->getChildByTag(KGameTagPopupGuide)); }
    Vec2 panelCentre() const {
        const Rect r = guide()->getPanel()->boundingBox();
        return Vec2(r.getMidX(), r.getMidY());
    }
};

TEST_F(GameScreenGuideTest, HandLessonAtTheStartPausesPlayAndShootsWithTheFinger) {
    buildAndPlay(makeLevel(kRows, guideSection(1, 0, 1,
                                               {"5|按住屏幕拖动来瞄准，|0.5,0.55|null|0.62|0",
                                                "0|三个或更多同色泡泡|0.5,10002|bubble_red|0.62|0"})));
    ASSERT_NE(guide(), nullptr);
    EXPECT_TRUE(guide()->isVisible());
    EXPECT_FALSE(screen->isRunning()) << "the lesson pauses play";
    EXPECT_TRUE(screen->getProfile()->getGuides().front()->isTriggered());
    Cannon* cannon = screen->getCannon();

    // While the hand drags, the barrel follows it.
    world->advance(1.0);
    ASSERT_TRUE(guide()->isHandDown());
    EXPECT_NE(cannon->getBarrelAngle(), 90);
    // (the hand of the frame before)
    EXPECT_NEAR(cannon->getBarrelAngle(), angleTo(cannon, guide()->getHand()->getPosition()), 2);

    // From the player's first touch on, the barrel follows the finger, and lifting it fires.
    const int shotsBefore = screen->getProfile()->getRemainBubbleCount();
    const Vec2 release(330, 420);
    world->touchDown(Vec2(150, 300));
    world->touchMove(release);
    world->advance(0.5);
    EXPECT_NEAR(cannon->getBarrelAngle(), angleTo(cannon, release), 0.01);
    world->touchUp(release);
    world->step();
    ASSERT_NE(screen->getChildByTag(KGameTagShootBubble), nullptr);
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), shotsBefore - 1);
    EXPECT_EQ(guide()->getCurStepIndex(), 1);
    EXPECT_EQ(guide()->getHand(), nullptr);

    // The last step closes on a panel tap and play goes on: the shot lands.
    world->advance(0.7);
    world->tap(panelCentre());
    EXPECT_EQ(guide(), nullptr);
    EXPECT_TRUE(screen->isRunning());
    world->advance(2.0);
    EXPECT_EQ(screen->getChildByTag(KGameTagShootBubble), nullptr);
    EXPECT_EQ(screen->getStatus() & 0xFF00, KGameStatusPlay);
}

TEST_F(GameScreenGuideTest, HandLessonReleaseTheGameWouldNotAimAtFiresNothing) {
    buildAndPlay(makeLevel(kRows, guideSection(1, 0, 1, {"5|按住屏幕拖动来瞄准，|0.5,0.55|null|0.62|0"})));
    ASSERT_NE(guide(), nullptr);
    world->advance(0.2);
    // Released below the aiming line: no shot, and the lesson stays for another try.
    world->drag(Vec2(300, 300), Vec2(400, 100), 0.2);
    EXPECT_EQ(screen->getChildByTag(KGameTagShootBubble), nullptr);
    ASSERT_NE(guide(), nullptr);
    world->drag(Vec2(300, 300), Vec2(200, 500), 0.2);
    EXPECT_NE(screen->getChildByTag(KGameTagShootBubble), nullptr);
    EXPECT_EQ(guide(), nullptr);
    EXPECT_TRUE(screen->isRunning());
}

TEST_F(GameScreenGuideTest, AimAndShootStepFiresAtItsSpotOnlyWhenTheGameCouldAimThere) {
    const struct {
        const char* pos;
        bool shoots;
    } cases[] = {
        {"0.3,10001", true}, // a column fraction and grid row 1
        {"0.01,0.2", false}, // below the aiming line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        TearDown();
        SetUp();
        buildAndPlay(makeLevel(
            kRows, guideSection(1, 0, 0, {std::string("0|全部消除！|") + c.pos + "|null|0.8|205"})));
        ASSERT_NE(guide(), nullptr);
        EXPECT_TRUE(screen->isRunning()) << "a guide without a resume action leaves play running";
        Cannon* cannon = screen->getCannon();
        const Vec2 spot = guide()->getActionPoint();
        const float target = angleTo(cannon, spot);
        // Shown: the barrel swings towards the spot (the aim-only action).
        world->advance(0.5);
        if (c.shoots) {
            EXPECT_NEAR(cannon->getBarrelAngle(), target, 0.5);
        } else {
            EXPECT_EQ(cannon->getBarrelAngle(), 90);
        }
        const int shotsBefore = screen->getProfile()->getRemainBubbleCount();
        world->tap(spot);
        EXPECT_EQ(guide(), nullptr);
        EXPECT_EQ(screen->getChildByTag(KGameTagShootBubble) != nullptr, c.shoots);
        EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), shotsBefore - (c.shoots ? 1 : 0));
        if (c.shoots) {
            EXPECT_FLOAT_EQ(cannon->getBarrelAngle(), target);
        }
    }
}

TEST_F(GameScreenGuideTest, ReloadGuideOpensWhenTheCannonIsReadyAndWaitsForItsShot) {
    // Condition 2 with parameter 2: the cannon ready with the third shot of the list.
    buildAndPlay(makeLevel(kRows, guideSection(2, 2, 0, {"0|全部消除！|0.5,0.5|null|0.5|0"})));
    EXPECT_EQ(guide(), nullptr);
    for (int shot = 0; shot < 2; ++shot) {
        ASSERT_EQ(guide(), nullptr) << shot;
        ASSERT_TRUE(screen->onMenuCommand(202));
        world->advance(2.5);
    }
    ASSERT_EQ(screen->getProfile()->getCurShootBubbleIdx(), 2);
    ASSERT_NE(guide(), nullptr);
    EXPECT_TRUE(guide()->isVisible());
    EXPECT_TRUE(screen->isRunning());
}

TEST_F(GameScreenGuideTest, ChallengeGuideTakesTheFirstStartGuide) {
    build(makeLevel(kRows, guideSection(1, 0, 1,
                                        {"0|每日挑战$$一轮接一轮|0.5,0.5|null|0.5|0",
                                         "0|每天可以挑战2次哦！|0.5,0.5|null|0.5|0"})));
    screen->showChallengeGuide();
    auto* popup = dynamic_cast<PopupChallengeGuide*>(scene->getChildByTag(KGameTagPopupChallengeGuide));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getTitleLabel()->getString(), "每日挑战\n一轮接一轮");
    // The guide is used up: asking again opens nothing more.
    popup->dismiss();
    screen->showChallengeGuide();
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupChallengeGuide), nullptr);
}

TEST_F(GameScreenGuideTest, HostStartedChallengePreparesNoStartLessonThatWouldSwallowTouches) {
    buildPlaying(makeLevel(kRows, guideSection(1, 0, 1, {"0|全部消除！|0.5,0.5|null|0.5|0"})),
                 GameData::instance()->getCMChallengeLevelInfo());
    ASSERT_EQ(record->getMode(), 2);
    enterPlay();
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupGuide), nullptr);
    // The player's drag reaches the game and shoots.
    world->drag(Vec2(240, 300), Vec2(200, 500), 0.2);
    EXPECT_NE(screen->getChildByTag(KGameTagShootBubble), nullptr);
}

// The drum's news has served once its guide has opened, or when no guide waits for the drum; while another
// lesson is in the way, the drum guide waits and wants to hear again.
TEST_F(GameScreenGuideTest, DrumNewsServesOnceItsGuideOpensOrNoneWaits) {
    buildAndPlay(makeLevel(kRows));
    EXPECT_TRUE(screen->onDrumShown()) << "no drum guide in the level";

    useWindow(480, 800);
    buildAndPlay(makeLevel(kRows, guideSection(4, 0, 0, {"0|敲击咚咚鼓！|0.5,0.5|null|0.5|0"})));
    auto other = PopupGuide::create(scene.get(), 30, screen, screen->getBubbleGroup());
    EXPECT_FALSE(screen->onDrumShown()) << "another lesson is up: the drum guide waits";
    other->dismiss();
    EXPECT_TRUE(screen->onDrumShown()) << "its guide opened";
    ASSERT_NE(guide(), nullptr);
    EXPECT_TRUE(guide()->isVisible());
}
