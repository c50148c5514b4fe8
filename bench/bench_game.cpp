// The game screen at its heaviest: a full grid, up to 100 falling bubbles, the power-clear effect, particles
// and the HUD. One frame's update and its draw are measured apart; the draw-call count is reported and must
// not grow with the number of falling bubbles (they share one batch).
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/render/Renderer.h"
#include "engine/resources/BMFontConfiguration.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/GameScreen.h"
#include "playfield/BounceBubble.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

std::string fullLevel() {
    std::string text =
        "Mode=0\nTarget=0\nScoreScale=1000|2000|3000\nCompleteAwardRepeat=1|0\n"
        "ShootBubbleCount=30\nPowerScaleStart=0=1|1=2|2=3|3=1|4=2|5=3\n"
        "TotalGroup=1\nGroupID=1\nGroupRow=10\nGroupCol=11\nGroupAlign=false\nGroupRandomMode=0\n"
        "GroupBubbles=\n";
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 11; ++x) {
            int t = (y % 2 == 1 && x == 10) ? 0 : 1 + (x + y) % 6;
            text += std::to_string(t) + (x == 10 ? "\n" : " ");
        }
    }
    return text;
}

// One headless game screen, built once and kept for every benchmark of the program.
struct World {
    std::unique_ptr<Renderer> renderer;
    RefPtr<Scene> scene;
    GameScreen* screen = nullptr;

    World() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
        renderer = Renderer::createHeadless(480, 800);
        Director* d = Director::getInstance();
        d->setFrameSize(Size(480, 800));
        d->setDesignResolutionSize(480, 800, ResolutionPolicy::NoBorder);
        UserRecord::setReportUrl("");
        GameData::instance()->setPlayingLevelInfo(nullptr);
        GameScreen::setLevelTextOverride(fullLevel());
        scene = GameScreen::scene();
        if (!scene) {
            return;
        }
        screen = dynamic_cast<GameScreen*>(scene->getChildByTag(3));
        d->runWithScene(scene.get());
        // Through the level notice into play, with the bumpers dropped in.
        for (int i = 0; i < 600 && (screen->getStatus() & 0xFF00) != KGameStatusPlay; ++i) {
            d->tick(kFrame);
            if (i % 30 == 29) {
                d->getTouchDispatcher()->touchBegan(9, Vec2(240, 400));
                d->getTouchDispatcher()->touchEnded(9, Vec2(240, 400));
            }
        }
        for (int i = 0; i < 180; ++i) {
            d->tick(kFrame);
        }
        screen->playPowerClearBubbleBurstEffect(Vec2(240, 600), GameScreen::KEffectRadius);
    }

    ~World() {
        // Everything that holds textures goes while the renderer's texture list is still there.
        scene = nullptr;
        Director::resetForTesting();
        SpriteFrameCache::resetForTesting();
        TextureCache::resetForTesting();
        BMFontConfiguration::purgeCache();
        GameScreen::setLevelTextOverride("");
    }

    // Tops the falling bubbles up to n, all back high on the screen and slow, and restarts the particles.
    void stage(int n) {
        auto& falling = screen->getBounceBubbles();
        while (static_cast<int>(falling.size()) < n) {
            screen->createBounceBubble(1 + static_cast<int>(falling.size()) % 6, Vec2(240, 500), Vec2(0, 0),
                                       -1, 1);
        }
        for (std::size_t i = 0; i < falling.size(); ++i) {
            BounceBubble* b = falling[i].get();
            b->setPosition(40 + static_cast<float>(i % 10) * 40, 420 + static_cast<float>(i / 10) * 25);
            b->setSpeed(Vec2(static_cast<float>(i % 7) * 10 - 30, 0));
        }
        if (!screen->getChildByTag(77)) {
            if (auto p = ParticleSystem::create("particle/game_complete_bubble_fall.plist")) {
                Utils::adaptParticleScale(p.get());
                p->setPosition(240, 700);
                screen->addChild(p.get(), 100, 77);
            }
        }
    }
};

World& world() {
    static World w;
    return w;
}

// The update of one frame: the scheduler, every falling bubble, bumpers, effects, particles, HUD.
void BM_GameFrameUpdate(benchmark::State& state) {
    World& w = world();
    if (!w.screen) {
        state.SkipWithError("the game screen could not be built");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    int frames = 0;
    for (auto _ : state) {
        if (frames % 30 == 0) {
            state.PauseTiming();
            w.stage(n);
            state.ResumeTiming();
        }
        Director::getInstance()->tick(kFrame);
        ++frames;
    }
    state.counters["falling"] = static_cast<double>(w.screen->getBounceBubbles().size());
}

// The draw submission of the same frame, with its draw-call count.
void BM_GameFrameDraw(benchmark::State& state) {
    World& w = world();
    if (!w.screen) {
        state.SkipWithError("the game screen could not be built");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    w.stage(n);
    Director::getInstance()->tick(kFrame);
    for (auto _ : state) {
        Director::getInstance()->drawScene(*w.renderer);
    }
    state.counters["drawCalls"] = w.renderer->getDrawCallCount();
    state.counters["falling"] = static_cast<double>(w.screen->getBounceBubbles().size());
}
// Falling bubbles are only ever added, so the runs go from none to a hundred.
BENCHMARK(BM_GameFrameUpdate)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDraw)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameUpdate)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDraw)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
