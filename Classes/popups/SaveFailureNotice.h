// SaveFailureNotice — tells the player, in the game's message box, that their progress could not be saved.
#pragma once

#include <string>

class SaveFailureNotice {
public:
    // Routes the data store's save failures to the player; registered with the game's screens.
    static void registerNotice();
    // Shows `text` over the running screen as soon as a screen is up that is staying and has no other
    // message box on it (not over the splash or loading screens, which would take it away at once).
    static void post(const std::string& text);
    // Drops a notice still waiting (tests).
    static void resetForTesting();
};
