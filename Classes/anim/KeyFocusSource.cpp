/*
 * Turns a layer's buttons into focus targets: appendButtons takes each button's press point from
 * tapPointOf, which relies on isShownInWorld, and leaves out a button that has no point.
 */
#include "anim/KeyFocusSource.h"

#include "anim/AnimButton.h"
#include "engine/scene/Node.h"

using namespace engine;

bool KeyFocusSource::isShownInWorld(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    // A null node skips the loop, so it must be turned down here.
    return node != nullptr;
}

Rect KeyFocusSource::worldRectOf(const Node* node) {
    if (!node) {
        return Rect();
    }
    const Size s = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

std::optional<Vec2> KeyFocusSource::tapPointOf(const AnimButton* b) {
    if (!b || !b->isEnable() || !isShownInWorld(b)) {
        return std::nullopt;
    }
    const Rect hit = b->getHitRect();
    if (hit.size.width <= 0 || hit.size.height <= 0) {
        return std::nullopt;
    }
    return Vec2(hit.getMidX(), hit.getMidY());
}

void KeyFocusSource::appendButtons(const std::vector<AnimButton*>& buttons, std::vector<KeyFocusTarget>& out,
                                   int preferredId) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        AnimButton* b = buttons[i];
        const std::optional<Vec2> point = tapPointOf(b);
        if (!point) {
            continue;
        }
        KeyFocusTarget t;
        // The ring goes round what the player sees; the tap lands where a finger on it would.
        t.rect = b->getContent() ? worldRectOf(b->getContent()) : b->getHitRect();
        t.point = *point;
        // The index in `buttons`, not in `out`: with button 1 hidden, buttons 0 and 2 still get
        // keys 0 and 2.
        t.key = static_cast<int>(i);
        // A negative preferredId, such as the default -1, marks nothing, even a button whose id
        // equals it.
        t.preferred = preferredId >= 0 && b->getId() == preferredId;
        out.push_back(t);
    }
}
