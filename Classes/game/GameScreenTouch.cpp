// GameScreen — touches and aiming, the shot leaving the cannon and the next bubble loaded.
#include "game/GameScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/ScreenRatio.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "game/LevelEnding.h"
#include "game/ScreenUnits.h"
#include "level/GameLevelProfile.h"
#include "playfield/BounceBubble.h"
#include "playfield/BubbleType.h"
#include "playfield/Bumper.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/Drum.h"
#include "playfield/GridBubble.h"
#include "playfield/NextBubble.h"
#include "playfield/ScoreBucket.h"
#include "playfield/ShootBubble.h"
#include "playfield/ShootPath.h"
#include "popups/PopupChallengeWin.h"
#include "popups/PopupGameFail.h"
#include "popups/PopupGamePause.h"
#include "popups/PopupGameWin.h"
#include "popups/PopupLevelNotice.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using screenunits::W;

constexpr float kRadius = BubbleGroup::KBubbleRadius;
constexpr float kPlayWidth = BubbleGroup::KPlayFieldWidth;

// A touch exactly on the cannon's position has length 0; it yields (0, 0) here instead of a
// division by zero.
engine::Vec2 normalise(engine::Vec2 v) {
    float len = v.length();
    return len > 0 ? v / len : engine::Vec2(0, 0);
}

} // namespace

// ---- touches and aiming -------------------------------------------------------------------------

bool GameScreen::validateAimAngle(float angle, float touchY) {
    // Both ends of the angle range are allowed, but a point lower than 130 is refused whatever its
    // angle. Dragging down there before letting go is therefore a way to drop a shot.
    return touchY >= 130 && angle >= kMinAimAngle && angle <= kMaxAimAngle;
}

engine::Rect GameScreen::getPlayRect() const {
    engine::Rect r = Utils::getScreenBounds();
    // The margin shrinks the screen to the region a bubble's centre may occupy: the resulting
    // width is kPlayWidth - 2 * kRadius, so a bubble at either limit touches the playfield's side
    // with its edge.
    const float m = (r.size.width - kPlayWidth) / 2 + kRadius;
    return engine::Rect(r.origin.x + m, r.origin.y, r.size.width - 2 * m, r.size.height);
}

bool GameScreen::onTouchBegan(engine::Touch* touch) {
    const int major = _run.major();
    if (major == KGameStatusReady || major == KGameStatusPrepare) {
        return false;
    }
    const engine::Vec2 p = touch->getLocation();
    // Cleared before any target is chosen, so samples of an earlier gesture can't leak into this
    // one's average.
    resetTouchVars();
    // The drum is tested ahead of the ending and the cannon, so it can be beaten in states where
    // the barrel may not turn.
    if (_drum && _drum->isBeatable() && _drum->hitTest(p)) {
        onMenuCommand(idOf(GameCommand::BeatDrum));
        _touchTarget = TouchTarget::Drum;
        return true;
    }
    // Once the level is decided a tap hurries its ending and never turns the barrel: the bonus shots
    // leave along it, and a tap must not move where they land.
    if (_ending && _ending->isRunning()) {
        return true;
    }
    if (_cannon && _cannon->isEnable() && _cannon->hitTestMagicSwitch(p)) {
        _cannon->playTouchMagicSwitchEffect();
        _touchTarget = TouchTarget::Cannon;
        return true;
    }
    if (_cannon && _cannon->isEnable()) {
        startCannonAimAlongTouchPosition(p);
    } else {
        // The cannon can't aim yet, so the point is parked. If the finger is still down when the
        // reload completes, onCannonReloadReady starts aiming from here.
        _lastTouchPoint = p;
        _touchTarget = TouchTarget::Screen;
    }
    return true;
}

void GameScreen::onTouchMoved(engine::Touch* touch) {
    // No aiming happens here: update() takes one sample per frame from this point, which keeps the
    // smoothing independent of how many move events arrive.
    _lastTouchPoint = touch->getLocation();
}

void GameScreen::onTouchEnded(engine::Touch* touch) {
    (void)touch;
    if (_touchTarget == TouchTarget::ShootPath && _cannon) {
        // The shot follows the averaged point, not the place of release, so a twitch while lifting
        // the finger hardly shifts it.
        engine::Vec2 smooth = getSmoothTouchPoint();
        engine::Vec2 dir = normalise(smooth - _cannon->getPosition());
        float angle = Utils::dirToAngle(dir);
        // In other shoot modes, lifting the finger leaves the barrel as aimed and fires nothing.
        if (GameData::instance()->getSettingShootMode() == 0 && validateAimAngle(angle, smooth.y)) {
            // Aiming turns the barrel smoothly and it may still lag behind, so it is set to the
            // exact angle of the shot first.
            _cannon->rotateBarrel(angle);
            shootBubbleAlongDirection(dir);
        }
    }
    resetTouchVars();
}

