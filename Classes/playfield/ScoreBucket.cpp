/*
 * Builds five bucket slots along the bottom of the screen and turns a caught bubble into points.
 * The test for a falling bubble and the scoring are separate calls, and scoring does not repeat
 * the test, so the caller decides when a bubble counts as caught. Scoring finds the slot from the
 * bubble's x, reports the points through the hooks, then plays the squash, glow, label and sound.
 * One slot index ties together the values, frame names, sprites and label pools.
 */
#include "playfield/ScoreBucket.h"

#include "app/AudioController.h"
#include "app/Utils.h"
#include "playfield/BounceBubble.h"
#include "playfield/GameScreenHooks.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;

namespace {
constexpr int kSlotValues[ScoreBucket::KSlotCount] = {100, 500, 1000, 500, 100};
// Must stay in step with kSlotValues, since these strings pick the frame names, and so the number
// a player sees.
const char* const kSlotNames[ScoreBucket::KSlotCount] = {"100", "500", "1000", "500", "100"};
// Slot centres from the screen centre, as shares of the screen width.
constexpr float kSlotOffsets[ScoreBucket::KSlotCount] = {-0.3875f, -0.1844f, 0, 0.1844f, 0.3875f};
constexpr int kLabelsPerSlot = 2;

} // namespace

RefPtr<ScoreBucket> ScoreBucket::create(Node* layer, int backZ, int frontZ, int glowZ) {
    RefPtr<ScoreBucket> bucket(new ScoreBucket());
    if (!bucket->init(layer, backZ, frontZ, glowZ)) {
        return nullptr;
    }
    return bucket;
}

bool ScoreBucket::init(Node* layer, int backZ, int frontZ, int glowZ) {
    // With a layer given, the sprites are not children of this node, so moving or hiding this node
    // leaves them where they are.
    _layer = layer ? layer : this;
    _backZ = backZ;
    _frontZ = frontZ;
    _glowZ = glowZ;
    const Rect screen = Utils::getScreenBounds();
    const float a = Utils::getScreenAdaptSize();
    const float centre = screen.getMidX();

    for (int i = 0; i < KSlotCount; ++i) {
        const auto s = static_cast<std::size_t>(i);
        // On a screen 640 wide starting at 0, the first slot is centred at 320 - 248 = 72.
        _slotX[s] = centre + kSlotOffsets[s] * a;
        const std::string base = std::string("bucket_") + kSlotNames[s];
        _backs[s] = AnimSprite::createWithSpriteFrameName(base + "_back");
        _fronts[s] = AnimSprite::createWithSpriteFrameName(base + "_front");
        _glows[s] = AnimSprite::createWithSpriteFrameName("bucket_glow_01");
        if (!_backs[s] || !_fronts[s] || !_glows[s]) {
            return false;
        }
        for (AnimSprite* sprite : {_backs[s].get(), _fronts[s].get()}) {
            sprite->setAnchorPoint(Vec2(0.5f, 0));
            sprite->setPosition(_slotX[s], screen.getMinY());
        }
        _glows[s]->setAnchorPoint(Vec2(0.5f, 0));
        _glows[s]->setPosition(_slotX[s], 0.0219f * a);
        _glows[s]->setVisible(false);
        _glows[s]->setupSpriteSequence("bucket_glow", 4);
        _layer->addChild(_backs[s], backZ);
        _layer->addChild(_glows[s], glowZ);
        _layer->addChild(_fronts[s], frontZ);

        _labelPools[s] = Utils::createScoreLabelPool(_layer, glowZ, kLabelsPerSlot);
    }
    return true;
}

bool ScoreBucket::isFallingBucket(const BounceBubble* bubble) const {
    if (!bubble) {
        return false;
    }
    // A bubble still rising is not caught, however low it is. The line lies slightly above this
    // node's position, about 4 units at an adapt size of 640.
    return bubble->getSpeed().y < 0 &&
           bubble->getPositionY() < getPositionY() + 0.0063f * Utils::getScreenAdaptSize();
}

int ScoreBucket::getSlotAt(float x) const {
    const float width = Utils::getScreenBounds().size.width / KSlotCount;
    if (width <= 0) {
        return 0;
    }
    // Slots are equal fifths of the screen, independent of the sprite centres. With width 640 and
    // this node at x 0, each is 128 wide: x 300 gives floor(2.34) = 2, the 1000 slot, while x -10
    // gives -1 and is clamped to 0.
    const float slot = std::floor((x - getPositionX()) / width);
    return static_cast<int>(std::clamp(slot, 0.0f, static_cast<float>(KSlotCount - 1)));
}

int ScoreBucket::getSlotValue(int slot) {
    return kSlotValues[std::clamp(slot, 0, KSlotCount - 1)];
}

void ScoreBucket::collectScore(BounceBubble* bubble) {
    if (!bubble) {
        return;
    }
    const int slot = getSlotAt(bubble->getPositionX());
    const int points = getSlotValue(slot) + bubble->getHitBumperScore();
    if (_hooks) {
        // The bubble is not used after this call; the effects below need only the slot and the
        // points.
        _hooks->onBounceBubbleFallBucket(bubble, points);
    }
    const auto s = static_cast<std::size_t>(slot);
    for (AnimSprite* sprite : {_backs[s].get(), _fronts[s].get()}) {
        AnimBody* body = sprite->playAnim();
        body->clearAnimation();
        // The sprites are anchored at their bottom edge, so the squash to 0.6 springs back up from
        // a fixed base.
        body->zoom(AnimBody::KZoomAxisY, 0.6f, 1, 0.6f, AnimBody::OutElastic, 0.2f, AnimBody::Hold);
    }
    playGlowAndScoreEffect(slot, points);
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx("bubble_drop_bucket");
    }
}

void ScoreBucket::playGlowAndScoreEffect(int slot, int points) {
    if (slot < 0 || slot >= KSlotCount) {
        return;
    }
    const auto s = static_cast<std::size_t>(slot);
    AnimSprite* glow = _glows[s].get();
    glow->playSequence(0.15f, false);
    glow->setVisible(true);
    AnimBody* glowBody = glow->playAnim();
    glowBody->clearAnimation();
    glowBody->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    // The glow holds for 0.7 s and then fades over 0.3 s, so it is gone about a second after the
    // catch.
    glowBody->setDelay(AnimBody::KChannelFade, 0.7f);

    AnimText* label = Utils::takeScoreLabel(_labelPools[s]);
    // With no label to be had, the glow still plays and only the number is left out.
    if (!label) {
        return;
    }
    // Points from 4000 to 7999 keep 1.2. A slot gives at most 1000, so the larger sizes need
    // bumper points: 3000 or more in the middle slot.
    float scale = 1.2f;
    if (points >= 8000) {
        scale = 1.4f;
    } else if (points < 4000) {
        scale = 1;
    }
    const float a = Utils::getScreenAdaptSize();
    Utils::playScoreLabel(label, std::to_string(points), scale, Vec2(_slotX[s], 0.0781f * a));
    if (label->getParent() != _layer) {
        label->removeFromParent(false);
        _layer->addChild(label, _glowZ);
    }
}
