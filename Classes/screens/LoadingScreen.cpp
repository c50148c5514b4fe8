/*
 * Shows a white scene until the target screen's files are in, then builds that screen and
 * cross-fades to it. When its own entry transition has finished, a short timer calls
 * loadNextScreen, which first asks assetsArrived. While files are missing, assetsArrived draws the
 * progress and sets the same timer to call loadNextScreen again, so the pair repeats until the
 * share reaches 1. The id and argument are stored before the scene is shown, and one arrival
 * function serves every loading screen.
 */
#include "screens/LoadingScreen.h"

#include "app/ScreenFlow.h"
#include "app/ScreenLayer.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"

#include <algorithm>

using namespace engine;

namespace {
const char* const kLoadTimer = "loadNextScreen";
// The loading screen stays fully shown this long before it builds the next screen.
constexpr float kLoadDelay = 0.5f;
constexpr float kFadeOutSeconds = 0.2f;
// Any of the three flags asks the level selection to highlight the level the argument names.
constexpr int kLevelArgFlags = KLevelArgFromGame | KLevelArgNextLevel | KLevelArgSelect;
// While files are still downloading, the screen looks at their progress this often.
constexpr float kArrivalPollSeconds = 0.1f;
// The download's bar: a share of the screen's width, a few units high, below the middle.
constexpr float kBarWidthShare = 0.6f;
constexpr float kBarHeight = 8.0f;
constexpr float kBarBelowMiddle = 60.0f;

// Held inside a function so that it is built on first use and can be set at any moment, even
// during static start-up.
std::function<float(int, int)>& assetArrival() {
    static std::function<float(int, int)> arrival;
    return arrival;
}
} // namespace

void LoadingScreen::setAssetArrival(std::function<float(int id, int arg)> arrived) {
    assetArrival() = std::move(arrived);
}

bool LoadingScreen::assetsArrived() {
    // With no arrival function set the share is 1, so the next screen is built on the first try.
    const float share = assetArrival() ? assetArrival()(_id, _arg) : 1.0f;
    if (share >= 1.0f) {
        return true;
    }
    const Rect bounds = Utils::getScreenBounds();
    // On bounds 600 wide the track is 360 wide and starts 180 left of the middle; a share of 0.25
    // then makes the fill 90 wide.
    const float width = bounds.size.width * kBarWidthShare;
    const Vec2 at(bounds.getMidX() - width / 2, bounds.getMidY() - kBarBelowMiddle);
    // Only the first look that finds files missing makes the track and the fill; later looks just
    // widen the fill.
    if (!_bar) {
        auto track = LayerColor::create(Color4B{243, 219, 230, 255}, width, kBarHeight);
        track->setPosition(at);
        addChild(track, 1);
        auto bar = LayerColor::create(Color4B{229, 103, 155, 255}, 0, kBarHeight);
        bar->setPosition(at);
        addChild(bar, 2);
        _bar = bar.get();
    }
    _bar->setContentSize(Size(width * std::clamp(share, 0.0f, 1.0f), kBarHeight));
    scheduleOnce(
        kLoadTimer, [this](float) { loadNextScreen(); }, kArrivalPollSeconds);
    return false;
}

RefPtr<LoadingScreen> LoadingScreen::create(int id, int arg) {
    RefPtr<LoadingScreen> scene(new LoadingScreen());
    if (!scene->initWithTarget(id, arg)) {
        return nullptr;
    }
    return scene;
}

void LoadingScreen::registerScreen() {
    ScreenFlow::setLoadingScreen([](int id, int arg) -> RefPtr<Scene> { return create(id, arg); });
}

bool LoadingScreen::initWithTarget(int id, int arg) {
    if (!Scene::init()) {
        return false;
    }
    _id = id;
    _arg = arg;
    const Rect bounds = Utils::getScreenBounds();
    addChild(LayerColor::create(Color4B{255, 255, 255, 255}, bounds.size.width, bounds.size.height), 0);
    return true;
}

void LoadingScreen::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    scheduleOnce(
        kLoadTimer, [this](float) { loadNextScreen(); }, kLoadDelay);
}

void LoadingScreen::loadNextScreen() {
    if (!assetsArrived()) {
        return;
    }
    const int mainLevel = ScreenFlow::mainLevelOf(_arg);
    const int subLevel = ScreenFlow::subLevelOf(_arg);
    RefPtr<Scene> next;
    switch (_id) {
    case KScreenIdMainMenu:
    case KScreenIdStory1:
    case KScreenIdStory2:
    case KScreenIdStory3:
    case KScreenIdStory4:
        next = ScreenFlow::createScene(_id, _arg);
        break;
    case KScreenIdSelectLevel:
        next = ScreenFlow::createScene(_id, _arg);
        // An argument of 0 carries none of the flags, so the selection opens without a highlighted
        // level.
        if (next && (_arg & kLevelArgFlags)) {
            ELOG("mainLevel = %d, subLevel = %d", mainLevel, subLevel);
            if (auto* layer = dynamic_cast<ScreenLayer*>(next->getChildByTag(KScreenTagSelectLevel))) {
                layer->setEntryHighlightItem(mainLevel, subLevel, _arg);
            }
        }
        break;
    case KScreenIdGameLevel:
        // The playing level is set before the scene is created, so it is in place while the game
        // screen is built.
        if (_arg & KLevelArgSelect) {
            if (GameLevelInfo* level = GameData::instance()->getQuestLevelInfo(mainLevel, subLevel)) {
                GameData::instance()->setPlayingLevelInfo(level);
            } else {
                // A bad argument must not leave the player on a white screen: play what was chosen before.
                ELOG_ERROR("LoadingScreen: no quest level %d-%d; keeping the playing level", mainLevel + 1,
                           subLevel + 1);
            }
        }
        next = ScreenFlow::createScene(KScreenIdGame, _arg);
        break;
    case KScreenIdGame:
        next = ScreenFlow::createScene(KScreenIdGame, _arg);
        break;
    default:
        ELOG_WARN("LoadingScreen: screen id %d is not a screen", _id);
        break;
    }
    // With no scene to show, nothing sets the timer again and the white scene stays.
    if (next) {
        Director::getInstance()->replaceSceneWithCrossFade(next, kFadeOutSeconds);
    }
}
