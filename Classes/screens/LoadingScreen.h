// LoadingScreen — the white scene between two screens: it builds the next screen once it is shown.
#pragma once

#include "engine/scene/Scene.h"

class LoadingScreen : public engine::Scene {
public:
    // The loading screen for a switch to screen `id` with the level argument `arg`.
    static engine::RefPtr<LoadingScreen> create(int id, int arg);
    // Makes every screen switch pass through a loading screen.
    static void registerScreen();

    bool initWithTarget(int id, int arg);
    void onEnterTransitionDidFinish() override;

    int getTargetId() const { return _id; }
    int getTargetArg() const { return _arg; }

private:
    // Builds the target's scene and cross-fades to it; an id without a screen leaves the loading
    // screen showing (logged).
    void loadNextScreen();

    int _id = 0;
    int _arg = 0;
};
