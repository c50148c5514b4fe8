/*
 * Keeps a queue of bubble types and shows only its front one, using one sprite that slides into
 * the slot and another that slides out of it. The calls that add, take or swap a bubble work on
 * the queue and restart the slides to match, so the queue holds the state and the sprites follow
 * it. A swap also involves the cannon, reached through the hooks, and is finished by a timer. The
 * panel's own animated showing and hiding is separate: it runs on _anim, which update steps.
 */
#include "playfield/NextBubble.h"

#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "playfield/Cannon.h"
#include "playfield/GameScreenHooks.h"

#include <cstdio>

using namespace engine;

namespace {
const char* const kSwapTimer = "switchBubble";
constexpr float kSlideSeconds = 0.2f;
// The cannon takes its new bubble just after the swap's slides have finished.
constexpr float kSwapSettle = 0.21f;
} // namespace

RefPtr<NextBubble> NextBubble::create(int theme, Vec2 shownPos) {
    RefPtr<NextBubble> panel(new NextBubble());
    if (!panel->init(theme, shownPos)) {
        return nullptr;
    }
    return panel;
}

bool NextBubble::init(int theme, Vec2 shownPos) {
    _theme = theme;
    // The panel art is drawn for a 480-wide screen: on wider screens the whole panel is enlarged, and the
    // places inside it are measured on the 480-wide art, so bubble and counter stay on their plates.
    const float artScale = Utils::getArtScale();
    // Dividing by artScale cancels the setScale below: with an adapt size of 960 and a scale of 2,
    // a is 480, so 0.0625 * a is 30 units inside the panel and 60 on screen.
    const float a = Utils::getScreenAdaptSize() / artScale;

    char name[64];
    std::snprintf(name, sizeof name, "next_bubble_theme%.2d_b", theme);
    // A theme without its panel art still plays: the bubbles and the counter stand on their own.
    RefPtr<AnimSprite> back = AnimSprite::createWithSpriteFrameName(name);
    std::snprintf(name, sizeof name, "next_bubble_theme%.2d_f", theme);
    RefPtr<AnimSprite> front = AnimSprite::createWithSpriteFrameName(name);
    // Back at 0 and front at 3 enclose the counter (1) and the bubbles (2), so the front art
    // covers the slides.
    for (auto [sprite, z] : {std::pair{back.get(), 0}, std::pair{front.get(), 3}}) {
        if (sprite) {
            sprite->setAnchorPoint(Vec2());
            sprite->setPosition(Vec2());
            addChild(sprite, z);
        }
    }
    if (back) {
        setContentSize(back->getContentSize());
    }
    const float w = getContentSize().width;

    // With a at 480 the slot lies 36 left of the panel's right edge and 30 up. New bubbles enter
    // from 72 further left, while swapped and leaving ones use points 192 to the right, one above
    // the slot and one below.
    _slotPos = Vec2(w - 0.075f * a, 0.0625f * a);
    _enterPos = _slotPos + Vec2(-0.15f * a, 0.05f * a);
    _swapInPos = _slotPos + Vec2(0.4f * a, 0.0875f * a);
    _leavePos = _slotPos + Vec2(0.4f * a, -0.109f * a);

    _frontBubble = AnimBubble::create(0);
    _movingBubble = AnimBubble::create(0);
    if (!_frontBubble || !_movingBubble) {
        return false;
    }
    for (AnimBubble* bubble : {_frontBubble.get(), _movingBubble.get()}) {
        bubble->setAnchorPoint(Vec2(0.5f, 0.5f));
        bubble->setPosition(_slotPos);
        bubble->setVisible(false);
        addChild(bubble, 2);
    }

    _countText = AnimText::create("0", "font_ui_digit.fnt");
    if (_countText) {
        _countText->setScale(Utils::getAdaptFontScale(0.7f) / artScale);
        _countText->setAnchorPoint(Vec2(0.5f, 0.5f));
        _countText->setPosition(w - 0.069f * a, 0.131f * a);
        addChild(_countText, 1);
    }

    _shownPos = shownPos;
    // This offset is in the parent's space, which the panel's scale does not touch, so it takes
    // the full adapt size instead of a.
    _hiddenPos = shownPos + Vec2(-0.166f, 0.0625f) * Utils::getScreenAdaptSize();
    setScale(artScale);
    setPosition(shownPos);
    _anim = AnimBody::create();
    _anim->attach(this, false);
    return true;
}

// The slide starts at `from` wherever the sprite was, so a call during an earlier slide cuts that
// one short and begins anew.
void NextBubble::slideFrontIn(int type, Vec2 from) {
    _frontBubble->setType(type);
    _frontBubble->setVisible(true);
    AnimBody* body = _frontBubble->playAnim();
    body->clearAnimation();
    body->setAlpha(1);
    body->move(from, _slotPos, kSlideSeconds, AnimBody::Linear, Vec2(), AnimBody::Hold);
}

void NextBubble::sendMovingOut(int type) {
    _movingBubble->setType(type);
    _movingBubble->setVisible(true);
    AnimBody* body = _movingBubble->playAnim();
    body->clearAnimation();
    body->move(_slotPos, _leavePos, kSlideSeconds, AnimBody::Linear, Vec2(), AnimBody::Hold);
    // Starting at 1.5 delays the visible fading: the linear value falls to 1 only after a third of
    // the slide, about 0.07 s.
    body->fade(1.5f, 0, kSlideSeconds, AnimBody::Linear, 0, AnimBody::HideAtEnd);
}

