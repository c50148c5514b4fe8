// Drawing 2,000 sprites of one atlas against submitting the same quads in one raw SDL_RenderGeometry
// call, on the headless software renderer: the scene walk and batching must stay cheap next to the fill.
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

constexpr int kSprites = 2000;
constexpr int kFrameW = 480, kFrameH = 800;

// One renderer, one atlas and one scene for both benchmarks, so they fill the same pixels.
struct Setup {
    // Declared first and so destroyed last, after the atlas and batch that are drawn through it.
    std::unique_ptr<Renderer> renderer;
    RefPtr<Texture> atlas;
    RefPtr<SpriteBatchNode> batch;
    // Six vertices a sprite, 12,000 in all, worked out once so that the raw benchmark's loop
    // spends no time on transforms.
    std::vector<SDL_Vertex> vertices;

    Setup() {
        // The final 0 keeps a driver already set in the environment; this has to run before the
        // renderer is created, or SDL would not see it.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        renderer = Renderer::createHeadless(kFrameW, kFrameH);
        Image img(256, 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                std::uint8_t* p = img.pixelAt(x, y);
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = 128;
                // Alternates 32-pixel squares of alpha 160 and 255, so a 40-pixel frame mixes
                // translucent and opaque texels: (0, 0) gets 160, (32, 0) gets 255.
                p[3] = ((x / 32 + y / 32) % 2) ? 255 : 160;
            }
        }
        atlas = Texture::createWithImage(std::move(img));
        batch = SpriteBatchNode::createWithTexture(atlas, kSprites);
        std::uint32_t seed = 12345;
        // A fixed seed gives the same layout on every run. The unsigned multiply wraps at 32 bits
        // by design, and the shift drops the low bits, which repeat soonest in such a generator.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < kSprites; ++i) {
            // Bubble-sized frames (40 pixels) from an 8 x 8 grid of cells of the atlas.
            int cell = i % 36;
            // Sprite 43 takes cell 7: column 1, row 1, at (40, 40). Six cells span 240 pixels,
            // inside the 256 of the image.
            RefPtr<SpriteFrame> frame =
                SpriteFrame::create(atlas, Rect(static_cast<float>((cell % 6) * 40),
                                                static_cast<float>((cell / 6) * 40), 40, 40));
            RefPtr<Sprite> s = Sprite::createWithSpriteFrame(frame);
            s->setPosition(static_cast<float>(next() % kFrameW), static_cast<float>(next() % kFrameH));
            s->setRotation(static_cast<float>(next() % 360));
            // Ranges from 128 to 255, so it fits the byte and no sprite is invisible.
            s->setOpacity(static_cast<std::uint8_t>(128 + next() % 128));
            batch->addChild(s);
        }
        // The same quads, already in pixels, for the raw call.
        for (const auto& child : batch->getChildren()) {
            auto* s = static_cast<Sprite*>(child.get());
            // Bakes position and rotation into the corners; designToPixel then takes them to
            // pixels, as the raw call applies no transform.
            Quad q = s->getLocalQuad().transformed(s->getNodeToWorldTransform());
            SDL_Color c{q.color.r, q.color.g, q.color.b, q.color.a};
            auto v = [&](Vec2 p, Vec2 uv) {
                Vec2 px = renderer->designToPixel(p);
                vertices.push_back(SDL_Vertex{{px.x, px.y}, c, {uv.x, uv.y}});
            };
            // Two triangles, bl-br-tl and br-tr-tl; the shared corners are repeated because the
            // raw call passes no index list.
            v(q.bl, q.uvBl);
            v(q.br, q.uvBr);
            v(q.tl, q.uvTl);
            v(q.br, q.uvBr);
            v(q.tr, q.uvTr);
            v(q.tl, q.uvTl);
        }
    }
};

// Built on the first call, which both benchmarks make before their timed loop, so construction is
// not measured.
Setup& setup() {
    static Setup s;
    return s;
}

void BM_DrawSpritesOfOneAtlas(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        s.renderer->beginFrame(Color4B{0, 0, 0, 255});
        s.batch->visit(*s.renderer, AffineTransform::identity());
        s.renderer->endFrame();
    }
    state.counters["draw_calls"] = s.renderer->getDrawCallCount();
    // More than one call would mean the batching broke, and the comparison with the single raw
    // call would no longer hold.
    if (s.renderer->getDrawCallCount() != 1) {
        state.SkipWithError("2,000 sprites of one atlas took more than one draw call");
    }
}
BENCHMARK(BM_DrawSpritesOfOneAtlas)->Unit(benchmark::kMillisecond);

void BM_RawRenderGeometry(benchmark::State& state) {
    Setup& s = setup();
    SDL_Renderer* r = s.renderer->getSDLRenderer();
    SDL_Texture* tex = s.atlas->getSDLTexture(r);
    // SDL_RenderGeometry blends by the texture's own mode, so it is set here to make the alpha
    // count.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderGeometry(r, tex, s.vertices.data(), static_cast<int>(s.vertices.size()), nullptr, 0);
        // SDL may queue render commands; flushing makes the fill happen inside the timed
        // iteration.
        SDL_RenderFlush(r);
    }
}
BENCHMARK(BM_RawRenderGeometry)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
