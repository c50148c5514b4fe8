// ScreenLayer — the switching rule: the first request wins and goes through the loading screen.
#include "app/ScreenLayer.h"

#include "anim/AnimButton.h"
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "popups/PopupMessageBox.h"

#include <utility>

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

void ScreenLayer::showMessage(const char* text, int direct, int mode, PopupEventDelegate* listener, int id) {
    auto* scene = dynamic_cast<engine::Scene*>(getParent());
    if (!scene) {
        return;
    }
    if (auto box = PopupMessageBox::create(scene, PopupMessageBox::kTag, text, direct, mode, listener)) {
        box->setPMBId(id);
        box->show();
    }
}

void ScreenLayer::askToQuit(PopupEventDelegate* listener) {
    auto* scene = dynamic_cast<engine::Scene*>(getParent());
    if (!scene) {
        return;
    }
    if (auto* open = dynamic_cast<PopupMessageBox*>(scene->getChildByTag(PopupMessageBox::kTag))) {
        if (open->getPMBId() == kExitBoxId && !open->isDismissed()) {
            return;
        }
    }
    showMessage("现在退出游戏吗？", KScreenIdExit, PopupMessageBox::kModeQuestion, listener, kExitBoxId);
}

AnimButton* ScreenLayer::buttonReleasedOn(engine::Vec2 point, int pressed,
                                          const std::vector<AnimButton*>& buttons) {
    if (pressed < 0 || static_cast<std::size_t>(pressed) >= buttons.size() ||
        Utils::hitTestButtons(point, buttons) != pressed) {
        return nullptr;
    }
    return buttons[static_cast<std::size_t>(pressed)];
}

void ScreenLayer::clickReleasedButton(engine::Vec2 point, const std::vector<AnimButton*>& buttons) {
    if (AnimButton* button = buttonReleasedOn(point, std::exchange(_pressedIndex, -1), buttons)) {
        clickItem(button->getId());
    }
}

void ScreenLayer::stopTouchesAndMusic() {
    setTouchEnabled(false);
    if (AudioController* audio = AudioController::instace()) {
        audio->stopBgMusic();
    }
}
