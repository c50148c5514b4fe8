// AudioLimiter — each frame asks for the gain that keeps it under the ceiling; the gain held is the lowest
// any frame of the look-ahead window asks for, it comes back up slowly, and the gain applied is the mean
// of the held gains over the window. Every held gain that covers a frame is at most what that frame asks
// for, so their mean is too: no frame leaves above the ceiling, and the gain never steps.
#include "engine/platform/AudioLimiter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

AudioLimiter::AudioLimiter(int rate, int channels, float ceiling, double lookAhead, double release)
    : _channels(std::max(1, channels)), _ceiling(ceiling),
      _len(static_cast<std::size_t>(std::max(1.0, std::round(lookAhead * rate)))),
      _releaseStep(static_cast<float>(1.0 - std::exp(-1.0 / (std::max(1e-3, release) * rate)))),
      _delay((_len + 1) * static_cast<std::size_t>(_channels), 0.f), _wanted(_len + 1, 1.f),
      _env(_len + 1, 1.f), _envSum(static_cast<double>(_len + 1)) {}

void AudioLimiter::process(float* samples, std::size_t frames) {
    const std::size_t n = _len + 1;
    const auto ch = static_cast<std::size_t>(_channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * ch;
        float peak = 0.f;
        for (std::size_t c = 0; c < ch; ++c) {
            peak = std::max(peak, std::fabs(frame[c]));
        }
        _wanted[_pos] = peak > _ceiling ? _ceiling / peak : 1.f;
        float held = 1.f;
        for (float w : _wanted) {
            held = std::min(held, w);
        }
        // Back up towards 1 by a fraction each frame, but never above what the window needs.
        const float env = std::min(held, _envLast + (1.f - _envLast) * _releaseStep);
        _envLast = env;
        _envSum += static_cast<double>(env) - _env[_pos];
        _env[_pos] = env;
        const float gain = std::min(1.f, static_cast<float>(_envSum / static_cast<double>(n)));
        _lowest = std::min(_lowest, gain);
        // The slot after this one holds the oldest frame of the window: it goes out now, this one comes in.
        float* slotIn = &_delay[_pos * ch];
        const std::size_t outPos = (_pos + 1) % n;
        float* slotOut = &_delay[outPos * ch];
        for (std::size_t c = 0; c < ch; ++c) {
            slotIn[c] = frame[c];
        }
        for (std::size_t c = 0; c < ch; ++c) {
            // The clamp only catches rounding in the mean; the gain has already done the work.
            frame[c] = std::clamp(slotOut[c] * gain, -_ceiling, _ceiling);
        }
        _pos = outPos;
    }
}

float AudioLimiter::takeLowestGain() {
    return std::exchange(_lowest, 1.f);
}

} // namespace engine
