// Engine core costs: a frame of 1,000 timers, and touches through 50 handlers.
#include "engine/actions/Scheduler.h"
#include "engine/scene/TouchDispatcher.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Scheduler1000Timers(benchmark::State& state) {
    engine::Scheduler s;
    std::vector<int> targets(1000);
    long fired = 0;
    for (int i = 0; i < 1000; ++i) {
        // A mix the game has: per-frame updates, short intervals, and one-shot timers that re-arm.
        if (i % 3 == 0) {
            s.scheduleUpdate(
                &targets[i], [&fired](float) { ++fired; }, false);
        } else {
            s.schedule(
                &targets[i], "tick", [&fired](float) { ++fired; }, 0.05f * static_cast<float>(i % 7),
                0xFFFFFFFEu, 0, false);
        }
    }
    for (auto _ : state) {
        s.update(1.0f / 60);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Scheduler1000Timers);

struct Handler : engine::TouchDelegate {
    bool claim;
    explicit Handler(bool c) : claim(c) {}
    bool onTouchBegan(engine::Touch*) override { return claim; }
};

void BM_TouchThrough50Handlers(benchmark::State& state) {
    engine::TouchDispatcher d;
    std::vector<Handler> handlers;
    handlers.reserve(50);
    for (int i = 0; i < 50; ++i) {
        handlers.emplace_back(i == 49); // only the last one claims: the worst case walk
    }
    for (int i = 0; i < 50; ++i) {
        d.addTargetedDelegate(&handlers[i], i % 5, true);
    }
    for (auto _ : state) {
        d.touchBegan(1, {100, 100});
        for (int k = 0; k < 8; ++k) {
            d.touchMoved(1, {100.0f + static_cast<float>(k), 100});
        }
        d.touchEnded(1, {108, 100});
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_TouchThrough50Handlers);

} // namespace

BENCHMARK_MAIN();
