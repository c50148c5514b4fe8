// synth_sounds — synthesises every sound effect and background tune of the game and encodes them as MP3
//
// Effects are short recipes of voices below; tunes come from the tune sheet in assets/sound. Output is
// music/NAME.mp3 for both, which is where the audio controller looks them up.

#include "Loudness.h"
#include "Synth.h"
#include "Tune.h"

#include <lame/lame.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace synth;

namespace {

Voice sine(float f, float amp, Envelope env) {
    Voice v;
    v.freq = f, v.amp = amp, v.env = env;
    return v;
}

Voice noiseBurst(Filter filter, float cutoff, float amp, Envelope env, uint32_t seed) {
    Voice v;
    v.wave = Wave::Noise, v.filter = filter, v.cutoff = cutoff, v.amp = amp, v.env = env, v.seed = seed;
    return v;
}

// A round water-drop pop: a sine that drops in pitch fast, with a tiny airy tick on top.
void pop(Track& t, double at, float f, float amp) {
    Voice v = sine(f * 1.9f, amp, {0.001f, 0.09f, 0.f, 0.02f});
    v.freqEnd = f * 0.7f, v.glideTime = 0.08f;
    t.play(v, at, 0.08);
    t.play(noiseBurst(Filter::HighPass, 4000.f, amp * 0.25f, {0.0005f, 0.015f, 0.f, 0.005f}, 3), at, 0.012);
}

// A glassy plink: a sine with a bright inharmonic partial, ringing out.
void plink(Track& t, double at, float f, float amp, float ring = 0.35f) {
    Voice v = sine(f, amp, {0.001f, ring, 0.f, 0.05f});
    v.fmRatio = 2.76f, v.fmIndex = 0.9f, v.fmDecay = ring * 0.3f;
    t.play(v, at, ring);
}

// A cartoon pig oink: a buzzy, nasal grunt whose pitch sags at the end.
void oink(Track& t, double at, float f, float amp, float length = 0.22f, float sag = 0.78f) {
    Voice v;
    v.wave = Wave::Saw, v.freq = f * 1.08f, v.freqEnd = f * sag;
    v.filter = Filter::BandPass, v.cutoff = 1150.f, v.cutoffEnd = 800.f, v.resonance = 2.2f;
    v.tremoloHz = 28.f, v.tremoloDepth = 0.45f;
    v.env = {0.012f, 0.08f, 0.75f, 0.06f};
    v.amp = amp * 1.6f;
    t.play(v, at, length);
    Voice body = v;
    body.filter = Filter::LowPass, body.cutoff = 700.f, body.cutoffEnd = 0.f, body.resonance = 0.8f;
    body.amp = amp * 0.6f;
    t.play(body, at, length);
}

// A quick rising arpeggio of sine-square blend notes, for cheers and chimes.
void arpeggio(Track& t, double at, const std::vector<float>& notes, double step, float amp, float ring) {
    for (size_t i = 0; i < notes.size(); ++i) {
        Voice v;
        v.wave = Wave::Pulse, v.pulseWidth = 0.5f;
        v.freq = notes[i];
        v.filter = Filter::LowPass, v.cutoff = 3500.f, v.cutoffEnd = 1500.f;
        v.env = {0.002f, ring, 0.f, 0.05f};
        v.amp = amp * 0.6f;
        v.pan = -0.3f + 0.6f * static_cast<float>(i) / std::max<size_t>(1, notes.size() - 1);
        t.play(v, at + i * step, ring);
        plink(t, at + i * step, notes[i] * 2.f, amp * 0.35f, ring);
    }
}

// A bright sparkle: a few quick high plinks spread around.
void sparkle(Track& t, double at, float base, int count, double spacing, float amp) {
    static const float kSteps[] = {0, 7, 12, 16, 19, 24, 28, 31};
    for (int i = 0; i < count; ++i)
        plink(t, at + i * spacing, transpose(base, kSteps[(i * 3) % 8]), amp * (1.f - 0.5f * i / count),
              0.25f);
}

using Recipe = std::function<void(Track&)>;

struct Effect {
    std::string name;
    double seconds;
    Recipe recipe;
};

std::vector<Effect> effects() {
    std::vector<Effect> list;
    list.push_back(
        {"button_click", 0.12, [](Track& t) {
             Voice v = sine(1400.f, 0.6f, {0.0005f, 0.05f, 0.f, 0.01f});
             v.freqEnd = 900.f;
             t.play(v, 0, 0.04);
             t.play(noiseBurst(Filter::BandPass, 3000.f, 0.3f, {0.0005f, 0.01f, 0.f, 0.005f}, 5), 0, 0.01);
         }});
    list.push_back({"start_game", 0.95, [](Track& t) {
                        arpeggio(t, 0, {noteFreq("C5"), noteFreq("E5"), noteFreq("G5"), noteFreq("C6")}, 0.09,
                                 0.5f, 0.4f);
                        sparkle(t, 0.36, noteFreq("C6"), 5, 0.06, 0.25f);
                    }});
    list.push_back(
        {"bubble_attach", 0.2, [](Track& t) {
             // A soft "tock" as the shot settles into the grid.
             Voice v = sine(520.f, 0.6f, {0.001f, 0.07f, 0.f, 0.02f});
             v.freqEnd = 300.f, v.glideTime = 0.05f;
             t.play(v, 0, 0.06);
             t.play(noiseBurst(Filter::BandPass, 1800.f, 0.25f, {0.0005f, 0.02f, 0.f, 0.01f}, 9), 0, 0.015);
         }});
    list.push_back({"bubble_pop", 0.25, [](Track& t) {
                        pop(t, 0, 600.f, 0.6f);
                        pop(t, 0.035, 820.f, 0.35f);
                    }});
    list.push_back({"bubble_drop_bucket", 0.4, [](Track& t) {
                        // A cheerful bloop up into the bucket, then a little coin ting.
                        Voice v = sine(300.f, 0.55f, {0.002f, 0.14f, 0.f, 0.03f});
                        v.freqEnd = 720.f, v.glideTime = 0.1f;
                        t.play(v, 0, 0.12);
                        plink(t, 0.08, noteFreq("E6"), 0.3f, 0.25f);
                    }});
    list.push_back(
        {"bubble_curse_burst", 1.1, [](Track& t) {
             // A spooky falling minor figure with a wobbly, detuned voice and a dark poof.
             const float notes[] = {noteFreq("E5"), noteFreq("C5"), noteFreq("A4"), noteFreq("D#4")};
             for (int i = 0; i < 4; ++i) {
                 for (float detune : {-0.15f, 0.15f}) {
                     Voice v;
                     v.wave = Wave::Square, v.freq = transpose(notes[i], detune);
                     v.filter = Filter::LowPass, v.cutoff = 1600.f;
                     v.vibratoHz = 7.f, v.vibratoDepth = 0.35f;
                     v.env = {0.01f, 0.2f, 0.3f, 0.15f};
                     v.amp = 0.18f;
                     v.pan = detune * 3.f;
                     t.play(v, i * 0.14, 0.16);
                 }
             }
             Voice poof = noiseBurst(Filter::LowPass, 1200.f, 0.6f, {0.01f, 0.4f, 0.f, 0.1f}, 21);
             poof.cutoffEnd = 200.f;
             t.play(poof, 0, 0.4);
         }});
    list.push_back(
        {"bubble_thunder_burst", 1.0, [](Track& t) {
             // An electric crack followed by a rumbling roll.
             Voice crack = noiseBurst(Filter::HighPass, 1500.f, 0.8f, {0.0005f, 0.12f, 0.f, 0.05f}, 31);
             t.play(crack, 0, 0.1);
             for (int i = 0; i < 5; ++i) {
                 Voice z;
                 z.wave = Wave::Saw, z.freq = 900.f - i * 110.f, z.freqEnd = 120.f, z.glideTime = 0.06f;
                 z.env = {0.0005f, 0.05f, 0.f, 0.02f};
                 z.amp = 0.25f;
                 z.pan = (i % 2 ? 0.4f : -0.4f);
                 t.play(z, i * 0.045, 0.05);
             }
             Voice roll = noiseBurst(Filter::LowPass, 400.f, 0.7f, {0.02f, 0.6f, 0.f, 0.2f}, 33);
             roll.cutoffEnd = 90.f;
             roll.tremoloHz = 11.f, roll.tremoloDepth = 0.5f;
             t.play(roll, 0.05, 0.6);
         }});
    list.push_back(
        {"bubble_remove_shield", 0.55, [](Track& t) {
             // A glassy ting and a small crackle as a shield layer breaks.
             plink(t, 0, noteFreq("A6"), 0.5f, 0.35f);
             plink(t, 0.02, noteFreq("E7"), 0.25f, 0.25f);
             t.play(noiseBurst(Filter::HighPass, 5000.f, 0.35f, {0.0005f, 0.06f, 0.f, 0.03f}, 41), 0, 0.05);
         }});
    list.push_back({"bubble_power_clear_start", 1.2, [](Track& t) {
                        // A charging hum that rises into a bright shimmer.
                        Voice v;
                        v.wave = Wave::Saw, v.freq = 180.f, v.freqEnd = 1400.f, v.glideTime = 0.9f;
                        v.filter = Filter::LowPass, v.cutoff = 600.f, v.cutoffEnd = 6000.f, v.resonance = 2.f;
                        v.tremoloHz = 18.f, v.tremoloDepth = 0.35f;
                        v.env = {0.15f, 0.2f, 0.8f, 0.15f};
                        v.amp = 0.35f;
                        t.play(v, 0, 0.9);
                        sparkle(t, 0.75, noteFreq("G6"), 5, 0.05, 0.3f);
                    }});
    list.push_back(
        {"bubble_power_clear_zap_01", 0.45, [](Track& t) {
             Voice v;
             v.wave = Wave::Square, v.freq = 1800.f, v.freqEnd = 260.f, v.glideTime = 0.2f;
             v.fmRatio = 1.5f, v.fmIndex = 2.f, v.fmDecay = 0.1f;
             v.filter = Filter::LowPass, v.cutoff = 5000.f;
             v.env = {0.001f, 0.25f, 0.f, 0.05f};
             v.amp = 0.4f;
             t.play(v, 0, 0.25);
             t.play(noiseBurst(Filter::BandPass, 4000.f, 0.3f, {0.001f, 0.1f, 0.f, 0.03f}, 51), 0, 0.08);
         }});
    list.push_back({"bubble_power_clear_zap_02", 0.5, [](Track& t) {
                        Voice v;
                        v.wave = Wave::Saw, v.freq = 300.f, v.freqEnd = 2200.f, v.glideTime = 0.12f;
                        v.filter = Filter::BandPass, v.cutoff = 2500.f, v.resonance = 1.5f;
                        v.tremoloHz = 40.f, v.tremoloDepth = 0.6f;
                        v.env = {0.001f, 0.3f, 0.f, 0.05f};
                        v.amp = 0.7f;
                        t.play(v, 0, 0.3);
                        plink(t, 0.1, noteFreq("D7"), 0.2f, 0.25f);
                    }});
    list.push_back(
        {"bomb_explode", 1.35, [](Track& t) {
             // A thump, a burst of noise closing down, and a short rumble.
             Voice thump = sine(110.f, 0.9f, {0.001f, 0.35f, 0.f, 0.1f});
             thump.freqEnd = 38.f, thump.glideTime = 0.3f;
             t.play(thump, 0, 0.35);
             Voice blast = noiseBurst(Filter::LowPass, 5000.f, 0.9f, {0.001f, 0.9f, 0.f, 0.3f}, 61);
             blast.cutoffEnd = 120.f;
             t.play(blast, 0, 0.9);
             Voice crackle = noiseBurst(Filter::HighPass, 3000.f, 0.2f, {0.01f, 0.3f, 0.f, 0.1f}, 63);
             crackle.tremoloHz = 23.f, crackle.tremoloDepth = 0.8f;
             t.play(crackle, 0.05, 0.3);
         }});
    list.push_back(
        {"cannon_shoot_1", 0.4, [](Track& t) {
             // A springy "fwoomp" of the cannon with an airy whoosh.
             Voice v = sine(260.f, 0.7f, {0.001f, 0.12f, 0.f, 0.04f});
             v.freqEnd = 90.f, v.glideTime = 0.12f;
             t.play(v, 0, 0.12);
             Voice whoosh = noiseBurst(Filter::BandPass, 800.f, 0.6f, {0.005f, 0.2f, 0.f, 0.08f}, 71);
             whoosh.cutoffEnd = 3500.f, whoosh.resonance = 1.2f;
             t.play(whoosh, 0, 0.2);
         }});
    list.push_back(
        {"drum_tap", 0.5, [](Track& t) {
             // A round festival drum: pitched membrane and a skin slap.
             Voice v = sine(190.f, 0.9f, {0.001f, 0.35f, 0.f, 0.08f});
             v.freqEnd = 95.f, v.glideTime = 0.15f;
             t.play(v, 0, 0.35);
             Voice overtone = sine(290.f, 0.25f, {0.001f, 0.12f, 0.f, 0.04f});
             overtone.freqEnd = 170.f;
             t.play(overtone, 0, 0.12);
             t.play(noiseBurst(Filter::BandPass, 1200.f, 0.4f, {0.0005f, 0.04f, 0.f, 0.02f}, 81), 0, 0.03);
         }});
    list.push_back({"level_complete_bubble_fall", 1.45, [](Track& t) {
                        // A cascade of bubbles tumbling down the scale.
                        const char* notes[] = {"C7", "A6", "G6", "E6", "D6", "C6", "A5", "G5", "E5", "C5"};
                        for (int i = 0; i < 10; ++i) {
                            plink(t, i * 0.08, noteFreq(notes[i]), 0.4f, 0.3f);
                            pop(t, i * 0.08 + 0.03, 500.f + 40.f * (i % 3), 0.2f);
                        }
                    }});
    list.push_back(
        {"level_complete_firework", 1.4, [](Track& t) {
             // A short whistle up, a bang, and glittering crackles.
             Voice whistle = sine(900.f, 0.25f, {0.02f, 0.3f, 0.6f, 0.02f});
             whistle.freqEnd = 2200.f;
             t.play(whistle, 0, 0.3);
             Voice bang = noiseBurst(Filter::LowPass, 3000.f, 0.8f, {0.001f, 0.4f, 0.f, 0.1f}, 91);
             bang.cutoffEnd = 300.f;
             t.play(bang, 0.32, 0.35);
             t.play(sine(80.f, 0.6f, {0.001f, 0.25f, 0.f, 0.05f}), 0.32, 0.25);
             for (int i = 0; i < 14; ++i) {
                 Voice c = noiseBurst(Filter::HighPass, 6000.f, 0.25f, {0.0005f, 0.02f, 0.f, 0.01f}, 100 + i);
                 c.pan = ((i * 37) % 11) / 5.f - 1.f;
                 t.play(c, 0.45 + i * 0.045 + ((i * 13) % 7) * 0.006, 0.015);
             }
         }});
    // The hit sounds climb the major scale with each bumper hit, so a long bounce sounds ever happier.
    static const float kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int n = 1; n <= 8; ++n) {
        list.push_back({"pig_" + std::to_string(n), 0.4,
                        [n](Track& t) { oink(t, 0, transpose(300.f, kScale[n - 1]), 0.5f); }});
    }
    list.push_back({"pig_fall", 0.9, [](Track& t) {
                        // A long "wheee" oink sliding down as the pig tumbles.
                        oink(t, 0, 620.f, 0.5f, 0.6f, 0.35f);
                    }});
    list.push_back({"win_popup_score", 0.12, [](Track& t) {
                        // A tiny bright tick, repeated while the score counts up.
                        Voice v;
                        v.wave = Wave::Pulse, v.pulseWidth = 0.5f, v.freq = noteFreq("B6");
                        v.filter = Filter::LowPass, v.cutoff = 6000.f;
                        v.env = {0.001f, 0.04f, 0.f, 0.02f};
                        v.amp = 0.35f;
                        t.play(v, 0, 0.04);
                    }});
    const char* starChords[3][3] = {{"C6", "E6", "G6"}, {"D6", "F#6", "A6"}, {"E6", "G#6", "B6"}};
    for (int s = 0; s < 3; ++s) {
        std::vector<float> notes;
        for (const char* n : starChords[s])
            notes.push_back(noteFreq(n));
        list.push_back({"win_popup_star" + std::to_string(s + 1), 1.0, [notes, s](Track& t) {
                            arpeggio(t, 0, notes, 0.06, 0.45f, 0.5f);
                            sparkle(t, 0.18, notes[2], 3 + 2 * s, 0.05, 0.25f);
                        }});
    }
    list.push_back({"purchase_success", 0.8, [](Track& t) {
                        // The classic coin "ka-ching": two quick bright notes and a shimmer.
                        for (int i = 0; i < 2; ++i) {
                            Voice v;
                            v.wave = Wave::Square, v.freq = noteFreq(i == 0 ? "B5" : "E6");
                            v.filter = Filter::LowPass, v.cutoff = 5000.f;
                            v.env = {0.001f, i == 0 ? 0.08f : 0.45f, 0.f, 0.05f};
                            v.amp = 0.3f;
                            t.play(v, i * 0.08, i == 0 ? 0.08 : 0.45);
                        }
                        sparkle(t, 0.1, noteFreq("E7"), 4, 0.05, 0.2f);
                    }});
    return list;
}

