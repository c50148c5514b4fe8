// Rng — a tiny fixed-sequence generator so that scattered details are identical on every bake.
#pragma once

#include <cstdint>
#include <string>

namespace art {

class Rng {
public:
    explicit Rng(const std::string& seed) {
        for (char c : seed) {
            _state = (_state ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        }
    }
    // Uniform in [lo, hi).
    double range(double lo, double hi) {
        _state = _state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * ((_state >> 11) * (1.0 / 9007199254740992.0));
    }

private:
    uint64_t _state = 1469598103934665603ull;
};

} // namespace art
