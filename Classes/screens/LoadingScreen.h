// LoadingScreen — the white scene between two screens: it builds the next screen once it is shown.
#pragma once

#include "engine/scene/Scene.h"

#include <functional>

namespace engine {
class LayerColor;
}

class LoadingScreen : public engine::Scene {
public:
    // The loading screen for a switch to screen `id` with the level argument `arg`.
    static engine::RefPtr<LoadingScreen> create(int id, int arg);
    // Makes every screen switch pass through a loading screen.
    static void registerScreen();

    // Where the game's files still arrive after it started (a browser downloads them while the player
    // plays): the share of what the screen `id` with the level argument `arg` needs that is already in,
    // from 0 to 1. Until it reaches 1 the loading screen shows a bar and builds nothing. None (the
    // default) means every file is there.
    static void setAssetArrival(std::function<float(int id, int arg)> arrived);

    bool initWithTarget(int id, int arg);
    void onEnterTransitionDidFinish() override;

    int getTargetId() const { return _id; }
    int getTargetArg() const { return _arg; }

private:
    // Builds the target's scene and cross-fades to it; an id without a screen leaves the loading
    // screen showing (logged).
    void loadNextScreen();
    // True when every file is in; else shows how far the download is and looks again shortly.
    bool assetsArrived();

    int _id = 0;
    int _arg = 0;
    engine::LayerColor* _bar = nullptr; // the download's bar, while files are still coming
};
