// GameLevelInfo — level records and their "$$"-separated stored strings.
#include "data/GameLevelInfo.h"

#include "app/Utils.h"

// Builds the player's level records, raises their best results and converts them to and from
// "$$"-separated text. Packing writes nine key=value parts; unpacking collects the parts into
// local variables, then creates a record and fills it through the setters once nine parts were
// recognised. The just-unlocked flag is not part of the text, so an unpacked record starts with it
// cleared.
engine::RefPtr<GameLevelInfo> GameLevelInfo::create(int mode, int mainLevel, int subLevel,
                                                    const std::string& profile) {
    engine::RefPtr<GameLevelInfo> record(new GameLevelInfo());
    if (!record->init(mode, mainLevel, subLevel, profile)) {
        return nullptr;
    }
    return record;
}

bool GameLevelInfo::init(int mode, int mainLevel, int subLevel, const std::string& profile) {
    _mode = mode;
    _mainLevel = mainLevel;
    _subLevel = subLevel;
    _profile = profile;
    return true;
}

// Stops at the largest 32-bit int, since one more step would overflow a signed value, which is
// undefined in C++.
void GameLevelInfo::increaseLevelCompleteCount() {
    if (_levelCompleteCount < 2147483647) {
        ++_levelCompleteCount;
    }
}

// An equal score counts as no improvement: with 500 held, 500 returns false and 501 is stored and
// returns true.
bool GameLevelInfo::setBestScore(int score) {
    if (score <= _bestScore) {
        return false;
    }
    _bestScore = score;
    return true;
}

bool GameLevelInfo::setBestRank(int rank) {
    if (rank <= _bestRank) {
        return false;
    }
    _bestRank = rank;
    return true;
}

bool GameLevelInfo::setBestRemoveCount(int count) {
    if (count <= _bestRemoveCount) {
        return false;
    }
    _bestRemoveCount = count;
    return true;
}

// Reading uses the flag up, so a second call returns false until setJustUnlockFlag raises it
// again.
bool GameLevelInfo::getAndClearJustUnlockFlag() {
    bool flag = _justUnlockFlag;
    _justUnlockFlag = false;
    return flag;
}

// Mode, level numbers, profile and the complete count survive a reset.
void GameLevelInfo::reset() {
    _status = 0;
    _bestScore = 0;
    _bestRank = 0;
    _bestRemoveCount = 0;
    _justUnlockFlag = false;
}

// The key names must match the table in unpackLevelInfoFromString, or stored records stop loading.
// The profile goes in unescaped, so it must not contain "$$".
std::string GameLevelInfo::packLevelInfoToString(const GameLevelInfo* r) {
    if (!r) {
        return "";
    }
    std::string s;
    s += "mode=" + Utils::int2str(r->_mode) + "$$";
    s += "mainLevel=" + Utils::int2str(r->_mainLevel) + "$$";
    s += "subLevel=" + Utils::int2str(r->_subLevel) + "$$";
    s += "status=" + Utils::int2str(r->_status) + "$$";
    s += "bestScore=" + Utils::int2str(r->_bestScore) + "$$";
    s += "rank=" + Utils::int2str(r->_bestRank) + "$$";
    s += "bestRemoveCount=" + Utils::int2str(r->_bestRemoveCount) + "$$";
    s += "profile=" + r->_profile + "$$";
    s += "levelCompleteCount=" + Utils::int2str(r->_levelCompleteCount) + "$$";
    return s;
}

engine::RefPtr<GameLevelInfo> GameLevelInfo::unpackLevelInfoFromString(const std::string& text) {
    if (text.empty()) {
        return nullptr;
    }
    int mode = 0, mainLevel = 0, subLevel = 0, status = 0, bestScore = 0, rank = 0, removeCount = 0,
        completeCount = 0;
    std::string profile;
    // Counts matched parts; unknown parts are skipped without adding to it.
    int recognised = 0;
    for (const std::string& part : Utils::componentsSeparatedByString(text, "$$")) {
        if (part.empty()) {
            continue;
        }
        // Tested in this order; the first key that is a prefix takes the part.
        struct Key {
            const char* name;
            int* field;
        };
        const Key keys[] = {{"mode=", &mode},
                            {"mainLevel=", &mainLevel},
                            {"subLevel=", &subLevel},
                            {"status=", &status},
                            {"bestScore=", &bestScore},
                            {"rank=", &rank},
                            {"profile=", nullptr},
                            {"levelCompleteCount=", &completeCount},
                            {"bestRemoveCount=", &removeCount}};
        for (const Key& key : keys) {
            std::string name = key.name;
            if (!Utils::hasPrefix(part, name)) {
                continue;
            }
            // For "bestScore=1200" the name is 10 characters long, which leaves "1200".
            std::string value = part.substr(name.size());
            // A null field marks the profile, the one value kept as text.
            if (key.field) {
                *key.field = Utils::readInt(value);
            } else {
                profile = value;
            }
            ++recognised;
            break;
        }
    }
    if (recognised != 9) {
        return nullptr;
    }
    // Used without a null check because init always returns true; if init could fail, this would
    // need one.
    engine::RefPtr<GameLevelInfo> record = create(mode, mainLevel, subLevel, profile);
    record->setStatus(status);
    // The best-value setters compare with the new record's 0, so a negative stored value is
    // dropped and 0 stays.
    record->setBestScore(bestScore);
    record->setBestRank(rank);
    record->setBestRemoveCount(removeCount);
    record->setLevelCompleteCount(completeCount);
    return record;
}
