// Redrawing only what changed must show exactly what drawing the whole frame shows: two software renderers
// draw the same changing scenes, one whole every frame and one only where tiles changed, and their pixels
// are compared one by one; then what must draw the whole frame does, and what did not change draws nothing.
#include "engine/render/Renderer.h"

#include "engine/render/RenderFixtures.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace engine;
using namespace renderfixtures;

namespace {

// Not a whole number of tiles either way: the last row and column of tiles are partial.
constexpr int kW = 250, kH = 170;

// A picture with every kind of pixel: opaque, see-through in steps, and fully transparent.
Image mottled(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixelAt(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 16);
            p[3] = static_cast<std::uint8_t>(((x / 3 + y / 3) % 4) * 85);
        }
    }
    return img;
}

// A popup's panel: opaque inside a see-through border, with a rounded corner's worth of clear texels.
Image panel(int w, int h) {
    Image img = solid(w, h, Color4B{250, 240, 215, 255});
    fill(img, 0, 0, w, 3, Color4B{200, 120, 40, 128});
    fill(img, 0, h - 3, w, 3, Color4B{200, 120, 40, 128});
    fill(img, 0, 0, 3, h, Color4B{0, 0, 0, 0});
    fill(img, w - 3, 0, 3, h, Color4B{200, 120, 40, 128});
    fill(img, 3 * w / 4, 3 * h / 4, 2, 2, Color4B{90, 60, 20, 200}); // a soft spot inside
    return img;
}

struct Item {
    int texture = 0; // -1: a plain colour
    Vec2 centre;
    float width = 10, height = 10, turn = 0;
    Rect uv{0, 0, 1, 1};
    Color4B colour;
    BlendMode blend = BlendMode::Alpha;

    Quad quad() const {
        const float c = std::cos(turn), s = std::sin(turn);
        auto corner = [&](float dx, float dy) {
            return Vec2(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
        };
        Quad q;
        q.bl = corner(-width / 2, -height / 2);
        q.br = corner(width / 2, -height / 2);
        q.tl = corner(-width / 2, height / 2);
        q.tr = corner(width / 2, height / 2);
        const float u0 = uv.getMinX(), u1 = uv.getMaxX(), v0 = uv.getMinY(), v1 = uv.getMaxY();
        q.uvBl = {u0, v1};
        q.uvBr = {u1, v1};
        q.uvTl = {u0, v0};
        q.uvTr = {u1, v0};
        q.color = colour;
        return q;
    }
};

// A long thin picture across the middle of the frame, as the menu's sun rays are.
Item sunRay(float thickness, float turn) {
    Item ray;
    ray.texture = 1;
    ray.centre = {95, 65};
    ray.width = 170;
    ray.height = thickness;
    ray.turn = turn;
    return ray;
}

// One renderer with textures of its own (a texture keeps one device copy, for one renderer).
struct Screen {
    std::unique_ptr<Renderer> renderer;
    std::vector<RefPtr<Texture>> textures;
    RefPtr<Node> faded;
    bool whole = false;

    // `whole`: every frame is drawn whole, the same way as the tracked frames are drawn.
    explicit Screen(bool whole) : whole(whole) {
        renderer = Renderer::createHeadless(kW, kH);
        renderer->setDamageTracking(true);
        // Fractional pixels per unit and a fractional offset: edges fall between pixels.
        renderer->setViewTransform(1.3f, 3.4f, -2.7f);
        textures.push_back(Texture::createWithImage(quadrants(16, 16)));
        textures.push_back(Texture::createWithImage(mottled(40, 24)));
        textures.push_back(Texture::createWithImage(solid(8, 8, Color4B{200, 120, 40, 255})));
        textures.back()->setBlendMode(BlendMode::Opaque);
        textures.push_back(Texture::createWithImage(mottled(9, 31)));
        textures.push_back(Texture::createWithImage(panel(160, 110)));
        RefPtr<Sprite> s = Sprite::createWithTexture(textures[0]);
        s->setScale(3);
        s->setPosition(60, 60);
        faded = Node::create();
        faded->addChild(s);
    }

