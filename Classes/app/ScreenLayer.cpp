// ScreenLayer — the switching rule: the first request wins and goes through the loading screen.
#include "app/ScreenLayer.h"

#include "app/ScreenFlow.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

engine::RefPtr<engine::Scene> ScreenLayer::sceneHolding(const engine::RefPtr<ScreenLayer>& layer, int tag) {
    auto scene = engine::Scene::create();
    if (layer) {
        scene->addChild(layer.get(), 0, tag);
    }
    return scene;
}

void ScreenLayer::gotoScreen(int id, int arg) {
    // A separate flag, because -1 is both "no request yet" and a request (exit) that must also block.
    if (_switchRequested) {
        return;
    }
    // Refused before anything is blocked: the loading screen would wait for ever on an id it can't build,
    // and this screen would never leave again.
    if (!ScreenFlow::isSwitchTarget(id)) {
        ELOG_WARN("screen id %d is no screen; the switch is refused", id);
        return;
    }
    _switchRequested = true;
    _nextScreen = id;
    if (id == KScreenIdExit) {
        onExitRequested();
        return;
    }
    ScreenFlow::switchToLoading(id, arg, fadeDurationTo(id));
}

void ScreenLayer::switchBetweenScreen(int direct) {
    gotoScreen(direct, 0);
}

float ScreenLayer::fadeDurationTo(int) const {
    return 0.2f;
}
