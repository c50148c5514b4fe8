// ActionInterval kinds — each interpolates one node property from its value at start.
#include "engine/actions/ActionInterval.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

// Each kind reads the node's current value in startWithTarget() and writes start plus change times
// t in update(). Values are computed from the start rather than added up frame by frame, so
// rounding does not build up and a skipped frame does no harm. An update needs a start first, and
// does nothing once stop() has cleared the target.
RefPtr<MoveTo> MoveTo::create(float d, Vec2 to) {
    return RefPtr<MoveTo>(new MoveTo(d, to));
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getPosition();
}
void MoveTo::update(float t) {
    if (_target) {
        _target->setPosition(_from + (_to - _from) * t);
    }
}

RefPtr<MoveBy> MoveBy::create(float d, Vec2 delta) {
    return RefPtr<MoveBy>(new MoveBy(d, delta));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getPosition();
}
void MoveBy::update(float t) {
    if (_target) {
        // Sets an absolute position, so anything else that moves the node meanwhile is overwritten
        // at the next update.
        _target->setPosition(_from + _delta * t);
    }
}

RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    return RefPtr<ScaleTo>(new ScaleTo(d, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromX = target->getScaleX();
    _fromY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (_target) {
        _target->setScaleX(_fromX + (_toX - _fromX) * t);
        _target->setScaleY(_fromY + (_toY - _fromY) * t);
    }
}

RefPtr<RotateTo> RotateTo::create(float d, float to) {
    return RefPtr<RotateTo>(new RotateTo(d, to));
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns first: a node at 725 degrees starts from 5.
    _from = std::fmod(target->getRotation(), 360.0f);
    _delta = std::fmod(_to - _from, 360.0f);
    // fmod keeps the sign of its first operand, so _delta lies between -360 and 360 and one
    // correction is enough. From 350 to 10 the difference is -340, which becomes +20, and the node
    // ends at 370, the same direction as 10.
    if (_delta > 180) {
        _delta -= 360;
    } else if (_delta < -180) {
        _delta += 360;
    }
}
void RotateTo::update(float t) {
    if (_target) {
        _target->setRotation(_from + _delta * t);
    }
}

RefPtr<RotateBy> RotateBy::create(float d, float delta) {
    return RefPtr<RotateBy>(new RotateBy(d, delta));
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlike RotateTo, whole turns are kept here, so the angle may grow beyond 360.
    _from = target->getRotation();
}
void RotateBy::update(float t) {
    if (_target) {
        _target->setRotation(_from + _delta * t);
    }
}

RefPtr<FadeTo> FadeTo::create(float d, std::uint8_t to) {
    return RefPtr<FadeTo>(new FadeTo(d, to));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}
void FadeTo::update(float t) {
    if (_target) {
        // Worked out in float and rounded to the nearest step: from 0 to 255 at t = 0.25 the value
        // is 63.75, stored as 64.
        float v = static_cast<float>(_from) + (static_cast<float>(_to) - static_cast<float>(_from)) * t;
        _target->setOpacity(static_cast<std::uint8_t>(std::lround(v)));
    }
}

RefPtr<FadeIn> FadeIn::create(float d) {
    return RefPtr<FadeIn>(new FadeIn(d));
}
RefPtr<FadeOut> FadeOut::create(float d) {
    return RefPtr<FadeOut>(new FadeOut(d));
}
RefPtr<DelayTime> DelayTime::create(float d) {
    return RefPtr<DelayTime>(new DelayTime(d));
}

} // namespace engine
