/*
 * Runs move, zoom, rotate and fade tweens side by side on one node. Starting a channel records its
 * run, sets its bit in _channels and puts the node on the start value. Update() then seeds the
 * working _anim values from the resting ones, steps the started channels and writes the results to
 * the node; move, rotate and fade also write them back as resting values, zoom does not. Once no
 * channel runs, Update() clears them all and hides the node if an end mode asks for it. The node
 * pointer is not owned, so a body that outlives its node must be detached with attach(nullptr).
 */
#include "anim/AnimBody.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace engine;

namespace {

// One step of a zoom, rotate or fade channel: the delay counts down first; at the end a looping channel
// starts again from a copy of its settings (`restart`), any other one stops, left on `to` when held (and,
// for `holdWhenHidden`, when hidden at the end) and back on `from` after a ping-pong.
template <class Channel, class Restart>
bool advanceChannel(Channel& c, float dt, float& value, bool holdWhenHidden, Restart restart) {
    // The step that uses up the delay does not advance the run, and its leftover is dropped: with
    // a delay of 0.05 and steps of 0.02, three steps only wait and the fourth is the first to
    // move. Elapsed stays at 0 meanwhile, so a waiting channel still counts as animating.
    if (c.delay > 0) {
        c.delay -= dt;
        return false;
    }
    c.elapsed += dt;
    // Update() calls in only while duration is above 0, which keeps this division defined.
    const float t = c.elapsed / c.duration;
    if (t < 1) {
        value = c.from + (c.to - c.from) * EaseMotionEffect::interpolate(t, c.ease, &c.easeParam);
        return true;
    }
    // The new round begins at elapsed 0, so time past the end is lost: at 1.03 of a 1 second loop
    // the 0.03 is dropped. The delay is already used up and start() leaves it alone, so later
    // rounds do not wait. The restart also puts the member behind `value` back on the start value,
    // which the caller then applies.
    if (c.endMode == AnimBody::Loop) {
        const Channel again = c;
        restart(again);
        return true;
    }
    if (c.endMode == AnimBody::Hold || (holdWhenHidden && c.endMode == AnimBody::HideAtEnd)) {
        value = c.to;
    }
    // Tested after the hold so that it wins when both apply: a held ping-pong from 1 to 1.2 ends
    // on 1. When neither applies, `value` keeps the resting value that Update() seeded.
    if (c.ease == AnimBody::PingPong) {
        value = c.from;
    }
    // A negative elapsed is what isAnimating() takes as idle.
    c.elapsed = -1;
    c.duration = 0;
    return true;
}

// Records each item's opacity as it is now; setAlphaEx() later multiplies that figure, so a change
// made to a child's opacity after attaching is not picked up. The root is passed as not to be
// held, because a node that owns its body would otherwise be kept alive by its own item.
void collectItems(Node* node, bool isRoot, std::vector<RefPtr<HelperItemWithAlpha>>& out) {
    // A label counts as text; its glyph sprites are visited below it and become sprite items.
    if (auto* label = dynamic_cast<LabelBMFont*>(node)) {
        auto item = HelperItemWithAlpha::create();
        item->setText(label, !isRoot);
        item->setAlpha(label->getOpacity());
        out.push_back(item);
    } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        auto item = HelperItemWithAlpha::create();
        item->setSprite(sprite, !isRoot);
        item->setAlpha(sprite->getOpacity());
        out.push_back(item);
    }
    for (const auto& child : node->getChildren()) {
        collectItems(child.get(), false, out);
    }
}

// A finished channel is back at elapsed -1 and duration 0, so it reads the same as one never
// started. Half a second into a run of 2 seconds reads as 0.25.
float progressOf(float elapsed, float duration) {
    if (duration != 0) {
        return elapsed / duration;
    }
    // An idle channel reads as "before everything"; a zero-length one that was started reads as done.
    if (elapsed < 0) {
        return -std::numeric_limits<float>::infinity();
    }
    return elapsed == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
}

} // namespace

RefPtr<AnimBody> AnimBody::create() {
    return RefPtr<AnimBody>(new AnimBody());
}

