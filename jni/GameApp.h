// GameApp — the application object: picks the screen profile and design size, runs the first screen,
// and handles going to and from the background.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Application.h"

#include <functional>

namespace engine {
class Director;
class Scene;
enum class ResolutionPolicy;
} // namespace engine

class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The design size for a frame of (w, h) pixels and its profile. Within the profiles' shapes, the
    // profile's size grown by the ratio of the two scale factors, so that it covers the frame; on a frame
    // taller than the tallest profile, the profile's width and the frame's shape; on one wider than the
    // widest, the widest profile's own size.
    static engine::Size designSizeForFrame(engine::Size frame, int profile);
    // How that design sits in the frame: covering it (the no-border policy), except on a frame wider
    // than every layout, which shows all of it with a border beside it.
    static engine::ResolutionPolicy designPolicyForFrame(engine::Size frame);
    // Picks the profile for the director's frame and sets the design resolution every screen lays itself
    // out in; returns the profile. The first surface of either host comes through here.
    static int setDesignResolutionForFrame(engine::Director* director);

    // Designer start: a scene to show instead of the splash screen (built after the design size is set).
    static void setFirstSceneOverride(std::function<engine::RefPtr<engine::Scene>()> factory);
};
