// The game screen at its heaviest: a full grid, up to 100 falling bubbles, the power-clear effect, particles
// and the HUD, then with the pause popup over it. One frame's update and its draw are measured apart; the
// draw-call count is reported and must not grow with the number of falling bubbles (they share one batch).
// Last, a whole level played by the solver bot with every frame drawn: the draw calls of real play, and
// what the CPU fill costs on each screen.
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/render/Renderer.h"
#include "engine/resources/BMFontConfiguration.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "game/GameScreen.h"
#include "host/automation/SolverBot.h"
#include "playfield/BounceBubble.h"
#include "screens/MainMenuScreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// A headless engine with the built assets, a frame of w x h pixels (480 x 800 unless said) showing the
// 480 x 800 design, and no usage reports.
std::unique_ptr<Renderer> startEngine(int w = 480, int h = 800) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
    Director* d = Director::getInstance();
    d->setFrameSize(Size(static_cast<float>(w), static_cast<float>(h)));
    d->setDesignResolutionSize(480, 800, ResolutionPolicy::NoBorder);
    UserRecord::setReportUrl("");
    return Renderer::createHeadless(w, h);
}

// Everything that holds textures goes while the renderer's texture list is still there.
void stopEngine() {
    Director::resetForTesting();
    SpriteFrameCache::resetForTesting();
    TextureCache::resetForTesting();
    BMFontConfiguration::purgeCache();
    GameScreen::setLevelTextOverride("");
}

// One headless game screen, built once and kept for every benchmark of the program.
struct World {
    std::unique_ptr<Renderer> renderer;
    RefPtr<Scene> scene;
    GameScreen* screen = nullptr;

    World() {
        renderer = startEngine();
        Director* d = Director::getInstance();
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
        scene = nullptr;
        stopEngine();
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
// The same frame with the pause popup shown over the dimmed game and the HUD.
void BM_GameFrameDrawWithPopup(benchmark::State& state) {
    World& w = world();
    if (!w.screen) {
        state.SkipWithError("the game screen could not be built");
        return;
    }
    if (!w.scene->getChildByTag(KGameTagPopupPause)) {
        w.screen->setStatus(KGameStatusPlay, KGameStatusPlayPause);
        for (int i = 0; i < 60; ++i) {
            Director::getInstance()->tick(kFrame); // the popup's entrance settles
        }
    }
    if (!w.scene->getChildByTag(KGameTagPopupPause)) {
        state.SkipWithError("the pause popup did not open");
        return;
    }
    for (auto _ : state) {
        Director::getInstance()->drawScene(*w.renderer);
    }
    state.counters["drawCalls"] = w.renderer->getDrawCallCount();
}

// Falling bubbles are only ever added, so the runs go from none to a hundred; the popup comes last.
BENCHMARK(BM_GameFrameUpdate)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDraw)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameUpdate)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDraw)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDrawWithPopup)->Unit(benchmark::kMicrosecond);

// Level 4-10 on screen with the given seed, for the bot to play; null when it cannot be built.
RefPtr<Scene> startLevel410(long seed, SolverBot& bot) {
    // The data store seeds the generator when it is made: the run's own seed comes after.
    GameData::instance();
    srand48(seed);
    GameData::instance()->setPlayingLevelInfo(GameData::instance()->getQuestLevelInfo(3, 9));
    RefPtr<Scene> scene = GameScreen::scene();
    if (scene) {
        Director::getInstance()->runWithScene(scene.get());
        bot.setSeed(seed);
        bot.setLevelName("4-10");
    }
    return scene;
}

