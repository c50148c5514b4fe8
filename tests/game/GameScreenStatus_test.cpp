// The game screen's status machine from the level start to each result, and touches in each status.
#include "GameScreenTestFixture.h"

#include "data/PowerItemInfo.h"
#include "engine/scene/TouchDispatcher.h"
#include "playfield/ShootPath.h"
#include "popups/PopupLayer.h"

namespace {

const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n"
                          "0 0 0 0 0 0 0 0 0 0 0\n";

} // namespace

TEST_F(GameScreenTest, LevelStartRunsStartReadyPrepareAndPlayInOrder) {
    build(makeLevel(kRows));
    EXPECT_EQ(screen->getStatus(), 0);
    world->advance(0.45);
    EXPECT_EQ(screen->getStatus(), 0) << "the start comes 0.5 s after the entry";
    // The waits of 0.45 s and 0.1 s bracket the start at 0.5 s, so an early start fails the test
    // as surely as a late one.
    world->advance(0.1);
    EXPECT_EQ(screen->getStatus(), KGameStatusStart);
    EXPECT_EQ(screen->getNextStatus(), KGameStatusReady);
    ASSERT_NE(scene->getChildByTag(KGameTagPopupLevelNotice), nullptr);
    // The notice waits for a tap; nothing moves on by itself.
    world->advance(5);
    EXPECT_EQ(screen->getStatus(), KGameStatusStart);
    world->tap(engine::Vec2(240, 400), 5);
    // The notice leaves in 1.3 s, then 0.1 s later the ready status runs straight into play.
    world->advance(1.25);
    EXPECT_EQ(screen->getStatus(), KGameStatusStart);
    world->advance(0.3);
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayBegin);
    EXPECT_TRUE(screen->getBumperGroup()->isVisible());
}

TEST_F(GameScreenTest, OwnedCapsuleHoldsThePrepareStatusAndRefusesTouches) {
    // With one of item 7 owned, prepare lasts for a while instead of being passed straight
    // through.
    GameData::instance()->getPowerItemInfo(7)->setCount(1);
    build(makeLevel(kRows));
    world->advance(2.5);
    world->tap(engine::Vec2(240, 400), 5);
    // Single steps catch prepare as soon as it begins. The phase sits in the high byte of the
    // status, and the mask drops the step within it. The cap of 200 turns a phase that does not
    // come into a failed assertion instead of an endless loop.
    for (int i = 0; i < 200 && (screen->getStatus() & 0xFF00) != KGameStatusPrepare; ++i) {
        world->step();
    }
    ASSERT_EQ(screen->getStatus(), KGameStatusPrepare);
    EXPECT_EQ(screen->getNextStatus(), KGameStatusPlay | KGameStatusPlayBegin);
    engine::Touch touch(1, engine::Vec2(240, 500));
    EXPECT_FALSE(screen->onTouchBegan(&touch)) << "no shot may start while items are applied";
    world->advance(0.75);
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayBegin);
    // The touch that prepare refused is now accepted. Cancelling it ends it before the local Touch
    // object goes out of scope.
    EXPECT_TRUE(screen->onTouchBegan(&touch));
    screen->onTouchCancelled(&touch);
}

TEST_F(GameScreenTest, PauseIsRefusedOutsidePlayAndPausesInPlay) {
    build(makeLevel(kRows));
    // At 0.6 s the level notice is up and the status is still start, so the pause command, 3,
    // returns 0 and opens nothing.
    world->advance(0.6);
    EXPECT_EQ(screen->onMenuCommand(3), 0);
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupPause), nullptr);
    enterPlay();
    EXPECT_EQ(screen->onMenuCommand(9), 1) << "resume in play is harmless";
    EXPECT_EQ(screen->onMenuCommand(3), 1);
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayPause);
    EXPECT_NE(scene->getChildByTag(KGameTagPopupPause), nullptr);
    EXPECT_TRUE(screen->getDimLayer()->isVisible());
    EXPECT_EQ(screen->getActivePopupTag(), KGameTagPopupPause);
    // Paused: the screen's timers stand still and it takes no touches.
    EXPECT_FALSE(screen->isRunning());
    EXPECT_FALSE(engine::Director::getInstance()->getTouchDispatcher()->hasDelegate(screen));
    EXPECT_FALSE(screen->getCannon()->isRunning());
}

TEST_F(GameScreenTest, SettingsHideThePausePopupAndShowItAgainWhenClosed) {
    buildAndPlay(makeLevel(kRows));
    ASSERT_EQ(screen->onMenuCommand(3), 1);
    world->advance(0.6);
    engine::Node* pause = scene->getChildByTag(KGameTagPopupPause);
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->isVisible());
    // Command 8 opens the settings over the pause popup. That popup is hidden but stays in the
    // scene, which is why the pointer taken above can still be used after the settings close.
    ASSERT_EQ(screen->onMenuCommand(8), 1);
    world->advance(0.5);
    auto* settings = dynamic_cast<PopupLayer*>(scene->getChildByTag(KGameTagPopupSetting));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(pause->isVisible());
    settings->dismiss();
    world->advance(0.1);
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupSetting), nullptr);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_TRUE(screen->getDimLayer()->isVisible()) << "the dim stays behind the pause popup";
    EXPECT_EQ(screen->getActivePopupTag(), KGameTagPopupPause);
    // Resuming closes the pause popup and clears the dim.
    ASSERT_EQ(screen->onMenuCommand(9), 1);
    EXPECT_TRUE(screen->isRunning());
    world->step();
    EXPECT_TRUE(engine::Director::getInstance()->getTouchDispatcher()->hasDelegate(screen));
}

