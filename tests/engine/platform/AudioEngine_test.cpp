// AudioEngine tests with tiny WAV files written by the test itself: the SDL_mixer path on SDL's disk
// driver (it mixes for real into /dev/null), and the silent mixer that the dummy driver gets.
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/resources/FileUtils.h"

#include <SDL_mixer.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::AudioEngine;

namespace {

// Writes a mono 16-bit PCM WAV of a sine tone; SDL_mixer reads WAV both as an effect and as music.
void writeWav(const fs::path& path, double seconds, double hz) {
    // One second of tone is 22050 frames of one 16-bit sample each, so 44100 data bytes and a RIFF
    // size of 44136.
    const std::uint32_t rate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The product is already a double when it reaches i / rate, so no integer division
        // happens. The peak of 8000 leaves room in 16 bits for two copies mixed together.
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
    }
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // These write the integer's bytes in memory order, which is the little-endian order WAV needs
    // only on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte tag and length: 4 bytes of "WAVE", 24 of format
    // chunk and 8 of data chunk header make 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second, then bytes per frame and bits per sample; all three must agree with mono
    // 16-bit data.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// Gives each test a newly opened engine, an asset root of its own with three tones, and a record
// of the lines logged at Warn or above. A subclass picks another SDL driver by overriding
// driver(); SetUp runs after construction, so the override is the one called.
class AudioEngineTest : public ::testing::Test {
protected:
    // The driver the engine opens: SDL's disk driver mixes like a sound card would, with no card needed.
    virtual const char* driver() const { return "disk"; }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps parallel runs out of each other's files.
        root = fs::path(FIZZLARK_BINARY_DIR) / "test-tmp" / "audio" /
               (std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::create_directories(root / "music");
        writeWav(root / "music" / "pop.wav", 0.3, 880);
        writeWav(root / "music" / "theme.wav", 1.0, 440);
        writeWav(root / "music" / "menu.wav", 1.0, 330);
        // The asset root is shared by the whole process, so the old one is kept for TearDown to
        // put back.
        savedRoot = engine::FileUtils::getInstance()->getAssetRoot();
        engine::FileUtils::getInstance()->setAssetRoot(root.string());
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        sink = engine::log::addSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) {
                logged.push_back(line);
            }
        });
        // Never a sound card, so a run outside CTest neither needs nor uses one.
        setenv("SDL_AUDIODRIVER", driver(), 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        // Drops any engine left from before, so that getInstance() makes one under the driver just
        // set in the environment. Both variables must be set before this point.
        AudioEngine::end();
        audio = AudioEngine::getInstance();
        ASSERT_TRUE(audio->isDeviceOpen()) << "the " << driver() << " driver should open";
        ASSERT_EQ(audio->isSilent(), std::string(driver()) == "dummy");
    }
    // The engine ends first, while its sound files and the log sink still exist. The environment
    // outlives the test, so the driver goes back to the dummy one.
    void TearDown() override {
        AudioEngine::end();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::FileUtils::getInstance()->setAssetRoot(savedRoot);
        engine::log::removeSink(sink);
        // With an error code, remove_all reports a failed clean-up here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Searches every line kept since the fixture began or since a test last cleared the list.
    bool loggedContaining(const std::string& part) const {
        for (const auto& l : logged) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path root;
    std::string savedRoot;
    int sink = 0;
    std::vector<std::string> logged;
    AudioEngine* audio = nullptr;
};

// An effect id is the mixer channel plus one, which frees 0 to mean that nothing was played. The
// checks subtract one to ask SDL_mixer about the same channel.
TEST_F(AudioEngineTest, EffectIdsAreChannelPlusOneAndUnloadStopsTheSoundFirst) {
    audio->preloadEffect("music/pop.wav");
    // Looped, because a 0.3 s tone could run out before the checks below are done.
    unsigned int a = audio->playEffect("music/pop.wav", true);
    unsigned int b = audio->playEffect("music/pop.wav", true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(Mix_Playing(static_cast<int>(a) - 1));
    // Two channels playing the same chunk pointer share one decoded copy of the sound.
    EXPECT_EQ(Mix_GetChunk(static_cast<int>(a) - 1), Mix_GetChunk(static_cast<int>(b) - 1)) << "loaded once";

    audio->pauseEffect(a);
    EXPECT_EQ(Mix_Paused(static_cast<int>(a) - 1), 1);
    audio->resumeEffect(a);
    EXPECT_EQ(Mix_Paused(static_cast<int>(a) - 1), 0);
    audio->pauseAllEffects();
    EXPECT_EQ(Mix_Paused(static_cast<int>(b) - 1), 1);
    audio->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(static_cast<int>(b) - 1), 0);

    audio->stopEffect(a);
    EXPECT_FALSE(Mix_Playing(static_cast<int>(a) - 1));
    EXPECT_TRUE(Mix_Playing(static_cast<int>(b) - 1));
    // Ids that name no channel are ignored.
    for (unsigned int bad : {0u, 999u}) {
        audio->stopEffect(bad);
        audio->pauseEffect(bad);
        audio->resumeEffect(bad);
    }

    // Effect b is still looping here. Its channel reads from the chunk, so it has to be halted
    // before that memory goes away.
    audio->unloadEffect("music/pop.wav");
    EXPECT_FALSE(Mix_Playing(static_cast<int>(b) - 1));
    audio->unloadEffect("music/pop.wav"); // twice is harmless
    EXPECT_NE(audio->playEffect("music/pop.wav"), 0u) << "loads again after an unload";
    audio->stopAllEffects();
    // Channel -1 makes SDL_mixer count the playing channels over all of them.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// The music states a player can reach, the same whether the mixer is real or silent.
void checkMusicStates(AudioEngine* audio) {
    // Needs an engine with no music playing, and returns with the theme still looping; TearDown
    // ends it.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->preloadBackgroundMusic("music/theme.wav");
    audio->playBackgroundMusic("music/theme.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // A track started while another is paused plays, not paused.
    audio->pauseBackgroundMusic();
    audio->playBackgroundMusic("music/menu.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("music/menu.wav", true); // the same track again restarts it
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic(); // nothing to resume after a stop
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("music/theme.wav", true); // stopped data stays loaded
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, MusicIsNotPlayingWhilePausedAndANewTrackReplacesTheOld) {
    checkMusicStates(audio);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(AudioEngineTest, MissingOrBadSoundsReturnNothingAndAreLogged) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // engine reads them.
    std::ofstream(root / "music" / "garbage.wav") << "not a sound";
    struct Case {
        const char* name;
        const char* logPart;
    };
    const Case cases[] = {
        {"music/missing.mp3", "cannot load effect"},
        {"music/garbage.wav", "cannot load effect"},
        {"../outside.wav", "refused sound name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line from the previous case with the same text could satisfy the check.
        logged.clear();
        EXPECT_EQ(audio->playEffect(c.name), 0u);
        EXPECT_TRUE(loggedContaining(c.logPart));
        // After a failed load, the other calls must cope with the same name too: unloading what
        // was never loaded, and music that cannot start.
        audio->preloadEffect(c.name);
        audio->unloadEffect(c.name);
        audio->playBackgroundMusic(c.name, true);
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    }
}

// Runs the same SetUp under the dummy driver, where SetUp also requires isSilent() to be true.
class SilentAudioEngineTest : public AudioEngineTest {
protected:
    const char* driver() const override { return "dummy"; }
};

TEST_F(SilentAudioEngineTest, NothingIsDecodedOrMixedButTheStateIsKept) {
    checkMusicStates(audio);
    int frequency = 0;
    // Mix_QuerySpec returns the number of times the audio device was opened, so 0 shows that
    // SDL_mixer was bypassed.
    EXPECT_EQ(Mix_QuerySpec(&frequency, nullptr, nullptr), 0) << "the mixer was never opened";

    // Looping effects hold their channel until stopped; a one-shot one is over at once.
    audio->preloadEffect("music/pop.wav");
    unsigned int a = audio->playEffect("music/pop.wav", true);
    unsigned int b = audio->playEffect("music/pop.wav", true);
    // The lowest free channel is taken: the loops hold ids 1 and 2, and both one-shots below get 3
    // because the first does not keep it.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(audio->playEffect("music/pop.wav"), 3u);
    EXPECT_EQ(audio->playEffect("music/pop.wav"), 3u);
    EXPECT_TRUE(audio->isEffectPlaying(a));
    EXPECT_FALSE(audio->isEffectPlaying(3));
    audio->pauseAllEffects();
    EXPECT_TRUE(audio->isEffectPaused(a) && audio->isEffectPaused(b));
    audio->resumeEffect(a);
    EXPECT_FALSE(audio->isEffectPaused(a));
    EXPECT_TRUE(audio->isEffectPaused(b));
    audio->stopEffect(a);
    EXPECT_FALSE(audio->isEffectPlaying(a));
    // Id 1 is free while 2 is still held, so the new loop gets 1 again.
    EXPECT_EQ(audio->playEffect("music/pop.wav", true), a) << "a stopped channel is free again";
    audio->unloadEffect("music/pop.wav");
    EXPECT_FALSE(audio->isEffectPlaying(a) || audio->isEffectPlaying(b)) << "unloading stops the sound";
    for (unsigned int bad : {0u, 999u}) {
        audio->stopEffect(bad);
        audio->pauseEffect(bad);
        EXPECT_FALSE(audio->isEffectPlaying(bad));
    }
    // Has to come before the missing and refused names below, which log on purpose.
    EXPECT_TRUE(logged.empty()) << logged.front();

    // A missing file is still refused and logged, as the real mixer would.
    EXPECT_EQ(audio->playEffect("music/missing.mp3"), 0u);
    EXPECT_TRUE(loggedContaining("cannot load effect"));
    audio->playBackgroundMusic("music/missing.mp3", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(loggedContaining("cannot load music"));
    EXPECT_EQ(audio->playEffect("../outside.wav"), 0u);
    EXPECT_TRUE(loggedContaining("refused sound name"));
}

TEST_F(AudioEngineTest, WithNoDeviceEveryCallIsAQuietNoOp) {
    // SetUp already opened an engine on the disk driver; it must go before the unknown driver name
    // can have an effect.
    AudioEngine::end();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioEngine* none = AudioEngine::getInstance();
    EXPECT_FALSE(none->isDeviceOpen());
    none->preloadBackgroundMusic("music/theme.wav");
    none->playBackgroundMusic("music/theme.wav", true);
    EXPECT_FALSE(none->isBackgroundMusicPlaying());
    none->pauseBackgroundMusic();
    none->resumeBackgroundMusic();
    none->stopBackgroundMusic();
    none->preloadEffect("music/pop.wav");
    EXPECT_EQ(none->playEffect("music/pop.wav"), 0u);
    none->stopEffect(1);
    none->pauseEffect(1);
    none->resumeEffect(1);
    none->pauseAllEffects();
    none->resumeAllEffects();
    none->stopAllEffects();
    none->unloadEffect("music/pop.wav");
    // Ends the instance that has no device, so the next getInstance() tries again with the dummy
    // driver.
    AudioEngine::end();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(AudioEngine::getInstance()->isDeviceOpen()) << "reopens once a device is there";
}

} // namespace
