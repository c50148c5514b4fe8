// Grid searches on a full grid (11 columns, 10 level rows + 60 spare rows, every usable cell filled):
// the floating search after every shot and the colour match search, worst case one colour everywhere.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BubbleType.h"
#include "playfield/GridBubble.h"

namespace {

struct World {
    World() {
        engine::FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
        renderer = engine::Renderer::createHeadless(480, 800);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_game_elements.plist");
    }
    std::unique_ptr<engine::Renderer> renderer;
};

// colours: how many colours are dealt in turn (1 = one colour everywhere).
engine::RefPtr<BubbleGroup> makeFullGrid(int colours) {
    static World world;
    auto g = BubbleGroup::create(10, 11, false, BubbleGroup::KBubbleRadius, 700, 362,
                                 "map_game_elements.pvr.ccz", false);
    srand48(5);
    for (int y = 0; y < g->getRowCount(); ++y) {
        for (int x = 0; x < g->getUsableColCount(y); ++x) {
            g->setBubble(BubbleType::Red + static_cast<int>(lrand48() % colours), x, y);
        }
    }
    return g;
}

void BM_FindDisconnectedBubbles(benchmark::State& state) {
    auto g = makeFullGrid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto list = g->findDisconnectedBubbles();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["cells"] = static_cast<double>(g->getRowCount() * g->getColCount());
}
BENCHMARK(BM_FindDisconnectedBubbles)->Arg(1)->Arg(6);

// With the top row gone, every bubble floats: the result holds the whole grid.
void BM_FindDisconnectedBubblesAllFloating(benchmark::State& state) {
    auto g = makeFullGrid(6);
    g->removeCells(g->getGrid().occupiedAtRow(0));
    for (auto _ : state) {
        auto list = g->findDisconnectedBubbles();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_FindDisconnectedBubblesAllFloating);

void BM_FindConnectedBubbles(benchmark::State& state) {
    auto g = makeFullGrid(static_cast<int>(state.range(0)));
    const int type = g->getBubble(5, 40)->getType();
    std::size_t found = 0;
    for (auto _ : state) {
        auto list = g->findConnectedBubbles(type, 5, 40);
        found = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindConnectedBubbles)->Arg(1)->Arg(6);

} // namespace

BENCHMARK_MAIN();