void GameScreen::onTouchCancelled(engine::Touch*) {
    resetTouchVars();
}

void GameScreen::resetTouchVars() {
    _touchTarget = TouchTarget::None;
    _touchPoints.clear();
}

void GameScreen::recordTouchSmoothPoint(engine::Vec2 p) {
    _touchPoints.push_back(p);
    // The window holds five samples: the sixth is added and the oldest dropped at once.
    // startCannonAimAlongTouchPosition keeps the same limit.
    if (_touchPoints.size() >= 6) {
        _touchPoints.erase(_touchPoints.begin());
    }
}

engine::Vec2 GameScreen::getSmoothTouchPoint() const {
    if (_touchPoints.empty()) {
        // With no samples the origin is returned, and its y of 0 fails validateAimAngle, so it
        // can't lead to a shot.
        return engine::Vec2(0, 0);
    }
    engine::Vec2 sum(0, 0);
    for (const auto& p : _touchPoints) {
        sum = sum + p;
    }
    // For example, x samples of 100, 100, 110, 120 and 120 sum to 550 and give 110.
    return sum * (1.0f / static_cast<float>(_touchPoints.size()));
}

void GameScreen::aimAlong(engine::Vec2 p, bool fromTouchBegin) {
    if (!_cannon) {
        return;
    }
    engine::Vec2 dir = normalise(p - _cannon->getPosition());
    float angle = Utils::dirToAngle(dir);
    const bool pathOn = _shootPath && _shootPath->isEnable();
    if (validateAimAngle(angle, p.y)) {
        _cannon->rotateBarrelSmoothly(angle);
        // Path dots and the cannon's own aim line exclude each other: whichever branch runs shows
        // one and hides the other. The path is rebuilt on each call because both direction and
        // grid may have changed.
        if (pathOn && _cannon->isSuperAimEnable()) {
            _cannon->showHideAimLine(false);
            _shootPath->createPath(dir, getPlayRect(), _bubbleGroup.get());
            _shootPath->setShootBubble(_cannon->getShootBubble());
            _shootPath->updateAimDots(true, true);
        } else {
            _cannon->showHideAimLine(true);
            if (_shootPath) {
                _shootPath->updateAimDots(false, false);
            }
        }
    } else {
        // A first touch outside the range leaves the aim line as it was; the per-frame calls from
        // update() pass false and do hide it.
        if (!fromTouchBegin) {
            _cannon->showHideAimLine(false);
        }
        if (_shootPath) {
            _shootPath->updateAimDots(false, false);
        }
    }
}

void GameScreen::startCannonAimAlongTouchPosition(engine::Vec2 p) {
    aimAlong(p, true);
    _lastTouchPoint = p;
    _touchPoints.push_back(p);
    if (_touchPoints.size() > 5) {
        _touchPoints.erase(_touchPoints.begin());
    }
    // update() unschedules itself when idle, so a new aim has to schedule it again.
    scheduleUpdate();
    _touchTarget = TouchTarget::ShootPath;
}

// Turns the barrel at once and without the range check that aimAlong makes, so the caller answers
// for the position.
void GameScreen::rotateCannonAlongPosition(engine::Vec2 p) {
    if (!_cannon) {
        return;
    }
    engine::Vec2 dir = normalise(p - _cannon->getPosition());
    _cannon->rotateBarrel(Utils::dirToAngle(dir));
}

void GameScreen::update(float dt) {
    if (_touchTarget == TouchTarget::ShootPath) {
        // A resting finger keeps feeding the same point, so after five frames the average has
        // caught up with it exactly.
        recordTouchSmoothPoint(_lastTouchPoint);
        aimAlong(getSmoothTouchPoint(), false);
    } else if (_keyAimRate != 0) {
        // A finger on the screen wins over held keys.
        stepKeyAim(dt);
    }
    bool shaking = false;
    if (_shakeBody) {
        shaking = _shakeBody->Update(dt);
    }
    // Finger aim, key aim and the shake share this one schedule. It ends when none of the three
    // needs it, so code that starts one of them must call scheduleUpdate().
    if (_touchTarget != TouchTarget::ShootPath && _keyAimRate == 0 && !shaking) {
        unscheduleUpdate();
    }
}

