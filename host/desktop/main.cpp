// fizzlark — the desktop host: options, the player's data folder, the host bridge, then the game loop.
#include "DesktopApp.h"
#include "DesktopHost.h"
#include "DesktopOptions.h"
#include "GameAutomation.h"
#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/GameScreen.h"
#include "jni/NativeEntryPoints.h"
#include "popups/PopupAward.h"
#include "screens/MainMenuScreen.h"
#include "screens/SelectLevelScreen.h"
#include "screens/SplashScreen.h"
#include "screens/StoryScreen.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#ifndef FIZZLARK_DEFAULT_ASSETS
#define FIZZLARK_DEFAULT_ASSETS "assets"
#endif

namespace {

// Shown when the build has no first screen: proves the window, the frame loop and drawing work.
engine::RefPtr<engine::Scene> engineDemoScene() {
    auto scene = engine::Scene::create();
    engine::Size win = engine::Director::getInstance()->getWinSize();
    auto sky = engine::LayerColor::create(engine::Color4B{120, 200, 255, 255}, win.width, win.height);
    scene->addChild(sky);
    const engine::Color4B colours[] = {{235, 70, 80, 255},
                                       {250, 200, 60, 255},
                                       {90, 200, 100, 255},
                                       {70, 130, 235, 255},
                                       {170, 90, 220, 255}};
    for (int i = 0; i < 5; ++i) {
        auto block = engine::LayerColor::create(colours[i], 60, 60);
        block->setPosition(win.width * (0.1f + 0.17f * static_cast<float>(i)), win.height * 0.5f);
        block->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveBy::create(0.6f + 0.1f * static_cast<float>(i), {0, 120}),
             engine::MoveBy::create(0.6f + 0.1f * static_cast<float>(i), {0, -120})})));
        scene->addChild(block);
    }
    return scene;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = parseDesktopOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        return 2;
    }
    DesktopOptions options = *parsed;
    if (options.help) {
        std::fputs(desktopUsage().c_str(), stdout);
        return 0;
    }
    engine::LogLevel level;
    if (!engine::log::parseLevel(options.logLevel, level)) {
        std::fprintf(stderr, "fizzlark: unknown log level '%s'\n", options.logLevel.c_str());
        return 2;
    }
    engine::log::setLevel(level);
    if (!options.demoDir.empty()) {
        options.headless = true;
        std::error_code ec;
        std::filesystem::create_directories(options.demoDir, ec);
    }

    std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    auto host = DesktopHost::open(dataDir);
    if (!host) {
        std::fprintf(stderr, "fizzlark: cannot use the data folder %s\n", dataDir.c_str());
        return 2;
    }
    HostBridge::setHost(host.get());
    engine::UserDefault::setDatabasePath(dataDir + "/userdefault.sqlite");
    engine::FileUtils::getInstance()->setAssetRoot(options.assetDir.empty() ? FIZZLARK_DEFAULT_ASSETS
                                                                            : options.assetDir);
    if (options.reportUrl) {
        UserRecord::setReportUrl(*options.reportUrl);
    }
    // The data store seeds the random generator from the clock when it is created; a fixed seed is
    // applied after that so that a run is reproducible from its first draw.
    GameData::instance();
    if (options.autoplay && !options.seed) {
        // The bot prints its seed, so a game it played can be played again exactly.
        options.seed = static_cast<long>(std::time(nullptr));
    }
    if (options.seed) {
        srand48(*options.seed);
    }
    SplashScreen::registerScreen();
    MainMenuScreen::registerScreen();
    SelectLevelScreen::registerScreen();
    StoryScreen::registerScreen();
    if (!ScreenFlow::hasScreen(KScreenIdSplash)) {
        ScreenFlow::registerScreen(KScreenIdSplash, [](int) { return engineDemoScene(); });
    }

    GameScreen::registerScreens();
    PopupAward::registerAwardOpener();
    GameAutomation automation(options);
    if (!automation.prepare(error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        HostBridge::setHost(nullptr);
        GameData::resetForTesting();
        return 2;
    }

    int status = 0;
    {
        DesktopApp app(options);
        app.setGameHooks(automation.hooks());
        if (!app.open()) {
            status = 1;
        } else {
            status = app.run();
        }
        if (std::string summary = automation.getSummary(); !summary.empty()) {
            std::printf("%s\n", summary.c_str());
            std::fflush(stdout);
        }
        if (!options.demoDir.empty()) {
            std::printf("demo screenshots: %s\n", std::filesystem::absolute(options.demoDir).c_str());
        }
        engine::Director::resetForTesting();
        // Fonts and atlases still cached must go while the renderer's texture list still exists.
        engine::SpriteFrameCache::resetForTesting();
        engine::TextureCache::resetForTesting();
        nativeShutdown();
    }
    GameScreen::setLevelTextOverride("");
    engine::HttpClient::destroyInstance();
    engine::AudioEngine::end();
    engine::UserDefault::resetForTesting();
    UserRecord::resetForTesting();
    GameData::resetForTesting();
    HostBridge::setHost(nullptr);
    SDL_Quit();
    return status;
}
