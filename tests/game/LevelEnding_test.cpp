// A level's ending played at a window's pace (the director's frames): a tap or Enter hurries it without
// moving where anything lands, the drum stays play, and a lone last bubble never holds the result long.
#include "GameScreenTestFixture.h"

#include "anim/KeyFocusSource.h"
#include "app/InputPolicy.h"
#include "engine/scene/LabelBMFont.h"
#include "game/LevelEnding.h"
#include "playfield/BounceBubble.h"
#include "playfield/BubbleType.h"
#include "playfield/Drum.h"

namespace {

// The red shot at (0, 1) bursts the reds; the rest of the top row (fewer than five) falls: the grid is
// cleared with shots left for bonus shots.
const char* const kClearable = "1 1 2 2 3 0 0 0 0 0 0\n"
                               "0 0 0 0 0 0 0 0 0 0 0\n";
// The green at (0, 1) hangs from the two reds only: with no shot left it is the last thing to fall.
const char* const kHanging = "1 1 2 2 3 3 4 4 5 5 6\n"
                             "3 0 0 0 0 0 0 0 0 0 0\n";

engine::Director* director() {
    return engine::Director::getInstance();
}

} // namespace

class LevelEndingTest : public GameScreenTest {
protected:
    void spendAllShots() {
        while (screen->hasRemainShootBubble()) {
            screen->getProfile()->advanceShootBubble();
        }
    }
    // One frame as a window shows it: as many steps as the game's pace asks for.
    int frame() { return director()->mainLoop(1.0 / 60); }
};

// However the ending is hurried (a tap, Enter, or not at all), every bonus shot, bounce and bucket is the
// one it would have been: the same score, in a quarter of the frames once hurried. A tap never turns the
// barrel the bonus shots leave along, and the cue shows only while the hurry lasts.
TEST_F(LevelEndingTest, ATapOrEnterHurriesTheEndingToTheSameScore) {
    enum class Hurry { None, Tap, Enter };
    struct Outcome {
        int score = 0, frames = 0, steps = 0;
    };
    Outcome unhurried;
    for (Hurry how : {Hurry::None, Hurry::Tap, Hurry::Enter}) {
        SCOPED_TRACE(static_cast<int>(how));
        useWindow(480, 800);
        buildAndPlay(makeLevel(kClearable, "", 0, 0, 8));
        LevelEnding* ending = screen->getEnding();
        ASSERT_NE(ending, nullptr);
        EXPECT_FALSE(ending->hurry()) << "play is no ending";
        screen->getProfile()->advanceShootBubble();
        screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
        // Past the cannon's reload, when a finger on the field would turn the barrel in play.
        world->advance(1.2);
        ASSERT_TRUE(ending->isRunning());
        const float barrel = screen->getCannon()->getBarrelAngle();
        const std::uint64_t from = director()->getTotalFrames();
        if (how == Hurry::Tap) {
            world->tap(engine::Vec2(100, 500));
        } else if (how == Hurry::Enter) {
            PlayerInput press;
            press.kind = PlayerInput::Kind::Press;
            InputPolicy().apply(press);
        }
        const bool hurried = how != Hurry::None;
        EXPECT_EQ(ending->isHurried(), hurried);
        EXPECT_EQ(ending->getCue() && ending->getCue()->isVisible(), hurried);
        Outcome o;
        for (; o.frames < 6000 && !ending->isOver(); ++o.frames) {
            if (o.frames == 30) {
                EXPECT_EQ(director()->getStepsPerFrame(), hurried ? LevelEnding::kHurrySteps : 1);
            }
            frame();
        }
        ASSERT_TRUE(ending->isOver());
        EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverShowWin);
        EXPECT_GT(screen->getAwardShotCount(), 0) << "bonus shots were fired";
        EXPECT_EQ(screen->getCannon()->getBarrelAngle(), barrel);
        EXPECT_EQ(director()->getStepsPerFrame(), 1) << "the result is at the game's own pace";
        EXPECT_FALSE(ending->getCue() && ending->getCue()->isVisible());
        o.score = screen->getScore();
        o.steps = static_cast<int>(director()->getTotalFrames() - from);
        if (how == Hurry::None) {
            unhurried = o;
            EXPECT_NEAR(ending->getShownSeconds(), ending->getPlayedSeconds(), 1.0);
            continue;
        }
        EXPECT_EQ(o.score, unhurried.score);
        EXPECT_NEAR(o.steps, unhurried.steps, 4) << "the same steps, only more of them to a frame";
        EXPECT_LE(o.frames * 3, unhurried.frames);
        // The 1.2 s before the hurry at the game's pace, the rest a quarter of it at most.
        EXPECT_LE(ending->getShownSeconds(), 1.2 + ending->getPlayedSeconds() / LevelEnding::kHurrySteps);
    }
}

