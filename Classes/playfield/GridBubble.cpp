/*
 * Shows one bubble of the grid from its placement to its removal. Its motions run on a single
 * AnimBody: a method starts a channel, startBody turns on the per-frame update, and update turns
 * itself off once the body has finished. Three named timers handle what comes later: a delayed
 * type change, the next blink and the final detach. The two removal effects pass through
 * startLeaving, which lets only the first removal act, and end in leaveAfter, which takes the
 * bubble out of the group and the tree.
 */
#include "playfield/GridBubble.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BubbleType.h"

using namespace engine;

namespace {
const char* const kDetachTimer = "gridBubbleDetach";
const char* const kTypeTimer = "gridBubbleType";
const char* const kBlinkTimer = "gridBubbleBlink";
constexpr Color3B kInactiveTint{128, 128, 128};
} // namespace

GridBubble::GridBubble() = default;
GridBubble::~GridBubble() = default;

RefPtr<GridBubble> GridBubble::create(int type, BubbleGroup* group) {
    RefPtr<GridBubble> bubble(new GridBubble());
    if (!bubble->init(type, group)) {
        return nullptr;
    }
    return bubble;
}

bool GridBubble::init(int type, BubbleGroup* group) {
    if (!BaseBubble::init(type)) {
        return false;
    }
    _group = group;
    _shield = 0;
    _removed = false;
    _active = true;
    _anim = AnimBody::create();
    _anim->attach(this, true);
    return true;
}

Vec2 GridBubble::cellPosition() const {
    return _group ? _group->gridToRelativePoint(_gridX, _gridY) : getPosition();
}

void GridBubble::setGridPos(int x, int y) {
    _gridX = x;
    _gridY = y;
    setPosition(cellPosition());
}

Vec2 GridBubble::getWorldPos() const {
    return getPosition() + (_group ? _group->getOrigin() : _lastGroupOrigin);
}

void GridBubble::detachFromGroup() {
    if (_group) {
        // Saved before the pointer goes, as getWorldPos needs it afterwards; a second call finds
        // no group and keeps the saved origin.
        _lastGroupOrigin = _group->getOrigin();
        _group = nullptr;
    }
}

AnimSprite* GridBubble::getOverlayEffect() {
    if (!_overlay) {
        _overlay = AnimSprite::createWithSpriteFrameName("bubble_none");
        if (!_overlay) {
            return nullptr;
        }
        const Size s = getContentSize();
        _overlay->setPosition(Vec2(s.width / 2, s.height / 2));
        _overlay->setVisible(_active);
        addChild(_overlay.get(), 2);
    }
    return _overlay.get();
}

void GridBubble::setShield(int n) {
    _shield = n;
    // Going from 3 to 2 keeps the sprite as it is; 0 or less fades it out, or does nothing when
    // there is none.
    if (n >= 1) {
        if (!_shieldSprite) {
            _shieldSprite = AnimSprite::createWithSpriteFrameName("bubble_shield");
            if (_shieldSprite) {
                const Size s = getContentSize();
                _shieldSprite->setPosition(Vec2(s.width / 2, s.height / 2));
                addChild(_shieldSprite.get(), 1);
            }
        }
    } else {
        removeShieldWithEffect();
    }
}

void GridBubble::removeShieldWithEffect() {
    if (!_shieldSprite) {
        return;
    }
    AnimBody* body = _shieldSprite->playAnim();
    body->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    body->zoom(AnimBody::KZoomAxisXY, 1, 1.3f, 0.3f, AnimBody::Linear, 0, AnimBody::Hold);
    _shieldSprite->destroyAfterDelay(0.35f);
    // The sprite lives on in the tree until it has faded; the bubble is unshielded from now on.
    _shieldSprite = nullptr;
}

void GridBubble::startBody() {
    // update unschedules itself when the body is done, so code that starts a motion on _anim has
    // to call this afterwards.
    scheduleUpdate();
}

void GridBubble::markRemoved() {
    _removed = true;
    unschedule(kTypeTimer);
}

void GridBubble::destroy() {
    if (_removed) {
        return;
    }
    // The cell and the parent may hold the last references.
    RefPtr<GridBubble> self(this);
    markRemoved();
    setVisible(false);
    detachFromGroup();
    removeFromParent(true);
}

bool GridBubble::startLeaving(bool& atRest) {
    if (_removed) {
        return false;
    }
    markRemoved();
    // Read before the attach below, so it tells how the body stood when the removal began.
    atRest = !_anim->isAnimating();
    if (atRest) {
        _anim->attach(this, true);
    }
    return true;
}

