// Loudness — how loud a sound is to the ear: the K-weighted, gated measure broadcasters use (in LUFS),
// so that tunes can be made equally loud and effects balanced against each other and the music.
#pragma once

#include <vector>

namespace synth {

struct Loudness {
    double integrated = -70;   // the whole sound, gated (LUFS); -70 or below: silence
    double momentaryMax = -70; // the loudest 400 ms (LUFS)
};

// Interleaved samples of `channels` channels (every channel weighted alike), at `rate` frames a second.
Loudness measureLoudness(const std::vector<float>& samples, int channels, int rate);

} // namespace synth
