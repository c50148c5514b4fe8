// PopupLevelNotice — the banner with the level's target at the start, and the cheer when it is reached.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

#include <string>

class AnimSprite;
class AnimText;

class PopupLevelNotice : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::LevelNotice);
    static constexpr int kTouchPriority = -50;
    // Notice types: the target of a level, and from 1280 on the level-complete cheer (1280 + target).
    enum { KNoticeClearAll = 0, KNoticeScore = 1, KNoticeChallenge = 2, KNoticeComplete = 1280 };
    enum { KStateCreated = 0, KStateEntering = 1, KStateShown = 2, KStateLeaving = 3, KStateGone = 4 };

    static engine::RefPtr<PopupLevelNotice> create(engine::Scene* scene, int zOrder,
                                                   PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // Sets the text and bird for the type (a score target takes the shots first, then the target
    // score) and starts the entry 0.6 s later.
    void show(int type, int targetCondition, int shots);
    void show() override { show(KNoticeClearAll, 0, 0); }
    // Leaves at once, but only while the notice is fully shown.
    void dismissWithAnimation();

    int getType() const { return _type; }
    int getState() const { return _state; }
    int getFireworksLeft() const { return _fireworksLeft; }
    bool isCompleteNotice() const { return _type >= KNoticeComplete; }
    const std::string& getText() const;
    AnimSprite* getBar() const { return _bar; }
    // The bar, once the notice is fully shown (a tap then sends it away).
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;
    AnimSprite* getBird() const { return _bird; }

    PopupLevelNotice() = default;

protected:
    // Every touch is swallowed; a tap only ever shortens a shown notice.
    void onPopupTouchBegan(engine::Vec2 worldPoint) override;
    void onPopupTouchEnded(engine::Vec2) override {}

private:
    void onScheduleEntry();
    void onScheduleEntryFinished();
    void onScheduleFirework();
    void onScheduleExit();
    float barHeight() const;
    float birdWidth() const;

    AnimSprite* _bar = nullptr;
    AnimSprite* _bird = nullptr;
    AnimText* _label = nullptr;
    engine::Vec2 _barPlace;
    engine::Vec2 _birdPlace;
    int _type = 0;
    int _state = KStateCreated;
    int _fireworksLeft = 0;
};
