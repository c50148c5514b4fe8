// The story screen: the strip each story builds, the timed reveal, dragging past either end, flings, the
// close button and its one switch, a second finger, the atlas given back, and pictures at two sizes.
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "screens/MenuTestFixture.h"
#include "screens/StoryScreen.h"

using namespace engine;

namespace {

class StoryScreenTest : public MenuTest {
protected:
    StoryScreen* open(int story, int returnArg = 0, double settle = 0) {
        auto scene = StoryScreen::createScrene(story, returnArg);
        StoryScreen* screen = nullptr;
        for (const auto& child : scene->getChildren()) {
            screen = screen ? screen : dynamic_cast<StoryScreen*>(child.get());
        }
        world->runScene(scene.get());
        world->advance(settle);
        return screen;
    }
    // Long enough for every panel of any story to have come in.
    static constexpr double kWholeReveal = 9.0;
    float H() const { return Utils::getScreenBounds().size.height; }
    float W() const { return Utils::getScreenAdaptSize(); }
    Vec2 middle() const { return Vec2(W() / 2, H() / 2); }
};

TEST_F(StoryScreenTest, EachStoryBuildsItsPanelsAsOneStripFromTheTopOfTheScreen) {
    struct Case {
        int story;
        const char* firstFrame;
        int panels;
    };
    const Case cases[] = {{1, "story_begin_01", 5},
                          {2, "story_stage2_01", 4},
                          {3, "story_stage3_01", 5},
                          {4, "story_end_01", 5}};
    for (const auto& size : {std::pair<int, int>(480, 800), std::pair<int, int>(768, 1024)}) {
        makeWorld(size.first, size.second, static_cast<float>(size.first), static_cast<float>(size.second));
        const float scale = std::max(1.0f, W() / 480);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "story " << c.story << " at " << size.first);
            StoryScreen* s = open(c.story, 0, 0.1);
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->getPanelCount(), c.panels);
            ASSERT_EQ(s->getPanels().size(), static_cast<std::size_t>(c.panels));
            EXPECT_EQ(s->loadComicFrameName(1), c.firstFrame);
            Node* strip = s->getComicLayer();
            float sum = 0;
            float lastBottom = strip->getContentSize().height;
            for (int k = 1; k <= c.panels; ++k) {
                Sprite* panel = s->getPanels()[static_cast<std::size_t>(c.panels - k)];
                EXPECT_EQ(panel, s->getPanel(k));
                EXPECT_EQ(panel->displayFrame(),
                          SpriteFrameCache::getInstance()->spriteFrameByName(s->loadComicFrameName(k)));
                EXPECT_EQ(panel->getParent(), strip);
                EXPECT_EQ(panel->getOpacity(), 0) << "panel " << k << " is shown before its turn";
                const float h = panel->getContentSize().height * scale;
                EXPECT_NEAR(s->getComicHeight(panel, k), h - StoryScreen::comicOverlap(c.story, k) * scale,
                            1e-3);
                // Its top slides under the panel above by the overlap, and it is drawn under that one.
                const float top = panel->getPositionY() + h;
                EXPECT_NEAR(top - lastBottom, StoryScreen::comicOverlap(c.story, k) * scale, 1e-3);
                if (k > 1) {
                    EXPECT_LT(panel->getZOrder(), s->getPanel(k - 1)->getZOrder());
                }
                lastBottom = panel->getPositionY();
                sum += s->getComicHeight(panel, k);
            }
            EXPECT_NEAR(lastBottom, 0, 1e-3);
            EXPECT_NEAR(strip->getContentSize().height, sum, 1e-3);
            EXPECT_NEAR(strip->getPositionY() + strip->getContentSize().height, H(), 1e-3);
            const Rect close = s->getCloseButton()->getHitRect();
            EXPECT_GT(close.size.width, 40 * scale);
            EXPECT_GT(close.getMinX(), 0.8f * W());
            EXPECT_LE(close.getMaxY(), H() + 1);
            EXPECT_GT(close.getMinY(), H() - 0.2f * W());
        }
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(StoryScreenTest, PanelsFadeInOneAfterAnotherAndTheStripRisesAsItOutgrowsTheScreen) {
    for (int story = 1; story <= StoryScreen::kStoryCount; ++story) {
        SCOPED_TRACE(story);
        makeWorld(480, 800, 480, 800);
        StoryScreen* s = open(story);
        Node* strip = s->getComicLayer();
        const float startY = strip->getPositionY();
        world->advance(0.35);
        EXPECT_EQ(s->getNextPanel(), 1);
        world->advance(0.1); // the first panel's turn at 0.4 s
        EXPECT_EQ(s->getNextPanel(), 2);
        world->advance(1.0);
        EXPECT_EQ(s->getPanel(1)->getOpacity(), 255);
        EXPECT_EQ(s->getPanel(2)->getOpacity(), 0); // its turn came at 1.0 s, shown from 2.0 s
        world->advance(1.6);
        EXPECT_EQ(s->getPanel(2)->getOpacity(), 255);
        EXPECT_FLOAT_EQ(strip->getPositionY(), startY); // two panels fit on the screen

        // The first panel that does not fit: its turn comes at 0.4 + 0.6 (k - 1) s, and k - 1 s later the
        // strip rises by the overflow over 1 s while the panel fades in.
        int k = 1;
        float grown = 0;
        while (k <= s->getPanelCount() && (grown += s->getComicHeight(s->getPanel(k), k)) < H()) {
            ++k;
        }
        ASSERT_LE(k, s->getPanelCount());
        const double rise = 0.4 + 0.6 * (k - 1) + (k - 1);
        world->advance(rise - 3.05 - 0.05); // 3.05 s have passed
        EXPECT_FLOAT_EQ(strip->getPositionY(), startY);
        EXPECT_EQ(s->getPanel(k)->getOpacity(), 0);
        world->advance(1.15);
        EXPECT_NEAR(strip->getPositionY(), startY + (grown - H()), 1e-2);
        EXPECT_EQ(s->getPanel(k)->getOpacity(), 255);

        world->advance(kWholeReveal);
        EXPECT_EQ(s->getNextPanel(), s->getPanelCount() + 1);
        for (int k = 1; k <= s->getPanelCount(); ++k) {
            EXPECT_EQ(s->getPanel(k)->getOpacity(), 255) << "panel " << k;
        }
        // Every overflow was scrolled away: the last panel ends at the screen's bottom.
        EXPECT_NEAR(strip->getPositionY(), 0, 1e-2);
        EXPECT_FLOAT_EQ(s->getStripHeight(), H());
    }
}

