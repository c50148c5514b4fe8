/*
 * Draws four mirrored corner sprites around a rectangle that eases towards a target. setTargetRect
 * stores the goal, update moves the shown rectangle and the breath on, and both finish in
 * placeCorners, which alone positions and scales the sprites. The corner pointers are raw because
 * the sprites are the ring's children, and a slot stays null when its frame could not be made.
 */
#include "anim/KeyFocusRing.h"

#include "app/Utils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

using namespace engine;

RefPtr<KeyFocusRing> KeyFocusRing::create() {
    return createNode<KeyFocusRing>();
}

bool KeyFocusRing::init() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlas);
    // The frame is the top-left corner; the others are its mirror images.
    for (std::size_t i = 0; i < _corners.size(); ++i) {
        RefPtr<Sprite> corner = Sprite::createWithSpriteFrameName(kCornerFrame);
        if (!corner) {
            continue;
        }
        // Slots run top left, top right, bottom left, bottom right; placeCorners relies on the
        // same order.
        const bool right = i == 1 || i == 3, bottom = i >= 2;
        corner->setFlipX(right);
        corner->setFlipY(bottom);
        // Anchored at its outer tip, a corner that is scaled down shrinks towards the tip and
        // stays on the outline.
        corner->setAnchorPoint(Vec2(right ? 1.0f : 0.0f, bottom ? 0.0f : 1.0f));
        addChild(corner);
        _corners[i] = corner.get();
    }
    return true;
}

void KeyFocusRing::setTargetRect(const Rect& rect, bool jump) {
    _target = rect;
    if (jump) {
        _shown = rect;
    }
    placeCorners();
}

void KeyFocusRing::update(float dt) {
    _breath = std::fmod(_breath + dt, kBreathSeconds);
    // At 60 frames a second this is 18 / 60 = 0.3 of the remaining way per frame. The cap stops a
    // long frame, such as 0.1 s giving 1.8, from overshooting the target.
    const float t = std::min(1.0f, dt * kGlideRate);
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    // Easing the edges, not origin and size, lets the ring change size as it travels.
    const float x0 = lerp(_shown.getMinX(), _target.getMinX()),
                y0 = lerp(_shown.getMinY(), _target.getMinY());
    const float x1 = lerp(_shown.getMaxX(), _target.getMaxX()),
                y1 = lerp(_shown.getMaxY(), _target.getMaxY());
    _shown = Rect(x0, y0, x1 - x0, y1 - y0);
    // Within a tenth of a unit the glide is over.
    if (std::fabs(x0 - _target.getMinX()) + std::fabs(y0 - _target.getMinY()) +
            std::fabs(x1 - _target.getMaxX()) + std::fabs(y1 - _target.getMaxY()) <
        0.1f) {
        _shown = _target;
    }
    placeCorners();
}

void KeyFocusRing::placeCorners() {
    const float art = Utils::getArtScale();
    // Runs from 0 at the start of a breath to 1 at its middle and back, so the gap swings between
    // 3 and 6 units before art scaling.
    const float wave = 0.5f - 0.5f * std::cos(2.0f * 3.14159265f * _breath / kBreathSeconds);
    const float out = (kGap + kBreathDepth * wave) * art;
    const float x0 = _shown.getMinX() - out, x1 = _shown.getMaxX() + out;
    const float y0 = _shown.getMinY() - out, y1 = _shown.getMaxY() + out;
    for (std::size_t i = 0; i < _corners.size(); ++i) {
        Sprite* corner = _corners[i];
        if (!corner) {
            continue;
        }
        // A small button keeps its corners apart: they shrink rather than overlap.
        const Size s = corner->getContentSize();
        // Half the shorter side is what one corner may fill: with art scale 1, a 20 wide corner
        // and a 24 unit side, room is 12 and the scale 0.6.
        const float room = std::min(x1 - x0, y1 - y0) / 2;
        const float fit = s.width > 0 ? std::clamp(room / (s.width * art), 0.3f, 1.0f) : 1.0f;
        corner->setScale(art * fit);
        const bool right = i == 1 || i == 3, bottom = i >= 2;
        corner->setPosition(right ? x1 : x0, bottom ? y0 : y1);
    }
}
