// GameUIPowerItemPanel — the fan of item buttons that opens from the arrow in the bottom-right corner.
#pragma once

#include "anim/AnimButton.h"
#include "anim/AnimSprite.h"
#include "data/PowerItemInfo.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "rules/GameIds.h"

#include <array>
#include <vector>

// A node, not a layer: the HUD hands it touches before its own buttons, so the panel and the HUD never
// compete for one touch at the dispatcher.
class GameUIPowerItemPanel : public engine::Node {
public:
    static constexpr int kSlotCount = 3;
    // The arrow button's command: open or shut the fan.
    static constexpr int kCommandToggle = idOf(GameCommand::ExpandItems);
    // Item button ids are this | item type; the game screen reads them as "use that item".
    static constexpr int kCommandUseItem = idOf(GameCommandFlag::UseItem);

    static engine::RefPtr<GameUIPowerItemPanel> create();
    bool init() override;
    ~GameUIPowerItemPanel() override;

    // Shows `info` in the slot (0..2): its icon, its id and its owned count; null leaves the slot as is.
    void setPowerItem(int slot, PowerItemInfo* info);
    // Refreshes the badge of the slot that shows this item type (99 when counts are unlimited).
    void refreshPowerItemUI(int itemType);
    // "n" on the badge, or "+" when nothing is left to use.
    void refreshPowerItemCount(int slot, int n);
    // An unlimited level: every badge shows 99 from now on.
    void setPowerItemCountUnlimited();
    bool isCountUnlimited() const { return _unlimitedCounts; }
    // Opens (fans the items out) or shuts the panel, sliding when `animate`.
    void showHidePanel(bool open, bool animate);
    bool isShown() const { return _shown; }
    // Slot showing that item type, or -1.
    int getItemIdxByType(int itemType) const;
    // kCommandToggle toggles; an item id goes to the game screen and, when used, shuts the panel.
    void clickItem(int id);

    // True when the touch lands on one of the panel's buttons (and presses it); the HUD then sends the
    // end of the same touch to handleTouchEnd.
    bool handleTouchBegin(engine::Touch* touch);
    void handleTouchEnd(engine::Touch* touch);

    AnimButton* getArrowButton() const { return _arrowButton.get(); }
    AnimButton* getItemButton(int slot) const;
    AnimSprite* getCountBadge(int slot) const;
    engine::LabelBMFont* getCountLabel(int slot) const;
    PowerItemInfo* getItem(int slot) const;
    engine::Vec2 getOpenPosition(int slot) const;
    // Touch area in world space: the whole fan when open, the arrow button when shut.
    engine::Rect getTouchArea() const;

    void onEnter() override;
    void onExit() override;

    GameUIPowerItemPanel() = default;

private:
    void loadAtlas();
    void releaseAtlas();
    void showBadgeCount(int slot);
    void hideAllItems();

    bool _shown = false;
    bool _unlimitedCounts = false;
    bool _atlasLoaded = false;
    engine::RefPtr<engine::Sprite> _background;
    engine::RefPtr<AnimButton> _arrowButton;
    engine::RefPtr<AnimSprite> _arrow;
    std::array<engine::RefPtr<AnimButton>, kSlotCount> _itemButtons;
    std::array<engine::RefPtr<AnimSprite>, kSlotCount> _countBadges;
    std::array<engine::RefPtr<engine::LabelBMFont>, kSlotCount> _countLabels;
    std::array<engine::RefPtr<PowerItemInfo>, kSlotCount> _items;
    std::array<engine::Vec2, kSlotCount> _openPositions;
    std::array<engine::Vec2, kSlotCount> _badgePositions;
    std::vector<AnimButton*> _buttons;
    int _touchedButton = -1;
    engine::Size _openSize;
    engine::Size _closedSize;
    engine::Vec2 _centre;
};
