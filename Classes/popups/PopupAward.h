// PopupAward — the award card: one awarded power item with its picture, count, name and description.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace engine {
class LabelBMFont;
}

// Every pair of the list is awarded, but the card has room for the first one only. Accepting saves the
// whole list to the stock and tells the listener with the button's id as a menu command (before the
// card closes), then the card shrinks away 1 s later and reports its closing.
class PopupAward : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::Award);
    static constexpr int kTouchPriority = -110;
    static constexpr int kButtonAccept = 105;
    static constexpr int kRayCount = 8;

    using AwardList = std::vector<std::pair<int, int>>;

    static engine::RefPtr<PopupAward> create(engine::Scene* scene, int zOrder, const AwardList& awards,
                                             PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, const AwardList& awards, PopupEventDelegate* listener);

    // Lets the win popup open award cards (called once at start-up, where the screens register).
    static void registerAwardOpener();

    // The rays start turning, then the usual swell.
    void show() override;
    // Any id accepts; only the first click counts.
    void clickItem(int id) override;

    // Asked before the items are given: false keeps them back (the card stays, its button can be pressed
    // again). The login gift marks its day here, so a day whose mark the disk did not take gives nothing.
    void setGiveCheck(std::function<bool()> check) { _giveCheck = std::move(check); }

    const AwardList& getAwards() const { return _awards; }
    bool isAccepted() const { return _accepted; }
    // Items stored already (a win keeps its awards with its record): accepting only closes the card.
    void setAlreadyStored(bool stored) { _alreadyStored = stored; }
    engine::Sprite* getRay(int i) const { return i >= 0 && i < kRayCount ? _rays[i] : nullptr; }
    engine::Sprite* getIcon() const { return _icon; }
    // Null for a non-consumable item, which has no count.
    engine::LabelBMFont* getCountLabel() const { return _countLabel; }
    engine::LabelBMFont* getNameLabel() const { return _nameLabel; }
    engine::LabelBMFont* getDespLabel() const { return _despLabel; }

    PopupAward() = default;

private:
    void buildFirstAward(engine::Vec2 c, float w);

    AwardList _awards;
    std::array<engine::Sprite*, kRayCount> _rays{};
    engine::Sprite* _icon = nullptr;
    engine::LabelBMFont* _countLabel = nullptr;
    engine::LabelBMFont* _nameLabel = nullptr;
    engine::LabelBMFont* _despLabel = nullptr;
    bool _accepted = false;
    std::function<bool()> _giveCheck;
    bool _alreadyStored = false;
};
