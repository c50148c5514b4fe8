// GameScreen — the level's guides: preparing, showing and closing them, and the steps' aiming actions.
#include "game/GameScreen.h"

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "level/GameLevelProfile.h"
#include "level/GuideContentProfile.h"
#include "level/GuideProfile.h"
#include "playfield/Cannon.h"
#include "popups/PopupChallengeGuide.h"
#include "popups/PopupGuide.h"

bool GameScreen::checkGuide(int trigger, int value) {
    if (!_profile || !_scene) {
        return false;
    }
    // A challenge started by the host never shows the start lesson, so none is prepared for it: a
    // popup left hidden would swallow every touch of the run.
    if (trigger == 1 && getPlayingMode() == PlayMode::HostChallenge) {
        return false;
    }
    // One lesson at a time: a guide raised while another is up stays waiting for its next event.
    if (_scene->getChildByTag(KGameTagPopupGuide)) {
        return false;
    }
    if (!_profile->findValidGuide(trigger, value)) {
        return false;
    }
    auto popup = PopupGuide::create(_scene, idOf(PopupZ::Guide), this, _bubbleGroup.get());
    if (!popup) {
        return false;
    }
    popup->setGuideProfile(_profile->triggerGuide(trigger, value));
    return true;
}

bool GameScreen::checkGuideAndShow(int trigger, int value) {
    if (!checkGuide(trigger, value)) {
        return false;
    }
    showGuide();
    return true;
}

void GameScreen::showGuide() {
    if (!_scene) {
        return;
    }
    if (auto* popup = dynamic_cast<PopupGuide*>(_scene->getChildByTag(KGameTagPopupGuide))) {
        popup->show();
    }
}

void GameScreen::showChallengeGuide() {
    if (!_profile || !_scene) {
        return;
    }
    GuideProfile* g = _profile->triggerGuide(1, 0);
    if (!g) {
        return;
    }
    if (auto popup = PopupChallengeGuide::create(_scene, idOf(PopupZ::Guide), this)) {
        popup->setGuideProfile(g);
        popup->show();
    }
}

bool GameScreen::aimAtGuideAction(bool immediate) {
    auto* popup = _scene ? dynamic_cast<PopupGuide*>(_scene->getChildByTag(KGameTagPopupGuide)) : nullptr;
    if (!popup || !popup->getCurGuideContent() || !_cannon || !_cannon->isEnable()) {
        return false;
    }
    const engine::Vec2 p =
        Utils::mapGuideActionPosToScreen(popup->getCurGuideContent()->getActionPos(), _bubbleGroup.get());
    const float angle = Utils::dirToAngle(p - _cannon->getPosition());
    if (!validateAimAngle(angle, p.y)) {
        return false;
    }
    // A shot follows the barrel's present angle, so a step that shoots turns it there at once.
    if (immediate) {
        _cannon->rotateBarrel(angle);
    } else {
        _cannon->rotateBarrelSmoothly(angle);
    }
    return true;
}

void GameScreen::onGuideDismiss(engine::Node* popup) {
    auto* guide = dynamic_cast<PopupGuide*>(popup);
    GuideProfile* g = guide ? guide->getGuideProfile() : nullptr;
    if (g && g->getResumeAction() >= 1) {
        resume();
    }
}
