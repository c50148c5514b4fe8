// AudioEngine tests with tiny WAV files written by the test itself: the SDL_mixer path on SDL's disk
// driver (it mixes for real into /dev/null), and the silent mixer that the dummy driver gets.
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/AudioLimiter.h"
#include "engine/resources/FileUtils.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::AudioEngine;

namespace {

// A sine tone's 16-bit samples, around `offset`.
std::vector<std::int16_t> tone(double seconds, double hz, std::uint32_t rate, double offset = 0) {
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(offset + 8000 * std::sin(2 * M_PI * hz * i / rate));
    }
    return samples;
}

// Writes a mono 16-bit PCM WAV; SDL_mixer reads WAV both as an effect and as music.
void writeWav(const fs::path& path, const std::vector<std::int16_t>& samples, std::uint32_t rate) {
    const auto frames = static_cast<std::uint32_t>(samples.size());
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

void writeWav(const fs::path& path, double seconds, double hz) {
    writeWav(path, tone(seconds, hz, 22050), 22050);
}

// A recording of the float mix by SDL's disk driver.
std::vector<float> readMix(const fs::path& recording) {
    std::ifstream in(recording, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> mix(bytes.size() / sizeof(float));
    std::memcpy(mix.data(), bytes.data(), mix.size() * sizeof(float));
    return mix;
}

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

    // Opens the engine anew in lockstep, recording its mix to a file (SDL's disk driver).
    void startRecording(const fs::path& recording) {
        AudioEngine::end();
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        AudioEngine::setLockstep(true);
        audio = AudioEngine::getInstance();
        ASSERT_TRUE(audio->isDeviceOpen());
    }
    // Closes the engine, which ends the recording.
    static void stopRecording() {
        AudioEngine::end();
        AudioEngine::setLockstep(false);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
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

// The mix in step with a clock the test drives: what is recorded is the same whatever the machine's pace,
// a pile of sounds far past full scale comes out under the limiter's ceiling, and sounds played at two
// moments of the game lie as far apart in the recording as those moments.
TEST_F(AudioEngineTest, InLockstepTheRecordedMixFollowsTheClockAndNeverPassesTheCeiling) {
    const fs::path recording = root / "mix.f32";
    ASSERT_NO_FATAL_FAILURE(startRecording(recording));
    const double step = 1.0 / 60;
    double now = 0;
    AudioEngine::advanceClock(now);
    for (int i = 0; i < 6; ++i) {
        AudioEngine::advanceClock(now += step);
    }
    // Two piles of ten tones at a quarter of full scale each (two and a half times full scale together),
    // half a second of the clock apart; each tone lasts 0.3 s.
    double playedAt[2] = {};
    for (double& at : playedAt) {
        for (int i = 0; i < 10; ++i) {
            ASSERT_NE(audio->playEffect("music/pop.wav"), 0u);
        }
        at = now;
        for (int i = 0; i < 30; ++i) {
            AudioEngine::advanceClock(now += step);
        }
    }
    stopRecording();

    const std::vector<float> mix = readMix(recording);
    // The clock ran for 66 steps and the mix kept up with it. What the device mixes while it closes comes
    // after (more of it on a busy machine) and is silent: nothing plays by then.
    EXPECT_GE(static_cast<double>(mix.size()) / 2 / 44100, now);
    // Each pile's first and last sounding moment, in seconds of the recording: the second pile is whatever
    // sounds from 0.4 s after the first one started.
    auto seconds = [](std::size_t sample) { return static_cast<double>(sample / 2) / 44100; };
    double started[2] = {-1, -1}, stopped[2] = {-1, -1};
    float peak = 0.f;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        peak = std::max(peak, std::fabs(mix[i]));
        if (mix[i] == 0.f) {
            continue;
        }
        const int pile = started[0] >= 0 && seconds(i) >= started[0] + 0.4 ? 1 : 0;
        if (started[pile] < 0) {
            started[pile] = seconds(i);
        }
        stopped[pile] = seconds(i);
    }
    ASSERT_GE(started[1], 0) << "both piles sound";
    // In step with the clock: a pile starts in the buffer after the step that played it and stops 0.3 s
    // later, and the second starts as long after the first as the clock went on between them, however the
    // machine's threads ran. (A busy machine may let the device write a few silent buffers while it opens,
    // before anything is counted: the recording then starts that much later, which moves both piles
    // alike.) A mix that ran free of the clock would put the piles anywhere.
    const double late = (1024 + 70) / 44100.0; // a buffer and the limiter's look-ahead at most
    const double buffer = 1024 / 44100.0;
    EXPECT_GE(started[0], playedAt[0]);
    EXPECT_NEAR(started[1] - started[0], playedAt[1] - playedAt[0], buffer);
    for (int pile = 0; pile < 2; ++pile) {
        SCOPED_TRACE(pile);
        EXPECT_GE(stopped[pile] - started[pile], 0.29);
        EXPECT_LE(stopped[pile] - started[pile], 0.3 + late);
    }
    EXPECT_GT(peak, 0.85f) << "the piles reach the ceiling";
    EXPECT_LE(peak, 0.8915f) << "and go no further";
}

// Effects are held in 16 bits (mono: a quarter of the mixer's float stereo); one decoded to whole 16-bit
// values mixes sample for sample as the float chunk would, through a loop's seam and a pause.
TEST_F(AudioEngineTest, EffectsHeldIn16BitsMixSampleForSampleThroughLoopsAndPauses) {
    // Never silent (a tone over an offset), so the frames it plays are the mix's frames that are not 0.
    const std::vector<std::int16_t> source = tone(0.1, 300, 44100, 9000);
    writeWav(root / "music" / "hum.wav", source, 44100);
    const fs::path recording = root / "held.f32";
    ASSERT_NO_FATAL_FAILURE(startRecording(recording));
    audio->preloadEffect("music/hum.wav");
    const std::size_t held = source.size() * sizeof(std::int16_t);
    EXPECT_EQ(audio->getEffectBytes(), held) << "held mono in 16 bits";
    audio->preloadEffect("music/pop.wav"); // 22,050 Hz, resampled to the device's rate in float
    EXPECT_NEAR(static_cast<double>(audio->getEffectBytes() - held), 0.3 * 44100 * 2, 64);

    const double step = 1.0 / 60;
    double now = 0;
    AudioEngine::advanceClock(now);
    const unsigned int id = audio->playEffect("music/hum.wav", true);
    ASSERT_NE(id, 0u);
    for (int i = 0; i < 40; ++i) { // a loop and a half
        AudioEngine::advanceClock(now += step);
    }
    audio->pauseEffect(id);
    for (int i = 0; i < 10; ++i) {
        AudioEngine::advanceClock(now += step);
    }
    audio->resumeEffect(id);
    for (int i = 0; i < 20; ++i) {
        AudioEngine::advanceClock(now += step);
    }
    audio->stopEffect(id);
    AudioEngine::advanceClock(now += step);
    stopRecording();

    const std::vector<float> mix = readMix(recording);
    std::vector<float> heard; // the left channel of the frames that sound
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
        if (mix[i] != 0.f) {
            ASSERT_EQ(mix[i], mix[i + 1]) << "a mono sound is the same on both sides";
            heard.push_back(mix[i]);
        }
    }
    // 60 steps of play at 735 frames a step, give or take the buffer a pause or a stop lands in.
    ASSERT_GT(heard.size(), 60u * 735 - 2048);
    ASSERT_LT(heard.size(), 60u * 735 + 2048);
    for (std::size_t k = 0; k < heard.size(); ++k) {
        ASSERT_EQ(heard[k], static_cast<float>(source[k % source.size()]) / 32768.0f) << "frame " << k;
    }
}

// The limiter alone: a signal under the ceiling goes through untouched (only late by the look-ahead); one
// far over it, steady or sudden, never comes out above it, and its gain moves smoothly.
TEST(AudioLimiter, KeepsEverySampleUnderTheCeilingAndLeavesQuietSoundAlone) {
    struct Case {
        const char* name;
        float level;    // amplitude of the tone
        int burstFrom;  // frame the tone starts at
        bool untouched; // expected to come out as it went in
    } cases[] = {
        {"quiet", 0.5f, 0, true}, {"steady and loud", 3.f, 0, false}, {"sudden burst", 6.f, 20000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::AudioLimiter limiter(44100, 2, 0.891f);
        const int frames = 44100;
        std::vector<float> in(frames * 2), out;
        for (int i = 0; i < frames; ++i) {
            const float v =
                i < c.burstFrom ? 0.f : c.level * static_cast<float>(std::sin(2 * M_PI * 220 * i / 44100.0));
            in[2 * i] = v;
            in[2 * i + 1] = -v;
        }
        out = in;
        // In uneven pieces, as the device asks for them.
        for (int at = 0; at < frames;) {
            const int n = std::min(frames - at, 1000 + at % 77);
            limiter.process(out.data() + 2 * at, static_cast<std::size_t>(n));
            at += n;
        }
        float peak = 0.f, largestStep = 0.f;
        for (int i = 0; i < frames * 2; ++i) {
            peak = std::max(peak, std::fabs(out[i]));
        }
        EXPECT_LE(peak, 0.891f);
        const int delay = 66; // 1.5 ms
        if (c.untouched) {
            for (int i = delay; i < frames; ++i) {
                ASSERT_FLOAT_EQ(out[2 * i], in[2 * (i - delay)]) << i;
            }
        } else {
            EXPECT_GT(peak, 0.85f);
            // The gain, read where the tone is well away from zero, never jumps between neighbouring frames.
            float last = -1.f;
            for (int i = std::max(delay, c.burstFrom + delay); i < frames; ++i) {
                const float x = in[2 * (i - delay)];
                if (std::fabs(x) > 0.5f * c.level) {
                    const float g = out[2 * i] / x;
                    if (last >= 0.f) {
                        largestStep = std::max(largestStep, std::fabs(g - last));
                    }
                    last = g;
                } else {
                    last = -1.f;
                }
            }
            EXPECT_LT(largestStep, 0.02f);
        }
    }
}
