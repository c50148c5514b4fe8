// Stage — what the scene graph needs of whatever runs it: the clocks (timers and actions), where touches and
// the back key are handed out, the design size, and the scene switch. The director, above the scene graph,
// is the stage; nodes ask for it here, so the scene graph never names the director.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

class ActionManager;
class KeypadDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;

class Stage {
public:
    // The stage, made on first use by the maker the runtime set.
    static Stage* get();
    // The stage if one exists, else null (destructors use it so they never make one).
    static Stage* peek();

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionManager* getActionManager() const = 0;
    virtual TouchDispatcher* getTouchDispatcher() const = 0;
    virtual KeypadDispatcher* getKeypadDispatcher() const = 0;
    // Design units visible in the window; what every screen lays itself out in.
    virtual Size getWinSize() const = 0;
    virtual Scene* getRunningScene() const = 0;
    // Replaces the running scene at the end of the current step.
    virtual void replaceScene(Scene* scene) = 0;

    // The runtime's: how a stage is made when the scene graph first needs one, and which one stands now.
    using Maker = Stage* (*)();
    static void setMaker(Maker make);
    static void setCurrent(Stage* stage);

protected:
    ~Stage() = default;
};

} // namespace engine