void NextBubble::appendBubble(int type) {
    if (type == 0) {
        return;
    }
    _queue.push_back(type);
    // Only the first in the queue is on show; a second one waits behind it unseen.
    if (_queue.size() == 1) {
        slideFrontIn(type, _enterPos);
    }
}

void NextBubble::pushBubble(int type) {
    if (type == 0) {
        return;
    }
    // The former front stays queued behind the new one: pushing 5 onto {3} gives {5, 3} and shows
    // 5, and the next pop slides 3 back in.
    _queue.push_front(type);
    slideFrontIn(type, _swapInPos);
}

int NextBubble::popBubble() {
    if (_queue.empty()) {
        return 0;
    }
    const int type = _queue.front();
    // Removed before the check below, so that front() there is already the following bubble.
    _queue.pop_front();
    sendMovingOut(type);
    if (!_queue.empty()) {
        slideFrontIn(_queue.front(), _enterPos);
    } else {
        _frontBubble->stopAnim();
        _frontBubble->setType(0);
        _frontBubble->setVisible(false);
    }
    return type;
}

// The queue keeps its length: with {3, 5} queued and type 2 passed in, the cannon gets 3 and the
// queue becomes {2, 5}.
void NextBubble::switchBubble(int type) {
    Cannon* cannon = _hooks ? _hooks->getCannon() : nullptr;
    // Without a cannon to take the queued bubble, swapping would lose it.
    if (_queue.empty() || !cannon) {
        return;
    }
    const int queued = _queue.front();
    // The cannon holds its new type at once but stays hidden until the timer fires, so the bubble
    // is not seen both there and sliding out.
    cannon->setShootBubbleVisible(false);
    cannon->setShootBubble(queued);
    _queue.front() = type;
    slideFrontIn(type, _swapInPos);
    sendMovingOut(queued);
    // A second swap within the settle time replaces the pending timer, so the cannon's bubble
    // appears after the latest slides.
    unschedule(kSwapTimer);
    scheduleOnce(
        kSwapTimer,
        [this](float) {
            // The cannon is looked up again because the hooks may no longer supply one by the time
            // the timer fires.
            if (Cannon* c = _hooks ? _hooks->getCannon() : nullptr) {
                c->setShootBubbleVisible(true);
                c->playReloadBubbleEffect();
            }
            _movingBubble->stopAnim();
            _movingBubble->setVisible(false);
        },
        kSwapSettle);
}

void NextBubble::validateBubbles(const std::vector<int>& stats) {
    for (int& type : _queue) {
        const int valid = Utils::validateBubbleFromStats(type, stats);
        if (valid != type) {
            type = valid;
        }
    }
    // Only the front entry has a sprite, and it is recoloured in place, without restarting its
    // slide.
    if (!_queue.empty() && _frontBubble->getType() != _queue.front()) {
        _frontBubble->setType(_queue.front());
    }
}

void NextBubble::setBubbleCount(int n) {
    if (_countText) {
        _countText->setString(std::to_string(n));
    }
}

void NextBubble::setBubbleCountWithAnim(int n) {
    setBubbleCount(n);
    if (_countText) {
        AnimBody* body = _countText->playAnim();
        // Clearing first lets a quick run of counts restart the pulse each time.
        body->clearAnimation();
        body->zoom(AnimBody::KZoomAxisXY, 1, 1.5f, 0.3f, AnimBody::PingPong, 0, AnimBody::Once);
    }
}

void NextBubble::clearAll() {
    _queue.clear();
    for (AnimBubble* bubble : {_frontBubble.get(), _movingBubble.get()}) {
        bubble->stopAnim();
        bubble->setType(0);
        bubble->setVisible(false);
    }
    // A swap under way still hands the cannon its bubble back when its timer fires.
    setBubbleCount(0);
    _lastBubbleEmpty = false;
}

bool NextBubble::checkAndClearLastBubbleEmptyFlag() {
    const bool was = _lastBubbleEmpty;
    _lastBubbleEmpty = false;
    return was;
}

void NextBubble::show(bool animated) {
    setVisible(true);
    if (animated) {
        // Starting from the current position lets the panel turn round partway through a hide.
        _anim->move(getPosition(), _shownPos, 0.5f, AnimBody::OutBack, Vec2(), AnimBody::Hold);
        scheduleUpdate();
    } else {
        _anim->clearAnimation();
        _anim->setPos(_shownPos);
        setPosition(_shownPos);
    }
}

void NextBubble::hide(bool animated) {
    if (animated) {
        _anim->move(getPosition(), _hiddenPos, 0.5f, AnimBody::InBack, Vec2(), AnimBody::HideAtEnd);
        scheduleUpdate();
    } else {
        _anim->clearAnimation();
        _anim->setPos(_hiddenPos);
        setPosition(_hiddenPos);
        setVisible(false);
    }
}

void NextBubble::update(float dt) {
    // A false result means nothing is left to step; the next animated show or hide schedules the
    // updates again.
    if (!_anim->Update(dt)) {
        unscheduleUpdate();
    }
}
