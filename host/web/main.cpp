// fizzlark in a browser — the desktop's app, options and store in a page: the page reads the data folder
// back from IndexedDB and takes the tab's lock before this runs, then calls one frame per display frame.
#include "WebStore.h"

#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "app/StoryProgress.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "game/GameScreen.h"
#include "host/automation/DesktopOptions.h"
#include "host/automation/GameAutomation.h"
#include "host/desktop/DesktopApp.h"
#include "host/desktop/DesktopInstall.h"
#include "jni/NativeEntryPoints.h"
#include "screens/LoadingScreen.h"

#include <emscripten/emscripten.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>

namespace {

// The page mounts the player's data (IndexedDB) and the packed assets here.
constexpr const char* kDataDir = "/data";
constexpr const char* kAssetDir = "/assets";

struct WebRun {
    DesktopOptions options;
    std::unique_ptr<WebStore> store;
    std::unique_ptr<GameAutomation> automation;
    std::unique_ptr<DesktopApp> app;
};

WebRun* gRun = nullptr;
// The share of the files fetched after the start (while the splash shows) that is in: the rest of the
// game, then the later stages' music and pictures (fetched while the player plays the first stage).
float gArrived = 1.0f;
float gLaterArrived = 1.0f;
// The later stages' files, by full path, while they are still on their way.
std::set<std::string> gLaterFiles;

// Whether the screen about to be built shows the later stages' pictures or plays their music: their
// stories, and games in their themes.
bool needsLaterFiles(int id, int arg) {
    if (id >= KScreenIdStory2 && id <= KScreenIdStory4) {
        return true;
    }
    if (id != KScreenIdGameLevel && id != KScreenIdGame) {
        return false;
    }
    GameData* data = GameData::instance();
    GameLevelInfo* level = data->getPlayingLevelInfo();
    if (id == KScreenIdGameLevel && (arg & KLevelArgSelect)) {
        if (GameLevelInfo* chosen =
                data->getQuestLevelInfo(ScreenFlow::mainLevelOf(arg), ScreenFlow::subLevelOf(arg))) {
            level = chosen;
        }
    }
    return GameScreen::themeOf(level) > 1;
}

// What the loading screen waits for: the rest before any screen, the later files before a screen of theirs.
float arrivalFor(int id, int arg) {
    if (gArrived < 1.0f) {
        return gArrived * 0.999f;
    }
    return needsLaterFiles(id, arg) ? gLaterArrived : 1.0f;
}

void checkAssetsOnceAllIn();

// The page's own message in place of the game (the canvas is hidden); text in the game's words.
void showPageMessage(const char* text) {
    EM_ASM({ Module.fizzlarkShowMessage(UTF8ToString($0)); }, text);
}

std::string pageSetting(const char* name) {
    // A copy in the game's memory (freed here), or null when the page sets nothing.
    char* value = reinterpret_cast<char*>(static_cast<std::intptr_t>(EM_ASM_INT(
        {
            const v = (Module.fizzlarkConfig || {})[UTF8ToString($0)];
            if (typeof v != "string" || !v.length) {
                return 0;
            }
            const n = lengthBytesUTF8(v) + 1;
            const p = _malloc(n);
            stringToUTF8(v, p, n);
            return p;
        },
        name)));
    std::string s = value ? value : "";
    std::free(value);
    return s;
}

// The bot's result line, once: the page keeps the game running afterwards (the player sees the result
// screen), where the desktop would exit with the verdict's status.
void tellVerdict(int status) {
    static bool told = false;
    if (told) {
        return;
    }
    told = true;
    const std::string summary = gRun->automation->getSummary();
    std::printf("%s\n", summary.c_str());
    std::fflush(stdout);
    EM_ASM({ Module.fizzlarkResult($0, UTF8ToString($1)); }, status, summary.c_str());
}

void endRun() {
    WebRun* run = gRun;
    emscripten_cancel_main_loop();
    int status = run->app->getExitStatus();
    if (GameData::instance()->hasUnsavedChanges()) {
        GameData::instance()->save();
    }
    EM_ASM({ Module.fizzlarkEnded($0); }, status);
}

void frame() {
    if (!gRun->app->runFrame()) {
        endRun();
        return;
    }
    if (gRun->store->takeSaveRequest()) {
        GameData::instance()->save();
    }
}

} // namespace

