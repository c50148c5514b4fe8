// TransitionCrossFade — drives its own clock with a per-frame update and hands over to the incoming scene.
#include "engine/scene/TransitionCrossFade.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<TransitionCrossFade> TransitionCrossFade::create(float duration, Scene* in) {
    if (!in) {
        return nullptr;
    }
    auto t = createNode<TransitionCrossFade>();
    if (!t) {
        return nullptr;
    }
    t->_duration = std::max(duration, 0.0f);
    t->_in = in;
    t->_out = Stage::get()->getRunningScene();
    if (t->_out.get() == in) {
        t->_out = nullptr;
    }
    return t;
}

float TransitionCrossFade::getProgress() const {
    return _duration > 0 ? std::clamp(_elapsed / _duration, 0.0f, 1.0f) : 1.0f;
}

void TransitionCrossFade::onEnter() {
    Scene::onEnter();
    // Touches wait until the new screen is fully in.
    Stage::get()->getTouchDispatcher()->setDispatchEvents(false);
    if (_out) {
        _out->onExitTransitionDidStart();
    }
    _in->onEnter();
    _elapsed = 0;
    schedule(
        "transition",
        [this](float dt) {
            _elapsed += dt;
            if (_elapsed >= _duration) {
                finish();
            }
        },
        0);
}

void TransitionCrossFade::finish() {
    if (_finished) {
        return;
    }
    _finished = true;
    unschedule("transition");
    Stage::get()->replaceScene(_in);
}

void TransitionCrossFade::onExit() {
    Scene::onExit();
    Stage::get()->getTouchDispatcher()->setDispatchEvents(true);
    if (_out) {
        _out->onExit();
        _out->cleanup();
        _out = nullptr;
    }
    // A fade cut short by another scene change throws the incoming scene away: it never fully arrived.
    if (_finished) {
        _in->onEnterTransitionDidFinish();
    }
}

void TransitionCrossFade::cleanup() {
    Scene::cleanup();
    _out = nullptr;
}

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (_out) {
        _out->visit(renderer, parentToWorld);
    }
    float alpha = std::round(getProgress() * 255.0f);
    if (_in) {
        renderer.drawFaded(static_cast<std::uint8_t>(alpha), [&] { _in->visit(renderer, parentToWorld); });
    }
}

} // namespace engine