void AnimBody::attach(Node* node, bool withAlphaItems) {
    // Attaching to nothing also lets go of the previous node and its items, so a body kept past its
    // node never reaches back into it.
    _node = node;
    _alphaItems.clear();
    _hasAlphaItems = false;
    if (node) {
        _baseScaleXY = Vec2(node->getScaleX(), node->getScaleY());
        _pos = node->getPosition();
        _curAngle = node->getRotation();
        _hasAlphaItems = withAlphaItems;
        if (withAlphaItems) {
            _alphaItems = findItemsWithAlpha(node);
        }
    }
    // Must come last: reset() copies the position and angle just taken into the working values.
    reset();
}

std::vector<RefPtr<HelperItemWithAlpha>> AnimBody::findItemsWithAlpha(Node* node) {
    std::vector<RefPtr<HelperItemWithAlpha>> items;
    if (node) {
        collectItems(node, true, items);
    }
    return items;
}

// A negative axis passes both tests, 0 only the first and 1 only the second. The factor multiplies
// the attached scale, not the current one, so repeated calls do not add up: base (2, 3) with
// factor 0.5 gives (1, 1.5) each time.
void AnimBody::applyZoom(int axis, float factor) {
    if (!_node) {
        return;
    }
    if (axis <= 0) {
        _node->setScaleX(_baseScaleXY.x * factor);
    }
    if (axis < 0 || axis == 1) {
        _node->setScaleY(_baseScaleXY.y * factor);
    }
}

void AnimBody::move(Vec2 from, Vec2 to, float duration, int ease, Vec2 easeParam, int endMode) {
    _move.start(from, to, duration, ease, easeParam, endMode);
    _channels |= KChannelMove;
    _animPos = from;
    // Only a held move takes `from` as its resting position at once; in the other modes getPos()
    // keeps the old place until the first step that moves. Chase measures from _pos, so this also
    // decides where a chase sets out.
    if (endMode == Hold) {
        _pos = from;
    }
    if (_node) {
        _node->setPosition(from);
    }
}

void AnimBody::zoom(int axis, float from, float to, float duration, int ease, float easeParam, int endMode) {
    _zoom.axis = axis;
    _zoom.start(from, to, duration, ease, easeParam, endMode);
    _channels |= KChannelZoom;
    _animScale = from;
    if (endMode == Hold) {
        _scale = from;
    }
    applyZoom(axis, from);
}

void AnimBody::rotate(float from, float to, float duration, int ease, float easeParam, int endMode) {
    _rotate.start(from, to, duration, ease, easeParam, endMode);
    _channels |= KChannelRotate;
    _animAngle = from;
    if (endMode == Hold) {
        _curAngle = from;
    }
    if (_node) {
        _node->setRotation(from);
    }
}

void AnimBody::fade(float from, float to, float duration, int ease, float easeParam, int endMode) {
    // Without alpha items the channel is not started at all, so isAnimating() does not report it
    // and its end mode cannot hide the node.
    if (!_hasAlphaItems) {
        return;
    }
    _fade.start(from, to, duration, ease, easeParam, endMode);
    _channels |= KChannelFade;
    _animAlpha = from;
    if (endMode == Hold || endMode == HideAtEnd) {
        _alpha = from;
    }
    // Not clamped here: a start above 1 brightens the items (up to 255) until the first frame clamps it.
    setAlphaEx(from);
}

// start() does not touch the delay, so this works before or after starting a channel.
// clearAnimation() zeroes it, and with it attach(), reset() and setPos().
void AnimBody::setDelay(int channel, float seconds) {
    switch (channel) {
    case KChannelMove:
        _move.delay = seconds;
        break;
    case KChannelZoom:
        _zoom.delay = seconds;
        break;
    case KChannelRotate:
        _rotate.delay = seconds;
        break;
    case KChannelFade:
        _fade.delay = seconds;
        break;
    default:
        if (channel < 0) {
            _move.delay = _zoom.delay = _rotate.delay = _fade.delay = seconds;
        }
        break;
    }
}