extern "C" {

// How far the files fetched after the start have come, from 0 to 1 (1: all in): `later` 0 for the rest
// of the game, 1 for the later stages' files.
EMSCRIPTEN_KEEPALIVE void fizzlark_web_assets_progress(int later, float share) {
    float& arrived = later ? gLaterArrived : gArrived;
    arrived = share < 1.0f ? std::min(share, 0.99f) : 1.0f;
    if (later && share >= 1.0f) {
        gLaterFiles.clear();
    }
    checkAssetsOnceAllIn();
}

// What automation's dump says of the game now, as JSON (the page's tests read it); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* fizzlark_web_dump() {
    static std::string text;
    nlohmann::json j = GameAutomation::dump();
    j["time"] = engine::Director::getInstance()->getTotalTime(); // simulated seconds: still while hidden
    if (gRun && gRun->app) {
        j["window"] = gRun->app->windowState();
    }
    // What the game's sound does (the page's own sound may still be waiting for the player's first touch).
    if (engine::AudioEngine* audio = engine::AudioEngine::getInstance()) {
        j["sound"] = {{"device", audio->isDeviceOpen()}, {"musicPlaying", audio->isBackgroundMusicPlaying()}};
    }
    text = j.dump();
    return text.c_str();
}

// The page's copy of the data folder to IndexedDB has ended.
EMSCRIPTEN_KEEPALIVE void fizzlark_web_sync_done(int ok, int quota) {
    if (gRun) {
        gRun->store->noteSync(ok != 0, quota != 0);
    }
}

// The tab was hidden (true) or shown again: the game's background and foreground. A hidden tab gets no
// frames, so this comes straight from the page's event.
EMSCRIPTEN_KEEPALIVE void fizzlark_web_visibility(int hidden) {
    if (!gRun || !gRun->app) {
        return;
    }
    PlayerInput in;
    if (hidden) {
        // The player has left the game: a level in play pauses (as when a window loses the player), so
        // coming back does not throw them into a running shot.
        in.kind = PlayerInput::Kind::FocusLost;
        gRun->app->applyInput(in);
    }
    in.kind = hidden ? PlayerInput::Kind::Background : PlayerInput::Kind::Foreground;
    gRun->app->applyInput(in);
}

// Another tab of the site plays on from here: this one saves what is left, goes quiet and stops for good.
EMSCRIPTEN_KEEPALIVE void fizzlark_web_stop() {
    if (!gRun || !gRun->app) {
        return;
    }
    fizzlark_web_visibility(1);
    if (GameData::instance()->hasUnsavedChanges()) {
        GameData::instance()->save();
    }
    emscripten_cancel_main_loop();
}

} // extern "C"

