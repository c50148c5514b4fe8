// The level list while it glides between pages: ten tiles with their bubble miniatures, the dots and the
// buttons. One frame's update and its draw are measured apart, with the draw-call count, so paging stays
// well inside a 60 fps frame.
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/UserRecord.h"
#include "engine/render/Renderer.h"
#include "engine/resources/BMFontConfiguration.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "screens/SelectLevelScreen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// One level selection on its level list, every level of the first stage open, built once.
struct World {
    std::unique_ptr<Renderer> renderer;
    RefPtr<Scene> scene;
    SelectLevelScreen* screen = nullptr;
    int page = 0;

    World() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
        renderer = Renderer::createHeadless(480, 800);
        Director* d = Director::getInstance();
        d->setFrameSize(Size(480, 800));
        d->setDesignResolutionSize(480, 800, ResolutionPolicy::NoBorder);
        UserRecord::setReportUrl("");
        for (int i = 0; i < 10; ++i) {
            GameData::instance()->getQuestLevelInfo(0, i)->setStatus(i < 9 ? 2 : 1);
            GameData::instance()->getQuestLevelInfo(0, i)->setBestRank(1 + i % 3);
            GameData::instance()->getQuestLevelInfo(0, i)->setBestScore(1000 * (i + 1));
        }
        scene = SelectLevelScreen::scene();
        screen = dynamic_cast<SelectLevelScreen*>(scene->getChildByTag(2));
        if (!screen) {
            return;
        }
        screen->setEntryHighlightItem(0, 0, 0x1000000);
        d->runWithScene(scene.get());
        for (int i = 0; i < 90; ++i) {
            d->tick(kFrame);
        }
    }

    ~World() {
        scene = nullptr;
        Director::resetForTesting();
        SpriteFrameCache::resetForTesting();
        TextureCache::resetForTesting();
        BMFontConfiguration::purgeCache();
    }

    // Keeps the list gliding: once it has landed it is sent on to the next page.
    void keepGliding() {
        ScrollGridLayout* grid = screen->getLevelGrid();
        if (!grid->isAligning() || grid->getOffset() == grid->getTargetOffset()) {
            page = (page + 1) % 10;
            grid->scroll(page, true);
        }
    }
};

World& world() {
    static World w;
    return w;
}

void BM_LevelListGlideUpdate(benchmark::State& state) {
    World& w = world();
    if (!w.screen) {
        state.SkipWithError("the level selection could not be built");
        return;
    }
    for (auto _ : state) {
        w.keepGliding();
        Director::getInstance()->tick(kFrame);
    }
}

void BM_LevelListGlideDraw(benchmark::State& state) {
    World& w = world();
    if (!w.screen) {
        state.SkipWithError("the level selection could not be built");
        return;
    }
    // Half-way between two pages: two tiles and their miniatures on screen.
    w.screen->getLevelGrid()->scroll(3, false);
    w.screen->getLevelGrid()->scroll(4, true);
    for (int i = 0; i < 4; ++i) {
        Director::getInstance()->tick(kFrame);
    }
    for (auto _ : state) {
        Director::getInstance()->drawScene(*w.renderer);
    }
    state.counters["drawCalls"] = w.renderer->getDrawCallCount();
}

BENCHMARK(BM_LevelListGlideUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelListGlideDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
