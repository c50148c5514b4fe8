// The settings popup: toggles show what was stored, the shoot-mode tabs, closing, the main menu's atlases.
#include "engine/resources/SpriteFrameCache.h"
#include "popups/PopupSetting.h"
#include "popups/PopupTestFixture.h"

using namespace engine;

namespace {
// Stores settings the way the game screen and the main menu do, refusing the mode already stored.
int storeSetting(int command) {
    GameData* data = GameData::instance();
    switch (command) {
    case PopupSetting::KCommandMusic:
        data->setSettingMusic(!data->getSettingMusic());
        return 1;
    case PopupSetting::KCommandSfx:
        data->setSettingSfx(!data->getSettingSfx());
        return 1;
    case PopupSetting::KCommandShootModeRelease:
    case PopupSetting::KCommandShootModeConfirm: {
        const int mode = command == PopupSetting::KCommandShootModeRelease ? 0 : 1;
        if (mode == data->getSettingShootMode()) {
            return 0;
        }
        data->setSettingShootMode(mode);
        return 1;
    }
    default:
        return 0;
    }
}

std::uint8_t buttonOpacity(AnimButton* button) {
    return button->getContent()->getOpacity();
}
} // namespace

TEST_F(PopupTest, SettingTogglesShowTheStoredSettings) {
    GameData::instance()->setSettingSfx(false);
    listener.onCommand = [](Node*, int command) { return storeSetting(command); };
    auto setting = PopupSetting::create(scene.get(), 104, &listener);
    ASSERT_TRUE(setting);
    EXPECT_FALSE(setting->isVisible());
    setting->show();
    world->step();
    AnimButton* music = setting->getButtonById(PopupSetting::KCommandMusic);
    AnimButton* sfx = setting->getButtonById(PopupSetting::KCommandSfx);
    EXPECT_EQ(buttonOpacity(music), 255);
    EXPECT_EQ(buttonOpacity(sfx), 51);

    tapButton(music);
    EXPECT_FALSE(GameData::instance()->getSettingMusic());
    EXPECT_EQ(buttonOpacity(music), 51);
    tapButton(sfx);
    EXPECT_TRUE(GameData::instance()->getSettingSfx());
    EXPECT_EQ(buttonOpacity(sfx), 255);
    // The enlarged hit area takes a tap just beside the tick box.
    const Rect r = music->getHitRect();
    world->tap(Vec2(r.getMaxX() - 1, r.getMidY()));
    EXPECT_TRUE(GameData::instance()->getSettingMusic());
    EXPECT_EQ(listener.commands, (std::vector<int>{101, 102, 101}));
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupTest, SettingShootModeTabsFollowTheStore) {
    listener.onCommand = [](Node*, int command) { return storeSetting(command); };
    auto setting = PopupSetting::create(scene.get(), 104, &listener);
    setting->show();
    world->step();
    AnimButton* release = setting->getButtonById(PopupSetting::KCommandShootModeRelease);
    AnimButton* confirm = setting->getButtonById(PopupSetting::KCommandShootModeConfirm);
    auto expectMode = [&](int mode) {
        EXPECT_EQ(setting->getOnTab()->getParent(), mode == 0 ? release : confirm);
        EXPECT_EQ(setting->getOffTab()->getParent(), mode == 0 ? confirm : release);
        EXPECT_EQ(setting->getReleasePicture()->getOpacity(), mode == 0 ? 255 : 50);
        EXPECT_EQ(setting->getConfirmPicture()->getOpacity(), mode == 0 ? 50 : 255);
    };
    expectMode(0);
    // Mode 0 again: the listener refuses, nothing moves.
    tapButton(release);
    expectMode(0);
    // A tap on the picture above the tab picks the mode too.
    world->tap(setting->getConfirmPicture()->convertToWorldSpaceAR(Vec2()));
    EXPECT_EQ(GameData::instance()->getSettingShootMode(), 1);
    expectMode(1);
    // A popup built while mode 1 is stored starts on it.
    setting->dismiss();
    auto again = PopupSetting::create(scene.get(), 104, &listener);
    EXPECT_EQ(again->getOnTab()->getParent(), again->getButtonById(PopupSetting::KCommandShootModeConfirm));
}

TEST_F(PopupTest, SettingLetsTheMainMenuAtlasesGo) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("map_main_elements.plist"));
    auto setting = PopupSetting::create(scene.get(), 20, &listener);
    EXPECT_FALSE(frames->isFileLoaded("map_main_elements.plist"));
    EXPECT_TRUE(frames->isFileLoaded("map_setting_elements.plist"));
    setting->show();
    tapButton(setting->getButtonById(PopupSetting::KCommandClose));
    EXPECT_EQ(listener.dismissed.size(), 1u);
    EXPECT_TRUE(listener.commands.empty());
    // Leaving gives its own atlas back.
    EXPECT_FALSE(frames->isFileLoaded("map_setting_elements.plist"));
}

// The volume rows and the still screen's switch are the popup's own: a tap changes the stored setting by
// a step, shows it, stops at 0 and 100 (its step button fainter there), and the listener is not asked.
TEST_F(PopupTest, SettingVolumesStepBetweenTheirEndsAndReduceMotionToggles) {
    int asked = 0;
    listener.onCommand = [&](Node*, int) { return ++asked, 0; };
    GameData* data = GameData::instance();
    data->setSettingMusicVolume(90);
    auto setting = PopupSetting::create(scene.get(), 104, &listener);
    ASSERT_TRUE(setting);
    setting->show();
    world->step();
    ASSERT_NE(setting->getMusicVolumeLabel(), nullptr);
    EXPECT_EQ(setting->getMusicVolumeLabel()->getString(), "90%");
    EXPECT_EQ(setting->getSfxVolumeLabel()->getString(), "100%");
    AnimButton* musicUp = setting->getButtonById(PopupSetting::KCommandMusicVolumeUp);
    AnimButton* sfxDown = setting->getButtonById(PopupSetting::KCommandSfxVolumeDown);
    AnimButton* sfxUp = setting->getButtonById(PopupSetting::KCommandSfxVolumeUp);
    AnimButton* still = setting->getButtonById(PopupSetting::KCommandReduceMotion);
    ASSERT_TRUE(musicUp && sfxDown && sfxUp && still);
    EXPECT_LT(buttonOpacity(sfxUp), 255) << "nothing above 100 %";

    tapButton(musicUp);
    tapButton(musicUp);
    EXPECT_EQ(data->getSettingMusicVolume(), 100);
    EXPECT_EQ(setting->getMusicVolumeLabel()->getString(), "100%");
    for (int i = 0; i < 12; ++i) {
        tapButton(sfxDown);
    }
    EXPECT_EQ(data->getSettingSfxVolume(), 0);
    EXPECT_EQ(setting->getSfxVolumeLabel()->getString(), "0%");
    EXPECT_LT(buttonOpacity(sfxDown), 255);
    EXPECT_EQ(buttonOpacity(sfxUp), 255);

    EXPECT_EQ(buttonOpacity(still), 51);
    tapButton(still);
    EXPECT_TRUE(data->getSettingReduceMotion());
    EXPECT_EQ(buttonOpacity(still), 255);
    EXPECT_EQ(asked, 0);
    // The switches above keep their places, and every new row is a button the keys' ring can reach.
    EXPECT_EQ(setting->getButtonById(PopupSetting::KCommandMusic)->getPosition().x, still->getPosition().x);
    EXPECT_EQ(setting->getButtons().size(), 10u);
}
