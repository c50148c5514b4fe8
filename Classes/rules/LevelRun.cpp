// LevelRun — the level's numbers and the few rules that move them.
#include "rules/LevelRun.h"

// Assigning a default-built run first wipes every field, so nothing of an earlier play survives,
// and the target must be stored after it or it would be wiped too.
void LevelRun::start(int kind, int condition) {
    *this = LevelRun();
    _targetKind = kind;
    _targetCondition = condition;
}

int LevelRun::takeNextStatus() {
    const int next = _nextStatus;
    _nextStatus = 0;
    return next;
}

// An event of the wrong kind answers false even when the target is already reached, so this is no
// substitute for isTargetReached().
bool LevelRun::checkTarget(int kind, int value) {
    if (kind != _targetKind) {
        return false;
    }
    if (!_targetReached) {
        if (kind == KGameQuestTargetClearAll) {
            _targetReached = value != 0;
        } else if (kind == KGameQuestTargetScore) {
            _targetReached = value >= _targetCondition;
        }
    }
    return _targetReached;
}

bool LevelRun::addScore(int delta) {
    _score += delta;
    // checkTarget keeps answering true once the target is met, so the old flag is needed to single
    // out the deciding addition. With a condition of 1000, going from 900 to 1050 returns true and
    // the next addition returns false.
    const bool before = _targetReached;
    return checkTarget(KGameQuestTargetScore, _score) && !before;
}

void LevelRun::setPowerLevel(int level, const PowerSequence& sequence) {
    if (sequence.empty()) {
        _powerLevel = -1;
        return;
    }
    _powerLevel = level;
    if (level >= 0 && level < static_cast<int>(sequence.size())) {
        _powerThreshold = sequence[level].first;
    }
}

int LevelRun::fireAwardShot() {
    const int k = _awardShotCount++;
    return 200 * k + 100;
}

int LevelRun::statusAfterShot(bool fell, bool shotsLeft) {
    if (_allCleared) {
        // On a score level this changes nothing, because the kinds differ; the score test below
        // then still sees the real result.
        checkTarget(KGameQuestTargetClearAll, 1);
        if (fell) {
            return KGameStatusSettle | KGameStatusSettleWait;
        }
        // Shots left on a cleared grid are settled before win or loss is decided.
        if (shotsLeft) {
            return KGameStatusSettle | KGameStatusSettleDone;
        }
        // An emptied grid is no score: a score level without its target is lost however it emptied.
        if (_targetKind == KGameQuestTargetScore && !_targetReached) {
            return KGameStatusOver | KGameStatusOverScoreMissed;
        }
        return KGameStatusOver | KGameStatusOverWin;
    }
    if (shotsLeft) {
        return 0;
    }
    if (_targetKind == KGameQuestTargetScore) {
        // Falls still bring points: the score level waits for them before it is decided.
        if (fell) {
            return KGameStatusSettle | KGameStatusSettleWait;
        }
        return KGameStatusOver | (_targetReached ? KGameStatusOverWin : KGameStatusOverScoreMissed);
    }
    return KGameStatusOver | KGameStatusOverNoShots;
}

void LevelRun::resetRound() {
    _targetReached = false;
    _allCleared = false;
}
