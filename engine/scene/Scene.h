// Scene — the root of what the Director shows; a screen's layers are its children.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;
    // True for the cross-fade scene that stands between two screens.
    virtual bool isTransition() const { return false; }
};

} // namespace engine
