// The main menu: its timed entry, the daily award gate on touches, the challenge rules, the quest entry
// argument, the quit question and the settings commands.
#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "popups/PopupLayer.h"
#include "popups/PopupSetting.h"
#include "screens/MenuTestFixture.h"

#include <algorithm>

using namespace engine;

namespace {

// Opens the real main menu in a stepped world and checks its timed entry, its touch gate and what
// its commands do. The stored login award flag decides whether the menu takes touches after its
// entry, so it is set before open. Commands arrive by a button's tap, through the settings popup's
// handler or by a direct call, and their effect is read from the next screen, the message box or
// the shared GameData.
class MainMenuTest : public MenuTest {
protected:
    // The default of three seconds outlasts the entry, so a test that passes nothing starts on a
    // menu at rest. Shorter times stop among the entry's steps.
    MainMenuScreen* open(double settle = 3.0) {
        auto scene = MainMenuScreen::scene();
        auto* menu = dynamic_cast<MainMenuScreen*>(scene->getChildByTag(KScreenTagMainMenu));
        world->runScene(scene.get());
        world->advance(settle);
        return menu;
    }
    static void awardTaken(bool taken) { GameData::instance()->setAlreadyGotLoginAward(taken); }
};

TEST_F(MainMenuTest, TheEntryShowsThePartsOneAfterAnother) {
    awardTaken(true);
    // The checkpoints add up: 0.1, 0.5, 1.15, 1.65 and 2.75 seconds after the start. Each one
    // falls between two steps, so a changed delay in the entry has to be matched here.
    MainMenuScreen* menu = open(0.1);
    EXPECT_TRUE(menu->getBird()->isVisible());
    EXPECT_FALSE(menu->getLogo()->isVisible());
    for (AnimButton* b : menu->getButtons()) {
        EXPECT_FALSE(b->isVisible()) << b->getId();
    }
    world->advance(0.4);
    EXPECT_TRUE(menu->getLogo()->isVisible());
    EXPECT_FALSE(menu->getButtonById(MainMenuScreen::KCommandQuest)->isVisible());
    world->advance(0.65);
    EXPECT_TRUE(menu->getButtonById(MainMenuScreen::KCommandQuest)->isVisible());
    EXPECT_FALSE(menu->getButtonById(MainMenuScreen::KCommandExit)->isVisible());
    world->advance(0.5);
    EXPECT_TRUE(menu->getButtonById(MainMenuScreen::KCommandExit)->isVisible());
    EXPECT_TRUE(menu->getMascot()->isVisible());
    // The pointer belongs to an open challenge, which this test does not set, so it stays hidden
    // after the mascot has come.
    EXPECT_FALSE(menu->getPointer()->isVisible());
    world->advance(1.1);
    // Step 0 marks an entry that has finished, not one that has yet to start.
    EXPECT_EQ(menu->getEntryStep(), 0);
    const float before = menu->getSunRay(0)->getRotation();
    world->advance(4.5);
    // 360 degrees in 45 seconds is 8 a second, so 4.5 seconds turn the ray by 36. Only the
    // difference is checked, because the ray has been turning since before this point.
    EXPECT_NEAR(menu->getSunRay(0)->getRotation() - before, 36, 0.5); // 360 degrees in 45 s
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(MainMenuTest, WithTheDailyAwardPendingNoButtonReactsUntilItIsDealtWith) {
    awardTaken(false);
    MainMenuScreen* menu = open(2.0);
    EXPECT_FALSE(menu->isMenuTouchEnabled());
    AnimButton* exit = menu->getButtonById(MainMenuScreen::KCommandExit);
    // The button must be in view, or the tap below would prove nothing about the gate.
    ASSERT_TRUE(exit->isVisible());
    tapButton(exit);
    world->step();
    EXPECT_EQ(messageBox(), nullptr);
    // The end of the entry opens the day's gift; the menu is the player's once the gift has gone.
    world->advance(1.0);
    ASSERT_NE(running()->getChildByTag(MainMenuScreen::kLoginAwardTag), nullptr);
    EXPECT_FALSE(menu->isMenuTouchEnabled());
    // Touches return within this call; no step is needed between the dismissal and the next check.
    dynamic_cast<PopupLayer*>(running()->getChildByTag(MainMenuScreen::kLoginAwardTag))->dismiss();
    EXPECT_TRUE(menu->isMenuTouchEnabled());
    tapButton(exit);
    world->step();
    EXPECT_NE(messageBox(), nullptr);
}

TEST_F(MainMenuTest, AnOpenChallengeHidesTheMascotAndItsGuideShowsOnce) {
    awardTaken(true);
    // The two flags are separate: one opens the challenge, the other asks for its guide. Both are
    // set before the menu is built.
    GameData::instance()->setActiveChallenge(true);
    GameData::instance()->setActiveChallengeGuide(true);
    MainMenuScreen* menu = open(2.0);
    EXPECT_FALSE(menu->getMascot()->isVisible());
    EXPECT_TRUE(menu->getPointer()->isVisible());
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageBox()->getText(), "挑战模式已解锁");
    // The notice has to be answered first, since it lies over the buttons.
    answerBox(true);
    tapButton(menu->getButtonById(MainMenuScreen::KCommandChallenge));
    EXPECT_FALSE(GameData::instance()->getActiveChallengeGuide());
    EXPECT_EQ(menu->getNextScreen(), KScreenIdGame);
    // Starting the challenge uses up one of the day's tries.
    EXPECT_EQ(GameData::instance()->getChallengeCount(), 1);
    EXPECT_EQ(GameData::instance()->getPlayingLevelInfo(), GameData::instance()->getChallengeLevelInfo(0, 0));
    world->advance(1.3);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->getTargetId(), KScreenIdGame);
}

