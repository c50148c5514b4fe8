// KeyFocus — menus and popups for a keyboard or gamepad player: one focused button on whatever takes
// touches on top, moved by direction keys and pressed with the tap a finger would make.
#pragma once

#include "anim/KeyFocusSource.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <optional>
#include <utility>
#include <vector>

namespace engine {
class Scene;
}
class KeyFocusRing;

// The focus lives on the running scene. Each step it looks at the touch handlers in the order a finger
// reaches them and takes the targets of every KeyFocusSource up to the first modal one (a popup), so it
// always stands where a tap would land first. It is shown from the first key or pad press and hidden
// again as soon as the mouse or a finger is used; pressing taps through the touch dispatcher, so every
// rule the game has for fingers (a popup not ready yet, a grid still gliding, the click sound) applies.
class KeyFocus {
public:
    // The touch id of a key's tap, apart from the mouse (0) and the fingers.
    static constexpr int kKeyTouchId = 0x20000;
    // Scene z of the ring: over every popup and the message box.
    static constexpr int kRingZ = 100000;
    // A candidate must lie at least this far along the direction (design units).
    static constexpr float kMinStep = 1.0f;
    // How much a sideways offset counts against a candidate, compared with its distance ahead.
    static constexpr float kSidewaysWeight = 2.0f;

    KeyFocus();
    ~KeyFocus();
    KeyFocus(const KeyFocus&) = delete;
    KeyFocus& operator=(const KeyFocus&) = delete;

    // A direction key: the first press only shows the focus; later ones move it to the nearest target
    // that way, or let the layer use the direction (turn its page) when nothing lies that way.
    void move(KeyDirection direction);
    // Enter, Space or A: taps the focused target (the default one when the focus was not shown yet).
    void press();
    // Page keys and shoulder buttons: the first layer that pages (a grid) turns by `step`.
    void page(int step);
    // Escape on a desktop: taps the close or back button of the layer on top (the first one a finger
    // reaches that has one, above the first popup); false, with nothing done, when there is none.
    bool close();
    // Any other key or pad press: the player is on the keys now, so the focus shows.
    void show();
    // The mouse or a finger was used: the focus hides until the next key.
    void hide();
    bool isShown() const { return _shown; }
    // Follows the running scene (new popups, moving buttons); the host calls it after every step.
    void update();

    // The focused target, when there is one on screen.
    std::optional<KeyFocusTarget> getFocused() const;
    KeyFocusRing* getRing() const { return _ring.get(); }

    // The index of the rectangle the focus should go to from `from` in `direction`, or -1: candidates
    // must lie ahead within 45 degrees (gaps measured edge to edge); the nearest ahead wins, a sideways
    // offset counting double; ties go to the earlier rectangle. World coordinates, y up.
    static int chooseInDirection(const engine::Rect& from, KeyDirection direction,
                                 const std::vector<engine::Rect>& rects);
    // A finger's tap at a world point (down and up), through the touch dispatcher.
    static void tapAt(engine::Vec2 point);

private:
    struct Entry {
        KeyFocusSource* source = nullptr;
        KeyFocusTarget target;
    };
    // The targets on top now, and every live source (covered ones too).
    std::vector<Entry> collect(std::vector<KeyFocusSource*>& live) const;
    // The running scene's key sources in the order a finger reaches them; none while the screen changes.
    std::vector<KeyFocusSource*> sourcesInTouchOrder() const;
    // Brings the focus up to date; returns the targets on top.
    std::vector<Entry> refresh();
    int findFocused(const std::vector<Entry>& entries) const;
    // The target nearest to where the focus last stood, among `source`'s (any source's when null).
    int nearestToLast(const std::vector<Entry>& entries, const KeyFocusSource* source) const;
    void focusOn(const Entry& e);
    // After a layer turned its page or scrolled: the target that has come where the focus stood.
    void followTurn();
    void placeRing(const std::vector<Entry>& entries);

    bool _shown = false;
    engine::Scene* _scene = nullptr;
    KeyFocusSource* _source = nullptr;
    int _key = 0;
    engine::Rect _lastRect;
    bool _hasLast = false;
    // Where the focus stood on layers now covered by a popup, to come back there when it closes.
    std::vector<std::pair<KeyFocusSource*, int>> _remembered;
    engine::RefPtr<KeyFocusRing> _ring;
    bool _ringPlaced = false;
};