TEST_F(StoryScreenTest, TheTargetFollowsTheFingerInsideAndHalfOfItPastEitherEnd) {
    StoryScreen* s = open(1);
    const float top = s->getStripTopY();
    ASSERT_LT(top, -100); // a strip longer than the screen
    struct Case {
        float base, delta;
        bool dragging;
        float target;
    };
    const Case cases[] = {
        {top, 50, true, top + 50},   {top, 50, false, top + 50}, // inside: exactly the finger
        {-20, 60, true, -20 + 30},   {-20, 60, false, 0},        // past the end
        {top, -80, true, top - 40},  {top, -80, false, top},     // past the top
        {top + 10, -10, false, top}, {0, 0, false, 0},           // at the ends
        {-1, -2000, false, top},     {top, 5000, false, 0},      // flung far past
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " + " << c.delta << (c.dragging ? " dragging" : ""));
        const Vec2 t = s->calComicTargetScrollPos(Vec2(7, c.base), Vec2(3, c.delta), c.dragging);
        EXPECT_FLOAT_EQ(t.x, 7);
        EXPECT_NEAR(t.y, c.target, 1e-3);
    }
}

TEST_F(StoryScreenTest, PulledPastAnEndTheStripMovesByHalfTheFingerAndSpringsBack) {
    StoryScreen* s = open(3, 0, kWholeReveal);
    Node* strip = s->getComicLayer();
    ASSERT_NEAR(strip->getPositionY(), 0, 1e-2);
    world->touchDown(middle());
    world->advance(0.1);
    EXPECT_TRUE(s->isDragging());
    // Past the end, slowly, so nothing is flung.
    for (int i = 1; i <= 20; ++i) {
        world->touchMove(middle() + Vec2(0, 5.0f * i));
        world->step();
    }
    world->advance(0.5);
    EXPECT_NEAR(strip->getPositionY(), 50, 1.0);
    world->touchUp(middle() + Vec2(0, 100));
    world->advance(2.0);
    EXPECT_FLOAT_EQ(strip->getPositionY(), 0);
    EXPECT_FALSE(s->isDragging());

    // Back to its top, then pulled further down.
    strip->setPositionY(s->getStripTopY());
    world->touchDown(middle());
    for (int i = 1; i <= 20; ++i) {
        world->touchMove(middle() - Vec2(0, 4.0f * i));
        world->step();
    }
    world->advance(0.5);
    EXPECT_NEAR(strip->getPositionY(), s->getStripTopY() - 40, 1.0);
    world->touchUp(middle() - Vec2(0, 80));
    world->advance(2.0);
    EXPECT_FLOAT_EQ(strip->getPositionY(), s->getStripTopY());
}