TEST_F(GameScreenTest, TheShopHidesThePausePopupAndItComesBackWhenTheShopCloses) {
    buildAndPlay(makeLevel(kRows));
    ASSERT_EQ(screen->onMenuCommand(3), 1);
    world->advance(0.6);
    engine::Node* pause = scene->getChildByTag(KGameTagPopupPause);
    ASSERT_NE(pause, nullptr);
    // Command 17 opens the shop, tagged 112, by the same arrangement as the settings: the pause
    // popup is hidden meanwhile and becomes the active popup again afterwards.
    ASSERT_EQ(screen->onMenuCommand(17), 1);
    world->advance(0.6);
    auto* shop = dynamic_cast<PopupLayer*>(scene->getChildByTag(112));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isVisible());
    EXPECT_FALSE(pause->isVisible());
    shop->dismiss();
    world->advance(0.1);
    EXPECT_EQ(scene->getChildByTag(112), nullptr);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_EQ(screen->getActivePopupTag(), KGameTagPopupPause);
}

TEST_F(GameScreenTest, SettingCommandsStoreMusicSoundAndShootMode) {
    buildAndPlay(makeLevel(kRows));
    GameData* data = GameData::instance();
    // The next check expects music to be turned off, so the test first makes sure that it starts
    // on.
    ASSERT_TRUE(data->getSettingMusic());
    EXPECT_EQ(screen->onMenuCommand(101), 1);
    EXPECT_FALSE(data->getSettingMusic());
    EXPECT_EQ(screen->onMenuCommand(102), 1);
    EXPECT_FALSE(data->getSettingSfx());
    EXPECT_EQ(screen->onMenuCommand(103), 0) << "already shooting on release";
    // Unlike 103, this changes the mode and so returns 1. The stored mode 1 is shown by the HUD as
    // 2: the two number it differently.
    EXPECT_EQ(screen->onMenuCommand(104), 1);
    EXPECT_EQ(data->getSettingShootMode(), 1);
    EXPECT_EQ(screen->getUILayer()->getShootModeUI(), 2);
}

TEST_F(GameScreenTest, LevelsButtonLeavesAtOnceAfterTheGameButAsksDuringIt) {
    buildAndPlay(makeLevel(kRows));
    EXPECT_EQ(screen->onMenuCommand(5), 1);
    EXPECT_NE(scene->getChildByTag(KGameTagMessageBox), nullptr) << "during play the player is asked first";
    // -1 means that no screen change is pending while the message box waits for an answer. Once
    // the game is over, the same command sets the next screen to 2 without asking.
    EXPECT_EQ(screen->getNextScreen(), -1);
    scene->removeChildByTag(KGameTagMessageBox);
    screen->setStatus(KGameStatusOver, KGameStatusOverShowFail);
    EXPECT_EQ(screen->onMenuCommand(5), 1);
    EXPECT_EQ(screen->getNextScreen(), 2);
}

TEST_F(GameScreenTest, UnknownAndLaterCommandsChangeNothing) {
    buildAndPlay(makeLevel(kRows));
    // 0x300 | 5 is 773. Its low byte alone is 5, the levels command, so a command has to be
    // matched by its full number.
    for (int command : {0, 206, 0x300 | 2, 0x300 | 5, 999}) {
        EXPECT_EQ(screen->onMenuCommand(command), 0) << command;
    }
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayBegin);
}

TEST_F(GameScreenTest, HitSoundsCountUpToTheEighthPig) {
    // The number is held between 1 and 8: 0 gives pig_1, 7 gives pig_7, and 9 and 40 both give
    // pig_8.
    const std::pair<int, const char*> cases[] = {{0, "pig_1"}, {1, "pig_1"}, {2, "pig_2"}, {7, "pig_7"},
                                                 {8, "pig_8"}, {9, "pig_8"}, {40, "pig_8"}};
    for (const auto& [n, name] : cases) {
        EXPECT_EQ(GameScreen::getHitSoundName(n), name) << n;
    }
}

TEST_F(GameScreenTest, MissingLevelFileBuildsNoScreen) {
    auto missing = GameLevelInfo::create(0, 3, 9, "No Such Level");
    GameData::instance()->setPlayingLevelInfo(missing.get());
    world->clearLog();
    EXPECT_FALSE(GameScreen::scene());
    EXPECT_TRUE(world->logContains("cannot be read"));
    EXPECT_EQ(GameScreen::instance(), nullptr);
    // The playing level was set from a raw pointer to an object held by the local variable, so it
    // is reset before that variable ends with the test.
    GameData::instance()->setPlayingLevelInfo(nullptr);
}

// A level with settings but no bubble group would show a loaded cannon that can never shoot and never end:
// it builds no screen, as a missing file does.
TEST_F(GameScreenTest, LevelWithoutABubbleGroupBuildsNoScreen) {
    // This text has settings but no bubble rows. It is used in place of the level's file, so the
    // level info below can be an existing one.
    GameScreen::setLevelTextOverride("Mode=0\nTarget=0\nScoreScale=100|200|300\nShootBubbleCount=5\n");
    GameData::instance()->setPlayingLevelInfo(GameData::instance()->getQuestLevelInfo(0, 0));
    world->clearLog();
    EXPECT_FALSE(GameScreen::scene());
    // The message differs from the one for an unreadable file, so it shows which check refused the
    // level.
    EXPECT_TRUE(world->logContains("defines no bubble group"));
    EXPECT_EQ(GameScreen::instance(), nullptr);
}
