/*
 * Draws one bumper and runs its timed reactions: the hit pulse, the drum's shake and the temporary
 * faces. onBubbleHit and shake set up state and turn updates on; update then advances the shake,
 * the AnimBody and the face timer, and turns itself off once none of them is running. A negative
 * _shakeElapsed or _frameElapsed marks that timer as idle. initBumper must have succeeded before
 * the other calls, since it makes the _anim they use.
 */
#include "playfield/Bumper.h"

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace engine;

namespace {
// A hit face stays this long after the last hit.
constexpr float kHitFaceHold = 1.2f;
// A shaking bumper circles its rest point once per this many seconds.
constexpr float kShakeTurnSeconds = 0.2f;
} // namespace

RefPtr<Bumper> Bumper::create(int type, float radius) {
    RefPtr<Bumper> bumper(new Bumper());
    if (!bumper->initBumper(type, radius)) {
        return nullptr;
    }
    return bumper;
}

bool Bumper::initBumper(int type, float radius) {
    const std::string name = Utils::getBumperFrameName(type);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name.c_str());
        return false;
    }
    if (!initWithSpriteFrame(frame)) {
        return false;
    }
    _type = type;
    _radius = radius;
    _anim = AnimBody::create();
    _anim->attach(this, true);
    return true;
}

void Bumper::setType(int type) {
    _type = type;
    showFrame(baseFrameName());
    _frameElapsed = -1;
}

void Bumper::setPos(Vec2 p) {
    setPosition(p);
    _restPos = p;
    _anim->setPos(p);
}

std::string Bumper::baseFrameName() const {
    return Utils::getBumperFrameName(_type);
}

// A missing frame is logged and the current picture stays.
void Bumper::showFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name.c_str());
        return;
    }
    setDisplayFrame(frame);
}

void Bumper::onBubbleHit(BounceBubble*) {
    // A face already pulsing or dizzy from the drum keeps its look; only a resting pig flinches.
    if (!_anim->isAnimating() && !isShaking()) {
        showFrame(baseFrameName() + "_hit" + std::to_string(Utils::randomIntInRange(1, 3)));
    }
    _frameElapsed = 0;
    _frameHold = kHitFaceHold;
    // The running pulse is dropped, so each hit starts a new one from scale 1.
    _anim->clearAnimation();
    _anim->zoom(AnimBody::KZoomAxisXY, 1, 1.5f, 0.2f, AnimBody::PingPong, 0, AnimBody::Once);
    scheduleUpdate();
}

void Bumper::shake(float amplitude, float duration) {
    if (!_anim->isAnimating()) {
        showFrame(baseFrameName() + "_drum");
    }
    _frameElapsed = 0;
    // The drum face outlasts the shake by one second.
    _frameHold = duration + 1;
    _shakeAmplitude = amplitude;
    _shakeDuration = duration;
    _shakeStartAngle = static_cast<float>(Utils::randomIntInRange(0, 360));
    _shakeDirection = Utils::randomIntInRange(0, 2) == 0 ? -1.0f : 1.0f;
    _shakeElapsed = 0;
    scheduleUpdate();
}

void Bumper::update(float dt) {
    bool busy = false;

    if (_shakeElapsed >= 0) {
        _shakeElapsed += dt;
        if (_shakeElapsed >= _shakeDuration) {
            // The last step left the bumper off centre, so it is put back exactly.
            setPosition(_restPos);
            _shakeElapsed = -1;
        } else {
            const float t = std::clamp(_shakeElapsed, 0.0f, _shakeDuration);
            // The radius shrinks linearly while the angle turns at a constant rate. With amplitude
            // 10, duration 1, start angle 90 and direction 1, t = 0.05 gives r = 9.5 and theta =
            // 180 degrees, an offset of (-9.5, 0). It is added to _restPos, not to the current
            // position, so offsets never pile up.
            const float r = _shakeDuration > 0 ? _shakeAmplitude * (1 - t / _shakeDuration) : 0;
            const float theta = (_shakeStartAngle + t * _shakeDirection * 360 / kShakeTurnSeconds) *
                                std::numbers::pi_v<float> / 180;
            setPosition(_restPos + Vec2(std::cos(theta), std::sin(theta)) * r);
            busy = true;
        }
    }

    if (_anim->Update(dt)) {
        busy = true;
    }

    if (_frameElapsed >= 0) {
        _frameElapsed += dt;
        if (_frameElapsed >= _frameHold) {
            showFrame(baseFrameName());
            _frameElapsed = -1;
        } else {
            busy = true;
        }
    }

    if (!busy) {
        unscheduleUpdate();
    }
}
