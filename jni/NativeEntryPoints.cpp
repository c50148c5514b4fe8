// NativeEntryPoints — the host's calls, each routed as the game expects.
#include "NativeEntryPoints.h"

#include "GameApp.h"
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/render/Texture.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "game/GameScreen.h"
#include "popups/PopupAward.h"
#include "popups/SaveFailureNotice.h"
#include "screens/MainMenuScreen.h"
#include "screens/SelectLevelScreen.h"
#include "screens/SplashScreen.h"
#include "screens/StoryScreen.h"

#include <memory>

namespace {
std::unique_ptr<GameApp> g_app;
} // namespace

void registerGameScreens() {
    SplashScreen::registerScreen(); // also the loading screen between all the others
    MainMenuScreen::registerScreen();
    SelectLevelScreen::registerScreen();
    StoryScreen::registerScreen();
    GameScreen::registerScreens();
    PopupAward::registerAwardOpener();
    SaveFailureNotice::registerNotice();
}

void nativeRendererInit(int width, int height) {
    engine::Director* director = engine::Director::getInstance();
    if (g_app) {
        // The surface came back after the app returned to the front: textures are rebuilt at their
        // next draw, and whoever listens is told; no scene changes.
        engine::TextureCache::getInstance()->reloadAll();
        engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
        return;
    }
    registerGameScreens();
    director->setFrameSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    g_app = std::make_unique<GameApp>();
    g_app->run();
}

void nativeStartChallengeQuest() {
    Utils::startChallengeQuest();
}

void nativeSetPackageName(const std::string& name) {
    Utils::setPackageName(name);
}

void nativeSwitchBetweenScreen(int type, int direct) {
    ScreenFlow::hostSwitchBetweenScreen(type, direct);
}

void nativeSetMusic(bool on) {
    if (AudioController* audio = AudioController::instace()) {
        audio->setAllSound(on);
    } else {
        GameData::instance()->setMusic(on);
    }
}

void nativeExitApp() {
    Utils::exitApp();
}

GameApp* nativeGameApp() {
    return g_app.get();
}

void nativeShutdown() {
    g_app.reset();
}
