// PopupGuide — a level's step-by-step lesson: a text panel, a highlighted spot or an animated dragging hand.
#pragma once

#include "engine/base/Geometry.h"
#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

namespace engine {
class Sprite;
}
class AnimSprite;
class AnimText;
class BubbleGroup;
class GuideContentProfile;
class GuideProfile;

// Each step is shown on the panel; a tap on the panel, a tap on the highlighted spot, or (on a hand
// step) a drag released over the field completes it. The popup tells its listener 4096 + the step's
// action id when a step shows and 8192 + the action id when it is done (action id above 0 only): the
// game screen reads them as GameCommandFlag::GuideShown and AfterItemPanel.
class PopupGuide : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::Guide);
    static constexpr int kTouchPriority = -10;
    // The highlight circle's button id, and the id that completes the step.
    static constexpr int kCommandShown = idOf(GameCommandFlag::GuideShown);
    static constexpr int kCommandDone = idOf(GameCommandFlag::AfterItemPanel);
    static constexpr int kCircleId = kCommandDone;
    // The pressed index while the player drags on a hand step.
    static constexpr int kPressedDragging = 999;
    // The step type taught with the dragging hand.
    static constexpr int kStepTypeHand = 5;
    // The panel's key among the popup's focus targets (its buttons are keyed by their place).
    static constexpr int kPanelKey = 1000;
    // The highlight circle is drawn this much larger than its picture.
    static constexpr float kCircleScale = 1.8f;
    // The HUD bar along the top of the screen, in screen widths: a moved card stays under it.
    static constexpr float kHudBarHeight = 0.1f;
    // Half a bubble, in screen widths: the spot a step points at.
    static constexpr float kPointedRadius = 0.045f;
    // How far the keys' focus corners reach beyond what they ring (their stand-off and breath).
    static constexpr float kRingStandOff = 8.0f;
    // The drag lesson's line for a player on a keyboard or a pad.
    static constexpr const char* kKeysHint = "方向键 ←→ 瞄准，空格或 A 键发射";

    // `group` turns grid-based step positions into screen points (may be null: raw positions then).
    static engine::RefPtr<PopupGuide> create(engine::Scene* scene, int zOrder, PopupEventDelegate* listener,
                                             BubbleGroup* group);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener, BubbleGroup* group);

    // Starts over at the profile's first step.
    void setGuideProfile(GuideProfile* profile);
    GuideProfile* getGuideProfile() const { return _profile.get(); }
    // The step shown (or about to be shown); null without a profile or past its steps.
    GuideContentProfile* getCurGuideContent() const { return _content.get(); }
    int getCurStepIndex() const { return _step; }
    // Whether a step is on show (taps count only from then on).
    bool isStepShown() const { return _stepShown; }

    // Pauses the game when the guide asks to, slides the panel in and shows the current step 0.6 s later.
    void show() override;
    // Shows step `index`; an index outside the steps does nothing.
    void showGuide(int index);
    // Moves to the next step; false when none is left.
    bool advanceGuide();
    // 8192 completes the current step; any other id does nothing.
    void clickItem(int id) override;

    // A fraction between 0 and 1 of the screen's width (horizontal) or height; a negative value counts
    // from the far edge; anything else is used as it is.
    float mapGuideCoorToScreen(float v, bool horizontal) const;
    // The current step's action position on the screen.
    engine::Vec2 getActionPoint() const;

    AnimSprite* getPanel() const { return _panel; }
    AnimText* getLabel() const { return _label; }
    AnimSprite* getInfoIcon() const { return _infoIcon; }
    AnimSprite* getNextMark() const { return _nextMark; }
    AnimButton* getCircle() const { return _circle; }
    AnimSprite* getPointer() const { return _pointer; }
    AnimSprite* getHand() const { return _hand; }
    AnimSprite* getHandCircle() const { return _handCircle; }
    AnimSprite* getArrow(int i) const { return i == 0 ? _arrows[0] : _arrows[1]; }
    bool isHandDown() const { return _handDown; }
    bool isPlayerDragging() const { return _playerDragging; }
    // Where the hand presses and releases in its demonstration.
    engine::Vec2 getHandHome() const;
    // What a tap step marks round the screen point `p` and the card must leave in sight: the bubble there
    // and the pointer bobbing on it.
    engine::Rect getPointedSpot(engine::Vec2 p) const;
    // The highlight circle round `p` as drawn, with the keys' focus ring round it: it must keep off the
    // card's words.
    engine::Rect getRingBox(engine::Vec2 p) const;
    // The card's words, with the card centred at height panelY.
    engine::Rect getTextBoxAt(float panelY) const;
    // The panel's height on screen for the current step: the level's place for it, moved off the spot
    // the step marks when it would cover it.
    float getPanelY() const;
    // Whether the player is on the keys (the input policy says so each step): the drag lesson then
    // tells the keys as well.
    void setKeysPlayer(bool keys);
    bool isKeysPlayer() const { return _keysPlayer; }
    // The current step's text as the label shows it.
    std::string getStepText() const;

    // The panel (a tap on it completes any step) and the highlighted spot when it is shown.
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void update(float dt) override;

    PopupGuide() = default;

protected:
    bool isTouchAccepted() const override { return _stepShown; }

private:
    void placePanel();
    void clearStepVisuals();
    void createHandItems();
    void removeHandItems();
    void onScheduleHandPress();
    void onScheduleHandDrag();
    void onScheduleHandRelease();

    engine::RefPtr<GuideProfile> _profile;
    engine::RefPtr<GuideContentProfile> _content;
    engine::RefPtr<BubbleGroup> _group;
    int _step = 0;
    bool _stepShown = false;
    bool _keysPlayer = false;

    AnimSprite* _panel = nullptr;
    AnimText* _label = nullptr;
    AnimSprite* _infoIcon = nullptr;
    engine::Sprite* _infoSocket = nullptr;
    AnimSprite* _nextMark = nullptr;
    engine::Vec2 _nextMarkPlace;
    AnimButton* _circle = nullptr;
    AnimSprite* _pointer = nullptr;
    AnimSprite* _arrows[2] = {nullptr, nullptr};
    AnimSprite* _hand = nullptr;
    AnimSprite* _handCircle = nullptr;

    bool _handDown = false;
    bool _playerDragging = false;
};
