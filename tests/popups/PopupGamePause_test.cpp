// The pause popup: its buttons per mode, resume closing it only when accepted, and the settings over it
// (for fingers and for the keys).
#include "anim/KeyFocus.h"
#include "data/GameLevelInfo.h"
#include "popups/PopupGamePause.h"
#include "popups/PopupSetting.h"
#include "popups/PopupTestFixture.h"

using namespace engine;

TEST_F(PopupTest, PauseOffersHomeOnlyInTheDailyChallenge) {
    const struct {
        int mode;
        int exitCommand;
        int otherCommand;
    } cases[] = {{0, PopupGamePause::KCommandLevels, PopupGamePause::KCommandHome},
                 {1, PopupGamePause::KCommandHome, PopupGamePause::KCommandLevels}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        GameData* data = GameData::instance();
        GameData::instance()->setPlayingLevelInfo(c.mode == 1 ? data->getChallengeLevelInfo(0, 0)
                                                              : data->getQuestLevelInfo(0, 0));
        listener.commands.clear();
        listener.dismissed.clear();
        auto pause = PopupGamePause::create(scene.get(), 10, &listener);
        ASSERT_TRUE(pause);
        EXPECT_EQ(scene->getChildByTag(PopupGamePause::kTag), pause.get());
        EXPECT_EQ(pause->getButtonById(c.otherCommand), nullptr);
        pause->show();
        world->advance(0.6);
        EXPECT_FLOAT_EQ(pause->getPositionY(), 0);
        for (int id : std::vector<int>{PopupGamePause::KCommandShop, c.exitCommand,
                                       PopupGamePause::KCommandSetting, PopupGamePause::KCommandReplay}) {
            tapButton(pause->getButtonById(id));
        }
        EXPECT_EQ(listener.commands, (std::vector<int>{17, c.exitCommand, 8, 6}));
        EXPECT_TRUE(listener.dismissed.empty());
        pause->dismiss();
        world->step();
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupTest, ResumeClosesThePauseOnlyWhenTheGameAccepts) {
    auto pause = PopupGamePause::create(scene.get(), 10, &listener);
    pause->show();
    world->advance(0.6);
    AnimButton* resume = pause->getButtonById(PopupGamePause::KCommandResume);

    listener.answer = 0; // refused: the popup stays
    tapButton(resume);
    world->advance(0.5);
    EXPECT_TRUE(inScene(pause.get()));
    EXPECT_FLOAT_EQ(pause->getPositionY(), 0);

    listener.answer = 1;
    tapButton(resume);
    EXPECT_EQ(listener.commands, (std::vector<int>{9, 9}));
    // The game resumed at the command; the popup slides down and goes 0.3 s later.
    world->advance(0.25);
    EXPECT_TRUE(inScene(pause.get()));
    EXPECT_LT(pause->getPositionY(), -100);
    // A tap while it leaves does nothing.
    tapButton(resume);
    world->advance(0.1);
    EXPECT_FALSE(inScene(pause.get()));
    EXPECT_EQ(listener.commands.size(), 2u);
    ASSERT_EQ(listener.dismissed.size(), 1u);
    EXPECT_EQ(listener.dismissed[0], pause.get());
}

TEST_F(PopupTest, SettingsOverAHiddenPauseGetTheTouches) {
    auto hud = CountingLayer::create(-3);
    scene->addChild(hud, 3);
    auto pause = PopupGamePause::create(scene.get(), 10, &listener);
    pause->show();
    world->advance(0.6);
    // What the game does on the settings button: settings on top, the pause popup hidden.
    listener.onCommand = [&](Node*, int command) {
        if (command == PopupGamePause::KCommandSetting) {
            PopupSetting::create(scene.get(), 104, &listener)->show();
            pause->setVisible(false);
        }
        return 1;
    };
    tapButton(pause->getButtonById(PopupGamePause::KCommandSetting));
    auto* setting = dynamic_cast<PopupSetting*>(scene->getChildByTag(PopupSetting::kTag));
    ASSERT_NE(setting, nullptr);
    world->advance(0.3);
    // The keys go past the hidden pause popup to the settings too.
    KeyFocus focus;
    focus.show();
    auto focusedOn = [&](const AnimButton* b) {
        return b && focus.getFocused() && b->getHitRect().containsPoint(focus.getFocused()->point);
    };
    EXPECT_TRUE(focusedOn(setting->getButtonById(PopupSetting::KCommandMusic)));

    tapButton(setting->getButtonById(PopupSetting::KCommandClose));
    ASSERT_EQ(listener.dismissed.size(), 1u);
    EXPECT_EQ(listener.dismissed[0], setting);
    EXPECT_EQ(scene->getChildByTag(PopupSetting::kTag), nullptr);

    // Shown again, the pause popup takes its buttons back (the keys start on resume); the HUD never saw a
    // touch.
    pause->setVisible(true);
    focus.update();
    EXPECT_TRUE(focusedOn(pause->getButtonById(PopupGamePause::KCommandResume)));
    tapButton(pause->getButtonById(PopupGamePause::KCommandReplay));
    EXPECT_EQ(listener.commands.back(), PopupGamePause::KCommandReplay);
    EXPECT_EQ(hud->began, 0);
}
