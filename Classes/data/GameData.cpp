// GameData — the player's progress, settings and stock, loaded through the host bridge and written at once.
#include "data/GameData.h"

#include <cstdio>
#include <ctime>

#include "app/HostBridge.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"

namespace {

engine::RefPtr<GameData> gInstance;

std::string questKey(int stage, int level) {
    char key[32];
    std::snprintf(key, sizeof key, "Quest%d-%d", stage + 1, level + 1);
    return key;
}

std::string itemKey(int type) {
    char key[32];
    std::snprintf(key, sizeof key, "PowerItem%d", type);
    return key;
}

std::string levelName(const char* format, int a, int b) {
    char name[64];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

} // namespace

GameData* GameData::instance() {
    if (!gInstance) {
        // Published before loading: the login run during the load reaches back into this store.
        gInstance = new GameData();
        gInstance->init();
    }
    return gInstance.get();
}

void GameData::resetForTesting() {
    gInstance.reset();
}

bool GameData::init() {
    srand48(static_cast<long>(std::time(nullptr)));
    _curQuestLevel = 0;
    _cmChallengeLevels.push_back(GameLevelInfo::create(2, 0, 0, levelName("CMChallengeMode%d-%d", 1, 1)));
    _challengeLevels.push_back(GameLevelInfo::create(1, 0, 0, levelName("ChallengeMode%d-%d", 1, 1)));

    if (load()) {
        _loadedFromStore = true;
        increasePlayCount();
        UserRecord::instance()->login();
    } else {
        // The fresh start below overwrites the store; keep what was there first, so progress damaged
        // by a bad write or a bad disk can still be recovered by hand.
        std::string copy = HostBridge::keepDamagedStoreCopy();
        if (!copy.empty()) {
            ELOG_WARN("saved player data could not be read; a copy of it is kept at %s", copy.c_str());
        }
        startFresh();
        UserRecord::instance()->initDateAndAward();
        UserRecord::instance()->sendReport(1, "first=1;");
    }
    save();
    return true;
}

bool GameData::load() {
    _playCount = HostBridge::getInt("PlayCount", 0);
    _settingShootMode = HostBridge::getInt("SettingShootMode", 0);
    _settingMusic = HostBridge::getBool("SettingMusic", false);
    _settingSfx = HostBridge::getBool("SettingSfx", false);
    _activeChallenge = HostBridge::getBool("activeChallenge", false);
    _activeChallengeGuide = HostBridge::getBool("activeChallengeGuide", false);
    _challengeCount = HostBridge::getInt("challengeCount", 0);
    _challengeGuideCount = HostBridge::getInt("challengeGuideCount", 0);
    _alreadyGotLoginAward = HostBridge::getBool("alreadyGotLoginAward", false);
    _versionCode = HostBridge::getInt("versionCode", 0);
    ELOG("versionCode = %d", _versionCode);
    if (_versionCode == 0) {
        return false;
    }
    for (int stage = 0; stage < kQuestStageCount; ++stage) {
        for (int level = 0; level < kQuestLevelsPerStage; ++level) {
            std::string key = questKey(stage, level);
            engine::RefPtr<GameLevelInfo> record =
                GameLevelInfo::unpackLevelInfoFromString(HostBridge::getString(key, ""));
            if (!record) {
                ELOG_WARN("stored record %s is missing or damaged", key.c_str());
                return false;
            }
            const std::string profile = levelName("QuestMode%d-%d", stage + 1, level + 1);
            if (record->getMode() != 0 || record->getMainLevel() != stage || record->getSubLevel() != level ||
                record->getProfile() != profile) {
                // A record saves back under the level it names; one that names another level would overwrite
                // that level's progress and send this tile to the wrong level file. The key is where it
                // lives, so it keeps its results and takes the key's level. A stray level file name is
                // mended too: one cut short as "QuestMode1-2$" would be saved in a form no start reads back.
                ELOG_WARN("stored record %s names another level; it is kept as %s", key.c_str(), key.c_str());
                engine::RefPtr<GameLevelInfo> mended = GameLevelInfo::create(0, stage, level, profile);
                mended->setStatus(record->getStatus());
                mended->setBestScore(record->getBestScore());
                mended->setBestRank(record->getBestRank());
                mended->setBestRemoveCount(record->getBestRemoveCount());
                mended->setLevelCompleteCount(record->getLevelCompleteCount());
                record = mended;
            }
            _questLevels.push_back(record);
        }
    }
    for (int type = 1; type <= 9; ++type) {
        std::string key = itemKey(type);
        engine::RefPtr<PowerItemInfo> item =
            PowerItemInfo::unpackLevelInfoFromString(HostBridge::getString(key, ""));
        if (!item) {
            ELOG_WARN("stored item %s is missing or damaged", key.c_str());
            return false;
        }
        _allPowerItems.push_back(item);
    }
    preparePowerItems(false);
    ELOG("Load successful!");
    return true;
}

void GameData::startFresh() {
    _questLevels.clear();
    _allPowerItems.clear();
    _versionCode = HostBridge::getVersionCode();
    ELOG("versionCode = %d", _versionCode);
    _challengeCount = 0;
    _challengeGuideCount = 0;
    _playCount = 1;
    _alreadyGotLoginAward = false;
    _settingMusic = true;
    _settingSfx = true;
    _settingShootMode = 0;
    _curQuestLevel = 0;
    _activeChallenge = false;
    _activeChallengeGuide = false;
    createQuestLevels();
    preparePowerItems(true);
}

void GameData::createQuestLevels() {
    for (int stage = 0; stage < kQuestStageCount; ++stage) {
        for (int level = 0; level < kQuestLevelsPerStage; ++level) {
            engine::RefPtr<GameLevelInfo> record =
                GameLevelInfo::create(0, stage, level, levelName("QuestMode%d-%d", stage + 1, level + 1));
            bool open = isTestLevelAll() || (stage == 0 && level == 0);
            record->setStatus(open ? 1 : 0);
            _questLevels.push_back(record);
        }
    }
}

// ---- Settings and counters --------------------------------------------------------------------

void GameData::setSettingMusic(bool on) {
    _settingMusic = on;
    saveSetting();
}

void GameData::setSettingSfx(bool on) {
    _settingSfx = on;
    saveSetting();
}

void GameData::setSettingShootMode(int mode) {
    _settingShootMode = mode;
    saveSetting();
}

void GameData::setActiveChallenge(bool on) {
    _activeChallenge = on;
    saveSetting();
}

void GameData::setActiveChallengeGuide(bool on) {
    _activeChallengeGuide = on;
    saveSetting();
}

void GameData::setChallengeCount(int n) {
    _challengeCount = n;
    saveSetting();
}

void GameData::setChallengeGuideCount(int n) {
    _challengeGuideCount = n;
    saveSetting();
}

void GameData::setAlreadyGotLoginAward(bool on) {
    _alreadyGotLoginAward = on;
    saveSetting();
}

void GameData::setMusic(bool on) {
    _settingMusic = on;
    _settingSfx = on;
    saveSetting();
}

void GameData::increasePlayCount() {
    if (_playCount < 2147483647) {
        ++_playCount;
    }
}

// ---- Quest progress ---------------------------------------------------------------------------

void GameData::setCurQuestLevel(int stage, int level) {
    if (stage < 0 || stage >= kQuestStageCount || level < 0 || level >= kQuestLevelsPerStage) {
        ELOG_WARN("quest level %d-%d does not exist; the current level stays", stage, level);
        return;
    }
    _curQuestLevel = stage * kQuestLevelsPerStage + level;
}

GameLevelInfo* GameData::getCurQuestLevelInfo() const {
    if (_curQuestLevel < 0 || _curQuestLevel >= static_cast<int>(_questLevels.size())) {
        return nullptr;
    }
    return _questLevels[_curQuestLevel].get();
}

GameLevelInfo* GameData::getQuestLevelInfo(int stage, int level) const {
    if (stage < 0 || stage >= kQuestStageCount || level < 0 || level >= kQuestLevelsPerStage) {
        return nullptr;
    }
    size_t index = static_cast<size_t>(stage * kQuestLevelsPerStage + level);
    return index < _questLevels.size() ? _questLevels[index].get() : nullptr;
}

GameLevelInfo* GameData::unlockNextQuestLevel() {
    int next = _curQuestLevel + 1;
    if (_curQuestLevel >= kQuestLevelCount - 1 || next >= static_cast<int>(_questLevels.size())) {
        return nullptr;
    }
    GameLevelInfo* record = _questLevels[next].get();
    if (record->getStatus() == 0) {
        record->setStatus(1);
        record->setJustUnlockFlag(true);
    }
    return record;
}

bool GameData::advanceQuestLevel() {
    if (_curQuestLevel + 1 >= kQuestLevelCount) {
        _curQuestLevel = kQuestLevelCount - 1;
        return false;
    }
    ++_curQuestLevel;
    return true;
}

bool GameData::isQuestStageLocked(int stage) const {
    for (int level = 0; level < kQuestLevelsPerStage; ++level) {
        GameLevelInfo* record = getQuestLevelInfo(stage, level);
        if (record && record->getStatus() != 0) {
            return false;
        }
    }
    return true;
}

bool GameData::isQuestStageComplete(int stage) const {
    for (int level = 0; level < kQuestLevelsPerStage; ++level) {
        GameLevelInfo* record = getQuestLevelInfo(stage, level);
        if (!record || record->getStatus() != 2) {
            return false;
        }
    }
    return true;
}

int GameData::getCompleteQuestLevelCount() const {
    int n = 0;
    for (const auto& record : _questLevels) {
        n += record->getStatus() == 2 ? 1 : 0;
    }
    return n;
}

int GameData::getCompleteQuestLevelCountInStage(int stage) const {
    int n = 0;
    for (int level = 0; level < kQuestLevelsPerStage; ++level) {
        GameLevelInfo* record = getQuestLevelInfo(stage, level);
        n += record && record->getStatus() == 2 ? 1 : 0;
    }
    return n;
}

int GameData::getFirstQuestLevelOfStatus(int status) const {
    for (size_t i = 0; i < _questLevels.size(); ++i) {
        if (_questLevels[i]->getStatus() == status) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- Challenge records ------------------------------------------------------------------------

GameLevelInfo* GameData::getChallengeLevelInfo(int a, int b) const {
    int index = b + 3 * a;
    if (index < 0 || index >= static_cast<int>(_challengeLevels.size())) {
        return nullptr;
    }
    return _challengeLevels[index].get();
}

GameLevelInfo* GameData::getCMChallengeLevelInfo() const {
    return _cmChallengeLevels.empty() ? nullptr : _cmChallengeLevels[0].get();
}

// ---- Power items ------------------------------------------------------------------------------

PowerItemInfo* GameData::getPowerItemInfo(int type) const {
    for (const auto& item : _allPowerItems) {
        if (item->getType() == type) {
            return item.get();
        }
    }
    return nullptr;
}

void GameData::preparePowerItems(bool fresh) {
    if (fresh) {
        for (int type : PowerItemInfo::getCatalogueOrder()) {
            _allPowerItems.push_back(PowerItemInfo::createFromCatalogue(type));
        }
        return;
    }
    // Revival items never carry over from one run to the next.
    for (const auto& item : _allPowerItems) {
        if (item->getType() == 5 || item->getType() == 6) {
            item->setCount(0);
        }
    }
}

// ---- Writing ----------------------------------------------------------------------------------

void GameData::saveGameLevelInfo(const GameLevelInfo* record) {
    if (!record) {
        return;
    }
    // Challenge records live in memory only. Their stage and level are 0, 0, so writing them would put a
    // challenge record under Quest1-1 and the first quest level would load the challenge next time.
    if (record->getMode() != 0) {
        return;
    }
    HostBridge::setString(questKey(record->getMainLevel(), record->getSubLevel()),
                          GameLevelInfo::packLevelInfoToString(record));
}

void GameData::savePowerItemInfo(const PowerItemInfo* item) {
    if (!item) {
        return;
    }
    HostBridge::setString(itemKey(item->getType()), PowerItemInfo::packLevelInfoToString(item));
}

void GameData::writeSettings() {
    HostBridge::setBool("SettingMusic", _settingMusic);
    HostBridge::setBool("SettingSfx", _settingSfx);
    HostBridge::setInt("SettingShootMode", _settingShootMode);
    HostBridge::setBool("activeChallenge", _activeChallenge);
    HostBridge::setBool("activeChallengeGuide", _activeChallengeGuide);
    HostBridge::setInt("challengeCount", _challengeCount);
    HostBridge::setInt("challengeGuideCount", _challengeGuideCount);
    HostBridge::setBool("alreadyGotLoginAward", _alreadyGotLoginAward);
    HostBridge::setInt("versionCode", _versionCode);
}

void GameData::saveSetting() {
    // The settings are one change to the player: they land together.
    HostBridge::beginBatch();
    writeSettings();
    HostBridge::commitBatch();
}

void GameData::save() {
    HostBridge::beginBatch();
    HostBridge::setInt("PlayCount", _playCount);
    writeSettings();
    for (const auto& record : _questLevels) {
        saveGameLevelInfo(record.get());
    }
    for (const auto& item : _allPowerItems) {
        savePowerItemInfo(item.get());
    }
    HostBridge::commitBatch();
}
