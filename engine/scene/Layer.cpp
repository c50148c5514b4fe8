// Layer — touch and keypad registration follow the layer's presence on the running scene.
#include "engine/scene/Layer.h"

#include "engine/scene/Stage.h"

namespace engine {

// Ties touch and back-key registration to the time the layer spends on a running scene. The
// enabled flags hold what the caller asked for, the registered flags what has been done with the
// dispatchers. Setters used while the layer is not running change only the former, and onEnter
// catches up. onExit and the destructor undo what is still registered.
RefPtr<Layer> Layer::create() {
    return createNode<Layer>();
}

bool Layer::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::get()->getWinSize());
    return true;
}

Layer::~Layer() {
    // A layer can outlive the stage; then there is no dispatcher to leave.
    if (Stage* d = Stage::peek()) {
        if (_touchRegistered) {
            d->getTouchDispatcher()->removeDelegate(this);
        }
        if (_keypadRegistered) {
            d->getKeypadDispatcher()->removeDelegate(this);
        }
    }
}

void Layer::registerWithTouchDispatcher() {
    Stage::get()->getTouchDispatcher()->addTargetedDelegate(this, _touchPriority, _swallowsTouches);
}

void Layer::unregisterTouch() {
    // The flag makes a repeated call harmless, so onExit can call this without checking.
    if (_touchRegistered) {
        if (Stage* d = Stage::peek()) {
            d->getTouchDispatcher()->removeDelegate(this);
        }
        _touchRegistered = false;
    }
}

void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (!_running) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
        _touchRegistered = true;
    } else {
        unregisterTouch();
    }
}

void Layer::setTouchPriority(int priority) {
    _touchPriority = priority;
    // The dispatcher is given the priority at registration, so a registered layer must leave and
    // join again for a new value to count.
    if (_touchRegistered) {
        unregisterTouch();
        registerWithTouchDispatcher();
        _touchRegistered = true;
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    _swallowsTouches = swallows;
    if (_touchRegistered) {
        unregisterTouch();
        registerWithTouchDispatcher();
        _touchRegistered = true;
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (_keypadEnabled == enabled) {
        return;
    }
    _keypadEnabled = enabled;
    if (!_running) {
        return;
    }
    if (enabled) {
        Stage::get()->getKeypadDispatcher()->addDelegate(this);
        _keypadRegistered = true;
    } else if (_keypadRegistered) {
        Stage::get()->getKeypadDispatcher()->removeDelegate(this);
        _keypadRegistered = false;
    }
}

void Layer::onEnter() {
    // Testing the registered flag keeps a layer that is already registered from being added twice.
    if (_touchEnabled && !_touchRegistered) {
        registerWithTouchDispatcher();
        _touchRegistered = true;
    }
    if (_keypadEnabled && !_keypadRegistered) {
        Stage::get()->getKeypadDispatcher()->addDelegate(this);
        _keypadRegistered = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    unregisterTouch();
    if (_keypadRegistered) {
        Stage::get()->getKeypadDispatcher()->removeDelegate(this);
        _keypadRegistered = false;
    }
    Node::onExit();
}

} // namespace engine