// ---- shooting and the ready bubble --------------------------------------------------------------

bool GameScreen::shootBubbleAlongDirection(engine::Vec2 dir) {
    if (!_shootPath || !_shootPath->isEnable() || !_cannon || !_bubbleGroup) {
        return false;
    }
    _shootPath->createPath(dir, getPlayRect(), _bubbleGroup.get());
    // The shot takes its type from the cannon here, before createReadyBubble(true) below replaces
    // the loaded bubble.
    auto bubble = ShootBubble::create(_cannon->getShootBubble());
    if (!bubble) {
        return false;
    }
    bubble->setHooks(this);
    addChild(bubble.get(), 0, KGameTagShootBubble);
    bubble->shoot(_cannon->getPosition(), _shootPath.get(), 2.2f * W());
    // While disabled, the cannon accepts no new aim, and a touch is merely parked by onTouchBegan.
    _cannon->setEnable(false);
    _cannon->enableSuperAim(false);
    createReadyBubble(true);
    _shootPath->updateAimDots(false, false);
    _cannon->playShootBubbleEffect();
    return true;
}

bool GameScreen::shootBubbleAlongPosition(engine::Vec2 p) {
    if (!_cannon) {
        return false;
    }
    return shootBubbleAlongDirection(normalise(p - _cannon->getPosition()));
}

// With advance set, the queue moves up by one after a shot; without it, cannon and queue are
// filled from the profile's current position.
void GameScreen::createReadyBubble(bool advance) {
    if (!_cannon || !_nextBubble || !_profile) {
        return;
    }
    if (advance) {
        _cannon->setShootBubble(_nextBubble->popBubble());
        // A queue that still holds bubbles needs no refill, so the profile doesn't advance.
        if (!_nextBubble->isEmpty()) {
            return;
        }
        if (_nextBubble->checkAndClearLastBubbleEmptyFlag()) {
            return;
        }
        // The profile must step forward before the next type is read, or the same entry would be
        // queued again.
        _profile->advanceShootBubble();
        _nextBubble->appendBubble(getBubbleTypeFromProfile(_profile->getNextShootBubble()));
        _nextBubble->setBubbleCount(std::max(0, _profile->getRemainBubbleCount()));
        return;
    }
    int t = getBubbleTypeFromProfile(_profile->getCurShootBubble());
    // An empty cannon (type 0) takes the current bubble and the queue gets the next one. A loaded
    // cannon keeps its bubble, and the current one goes to the queue.
    if (_cannon->getShootBubble() == 0) {
        _cannon->setShootBubble(t);
        t = getBubbleTypeFromProfile(_profile->getNextShootBubble());
    }
    _nextBubble->clearAll();
    _nextBubble->appendBubble(t);
    _nextBubble->setBubbleCount(std::max(0, _profile->getRemainBubbleCount()));
}

// A positive mapping is used as it is and a negative one becomes 0, the value createReadyBubble
// reads as an empty cannon. Zero asks for a random type weighed by the grid's bubble counts, or by
// six zero counts without a grid; the 1 added turns a result of 0 into type 1.
int GameScreen::getBubbleTypeFromProfile(int t) {
    int m = Utils::randomMapBubbleType(t);
    if (m > 0) {
        return m;
    }
    if (m < 0) {
        return 0;
    }
    std::vector<int> stats = _bubbleGroup ? _bubbleGroup->getBubbleStats(10) : std::vector<int>(6, 0);
    return 1 + Utils::randomBubbleFromStats(stats, false);
}

void GameScreen::validateShootBubble() {
    if (!_bubbleGroup) {
        return;
    }
    // Cannon and queue are checked against the same snapshot of the grid, so they can't disagree
    // about which types remain.
    std::vector<int> stats = _bubbleGroup->getBubbleStats(-1);
    if (_cannon) {
        _cannon->validateBubble(stats);
    }
    if (_nextBubble) {
        _nextBubble->validateBubbles(stats);
    }
}

// A guide that comes up ends the call, so a waiting finger doesn't begin to aim underneath it.
void GameScreen::onCannonReloadReady() {
    if (_profile && checkGuideAndShow(2, _profile->getCurShootBubbleIdx())) {
        return;
    }
    if (_bubbleGroup && checkGuideAndShow(5, _bubbleGroup->getContentRowCount())) {
        return;
    }
    if (_touchTarget == TouchTarget::Screen && _cannon && _cannon->isEnable()) {
        startCannonAimAlongTouchPosition(_lastTouchPoint);
    }
}
