// Synth — the small synthesiser behind the game's sounds: voices with envelopes, glides and filters
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Noise };
enum class Filter { None, LowPass, HighPass, BandPass };

// Attack, decay and release in seconds; the level held after the decay until the note's gate closes.
struct Envelope {
    float attack = 0.002f;
    float decay = 0.1f;
    float sustain = 0.f;
    float release = 0.05f;
};

// One note or noise burst. Frequencies glide exponentially from `freq` to `freqEnd` over `glideTime`.
struct Voice {
    Wave wave = Wave::Sine;
    float freq = 440.f;
    float freqEnd = 0.f;   // 0: no glide
    float glideTime = 0.f; // 0: the whole note
    float amp = 0.5f;
    Envelope env;
    float pulseWidth = 0.25f;
    float vibratoHz = 0.f, vibratoDepth = 0.f;         // depth in semitones
    float tremoloHz = 0.f, tremoloDepth = 0.f;         // depth 0..1
    float fmRatio = 0.f, fmIndex = 0.f, fmDecay = 0.f; // a second operator for bells and plucks
    Filter filter = Filter::None;
    float cutoff = 2000.f, cutoffEnd = 0.f, resonance = 0.7f;
    float pan = 0.f; // -1 left .. 1 right
    uint32_t seed = 1;
};

// A stereo buffer that voices are mixed into. A loop track is round: sound that runs past its end
// carries on from its start, so it can repeat without a seam.
class Track {
public:
    explicit Track(double seconds, bool loop = false);

    double seconds() const { return static_cast<double>(_frames) / kRate; }
    int frames() const { return _frames; }

    // Mixes a voice whose gate is open for `gate` seconds from `start`; the release follows.
    void play(const Voice& v, double start, double gate);
    // Feedback echo, for a sense of room.
    void echo(double delay, float feedback, float mix);
    // Scales so the loudest sample reaches `peak`, then ramps the first and last moments to silence.
    void finish(float peak, double fadeIn, double fadeOut);
    // Multiplies every sample by `gain`.
    void scale(float gain);

    const std::vector<float>& left() const { return _l; }
    const std::vector<float>& right() const { return _r; }

private:
    int _frames;
    bool _loop;
    std::vector<float> _l, _r;
};

// Frequency of a note name such as "A4", "C#5" or "Bb3"; 0 for anything else.
float noteFreq(const char* name);
// Frequency `semitones` above (or below) `freq`.
float transpose(float freq, float semitones);

} // namespace synth
