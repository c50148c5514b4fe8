/*
 * Slides a drum sprite between the node's own origin and a point one drum width to its right,
 * while the node itself stays put. show and hide play that move on the sprite's AnimBody or jump
 * straight to its end, and both drop the two named timers: one repeats the news to the game
 * screen, the other hides the drum after a delay. isBeatable reads the same body to tell a resting
 * drum from a sliding one, and beat restarts short bursts on the three sprites.
 */
#include "playfield/Drum.h"

#include "app/AudioController.h"
#include "playfield/GameScreenHooks.h"

using namespace engine;

namespace {
const char* const kShownTimer = "drumShown";
const char* const kAutoHideTimer = "drumAutoHide";
// After an animated show, the game screen is told again this often until the news has served (its guide
// waits for a moment when no popup is in the way).
constexpr float kShownInterval = 0.45f;
constexpr float kAutoHideDelay = 10;

// True once the game screen needs no more news of the drum (or there is none to tell).
bool tellShown(GameScreenHooks* hooks) {
    // Without hooks the answer is true, so the repeating timer in show stops at its first tick.
    return !hooks || hooks->onDrumShown();
}
} // namespace

RefPtr<Drum> Drum::create() {
    return createNode<Drum>();
}

bool Drum::init() {
    _drumSprite = AnimSprite::createWithSpriteFrameName("drum");
    _tapSprite = AnimSprite::createWithSpriteFrameName("drum_tap");
    _circleSprite = AnimSprite::createWithSpriteFrameName("drum_circle");
    if (!_drumSprite || !_tapSprite || !_circleSprite) {
        return false;
    }
    addChild(_drumSprite, 0);
    addChild(_circleSprite, 1);
    addChild(_tapSprite, 2);
    // The ring's own translucency; fades multiply it.
    _circleSprite->setOpacity(160);
    _tapSprite->setVisible(false);
    _circleSprite->setVisible(false);
    _drumSprite->setPosition(outOfViewPos());
    _drumSprite->setVisible(false);
    return true;
}

Vec2 Drum::outOfViewPos() const {
    return Vec2(_drumSprite->getContentSize().width, 0);
}

void Drum::show(bool animated, bool autoHide) {
    _drumSprite->setVisible(true);
    unschedule(kShownTimer);
    if (animated) {
        AnimBody* body = _drumSprite->playAnim();
        // Starts from the sprite's present position rather than outOfViewPos, so a show during a
        // hide turns back from there.
        body->move(_drumSprite->getPosition(), Vec2(), 0.4f, AnimBody::OutBack, Vec2(), AnimBody::Hold);
        // The news stops once it has served, and with the drum: a guide about it must not open when it
        // has gone.
        schedule(
            kShownTimer,
            [this](float) {
                if (!_drumSprite->isVisible() || tellShown(_hooks)) {
                    unschedule(kShownTimer);
                }
            },
            kShownInterval);
    } else {
        if (AnimBody* body = _drumSprite->getCurrentAnim()) {
            body->clearAnimation();
        }
        _drumSprite->setPosition(Vec2());
        if (AnimBody* body = _drumSprite->getCurrentAnim()) {
            body->setPos(Vec2());
        }
        // Told once here: the answer is dropped and no timer repeats the news.
        tellShown(_hooks);
    }
    // Dropped even without autoHide, or an earlier show's countdown would slide this one out.
    unschedule(kAutoHideTimer);
    if (autoHide) {
        scheduleOnce(
            kAutoHideTimer, [this](float) { hide(true); }, kAutoHideDelay);
    }
}

void Drum::hide(bool animated) {
    unschedule(kAutoHideTimer);
    unschedule(kShownTimer);
    if (animated) {
        _drumSprite->setVisible(true);
        AnimBody* body = _drumSprite->playAnim();
        body->move(_drumSprite->getPosition(), outOfViewPos(), 0.3f, AnimBody::Linear, Vec2(),
                   AnimBody::HideAtEnd);
        return;
    }
    if (AnimBody* body = _drumSprite->getCurrentAnim()) {
        body->clearAnimation();
        body->setPos(outOfViewPos());
    }
    _drumSprite->setPosition(outOfViewPos());
    _drumSprite->setVisible(false);
}

bool Drum::isBeatable() const {
    if (!_drumSprite->isVisible()) {
        return false;
    }
    AnimBody* body = _drumSprite->getCurrentAnim();
    // No body means no slide is running. Only the move channel counts, so the zoom of one beat
    // doesn't block the next.
    return !body || !body->isAnimating(AnimBody::KChannelMove);
}

bool Drum::hitTest(Vec2 p) const {
    const Size s = _drumSprite->getContentSize();
    // Uses the node's position, not the sprite's, so a drum out of view still gets hits here;
    // isBeatable tells the two apart. A 100 by 100 drum at (500, 300) takes x 450 to 550 and y 250
    // to 370.
    const Vec2 at = getPosition();
    return Rect(at.x - s.width / 2, at.y - s.height / 2, s.width, s.height * 1.2f).containsPoint(p);
}

void Drum::beat() {
    AnimBody* drum = _drumSprite->playAnim();
    // Clears what the last beat left, so quick beats each pulse from scale 1.
    drum->clearAnimation();
    drum->zoom(AnimBody::KZoomAxisXY, 1, 1.3f, 0.2f, AnimBody::PingPong, 0, AnimBody::Once);

    _tapSprite->setVisible(true);
    AnimBody* tap = _tapSprite->playAnim();
    tap->clearAnimation();
    tap->zoom(AnimBody::KZoomAxisXY, 1, 5, 0.3f, AnimBody::Linear, 0, AnimBody::Hold);
    tap->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);

    _circleSprite->setVisible(true);
    AnimBody* circle = _circleSprite->playAnim();
    circle->clearAnimation();
    circle->zoom(AnimBody::KZoomAxisXY, 1, 3.5f, 0.5f, AnimBody::Linear, 0, AnimBody::Hold);
    circle->fade(1, 0, 0.5f, AnimBody::Linear, 0, AnimBody::HideAtEnd);

    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx("drum_tap");
    }
}
