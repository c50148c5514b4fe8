// PopupGameFail — the lost quest level: a breaking heart, the shop, replay and the level list.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

class AnimSprite;

class PopupGameFail : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::Fail);
    static constexpr int kTouchPriority = -10;
    enum {
        KCommandLevels = idOf(GameCommand::Levels),
        KCommandReplay = idOf(GameCommand::Replay),
        KCommandShop = idOf(GameCommand::Shop),
    };
    // The keys start on another try.
    int getKeyDefaultButtonId() const override { return KCommandReplay; }

    static engine::RefPtr<PopupGameFail> create(engine::Scene* scene, int zOrder,
                                                PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // Slides in from below; the buttons take taps 1 s later.
    void show() override;
    bool isTouchEnabledFlag() const { return _touchEnabledFlag; }
    // The heart's looping break, started as soon as the popup is in the scene.
    void startAnimation();
    AnimSprite* getHeart() const { return _heart; }

    void onEnterTransitionDidFinish() override;

    PopupGameFail() = default;

protected:
    bool isTouchAccepted() const override { return _touchEnabledFlag; }

private:
    void startHeartBreakAnimation();

    engine::Sprite* _background = nullptr;
    AnimSprite* _heart = nullptr;
    AnimSprite* _shopText = nullptr;
    bool _touchEnabledFlag = false;
    bool _animationStarted = false;
};
