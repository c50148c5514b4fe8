// PopupShop — the item shop panel: six power items in a strip that scrolls sideways, and how to get them.
#pragma once

#include "popups/PopupEventDelegate.h"
#include "popups/PopupLayer.h"
#include "rules/GameIds.h"
#include "screens/ScrollGridLayout.h"

#include <string>
#include <vector>

class PopupShopItem;

// It slides up from below the screen. Tapping a free feature item's card tells how it is earned; the
// close button takes the panel down again. The listener only hears of its closing.
class PopupShop : public PopupLayer, public ScrollGridLayoutDelegate, public PopupEventDelegate {
public:
    static constexpr int kTag = idOf(PopupTag::Shop);
    static constexpr int kTouchPriority = -20;
    // The strip is served just before the panel (priority -21), so drags on the cards reach it.
    static constexpr int kStripTouchPriority = 21;
    static constexpr int kButtonClose = 1;
    // 2304 + item type: how the drum and the refraction aim are earned.
    static constexpr int KCommandFreeDrum = 2305;
    static constexpr int KCommandFreeAdvanceAim = 2312;

    // The items shown, in order.
    static const std::vector<int>& getShopItemTypes();

    static engine::RefPtr<PopupShop> create(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // Visible and sliding up into place.
    void show() override;
    // Slides back below the screen in 0.2 s, then dismiss() 0.3 s after the start.
    void dismissWithAnimation();
    // 1 closes; 2305 and 2312 tell how the item is earned; everything else does nothing.
    void clickItem(int command) override;
    // One card per shop item in the strip, then the strip is laid out.
    void populateShopItem();
    // Opens on the card of item `type` (one the player has none of): the strip stands with that card in
    // the middle, and the card says which level earns the item. Call before show().
    void focusItem(int type);
    // "通过S-L关获得": the first quest level, in order, not yet completed whose first win gives the item,
    // else the first completed one whose wins still give it; empty when no level gives it.
    static std::string getEarnText(int type);

    void onGridLayoutUpdated(ScrollGridLayout* layer, const std::vector<engine::Vec2>& centres) override;
    void onGridItemClicked(ScrollGridLayout* layer, int index) override;

    ScrollGridLayout* getStrip() const { return _strip; }
    engine::Sprite* getBackground() const { return _background; }
    const std::vector<engine::RefPtr<PopupShopItem>>& getItems() const { return _items; }
    engine::Size getCardSize() const { return _cardSize; }
    void onExit() override;

    PopupShop() = default;

protected:
    int getKeyCloseButtonId() const override { return kButtonClose; }
    // Until it is shown (and once it is leaving) its touches are swallowed but do nothing.
    bool isTouchAccepted() const override { return isVisible() && !isClosing(); }

private:
    // Where the panel's bottom goes to be just out of sight below the screen.
    float hiddenY() const;
    bool isClosing() const { return _dismissed || isScheduled("dismiss"); }

    engine::Sprite* _background = nullptr;
    ScrollGridLayout* _strip = nullptr;
    std::vector<engine::RefPtr<PopupShopItem>> _items;
    engine::Size _cardSize;
};