bool AnimBody::advanceMove(float dt) {
    MoveChannel& c = _move;
    if (c.delay > 0) {
        c.delay -= dt;
        return false;
    }
    c.elapsed += dt;
    const float t = c.elapsed / c.duration;
    // A move that ends as Once stays where its last step left it: 0 to 100 in 1 second with steps
    // of 0.4 shows 40, then 80, and stays on 80, while Hold puts it on 100.
    if (t >= 1) {
        if (c.endMode == Loop) {
            MoveChannel again = c;
            move(again.from, again.to, again.duration, again.ease, again.easeParam, again.endMode);
        } else {
            if (c.endMode == Hold) {
                _animPos = c.to;
            }
            if (c.ease == PingPong) {
                _animPos = c.from;
            }
            c.elapsed = -1;
            c.duration = 0;
        }
    } else if (c.ease == Chase) {
        // Closes in on the target by a share that grows with time; it is never clamped, so callers pick
        // a rate that arrives before the end.
        _animPos = _pos + (c.to - _pos) * (c.elapsed * c.easeParam.x);
    } else {
        const float f = EaseMotionEffect::interpolate(t, c.ease, &c.easeParam.x);
        _animPos = Vec2(c.from.x + (c.to.x - c.from.x) * f, c.from.y + (c.to.y - c.from.y) * f);
    }
    return true;
}

bool AnimBody::advanceZoom(float dt) {
    return advanceChannel(_zoom, dt, _animScale, false, [this](const ZoomChannel& c) {
        zoom(c.axis, c.from, c.to, c.duration, c.ease, c.easeParam, c.endMode);
    });
}

bool AnimBody::advanceRotate(float dt) {
    return advanceChannel(_rotate, dt, _animAngle, false, [this](const ScalarChannel& c) {
        rotate(c.from, c.to, c.duration, c.ease, c.easeParam, c.endMode);
    });
}

bool AnimBody::advanceFade(float dt) {
    // A fade hidden at its end still ends exactly on its target opacity.
    return advanceChannel(_fade, dt, _animAlpha, true, [this](const ScalarChannel& c) {
        fade(c.from, c.to, c.duration, c.ease, c.easeParam, c.endMode);
    });
}

bool AnimBody::Update(float dt) {
    if (!isAnimating()) {
        return false;
    }
    // A channel that ends without setting its value falls back on these. For zoom that is the
    // resting scale; for move and rotate it is the last value shown, since they write back below.
    _animPos = _pos;
    _animScale = _scale;
    _animAngle = _curAngle;
    _animAlpha = _alpha;

    // Each channel gets its own statement so that the result of one cannot keep another from
    // advancing. The duration test guards the division by duration in the advance functions.
    const bool moved = (_channels & KChannelMove) && _move.duration > 0 && advanceMove(dt);
    const bool zoomed = (_channels & KChannelZoom) && _zoom.duration > 0 && advanceZoom(dt);
    const bool turned = (_channels & KChannelRotate) && _rotate.duration > 0 && advanceRotate(dt);
    const bool faded = (_channels & KChannelFade) && _fade.duration > 0 && advanceFade(dt);

    if (moved) {
        _pos = _animPos;
        if (_node) {
            _node->setPosition(_animPos);
        }
    }
    if (zoomed) {
        // The resting scale stays: a zoom that simply ends returns the node to it.
        applyZoom(_zoom.axis, _animScale);
    }
    if (turned) {
        _curAngle = _animAngle;
        if (_node) {
            _node->setRotation(_animAngle);
        }
    }
    if (faded) {
        // A fade from 2 to 0 in 1 second is at 1.5 after a quarter and shows as 1; only past the
        // half does it begin to dim, reaching 0.5 at three quarters.
        const float a = std::clamp(_animAlpha, 0.0f, 1.0f);
        _alpha = a;
        setAlphaEx(a);
    }

    if (!isAnimating()) {
        clearAnimation();
        // clearAnimation() keeps the end modes, which is why they can still be read here. One
        // channel asking to hide is enough, even if it ended before the others, but the node stays
        // visible until all have stopped.
        const bool hide = _move.endMode == HideAtEnd || _zoom.endMode == HideAtEnd ||
                          _rotate.endMode == HideAtEnd || _fade.endMode == HideAtEnd;
        if (hide && _node) {
            _node->setVisible(false);
        }
    }
    return isAnimating();
}

