// Sounds: every effect and tune the game plays exists, loads in SDL_mixer, and meets its quality bars
// (normalised; effects short, starting on their first sample and silent at both ends; tunes two and a half
// minutes or more, equally loud, and their loop point as smooth as the music around it, with no gap).
#include "tools/sound/Loudness.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> effectNames() {
    std::vector<std::string> names = {"button_click",
                                      "start_game",
                                      "bubble_attach",
                                      "bubble_pop",
                                      "bubble_drop_bucket",
                                      "bubble_curse_burst",
                                      "bubble_thunder_burst",
                                      "bubble_remove_shield",
                                      "bubble_power_clear_start",
                                      "bubble_power_clear_zap_01",
                                      "bubble_power_clear_zap_02",
                                      "bomb_explode",
                                      "cannon_shoot_1",
                                      "drum_tap",
                                      "level_complete_bubble_fall",
                                      "level_complete_firework",
                                      "pig_fall",
                                      "win_popup_score",
                                      "win_popup_star1",
                                      "win_popup_star2",
                                      "win_popup_star3",
                                      "purchase_success"};
    // The game plays hit numbers up to 8: from the eighth bumper hit on it stays at 8.
    for (int n = 1; n <= 8; ++n)
        names.push_back("pig_" + std::to_string(n));
    return names;
}

const char* const kTunes[] = {"bg_menu", "bg_theme_1", "bg_theme_2", "bg_theme_3", "bg_theme_4"};

std::string soundPath(const std::string& name) {
    return (fs::path(FIZZLARK_ASSET_DIR) / "music" / (name + ".mp3")).string();
}

struct Measured {
    double seconds = 0;
    double peak = 0;        // 0..1 of full scale
    double firstSample = 0; // the first frame: a sound that starts far from silence clicks
    double tailPeak = 0;    // loudest sample of the last 5 ms
    // Played on repeat, the last sample is followed by the first: that step, and the largest step
    // between two neighbouring samples anywhere inside the sound.
    double seamStep = 0;
    double largestStep = 0;
    // Silence at either end (every channel within a hair of zero), in seconds: the gap a decoder leaves
    // when it does not know where the encoder's padding is.
    double headSilence = 0;
    double tailSilence = 0;
    synth::Loudness loudness;
};

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        int channels = 0;
        Uint16 format = 0;
        ASSERT_NE(Mix_QuerySpec(&_rate, &format, &channels), 0);
        ASSERT_EQ(format, AUDIO_S16SYS);
        _channels = channels;
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    // Decodes the whole file through SDL_mixer, the way the game's audio engine loads effects.
    bool measure(const std::string& name, Measured& m) {
        Mix_Chunk* chunk = Mix_LoadWAV(soundPath(name).c_str());
        if (chunk == nullptr)
            return false;
        const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        const size_t count = chunk->alen / sizeof(Sint16);
        const size_t frames = count / _channels;
        const size_t edge = static_cast<size_t>(_rate * 0.005) * _channels;
        m.seconds = static_cast<double>(frames) / _rate;
        for (size_t i = 0; i < count; ++i) {
            const double v = std::abs(samples[i]) / 32768.0;
            m.peak = std::max(m.peak, v);
            if (i < static_cast<size_t>(_channels))
                m.firstSample = std::max(m.firstSample, v);
            if (i + edge >= count)
                m.tailPeak = std::max(m.tailPeak, v);
            if (i >= static_cast<size_t>(_channels))
                m.largestStep =
                    std::max(m.largestStep, std::abs(samples[i] - samples[i - _channels]) / 32768.0);
        }
        auto silent = [&](size_t frame) {
            for (size_t c = 0; c < static_cast<size_t>(_channels); ++c)
                if (std::abs(samples[frame * _channels + c]) > 2)
                    return false;
            return true;
        };
        size_t head = 0, tail = 0;
        while (head < frames && silent(head))
            ++head;
        while (tail < frames && silent(frames - 1 - tail))
            ++tail;
        m.headSilence = static_cast<double>(head) / _rate;
        m.tailSilence = static_cast<double>(tail) / _rate;
        for (size_t c = 0; c < static_cast<size_t>(_channels) && count >= static_cast<size_t>(_channels); ++c)
            m.seamStep =
                std::max(m.seamStep, std::abs(samples[c] - samples[count - _channels + c]) / 32768.0);
        std::vector<float> wave(count);
        for (size_t i = 0; i < count; ++i)
            wave[i] = samples[i] / 32768.f;
        m.loudness = synth::measureLoudness(wave, _channels, _rate);
        Mix_FreeChunk(chunk);
        return true;
    }

    int _rate = 0;
    int _channels = 2;
};

} // namespace

