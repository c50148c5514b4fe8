/*
 * Assembles one shop card from optional pictures and labels, and keeps the spot at its foot for a
 * single thing: a free button, an obtained mark or a text on how to earn the item. init makes the
 * button for two item types and at once replaces it with the mark when the item is no longer
 * available. The shop then moves the card as the strip scrolls, and the card hides itself when it
 * is off the screen.
 */
#include "popups/PopupShopItem.h"

#include "anim/AnimButton.h"
#include "anim/AnimSprite.h"
#include "anim/AnimText.h"
#include "app/Utils.h"
#include "data/PowerItemInfo.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

using namespace engine;

namespace {
constexpr const char* kFont = "font_use_buy_poweritem.fnt";
constexpr int kTypeDrum = 1;
constexpr int kTypeAdvanceAim = 8;

// The card's pictures are drawn for a 480-wide screen and grow with wider ones.
float cardArtScale() {
    // At a width of 720 the art grows to 1.5; at 320 it stays at 1, while the positions, being
    // fractions of the width, still shrink.
    return std::max(1.0f, Utils::getScreenAdaptSize() / 480.0f);
}
} // namespace

RefPtr<PopupShopItem> PopupShopItem::create(PopupShop* shop, Size cardSize, PowerItemInfo* item) {
    RefPtr<PopupShopItem> card(new PopupShopItem());
    if (!card->init(shop, cardSize, item)) {
        return nullptr;
    }
    return card;
}

// Only a missing item or a failed Node::init makes this fail. A picture or label that cannot be
// created is left out and its pointer stays null, so later code tests each one before use.
bool PopupShopItem::init(PopupShop* shop, Size cardSize, PowerItemInfo* item) {
    if (!item || !Node::init()) {
        return false;
    }
    _shop = shop;
    _item = item;
    setContentSize(cardSize);
    setAnchorPoint(Vec2(0.5f, 0));
    const float w = Utils::getScreenAdaptSize();
    const float art = cardArtScale();
    // The card's own origin is its lower left corner, so q is the anchor point in the card's
    // coordinates.
    const Vec2 q(cardSize.width / 2, 0);

    // The white lettering of the name is made to sit on its dark plate: it goes to the plate's middle,
    // and to the card's name line only when there is no plate.
    float nameY = 0.501302f * w;
    if (RefPtr<Sprite> plate = Sprite::createWithSpriteFrameName("shop_item_name")) {
        plate->setAnchorPoint(Vec2(0.5f, 1));
        plate->setPosition(q + Vec2(0, 0.619792f * w));
        plate->setScale(art);
        addChild(plate, 1);
        // The plate hangs from its top edge, so its middle is half its scaled height lower: at a
        // width of 480 the top is at about 297.5, and a plate 40 high puts the name at 277.5.
        nameY = 0.619792f * w - plate->getContentSize().height * art / 2;
    }
    if (RefPtr<AnimText> name = AnimText::create(item->getName(), kFont, 0, TextAlignment::Center, Vec2())) {
        name->setAnchorPoint(Vec2(0.5f, 0.5f));
        name->setScale(Utils::getAdaptFontScale(0.5f));
        name->setPosition(q + Vec2(0, nameY));
        addChild(name, 1);
        _nameLabel = name.get();
    }
    if (RefPtr<AnimSprite> icon =
            AnimSprite::createWithSpriteFrameName("shop_item_icon_" + item->getIcon())) {
        icon->setPosition(q + Vec2(0, 0.34375f * w));
        icon->setScale(art);
        addChild(icon, 0);
        _icon = icon.get();
    }
    if (RefPtr<Sprite> plate = Sprite::createWithSpriteFrameName("shop_item_description")) {
        plate->setPosition(q + Vec2(0, 0.166667f * w));
        plate->setScale(art);
        addChild(plate, 5);
    }
    if (RefPtr<LabelBMFont> desp =
            LabelBMFont::create(item->getDesp(), "font_shop_poweritem_desp.fnt", 0, TextAlignment::Center)) {
        desp->setScale(Utils::getAdaptFontScale(0.7f));
        desp->setPosition(q + Vec2(0, 0.165f * w));
        addChild(desp, 6);
        _despLabel = desp.get();
    }
    const int type = item->getType();
    if (type == kTypeDrum || type == kTypeAdvanceAim) {
        if (RefPtr<Sprite> content = Sprite::createWithSpriteFrameName("shop_button_free")) {
            RefPtr<AnimButton> button = AnimButton::create();
            // The same id that PopupShop::onGridItemClicked sends for this type, 2305 or 2312; the
            // two sums have to agree.
            button->setContent(2304 + type, content);
            button->setPosition(q + Vec2(0, 0.065104f * w));
            button->setScale(art);
            addChild(button, 4);
            _button = button.get();
        }
    }
    // Has to come after the button is made, since setDisable hides it.
    if (!isAvailable()) {
        setDisable();
    }
    return true;
}

// Reads the store's count at each call, so the answer can change while the card is up; the card's
// look changes only through setDisable.
bool PopupShopItem::isAvailable() const {
    return _item && (_item->isConsumable() || _item->getCount() <= 0);
}

void PopupShopItem::setDisable() {
    if (_button) {
        _button->setVisible(false);
        _button->setEnable(false);
    }
    // The label is made once; a repeated call would otherwise stack a second one on it.
    if (_obtainedLabel) {
        return;
    }
    const float w = Utils::getScreenAdaptSize();
    if (RefPtr<LabelBMFont> label = LabelBMFont::create("已获得", kFont, 0, TextAlignment::Center)) {
        label->setScale(Utils::getAdaptFontScale(0.65f));
        label->setPosition(Vec2(getContentSize().width / 2, 0.059896f * w));
        addChild(label, 4);
        _obtainedLabel = label.get();
    }
}

void PopupShopItem::setEarnText(const std::string& text) {
    // The button and the obtained mark hold the same spot. A button hidden by setDisable still
    // counts, as the pointer stays set.
    if (text.empty() || _button || _obtainedLabel) {
        return;
    }
    if (_earnLabel) {
        _earnLabel->setString(text);
        return;
    }
    const float w = Utils::getScreenAdaptSize();
    if (RefPtr<LabelBMFont> label = LabelBMFont::create(text, kFont, 0, TextAlignment::Center)) {
        label->setScale(Utils::getAdaptFontScale(0.65f));
        label->setPosition(Vec2(getContentSize().width / 2, 0.059896f * w));
        addChild(label, 4);
        _earnLabel = label.get();
    }
}

void PopupShopItem::playButtonClickEffect() {
    // After setDisable the button is hidden and gets no pulse.
    if (_button && _button->isVisible()) {
        _button->click(1.15f, 0.2f);
    }
}

void PopupShopItem::setPositionAndUpdateVisibility(Vec2 point) {
    setPosition(point);
    // Taken after the move, as it must reflect the new position. The content width is then used as
    // a width on the screen, which holds only while the card and its parents are unscaled.
    const Vec2 corner = convertToWorldSpace(Vec2());
    const Size size = getContentSize();
    const Rect screen = Utils::getScreenBounds();
    // Only across the screen: the panel's own slide in and out must not hide a card that a drag during
    // the slide laid out. Strictly overlapping, so a card that only touches an edge stays hidden.
    const bool onScreen = corner.x < screen.getMaxX() && corner.x + size.width > screen.getMinX();
    setVisible(onScreen);
}
