/*
 * Draws one stage's tile: a picture sprite with a progress label over it. init must come first,
 * because setSize and setBg use the picture it creates without a check.
 */
#include "screens/StageItem.h"

#include "app/Utils.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {
const char* const kProgressFont = "font_digit_medium_white.fnt";
} // namespace

RefPtr<StageItem> StageItem::create() {
    return createNode<StageItem>();
}

bool StageItem::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    auto picture = Sprite::create();
    picture->setScale(Utils::getArtScale());
    addChild(picture, 0);
    _picture = picture.get();
    // The label stays hidden until setLevelComplete fills it; without one, _label is null and the
    // later methods skip it.
    if (auto label = LabelBMFont::create("", kProgressFont)) {
        label->setScale(Utils::getAdaptFontScale(0.75f));
        label->setVisible(false);
        addChild(label, 1);
        _label = label.get();
    }
    return true;
}

void StageItem::setSize(Size size) {
    setContentSize(size);
    _picture->setPosition(size.width / 2, size.height / 2);
    if (_label) {
        // On a 200 x 100 tile the label lands at (146, 8), low and right of centre.
        _label->setPosition(0.73f * size.width, 0.08f * size.height);
    }
    scheduleUpdate();
}

void StageItem::setBg(SpriteFrame* frame) {
    if (frame) {
        _picture->setDisplayFrame(frame);
    }
}

void StageItem::setLevelComplete(int done, int total) {
    if (!_label) {
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", done, total);
    _label->setString(text);
    _label->setVisible(true);
}
