// PopupLayer — what every popup shares: its scene, listener, buttons, touch rule, atlases and leaving.
#pragma once

#include "anim/AnimButton.h"
#include "anim/KeyFocusSource.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "popups/PopupEventDelegate.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
class Sprite;
} // namespace engine

// A popup is a full-window layer that adds itself to its scene under a fixed tag, hidden, and from
// then on claims and swallows every touch at its fixed priority, shown or not, so nothing underneath
// reacts. A touch that begins on a button presses it; ending on the same button clicks it. For the keys
// the popup's shown buttons are the targets, and nothing under it can be focused.
class PopupLayer : public engine::Layer, public KeyFocusSource {
public:
    engine::Scene* getScene() const { return _scene; }
    int getPopupZOrder() const { return _popupZOrder; }
    PopupEventDelegate* getListener() const { return _listener; }
    // A listener that goes away before its popup clears itself here.
    void setListener(PopupEventDelegate* listener) { _listener = listener; }

    // Makes the popup visible and plays its entry effect (the usual one: a back-out swell from half size).
    virtual void show();
    // A quick shrink, then dismiss() 0.2 s later.
    virtual void dismissWithEffect();
    // Tells the listener (where the popup's rule says so) and leaves the scene; only the first call counts.
    virtual void dismiss();
    bool isDismissed() const { return _dismissed; }

    // What a click on the button `id` does; by default the id goes to the listener as a menu command.
    virtual void clickItem(int id);
    // The button with that id, or null.
    AnimButton* getButtonById(int id) const;
    // The press effect of that button.
    virtual void touchItem(int id);
    // Index in the button list of the button under a world point, the later button winning; -1 none.
    int buttonHitTest(engine::Vec2 worldPoint) const;
    // The button list in hit-test order.
    std::vector<AnimButton*> getButtons() const;
    // The index of the button pressed by the current touch, -1 when none.
    int getPressedIndex() const { return _pressedIndex; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void onExit() override;
    ~PopupLayer() override;

    // The buttons while the popup is shown and takes touches (none while it slides in or leaves).
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;
    bool isKeyModal() const override { return true; }
    // The close button's, for a popup that has one (getKeyCloseButtonId), while it takes keys.
    std::optional<engine::Vec2> getKeyClosePoint() const override;

protected:
    // First half of building: the window-sized layer, its atlases and its touch priority.
    bool initPopup(engine::Scene* scene, int zOrder, int priority, PopupEventDelegate* listener,
                   const std::vector<std::string>& atlases);
    // Last step of building: joins the scene at the caller's z order with the popup's tag, hidden.
    void attachToScene(int tag);

    // A button showing a sprite of `frame` at `position` (in `parent`, this layer when null), appended
    // to the button list. Null (logged) when the frame is missing.
    AnimButton* createButton(int id, const std::string& frame, engine::Vec2 position, int z,
                             engine::Node* parent = nullptr);
    // Puts an already built button at the end of the list (it must be in the popup's tree).
    void appendButton(AnimButton* button);
    void removeButtonFromList(AnimButton* button);
    // A sprite of `frame` added to `parent` (this layer when null); null (logged) when the frame is missing.
    engine::Sprite* addSprite(const std::string& frame, engine::Vec2 position, int z,
                              engine::Node* parent = nullptr);

    // Whether touches do anything right now (they are swallowed either way).
    virtual bool isTouchAccepted() const { return true; }
    // Whether the keys have anything to press now: shown, not leaving, taking touches.
    bool isReadyForKeys() const;
    // The button the keys start on, -1 for the first one.
    virtual int getKeyDefaultButtonId() const { return -1; }
    // The button that closes the popup (its ✕), which Escape presses on a desktop; -1 when it has none.
    virtual int getKeyCloseButtonId() const { return -1; }
    // Touch begin on an accepted popup: by default presses the button under the point.
    virtual void onPopupTouchBegan(engine::Vec2 worldPoint);
    // Touch end on an accepted popup: by default clicks the pressed button when still over it.
    virtual void onPopupTouchEnded(engine::Vec2 worldPoint);
    // Called by dismiss() before the popup leaves; by default tells the listener.
    virtual void reportDismiss();

    // The screen centre and width in design units; every layout is measured from them.
    engine::Vec2 screenCentre() const;
    float screenWidth() const;
    float screenHeight() const;
    // The pictures are drawn for a 480-wide screen; wider screens (768 on 3:4 tablets) show them larger
    // so they keep their place in a layout measured in screen widths. Sprites, buttons and their hit
    // areas made here take it; offsets inside a scaled picture are divided by it.
    float artScale() const;

    engine::Scene* _scene = nullptr;
    int _popupZOrder = 0;
    PopupEventDelegate* _listener = nullptr;
    std::vector<engine::RefPtr<AnimButton>> _buttons;
    int _pressedIndex = -1;
    bool _dismissed = false;

private:
    void releaseAtlases();
    std::vector<std::string> _atlases;
    bool _atlasesReleased = false;
};
