/*
 * Renders voices sample by sample into a stereo float buffer, then treats that buffer as a whole.
 * Each call of Track::play adds one voice to what is already there, with its oscillator, filter,
 * envelope and pan worked out afresh, so no state passes from voice to voice. The echo works on
 * the mix as it stands and so must follow the voices it should cover, and the peak gain comes last
 * because echoes change the peak. Note names and semitone steps become the frequencies a voice is
 * given.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Band-limiting correction for the steps of square and saw waves, so high notes do not alias harshly.
double polyBlep(double t, double dt) {
    // Only the sample on either side of a wrap is touched. Here the result climbs from -1 at t = 0
    // to 0 at t = dt; the branch below climbs from 0 to 1 just before the wrap, so the two halves
    // of a step meet in the middle.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The release starts from the level reached when the gate closed, not from the sustain, so a short
// note does not jump. With attack 0.002, decay 0.1, sustain 0 and gate 0.05 that level is 0.52,
// and halfway through the release it is 0.52 * 0.25 = 0.13.
float envelopeAt(const Envelope& e, double t, double gate) {
    auto held = [&](double u) -> double {
        if (u < e.attack)
            return e.attack > 0 ? u / e.attack : 1.0;
        u -= e.attack;
        if (u < e.decay)
            return 1.0 - (1.0 - e.sustain) * (u / e.decay);
        return e.sustain;
    };
    if (t < gate)
        return static_cast<float>(held(t));
    const double level = held(gate);
    const double r = t - gate;
    if (r >= e.release || e.release <= 0)
        return 0.f;
    // Exponential-looking release that still reaches zero exactly.
    const double k = 1.0 - r / e.release;
    return static_cast<float>(level * k * k);
}

} // namespace

// At least one frame, so the modulo in play and echo never divides by zero. The buffers are sized
// from _frames, which must stay declared before them.
Track::Track(double seconds, bool loop)
    : _frames(std::max(1, static_cast<int>(std::lround(seconds * kRate)))), _loop(loop), _l(_frames, 0.f),
      _r(_frames, 0.f) {}

void Track::play(const Voice& v, double start, double gate) {
    const double total = gate + v.env.release;
    const int first = static_cast<int>(std::lround(start * kRate));
    const int count = static_cast<int>(std::ceil(total * kRate));
    const double glide = v.glideTime > 0 ? v.glideTime : total;
    // Equal-power pan: the squares of both gains add up to 1, so the centre gives each side 0.707.
    // Needs pan within -1..1.
    const float lg = std::sqrt(0.5f * (1.f - v.pan)), rg = std::sqrt(0.5f * (1.f + v.pan));
    double phase = 0.0, modPhase = 0.0;
    uint32_t noise = v.seed * 2654435761u + 12345u;
    // Filter memory.
    double ic1 = 0.0, ic2 = 0.0;
    for (int i = 0; i < count; ++i) {
        int frame = first + i;
        // The second modulo handles negative frames: with 100 frames, -3 becomes 97 and 103
        // becomes 3.
        if (_loop)
            frame = ((frame % _frames) + _frames) % _frames;
        if (frame < 0)
            continue;
        if (frame >= _frames)
            break;
        const double t = static_cast<double>(i) / kRate;
        double f = v.freq;
        // Equal times give equal ratios: 130 to 48 Hz passes 79 Hz halfway, not 89.
        if (v.freqEnd > 0.f)
            f = v.freq * std::pow(v.freqEnd / v.freq, std::min(1.0, t / glide));
        if (v.vibratoDepth > 0.f)
            f *= std::pow(2.0, v.vibratoDepth * std::sin(kTwoPi * v.vibratoHz * t) / 12.0);
        const double dt = std::min(0.5, f / kRate);
        double s = 0.0;
        double p = phase;
        // Only the reading position p is bent; phase itself runs on evenly. The index is in
        // radians, hence the division, and p is wrapped because the waveforms expect 0..1.
        if (v.fmIndex > 0.f) {
            const double idx = v.fmIndex * (v.fmDecay > 0 ? std::exp(-t / v.fmDecay) : 1.0);
            p += idx * std::sin(kTwoPi * modPhase) / kTwoPi;
            p -= std::floor(p);
            modPhase += f * v.fmRatio / kRate;
            modPhase -= std::floor(modPhase);
        }
        switch (v.wave) {
        case Wave::Sine:
            s = std::sin(kTwoPi * p);
            break;
        case Wave::Triangle:
            s = 1.0 - 4.0 * std::fabs(p - 0.5);
            break;
        case Wave::Square:
        case Wave::Pulse: {
            const double w = v.wave == Wave::Square ? 0.5 : v.pulseWidth;
            // The wave rises at p = 0 and falls at p = w, so the second correction uses a phase
            // shifted to be 0 at the fall.
            s = (p < w ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(std::fmod(p + 1.0 - w, 1.0), dt);
            break;
        }
        case Wave::Saw:
            s = 2.0 * p - 1.0 - polyBlep(p, dt);
            break;
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            s = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            break;
        }
        phase += dt;
        phase -= std::floor(phase);
        if (v.filter != Filter::None) {
            // Trapezoidal state-variable filter: stays stable and clean right up to the top of the band.
            double fc = v.cutoff;
            if (v.cutoffEnd > 0.f)
                fc = v.cutoff * std::pow(v.cutoffEnd / v.cutoff, std::min(1.0, t / total));
            // The tangent runs off to infinity at half the sample rate, so the cutoff stops at
            // 19845 Hz.
            const double g = std::tan(M_PI * std::min(fc, kRate * 0.45) / kRate);
            const double k = 1.0 / std::max(0.5f, v.resonance);
            const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
            const double v3 = s - ic2;
            const double v1 = a1 * ic1 + a2 * v3;
            const double v2 = ic2 + a2 * ic1 + a3 * v3;
            // The memory may change only after v1 and v2 are worked out from its old values.
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            s = v.filter == Filter::LowPass ? v2 : v.filter == Filter::HighPass ? s - k * v1 - v2 : v1;
        }
        double a = v.amp * envelopeAt(v.env, t, gate);
        if (v.tremoloDepth > 0.f)
            a *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * v.tremoloHz * t));
        const float out = static_cast<float>(s * a);
        _l[frame] += out * lg;
        _r[frame] += out * rg;
    }
}

void Track::echo(double delay, float feedback, float mix) {
    const int d = std::max(1, static_cast<int>(std::lround(delay * kRate)));
    std::vector<float> wl(_frames, 0.f), wr(_frames, 0.f);
    // A loop goes round twice: the second time its start hears the echoes of its end, as it will when
    // played on repeat (after a whole tune the echo of the first time round has died away).
    const int laps = _loop ? 2 : 1;
    // With 100 frames and a delay of 30, n = 10 hears nothing yet, while n = 110 lands on frame 10
    // again and reads frame 80 of the first lap.
    for (int n = 0; n < laps * _frames; ++n) {
        const int i = n % _frames;
        const bool fed = _loop ? n >= d : i >= d;
        const int j = ((n - d) % _frames + _frames) % _frames;
        // Cross-fed taps widen the stereo image a little.
        const float inl = _l[i] + (fed ? wr[j] * feedback : 0.f);
        const float inr = _r[i] + (fed ? wl[j] * feedback : 0.f);
        wl[i] = inl;
        wr[i] = inr;
    }
    for (int i = 0; i < _frames; ++i) {
        // The wet buffer contains the dry sound too, which cancels here: mix sets the level of the
        // echoes alone.
        _l[i] += (wl[i] - _l[i]) * mix;
        _r[i] += (wr[i] - _r[i]) * mix;
    }
}

void Track::finish(float peak, double fadeIn, double fadeOut) {
    // Fade first, so the gain is measured on what is actually heard.
    const int in = static_cast<int>(fadeIn * kRate), out = static_cast<int>(fadeOut * kRate);
    for (int i = 0; i < _frames; ++i) {
        float g = 1.f;
        // A fade of zero frames never reaches its division.
        if (i < in)
            g *= static_cast<float>(i) / in;
        const int left = _frames - 1 - i;
        if (left < out)
            g *= static_cast<float>(left) / out;
        _l[i] *= g;
        _r[i] *= g;
    }
    float loudest = 0.f;
    for (int i = 0; i < _frames; ++i)
        loudest = std::max({loudest, std::fabs(_l[i]), std::fabs(_r[i])});
    // A silent track stays silent instead of dividing by zero.
    const float gain = loudest > 0.f ? peak / loudest : 0.f;
    for (int i = 0; i < _frames; ++i) {
        _l[i] *= gain;
        _r[i] *= gain;
    }
}

void Track::scale(float gain) {
    for (int i = 0; i < _frames; ++i) {
        _l[i] *= gain;
        _r[i] *= gain;
    }
}

// A result of 0 marks a name that is no note; the tune code relies on it to skip rests and holds.
float noteFreq(const char* name) {
    static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name == nullptr || name[0] < 'A' || name[0] > 'G')
        return 0.f;
    int semi = kSemis[name[0] - 'A'];
    const char* p = name + 1;
    if (*p == '#')
        ++semi, ++p;
    else if (*p == 'b')
        --semi, ++p;
    if (*p < '0' || *p > '9')
        return 0.f;
    const int octave = *p - '0';
    // A4 gives 12 * 5 + 9 = 69, hence 440 Hz; Bb3 gives 58, about 233 Hz.
    const int midi = 12 * (octave + 1) + semi;
    return 440.f * std::pow(2.f, (midi - 69) / 12.f);
}

float transpose(float freq, float semitones) {
    return freq * std::pow(2.f, semitones / 12.f);
}

} // namespace synth