TEST_F(StoryScreenTest, AFlickThrowsTheStripOnButAFingerThatSlowedOrRestedDoesNot) {
    StoryScreen* s = open(1, 0, kWholeReveal);
    Node* strip = s->getComicLayer();
    const Vec2 from = middle() + Vec2(0, 150);
    struct Case {
        const char* name;
        bool crawlAtTheEnd; // two last moves of 1 unit each
        double restBeforeLift;
        bool thrown;
    };
    const Case cases[] = {
        {"fast to the end", false, 0, true},
        {"slowed by two moves", true, 0, false},
        {"fast, then held still", false, 0.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strip->setPositionY(s->getStripTopY());
        world->touchDown(from);
        for (int i = 1; i <= 6; ++i) {
            world->touchMove(from + Vec2(0, 10.0f * i));
            world->step();
        }
        if (c.crawlAtTheEnd) {
            world->touchMove(from + Vec2(0, 61));
            world->step();
            world->touchMove(from + Vec2(0, 62));
            world->step();
        }
        world->advance(c.restBeforeLift);
        world->touchUp(from + Vec2(0, 62));
        const float released = strip->getPositionY();
        world->advance(2.0);
        if (c.thrown) {
            // On by ten times the finger's speed per move.
            EXPECT_GT(strip->getPositionY(), released + 60);
        } else {
            EXPECT_FLOAT_EQ(strip->getPositionY(), released);
        }
    }
}

TEST_F(StoryScreenTest, TheCloseButtonLeavesForTheLevelSelectionOnceOnlyWhenReleasedOnIt) {
    const int arg = ScreenFlow::packLevelArg(1, 0, KLevelArgFromGame);
    StoryScreen* s = open(2, arg, 1.0);
    AnimButton* close = s->getCloseButton();
    Scene* story = running();

    world->touchDown(centreOf(close));
    world->touchMove(middle());
    world->touchUp(middle());
    world->advance(1.0);
    EXPECT_EQ(running(), story);
    EXPECT_EQ(s->getNextScreen(), -1);
    EXPECT_FALSE(s->isDragging()); // a press that began on the button never drags the strip

    tapButton(close);
    EXPECT_EQ(s->getNextScreen(), KScreenIdSelectLevel);
    tapButton(close); // again, during the fade
    world->advance(0.25);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->getTargetId(), KScreenIdSelectLevel);
    EXPECT_EQ(loading()->getTargetArg(), arg);
    LoadingScreen* first = loading();
    world->advance(0.3);
    EXPECT_EQ(loading(), first);
    world->advance(1.0);
    ASSERT_NE(running(), nullptr);
    EXPECT_NE(running()->getChildByTag(KScreenTagSelectLevel), nullptr);
}