TEST_F(MainMenuTest, ALockedOrUsedUpChallengeOnlyExplains) {
    struct Case {
        bool active;
        int count;
        const char* text;
    } cases[] = {{false, 0, "通过1-2关后解锁"}, {true, 2, "每天只能挑战2次哦！"}};
    for (const Case& c : cases) {
        // Each case gets a fresh world, so no box or pending switch is carried over; the flags are
        // therefore set again after it.
        makeWorld(480, 800, 480, 800);
        awardTaken(true);
        GameData::instance()->setActiveChallenge(c.active);
        GameData::instance()->setChallengeCount(c.count);
        MainMenuScreen* menu = open();
        tapButton(menu->getButtonById(MainMenuScreen::KCommandChallenge));
        ASSERT_NE(messageBox(), nullptr) << c.text;
        EXPECT_EQ(messageBox()->getText(), c.text);
        EXPECT_EQ(menu->getNextScreen(), -1);
        // A refusal must not cost a try: the count stays at 0 or 2, as it was set.
        EXPECT_EQ(GameData::instance()->getChallengeCount(), c.count);
    }
}

TEST_F(MainMenuTest, TheQuestButtonOpensTheStageOfTheFirstOpenLevel) {
    struct Case {
        int stage, level;
        bool allWon;
        int arg;
    } cases[] = {{2, 4, false, ScreenFlow::packLevelArg(2, 4, KLevelArgSelect)},
                 {0, 0, false, ScreenFlow::packLevelArg(0, 0, KLevelArgSelect)},
                 {3, 9, true, 0}};
    for (const Case& c : cases) {
        makeWorld(480, 800, 480, 800);
        awardTaken(true);
        progressTo(c.stage, c.level);
        if (c.allWon) {
            // progressTo leaves the last level open, so it is marked as won here to leave none
            // open.
            GameData::instance()->getQuestLevelInfo(3, 9)->setStatus(2);
        }
        MainMenuScreen* menu = open();
        AnimButton* quest = menu->getButtonById(MainMenuScreen::KCommandQuest);
        tapButton(quest);
        // The second tap comes while the switch is under way and must not disturb its target or
        // argument.
        tapButton(quest);
        world->advance(1.3);
        ASSERT_NE(loading(), nullptr);
        EXPECT_EQ(loading()->getTargetId(), KScreenIdSelectLevel);
        EXPECT_EQ(loading()->getTargetArg(), c.arg) << c.stage << "-" << c.level;
        // The loading screen needs this further second to build the selection and hand over to it.
        world->advance(1.0);
        auto* select = dynamic_cast<SelectLevelScreen*>(running()->getChildByTag(KScreenTagSelectLevel));
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->getCurStage(), c.allWon ? 0 : c.stage);
    }
}

