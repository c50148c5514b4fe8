// GameLevelInfo — the player's record of one level: which file, open or won, and the best results.
#pragma once

#include <string>

#include "engine/base/Ref.h"

class GameLevelInfo : public engine::Ref {
public:
    // Status 0 (locked), best values and complete count 0, flag cleared.
    static engine::RefPtr<GameLevelInfo> create(int mode, int mainLevel, int subLevel,
                                                const std::string& profile);

    int getMode() const { return _mode; }
    int getMainLevel() const { return _mainLevel; }
    int getSubLevel() const { return _subLevel; }
    const std::string& getProfile() const { return _profile; }
    int getStatus() const { return _status; }
    int getBestScore() const { return _bestScore; }
    int getBestRank() const { return _bestRank; }
    int getBestRemoveCount() const { return _bestRemoveCount; }
    int getLevelCompleteCount() const { return _levelCompleteCount; }

    void setStatus(int status) { _status = status; }
    void setLevelCompleteCount(int n) { _levelCompleteCount = n; }
    void increaseLevelCompleteCount();
    // The three best values only ever grow: each stores the value when it beats the one held and says so.
    bool setBestScore(int score);
    bool setBestRank(int rank);
    bool setBestRemoveCount(int count);

    void setJustUnlockFlag(bool flag) { _justUnlockFlag = flag; }
    bool getAndClearJustUnlockFlag();
    // Status and best values back to 0, flag cleared.
    void reset();

    // "mode=%d$$mainLevel=%d$$...levelCompleteCount=%d$$", the stored form of a record.
    static std::string packLevelInfoToString(const GameLevelInfo* record);
    // A new record, or empty when the text doesn't hold exactly nine known parts.
    static engine::RefPtr<GameLevelInfo> unpackLevelInfoFromString(const std::string& text);

private:
    GameLevelInfo() = default;
    bool init(int mode, int mainLevel, int subLevel, const std::string& profile);

    int _mode = 0;
    int _mainLevel = 0;
    int _subLevel = 0;
    int _status = 0;
    int _bestScore = 0;
    int _bestRank = 0;
    int _bestRemoveCount = 0;
    std::string _profile;
    int _levelCompleteCount = 0;
    bool _justUnlockFlag = false;
};
