// ScreenFlow — the registry of screens and the host's screen requests.
#include "app/ScreenFlow.h"

#include "app/ScreenLayer.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <map>

namespace {
// Builds scenes from screen ids through factories registered at run time, so nothing here depends
// on a concrete screen. Switching normally shows the loading scene first, while createScene builds
// the target itself. The host's requests take another path: they find the running screen's layer
// by tag and let it decide. The three holders are function-local statics, made on first use, so
// registering works even during static initialisation.
std::map<int, ScreenFlow::Factory>& registry() {
    static std::map<int, ScreenFlow::Factory> r;
    return r;
}

ScreenFlow::LoadingFactory& loadingFactory() {
    static ScreenFlow::LoadingFactory f;
    return f;
}

ScreenFlow::BuiltListener& builtListener() {
    static ScreenFlow::BuiltListener l;
    return l;
}

ScreenLayer* screenLayerWithTag(int tag) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        return nullptr;
    }
    // The cast also gives null when the tag belongs to a node that is no ScreenLayer.
    return dynamic_cast<ScreenLayer*>(scene->getChildByTag(tag));
}
} // namespace

void ScreenFlow::registerScreen(int id, Factory factory) {
    // Registering an id again replaces its earlier factory.
    registry()[id] = std::move(factory);
}

bool ScreenFlow::hasScreen(int id) {
    return registry().count(id) != 0;
}

engine::RefPtr<engine::Scene> ScreenFlow::createScene(int id, int arg) {
    auto it = registry().find(id);
    if (it == registry().end()) {
        ELOG_WARN("no screen is built for screen id %d", id);
        return nullptr;
    }
    engine::RefPtr<engine::Scene> scene = it->second(arg);
    // The listener runs before the caller gets the scene, so it can still add nodes to it, as
    // StoryProgress does with its cue.
    if (scene && builtListener()) {
        builtListener()(id, arg, scene.get());
    }
    return scene;
}

void ScreenFlow::setSceneBuiltListener(BuiltListener listener) {
    builtListener() = std::move(listener);
}

void ScreenFlow::setLoadingScreen(LoadingFactory factory) {
    loadingFactory() = std::move(factory);
}

void ScreenFlow::switchToLoading(int id, int arg, float fadeSeconds) {
    engine::RefPtr<engine::Scene> scene;
    if (loadingFactory()) {
        scene = loadingFactory()(id, arg);
    } else {
        // A build without the loading screen goes straight to the target.
        scene = createScene(id, arg);
    }
    // With no scene built, the running screen simply stays.
    if (scene) {
        engine::Director::getInstance()->replaceSceneWithCrossFade(scene, fadeSeconds);
    }
}

void ScreenFlow::hostSwitchBetweenScreen(int type, int direct) {
    // The two numbers count differently: type is a scene tag and direct a screen id, so the game
    // is 3 as type but 4 as direct.
    switch (type) {
    case KScreenTagMainMenu:
        if (direct == KScreenIdExit) {
            Utils::exitApp();
        }
        break;
    case KScreenTagSelectLevel:
    case KScreenTagGame:
        // A layer that is found handles even exit itself; the direct exit below is only for a game
        // request that finds none.
        if (ScreenLayer* layer = screenLayerWithTag(type)) {
            layer->switchBetweenScreen(direct);
        } else if (type == KScreenTagGame && direct == KScreenIdExit) {
            Utils::exitApp();
        }
        break;
    default:
        break;
    }
}
