// The CPU fill: a quad drawn a column at a time (so every span is one pixel long) gives exactly the
// pixels it gives drawn whole, whatever its place, turn, squeeze, tint and blend. Long spans take the
// fill's fast paths, one-pixel spans its plain one, so this holds the two to the same pixels.
#include "engine/render/SoftwareFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace engine;

TEST(SoftwareFill, AQuadDrawnAColumnAtATimeGivesThePixelsItGivesWhole) {
    constexpr int W = 61, H = 47, TW = 40, TH = 30;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<std::uint32_t> texels(TW * TH);
    int differing = 0;
    for (int i = 0; i < 3000; ++i) {
        // Texels mostly wholly clear or wholly solid, as in sprites, with soft ones between.
        for (std::uint32_t& t : texels) {
            const std::uint32_t roll = rng() % 6, alpha = roll < 2 ? 0 : roll < 4 ? 255 : rng() % 256;
            t = alpha << 24 | (rng() & 0xFFFFFF);
        }
        std::vector<std::uint32_t> whole(W * H);
        for (std::uint32_t& p : whole) {
            p = rng();
        }
        std::vector<std::uint32_t> columns = whole;
        const float x = unit(rng) * 70 - 5, y = unit(rng) * 55 - 5, w = unit(rng) * 60 + 0.5f,
                    h = unit(rng) * 40 + 0.5f;
        const float turn = rng() % 3 == 0 ? unit(rng) * 6.2832f : 0.0f;
        auto at = [&](float dx, float dy) {
            return Vec2(x + std::cos(turn) * dx - std::sin(turn) * dy,
                        y + std::sin(turn) * dx + std::cos(turn) * dy);
        };
        const float u0 = unit(rng) * 0.5f, u1 = u0 + unit(rng) * 0.5f, v0 = unit(rng) * 0.5f, v1 = v0 + 0.3f;
        softfill::Corners q{at(0, h), at(w, h), at(0, 0), at(w, 0), {u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
        auto byte = [&rng] { return static_cast<std::uint8_t>(rng() % 256); };
        const Color4B colour =
            rng() % 2 ? Color4B{255, 255, 255, 255} : Color4B{byte(), byte(), byte(), byte()};
        const BlendMode blend = static_cast<BlendMode>(rng() % 3);
        const softfill::Pixels texture{texels.data(), TW, TW, TH};
        const softfill::Pixels* source = rng() % 8 == 0 ? nullptr : &texture;
        softfill::drawQuad({whole.data(), W, W, H}, {0, 0, W, H}, source, q, colour, blend);
        for (int column = 0; column < W; ++column) {
            softfill::drawQuad({columns.data(), W, W, H}, {column, 0, column + 1, H}, source, q, colour,
                               blend);
        }
        differing += whole != columns;
    }
    EXPECT_EQ(differing, 0) << "quads whose whole draw differs from their columns";
}
