// LevelRun — one play of a level as plain numbers: where its status machine stands, its target, the score,
// the power meter and its combo, the bonus shots fired and the challenge's round. The game screen keeps
// one and shows it; the shot list itself stays with the level's profile (the level file's order of
// bubbles, which the guides, the bot and the next-bubble display read).
#pragma once

#include "rules/GameIds.h"

#include <utility>
#include <vector>

class LevelRun {
public:
    // The level's power sequence: (threshold, bumper step) a level, in order.
    using PowerSequence = std::vector<std::pair<int, int>>;

    // A fresh run of a level whose target is `kind` (KGameQuestTarget…) with `condition` (the score
    // to reach on a score level).
    void start(int kind, int condition);

    // ---- status: major part in bits 8-15, minor in bits 0-7 -----------------------------------------
    int status() const { return _status; }
    int major() const { return majorOf(_status); }
    int minor() const { return minorOf(_status); }
    void setStatus(int major, int minor) { _status = major | minor; }
    // At most one status waits for its timer; a new one replaces the older.
    int nextStatus() const { return _nextStatus; }
    void setNextStatus(int status) { _nextStatus = status; }
    // The waiting status, now taken (0 when none waited).
    int takeNextStatus();

    // ---- target -------------------------------------------------------------------------------------
    int targetKind() const { return _targetKind; }
    int targetCondition() const { return _targetCondition; }
    bool isTargetReached() const { return _targetReached; }
    // An event that may meet the target: kind 0 the grid was cleared (value 1), kind 1 the score is now
    // `value`. Returns whether the target is reached when the event is of the level's kind, else false.
    // Once reached it stays reached; a challenge's target is never met this way.
    bool checkTarget(int kind, int value);
    // The grid was cleared in this round.
    bool isAllCleared() const { return _allCleared; }
    void setAllCleared() { _allCleared = true; }

    // ---- score --------------------------------------------------------------------------------------
    int score() const { return _score; }
    void setScore(int value) { _score = value; }
    // Adds `delta`; true when this very addition met a score level's target.
    bool addScore(int delta);

    // ---- power meter and combos ---------------------------------------------------------------------
    // A level with no power sequence has no meter (level -1) and no combos.
    bool hasPowerMeter() const { return _powerLevel != -1; }
    int power() const { return _power; }
    int powerThreshold() const { return _powerThreshold; }
    int powerLevel() const { return _powerLevel; }
    void setPower(int value) { _power = value; }
    // The meter moves to entry `level` of `sequence`: its threshold when the entry exists (past the end
    // the threshold stays), no meter at all when the sequence is empty.
    void setPowerLevel(int level, const PowerSequence& sequence);
    // A shot that removes bubbles fills the meter when it reaches the threshold.
    bool hitFillsMeter() const { return _power + 1 >= _powerThreshold; }
    int comboCount() const { return _comboCount; }
    // One more removing shot in a row; the new count.
    int addCombo() { return ++_comboCount; }
    void breakCombo() { _comboCount = 0; }

    // ---- shots --------------------------------------------------------------------------------------
    int awardShotCount() const { return _awardShotCount; }
    void resetAwardShots() { _awardShotCount = 0; }
    // One more bonus shot: its points (100, 300, 500, … each 200 more than the one before).
    int fireAwardShot();
    // Shots that made bubbles fall, counted for the guides that wait for the n-th.
    int fallingShotCount() const { return _fallingShotCount; }
    int addFallingShot() { return ++_fallingShotCount; }
    // What a shot's end leads to, once its removals and falls have started: the status to enter, or 0
    // when play goes on. `fell`: the shot made bubbles fall; `shotsLeft`: the cannon has more to fire.
    // A cleared grid meets a clear-all target first.
    int statusAfterShot(bool fell, bool shotsLeft);

    // ---- challenge rounds ---------------------------------------------------------------------------
    int round() const { return _round; }
    // A new round's grid: its target is to be met, and the grid cleared, anew.
    void resetRound();
    // The round number moves on; the new number.
    int advanceRound() { return ++_round; }

private:
    int _status = 0;
    int _nextStatus = 0;
    int _targetKind = KGameQuestTargetClearAll;
    int _targetCondition = 0;
    bool _targetReached = false;
    bool _allCleared = false;
    int _score = 0;
    int _power = 0;
    int _powerThreshold = 0;
    int _powerLevel = 0;
    int _comboCount = 0;
    int _awardShotCount = 0;
    int _fallingShotCount = 0;
    int _round = 1;
};
