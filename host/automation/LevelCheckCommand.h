// LevelCheckCommand — `fizzlark --check-level FILE... [--seeds N] [--bot casual]`: a designer's report on
// level files.
#pragma once

#include "DesktopOptions.h"

#include <string>
#include <vector>

// One game the bot played.
struct BotGame {
    bool won = false;
    int score = 0;
    long seed = 0;
};

// What the bot's games say about a level.
struct BotFigures {
    int games = 0;
    int wins = 0;
    int percentile[5] = {}; // scores of all games at 10, 25, 50, 75 and 90 %
    int starShare[3] = {};  // per cent of all games won with at least 1, 2 and 3 stars
    // Thresholds that give every win a star, about half of them two, and about a quarter three;
    // all 0 without a win.
    int suggested[3] = {};
    int suggestedThreeStarWins = 0; // wins that the suggested thresholds give 3 stars
    std::vector<long> lostSeeds;    // to play a lost game again with --seed
};

// The figures for `games` on a level with these thresholds; `targetScore` (a score target's score, or 0)
// is the lowest one-star threshold worth suggesting.
BotFigures summariseBotGames(const std::vector<BotGame>& games, const int thresholds[3], int targetScore);
// Reads the bot's summary line ("result=win level=... score=N ..."); false for anything else.
bool parseBotSummary(const std::string& line, BotGame& game);

// Runs the whole command; returns the exit status: 0 no warnings, 1 warnings, 2 a file or the bot could
// not be run.
int runLevelCheck(const DesktopOptions& options);