    std::vector<std::uint32_t> draw(const std::vector<Item>& items, int fadeAlpha) {
        if (whole) {
            renderer->invalidate();
        }
        renderer->beginFrame(Color4B{10, 20, 30, 255});
        for (const Item& it : items) {
            if (it.texture < 0) {
                const Quad q = it.quad();
                renderer->drawSolidQuad({q.bl, q.br, q.tl, q.tr}, it.colour);
            } else {
                renderer->drawQuad(textures[static_cast<std::size_t>(it.texture)], it.quad(), it.blend);
            }
        }
        if (fadeAlpha > 0) {
            renderer->drawFaded(static_cast<std::uint8_t>(fadeAlpha),
                                [&] { faded->visit(*renderer, AffineTransform::identity()); });
        }
        renderer->endFrame();
        int w = 0, h = 0;
        return renderer->readPixels(w, h);
    }
};

TEST(DamageTracking, RandomSceneChangesRedrawnInPartsMatchFullRedrawsPixelForPixel) {
    std::mt19937 rng(20261225);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto randomItem = [&] {
        Item it;
        it.texture = pick(6) - 1;
        it.centre = {uni(-20, 210), uni(-20, 150)};
        // Now and then a panel or a picture large enough to be followed by what it samples.
        const bool large = pick(4) == 0;
        it.width = large ? uni(90, 160) : uni(2, 70);
        it.height = large ? uni(90, 120) : uni(2, 70);
        it.turn = pick(3) == 0 ? uni(0, 6.3f) : 0;
        it.uv =
            pick(2) ? Rect(0, 0, 1, 1) : Rect(uni(0, 0.5f), uni(0, 0.5f), uni(0.1f, 0.5f), uni(0.1f, 0.5f));
        it.colour = Color4B{static_cast<std::uint8_t>(pick(256)), static_cast<std::uint8_t>(pick(256)),
                            static_cast<std::uint8_t>(pick(256)),
                            static_cast<std::uint8_t>(pick(3) == 0 ? 255 : pick(256))};
        const BlendMode blends[] = {BlendMode::Alpha, BlendMode::Additive, BlendMode::Opaque};
        it.blend = blends[pick(3)];
        return it;
    };
    std::vector<Item> items;
    for (int i = 0; i < 25; ++i) {
        items.push_back(randomItem());
    }
    // A backdrop over the whole frame, opaque: frames that start with it skip their clear.
    Item backdrop;
    backdrop.texture = 2;
    backdrop.centre = {100, 70};
    backdrop.width = 260;
    backdrop.height = 200;
    backdrop.blend = BlendMode::Opaque;

    Screen whole(true), parts(false);
    long drawn = 0, full = 0;
    bool withBackdrop = false;
    for (int step = 0; step < 300; ++step) {
        int fade = 0;
        const int changes = pick(4); // some frames change nothing at all
        for (int c = 0; c < changes && !items.empty(); ++c) {
            Item& it = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
            switch (pick(12)) {
            case 0: // a small move, a step of a falling bubble
                it.centre += Vec2(uni(-3, 3), uni(-3, 3));
                break;
            case 10: // a drift of a fraction of a pixel
                it.centre += Vec2(uni(-0.3f, 0.3f), uni(-0.3f, 0.3f));
                break;
            case 11: // a breath: a scale a hair larger or smaller
                it.width *= uni(0.995f, 1.005f);
                it.height *= uni(0.995f, 1.005f);
                break;
            case 1:
                it.turn += uni(-0.3f, 0.3f);
                break;
            case 2: // a fade or a tint
                it.colour.a = static_cast<std::uint8_t>(pick(256));
                it.colour.g = static_cast<std::uint8_t>(pick(256));
                break;
            case 3: { // two swap places in the drawing order
                const auto a = static_cast<std::size_t>(pick(static_cast<int>(items.size())));
                const auto b = static_cast<std::size_t>(pick(static_cast<int>(items.size())));
                std::swap(items[a], items[b]);
                break;
            }
            case 4:
                items.erase(items.begin() + pick(static_cast<int>(items.size())));
                break;
            case 5:
                items.insert(items.begin() + pick(static_cast<int>(items.size()) + 1), randomItem());
                break;
            case 6: // another picture in the same place
                it.texture = pick(6) - 1;
                break;
            case 7:
                it.width *= uni(0.8f, 1.25f);
                it.uv.origin.x = std::min(0.5f, it.uv.origin.x + 0.01f);
                break;
            case 8:
                withBackdrop = !withBackdrop;
                break;
            default:
                fade = step % 7 == 0 ? 1 + pick(254) : 0; // a cross-fade's frame now and then
                break;
            }
        }
        if (step % 97 == 50) {
            // The window changed shape: the picture is boxed differently.
            const Rect box = step % 2 ? Rect(12, 7, 220, 150) : Rect();
            whole.renderer->setLetterbox(box, Color4B{18, 22, 40, 255});
            parts.renderer->setLetterbox(box, Color4B{18, 22, 40, 255});
        }
        if (step == 150) {
            // Smaller than the design from here on: the pictures' smaller copies are drawn.
            whole.renderer->setViewTransform(0.7f, 3.4f, -2.7f);
            parts.renderer->setViewTransform(0.7f, 3.4f, -2.7f);
        }
        std::vector<Item> scene = items;
        if (withBackdrop) {
            scene.insert(scene.begin(), backdrop);
        }
        const std::vector<std::uint32_t> expected = whole.draw(scene, fade);
        const std::vector<std::uint32_t> got = parts.draw(scene, fade);
        ASSERT_EQ(expected.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << "step " << step << ", pixel " << i % kW << "," << i / kW;
        }
        drawn += parts.renderer->getLastDrawnPixels();
        full += static_cast<long>(kW) * kH;
    }
    // Most frames were redrawn in parts: the comparison above was about partial redraws.
    EXPECT_LT(drawn, full / 2);
}

TEST(DamageTracking, WhatTheTilesCannotSeeRedrawsTheWholeFrameAndNoChangeRedrawsNothing) {
    Screen screen(false);
    Renderer& r = *screen.renderer;
    std::vector<Item> items(2);
    items[0].centre = {50, 50};
    items[1].texture = 1;
    items[1].centre = {150, 90};
    const long frame = static_cast<long>(kW) * kH;
    screen.draw(items, 0);
    EXPECT_EQ(r.getLastDrawnPixels(), frame) << "the first frame";
    screen.draw(items, 0);
    EXPECT_EQ(r.getLastDrawnPixels(), 0) << "nothing changed";
    items[0].centre.x += 1;
    screen.draw(items, 0);
    EXPECT_GT(r.getLastDrawnPixels(), 0);
    EXPECT_LE(r.getLastDrawnPixels(), 4 * 32 * 32) << "a small move redraws the tiles round it";

    struct Case {
        const char* name;
        std::function<void()> before;
        int fade;
    };
    const std::string dir = testsupport::makeTempDir("damage_whole");
    const Case cases[] = {
        {"invalidated", [&] { r.invalidate(); }, 0},
        {"letterbox", [&] { r.setLetterbox(Rect(5, 0, 240, 170), kBlue); }, 0},
        {"a texture uploaded again", [&] { screen.textures[1]->releaseDeviceTexture(); }, 0},
        {"a screenshot", [&] { r.requestScreenshot(dir + "/shot.png"); }, 0},
        {"a cross-fade", [] {}, 128},
    };
    for (const Case& c : cases) {
        screen.draw(items, 0); // settled
        c.before();
        screen.draw(items, c.fade);
        EXPECT_EQ(r.getLastDrawnPixels(), frame) << c.name;
    }
    // The offscreen picture of the fade left the tiles unknown.
    screen.draw(items, 0);
    EXPECT_EQ(r.getLastDrawnPixels(), frame) << "the frame after a cross-fade";
}

TEST(DamageTracking, ATurningRayRedrawsTheBandItSweepsNotTheBoxRoundIt) {
    // A long thin picture turning a little each frame, as the menu's sun rays do.
    Screen screen(false);
    std::vector<Item> items{sunRay(5, 0.6f)};
    Item& ray = items[0];
    screen.draw(items, 0);
    ray.turn += 0.01f;
    screen.draw(items, 0);
    const long drawn = screen.renderer->getLastDrawnPixels();
    // Its box at the view's 1.3 pixels a unit: about 180 x 125 pixels.
    const float c = std::cos(ray.turn), s = std::sin(ray.turn);
    const float boxW = 1.3f * (ray.width * c + ray.height * s),
                boxH = 1.3f * (ray.width * s + ray.height * c);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(static_cast<float>(drawn), 0.45f * boxW * boxH) << "drawn " << drawn;
    // Moving nothing redraws nothing.
    screen.draw(items, 0);
    EXPECT_EQ(screen.renderer->getLastDrawnPixels(), 0);
}

TEST(DamageTracking, APanelHidesWhatTurnsUnderItAndADriftBelowAPixelRedrawsNothing) {
    // A ray turning under a popup's panel (opaque inside its border) redraws only where it shows.
    auto rayUnder = [](bool withPanel) {
        Screen parts(false), whole(true);
        std::vector<Item> items{sunRay(12, 0.5f), Item{}};
        Item& ray = items[0];
        Item& cover = items[1];
        cover.texture = 4;
        cover.centre = {95, 65};
        cover.width = 150;
        cover.height = 100;
        cover.colour = Color4B{255, 255, 255, withPanel ? std::uint8_t{255} : std::uint8_t{0}};
        long drawn = 0;
        for (int frame = 0; frame < 6; ++frame) {
            ray.turn += 0.01f;
            const std::vector<std::uint32_t> expected = whole.draw(items, 0);
            EXPECT_EQ(parts.draw(items, 0), expected) << "frame " << frame;
            drawn += frame > 0 ? parts.renderer->getLastDrawnPixels() : 0;
        }
        return drawn;
    };
    const long open = rayUnder(false), hidden = rayUnder(true);
    EXPECT_GT(hidden, 0) << "the ray's ends show past the panel";
    EXPECT_LT(hidden * 2, open) << "under the panel " << hidden << " pixels, without it " << open;

    // A picture drawn a texel a pixel drifts by a fortieth of a pixel a frame: only the frame where its
    // edges cross a pixel's centre redraws, and every frame still matches the whole frame.
    Screen parts(false), whole(true);
    std::vector<Item> items(2);
    items[0].texture = 1;
    items[0].centre = {90, 60};
    items[0].width = 150;
    items[0].height = 100;
    Item& drifting = items[1];
    drifting.texture = 4;
    drifting.centre = {95.13f, 68};
    drifting.width = 160 / 1.3f;
    drifting.height = 110 / 1.3f;
    whole.draw(items, 0);
    parts.draw(items, 0);
    int redrawn = 0;
    for (int frame = 0; frame < 20; ++frame) {
        drifting.centre.x += 0.02f;
        const std::vector<std::uint32_t> expected = whole.draw(items, 0);
        EXPECT_EQ(parts.draw(items, 0), expected) << "frame " << frame;
        redrawn += parts.renderer->getLastDrawnPixels() > 0;
    }
    EXPECT_GE(redrawn, 1);
    EXPECT_LE(redrawn, 2);
}

} // namespace
