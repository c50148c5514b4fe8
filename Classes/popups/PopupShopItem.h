// PopupShopItem — one card of the shop's strip: an item's name, icon, description and how to get it.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

#include <string>

class AnimButton;
class AnimSprite;
class AnimText;
class PopupShop;
class PowerItemInfo;
namespace engine {
class LabelBMFont;
}

// The card is anchored at the middle of its bottom edge; everything on it is placed from that point.
class PopupShopItem : public engine::Node {
public:
    // `item` is the store's item, not owned (the store outlives every screen).
    static engine::RefPtr<PopupShopItem> create(PopupShop* shop, engine::Size cardSize, PowerItemInfo* item);
    bool init(PopupShop* shop, engine::Size cardSize, PowerItemInfo* item);

    PowerItemInfo* getInfo() const { return _item; }
    PopupShop* getShop() const { return _shop; }
    // Consumables always are; a feature item only while the player has none.
    bool isAvailable() const;
    // The free button goes and "已获得" (obtained) takes its place.
    void setDisable();
    // The free button's press pulse.
    void playButtonClickEffect();
    // How the player earns this item ("通过2-3关获得"), shown where a feature item has its free button;
    // an empty text shows nothing.
    void setEarnText(const std::string& text);
    // Null until setEarnText.
    engine::LabelBMFont* getEarnLabel() const { return _earnLabel; }
    // Moves the card and shows it only while some of it is on the screen.
    void setPositionAndUpdateVisibility(engine::Vec2 point);

    AnimText* getNameLabel() const { return _nameLabel; }
    AnimSprite* getIcon() const { return _icon; }
    engine::LabelBMFont* getDespLabel() const { return _despLabel; }
    // Null for the items that are not given away.
    AnimButton* getButton() const { return _button; }
    // Null until setDisable.
    engine::LabelBMFont* getObtainedLabel() const { return _obtainedLabel; }

    PopupShopItem() = default;

private:
    PopupShop* _shop = nullptr;
    PowerItemInfo* _item = nullptr;
    AnimText* _nameLabel = nullptr;
    AnimSprite* _icon = nullptr;
    engine::LabelBMFont* _despLabel = nullptr;
    AnimButton* _button = nullptr;
    engine::LabelBMFont* _obtainedLabel = nullptr;
    engine::LabelBMFont* _earnLabel = nullptr;
};
