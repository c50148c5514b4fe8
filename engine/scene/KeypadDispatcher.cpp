// KeypadDispatcher.
#include "engine/scene/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

// Keeps an ordered list of delegate pointers without null or duplicate additions and sends the
// back key along it by index. Removal during a dispatch only nulls the slot, so the positions
// still to be visited do not shift.
void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
    if (d && std::find(_delegates.begin(), _delegates.end(), d) == _delegates.end()) {
        _delegates.push_back(d);
    }
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
    auto it = std::find(_delegates.begin(), _delegates.end(), d);
    if (it == _delegates.end()) {
        return;
    }
    if (_walking > 0) {
        *it = nullptr;
    } else {
        _delegates.erase(it);
    }
}

std::size_t KeypadDispatcher::getDelegateCount() const {
    return static_cast<std::size_t>(
        std::count_if(_delegates.begin(), _delegates.end(), [](auto* d) { return d; }));
}

void KeypadDispatcher::dispatchBackClicked() {
    ++_walking;
    std::size_t n = _delegates.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (KeypadDelegate* d = _delegates[i]) {
            d->onKeyBackClicked();
        }
    }
    // A handler may dispatch again, so null slots are erased only once the outermost loop has
    // finished.
    if (--_walking == 0) {
        std::erase(_delegates, nullptr);
    }
}

} // namespace engine
