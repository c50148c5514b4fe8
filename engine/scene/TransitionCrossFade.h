// TransitionCrossFade — the scene that fades one screen into the next over a duration.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionCrossFade : public Scene {
public:
    // `in` fades in over whatever scene is running when the transition starts.
    static RefPtr<TransitionCrossFade> create(float duration, Scene* in);
    bool isTransition() const override { return true; }
    Scene* getInScene() const { return _in.get(); }
    Scene* getOutScene() const { return _out.get(); }
    float getDuration() const { return _duration; }
    // 0 at the start, 1 at the end.
    float getProgress() const;

    // Order of the two screens' callbacks: the outgoing one gets onExitTransitionDidStart and the
    // incoming one onEnter when the fade starts; when it ends the outgoing one gets onExit and cleanup,
    // then the incoming one onEnterTransitionDidFinish.
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

    TransitionCrossFade() = default;

private:
    void finish();
    RefPtr<Scene> _in;
    RefPtr<Scene> _out;
    float _duration = 0;
    float _elapsed = 0;
    bool _finished = false;
};

} // namespace engine