namespace {

// Once everything is in, the folder is held to the asset list as the desktop's is at its start.
void checkAssetsOnceAllIn() {
    if (gArrived < 1.0f || gLaterArrived < 1.0f) {
        return;
    }
    std::string error;
    if (!checkAssetFolder(kAssetDir, error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        showPageMessage("游戏文件没有完整下载，请刷新页面再试。");
        emscripten_cancel_main_loop();
    }
}

// The later stages' file names (relative to the asset folder) the page is still fetching.
void readLaterFiles() {
    const int count = EM_ASM_INT({ return (Module.fizzlarkLaterFiles || []).length; });
    for (int i = 0; i < count; ++i) {
        char* name = reinterpret_cast<char*>(static_cast<std::intptr_t>(EM_ASM_INT(
            {
                const v = Module.fizzlarkLaterFiles[$0];
                const n = lengthBytesUTF8(v) + 1;
                const p = _malloc(n);
                stringToUTF8(v, p, n);
                return p;
            },
            i)));
        gLaterFiles.insert(std::string(kAssetDir) + "/" + name);
        std::free(name);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = parseDesktopOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        showPageMessage("链接里的参数有误，游戏无法开始。");
        return 2;
    }
    static WebRun run;
    gRun = &run;
    run.options = *parsed;
    run.options.dataDir = kDataDir;
    // A test may play faster than the clock (up to the loop's steps per frame): the link's `pace`.
    if (const int pace = EM_ASM_INT({ return Module.fizzlarkPace || 0; }); pace > 1) {
        run.options.replaySpeed = pace;
    }
    run.options.assetDir = kAssetDir;
    // The canvas fills the page; the game takes the page's shape as the desktop takes its window's.
    run.options.width = EM_ASM_INT({ return Math.max(160, Math.round(window.innerWidth)); });
    run.options.height = EM_ASM_INT({ return Math.max(160, Math.round(window.innerHeight)); });
    engine::LogLevel level;
    if (engine::log::parseLevel(run.options.logLevel, level)) {
        engine::log::setLevel(level);
    }
    // The first screen's files are in; the rest may still be on its way, and the loading screen after
    // the splash waits for it.
    if (EM_ASM_INT({ return Module.fizzlarkRestPending ? 1 : 0; })) {
        gArrived = 0.0f;
        readLaterFiles();
        gLaterArrived = gLaterFiles.empty() ? 1.0f : 0.0f;
        LoadingScreen::setAssetArrival(arrivalFor);
        // A screen that asks for one of the later files before they are in has been let through too
        // early: said once a file, so that it is found and the screen waits for them.
        engine::FileUtils::getInstance()->setAccessObserver([](const std::string& path) {
            if (gLaterFiles.erase(path)) {
                ELOG_ERROR("%s was asked for before it was downloaded", path.c_str());
            }
        });
    } else if (!checkAssetFolder(kAssetDir, error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        showPageMessage("游戏文件没有完整下载，请刷新页面再试。");
        return 2;
    }
    auto host = DesktopHost::open(kDataDir);
    if (!host) {
        showPageMessage("浏览器不让游戏保存进度，游戏无法开始。");
        return 2;
    }
    host->setPageUrl(DesktopHost::Page::MoreGames, pageSetting("moreGamesUrl"));
    host->setPageUrl(DesktopHost::Page::Community, pageSetting("communityUrl"));
    host->setPageUrl(DesktopHost::Page::Recommend, pageSetting("recommendUrl"));
    run.store = std::make_unique<WebStore>(std::move(host));
    engine::UserDefault::setDatabasePath(std::string(kDataDir) + "/userdefault.sqlite");
    HostBridge::setHost(run.store.get());
    engine::FileUtils::getInstance()->setAssetRoot(kAssetDir);
    // Reports go where the site's owner set them in the page, and nowhere otherwise.
    UserRecord::setReportUrl(pageSetting("reportUrl"));
    GameData::instance();
    if (run.options.autoplay && !run.options.seed) {
        run.options.seed = static_cast<long>(std::time(nullptr));
    }
    if (run.options.seed) {
        srand48(*run.options.seed);
    }
    registerGameScreens();
    StoryProgress::enable(run.options.story == 0);
    run.automation = std::make_unique<GameAutomation>(run.options);
    if (!run.automation->prepare(error)) {
        std::fprintf(stderr, "fizzlark: %s\n", error.c_str());
        showPageMessage("链接里的关卡不存在，游戏无法开始。");
        return 2;
    }
    run.app = std::make_unique<DesktopApp>(run.options);
    GameHooks hooks = run.automation->hooks();
    if (hooks.exitStatus) {
        hooks.exitStatus = [verdict = hooks.exitStatus] {
            if (const int status = verdict(); status >= 0) {
                tellVerdict(status);
            }
            return -1;
        };
    }
    run.app->setGameHooks(std::move(hooks));
    if (!run.app->open()) {
        showPageMessage("这个浏览器无法显示游戏画面。");
        return 1;
    }
    EM_ASM({ Module.fizzlarkStarted(); });
    // The browser's own frames (requestAnimationFrame) drive the loop; main returns and the page lives on.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
