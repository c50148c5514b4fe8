// GameApp — launch, background and foreground, in the order the game relies on.
#include "GameApp.h"

#include "app/ScreenFlow.h"
#include "app/ScreenLayer.h"
#include "app/ScreenRatio.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace {
// Tag of the daily login award popup.
constexpr int kLoginAwardPopupTag = 108;
// The main menu's command that shows the daily login award.
constexpr int kMainMenuCommandLoginAward = 15;

std::function<engine::RefPtr<engine::Scene>()>& firstSceneOverride() {
    static std::function<engine::RefPtr<engine::Scene>()> f;
    return f;
}
} // namespace

GameApp::GameApp() = default;
GameApp::~GameApp() = default;

void GameApp::setFirstSceneOverride(std::function<engine::RefPtr<engine::Scene>()> factory) {
    firstSceneOverride() = std::move(factory);
}

engine::Size GameApp::designSizeForFrame(engine::Size frame, int profile) {
    ScreenRatioProfileInfo info = screenRatioProfileInfo(profile);
    float a = frame.width / info.designWidth;
    float b = frame.height / info.designHeight;
    // Grown in both directions, a profile's size would fill a frame taller than the tallest profile
    // (most phones today are 20:9 or taller) only by reaching far past its sides, and the screens would
    // lay themselves out over design units nobody sees. There the design is what the frame shows at the
    // profile's scale: its width, and the frame's height at that scale.
    if (profile == KScreenRatioProfile10v17 && b > a) {
        return engine::Size(info.designWidth, info.designHeight * b / a);
    }
    // Wider than the widest profile, its own size, shown whole (designPolicyForFrame).
    if (profile == KScreenRatioProfile3v4 && a > b) {
        return engine::Size(info.designWidth, info.designHeight);
    }
    float r = std::max(a, b) / std::min(a, b);
    return engine::Size(info.designWidth * r, info.designHeight * r);
}

engine::ResolutionPolicy GameApp::designPolicyForFrame(engine::Size frame) {
    return isWiderThanEveryLayout(frame.width, frame.height) ? engine::ResolutionPolicy::ShowAll
                                                             : engine::ResolutionPolicy::NoBorder;
}

int GameApp::setDesignResolutionForFrame(engine::Director* director) {
    const engine::Size frame = director->getFrameSize();
    const int profile = Utils::calScreenRatioProfile(frame);
    const engine::Size design = designSizeForFrame(frame, profile);
    director->setDesignResolutionSize(design.width, design.height, designPolicyForFrame(frame));
    return profile;
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // Art without a format of its own is asked for in 16 bits, as on a phone; the desktop renderer keeps
    // 32 bits whatever is asked, since 16-bit colour bands visibly and memory is plentiful there.
    engine::Texture::setDefaultPixelFormat(engine::PixelFormat::RGBA4444);
    const int profile = setDesignResolutionForFrame(director);
    ELOG("%s", screenRatioProfileInfo(profile).name);
    director->setAnimationInterval(1.0 / 60);

    engine::RefPtr<engine::Scene> first;
    if (firstSceneOverride()) {
        first = firstSceneOverride()();
    } else {
        first = ScreenFlow::createScene(KScreenIdSplash, 0);
    }
    if (!first) {
        ELOG_ERROR("no first screen to run");
        first = engine::Scene::create();
    }
    director->runWithScene(first);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    engine::AudioEngine::getInstance()->pauseAllEffects();
}

void GameApp::applicationWillEnterForeground() {
    UserRecord::instance()->login();
    engine::Director* director = engine::Director::getInstance();
    if (engine::Scene* scene = director->getRunningScene()) {
        auto* menu = dynamic_cast<ScreenLayer*>(scene->getChildByTag(KScreenTagMainMenu));
        if (menu && !scene->getChildByTag(kLoginAwardPopupTag) &&
            !GameData::instance()->getAlreadyGotLoginAward()) {
            menu->runMenuCommand(kMainMenuCommandLoginAward);
        }
    }
    director->startAnimation();
    // Music the player switched off stays off: the track was only paused when the setting went off.
    if (GameData::instance()->getSettingMusic()) {
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    engine::AudioEngine::getInstance()->resumeAllEffects();
}
