// Every lesson the campaign gives at a level's start, on the four screen shapes: the card never covers the
// bubble a step points at or the pointer on it, and neither the highlight circle (with the keys' ring round
// it) nor the pointer lies on the card's words, wherever the level's own place for the card would put it.
#include "GameScreenTestFixture.h"

#include "anim/AnimSprite.h"
#include "anim/AnimText.h"
#include "anim/KeyFocusSource.h"
#include "engine/runtime/Director.h"
#include "level/GuideContentProfile.h"
#include "level/GuideProfile.h"
#include "popups/PopupGuide.h"

#include <fstream>
#include <sstream>

using namespace engine;

namespace {

std::string questLevelText(int stage, int level) {
    std::ifstream in(std::string(FIZZLARK_ASSET_DIR) + "/level/QuestMode" + std::to_string(stage) + "-" +
                     std::to_string(level) + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Rect grown(const Rect& r, float by) {
    return Rect(r.getMinX() - by, r.getMinY() - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

} // namespace

class GameScreenLessonsTest : public GameScreenTest {
protected:
    // Plays the level's start (the notice tapped away as a player would) until its lesson shows a step;
    // null when none comes.
    PopupGuide* waitForLesson() {
        for (int i = 0; i < 100; ++i) {
            auto* guide = dynamic_cast<PopupGuide*>(scene->getChildByTag(KGameTagPopupGuide));
            if (guide && guide->isStepShown()) {
                return guide;
            }
            world->advance(0.1);
            if (i % 5 == 4 && scene->getChildByTag(KGameTagPopupLevelNotice)) {
                world->tap(Vec2(240, 400), 5);
            }
        }
        return nullptr;
    }
};

TEST_F(GameScreenLessonsTest, NoLessonCardCoversTheSpotItPointsAt) {
    const struct { int w, h; } shapes[] = {{480, 800}, {720, 1280}, {1080, 2400}, {768, 1024}};
    int stepsChecked = 0;
    for (int stage = 1; stage <= 4; ++stage) {
        for (int level = 1; level <= 10; ++level) {
            const std::string text = questLevelText(stage, level);
            ASSERT_FALSE(text.empty()) << stage << "-" << level;
            if (text.find("GuideID=") == std::string::npos) {
                continue;
            }
            for (const auto& shape : shapes) {
                SCOPED_TRACE(std::to_string(stage) + "-" + std::to_string(level) + " at " +
                             std::to_string(shape.w) + "x" + std::to_string(shape.h));
                useWindow(shape.w, shape.h);
                build(text);
                PopupGuide* guide = waitForLesson();
                if (!guide) {
                    continue; // this level's lesson waits for something later in play
                }
                for (int step = 0; step < 10 && guide && !guide->isDismissed(); ++step) {
                    // The next step's card settles in its place.
                    world->advance(0.7);
                    GuideContentProfile* content = guide->getCurGuideContent();
                    ASSERT_NE(content, nullptr);
                    const Rect card = guide->getPanel()->boundingBox();
                    const Rect words = KeyFocusSource::worldRectOf(guide->getLabel());
                    EXPECT_GE(card.getMinY(), -1.0f) << "the card stays on the screen";
                    EXPECT_LE(card.getMaxY(),
                              engine::Director::getInstance()->getVisibleSize().height + 1.0f);
                    if (content->getType() != PopupGuide::kStepTypeHand) {
                        const Vec2 p = guide->getActionPoint();
                        EXPECT_FALSE(card.intersectsRect(guide->getPointedSpot(p)))
                            << "step " << step << ": " << content->getInfoText();
                        // The circle as drawn, and the keys' ring round it, keep off the words.
                        const Rect ring = KeyFocusSource::worldRectOf(guide->getCircle()->getContent());
                        EXPECT_FALSE(words.intersectsRect(grown(ring, PopupGuide::kRingStandOff)))
                            << "step " << step;
                        EXPECT_FALSE(words.intersectsRect(KeyFocusSource::worldRectOf(guide->getPointer())))
                            << "step " << step;
                        ++stepsChecked;
                    }
                    // A tap on the card completes the step, as a player would.
                    world->tap(Vec2(card.getMidX(), card.getMidY()));
                    guide = dynamic_cast<PopupGuide*>(scene->getChildByTag(KGameTagPopupGuide));
                }
            }
        }
    }
    EXPECT_GT(stepsChecked, 20) << "the campaign's lessons were really walked";
}

TEST_F(GameScreenLessonsTest, TheDragLessonTellsAKeysPlayerTheKeys) {
    build(questLevelText(1, 1));
    PopupGuide* guide = waitForLesson();
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->getCurGuideContent()->getType(), PopupGuide::kStepTypeHand);
    const std::string fingers = guide->getLabel()->getString();
    EXPECT_EQ(fingers.find(PopupGuide::kKeysHint), std::string::npos);
    guide->setKeysPlayer(true);
    EXPECT_NE(guide->getLabel()->getString().find(PopupGuide::kKeysHint), std::string::npos);
    guide->setKeysPlayer(false);
    EXPECT_EQ(guide->getLabel()->getString(), fingers) << "back on the mouse, the finger's words alone";
}
