#include "screens/SplashScreen.h"

#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "screens/LoadingScreen.h"

using namespace engine;

namespace {
const char* const kSplashAtlas = "map_splash_bg.plist";
const char* const kSplashTexture = "map_splash_bg.pvr.ccz";
const char* const kMainMenuTimer = "onScheduleGotoMainMenu";
// The picture waits this long on white, then fades in over kFadeInSeconds.
constexpr float kFadeInDelay = 0.8f;
constexpr float kFadeInSeconds = 0.2f;
constexpr float kSplashSeconds = 3.0f;
} // namespace

RefPtr<Scene> SplashScreen::scene() {
    return sceneHolding(create(), 0);
}

RefPtr<SplashScreen> SplashScreen::create() {
    return createNode<SplashScreen>();
}

void SplashScreen::registerScreen() {
    ScreenFlow::registerScreen(KScreenIdSplash, [](int) { return scene(); });
    LoadingScreen::registerScreen();
}

bool SplashScreen::init() {
    if (!ScreenLayer::init()) {
        return false;
    }
    // The desktop engine has no statistics overlay and keeps straight alpha, so of the start-up switches
    // only the click sound's preload is left to do here.
    if (AudioController* audio = AudioController::instace()) {
        audio->prereloadSfx("button_click");
    }

    _atlasLoaded = SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSplashAtlas);
    const Rect bounds = Utils::getScreenBounds();
    addChild(LayerColor::create(Color4B{255, 255, 255, 255}, bounds.size.width, bounds.size.height), 0);
    // Without the picture the splash is plain white and still moves on to the menu.
    if (auto picture = AnimSprite::createWithSpriteFrameName("splash_bg")) {
        picture->setAnchorPoint(Vec2(0.5f, 0.5f));
        picture->setPosition(bounds.getMidX(), bounds.getMidY());
        addChild(picture, 1);
        _picture = picture.get();
    }
    return true;
}

void SplashScreen::onEnterTransitionDidFinish() {
    ScreenLayer::onEnterTransitionDidFinish();
    startEntry();
}

void SplashScreen::startEntry() {
    if (_picture) {
        AnimBody* body = _picture->playAnim();
        body->setDelay(AnimBody::KChannelFade, kFadeInDelay);
        body->fade(0, 1, kFadeInSeconds, AnimBody::Linear, 0, AnimBody::Hold);
    }
    unschedule(kMainMenuTimer);
    // Repeating, so a tick that finds a switch already pending simply does nothing.
    schedule(
        kMainMenuTimer, [this](float) { gotoScreen(KScreenIdMainMenu); }, kSplashSeconds);
}

void SplashScreen::gotoScreen(int id, int) {
    if (id == KScreenIdExit) {
        return;
    }
    ScreenLayer::gotoScreen(id, 0);
}

void SplashScreen::onExit() {
    ScreenLayer::onExit();
    if (_atlasLoaded) {
        _atlasLoaded = false;
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSplashAtlas);
        TextureCache::getInstance()->removeTextureForKey(kSplashTexture);
    }
}
