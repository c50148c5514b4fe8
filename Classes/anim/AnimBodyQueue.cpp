/*
 * Keeps a list of bodies in which index 0 is permanent and later ones are used once. step() drives
 * the current body; when it ends, a queued body is dropped, body 0 is kept, and the body now at
 * index 1 takes over.
 */
#include "anim/AnimBodyQueue.h"

#include <algorithm>

using namespace engine;

// `node` matters only on the call that creates body 0; later calls return the existing body
// without attaching again.
AnimBody* AnimBodyQueue::first(Node* node) {
    if (_anims.empty()) {
        auto body = AnimBody::create();
        body->attach(node, true);
        _anims.push_back(body);
        _cur = body.get();
    }
    return _anims.front().get();
}

AnimBody* AnimBodyQueue::makeFirstCurrent(Node* node) {
    _cur = first(node);
    return _cur;
}

AnimBody* AnimBodyQueue::append(Node* node) {
    if (_anims.empty()) {
        return nullptr;
    }
    auto body = AnimBody::create();
    body->attach(node, true);
    _anims.push_back(body);
    return body.get();
}

void AnimBodyQueue::stop() {
    if (_anims.empty()) {
        _cur = nullptr;
        return;
    }
    // Queued bodies are released here, so _cur may be left pointing at one of them until the next
    // line resets it.
    _anims.resize(1);
    _cur = _anims.front().get();
    _cur->clearAnimation();
}

bool AnimBodyQueue::step(float dt) {
    if (!_cur) {
        return false;
    }
    const bool wasRunning = _cur->isAnimating();
    bool running = _cur->Update(dt);
    // Only the step in which a body ends hands over; a body that was idle all along does not.
    if (wasRunning && !running && _anims.size() > 1) {
        if (_cur != _anims.front().get()) {
            auto it =
                std::find_if(_anims.begin(), _anims.end(), [this](const auto& b) { return b.get() == _cur; });
            if (it != _anims.end()) {
                _anims.erase(it);
            }
        }
        // With bodies 0, A and B, the end of 0 leads to A; when A ends it is erased and B moves to
        // index 1. After B only body 0 is left and nothing is current.
        if (_anims.size() > 1) {
            _cur = _anims[1].get();
            running = true;
        } else {
            _cur = nullptr;
        }
    }
    return running;
}