TEST_F(StoryScreenTest, TheRevealLeavesAStripInThePlayersHandsAlone) {
    StoryScreen* s = open(4);
    Node* strip = s->getComicLayer();
    // Grabbed while the strip is rising for the third panel, and held while the last ones come in: the
    // reveal no longer pulls it about.
    world->advance(4.0);
    world->touchDown(middle());
    world->touchMove(middle() + Vec2(0, 10));
    world->advance(1.0);
    const float held = strip->getPositionY();
    world->advance(3.0);
    EXPECT_NEAR(strip->getPositionY(), held, 1e-3);
    EXPECT_EQ(s->getNextPanel(), s->getPanelCount() + 1);
    // The finger at rest before it lifts: nothing is flung, and inside its range the strip stays.
    world->touchMove(middle() + Vec2(0, 10));
    world->touchMove(middle() + Vec2(0, 10));
    world->touchUp(middle() + Vec2(0, 10));
    world->advance(3.0);
    EXPECT_NEAR(strip->getPositionY(), held, 1e-3);
    EXPECT_GE(strip->getPositionY(), s->getStripTopY());
    EXPECT_LE(strip->getPositionY(), s->getStripEndY());
    for (int k = 1; k <= s->getPanelCount(); ++k) {
        EXPECT_EQ(s->getPanel(k)->getOpacity(), 255) << "panel " << k;
    }
}

TEST_F(StoryScreenTest, ASecondFingerNeitherDragsNorPresses) {
    StoryScreen* s = open(1, 0, kWholeReveal);
    Node* strip = s->getComicLayer();
    world->touchDown(middle(), 0);
    world->touchDown(centreOf(s->getCloseButton()), 1);
    world->touchMove(centreOf(s->getCloseButton()) - Vec2(0, 300), 1);
    world->touchUp(centreOf(s->getCloseButton()), 1);
    world->advance(1.0);
    EXPECT_EQ(s->getNextScreen(), -1);
    EXPECT_NEAR(strip->getPositionY(), 0, 1e-2);
    EXPECT_TRUE(s->isDragging());
    world->touchUp(middle(), 0);
    world->advance(0.5);
    EXPECT_FALSE(s->isDragging());
    // The one finger is free again.
    tapButton(s->getCloseButton());
    EXPECT_EQ(s->getNextScreen(), KScreenIdSelectLevel);
}

TEST_F(StoryScreenTest, LeavingGivesTheStorysFramesBackAndANumberWithoutAStoryStillLetsThePlayerOut) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    open(2, 0, 1.0);
    EXPECT_NE(frames->spriteFrameByName("story_stage2_01"), nullptr);
    world->runScene(Scene::create().get());
    world->advance(0.1);
    EXPECT_EQ(frames->spriteFrameByName("story_stage2_01"), nullptr);

    // Built but never shown: still given back.
    { auto unused = StoryScreen::create(3, 0); }
    EXPECT_EQ(frames->spriteFrameByName("story_stage3_01"), nullptr);

    world->clearLog();
    StoryScreen* odd = open(9, 0, 2.0);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getPanelCount(), 1);
    EXPECT_EQ(odd->loadComicFrameName(1), "");
    EXPECT_TRUE(world->logContains("there is no story 9"));
    EXPECT_EQ(missingFrameLines(), 0);
    // A strip shorter than the screen has one resting place, its top at the screen's top, from either side.
    for (float delta : {120.0f, -120.0f}) {
        const Vec2 t =
            odd->calComicTargetScrollPos(odd->getComicLayer()->getPosition(), Vec2(0, delta), false);
        EXPECT_FLOAT_EQ(t.y, H() - odd->getComicLayer()->getContentSize().height) << delta;
    }
    tapButton(odd->getCloseButton());
    EXPECT_EQ(odd->getNextScreen(), KScreenIdSelectLevel);
}

TEST_F(StoryScreenTest, Pictures) {
    for (const auto& size : {std::pair<int, int>(480, 800), std::pair<int, int>(768, 1024)}) {
        makeWorld(size.first, size.second, static_cast<float>(size.first), static_cast<float>(size.second));
        const std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second);
        for (int story = 1; story <= StoryScreen::kStoryCount; ++story) {
            SCOPED_TRACE(story);
            open(story, 0, 2.2);
            world->draw();
            EXPECT_TRUE(world->screenshot(shotPath("story" + std::to_string(story) + "_start_" + tag)));
            world->advance(kWholeReveal);
            world->draw();
            EXPECT_TRUE(world->screenshot(shotPath("story" + std::to_string(story) + "_end_" + tag)));
            // The last panel is drawn: its middle is not the paper behind the strip.
            const std::uint32_t p = world->pixelAtWorld(Vec2(W() / 2, 0.15f * W()));
            EXPECT_FALSE(testsupport::red(p) == 250 && testsupport::green(p) == 238);
        }
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

} // namespace
