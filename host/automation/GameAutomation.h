// GameAutomation — what scripts and the bot see of the game: the dump, `until` conditions, --level,
// --autoplay.
#pragma once

#include "DesktopOptions.h"
#include "GameHooks.h"
#include "SolverBot.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

class GameAutomation {
public:
    explicit GameAutomation(const DesktopOptions& options);

    // Before the application starts: makes --level / --level-file the first screen. False with a message
    // naming the option when it cannot be played.
    // The files the options hand the game (--level-file, --script) read and checked before the player's
    // data is touched; false with `error` naming the file and why (the start is refused, exit 2).
    static bool checkHandedFiles(const DesktopOptions& options, std::string& error);
    bool prepare(std::string& error);
    // The hooks to give the host.
    GameHooks hooks();
    // The bot of --autoplay, or none.
    SolverBot* getBot() const { return _bot.get(); }
    // Printed by the host when the bot has finished ("" otherwise).
    std::string getSummary() const;

    // The running screen, game status, score, power, shots, grid, bumpers, popups and the player data.
    static nlohmann::json dump();
    // key=value: screen=game|menu|select|story|other, status=start|ready|prepare|play|settle|over|round (or
    // the number), minor=N, popup=TAG (shown), nopopup=TAG, score>=N, shot=ready, aim>=bot and aim<=bot
    // (the barrel against the perfect bot's choice). Nothing for a condition it does not know.
    static std::optional<bool> condition(const std::string& c);
    // "S-L" counted from 1 to (stage, level) counted from 0; false for anything else.
    static bool parseLevel(const std::string& text, int& stage, int& level);

private:
    DesktopOptions _options;
    std::unique_ptr<SolverBot> _bot;
};
