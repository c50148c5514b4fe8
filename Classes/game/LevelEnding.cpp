// LevelEnding — hurrying a level's ending by playing more of its fixed steps to each shown frame.
#include "game/LevelEnding.h"

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "game/GameScreen.h"
#include "playfield/Drum.h"
#include "popups/PopupChallengeWin.h"
#include "popups/PopupGameFail.h"
#include "popups/PopupGameWin.h"

#include <algorithm>

namespace {

// Ahead of every popup (the award card's -110 and the challenge guide's -115 are the most eager), so the
// ending sees each tap before whatever takes it.
constexpr int kTouchPriority = -1000;

// A caption pops in a little past its size (its elastic swing peaks near 1.17x) and then rises by a
// twentieth of the screen's width as it fades.
constexpr float kCaptionPopPeak = 1.2f;
constexpr float kCaptionRise = 0.05f;
// The clear strip left between a caption and the cue under it, as a share of the screen's width.
constexpr float kCueGap = 0.01f;
// The captions' own layer on the field.
constexpr int kCueZOrder = 100;

engine::Director* director() {
    return engine::Director::getInstance();
}

} // namespace

engine::RefPtr<LevelEnding> LevelEnding::create() {
    engine::RefPtr<LevelEnding> layer(new LevelEnding());
    return layer->init() ? layer : nullptr;
}

bool LevelEnding::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

bool LevelEnding::isDecided() const {
    const GameScreen* s = GameScreen::instance();
    if (!s) {
        return false;
    }
    const int major = majorOf(s->getStatus());
    if (major == KGameStatusOver) {
        return true;
    }
    // A cleared round of the daily challenge settles too, but its run goes on with the next round.
    return major == KGameStatusSettle &&
           !(s->getPlayingMode() == PlayMode::DailyChallenge && s->hasRemainShootBubble());
}

bool LevelEnding::isRunning() const {
    return isDecided() && !_over;
}

bool LevelEnding::isResultReady() const {
    const GameScreen* s = GameScreen::instance();
    engine::Scene* scene = GameScreen::getScene();
    if (!s || !scene || majorOf(s->getStatus()) != KGameStatusOver) {
        return false;
    }
    // The result is the player's once its popup takes their taps: the win's count is done, the loss's
    // popup has come to rest.
    switch (minorOf(s->getStatus())) {
    case KGameStatusOverShowWin: {
        auto* win = dynamic_cast<PopupGameWin*>(scene->getChildByTag(KGameTagPopupWin));
        return !win || (win->isTouchEnabledFlag() && !win->isCounting());
    }
    case KGameStatusOverShowFail: {
        auto* fail = dynamic_cast<PopupGameFail*>(scene->getChildByTag(KGameTagPopupFail));
        return !fail || fail->isTouchEnabledFlag();
    }
    case KGameStatusOverShowChallenge: {
        engine::Node* result = scene->getChildByTag(KGameTagPopupChallengeWin);
        return !result || (result->isVisible() && result->getNumberOfRunningActions() == 0);
    }
    default:
        return false;
    }
}

bool LevelEnding::isLoneBubbleHolding() const {
    const GameScreen* s = GameScreen::instance();
    if (!s || majorOf(s->getStatus()) != KGameStatusSettle || s->getBounceBubbles().size() != 1 ||
        s->getChildByTag(KGameTagShootBubble)) {
        return false;
    }
    // With bonus shots still to come the bubble holds nothing up: the cannon goes on firing.
    return !s->hasRemainShootBubble() || minorOf(s->getStatus()) == KGameStatusSettleWait;
}

bool LevelEnding::waitsForPlayer() const {
    const GameScreen* s = GameScreen::instance();
    engine::Scene* scene = GameScreen::getScene();
    if (!s || !s->isRunning()) {
        return true;
    }
    engine::Node* guide = scene ? scene->getChildByTag(KGameTagPopupGuide) : nullptr;
    return guide && guide->isVisible();
}

bool LevelEnding::beatsDrum(engine::Vec2 p) const {
    const GameScreen* s = GameScreen::instance();
    // Only the settling field takes taps for the drum: a result popup, even hidden, takes every tap.
    return s && majorOf(s->getStatus()) == KGameStatusSettle && s->getDrum() && s->getDrum()->isBeatable() &&
           s->getDrum()->hitTest(p);
}

bool LevelEnding::hurry() {
    if (!isRunning() || _hurried || waitsForPlayer()) {
        return false;
    }
    _hurried = true;
    applyPace();
    return true;
}

bool LevelEnding::onTouchBegan(engine::Touch* touch) {
    // Beating the drum is play (its shaken bumpers score the double hits): that tap only beats it.
    if (touch && isRunning() && !beatsDrum(touch->getLocation())) {
        hurry();
    }
    // Never claimed: the tap goes on to whatever takes it, as it would have.
    return false;
}