TEST_F(MainMenuTest, TheQuitQuestionCancelsKeepsTheMenuAndOkLeaves) {
    awardTaken(true);
    MainMenuScreen* menu = open();
    world->backKey();
    // Both keys arrive before a step has run, so the second must be refused even though the first
    // box may not have been drawn.
    world->backKey();
    world->step();
    int boxes = 0;
    for (const auto& child : running()->getChildren()) {
        boxes += dynamic_cast<PopupMessageBox*>(child.get()) ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1);
    answerBox(false);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    EXPECT_EQ(menu->getNextScreen(), -1);
    tapButton(menu->getButtonById(MainMenuScreen::KCommandExit));
    world->step();
    // Pressing the back key over the exit button's question adds no second box, so the OK below
    // answers the one that is already there.
    world->backKey(); // the exit button's question is the same one
    answerBox(true);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(MainMenuTest, SettingsDimTheMenuAndTheirCommandsChangeTheStore) {
    awardTaken(true);
    MainMenuScreen* menu = open();
    tapButton(menu->getButtonById(MainMenuScreen::KCommandSetting));
    world->advance(0.5);
    auto* popup = dynamic_cast<PopupSetting*>(running()->getChildByTag(PopupSetting::kTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(menu->getDimLayer()->isVisible());
    // The dim layer hangs on the running scene and not on the menu.
    EXPECT_EQ(menu->getDimLayer()->getParent(), running());

    GameData* data = GameData::instance();
    const bool music = data->getSettingMusic();
    const bool sfx = data->getSettingSfx();
    // The handler is called directly with the popup as sender, so this part does not depend on
    // where the popup's buttons lie. Music and sound are toggles, compared with the values read
    // above; the two shoot mode commands set fixed values, 1 and 0.
    menu->onPopupEventMenuCommand(popup, MainMenuScreen::KCommandMusic);
    menu->onPopupEventMenuCommand(popup, MainMenuScreen::KCommandSfx);
    menu->onPopupEventMenuCommand(popup, MainMenuScreen::KCommandShootModeConfirm);
    EXPECT_EQ(data->getSettingMusic(), !music);
    EXPECT_EQ(data->getSettingSfx(), !sfx);
    EXPECT_EQ(data->getSettingShootMode(), 1);
    menu->onPopupEventMenuCommand(popup, MainMenuScreen::KCommandShootModeRelease);
    EXPECT_EQ(data->getSettingShootMode(), 0);

    popup->clickItem(PopupSetting::KCommandClose);
    world->advance(0.5);
    EXPECT_FALSE(menu->getDimLayer()->isVisible());
    EXPECT_EQ(menu->getNextScreen(), -1);
}

TEST_F(MainMenuTest, HostPagesAndTheHostsChallengeStart) {
    awardTaken(true);
    MainMenuScreen* menu = open();
    menu->processMenuCommand(MainMenuScreen::KCommandMoreGames);
    menu->processMenuCommand(MainMenuScreen::KCommandCommunity);
    menu->processMenuCommand(MainMenuScreen::KCommandRecommend);
    // An unknown command must do nothing: the host's list below holds exactly the three pages
    // asked for.
    menu->processMenuCommand(999);
    EXPECT_EQ(host.pages, (std::vector<std::string>{"more", "community", "recommend"}));
    // This start comes from outside the menu and still leaves through it. It plays the record kept
    // for this purpose, not the one the challenge button uses.
    Utils::startChallengeQuest();
    EXPECT_TRUE(world->logContains("MainMenuScreen gotoScreen"));
    EXPECT_EQ(menu->getNextScreen(), KScreenIdGame);
    EXPECT_EQ(GameData::instance()->getPlayingLevelInfo(), GameData::instance()->getCMChallengeLevelInfo());
}

TEST_F(MainMenuTest, Screenshots) {
    struct Size {
        int w, h;
        float dw, dh;
    } sizes[] = {{480, 800, 480, 800}, {640, 960, 480, 720}, {768, 1024, 768, 1024}};
    for (const Size& z : sizes) {
        makeWorld(z.w, z.h, z.dw, z.dh);
        awardTaken(true);
        MainMenuScreen* menu = open(4.0);
        // Wide screens enlarge the art; the buttons must answer where they are drawn.
        const float k = std::max(1.0f, Utils::getScreenAdaptSize() / 480.0f);
        for (AnimButton* b : menu->getButtons()) {
            const Rect hit = b->getHitRect();
            // The touch area must be the content's width times that factor, within half a unit.
            EXPECT_NEAR(hit.size.width, b->getContent()->getContentSize().width * k, 0.5f) << b->getId();
        }
        const std::string size = std::to_string(z.w) + "x" + std::to_string(z.h);
        EXPECT_TRUE(world->screenshot(shotPath("main_menu_" + size)));
        EXPECT_EQ(missingFrameLines(), 0);
    }
}

} // namespace
