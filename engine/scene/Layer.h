// Layer — a full-window node that can take touches (targeted, with priority) and the back key.
#pragma once

#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static RefPtr<Layer> create();
    bool init() override;
    ~Layer() override;

    // Touches are received only while the layer is running and enabled; a hidden layer still gets them.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Lower numbers are served first.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return _touchPriority; }
    // A swallowing layer hides the touches it claims from the layers after it (the default).
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return _swallowsTouches; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return _keypadEnabled; }

    // Registers with the touch dispatcher; overridable for a different priority or mode.
    virtual void registerWithTouchDispatcher();

    bool onTouchBegan(Touch*) override { return false; }

    void onEnter() override;
    void onExit() override;

private:
    void unregisterTouch();
    bool _touchEnabled = false;
    bool _keypadEnabled = false;
    bool _swallowsTouches = true;
    int _touchPriority = 0;
    bool _touchRegistered = false;
    bool _keypadRegistered = false;
};

} // namespace engine
