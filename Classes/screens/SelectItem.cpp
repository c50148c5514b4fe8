/*
 * Gives a tile one animation body, made on first use and stepped each frame by update, which then
 * shows or hides the tile by testing its world rectangle against the screen.
 */
#include "screens/SelectItem.h"

#include "anim/AnimBody.h"
#include "app/Utils.h"

using namespace engine;

SelectItem::SelectItem() = default;
SelectItem::~SelectItem() = default;

AnimBody* SelectItem::playAnim() {
    if (!_anim) {
        _anim = AnimBody::create();
        _anim->attach(this, true);
    }
    scheduleUpdate();
    return _anim.get();
}

void SelectItem::stopAnim() {
    if (_anim) {
        _anim->clearAnimation();
    }
}

Rect SelectItem::getWorldRect() const {
    // This is the anchor's world position, so it is the centre only while the anchor sits
    // mid-tile.
    const Vec2 centre = convertToWorldSpaceAR(Vec2());
    const Size s = getContentSize();
    return Rect(centre.x - s.width / 2, centre.y - s.height / 2, s.width, s.height);
}

void SelectItem::update(float dt) {
    if (_anim) {
        _anim->Update(dt);
    }
    // Pages far from the one shown are not drawn.
    setVisible(Utils::isRectIntersect(getWorldRect(), Utils::getScreenBounds()));
}
