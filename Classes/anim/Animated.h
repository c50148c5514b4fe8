// Animated — what the animated widgets (AnimSprite, AnimText) share over their engine node: a queue of
// animation bodies that plays on the node's per-frame update, and removal after a delay.
#pragma once

#include "anim/AnimBodyQueue.h"

#include <cstddef>

template <class NodeType> class Animated : public NodeType {
public:
    // Body 0 made current and the per-frame update restarted; start channels on what it returns.
    AnimBody* playAnim() {
        AnimBody* body = _anims.makeFirstCurrent(this);
        this->scheduleUpdate();
        return body;
    }
    // Body 0 (created on first use) without restarting the update.
    AnimBody* getAnim() { return _anims.makeFirstCurrent(this); }
    // A body queued behind the current ones; null until playAnim or getAnim made body 0.
    AnimBody* attachAnim() { return _anims.append(this); }
    // Stops the update, clears body 0 and drops every queued body.
    void stopAnim() {
        this->unscheduleUpdate();
        _anims.stop();
    }
    AnimBody* getCurrentAnim() const { return _anims.current(); }
    std::size_t getAnimCount() const { return _anims.size(); }

    // Hides the widget and removes it from its parent after `seconds`; a later call replaces an earlier.
    void destroyAfterDelay(float seconds) {
        static constexpr const char* kDestroyTimer = "destroyAfterDelay";
        this->unschedule(kDestroyTimer);
        this->scheduleOnce(
            kDestroyTimer,
            [this](float) {
                this->setVisible(false);
                // May be the last reference: nothing of this widget is touched afterwards.
                this->removeFromParent(true);
            },
            seconds);
    }

protected:
    AnimBodyQueue _anims;
};