void LevelEnding::update(float dt) {
    if (!isDecided()) {
        if (_started) {
            reset();
        }
        return;
    }
    if (_over) {
        return;
    }
    if (!_started) {
        _started = true;
        _playedFrom = director()->getTotalTime();
        _shownFrom = director()->getShownTime();
    }
    if (isResultReady()) {
        finish();
        return;
    }
    if (waitsForPlayer()) {
        _lone = 0;
        director()->setStepsPerFrame(1);
        showCue(false);
        return;
    }
    _lone = isLoneBubbleHolding() ? _lone + dt / static_cast<float>(director()->getStepsPerFrame()) : 0;
    _longestLone = std::max(_longestLone, _lone);
    applyPace();
}

void LevelEnding::applyPace() {
    // Over the field only: a result popup fills all but the edges of some screens, and counts up fast
    // enough to say so itself.
    const GameScreen* s = GameScreen::instance();
    const int minor = s ? minorOf(s->getStatus()) : 0;
    const bool resultShown = s && majorOf(s->getStatus()) == KGameStatusOver &&
                             (minor == KGameStatusOverShowWin || minor == KGameStatusOverShowFail ||
                              minor == KGameStatusOverShowChallenge);
    showCue(_hurried && !resultShown);
    int steps = _hurried ? kHurrySteps : 1;
    if (_lone >= kLoneWait) {
        steps = std::max(steps, _lone >= kLoneRushWait ? kLoneRushSteps : kLoneSteps);
    }
    director()->setStepsPerFrame(steps);
}

void LevelEnding::finish() {
    _over = true;
    _lone = 0;
    _played = director()->getTotalTime() - _playedFrom;
    _shown = director()->getShownTime() - _shownFrom;
    director()->setStepsPerFrame(1);
    showCue(false);
    ELOG_DEBUG("ending: %.2f s of play shown in %.2f s%s; the last bubble held it %.2f s", _played, _shown,
               _hurried ? " (hurried)" : "", _longestLone);
}

void LevelEnding::reset() {
    _started = _over = _hurried = false;
    _lone = _longestLone = 0;
    _cueDrop = 0;
    director()->setStepsPerFrame(1);
    showCue(false);
}

void LevelEnding::showCue(bool shown) {
    if (!shown) {
        if (_cue) {
            _cue->setVisible(false);
        }
        return;
    }
    if (!_cue) {
        GameScreen* s = GameScreen::instance();
        _cue = engine::LabelBMFont::create("加速 ×4", "font_popup_title.fnt");
        if (!s || !_cue) {
            _cue = nullptr;
            return;
        }
        _cue->setAnchorPoint({0.5f, 0.5f});
        _cue->setScale(Utils::getAdaptFontScale(0.6f));
        // On the field with the captions, so it shakes with them and keeps its place among them.
        s->addChild(_cue.get(), kCueZOrder);
    }
    placeCue();
    _cue->setVisible(true);
}

void LevelEnding::makeRoomFor(engine::Node& caption) {
    dropGoneCaptions();
    const engine::Size s = caption.getContentSize();
    const engine::Rect at =
        caption.getNodeToParentTransform().applyToRect(engine::Rect(0, 0, s.width, s.height));
    const float grow = (kCaptionPopPeak - 1) / 2;
    const float dx = at.size.width * grow, dy = at.size.height * grow;
    const float rise = kCaptionRise * Utils::getScreenBounds().size.width;
    _captions.emplace_back(&caption, engine::Rect(at.origin.x - dx, at.origin.y - dy, at.size.width + 2 * dx,
                                                  at.size.height + 2 * dy + rise));
    if (_cue && _cue->isVisible()) {
        placeCue();
    }
}

void LevelEnding::dropGoneCaptions() {
    std::erase_if(_captions, [](const auto& c) { return !c.first->getParent(); });
}

void LevelEnding::placeCue() {
    dropGoneCaptions();
    const engine::Rect b = Utils::getScreenBounds();
    const float w = b.size.width;
    // Home is just under the HUD, in the strip the play field's falls and the result popup both leave
    // free. A caption there comes first: the cue steps down under it, and stays down for the rest of the
    // ending rather than bob back up between combos.
    const float home = b.origin.y + b.size.height - 0.19f * w;
    const engine::Size s = _cue->getContentSize();
    const float halfW = s.width * _cue->getScaleX() / 2, halfH = s.height * _cue->getScaleY() / 2;
    for (bool moved = true; moved;) {
        moved = false;
        const float y = home - _cueDrop;
        const engine::Rect box(b.getMidX() - halfW, y - halfH, 2 * halfW, 2 * halfH);
        for (const auto& [caption, room] : _captions) {
            if (caption->isVisible() && room.intersectsRect(box)) {
                _cueDrop = home - (room.getMinY() - kCueGap * w - halfH);
                moved = true;
            }
        }
        // Never off the screen, however many captions pile up.
        if (home - _cueDrop - halfH < b.origin.y) {
            _cueDrop = home - b.origin.y - halfH;
            break;
        }
    }
    const engine::Vec2 at(b.getMidX(), home - _cueDrop);
    if (_cue->getPosition() != at) {
        _cue->setPosition(at);
    }
}

void LevelEnding::onExit() {
    // Leaving the level (a replay, the next level, the menu) leaves the game at its own pace.
    if (engine::Director* d = engine::Director::peekInstance()) {
        d->setStepsPerFrame(1);
    }
    engine::Layer::onExit();
}