// Every tune is as loud as the others (integrated loudness of what the player hears, the mono file), so
// the music's level in the game's mix holds from one track to the next; no tune is raised past the peak
// its rendering was normalised to.
constexpr double kTuneLufs = -16.0;

void masterTune(Track& t) {
    std::vector<float> mono(static_cast<size_t>(t.frames()));
    for (int i = 0; i < t.frames(); ++i)
        mono[static_cast<size_t>(i)] = 0.5f * (t.left()[i] + t.right()[i]);
    // The mono file plays on both speakers: heard as two channels, 3 dB louder than one.
    const double lufs = measureLoudness(mono, 1, kRate).integrated + 10.0 * std::log10(2.0);
    t.scale(std::min(1.f, static_cast<float>(std::pow(10.0, (kTuneLufs - lufs) / 20.0))));
}

// Interleaved 16-bit samples, dithered with a fixed seed so the output never changes between builds.
std::vector<short> toPcm(const Track& t, bool stereo) {
    std::vector<short> pcm;
    pcm.reserve(static_cast<size_t>(t.frames()) * (stereo ? 2 : 1));
    uint32_t rng = 22222u;
    auto q = [&](float x) {
        rng = rng * 1664525u + 1013904223u;
        const float d = (static_cast<float>(rng >> 9) / 8388608.f - 0.5f) / 32768.f;
        return static_cast<short>(std::lround(std::clamp(x + d, -1.f, 1.f) * 32767.f));
    };
    for (int i = 0; i < t.frames(); ++i) {
        if (stereo) {
            pcm.push_back(q(t.left()[i]));
            pcm.push_back(q(t.right()[i]));
        } else {
            pcm.push_back(q(0.5f * (t.left()[i] + t.right()[i])));
        }
    }
    return pcm;
}

