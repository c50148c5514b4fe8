// The launcher and the falling bubbles under load: a full 400-sample path against a full grid, and a frame
// of 100 falling bubbles among six bumpers.
#include "app/Utils.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "playfield/BounceBubble.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BumperGroup.h"
#include "playfield/ShootPath.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

constexpr float kR = 20.52f;
constexpr float kFrame = 1.0f / 60;
const Rect kWalls(14.28f + kR, 0, 480 - 2 * (14.28f + kR), 800);

bool loadAtlas() {
    FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
    Director::getInstance();
    return SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_game_elements.plist");
}

// 11 columns, the level's 10 rows + 60 spare, the level's rows full.
RefPtr<BubbleGroup> makeFullGrid(float originY) {
    RefPtr<BubbleGroup> grid = BubbleGroup::create(10, 11, false, kR, originY, originY - 9.5f * kR * 1.732f,
                                                   "map_game_elements.pvr.ccz", false);
    grid->setOrigin(Vec2(14.28f, originY));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < grid->getUsableColCount(y); ++x) {
            grid->setBubble(1 + (x + y) % 6, x, y);
        }
    }
    return grid;
}

// The longest path: the grid hangs so high that a flat shot zigzags between the walls for more than the
// nominal 400 samples, every sample looking up its neighbours, until it meets the ceiling row.
void BM_CreatePathToAFarGrid(benchmark::State& state) {
    if (!loadAtlas()) {
        state.SkipWithError("no play-field atlas");
        return;
    }
    RefPtr<BubbleGroup> grid = makeFullGrid(1700);
    RefPtr<ShootPath> path = ShootPath::create(nullptr, Vec2(240, 75), 4.104f, 400, 0);
    const Vec2 dir = Utils::angleToDir(31);
    for (auto _ : state) {
        path->createPath(dir, kWalls, grid);
        benchmark::DoNotOptimize(path->getPoints().data());
    }
    if (path->getEndType() != ShootPath::KEndGrid || path->getPoints().size() <= 400) {
        state.SkipWithError("the path did not run past its nominal samples to the grid");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(path->getPoints().size()));
}
BENCHMARK(BM_CreatePathToAFarGrid)->Unit(benchmark::kMicrosecond);

// The aiming case in play: the grid in its place, shots across the whole aim range.
void BM_CreatePathAgainstFullGrid(benchmark::State& state) {
    if (!loadAtlas()) {
        state.SkipWithError("no play-field atlas");
        return;
    }
    RefPtr<BubbleGroup> grid = makeFullGrid(740);
    RefPtr<ShootPath> path = ShootPath::create(nullptr, Vec2(240, 75), 4.104f, 400, 0);
    int i = 0;
    for (auto _ : state) {
        path->createPath(Utils::angleToDir(30 + static_cast<float>(i++ % 121)), kWalls, grid);
        benchmark::DoNotOptimize(path->getPoints().data());
    }
}
BENCHMARK(BM_CreatePathAgainstFullGrid)->Unit(benchmark::kMicrosecond);

// One frame of 100 falling bubbles among six bumpers, with the bumpers' own update.
void BM_FallingBubblesFrame(benchmark::State& state) {
    if (!loadAtlas()) {
        state.SkipWithError("no play-field atlas");
        return;
    }
    srand48(3);
    RefPtr<BumperGroup> group = BumperGroup::create();
    const float a = 480, c = 240;
    const Vec2 places[] = {{c - 0.375f * a, 0.5f * a},    {c - 0.156f * a, 0.4375f * a},
                           {c + 0.156f * a, 0.4375f * a}, {c + 0.375f * a, 0.5f * a},
                           {c - 0.25f * a, 0.1875f * a},  {c + 0.25f * a, 0.1875f * a}};
    for (int i = 0; i < 6; ++i) {
        group->createBumperPlaceHolder(places[i]);
        group->setBumper(i, 1 + i % 3, false);
    }
    std::vector<RefPtr<BounceBubble>> bubbles;
    for (int i = 0; i < 100; ++i) {
        RefPtr<BounceBubble> b = BounceBubble::create(1 + i % 6, kR, Vec2(), Vec2(0, -300));
        b->setBumperGroup(group);
        bubbles.push_back(b);
    }
    const auto restart = [&] {
        for (auto& b : bubbles) {
            b->setPosition(Utils::randomFloatInRange(40, 440), Utils::randomFloatInRange(500, 760));
            b->setSpeed(Utils::createRandomUnitVector(15, 165) * 270);
        }
    };
    restart();
    int frame = 0;
    long hits = 0;
    for (auto _ : state) {
        for (auto& b : bubbles) {
            b->update(kFrame);
        }
        for (Bumper* bumper : group->getBumpers()) {
            bumper->update(kFrame);
        }
        // Two and a half seconds of fall takes the bubbles past every bumper; then they start over.
        if (++frame % 150 == 0) {
            for (auto& b : bubbles) {
                hits += b->getHitBumperCount();
            }
            state.PauseTiming();
            for (auto& b : bubbles) {
                b = BounceBubble::create(b->getType(), kR, Vec2(), Vec2(0, -300));
                b->setBumperGroup(group);
            }
            restart();
            state.ResumeTiming();
        }
    }
    state.counters["bumper_hits_per_fall"] =
        benchmark::Counter(static_cast<double>(hits) / std::max(1.0, static_cast<double>(frame / 150)));
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FallingBubblesFrame)->Unit(benchmark::kMicrosecond);

} // namespace

// The caches hold textures that must go before the engine's own statics do at exit.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Director::resetForTesting();
    SpriteFrameCache::resetForTesting();
    TextureCache::resetForTesting();
    return 0;
}
