// GameScreen — keyboard and gamepad play: the barrel turned by held keys, shots, swaps and pauses, each
// through the same commands and checks a finger's taps go through.
#include "game/GameScreen.h"

#include "anim/KeyFocus.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "playfield/Cannon.h"
#include "playfield/ShootPath.h"
#include "popups/PopupGamePause.h"

#include <algorithm>

namespace {

// How far from the cannon the point stands that key aiming hands to the finger's aim: well above the
// lowest aimable height at every angle in the limits.
constexpr float kKeyAimReach = 300;
// Popups (and the message box) carry scene tags from this one up; the HUD and the dim layer have none.
constexpr int kFirstPopupTag = 100;
// The press pulse a tapped HUD button plays.
constexpr float kPressScale = 1.3f;
constexpr float kPressSeconds = 0.2f;

// Popups swallow every touch, shown or not; keys must not reach past them either.
bool hasPopupBesides(const engine::Scene* scene, const engine::Node* allowed) {
    for (const engine::RefPtr<engine::Node>& child : scene->getChildren()) {
        if (child->getTag() >= kFirstPopupTag && child.get() != allowed) {
            return true;
        }
    }
    return false;
}

} // namespace

bool GameScreen::acceptsKeys() const {
    if (_run.major() != KGameStatusPlay || _run.minor() == KGameStatusPlayPause || !isRunning()) {
        return false;
    }
    return _uiLayer && _uiLayer->isEnable() && _scene && !hasPopupBesides(_scene, nullptr);
}

bool GameScreen::closeItemPanelForKey() {
    GameUIPowerItemPanel* panel = _uiLayer ? _uiLayer->getPowerItemPannel() : nullptr;
    if (!panel || !panel->isVisible() || !panel->isShown()) {
        return false;
    }
    _uiLayer->expandCollapsePowerItemPanel(false);
    return true;
}

bool GameScreen::isItemPanelOpen() const {
    GameUIPowerItemPanel* panel = _uiLayer ? _uiLayer->getPowerItemPannel() : nullptr;
    return panel && panel->isShown() && KeyFocusSource::isShownInWorld(panel);
}

bool GameScreen::keyItems() {
    GameUIPowerItemPanel* panel = _uiLayer ? _uiLayer->getPowerItemPannel() : nullptr;
    if (!panel || !isRunning() || !_scene || hasPopupBesides(_scene, nullptr) ||
        !KeyFocusSource::isShownInWorld(panel)) {
        return false;
    }
    if (panel->isShown()) {
        return closeItemPanelForKey();
    }
    AnimButton* arrow = panel->getArrowButton();
    if (!arrow) {
        return false;
    }
    const engine::Rect hit = arrow->getHitRect();
    KeyFocus::tapAt(engine::Vec2(hit.getMidX(), hit.getMidY()));
    return panel->isShown();
}

bool GameScreen::keyCloseItems() {
    if (!_scene || hasPopupBesides(_scene, nullptr)) {
        return false;
    }
    return closeItemPanelForKey();
}

void GameScreen::setKeyAim(float rate) {
    rate = std::clamp(rate, -1.0f, 1.0f);
    if (isItemPanelOpen()) {
        // The direction keys walk the open fan; the cannon waits until it shuts.
        rate = 0;
    }
    _keyAimRate = rate;
    if (rate != 0) {
        scheduleUpdate();
    }
}

void GameScreen::stepKeyAim(float dt) {
    // Like a finger during the reload, held keys wait for the cannon; and for the item fan to shut.
    if (!_cannon || !_cannon->isEnable() || !acceptsKeys() || isItemPanelOpen()) {
        return;
    }
    // Right turns clockwise, to smaller angles.
    const float from = std::clamp(_cannon->getTargetAngle(), kMinAimAngle, kMaxAimAngle);
    const float angle = std::clamp(from - _keyAimRate * kKeyAimSpeed * dt, kMinAimAngle, kMaxAimAngle);
    aimAlong(_cannon->getPosition() + Utils::angleToDir(angle) * kKeyAimReach, false);
}

bool GameScreen::keyShoot() {
    if (!acceptsKeys() || closeItemPanelForKey() || !_cannon || !_cannon->isEnable()) {
        return false;
    }
    if (GameData::instance()->getSettingShootMode() == 1) {
        if (AnimButton* confirm = _uiLayer->getConfirmButton(); confirm && confirm->isVisible()) {
            confirm->click(kPressScale, kPressSeconds);
        }
    }
    // The barrel may still be easing towards where the keys (or the finger) put it: the shot goes where
    // the player aimed, as a finger's release does.
    const float angle = std::clamp(_cannon->getTargetAngle(), kMinAimAngle, kMaxAimAngle);
    _cannon->rotateBarrel(angle);
    // A finger still down must not fire a second bubble when it lifts.
    resetTouchVars();
    return onMenuCommand(GameUILayer::kCommandShootConfirm) == 1;
}

bool GameScreen::keySwap() {
    if (!acceptsKeys() || closeItemPanelForKey()) {
        return false;
    }
    AnimButton* button = _uiLayer->getSwitchButton();
    if (!button || !button->isVisible() || !_shootPath || !_shootPath->isEnable()) {
        return false;
    }
    button->click(kPressScale, kPressSeconds);
    return onMenuCommand(GameUILayer::kCommandSwitchBubble) == 1;
}

bool GameScreen::keyPause() {
    if (acceptsKeys()) {
        if (AnimButton* button = _uiLayer->getPauseButton()) {
            button->click(kPressScale, kPressSeconds);
        }
        return onMenuCommand(GameUILayer::kCommandPause) == 1;
    }
    // The same key takes the game out of its pause, when the pause popup is the only thing over it.
    if (!_scene || _run.status() != (KGameStatusPlay | KGameStatusPlayPause)) {
        return false;
    }
    auto* popup = dynamic_cast<PopupGamePause*>(_scene->getChildByTag(KGameTagPopupPause));
    if (!popup || !popup->isVisible() || hasPopupBesides(_scene, popup)) {
        return false;
    }
    popup->clickItem(PopupGamePause::KCommandResume);
    return true;
}

void GameScreen::pauseOnFocusLoss() {
    _keyAimRate = 0;
    if (_run.major() != KGameStatusPlay || _run.minor() == KGameStatusPlayPause || !_scene ||
        _scene->getChildByTag(KGameTagPopupPause)) {
        return;
    }
    onMenuCommand(GameUILayer::kCommandPause);
}
