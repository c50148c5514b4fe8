// SolverBot — plays the running level by itself: each shot tries the aim angles with the game's own path.
#pragma once

#include "SpecialTally.h"
#include "engine/base/Geometry.h"
#include "rules/Grid.h"
#include "rules/ShotResolver.h"

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

class BubbleGroup;
class GameScreen;

// The evaluation, kept simple so its choices can be read from a dump:
//   a shot that bursts or blasts bubbles is worth 1 per bubble removed plus 1.5 per bubble it makes fall,
//   and 100 more when it leaves fewer than five bubbles in the top row (the grid then counts as cleared);
//   a shot that sets a pandora off is worth the mean of its four turns played out;
//   a shot that removes nothing is worth 0.3 per neighbour of its own colour, less a little per row it
//   hangs below the top (so stray bubbles pile up where they help), and touching a curse bubble first is
//   worth -1000. The bot swaps to the waiting bubble when that one is worth at least 1 more.
class SolverBot {
public:
    struct Choice {
        float angle = 90;
        bool swap = false;
        double value = 0;
        int cellX = -1, cellY = -1;
        int hitX = -1, hitY = -1; // the bubble it touches first; -1 at the ceiling
    };

    // The best shot for the screen's grid and bubbles, or nothing when no angle lands in the grid. Without
    // allowSwap only the bubble in the cannon is considered.
    static std::optional<Choice> chooseShot(GameScreen* screen, bool allowSwap = true);
    // Worth of a bubble of `type` landing in cell (x, y) of `grid` after touching a bubble of hitType.
    static double evaluateLanding(const BubbleGroup& grid, int x, int y, int type, int hitType);

    // Perfect aims exactly and swaps when that pays; casual plays like a person: each aim is off by a few
    // degrees and the waiting bubble is never swapped in.
    enum class Skill { Perfect, Casual };
    // How far a casual aim strays: the standard deviation of its error, in degrees.
    static constexpr float kCasualAimErrorDegrees = 3.0f;

    // Where the bot's moves go: straight into the game, unless the host routes them (to record them).
    struct Moves {
        std::function<void(engine::Vec2)> tap;   // a short touch at a point
        std::function<void(engine::Vec2)> aimAt; // the barrel turned toward a point
        std::function<bool(int)> command;        // a menu command to the game screen; false when refused
    };
    // The moves made directly on the running game.
    static Moves directMoves();
    void setMoves(Moves moves) { _moves = std::move(moves); }

    // Called once per simulation step: dismisses the level notice, aims and shoots, watches the result.
    void step(double now);
    bool isFinished() const { return _finished; }
    // 0 won, 3 lost, 4 the level did not finish in time.
    int getExitStatus() const { return _exitStatus; }
    // "result=win level=1-1 score=... stars=... shots=... seed=... specials=S/D"
    const std::string& getSummary() const { return _summary; }

    // What became of the level's specials so far; the result line ends with it.
    const SpecialTally& getSpecialTally() const { return _specials; }
    // Also seeds the casual aim's error, so a casual game repeats with its seed too.
    void setSeed(long seed);
    void setSkill(Skill skill) { _skill = skill; }
    Skill getSkill() const { return _skill; }
    void setLevelName(const std::string& name) { _levelName = name; }
    // Game time after which a level that has not ended counts as stuck.
    void setTimeLimit(double seconds) { _timeLimit = seconds; }
    int getShotCount() const { return _shots; }

    // Each shot's outcome foretold by the shot rules on a copy of the grid, then held against the grid
    // the game leaves: shots whose outcome is a draw (a pandora) or a chain thunder's light at the moment
    // it lands are only counted. At the end a line on stderr: "predictions: N checked, U by draw or
    // light, D differ" and the first difference.
    void setCheckPredictions(bool on) { _checkPredictions = on; }
    // One tap in the middle of the screen as the level's ending begins (a player hurrying it).
    void setHurryEnding(bool on) { _hurryEnding = on; }
    int getPredictionsChecked() const { return _predictionsChecked; }
    int getPredictionsDiffering() const { return _predictionsDiffering; }

private:
    // Worth of a shot played out on a copy of the grid with the given draws.
    static double worthOf(const BubbleGroup& grid, const Shot& shot, const ShotResolver::Random& draw);
    void finish(GameScreen* screen, const char* result, int status);
    void predict(GameScreen* screen, const Choice& choice);
    void checkPrediction(GameScreen* screen);

    bool _finished = false;
    int _exitStatus = -1;
    std::string _summary;
    long _seed = 0;
    Skill _skill = Skill::Perfect;
    // The casual aim's own generator: the game's draws stay those of the perfect bot's game.
    std::mt19937 _aimError;
    Moves _moves = directMoves();
    std::string _levelName;
    double _timeLimit = 1800;
    double _readySince = -1;
    double _resultSince = -1;
    double _lastTap = -10;
    bool _swappedThisTurn = false;
    int _shots = 0;
    bool _checkPredictions = false;
    bool _hurryEnding = false;
    bool _hurried = false;
    bool _predictionPending = false;
    Grid _predicted;
    int _predictionsChecked = 0, _predictionsUncertain = 0, _predictionsDiffering = 0;
    std::string _firstDifference;
    SpecialTally _specials;
};
