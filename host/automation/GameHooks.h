// GameHooks — what the automation adds to a host's run of the game, and the host's side that a replay or the
// bot drives: every host that runs the game frame by frame can take both.
#pragma once

#include "app/PlayerInput.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// What the game adds to automation: the dump's content and the conditions `until` understands.
struct GameHooks {
    std::function<nlohmann::json()> dump;
    std::function<std::optional<bool>(const std::string&)> condition;
    // Runs once per simulation step after the game's own step (the solver bot plays through it).
    std::function<void()> afterStep;
    // Runs before each simulation step, before a script acts (a replay puts its inputs in here).
    std::function<void()> beforeStep;
    // Sees every input on its way into the game; false keeps it out (a replay shuts real input out).
    std::function<bool(const PlayerInput&)> input;
    // A non-negative value ends the run with that exit status (the bot's verdict).
    std::function<int()> exitStatus;
};

// The host's door into the game: every input reaches the game through applyInput, between two simulation
// steps, and the game's portrait shape is the one it laid itself out for when it started.
class GameInputTarget {
public:
    virtual void applyInput(const PlayerInput& in) = 0;
    virtual int getGameShapeWidth() const = 0;
    virtual int getGameShapeHeight() const = 0;

protected:
    ~GameInputTarget() = default;
};
