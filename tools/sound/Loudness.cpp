#include "Loudness.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// A second-order filter section, run sample by sample.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The ear's weighting: a shelf lifting the highs by 4 dB, then a high-pass below about 40 Hz, both worked
// out for the given rate.
std::pair<Biquad, Biquad> kWeighting(int rate) {
    const double pi = 3.14159265358979323846;
    double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(pi * f0 / rate);
    const double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444, q = 0.5003270373238773;
    k = std::tan(pi * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    return {shelf, highPass};
}

double toLufs(double power) {
    return power > 0 ? -0.691 + 10.0 * std::log10(power) : -200.0;
}

} // namespace

Loudness measureLoudness(const std::vector<float>& samples, int channels, int rate) {
    Loudness out;
    if (channels < 1 || rate < 1) {
        return out;
    }
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Weighted power per 100 ms step, summed over the channels.
    const size_t step = static_cast<size_t>(rate) / 10;
    std::vector<double> steps((frames + step - 1) / step, 0.0);
    for (int c = 0; c < channels; ++c) {
        auto [shelf, highPass] = kWeighting(rate);
        for (size_t i = 0; i < frames; ++i) {
            const double y = highPass.run(shelf.run(samples[i * static_cast<size_t>(channels) + c]));
            steps[i / step] += y * y;
        }
    }
    // 400 ms blocks overlapping by three quarters; a sound shorter than a block is one block of its
    // sound and silence after it.
    std::vector<double> blocks;
    for (size_t s = 0; s == 0 || s + 4 <= steps.size(); ++s) {
        double sum = 0;
        for (size_t j = s; j < std::min(steps.size(), s + 4); ++j) {
            sum += steps[j];
        }
        blocks.push_back(sum / static_cast<double>(4 * step));
    }
    double mean = 0;
    size_t kept = 0;
    for (double b : blocks) {
        out.momentaryMax = std::max(out.momentaryMax, toLufs(b));
        if (toLufs(b) > -70.0) {
            mean += b, ++kept;
        }
    }
    if (kept == 0) {
        return out;
    }
    // Gated twice: silence out, then whatever is 10 LU below the sound's own level.
    const double relative = toLufs(mean / static_cast<double>(kept)) - 10.0;
    double sum = 0;
    size_t n = 0;
    for (double b : blocks) {
        if (toLufs(b) > -70.0 && toLufs(b) > relative) {
            sum += b, ++n;
        }
    }
    out.integrated = n > 0 ? toLufs(sum / static_cast<double>(n)) : -70.0;
    return out;
}

} // namespace synth
