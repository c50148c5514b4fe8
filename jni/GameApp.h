// GameApp — the application object: picks the screen profile and design size, runs the first screen,
// and handles going to and from the background.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Application.h"

#include <functional>

namespace engine {
class Scene;
}

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The design size for a frame of (w, h) pixels and a profile: the profile's size grown by the
    // ratio of the two scale factors, so that it fills the frame exactly with the no-border policy.
    static engine::Size designSizeForFrame(engine::Size frame, int profile);

    // Designer start: a scene to show instead of the splash screen (built after the design size is set).
    static void setFirstSceneOverride(std::function<engine::RefPtr<engine::Scene>()> factory);
};
