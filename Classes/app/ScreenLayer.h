// ScreenLayer — what every screen's layer shares: the one-time switch to another screen.
#pragma once

#include "app/ScreenFlow.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <vector>

class AnimButton;
class PopupEventDelegate;

class ScreenLayer : public engine::Layer {
public:
    // The id of the quit question, so the back key never opens a second one.
    static constexpr int kExitBoxId = 1;

    // A new scene holding a screen's layer at z 0 with `tag`: the shape of every screen's scene (the scene
    // stays empty when the layer could not be built).
    static engine::RefPtr<engine::Scene> sceneHolding(const engine::RefPtr<ScreenLayer>& layer, int tag);

    // Asks once to leave for screen `id` with the level argument `arg`; every later request is ignored.
    // Id -1 only blocks further switches (screens that exit on it override onExitRequested).
    virtual void gotoScreen(int id, int arg = 0);
    // The screen's answer to the host's switchBetweenScreen(direct).
    virtual void switchBetweenScreen(int direct);
    // The host asked to start the daily challenge; false when this screen does not do that.
    virtual bool startChallengeQuest() { return false; }
    // Runs one of the screen's own menu commands (the main menu's login award is command 15).
    virtual void runMenuCommand(int) {}
    // Level selection only: the level to highlight on entry (stage, level, the whole switch argument).
    virtual void setEntryHighlightItem(int, int, int) {}
    int getNextScreen() const { return _nextScreen; }
    // Whether the screen has already asked to leave (its one switch is spent).
    bool isSwitchRequested() const { return _switchRequested; }

protected:
    // A message box over the screen's scene (`direct`: where its answer leads; `id` tells boxes apart).
    void showMessage(const char* text, int direct, int mode, PopupEventDelegate* listener, int id);
    // The back key on a screen the game can be left from: asks whether to leave it (a yes goes to the exit),
    // unless that question is open already.
    void askToQuit(PopupEventDelegate* listener);
    // The button a touch that ends at `point` clicks: the one it pressed when it began (`pressed`, an index
    // in `buttons`), if it ends on that one still; else null.
    static AnimButton* buttonReleasedOn(engine::Vec2 point, int pressed,
                                        const std::vector<AnimButton*>& buttons);
    // What the screen's button `id` does when clicked.
    virtual void clickItem(int) {}
    // A touch that ends clicks the button it pressed when it began (`_pressedIndex` in `buttons`) if it
    // ends on that one still; either way the press is spent.
    void clickReleasedButton(engine::Vec2 point, const std::vector<AnimButton*>& buttons);
    // The screen is leaving the stage: it takes no more touches and its music stops.
    void stopTouchesAndMusic();
    // How long the cross-fade to the loading screen lasts for this target.
    virtual float fadeDurationTo(int id) const;
    virtual void onExitRequested() {}
    int _nextScreen = -1;
    bool _switchRequested = false;
    // The button the touch in progress pressed (an index in the screen's list), -1 when none.
    int _pressedIndex = -1;
};

// What a screen of its own id has besides its layer: the scene the loading screen builds for it (the layer at
// z 0 with `Tag`), its registration under `Id`, and the scene that shows it now (the screen keeps `s_scene`
// while it is on the stage).
template <class T, int Id, int Tag> class ScreenOf : public ScreenLayer {
public:
    static engine::RefPtr<T> create() { return engine::createNode<T>(); }
    static engine::RefPtr<engine::Scene> scene() { return sceneHolding(T::create(), Tag); }
    // Lets the loading screen build the screen.
    static void registerScreen() {
        ScreenFlow::registerScreen(Id, [](int) { return scene(); });
    }
    // The scene that shows the screen now, or null.
    static engine::Scene* getScene() { return s_scene; }

protected:
    // The screen has left the stage: it no longer shows, takes no touches and plays no music.
    void leaveStage() {
        if (s_scene == getParent()) {
            s_scene = nullptr;
        }
        stopTouchesAndMusic();
    }

    static inline engine::Scene* s_scene = nullptr;
};
