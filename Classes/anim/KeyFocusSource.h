// KeyFocusSource — what a touch layer offers a keyboard or gamepad player: the places a key press can tap.
#pragma once

#include "engine/base/Geometry.h"

#include <optional>
#include <vector>

namespace engine {
class Node;
}
class AnimButton;

// The four ways the arrows, the d-pad and the stick move the focus.
enum class KeyDirection { Left, Right, Up, Down };

// One place the focus can stand on: drawn round `rect`, pressed with a tap at `point` (both in world
// design units). `key` tells it apart from the source's other targets from one frame to the next.
struct KeyFocusTarget {
    engine::Rect rect;
    engine::Vec2 point;
    int key = 0;
    // Where the focus lands when the source comes to the top (a question's Cancel, a result's next step).
    bool preferred = false;
};

// Implemented by the layers that take touches and have something to press. The focus walks the touch
// handlers in the order a finger reaches them and offers the targets of each until one is modal.
class KeyFocusSource {
public:
    virtual ~KeyFocusSource() = default;

    // The targets a tap would reach right now (none while the layer ignores touches).
    virtual void collectKeyTargets(std::vector<KeyFocusTarget>& out) const = 0;
    // Whether the layer takes every touch, so nothing after it can be pressed (a popup, shown or not).
    virtual bool isKeyModal() const { return false; }
    // A direction pressed on one of the layer's own targets, before the focus looks for the nearest one
    // that way: the layer may take it (a grid turns its page at its edge cell). True when it did.
    virtual bool onKeyMove(KeyDirection direction, int focusedKey) {
        (void)direction;
        (void)focusedKey;
        return false;
    }
    // A direction with no target that way: the layer may use it (turn a page, scroll a strip). True when
    // it did.
    virtual bool onKeyEdge(KeyDirection direction) {
        (void)direction;
        return false;
    }
    // Page Up / Page Down and the shoulder buttons: -1 back, +1 on. True when the layer used it.
    virtual bool onKeyPage(int step) {
        (void)step;
        return false;
    }
    // Escape on a desktop: where a tap closes this layer or takes it back one screen (its close or
    // cancel button), in world design units; none when it has no such button to press now.
    virtual std::optional<engine::Vec2> getKeyClosePoint() const { return std::nullopt; }

    // Whether the node and every parent up to the scene are shown.
    static bool isShownInWorld(const engine::Node* node);
    // The node's content rectangle in world design units.
    static engine::Rect worldRectOf(const engine::Node* node);
    // Where a finger presses the button (the middle of its hit area), when it is shown and enabled.
    static std::optional<engine::Vec2> tapPointOf(const AnimButton* button);
    // The shown, enabled buttons of a list as targets keyed by their place in it; `preferredId` marks the
    // button with that id.
    static void appendButtons(const std::vector<AnimButton*>& buttons, std::vector<KeyFocusTarget>& out,
                              int preferredId = -1);
};