TEST_F(Sounds, EffectsLoadAndAreShortCleanAndNormalised) {
    for (const std::string& name : effectNames()) {
        SCOPED_TRACE(name);
        Measured m;
        ASSERT_TRUE(measure(name, m)) << Mix_GetError();
        EXPECT_LT(m.seconds, 1.5);
        EXPECT_GT(m.seconds, 0.05);
        EXPECT_GT(m.peak, 0.7) << "not normalised";
        EXPECT_LT(m.firstSample, 0.05) << "click at the start";
        EXPECT_LT(m.tailPeak, 0.05) << "click at the end";
        // Heard on the frame it is played: no encoder delay in front of the sound, whose first sample is
        // the first one above the dither.
        EXPECT_LE(m.headSilence, 0.002) << "starts late";
        std::printf("%-28s %5.0f ms, onset %.2f ms, loudest 400 ms %6.1f LUFS\n", name.c_str(),
                    m.seconds * 1000, m.headSilence * 1000, m.loudness.momentaryMax);
    }
}

// The measure itself, on the broadcasters' reference: a 1 kHz tone at -23 dBFS in both channels reads
// -23 LUFS, and 20 dB lower reads 20 LU lower; silence around a sound does not change its level.
TEST(Loudness, ReadsTheReferenceToneAndIgnoresSilence) {
    auto tone = [](double dbfs, double seconds, double silence) {
        std::vector<float> s;
        const double a = std::pow(10.0, dbfs / 20.0);
        for (int i = 0; i < static_cast<int>((seconds + silence) * 44100); ++i) {
            const float v =
                i < seconds * 44100 ? static_cast<float>(a * std::sin(2 * M_PI * 1000.0 * i / 44100)) : 0.f;
            s.push_back(v);
            s.push_back(v);
        }
        return s;
    };
    EXPECT_NEAR(synth::measureLoudness(tone(-23, 10, 0), 2, 44100).integrated, -23.0, 0.1);
    EXPECT_NEAR(synth::measureLoudness(tone(-43, 10, 0), 2, 44100).integrated, -43.0, 0.1);
    EXPECT_NEAR(synth::measureLoudness(tone(-23, 10, 10), 2, 44100).integrated, -23.0, 0.1);
    EXPECT_NEAR(synth::measureLoudness(tone(-23, 10, 0), 2, 44100).momentaryMax, -23.0, 0.1);
    EXPECT_LE(synth::measureLoudness(tone(-23, 0, 2), 2, 44100).integrated, -70.0);
}

TEST_F(Sounds, TunesLoadAsMusicLoopCleanlyAndAreEquallyLoud) {
    double loudest = -200, quietest = 200;
    for (const char* name : kTunes) {
        SCOPED_TRACE(name);
        Mix_Music* music = Mix_LoadMUS(soundPath(name).c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        Mix_FreeMusic(music);
        Measured m;
        ASSERT_TRUE(measure(name, m)) << Mix_GetError();
        // Long enough not to be heard coming round in a level, a visit to the menus or a stretch of the
        // challenge.
        EXPECT_GE(m.seconds, 150.0);
        EXPECT_LE(m.seconds, 200.0);
        // Mastered by loudness, not by peak: about -16 LUFS, with its peaks well under full scale.
        EXPECT_NEAR(m.loudness.integrated, -16.0, 1.0) << "not mastered";
        EXPECT_LT(m.peak, 0.95);
        // The loop point: the music goes on through it (no fade to silence, no gap the decoder adds) and
        // the step from the last sample to the first is one the music itself makes (no click).
        EXPECT_LT(m.headSilence, 0.002) << "a gap at the start of the loop";
        EXPECT_LT(m.tailSilence, 0.002) << "a gap at the end of the loop";
        EXPECT_LT(m.seamStep, 0.5 * m.largestStep) << "the loop point clicks";
        loudest = std::max(loudest, m.loudness.integrated);
        quietest = std::min(quietest, m.loudness.integrated);
        std::printf("%-12s %6.1f s, %6.1f LUFS integrated, peak %.3f\n", name, m.seconds,
                    m.loudness.integrated, m.peak);
    }
    // One track after another, none sounds louder than the last.
    EXPECT_LE(loudest - quietest, 2.0) << "tracks differ in loudness by " << loudest - quietest << " LU";
}
