// InputPolicy — what each of the player's inputs does in the game, whatever host it came from: touches go to
// the touch dispatcher, keys and pads aim, shoot and open the item fan in a level's play, and move the
// focus ring round the buttons everywhere else.
#pragma once

#include "anim/KeyFocus.h"
#include "app/PlayerInput.h"

#include <nlohmann/json.hpp>

#include <optional>

class GameScreen;

class InputPolicy {
public:
    // One input into the game. The host calls it between two simulation steps, and is left with its own
    // part: the app's background and foreground, and what it tracks of its pointers and window.
    void apply(const PlayerInput& in);
    // Before a step: a level built while the aim was held takes the held aim, as if the keys had just been
    // pressed. The input to apply (through the host's own door, so a recording sees it), or none.
    std::optional<PlayerInput> heldAimForNewScreen() const;
    // After a step: the focus follows what the step changed (a popup that came or went, a button that moved).
    void afterStep();

    const KeyFocus& getFocus() const { return _focus; }
    // Whether the keys' focus shows, and where it stands (design units), for the automation's dump.
    nlohmann::json focusState() const;

private:
    KeyFocus _focus;
    // Held aim, given again to a game screen that was built while it was held.
    float _aim = 0;
    GameScreen* _aimedScreen = nullptr;
};
