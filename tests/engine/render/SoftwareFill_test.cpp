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

TEST(SoftwareFill, TurnedQuadsWithCentresOnTheirEdgesGiveThePlainFillsPixels) {
    // Corners on quarter pixels, turned by small whole slopes: many pixel centres lie exactly on an
    // edge, where the rule for which triangle owns them decides. Also corners too fine to hold in the
    // stepped edges' fixed point, and edges so near level that their crossings run off far.
    constexpr int W = 64, H = 64, TW = 16, TH = 16;
    std::vector<std::uint32_t> texels(TW * TH);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
    }
    const softfill::Pixels texture{texels.data(), TW, TW, TH};
    int quads = 0, differing = 0;
    auto check = [&](Vec2 c, Vec2 a, Vec2 b) {
        const softfill::Corners q{{c.x - a.x + b.x, c.y - a.y + b.y},
                                  {c.x + a.x + b.x, c.y + a.y + b.y},
                                  {c.x - a.x - b.x, c.y - a.y - b.y},
                                  {c.x + a.x - b.x, c.y + a.y - b.y},
                                  {0, 1},
                                  {1, 1},
                                  {0, 0},
                                  {1, 0}};
        for (const BlendMode blend : {BlendMode::Additive, BlendMode::Alpha}) {
            std::vector<std::uint32_t> fast(W * H, 0xFF101010u), plain = fast;
            softfill::drawQuad({fast.data(), W, W, H}, {0, 0, W, H}, &texture, q, {255, 255, 255, 255},
                               blend);
            softfill::drawQuadPlain({plain.data(), W, W, H}, {0, 0, W, H}, &texture, q, {255, 255, 255, 255},
                                    blend);
            ++quads;
            differing += fast != plain;
        }
    };
    for (int k = 1; k <= 6; ++k) {
        for (int m = -6; m <= 6; ++m) {
            for (const float offset : {0.0f, 0.25f, 0.5f}) {
                const Vec2 a(k * 2.5f, m * 2.5f), b(-m * 1.5f, k * 1.5f);
                check({32 + offset, 32 - offset}, a, b);
            }
        }
    }
    check({31.5f, 20.0f}, {40.0f, 1e-4f}, {-1e-5f, 10.0f});  // near level
    check({31.5f, 20.0f}, {3000.0f, 0.5f}, {-0.001f, 6.0f}); // near level, reaching far off
    check({1e-7f, 3e-8f}, {20.0f, 7.0f}, {-7.0f, 20.0f});    // corners finer than the fixed point
    check({32.0f, 32.0f}, {20.0f + 3e-7f, 7.0f}, {-7.0f, 20.0f - 1e-7f}); // likewise, near the middle
    EXPECT_EQ(differing, 0) << "quads the fast fill draws otherwise, of " << quads;
}

TEST(SoftwareFill, AnUprightQuadsSamplingNamesThePixelsAndTexelsTheFillDraws) {
    // A picture whose every texel names its own column and row: a pixel drawn from it says which texel
    // it read, and a pixel left alone keeps the mark (alpha 0) that no texel has.
    constexpr int W = 83, H = 61, TW = 37, TH = 29;
    constexpr std::uint32_t kUntouched = 0x00ABCDEFu;
    std::vector<std::uint32_t> texels(TW * TH);
    for (int v = 0; v < TH; ++v) {
        for (int u = 0; u < TW; ++u) {
            texels[v * TW + u] =
                0xFF000000u | static_cast<std::uint32_t>(v) << 12 | static_cast<std::uint32_t>(u);
        }
    }
    const softfill::Pixels texture{texels.data(), TW, TW, TH};
    std::mt19937 rng(404);
    std::uniform_real_distribution<float> unit(0, 1);
    long differing = 0, sampled = 0;
    for (int i = 0; i < 4000; ++i) {
        // Any place and size, near a texel a pixel (where the fill snaps) a third of the time; mirrored
        // either way by the corners or by the texture coordinates.
        float x = unit(rng) * 90 - 10, y = unit(rng) * 70 - 10;
        float u0 = unit(rng) * 0.6f, u1 = u0 + 0.05f + unit(rng) * 0.35f, v0 = unit(rng) * 0.6f,
              v1 = v0 + 0.05f + unit(rng) * 0.35f;
        float w = unit(rng) * 70 + 0.3f, h = unit(rng) * 50 + 0.3f;
        if (i % 3 == 0) {
            w = (u1 - u0) * TW * (1 + (unit(rng) - 0.5f) * 0.004f);
            h = (v1 - v0) * TH * (1 + (unit(rng) - 0.5f) * 0.004f);
        }
        if (rng() % 4 == 0) {
            std::swap(u0, u1);
        }
        if (rng() % 4 == 0) {
            std::swap(v0, v1);
        }
        const float xl = x, xr = rng() % 5 == 0 ? x - w : x + w, yt = y, yb = rng() % 5 == 0 ? y - h : y + h;
        const softfill::Corners q{{xl, yb}, {xr, yb}, {xl, yt}, {xr, yt},
                                  {u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
        const bool plainColour = i % 9 == 0;
        softfill::UprightSampling s;
        ASSERT_TRUE(softfill::sampleUpright(q, plainColour ? 0 : TW, plainColour ? 0 : TH, s)) << i;
        std::vector<std::uint32_t> frame(W * H, kUntouched);
        softfill::drawQuadPlain({frame.data(), W, W, H}, {0, 0, W, H}, plainColour ? nullptr : &texture, q,
                                Color4B{255, 255, 255, 255}, BlendMode::Opaque);
        for (int py = 0; py < H; ++py) {
            for (int px = 0; px < W; ++px) {
                const bool inside = px >= s.x0 && px <= s.x1 && py >= s.y0 && py <= s.y1;
                const std::uint32_t want = !inside ? kUntouched
                                           : plainColour
                                               ? 0xFFFFFFFFu
                                               : texels[static_cast<std::size_t>(s.texelRow(py)) * TW +
                                                        static_cast<std::size_t>(s.texelColumn(px))];
                differing += frame[static_cast<std::size_t>(py) * W + px] != want;
                sampled += inside;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels the fill draws otherwise than the sampling says";
    EXPECT_GT(sampled, 1000000);

    // Turned, or a picture turned on an upright quad: not described by columns and rows.
    softfill::UprightSampling s;
    EXPECT_FALSE(softfill::sampleUpright({{0, 10}, {10, 11}, {-1, 0}, {9, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 0}},
                                         TW, TH, s));
    EXPECT_FALSE(softfill::sampleUpright({{0, 10}, {10, 10}, {0, 0}, {10, 0}, {0, 0}, {0, 1}, {1, 0}, {1, 1}},
                                         TW, TH, s));
}
