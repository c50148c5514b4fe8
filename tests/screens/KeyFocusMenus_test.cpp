// The keys' focus over the real menus: it stands on the buttons of whatever takes touches on top, presses
// them with a finger's tap (the menu's own rules deciding), goes back to where it was when a popup closes,
// lets the back key answer a waiting box, turns the level selection's pages at its tiles, and scrolls a
// story only as far as its panels have come.
#include "anim/KeyFocus.h"
#include "anim/KeyFocusRing.h"
#include "screens/MenuTestFixture.h"
#include "screens/StoryScreen.h"

using namespace engine;

namespace {

class KeyFocusMenusTest : public MenuTest {
protected:
    template <class Screen> Screen* open(RefPtr<Scene> scene, int tag, double settle) {
        auto* screen = dynamic_cast<Screen*>(scene->getChildByTag(tag));
        world->runScene(scene.get());
        world->advance(settle);
        return screen;
    }
    // Runs the game for a while with the focus following, as the host does after each step.
    void play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            world->step();
            focus.update();
        }
    }
    // The focused target's tap lands on this button.
    bool focusedOn(const AnimButton* button) const {
        const std::optional<KeyFocusTarget> t = focus.getFocused();
        return button && t && button->getHitRect().containsPoint(t->point);
    }

    KeyFocus focus;
};

} // namespace

