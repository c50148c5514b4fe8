// PopupGamePause — the paused game's popup: resume, replay, settings, the shop and the way out.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

class AnimSprite;

class PopupGamePause : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::Pause);
    static constexpr int kTouchPriority = -10;
    // Menu commands of its buttons (the game screen reads them).
    enum {
        KCommandHome = idOf(GameCommand::Home),
        KCommandLevels = idOf(GameCommand::Levels),
        KCommandReplay = idOf(GameCommand::Replay),
        KCommandSetting = idOf(GameCommand::Settings),
        KCommandResume = idOf(GameCommand::Resume),
        KCommandShop = idOf(GameCommand::Shop),
    };
    // The keys start on resume: a pause is most often left the way it came.
    int getKeyDefaultButtonId() const override { return KCommandResume; }

    static engine::RefPtr<PopupGamePause> create(engine::Scene* scene, int zOrder,
                                                 PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // The level being played; kept for the listener, not shown.
    void setupLevel(int mainLevel, int subLevel);
    int getMainLevel() const { return _mainLevel; }
    int getSubLevel() const { return _subLevel; }

    // Pulses the pig and the shop caption and slides the popup up from below.
    void show() override;
    // Slides down out of sight, then dismiss() 0.3 s later.
    void dismissWithAnimation();
    // Sends the id to the listener; an accepted resume closes the popup.
    void clickItem(int id) override;
    // While hidden (the game hides it under the settings and the shop) it leaves touches to the popup
    // shown over it, which shares its priority.
    bool onTouchBegan(engine::Touch* touch) override;
    // Hidden behind the settings or the shop it takes no touches, so the keys go on to those.
    bool isKeyModal() const override { return isVisible(); }

    PopupGamePause() = default;

private:
    engine::Sprite* _background = nullptr;
    AnimSprite* _pig = nullptr;
    AnimSprite* _shopText = nullptr;
    int _mainLevel = -1;
    int _subLevel = -1;
};
