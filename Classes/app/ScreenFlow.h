// ScreenFlow — screen ids, the packed level argument, and how a screen id becomes a scene.
#pragma once

#include "engine/base/Ref.h"

#include <functional>

namespace engine {
class Scene;
}

enum {
    KScreenIdExit = -1,
    KScreenIdSplash = 0, // the first screen; never a switch target
    KScreenIdMainMenu = 1,
    KScreenIdSelectLevel = 2,
    KScreenIdGameLevel = 3,
    KScreenIdGame = 4,
    KScreenIdStory1 = 5,
    KScreenIdStory2 = 6,
    KScreenIdStory3 = 7,
    KScreenIdStory4 = 8,
};

enum {
    KLevelArgFromGame = 0x1000000,
    KLevelArgNextLevel = 0x2000000,
    KLevelArgSelect = 0x4000000,
};

// Scene tags of the screen layers, which the host's requests look for.
enum {
    KScreenTagMainMenu = 1,
    KScreenTagSelectLevel = 2,
    KScreenTagGame = 3,
};

class ScreenFlow {
public:
    using Factory = std::function<engine::RefPtr<engine::Scene>(int arg)>;
    using LoadingFactory = std::function<engine::RefPtr<engine::Scene>(int id, int arg)>;

    static int packLevelArg(int mainLevel, int subLevel, int flags = 0) {
        return ((mainLevel & 0xFF) << 16) | ((subLevel & 0xFF) << 8) | flags;
    }
    // Whether a switch may ask for this id: exit or one of the screens (the splash is never a target).
    static constexpr bool isSwitchTarget(int id) {
        return id == KScreenIdExit || (id >= KScreenIdMainMenu && id <= KScreenIdStory4);
    }
    static int mainLevelOf(int arg) { return (arg >> 16) & 0xFF; }
    static int subLevelOf(int arg) { return (arg >> 8) & 0xFF; }

    // Each screen registers how it is built; the loading screen asks for the target's scene.
    static void registerScreen(int id, Factory factory);
    // The scene for the id, or null when no such screen is built into the game (logged).
    static engine::RefPtr<engine::Scene> createScene(int id, int arg);
    // Told of every screen scene built, before it is shown (one listener; an empty one removes it).
    using BuiltListener = std::function<void(int id, int arg, engine::Scene* scene)>;
    static void setSceneBuiltListener(BuiltListener listener);
    static bool hasScreen(int id);
    // The loading screen that stands between two screens (built with the target's id and argument).
    static void setLoadingScreen(LoadingFactory factory);
    // Replaces the running scene by the loading screen for (id, arg) through a cross-fade.
    static void switchToLoading(int id, int arg, float fadeSeconds);
    // The host's switchBetweenScreen(type, direct): 1 main menu, 2 level selection, 3 game screen.
    static void hostSwitchBetweenScreen(int type, int direct);
};