TEST_F(KeyFocusMenusTest, TheFocusFollowsThePopupOnTopAndComesBackWhenItCloses) {
    GameData::instance()->setAlreadyGotLoginAward(false);
    auto* menu = open<MainMenuScreen>(MainMenuScreen::scene(), KScreenTagMainMenu, 1.0);
    focus.show();
    EXPECT_FALSE(focus.getFocused()) << "the menu takes no touches while the day's gift waits";
    play(3.0);
    auto* award = dynamic_cast<PopupLayer*>(running()->getChildByTag(MainMenuScreen::kLoginAwardTag));
    ASSERT_NE(award, nullptr);
    EXPECT_TRUE(focusedOn(award->getButtons().at(0))) << "the gift's one button";
    ASSERT_NE(focus.getRing(), nullptr);
    EXPECT_TRUE(focus.getRing()->isVisible());
    EXPECT_EQ(focus.getRing()->getParent(), running());

    award->dismiss();
    play(0.5);
    EXPECT_TRUE(focusedOn(menu->getButtonById(MainMenuScreen::KCommandQuest))) << "the first button";
    focus.move(KeyDirection::Down);
    AnimButton* challenge = menu->getButtonById(MainMenuScreen::KCommandChallenge);
    EXPECT_TRUE(focusedOn(challenge));

    // Pressed like a finger's tap: the locked challenge explains itself in a notice.
    focus.press();
    play(0.5);
    PopupMessageBox* notice = messageBox();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(), "通过1-2关后解锁");
    EXPECT_TRUE(focusedOn(notice->getButtonById(PopupMessageBox::kButtonOk)));
    focus.move(KeyDirection::Up);
    EXPECT_TRUE(focusedOn(notice->getButtonById(PopupMessageBox::kButtonOk))) << "nothing else to go to";

    // The back key answers the notice with its only button; the focus returns to the challenge.
    EXPECT_TRUE(PopupMessageBox::answerBackKey(running()));
    play(0.6);
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_TRUE(focusedOn(challenge));
    EXPECT_FALSE(PopupMessageBox::answerBackKey(running())) << "no box waits now";

    focus.hide();
    EXPECT_FALSE(focus.getRing()->isVisible());
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(KeyFocusMenusTest, TheQuitQuestionStartsOnCancelAndTheBackKeyClosesIt) {
    GameData::instance()->setAlreadyGotLoginAward(true);
    auto* menu = open<MainMenuScreen>(MainMenuScreen::scene(), KScreenTagMainMenu, 3.0);
    focus.show();
    world->backKey();
    play(0.5);
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(focusedOn(box->getButtonById(PopupMessageBox::kButtonCancel)));
    // A second back key from the keyboard answers it instead of being lost to the no-second-box rule.
    EXPECT_TRUE(PopupMessageBox::answerBackKey(running()));
    play(0.6);
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    EXPECT_TRUE(focusedOn(menu->getButtonById(MainMenuScreen::KCommandQuest)));

    // Enter twice on a fresh question still says no; walking over to OK says yes.
    world->backKey();
    play(0.5);
    focus.press();
    play(0.6);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    world->backKey();
    play(0.5);
    box = messageBox();
    ASSERT_NE(box, nullptr);
    focus.move(KeyDirection::Left);
    EXPECT_TRUE(focusedOn(box->getButtonById(PopupMessageBox::kButtonOk)));
    focus.press();
    play(0.6);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(KeyFocusMenusTest, TheLevelSelectionTurnsItsPagesAtTheTilesAndOpensWhatIsPressed) {
    progressTo(1, 0);
    auto* select = open<SelectLevelScreen>(SelectLevelScreen::scene(), KScreenTagSelectLevel, 1.0);
    focus.show();
    ScrollGridLayout* stages = select->getStageGrid();
    auto focusedKey = [&] { return focus.getFocused() ? focus.getFocused()->key : -1; };
    EXPECT_EQ(focusedKey(), 0) << "the stage on show";

    focus.move(KeyDirection::Right);
    play(1.0);
    EXPECT_EQ(select->getCurStage(), 1) << "Right at the tile turns the page";
    EXPECT_EQ(focusedKey(), 1);
    EXPECT_EQ(stages->getItemAt(stages->getParent()->convertToNodeSpace(focus.getFocused()->point)), 1);
    focus.move(KeyDirection::Up);
    EXPECT_TRUE(focusedOn(select->getCloseButton()));
    focus.move(KeyDirection::Down);
    EXPECT_EQ(focusedKey(), 1);

    focus.press();
    play(1.0);
    ASSERT_EQ(select->getMode(), SelectLevelScreen::KModeLevel);
    ScrollGridLayout* levels = select->getLevelGrid();
    ASSERT_TRUE(focus.getFocused());
    EXPECT_EQ(levels->getItemAt(levels->getParent()->convertToNodeSpace(focus.getFocused()->point)), 0)
        << "the first level of the stage";
    focus.page(1);
    play(1.0);
    EXPECT_EQ(select->getCurLevel(), 1);
    focus.move(KeyDirection::Left);
    play(1.0);
    EXPECT_EQ(select->getCurLevel(), 0);
    focus.move(KeyDirection::Left);
    play(1.0);
    EXPECT_EQ(select->getCurLevel(), 0) << "no page before the first";
    focus.move(KeyDirection::Down);
    EXPECT_TRUE(focusedOn(select->getStartButton()));
    focus.press();
    EXPECT_EQ(select->getNextScreen(), KScreenIdGameLevel);
    EXPECT_EQ(GameData::instance()->getCurQuestLevelMain(), 1);
    EXPECT_EQ(GameData::instance()->getCurQuestLevelSub(), 0);
}

TEST_F(KeyFocusMenusTest, AStoryScrollsOnlyAsFarAsItsPanelsHaveComeAndClosesOnItsButton) {
    auto scene = StoryScreen::createScrene(1, 0);
    StoryScreen* story = nullptr;
    for (const auto& child : scene->getChildren()) {
        story = story ? story : dynamic_cast<StoryScreen*>(child.get());
    }
    ASSERT_NE(story, nullptr);
    world->runScene(scene.get());
    play(0.2);
    focus.show();
    EXPECT_TRUE(focusedOn(story->getCloseButton()));
    const float top = story->getComicLayer()->getPositionY();
    focus.move(KeyDirection::Down);
    play(0.5);
    EXPECT_EQ(story->getComicLayer()->getPositionY(), top) << "nothing below has come in yet";

    play(9.0); // the whole strip, scrolled on by the reveal
    const float end = story->getStripEndY();
    EXPECT_EQ(story->getComicLayer()->getPositionY(), end);
    focus.move(KeyDirection::Up);
    play(1.5);
    EXPECT_LT(story->getComicLayer()->getPositionY(), end) << "back up the strip";
    focus.page(1);
    focus.page(1);
    play(2.0);
    EXPECT_EQ(story->getComicLayer()->getPositionY(), end) << "and down to its end, no further";

    focus.press();
    EXPECT_EQ(story->getNextScreen(), KScreenIdSelectLevel);
}