// Every file carries the Info tag that tells the decoder how much padding the encoder added at either end,
// so that a sound is heard as exactly the samples synthesised: an effect from the frame it is played on,
// a tune looping without a gap.
bool encodeMp3(const Track& t, bool stereo, int kbps, const fs::path& path, std::string& error) {
    lame_global_flags* gf = lame_init();
    if (gf == nullptr) {
        error = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, stereo ? 2 : 1);
    lame_set_mode(gf, stereo ? JOINT_STEREO : MONO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        error = "lame_init_params failed";
        return false;
    }
    std::vector<short> pcm = toPcm(t, stereo);
    const int frames = t.frames();
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * frames + 7200) * 2);
    int n = stereo ? lame_encode_buffer_interleaved(gf, pcm.data(), frames, mp3.data(),
                                                    static_cast<int>(mp3.size()))
                   : lame_encode_buffer(gf, pcm.data(), pcm.data(), frames, mp3.data(),
                                        static_cast<int>(mp3.size()));
    if (n < 0) {
        lame_close(gf);
        error = "lame_encode_buffer failed";
        return false;
    }
    const int tail = lame_encode_flush(gf, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    if (tail < 0) {
        lame_close(gf);
        error = "lame_encode_flush failed";
        return false;
    }
    // The encoder left room for the tag in its first frame; the tag is known only now.
    std::vector<unsigned char> tag(8192);
    const size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
    lame_close(gf);
    if (tagSize == 0 || tagSize > static_cast<size_t>(n + tail)) {
        error = "no room for the Info tag in " + path.string();
        return false;
    }
    std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), mp3.begin());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mp3.data()), n + tail);
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: synth_sounds TUNE_SHEET OUTPUT_DIR\n");
        return 2;
    }
    std::ifstream sheetFile(argv[1], std::ios::binary);
    std::stringstream sheet;
    sheet << sheetFile.rdbuf();
    std::vector<Tune> tunes;
    std::string error;
    if (!sheetFile || !parseTunes(sheet.str(), tunes, error)) {
        std::fprintf(stderr, "synth_sounds: %s\n",
                     error.empty() ? "cannot read the tune sheet" : error.c_str());
        return 1;
    }
    const fs::path outDir = fs::path(argv[2]) / "music";
    fs::create_directories(outDir);

    // One job per file; the tunes go first since they take longest.
    std::vector<std::function<bool(std::string&)>> jobs;
    for (const Tune& tune : tunes) {
        jobs.push_back([&tune, &outDir](std::string& err) {
            // Mono at 56 kbit/s: the synthesised band loses nothing a player hears (the spectrum ends
            // where the encoder's low-pass does, and the stereo is only a little width), and two and a
            // half minutes of each tune fit where one minute at 128 kbit/s stereo did.
            Track t = tune.render();
            masterTune(t);
            return encodeMp3(t, false, 56, outDir / (tune.name + ".mp3"), err);
        });
    }
    for (Effect& e : effects()) {
        jobs.push_back([e, &outDir](std::string& err) {
            Track t(e.seconds);
            e.recipe(t);
            t.finish(0.89f, 0.0015, 0.03);
            return encodeMp3(t, false, 96, outDir / (e.name + ".mp3"), err);
        });
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex logMutex;
    std::vector<std::thread> workers;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned w = 0; w < count; ++w) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < jobs.size(); i = next++) {
                std::string err;
                if (!jobs[i](err)) {
                    std::lock_guard<std::mutex> lock(logMutex);
                    std::fprintf(stderr, "synth_sounds: %s\n", err.c_str());
                    failed = true;
                }
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    return failed ? 1 : 0;
}
