// AudioLimiter — the last stage of the mix: a look-ahead peak limiter that keeps the summed sound under a
// ceiling, so a burst of effects over the music is turned down smoothly instead of clipping at the speaker.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class AudioLimiter {
public:
    // `ceiling` is the loudest sample let through (linear, below 1); `lookAhead` how early the gain starts
    // to fall before a peak (the output is late by as much); `release` how long it takes to come back.
    AudioLimiter(int rate, int channels, float ceiling = 0.891f, double lookAhead = 0.0015,
                 double release = 0.25);

    // Limits interleaved float frames in place.
    void process(float* samples, std::size_t frames);

    float ceiling() const { return _ceiling; }
    // The lowest gain applied since the last call (1: untouched), for the mix's own measurements.
    float takeLowestGain();

private:
    int _channels;
    float _ceiling;
    std::size_t _len; // look-ahead in frames
    float _releaseStep;
    // Delay line of the signal, and the gains the hold and the smoothing window look back over.
    std::vector<float> _delay;
    std::vector<float> _wanted; // per frame: the gain that frame needs, over the last _len + 1 frames
    std::vector<float> _env;    // per frame: the held and released gain, over the last _len + 1 frames
    std::size_t _pos = 0;
    double _envSum;
    float _envLast = 1.f;
    float _lowest = 1.f;
};

} // namespace engine