// The cue and a combo caption at the top never cover one another on any screen shape, whether the
// caption was already up when the player hurried or pops up after.
TEST_F(LevelEndingTest, TheCueKeepsClearOfCaptionsOnEveryShape) {
    struct Shape {
        int w, h;
    };
    for (Shape shape : {Shape{480, 800}, Shape{720, 1280}, Shape{1080, 2400}, Shape{768, 1024}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        useWindow(shape.w, shape.h);
        buildAndPlay(makeLevel(kClearable, "", 0, 0, 8));
        LevelEnding* ending = screen->getEnding();
        screen->getProfile()->advanceShootBubble();
        screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
        world->advance(1.2);
        screen->playPowerComboEffect(5, {});
        world->tap(engine::Vec2(100, 500));
        ASSERT_TRUE(ending->isHurried());
        const engine::Rect bounds = Utils::getScreenBounds();
        int together = 0;
        for (int f = 0; f < 6000 && !ending->isOver(); ++f) {
            if (f == 20 || f == 60) {
                screen->playPowerComboEffect(f == 20 ? 12 : 7, {});
            }
            frame();
            const engine::LabelBMFont* cue = ending->getCue();
            if (!cue || !cue->isVisible()) {
                continue;
            }
            const engine::Rect cueBox = KeyFocusSource::worldRectOf(cue);
            EXPECT_TRUE(bounds.containsPoint(cueBox.origin) &&
                        bounds.containsPoint({cueBox.getMaxX(), cueBox.getMaxY()}))
                << "frame " << f;
            for (const auto& child : screen->getChildren()) {
                if (child->getTag() != KGameTagScreenCaption || !child->isVisible()) {
                    continue;
                }
                ++together;
                EXPECT_FALSE(KeyFocusSource::worldRectOf(child.get()).intersectsRect(cueBox))
                    << "frame " << f;
            }
        }
        EXPECT_GT(together, 30) << "the cue and a caption were up together";
        ASSERT_TRUE(ending->isOver());
    }
}

// Beating the drum during the ending is play (shaken bumpers score double hits): that tap only beats it.
// Any other tap hurries.
TEST_F(LevelEndingTest, ATapOnTheDrumBeatsItAndDoesNotHurry) {
    buildAndPlay(makeLevel(kClearable, "", 0, 0, 8));
    screen->getProfile()->advanceShootBubble();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    // The cleared grid brings the drum in.
    world->advance(1.0);
    Drum* drum = screen->getDrum();
    ASSERT_TRUE(drum->isBeatable());
    world->tap(drum->getPosition());
    EXPECT_TRUE(drum->getTapSprite()->isVisible()) << "the drum was beaten";
    EXPECT_FALSE(screen->getEnding()->isHurried());
    world->tap(engine::Vec2(240, 500));
    EXPECT_TRUE(screen->getEnding()->isHurried());
}

// The last falling bubble, the only thing the result waits for, is played on fast after half a second
// alone: it lands in the same bucket for the same points, and holds the result up less than a second of
// what the player sees (without the rule it would have taken far longer).
TEST_F(LevelEndingTest, ALoneLastBubbleHoldsTheResultUnderASecondAndLandsWhereItWould) {
    struct Landing {
        int score = 0, frames = 0, steps = 0;
    };
    auto land = [this](bool paced) {
        useWindow(480, 800);
        buildAndPlay(makeLevel(kHanging, "", 1, 100, 5));
        spendAllShots();
        screen->onShootBubbleHitGroup(true, BubbleType::Red, at(1, 1), at(1, 0));
        Landing l;
        const std::uint64_t from = director()->getTotalFrames();
        for (; l.frames < 1200 && screen->getBounceBubbles().size() != 1; ++l.frames) {
            world->step();
        }
        EXPECT_EQ(screen->getStatus(), KGameStatusSettle | KGameStatusSettleWait);
        l.frames = 0;
        // Paced: frames as a window shows them; else one step each, the game's own pace throughout.
        for (; l.frames < 1200 && !screen->getBounceBubbles().empty(); ++l.frames) {
            paced ? frame() : (world->step(), 1);
        }
        EXPECT_TRUE(screen->getBounceBubbles().empty());
        EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverWin);
        l.score = screen->getScore();
        l.steps = static_cast<int>(director()->getTotalFrames() - from);
        return l;
    };
    const Landing plain = land(false);
    const Landing paced = land(true);
    EXPECT_GT(plain.frames, 90) << "a fixture whose bubble falls long enough to show the rule";
    EXPECT_LE(paced.frames, 60);
    EXPECT_EQ(paced.score, plain.score);
    EXPECT_NEAR(paced.steps, plain.steps, LevelEnding::kLoneRushSteps);
    EXPECT_LE(screen->getEnding()->getLongestLoneSeconds(), 1.0f);
    EXPECT_FALSE(screen->getEnding()->isHurried()) << "nobody tapped";
}

// A cleared round of the daily challenge settles like a level's end, but the run goes on: nothing there
// hurries, or the next round would start at four times its pace.
TEST_F(LevelEndingTest, AClearedChallengeRoundIsNoEnding) {
    buildPlaying(
        "Mode=1\nTarget=2\nScoreScale=1000|2000|3000\nShootBubbleCount=20\nTotalGroup=1\nGroupID=1\n"
        "GroupRow=2\nGroupCol=11\nGroupAlign=false\nGroupRandomMode=0\nGroupRandomColorMapping=false\n"
        "GroupBubbles=\n" +
            std::string(kClearable),
        GameData::instance()->getChallengeLevelInfo(0, 0));
    enterPlay();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    world->advance(0.35);
    ASSERT_EQ(majorOf(screen->getStatus()), KGameStatusSettle);
    world->tap(engine::Vec2(240, 500));
    EXPECT_FALSE(screen->getEnding()->isRunning());
    EXPECT_FALSE(screen->getEnding()->isHurried());
    EXPECT_EQ(director()->getStepsPerFrame(), 1);
}