void GridBubble::destroyWithPopEffect(float delay) {
    RefPtr<GridBubble> self(this);
    bool atRest = false;
    if (!startLeaving(atRest)) {
        return;
    }
    // A body at rest is attached afresh so the overlay and shield fade with the bubble; a moving one
    // keeps its motion and the decorations simply go.
    if (!atRest) {
        if (_overlay) {
            _overlay->setVisible(false);
        }
        if (_shieldSprite) {
            _shieldSprite->setVisible(false);
        }
    }
    // Opaque for the first 0.1125 s (1.6 clamps to 1), then gone by 0.3 s.
    _anim->fade(1.6f, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    _anim->zoom(AnimBody::KZoomAxisXY, 1, 1.3f, 0.18f, AnimBody::PingPong, 0, AnimBody::Hold);
    if (delay > 0) {
        _anim->setDelay(AnimBody::KChannelZoom, delay);
        _anim->setDelay(AnimBody::KChannelFade, delay);
    }
    // The delay counts too: with 0.2 s the fade ends at 0.5 s and the bubble leaves at 0.55 s. A
    // negative delay counts as 0.
    leaveAfter(std::max(delay, 0.0f) + 0.35f);
}

void GridBubble::destroyWithBombEffect() {
    RefPtr<GridBubble> self(this);
    bool atRest = false;
    if (!startLeaving(atRest)) {
        return;
    }
    setColor(Color3B::black());
    if (_overlay) {
        _overlay->setColor(Color3B::black());
    }
    _anim->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    // Stays black for 0.7 s, fades until 1.0 s and leaves at 1.05 s.
    _anim->setDelay(AnimBody::KChannelFade, 0.7f);
    leaveAfter(1.05f);
}

void GridBubble::leaveAfter(float seconds) {
    // The group pointer is kept until the timer fires, so getWorldPos still follows the grid's
    // origin during the animation.
    startBody();
    scheduleOnce(
        kDetachTimer,
        [this](float) {
            detachFromGroup();
            // May be the last reference: nothing of this bubble is touched afterwards.
            removeFromParent(true);
        },
        seconds);
}

void GridBubble::playAttachEffect() {
    _anim->zoom(AnimBody::KZoomAxisXY, 1, 1.2f, 0.15f, AnimBody::PingPong, 0, AnimBody::Hold);
    startBody();
}

void GridBubble::shake(float strength, float direction) {
    if (_removed) {
        return;
    }
    // Always springs back onto the cell itself, so a second shake during the first cannot leave the
    // bubble off its place.
    const Vec2 rest = cellPosition();
    // With strength 1, direction -1 and an adapt size of 640 the bubble starts 60 left of and 60
    // above its cell.
    const float offset = 0.09375f * strength * Utils::getScreenAdaptSize();
    _anim->move(rest + Vec2(direction * offset, offset), rest, 0.5f, AnimBody::OutElastic, Vec2(0, 0),
                AnimBody::Hold);
    startBody();
}

void GridBubble::updateTypeWithPopEffect(int type, float delay) {
    unschedule(kTypeTimer);
    // There is one slot and one timer, so a new request replaces both the type and the delay of
    // one still waiting.
    _pendingType = type;
    if (delay <= 0) {
        applyPendingType();
        return;
    }
    scheduleOnce(
        kTypeTimer, [this](float) { applyPendingType(); }, delay);
}

void GridBubble::applyPendingType() {
    // Matters for the immediate path: markRemoved cancels the timer, but a direct call can still
    // reach a leaving bubble.
    if (_removed) {
        return;
    }
    setType(_pendingType);
    // Plain colours and bombs have no overlay; other special types keep theirs.
    if (_overlay && (BubbleType::isColor(_pendingType) || _pendingType == BubbleType::Bomb)) {
        _overlay->removeFromParent(true);
        _overlay = nullptr;
    }
    _anim->zoom(AnimBody::KZoomAxisXY, 1, 1.3f, 0.2f, AnimBody::PingPong, 0, AnimBody::Hold);
    startBody();
}

void GridBubble::applyActiveState() {
    // Both callers set _active first, so the group finds the new state in isActive. setActive gets
    // here even when the state hasn't changed, so the group can be told the same state twice.
    if (_group) {
        _group->onBubbleBlinked(this);
    }
    if (_overlay) {
        _overlay->setVisible(_active);
    }
    setColor(_active ? Color3B::white() : kInactiveTint);
}

void GridBubble::setActive(bool active, float activeDuration, float inactiveDuration, float firstDuration) {
    _active = active;
    applyActiveState();
    _activeDuration = activeDuration;
    _inactiveDuration = inactiveDuration;
    unschedule(kBlinkTimer);
    if (activeDuration > 0 && inactiveDuration > 0) {
        // setActive(true, 3, 1, 0.5f) turns inactive at 0.5 s, active at 1.5 s and inactive again
        // at 4.5 s: firstDuration replaces only the first wait.
        armBlink(firstDuration > 0 ? firstDuration : (_active ? _activeDuration : _inactiveDuration));
    }
}

void GridBubble::armBlink(float delay) {
    // One-shot timers re-armed with the new state's duration, so the two periods can differ.
    scheduleOnce(
        kBlinkTimer,
        [this](float) {
            _active = !_active;
            applyActiveState();
            armBlink(_active ? _activeDuration : _inactiveDuration);
        },
        delay);
}

void GridBubble::update(float dt) {
    // A false from Update means nothing is left to animate, so a resting bubble gets no per-frame
    // calls.
    if (!_anim || !_anim->Update(dt)) {
        unscheduleUpdate();
    }
}
