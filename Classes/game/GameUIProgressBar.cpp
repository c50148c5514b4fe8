/*
 * Builds a bar from two sprites, a timer that reveals the inner one and a frame that sets the
 * size, and lets an animation body drive the whole node. create hands out a bar only after initBar
 * has made the timer, so setProgress and getProgress use it unchecked.
 */
#include "game/GameUIProgressBar.h"

#include <algorithm>

using namespace engine;

RefPtr<GameUIProgressBar> GameUIProgressBar::create(bool horizontal, Sprite* inner, Sprite* outer) {
    RefPtr<GameUIProgressBar> bar(new GameUIProgressBar());
    if (!bar->initBar(horizontal, inner, outer)) {
        return nullptr;
    }
    return bar;
}

RefPtr<GameUIProgressBar> GameUIProgressBar::createWithFrameNames(bool horizontal, const std::string& inner,
                                                                  const std::string& outer) {
    auto innerSprite = Sprite::createWithSpriteFrameName(inner);
    auto outerSprite = Sprite::createWithSpriteFrameName(outer);
    return create(horizontal, innerSprite.get(), outerSprite.get());
}

bool GameUIProgressBar::initBar(bool horizontal, Sprite* inner, Sprite* outer) {
    if (!inner || !outer || !Node::init()) {
        return false;
    }
    _horizontal = horizontal;
    _timer = ProgressTimer::create(inner);
    if (!_timer) {
        return false;
    }
    _timer->setType(ProgressTimer::Type::Bar);
    if (horizontal) {
        // The midpoint is the edge that stays put and the change rate picks the axis that grows:
        // here 25 per cent shows the left quarter at full height.
        _timer->setMidpoint(Vec2(0, 0.5f));
        _timer->setBarChangeRate(Vec2(1, 0));
    } else {
        _timer->setMidpoint(Vec2(0.5f, 0));
        _timer->setBarChangeRate(Vec2(0, 1));
    }
    _timer->setPercentage(0);
    _frameSprite = outer;

    // The frame gives the bar its size; both pictures sit at its centre, the frame above the fill.
    const Size size = outer->getContentSize();
    setContentSize(size);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    const Vec2 centre(size.width / 2, size.height / 2);
    _timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    _timer->setPosition(centre);
    outer->setAnchorPoint(Vec2(0.5f, 0.5f));
    outer->setPosition(centre);
    addChild(_timer, 0);
    addChild(outer, 1);
    return true;
}

void GameUIProgressBar::setProgress(float fraction) {
    // The timer counts to 100, so 0.25 becomes 25 and 1.7 is held at 100.
    _timer->setPercentage(100 * std::clamp(fraction, 0.0f, 1.0f));
}

float GameUIProgressBar::getProgress() const {
    return _timer->getPercentage() / 100;
}

AnimBody* GameUIProgressBar::playAnim() {
    if (!_anim) {
        _anim = AnimBody::create();
        _anim->attach(this, true);
    }
    // Needed on every call, since update unschedules itself once the body's Update returns false.
    scheduleUpdate();
    return _anim.get();
}

void GameUIProgressBar::stopAnim() {
    unscheduleUpdate();
    if (_anim) {
        // The body is kept, attached, for the next playAnim.
        _anim->clearAnimation();
    }
}

void GameUIProgressBar::update(float dt) {
    if (!_anim || !_anim->Update(dt)) {
        unscheduleUpdate();
    }
}
