// PopupLoginAward — the daily login gift: the gift of today's streak day and the button that takes it.
#pragma once

#include "popups/PopupEventDelegate.h"
#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

#include <utility>
#include <vector>

class AnimSprite;
namespace engine {
class LabelBMFont;
}

// Taking opens the award card over it with the day's items; once the card has been accepted the day is
// marked as taken, and when the card has gone the gift closes too. A day already taken (in an earlier
// streak) only gets a notice.
class PopupLoginAward : public PopupLayer, public PopupEventDelegate {
public:
    static constexpr int kTag = idOf(PopupTag::LoginAward);
    static constexpr int kTouchPriority = -30;
    static constexpr int kButtonTake = 105;
    static constexpr int kAwardZOrder = 60;
    // Streak days 0 to 4 have a gift; later days have none.
    static constexpr int kGiftDays = 5;

    struct LoginGift {
        const char* frame;
        const char* title;
        int type;
        int count;
    };
    // The gift of a streak day, or null for a day without one.
    static const LoginGift* getLoginGift(int day);
    // Where the highlight marks the day on the board, in screen widths from the popup centre.
    static engine::Vec2 getHighlightOffset(int day);

    // Null (logged) when today's streak day has no gift.
    static engine::RefPtr<PopupLoginAward> create(engine::Scene* scene, int zOrder,
                                                  PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // 105 takes the gift (once); other ids do nothing.
    void clickItem(int id) override;
    // The award card's acceptance: the day is taken.
    int onPopupEventMenuCommand(engine::Node* layer, int command) override;
    // The award card has gone: the gift closes too. Other popups' closings are ignored.
    void onPopupEventDismiss(engine::Node* layer) override;
    void onExit() override;

    int getDay() const { return _day; }
    bool isTaken() const { return _taken; }
    AnimSprite* getGiftSprite() const { return _gift; }
    AnimSprite* getHighlight() const { return _highlight; }
    engine::LabelBMFont* getTitleLabel() const { return _title; }

    PopupLoginAward() = default;

private:
    std::vector<std::pair<int, int>> dayAwards() const;
    // Marks the streak day's gift as taken, on disk; false (and the mark left off) when the disk did not
    // take it.
    static bool markDayTaken(int day);

    int _day = 0;
    bool _taken = false;
    AnimSprite* _gift = nullptr;
    AnimSprite* _highlight = nullptr;
    engine::LabelBMFont* _title = nullptr;
};