bool AnimBody::isAnimating() const {
    return _move.elapsed >= 0 || _zoom.elapsed >= 0 || _rotate.elapsed >= 0 || _fade.elapsed >= 0;
}

bool AnimBody::isAnimating(int mask) const {
    if (mask & KChannelMove) {
        return _move.elapsed >= 0;
    }
    if (mask & KChannelZoom) {
        return _zoom.elapsed >= 0;
    }
    if (mask & KChannelRotate) {
        return _rotate.elapsed >= 0;
    }
    if (mask & KChannelFade) {
        return _fade.elapsed >= 0;
    }
    return false;
}

float AnimBody::getAnimProgress(int mask) const {
    if (mask & KChannelMove) {
        return progressOf(_move.elapsed, _move.duration);
    }
    if (mask & KChannelZoom) {
        return progressOf(_zoom.elapsed, _zoom.duration);
    }
    if (mask & KChannelRotate) {
        return progressOf(_rotate.elapsed, _rotate.duration);
    }
    if (mask & KChannelFade) {
        return progressOf(_fade.elapsed, _fade.duration);
    }
    return 0;
}

// Leaves the node exactly as the last step put it, in mid-motion if need be. Update() relies on
// the end modes surviving this call.
void AnimBody::clearAnimation() {
    _move.elapsed = _zoom.elapsed = _rotate.elapsed = _fade.elapsed = -1;
    _move.duration = _zoom.duration = _rotate.duration = _fade.duration = 0;
    _move.delay = _zoom.delay = _rotate.delay = _fade.delay = 0;
    _channels = 0;
}

// Position and angle are kept as they are, and zeroing the end modes stops an earlier run's
// HideAtEnd from hiding the node after a later one.
void AnimBody::reset() {
    _scale = 1;
    _alpha = 1;
    _animPos = _pos;
    _animScale = _scale;
    _animAngle = _curAngle;
    _animAlpha = _alpha;
    _move.ease = _zoom.ease = _rotate.ease = _fade.ease = 0;
    _move.endMode = _zoom.endMode = _rotate.endMode = _fade.endMode = 0;
    clearAnimation();
}

// Stops all four channels, not just the move, whereas setScale(), setRotation() and setAlpha()
// leave running channels alone and are overwritten by the next step of their own channel.
void AnimBody::setPos(Vec2 p) {
    clearAnimation();
    _pos = _animPos = p;
    if (_node) {
        _node->setPosition(p);
    }
}

void AnimBody::setScale(float s) {
    _scale = _animScale = s;
    if (_node) {
        _node->setScaleX(s * _baseScaleXY.x);
        _node->setScaleY(s * _baseScaleXY.y);
    }
}

// The resting factor goes back to 1 because `s` already is the full scale; keeping an old factor
// would make it count twice.
void AnimBody::setAbsoluteScale(Vec2 s) {
    _baseScaleXY = s;
    _scale = _animScale = 1;
    if (_node) {
        _node->setScaleX(s.x);
        _node->setScaleY(s.y);
    }
}

void AnimBody::setRotation(float degrees) {
    _curAngle = _animAngle = degrees;
    if (_node) {
        _node->setRotation(degrees);
    }
}

void AnimBody::setAlpha(float a) {
    if (!_hasAlphaItems) {
        return;
    }
    _alpha = _animAlpha = a;
    setAlphaEx(a);
}

// An item recorded at 200 gets 100 for a factor of 0.5, and 255 for a factor of 2, since 400 is
// over the limit. Working from the recorded opacity keeps repeated calls from compounding.
void AnimBody::setAlphaEx(float a) {
    for (const auto& item : _alphaItems) {
        const float v = item->getAlpha() * a;
        // NaN reads as transparent rather than reaching lround.
        const float clamped = v >= 0 ? std::min(v, 255.0f) : 0.0f;
        item->applyOpacity(static_cast<std::uint8_t>(std::lround(clamped)));
    }
}
