// The CPU fill: a quad drawn a column at a time (so every span is one pixel long) gives exactly the
// pixels it gives drawn whole, whatever its place, turn, squeeze, tint and blend; and the fast fill gives
// exactly the plain one's pixels (every pixel blended alone, every texel clamped), on random quads and on
// the shapes its fast paths are for (a texel a pixel, pictures drawn 1.5 times their size, opaque ones).
#include "engine/render/SoftwareFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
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

TEST(SoftwareFill, TheFastFillGivesThePlainFillsPixels) {
    constexpr int W = 97, H = 71, TW = 48, TH = 40;
    // FIZZLARK_FILL_QUADS=300000 for the long check after a change to the fill.
    const char* asked = std::getenv("FIZZLARK_FILL_QUADS");
    const long count = asked ? std::atol(asked) : 20000;
    std::mt19937 rng(25);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<std::uint32_t> texels(TW * TH);
    auto byte = [&rng] { return static_cast<std::uint8_t>(rng() % 256); };
    long differing = 0;
    for (long i = 0; i < count; ++i) {
        for (std::uint32_t& t : texels) {
            if (i % 8 == 0) { // a new picture now and then: making one costs more than drawing it
                const std::uint32_t roll = rng() % 6, alpha = roll < 2 ? 0 : roll < 4 ? 255 : rng() % 256;
                t = alpha << 24 | (rng() & 0xFFFFFF);
            }
        }
        std::vector<std::uint32_t> fast(W * H);
        for (std::uint32_t& p : fast) {
            p = rng();
        }
        std::vector<std::uint32_t> plain = fast;
        // The shape: 0 random (turned a third of the time), 1 a texel a pixel, 2 drawn 1.5 times its size,
        // 3 a picture over most of the frame.
        const int kind = static_cast<int>(rng() % 4);
        float x = unit(rng) * 90 - 10, y = unit(rng) * 65 - 10, w = unit(rng) * 80 + 0.5f,
              h = unit(rng) * 60 + 0.5f, turn = 0;
        float u0 = unit(rng) * 0.5f, u1 = u0 + unit(rng) * 0.5f, v0 = unit(rng) * 0.5f, v1 = v0 + 0.3f;
        if (kind == 0) {
            turn = rng() % 3 == 0 ? unit(rng) * 6.2832f : 0.0f;
        } else if (kind == 1 || kind == 2) {
            const float scale = kind == 1 ? 1.0f : 1.5f;
            const int tw = 1 + static_cast<int>(rng() % TW), th = 1 + static_cast<int>(rng() % TH);
            const int tx = static_cast<int>(rng() % static_cast<unsigned>(TW - tw + 1));
            const int ty = static_cast<int>(rng() % static_cast<unsigned>(TH - th + 1));
            u0 = static_cast<float>(tx) / TW;
            u1 = static_cast<float>(tx + tw) / TW;
            v0 = static_cast<float>(ty) / TH;
            v1 = static_cast<float>(ty + th) / TH;
            w = static_cast<float>(tw) * scale;
            h = static_cast<float>(th) * scale;
            if (rng() % 2) { // on whole pixels, as a picture at rest
                x = std::round(x);
                y = std::round(y);
            }
        } else {
            x = unit(rng) * 4 - 2;
            y = unit(rng) * 4 - 2;
            w = W + unit(rng) * 4;
            h = H + unit(rng) * 4;
        }
        auto at = [&](float dx, float dy) {
            return Vec2(x + std::cos(turn) * dx - std::sin(turn) * dy,
                        y + std::sin(turn) * dx + std::cos(turn) * dy);
        };
        softfill::Corners q{at(0, h), at(w, h), at(0, 0), at(w, 0), {u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
        const Color4B colour =
            rng() % 2 ? Color4B{255, 255, 255, 255} : Color4B{byte(), byte(), byte(), byte()};
        const BlendMode blend =
            kind == 3 && rng() % 2 ? BlendMode::Opaque : static_cast<BlendMode>(rng() % 3);
        const softfill::Pixels texture{texels.data(), TW, TW, TH};
        const softfill::Pixels* source = rng() % 8 == 0 ? nullptr : &texture;
        const int cx0 = static_cast<int>(rng() % 20), cy0 = static_cast<int>(rng() % 20);
        const softfill::Clip clip =
            rng() % 2 ? softfill::Clip{0, 0, W, H} : softfill::Clip{cx0, cy0, W - 7, H - 3};
        softfill::drawQuad({fast.data(), W, W, H}, clip, source, q, colour, blend);
        softfill::drawQuadPlain({plain.data(), W, W, H}, clip, source, q, colour, blend);
        differing += fast != plain;
    }
    EXPECT_EQ(differing, 0) << "quads the fast fill draws otherwise, of " << count;
}
