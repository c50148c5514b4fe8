/*
 * Builds one level tile from stacked child sprites and labels and fills it in piece by piece. init
 * makes the parts without pictures or text, the setters supply those and decide what shows, and
 * setSize places everything around the centre. The tile's child list keeps the parts alive, so the
 * members are plain pointers for later changes. A label whose font gives no object stays null,
 * which is why the placing and setting code checks both labels first.
 */
#include "screens/LevelItem.h"

#include "app/Utils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"
#include "playfield/BubbleGroup.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {
const char* const kNumberFont = "font_digit_medium_white.fnt";
const char* const kScoreFont = "font_ui_digit.fnt";

// A child sprite that starts without a picture; an empty sprite draws nothing.
Sprite* addPart(Node* parent, int z, float scaleX, float scaleY) {
    auto sprite = Sprite::create();
    sprite->setScaleX(scaleX);
    sprite->setScaleY(scaleY);
    parent->addChild(sprite, z);
    return sprite.get();
}
} // namespace

RefPtr<LevelItem> LevelItem::create() {
    return createNode<LevelItem>();
}

bool LevelItem::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    const float k = Utils::getArtScale();
    _background = addPart(this, 0, k, k);
    _frame = addPart(this, 2, k, k);
    _plate = addPart(this, 3, 1.2f * k, k);
    // The plate hangs from its top edge, so placeParts gives the height of that edge and not of
    // the plate's middle.
    _plate->setAnchorPoint(Vec2(0.5f, 1));
    _stars = addPart(this, 3, 0.9f * k, 0.9f * k);
    _stars->setVisible(false);
    if (auto number = LabelBMFont::create("", kNumberFont)) {
        number->setScale(Utils::getAdaptFontScale(0.75f));
        addChild(number, 4);
        _number = number.get();
    }
    if (auto score = LabelBMFont::create("", kScoreFont)) {
        score->setScale(Utils::getAdaptFontScale(0.7f));
        // Anchored at its left edge, so a longer score grows to the right and its first digit
        // stays in place.
        score->setAnchorPoint(Vec2(0, 0.5f));
        score->setVisible(false);
        addChild(score, 3);
        _score = score.get();
    }
    return true;
}

void LevelItem::setSpriteFrames(SpriteFrame* frame, SpriteFrame* background, SpriteFrame* labelPlate) {
    // A null frame leaves the part's present picture as it was; it does not clear it.
    if (frame) {
        _frame->setDisplayFrame(frame);
    }
    if (background) {
        _background->setDisplayFrame(background);
    }
    if (labelPlate) {
        _plate->setDisplayFrame(labelPlate);
    }
}

void LevelItem::setSize(Size size) {
    setContentSize(size);
    placeParts();
    scheduleUpdate();
}

void LevelItem::placeParts() {
    const float W = Utils::getScreenAdaptSize();
    const Size s = getContentSize();
    const Vec2 c(s.width / 2, s.height / 2);
    // Offsets are shares of the screen width, not of the tile's size: with W 640 the plate's top
    // edge sits about 216 above the centre, whatever size was set.
    _frame->setPosition(c);
    _background->setPosition(c);
    _plate->setPosition(c + Vec2(-0.228f * W, 0.338f * W));
    _stars->setPosition(c + Vec2(0.256f * W, -0.328f * W));
    if (_number) {
        _number->setPosition(c + Vec2(-0.228f * W, 0.273f * W));
    }
    if (_score) {
        _score->setPosition(c + Vec2(-0.35f * W, -0.356f * W));
    }
}

void LevelItem::setLevel(int mainLevel, int subLevel) {
    _mainLevel = mainLevel;
    _subLevel = subLevel;
    if (_number) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2d", subLevel + 1);
        _number->setString(text);
    }
}

void LevelItem::setRank(int rank) {
    if (rank < 1) {
        _stars->setVisible(false);
        return;
    }
    const char* name = rank >= 3 ? "star_3" : (rank == 2 ? "star_2" : "star_1");
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
        _stars->setDisplayFrame(frame);
        _stars->setVisible(true);
    } else {
        // Hidden when the picture is missing, because the sprite could still hold an earlier
        // rank's stars.
        _stars->setVisible(false);
    }
}

void LevelItem::setScore(int score) {
    if (!_score) {
        return;
    }
    if (score < 1) {
        _score->setVisible(false);
        return;
    }
    _score->setString(std::to_string(score));
    _score->setVisible(true);
}

void LevelItem::setBubbleLayout(int rows, int cols, Vec2 position,
                                const std::vector<std::pair<int, int>>& bubbles, float scale) {
    if (_layout) {
        return;
    }
    // A failed build leaves _layout null, so a later call may try again.
    auto layout = BubbleGroup::createBubbleLayout(nullptr, rows, cols, position, bubbles, false);
    if (!layout) {
        return;
    }
    layout->setScale(scale);
    addChild(layout, 1);
    _layout = layout.get();
}
