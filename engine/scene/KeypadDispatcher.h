// KeypadDispatcher — the hardware back key, delivered to every listening layer in registration order.
#pragma once

#include <vector>

namespace engine {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void onKeyBackClicked() {}
};

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* d);
    void removeDelegate(KeypadDelegate* d);
    std::size_t getDelegateCount() const;
    // Sends the back key to every delegate registered before the call.
    void dispatchBackClicked();

private:
    std::vector<KeypadDelegate*> _delegates; // null slots were removed during a dispatch
    int _walking = 0;
};

} // namespace engine
