// fizzlark — the desktop host: options, the player's data folder, the host bridge, then the game loop.
#include "DataFolderLock.h"
#include "DesktopApp.h"
#include "DesktopConfig.h"
#include "DesktopHost.h"
#include "DesktopInstall.h"
#include "RefusedStart.h"
#include "app/AudioController.h"
#include "app/HostBridge.h"
#include "app/StoryProgress.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/resources/BMFontConfiguration.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ParticleSystem.h"
#include "game/GameScreen.h"
#include "host/automation/DesktopOptions.h"
#include "host/automation/GameAutomation.h"
#include "host/automation/LevelCheckCommand.h"
#include "host/automation/ReplaySession.h"
#include "host/automation/SaveTransfer.h"
#include "jni/GameApp.h"
#include "jni/NativeEntryPoints.h"
#include "popups/SaveFailureNotice.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#ifndef FIZZLARK_DEFAULT_ASSETS
#define FIZZLARK_DEFAULT_ASSETS "assets"
#endif

namespace {
// Exit status of a run that ended with progress it could not save.
// (4 is a replay that diverged or a bot game that never ended: a script can tell them apart.)
constexpr int kExitProgressNotSaved = 5;
// The bot's verdicts: a game won, lost, or never ended.
constexpr int kExitLost = 3;
constexpr int kExitStuck = 4;

// Puts every singleton the game touched back as a fresh process has it, so that the next game in this
// process starts exactly as a separate run would: the same draws, the same screens, the same result.
void tearDownGame() {
    engine::Director::resetForTesting();
    // Fonts and atlases still cached must go while the renderer's texture list still exists.
    engine::SpriteFrameCache::resetForTesting();
    engine::TextureCache::resetForTesting();
    engine::BMFontConfiguration::purgeCache();
    nativeShutdown();
    engine::MainThreadQueue::getInstance()->clear();
    engine::NotificationCenter::resetForTesting();
    engine::ParticleSystem::resetSeedSequenceForTesting();
    AudioController::resetForTesting();
    SaveFailureNotice::resetForTesting();
    GameApp::setFirstSceneOverride(nullptr);
}

// One game from a fresh start to the state a fresh process had: returns its exit status.
int runGame(DesktopOptions options, const std::string& assetDir) {
    std::string error;
    // A replay sets the run up as it was recorded, in a data folder of its own.
    ReplaySession replay;
    if (!replay.prepare(options, error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        return 2;
    }
    // A window with nowhere to be shown would run the game unseen until it is killed.
    const bool transfer = !options.exportSave.empty() || !options.importSave.empty();
    if (!options.headless && !transfer && !desktopDisplayAvailable(error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        return 2;
    }
    std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    // Before anything in the folder is opened: a second copy must leave the first one's store alone.
    DataFolderLock::Result lockResult;
    auto folderLock = DataFolderLock::acquire(dataDir, lockResult, error);
    if (!folderLock) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        showRefusedStart(options, assetDir,
                         lockResult == DataFolderLock::Result::HeldByAnotherCopy
                             ? refusedAlreadyRunning(dataDir)
                             : refusedDataFolder(dataDir),
                         "fizzlark: " + error);
        return 2;
    }
    auto host = DesktopHost::open(dataDir);
    if (!host) {
        // The log line above says why; the player's progress there is left untouched.
        std::fprintf(stderr,
                     "fizzlark: cannot use the data folder %s (is the game already running, or is the folder "
                     "not writable?)\n",
                     dataDir.c_str());
        showRefusedStart(options, assetDir, refusedDataFolder(dataDir),
                         "fizzlark: cannot use the data folder " + dataDir);
        return 2;
    }
    engine::UserDefault::setDatabasePath(dataDir + "/userdefault.sqlite");
    if (!SaveTransfer::completePendingImport(*host, dataDir, error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        showRefusedStart(options, assetDir, refusedDataFolder(dataDir), "fizzlark: " + error);
        UserRecord::resetForTesting();
        engine::UserDefault::resetForTesting();
        return 2;
    }
    if (!options.exportSave.empty() || !options.importSave.empty()) {
        // The stores are read and written as they are: the game itself does not start.
        const int transfer =
            options.exportSave.empty()
                ? runImportSave(*host, dataDir, DesktopHost::kStoreFileName, options.importSave)
                : runExportSave(*host, dataDir, options.exportSave);
        UserRecord::resetForTesting();
        engine::UserDefault::resetForTesting();
        return transfer;
    }
    HostBridge::setHost(host.get());
    engine::FileUtils::getInstance()->setAssetRoot(assetDir);
    // Reports go nowhere unless a URL was given on the command line or in a config file.
    UserRecord::setReportUrl(options.reportUrl ? *options.reportUrl : loadDesktopConfig(dataDir).reportUrl);
    // Before the game's data loads: a recording notes the progress it starts from, a replay puts it back.
    if (!replay.start(*host, options, error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        HostBridge::setHost(nullptr);
        UserRecord::resetForTesting();
        engine::UserDefault::resetForTesting();
        return 2;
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
    // Every screen of the game, before anything can ask for one (the JNI host does the same).
    registerGameScreens();
    // The desktop host lets the game tell its stories as the quest reaches them; a designer looking at
    // one story is not told the others on top of it.
    StoryProgress::enable(options.story == 0);
    GameAutomation automation(options);
    if (!automation.prepare(error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        HostBridge::setHost(nullptr);
        GameData::resetForTesting();
        return 2;
    }

    if (!options.recordMix.empty()) {
        // SDL's disk driver writes the mix to the file as fast as it goes; lockstep keeps it with the game.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", options.recordMix.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        engine::AudioEngine::setLockstep(true);
    }
    int status = 0;
    {
        DesktopApp app(options);
        app.setGameHooks(replay.wrap(automation.hooks(), app, automation.getBot()));
        if (!app.open()) {
            status = 1;
        } else {
            status = app.run();
        }
        // The recording's end, or the replay's verdict, while the game is still there to be read.
        status = replay.finish(status);
        if (std::string summary = automation.getSummary(); !summary.empty()) {
            std::printf("%s\n", summary.c_str());
            std::fflush(stdout);
        }
        if (!options.demoDir.empty()) {
            std::printf("demo screenshots: %s\n", std::filesystem::absolute(options.demoDir).c_str());
        }
        tearDownGame();
    }
    if (GameData::instance()->hasUnsavedChanges()) {
        // One last try (the disk may have room again); the run never ends as a success with progress lost.
        GameData::instance()->save();
        if (GameData::instance()->hasUnsavedChanges()) {
            std::fprintf(stderr, "fizzlark: the player's progress could not be saved (%s)\n",
                         GameData::describeSaveFailure(GameData::instance()->getSaveFailure()));
            status = kExitProgressNotSaved;
        }
    }
    GameScreen::setLevelTextOverride("");
    engine::HttpClient::destroyInstance();
    engine::AudioEngine::end();
    engine::UserDefault::resetForTesting();
    UserRecord::resetForTesting();
    GameData::resetForTesting();
    StoryProgress::enable(false);
    HostBridge::setHost(nullptr);
    SDL_Quit();
    return status;
}

// --autoplay --seeds: the bot's games one after another in this process, each as a separate run with
// its --seed would play it (in a scratch data folder of its own unless the run was given one). The
// status is the worst verdict: 0 every game won, 3 one lost, 4 one never ended; any other status (the
// game could not start) ends the batch there.
int runSeeds(const DesktopOptions& options, const std::string& assetDir) {
    std::error_code ec;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(ec) / ("fizzlark-seeds-" + std::to_string(getpid()));
    int worst = 0;
    for (long seed = options.firstSeed; seed < options.firstSeed + options.checkSeeds; ++seed) {
        DesktopOptions game = options;
        game.seed = seed;
        if (options.dataDir.empty()) {
            game.dataDir = (scratch / ("seed" + std::to_string(seed))).string();
            std::filesystem::remove_all(game.dataDir, ec);
            std::filesystem::create_directories(game.dataDir, ec);
        }
        const int status = runGame(game, assetDir);
        if (options.dataDir.empty()) {
            std::filesystem::remove_all(game.dataDir, ec);
        }
        if (status != 0 && status != kExitLost && status != kExitStuck) {
            worst = status;
            break;
        }
        worst = std::max(worst, status);
    }
    std::filesystem::remove_all(scratch, ec);
    return worst;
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
    if (!options.checkLevels.empty()) {
        // A designer's tool: it reads level files and plays them in copies of the game of its own.
        return runLevelCheck(options);
    }
    if (!options.demoDir.empty()) {
        options.headless = true;
        std::error_code ec;
        std::filesystem::create_directories(options.demoDir, ec);
    }

    // A game without its pictures, fonts and sounds is no game: say so before touching the player's data.
    const std::string assetDir = findAssetFolder(
        options.assetDir, executablePath(argc > 0 ? argv[0] : nullptr), FIZZLARK_DEFAULT_ASSETS, error);
    if (assetDir.empty() || !checkAssetFolder(assetDir, error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        const std::string shown = assetDir.empty() ? options.assetDir : assetDir;
        showRefusedStart(options, assetDir, refusedAssets(shown), "fizzlark: " + error);
        return 2;
    }

    // A level file or script that can't be used is said before the player's data is touched.
    if (!GameAutomation::checkHandedFiles(options, error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        return 2;
    }
    return options.autoplay && options.seedsGiven ? runSeeds(options, assetDir) : runGame(options, assetDir);
}
