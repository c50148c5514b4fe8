// Scene — sized to the window, positioned by its bottom-left corner.
#include "engine/scene/Scene.h"

#include "engine/scene/Stage.h"

namespace engine {

RefPtr<Scene> Scene::create() {
    return createNode<Scene>();
}

bool Scene::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::get()->getWinSize());
    return true;
}

} // namespace engine
