// AnimBodyQueue — a widget's bodies: body 0 for its life, later bodies queued to run one after another.
#pragma once

#include "anim/AnimBody.h"

#include <vector>

// Lets a sprite play an entrance on body 0 and then settle into a looping idle motion queued behind it.
class AnimBodyQueue {
public:
    // Body 0, created on first use and attached to `node` with alpha items.
    AnimBody* first(engine::Node* node);
    bool hasBodies() const { return !_anims.empty(); }
    // Makes body 0 current (creating it first) and returns it.
    AnimBody* makeFirstCurrent(engine::Node* node);
    // A new body attached with alpha items, run after the ones before it; null before body 0 exists.
    AnimBody* append(engine::Node* node);
    // Body 0 current and cleared; queued bodies released.
    void stop();
    // Advances the current body and hands over to the next one when it has just ended.
    // Returns whether a body is still running.
    bool step(float dt);

    AnimBody* current() const { return _cur; }
    std::size_t size() const { return _anims.size(); }
    AnimBody* at(std::size_t i) const { return i < _anims.size() ? _anims[i].get() : nullptr; }

private:
    std::vector<engine::RefPtr<AnimBody>> _anims;
    AnimBody* _cur = nullptr;
};
