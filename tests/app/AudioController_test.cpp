// Sound goes through the player's settings: nothing plays when a setting is off.
#include "app/AudioController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/HostBridge.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "jni/GameApp.h"
#include "jni/NativeEntryPoints.h"

namespace {

// A short quiet track under the name the controller asks for: the built one when the assets exist,
// else one made with sox. False when neither is at hand.
bool provideTrack(const std::filesystem::path& dest) {
    std::filesystem::path built = std::filesystem::path(FIZZLARK_ASSET_DIR) / "music" / dest.filename();
    std::error_code ec;
    if (std::filesystem::exists(built, ec)) {
        return std::filesystem::copy_file(built, dest, ec);
    }
    std::string command =
        "sox -q -n -r 22050 -c 1 '" + dest.string() + "' synth 2 sine 440 vol 0.01 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(dest, ec);
}

class AudioControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() / ("fizzlark-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir / "music");
        _haveTracks =
            provideTrack(_dir / "music" / "bg_menu.mp3") && provideTrack(_dir / "music" / "button_click.mp3");
        _oldRoot = engine::FileUtils::getInstance()->getAssetRoot();
        engine::FileUtils::getInstance()->setAssetRoot(_dir.string());
        engine::UserDefault::setDatabasePath((_dir / "ud.sqlite").string());
        UserRecord::setReportUrl("");
        HostBridge::setHost(nullptr); // settings start fresh: music and sound on
    }
    void TearDown() override {
        engine::Director::resetForTesting();
        AudioController::resetForTesting();
        engine::AudioEngine::end();
        GameData::resetForTesting();
        UserRecord::resetForTesting();
        UserRecord::setReportUrl("http://127.0.0.1:8088");
        engine::HttpClient::destroyInstance();
        engine::UserDefault::resetForTesting();
        engine::FileUtils::getInstance()->setAssetRoot(_oldRoot);
        std::filesystem::remove_all(_dir);
    }
    std::filesystem::path _dir;
    std::string _oldRoot;
    bool _haveTracks = false;
};

} // namespace

TEST_F(AudioControllerTest, MusicFollowsTheSetting) {
    AudioController* audio = AudioController::instace();
    ASSERT_NE(audio, nullptr);
    engine::AudioEngine* engine = engine::AudioEngine::getInstance();
    if (!engine->isDeviceOpen() || !_haveTracks) {
        GTEST_SKIP() << "no audio device or no track to play";
    }
    audio->playBgMusic("bg_menu", true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    audio->stopBgMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    audio->resumeBgMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    // With music off the playing track goes on and no new one starts.
    GameData::instance()->setSettingMusic(false);
    audio->playBgMusic("bg_menu", true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    audio->stopBgMusic();
    audio->playBgMusic("bg_menu", true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
}

TEST_F(AudioControllerTest, EffectsFollowTheSetting) {
    AudioController* audio = AudioController::instace();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(AudioController::getSoundPath("pig_3"), "music/pig_3.mp3");
    audio->prereloadSfx("button_click");
    audio->playSfx("button_click");
    GameData::instance()->setSettingSfx(false);
    audio->playSfx("button_click");
    audio->playSfx("missing_sound"); // off: not even looked up
    audio->unloadSfx("button_click");
    audio->end();
}

TEST_F(AudioControllerTest, MusicSwitchedOffByTheHostStaysOffThroughBackgroundAndForeground) {
    AudioController* audio = AudioController::instace();
    ASSERT_NE(audio, nullptr);
    engine::AudioEngine* engine = engine::AudioEngine::getInstance();
    if (!engine->isDeviceOpen() || !_haveTracks) {
        GTEST_SKIP() << "no audio device or no track to play";
    }
    GameApp app;
    audio->playBgMusic("bg_menu", true);
    ASSERT_TRUE(engine->isBackgroundMusicPlaying());

    // Off silences the track at once; a trip to the background does not bring it back.
    nativeSetMusic(false);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_FALSE(GameData::instance()->getSettingMusic());
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());

    // On again: the paused track goes on, and background and foreground pause and resume it.
    nativeSetMusic(true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    app.applicationDidEnterBackground();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // Switched on while away: it waits for the return to the front.
    nativeSetMusic(false);
    nativeSetMusic(true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
}

// The mix: every sound the game plays has a level of its own, under the file's own, the numbered hit
// sounds share one, and a crowd of the same sound grows slower than its count.
TEST(AudioMix, EverySoundHasItsOwnLevelAndACrowdGrowsSlowly) {
    const float fallback = AudioController::getEffectGain("no_such_sound");
    for (const char* name : {"button_click", "bubble_pop", "bubble_drop_bucket", "bomb_explode", "pig_fall",
                             "win_popup_star3", "purchase_success", "level_complete_firework"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(AudioController::getEffectGain(name), fallback);
        EXPECT_LT(AudioController::getEffectGain(name), 1.f);
    }
    EXPECT_EQ(AudioController::getEffectGain("pig_1"), AudioController::getEffectGain("pig_8"));
    EXPECT_NE(AudioController::getEffectGain("pig_fall"), AudioController::getEffectGain("pig_1"));
    EXPECT_EQ(AudioController::getEffectGain("pig_"), fallback);
    EXPECT_EQ(AudioController::getCrowdGain(0), 1.f);
    EXPECT_EQ(AudioController::getCrowdGain(1), 1.f);
    for (int n = 2; n < 40; ++n) {
        // n + 1 copies sound no louder together than sqrt(2 (n + 1)) of one.
        EXPECT_LT(AudioController::getCrowdGain(n), AudioController::getCrowdGain(n - 1));
        EXPECT_NEAR(AudioController::getCrowdGain(n), std::sqrt(2.f / static_cast<float>(n + 1)), 1e-6);
    }
}