// Level 4-10 played by the solver bot from its notice to its result popup, every frame drawn: the draw
// calls of real play (the mean, the most, and how many frames needed more than 12).
void BM_RealPlayDrawCalls(benchmark::State& state) {
    for (auto _ : state) {
        stopEngine(); // a fresh engine: nothing of the screens above runs on
        std::unique_ptr<Renderer> renderer = startEngine();
        Director* d = Director::getInstance();
        SolverBot bot;
        RefPtr<Scene> scene = startLevel410(state.range(0), bot);
        if (!scene) {
            state.SkipWithError("level 4-10 could not be built");
            return;
        }
        long frames = 0, total = 0, over = 0;
        int most = 0;
        double endAt = -1;
        // Up to ten minutes of play, and three seconds of the result popup counting up at the end.
        for (int i = 0; i < 36000 && (endAt < 0 || d->getTotalTime() < endAt); ++i) {
            d->tick(kFrame);
            bot.step(d->getTotalTime());
            if (bot.isFinished() && endAt < 0) {
                endAt = d->getTotalTime() + 3;
            }
            d->drawScene(*renderer);
            const int calls = renderer->getDrawCallCount();
            ++frames;
            total += calls;
            most = std::max(most, calls);
            over += calls > 12 ? 1 : 0;
        }
        scene = nullptr;
        stopEngine();
        renderer.reset();
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["drawCallsMean"] =
            static_cast<double>(total) / static_cast<double>(std::max(1L, frames));
        state.counters["drawCallsMax"] = most;
        state.counters["framesOver12"] = static_cast<double>(over);
    }
}
BENCHMARK(BM_RealPlayDrawCalls)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// What a frame of real play costs to fill on the CPU, as a window without a graphics device draws it:
// 30 s of 4-10 played by the bot at 720 x 1280, every frame drawn whole (0) or only where its tiles
// changed (1). Only the drawing is timed; `damagedShare` is the part of the frame's pixels drawn again.
void BM_RealPlayFill(benchmark::State& state) {
    const bool damaged = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        stopEngine();
        std::unique_ptr<Renderer> renderer = startEngine(720, 1280);
        renderer->setDamageTracking(damaged);
        Director* d = Director::getInstance();
        SolverBot bot;
        RefPtr<Scene> scene = startLevel410(1, bot);
        if (!scene) {
            state.SkipWithError("level 4-10 could not be built");
            return;
        }
        // The level's notice and the first frames, which decode every picture, are not measured.
        for (int i = 0; i < 120; ++i) {
            d->tick(kFrame);
            bot.step(d->getTotalTime());
            d->drawScene(*renderer);
        }
        double seconds = 0, pixels = 0;
        long frames = 0;
        const double framePixels = 720.0 * 1280.0;
        for (int i = 0; i < 1800 && !bot.isFinished(); ++i) {
            d->tick(kFrame);
            bot.step(d->getTotalTime());
            const auto t0 = std::chrono::steady_clock::now();
            d->drawScene(*renderer);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            pixels += static_cast<double>(renderer->getLastDrawnPixels());
            ++frames;
        }
        scene = nullptr;
        stopEngine();
        renderer.reset();
        state.ResumeTiming();
        state.SetIterationTime(seconds);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["msPerFrame"] = 1000.0 * seconds / static_cast<double>(std::max(1L, frames));
        state.counters["damagedShare"] = pixels / (framePixels * static_cast<double>(std::max(1L, frames)));
    }
}
BENCHMARK(BM_RealPlayFill)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// What each screen costs the CPU fill at 720 x 1280, as a window without a graphics device draws it, over
// 10 s after its entrance: the bare main menu (0), the menu a new player sees with the daily gift popup (1),
// 4-10 paused (2) and 4-10 played by the bot (3). Only the drawing is timed. `drawnShare` is the part of
// the frame's pixels drawn again a frame, `changedShare` the part that really differs from the frame
// before (what a perfect damage tracking would draw), `pictureMiB` the pixels its pictures hold at the end.
void BM_ScreenFill(benchmark::State& state) {
    const int screen = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        stopEngine();
        std::unique_ptr<Renderer> renderer = startEngine(720, 1280);
        renderer->setDamageTracking(true);
        Director* d = Director::getInstance();
        SolverBot bot;
        RefPtr<Scene> scene;
        if (screen <= 1) {
            GameData::instance()->setAlreadyGotLoginAward(screen == 0);
            scene = MainMenuScreen::scene();
            d->runWithScene(scene.get());
        } else {
            scene = startLevel410(1, bot);
        }
        if (!scene) {
            state.SkipWithError("the screen could not be built");
            return;
        }
        GameScreen* game = screen >= 2 ? dynamic_cast<GameScreen*>(scene->getChildByTag(3)) : nullptr;
        // The entrance (and for a level its notice and first shots), which decodes every picture.
        for (int i = 0; i < 480; ++i) {
            d->tick(kFrame);
            if (screen >= 2) {
                bot.step(d->getTotalTime());
            }
            d->drawScene(*renderer);
        }
        if (screen == 2 && game) {
            game->setStatus(KGameStatusPlay, KGameStatusPlayPause);
            for (int i = 0; i < 120; ++i) {
                d->tick(kFrame);
                d->drawScene(*renderer);
            }
        }
        double seconds = 0, drawn = 0, changed = 0;
        long frames = 0;
        const double framePixels = 720.0 * 1280.0;
        int w = 0, h = 0;
        std::vector<std::uint32_t> before = renderer->readPixels(w, h);
        for (int i = 0; i < 600; ++i) {
            d->tick(kFrame);
            if (screen == 3) {
                bot.step(d->getTotalTime());
            }
            const auto t0 = std::chrono::steady_clock::now();
            d->drawScene(*renderer);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            drawn += static_cast<double>(renderer->getLastDrawnPixels());
            std::vector<std::uint32_t> now = renderer->readPixels(w, h);
            for (std::size_t p = 0; p < now.size() && now.size() == before.size(); ++p) {
                changed += now[p] != before[p] ? 1 : 0;
            }
            before = std::move(now);
            ++frames;
        }
        const double pictureMiB = static_cast<double>(Texture::getResidentBytes()) / (1024.0 * 1024.0);
        // The last frame drawn in parts against the same frame drawn whole: any pixel left stale shows.
        long stale = 0;
        {
            const std::vector<std::uint32_t> parts = renderer->readPixels(w, h);
            renderer->invalidate();
            d->drawScene(*renderer);
            const std::vector<std::uint32_t> whole = renderer->readPixels(w, h);
            for (std::size_t p = 0; p < whole.size() && parts.size() == whole.size(); ++p) {
                stale += parts[p] != whole[p] ? 1 : 0;
            }
        }
        if (const char* dir = std::getenv("FIZZLARK_BENCH_SHOTS")) {
            renderer->saveScreenshot(std::string(dir) + "/screen-" + std::to_string(screen) + ".png");
        }
        scene = nullptr;
        stopEngine();
        renderer.reset();
        state.ResumeTiming();
        state.SetIterationTime(seconds);
        const double n = static_cast<double>(std::max(1L, frames));
        state.counters["msPerFrame"] = 1000.0 * seconds / n;
        state.counters["drawnShare"] = drawn / (framePixels * n);
        state.counters["changedShare"] = changed / (framePixels * n);
        state.counters["stalePixels"] = static_cast<double>(stale);
        state.counters["pictureMiB"] = pictureMiB;
    }
}
BENCHMARK(BM_ScreenFill)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
