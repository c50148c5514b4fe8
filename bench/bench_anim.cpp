// Animation bodies under load: 1,000 bodies with all four channels running, and the same number of
// animated sprites through their own per-frame update. Neither may allocate once running.
#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

// Counts every allocation of the program, so a frame that allocates shows up in the report.
// GCC sees the replaced operators inlined into malloc/free and takes them for a mismatched pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;

namespace {

constexpr int kBodies = 1000;
constexpr float kFrame = 1.0f / 60;

// A sprite with two sprite children, so fades walk three items per body.
RefPtr<Sprite> makeNode() {
    auto s = Sprite::create();
    s->addChild(Sprite::create());
    s->addChild(Sprite::create());
    return s;
}

void startAllChannels(AnimBody* body, int i) {
    const float d = 0.5f + 0.001f * static_cast<float>(i); // staggered so the restarts spread out
    body->move(Vec2(0, 0), Vec2(100, 50), d, AnimBody::OutBack, Vec2(), AnimBody::Loop);
    body->zoom(AnimBody::KZoomAxisXY, 1, 1.3f, d, AnimBody::PingPong, 0, AnimBody::Loop);
    body->rotate(0, 360, d, AnimBody::OutElastic, 0, AnimBody::Loop);
    body->fade(2, 0, d, AnimBody::OutBounce, 0, AnimBody::Loop);
}

void BM_UpdateBodiesAllChannels(benchmark::State& state) {
    std::vector<RefPtr<Sprite>> nodes;
    std::vector<RefPtr<AnimBody>> bodies;
    for (int i = 0; i < kBodies; ++i) {
        nodes.push_back(makeNode());
        auto body = AnimBody::create();
        body->attach(nodes.back(), true);
        startAllChannels(body, i);
        bodies.push_back(body);
    }
    const long long before = gAllocations.load();
    for (auto _ : state) {
        for (auto& b : bodies) {
            benchmark::DoNotOptimize(b->Update(kFrame));
        }
    }
    const long long allocated = gAllocations.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kBodies);
    if (allocated != 0) {
        state.SkipWithError("the body update allocated");
    }
}
BENCHMARK(BM_UpdateBodiesAllChannels)->Unit(benchmark::kMicrosecond);

// The same load through AnimSprite's own update: the body queue step and its bookkeeping.
void BM_UpdateAnimSprites(benchmark::State& state) {
    auto texture = Texture::createWithImage(Image(4, 4));
    auto frame = SpriteFrame::create(texture, Rect(0, 0, 4, 4));
    std::vector<RefPtr<AnimSprite>> sprites;
    for (int i = 0; i < kBodies; ++i) {
        auto s = AnimSprite::createWithSpriteFrame(frame);
        s->addChild(Sprite::create());
        startAllChannels(s->getAnim(), i);
        sprites.push_back(s);
    }
    const long long before = gAllocations.load();
    for (auto _ : state) {
        for (auto& s : sprites) {
            s->update(kFrame);
        }
    }
    const long long allocated = gAllocations.load() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kBodies);
    if (allocated != 0) {
        state.SkipWithError("the sprite update allocated");
    }
    sprites.clear();
    Director::resetForTesting();
}
BENCHMARK(BM_UpdateAnimSprites)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
