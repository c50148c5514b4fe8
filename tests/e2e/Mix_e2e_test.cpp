// The mix as a player hears it: real games recorded through SDL's disk driver in step with the game, then
// measured. However many sounds pile up (a whole boss level, a cascade of some sixty bubbles through six
// bumpers, a chain of bombs) nothing reaches full scale, and the limiter's ceiling holds.
#include "GameRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct MixFigures {
    double seconds = 0;
    long long samples = 0;
    long long clipped = 0; // samples at or beyond full scale: what the speaker would clip
    double peak = 0;
    double rmsDb = -200;
};

// The recording is raw 32-bit float stereo at 44100 Hz.
MixFigures measureMix(const std::string& path) {
    MixFigures f;
    std::ifstream in(path, std::ios::binary);
    std::vector<float> buf(1 << 15);
    double power = 0;
    while (in.read(reinterpret_cast<char*>(buf.data()),
                   static_cast<std::streamsize>(buf.size() * sizeof(float))) ||
           in.gcount() > 0) {
        const auto n = static_cast<size_t>(in.gcount()) / sizeof(float);
        for (size_t i = 0; i < n; ++i) {
            const double v = std::fabs(buf[i]);
            f.peak = std::max(f.peak, v);
            f.clipped += v >= 1.0 ? 1 : 0;
            power += v * v;
        }
        f.samples += static_cast<long long>(n);
    }
    f.seconds = static_cast<double>(f.samples) / (2 * 44100.0);
    if (f.samples > 0 && power > 0) {
        f.rmsDb = 10 * std::log10(power / static_cast<double>(f.samples));
    }
    return f;
}

} // namespace

TEST(MixE2E, LoudGamesNeverClip) {
    ASSERT_NE(std::getenv("FIZZLARK_EXE"), nullptr);
    const std::string fixtures = FIZZLARK_TEST_FIXTURES;
    struct Case {
        const char* name;
        std::string args;
    } cases[] = {
        {"boss", "--level 4-10 --autoplay --seed 1"},
        {"cascade", "--level-file " + fixtures + "/levels/mix_cascade.txt --autoplay --seed 1"},
        {"bombs", "--level-file " + fixtures + "/levels/mix_bombs.txt --autoplay --seed 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::makeTempDir(std::string("e2e_mix_") + c.name);
        const std::string mix = dir + "/mix.f32";
        GameRun run = runGame(dir, c.args + " --record-mix " + mix);
        ASSERT_TRUE(run.status == 0 || run.status == 3) << run.out << run.err;
        expectCleanRun(run);
        const MixFigures f = measureMix(mix);
        std::printf("%-8s %6.1f s  clipped %lld of %lld (%.5f %%)  peak %.3f (%.2f dBFS)  rms %.1f dBFS\n",
                    c.name, f.seconds, f.clipped, f.samples,
                    100.0 * static_cast<double>(f.clipped) / std::max(1LL, f.samples), f.peak,
                    20 * std::log10(std::max(f.peak, 1e-9)), f.rmsDb);
        EXPECT_GT(f.seconds, 10.0) << "the game was not recorded";
        EXPECT_GT(f.peak, 0.25) << "the game was recorded silent";
        EXPECT_LE(static_cast<double>(f.clipped), 1e-5 * static_cast<double>(f.samples));
        // The limiter's ceiling, -1 dBFS.
        EXPECT_LE(f.peak, 0.8915);
    }
}
