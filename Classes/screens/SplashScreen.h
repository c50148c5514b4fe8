// SplashScreen — the first screen: the splash picture fades in on white, then the main menu follows.
#pragma once

#include "app/ScreenLayer.h"
#include "engine/scene/Scene.h"

class AnimSprite;

class SplashScreen : public ScreenLayer {
public:
    // A new scene holding a new splash layer (z 0, tag 0).
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SplashScreen> create();
    // Makes the splash the game's first screen and the loading screen the way between screens.
    static void registerScreen();

    bool init() override;
    // Only the first real request leads anywhere; -1 is ignored rather than blocking (the splash never
    // exits the game).
    void gotoScreen(int id, int arg = 0) override;

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    AnimSprite* getPicture() const { return _picture; }

private:
    // The picture fades in a little after the start; the switch to the main menu comes 3 s later.
    void startEntry();

    AnimSprite* _picture = nullptr;
    bool _atlasLoaded = false;
};
