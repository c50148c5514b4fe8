// Director — runs the scenes: the frame step, scene replacement and cross-fades, window and design sizes.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Stage.h"

#include <cstdint>
#include <memory>

namespace engine {

class ActionManager;
class KeypadDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;

enum class ResolutionPolicy { NoBorder, ShowAll, ExactFit };

// How a part of the design sits in a frame of pixels.
struct FrameFit {
    float scale = 1; // pixels per design unit
    Vec2 offset;     // where design (0, 0) lands, in pixels from the frame's bottom-left corner
    Rect picture;    // the shown part in whole pixels, origin at the frame's top left (as windows count)
};

// The director is the scene graph's stage: nodes find their clocks and dispatchers through it.
class Director final : public Stage {
public:
    // The director, created on first use.
    static Director* getInstance();
    // The director if one exists, else null (destructors use it so they never create one).
    static Director* peekInstance();
    // Ends the running scene and destroys the director with its scheduler, actions and dispatchers.
    static void resetForTesting();

    Scheduler* getScheduler() const override { return _scheduler.get(); }
    ActionManager* getActionManager() const override { return _actionManager.get(); }
    TouchDispatcher* getTouchDispatcher() const override { return _touchDispatcher.get(); }
    KeypadDispatcher* getKeypadDispatcher() const override { return _keypadDispatcher.get(); }

    // --- sizes -----------------------------------------------------------------------------
    // The first drawable size in device pixels (the window's, or the headless target's), before the
    // design resolution is chosen from it.
    void setFrameSize(Size pixels);
    // The drawable changed size later (window resized or made full screen, a phone's surface changed):
    // the run keeps its design and shows the same part of it, scaled uniformly to fit and centred, with
    // the frame colour round it where the shapes differ.
    void resizeFrame(Size pixels);
    // `shown` (design units) scaled uniformly to fit a frame of `frame` pixels and centred in it.
    static FrameFit fitToFrame(Size frame, const Rect& shown);
    // Where the picture lies in the frame (pixels, top-left origin); the frame colour is outside it.
    Rect getViewportInPixels() const;
    // The calm colour round the picture when the frame's shape differs from the design's.
    void setFrameColor(Color4B c) { _frameColor = c; }
    Color4B getFrameColor() const { return _frameColor; }
    Size getFrameSize() const { return _frameSize; }
    // Fits the design size to the frame: NoBorder scales uniformly to cover the frame and crops the rest.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // Design units visible in the window; what every screen lays itself out in.
    Size getWinSize() const override { return _winSize; }
    Size getVisibleSize() const { return _visibleSize; }
    Vec2 getVisibleOrigin() const { return _visibleOrigin; }
    // Pixels per design unit.
    float getDesignScale() const { return _designScale; }
    // A pixel position (origin top-left, as windows report them) in world design units.
    Vec2 convertToGL(Vec2 pixel) const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float f) { _contentScaleFactor = f; }

    // --- frame loop ------------------------------------------------------------------------
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    // While stopped, mainLoop does nothing (the app is in the background).
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    // Feeds wall time; runs as many fixed simulation steps as it covers (at most a few frames' worth per
    // call), each 1/60 s of it playing getStepsPerFrame() steps. Returns the number of steps run.
    int mainLoop(double frameSeconds);
    // How many fixed steps each shown frame plays: 1, or more while the game hurries through a wait. The
    // steps themselves never change, so a hurried game is the same game, only seen sooner. At least 1.
    void setStepsPerFrame(int steps) { _stepsPerFrame = steps < 1 ? 1 : steps; }
    int getStepsPerFrame() const { return _stepsPerFrame; }
    // Seconds a player has watched go by: a step played while n of them make a frame counts 1/n of its dt.
    double getShownTime() const { return _shownTime; }
    // One simulation step: posted work, timers and updates, actions, then a pending scene change.
    void tick(float dt);
    // Draws the running scene.
    void drawScene(Renderer& renderer);
    // A hash of what drawScene would show now, found without drawing: equal values, same picture.
    std::uint64_t frameSignature(Renderer& renderer);
    std::uint64_t getTotalFrames() const { return _totalFrames; }
    // Simulated seconds since start.
    double getTotalTime() const { return _totalTime; }

    // --- scenes ----------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Replaces the running scene at the end of the current step.
    void replaceScene(Scene* scene) override;
    // Replaces the running scene through a cross-fade of the given duration.
    void replaceSceneWithCrossFade(Scene* scene, float duration);
    // The scene on screen (during a cross-fade, the transition scene).
    Scene* getRunningScene() const override { return _runningScene.get(); }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // Tears the scenes down and marks the director ended; the host then quits.
    void end();
    bool isEnded() const { return _ended; }

    ~Director();

private:
    Director();
    void setNextScene();
    void applyDesignResolution();

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<TouchDispatcher> _touchDispatcher;
    std::unique_ptr<KeypadDispatcher> _keypadDispatcher;

    Size _frameSize{480, 800};
    Size _designSize{480, 800};
    ResolutionPolicy _policy = ResolutionPolicy::NoBorder;
    Size _winSize{480, 800};
    Size _visibleSize{480, 800};
    Vec2 _visibleOrigin;
    float _designScale = 1;
    Vec2 _pixelOffset; // where design (0, 0) lands, in pixels from the frame's bottom-left
    Rect _viewport;    // empty until a frame size is known: the whole frame
    // A deep night blue: quiet beside every theme's art, and plainly not part of the picture.
    Color4B _frameColor{18, 22, 40, 255};
    float _contentScaleFactor = 1;

    double _animationInterval = 1.0 / 60;
    double _accumulator = 0;
    bool _animating = true;
    bool _ended = false;
    std::uint64_t _totalFrames = 0;
    double _totalTime = 0;
    int _stepsPerFrame = 1;
    double _shownTime = 0;

    RefPtr<Scene> _runningScene;
    RefPtr<Scene> _nextScene;
    bool _sendCleanupToScene = false;
};

} // namespace engine
