// GameData — the player's progress, settings and stock, loaded through the host bridge and written at once.
#include "data/GameData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/HostBridge.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace {

engine::RefPtr<GameData> gInstance;
std::function<void(const std::string&)> gSaveFailureHandler;
// A notice raised before anyone could show it (the store is loaded before the screens exist).
std::string gPendingNotice;

// A busy store usually answers within moments; a failing one never does, so the whole load gets only a
// few retries, not a few per key.
constexpr int kReadRetryBudget = 8;
constexpr int kReadRetriesPerKey = 3;
constexpr std::chrono::milliseconds kReadRetryDelay{20};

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
    gPendingNotice.clear();
}

void GameData::setSaveFailureHandler(std::function<void(const std::string& text)> handler) {
    gSaveFailureHandler = std::move(handler);
    if (gSaveFailureHandler && !gPendingNotice.empty()) {
        std::string text = std::move(gPendingNotice);
        gPendingNotice.clear();
        gSaveFailureHandler(text);
    }
}

const char* GameData::describeSaveFailure(StoreWriteError why) {
    switch (why) {
    case StoreWriteError::None:
        return "nothing failed";
    case StoreWriteError::DiskFull:
        return "the disk is full";
    case StoreWriteError::NotWritable:
        return "the data folder can't be written";
    default:
        return "the store failed";
    }
}

std::string GameData::saveFailureText(StoreWriteError why) {
    switch (why) {
    case StoreWriteError::DiskFull:
        return "游戏进度没能保存：\n磁盘空间已满。\n腾出空间后会自动再存。";
    case StoreWriteError::NotWritable:
        return "游戏进度没能保存：\n存档文件夹无法写入。\n可以写入后会自动再存。";
    default:
        return "游戏进度没能保存：\n存档出错了。\n下次保存时会再试。";
    }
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

bool GameData::readKey(const std::string& key, const std::function<void()>& read) {
    read();
    for (int attempt = 1; HostBridge::takeReadFailure(); ++attempt) {
        if (attempt > kReadRetriesPerKey || _readRetriesLeft <= 0) {
            _unreadKeys.insert(key);
            ELOG_WARN("stored %s could not be read; this run keeps it as it is in the store and does not "
                      "write it",
                      key.c_str());
            return false;
        }
        --_readRetriesLeft;
        std::this_thread::sleep_for(kReadRetryDelay * attempt);
        read();
    }
    return true;
}

bool GameData::load() {
    // A failure left over from before this load is not about these keys.
    HostBridge::takeReadFailure();
    _readRetriesLeft = kReadRetryBudget;
    // A key that can't be read keeps its fresh value; every read passes 0 or false as the default.
    readKey("PlayCount", [this] { _playCount = HostBridge::getInt("PlayCount", 0); });
    readKey("SettingShootMode", [this] { _settingShootMode = HostBridge::getInt("SettingShootMode", 0); });
    readKey("SettingMusic", [this] { _settingMusic = HostBridge::getBool("SettingMusic", false); });
    readKey("SettingSfx", [this] { _settingSfx = HostBridge::getBool("SettingSfx", false); });
    // Keys newer than the first stores: a store without them reads as full volume and full motion.
    readKey("SettingMusicVolume",
            [this] { _settingMusicVolume = toVolumeStep(HostBridge::getInt("SettingMusicVolume", 100)); });
    readKey("SettingSfxVolume",
            [this] { _settingSfxVolume = toVolumeStep(HostBridge::getInt("SettingSfxVolume", 100)); });
    readKey("SettingReduceMotion",
            [this] { _settingReduceMotion = HostBridge::getBool("SettingReduceMotion", false); });
    readKey("activeChallenge", [this] { _activeChallenge = HostBridge::getBool("activeChallenge", false); });
    readKey("activeChallengeGuide",
            [this] { _activeChallengeGuide = HostBridge::getBool("activeChallengeGuide", false); });
    readKey("challengeCount", [this] { _challengeCount = HostBridge::getInt("challengeCount", 0); });
    readKey("challengeGuideCount",
            [this] { _challengeGuideCount = HostBridge::getInt("challengeGuideCount", 0); });
    readKey("alreadyGotLoginAward",
            [this] { _alreadyGotLoginAward = HostBridge::getBool("alreadyGotLoginAward", false); });
    int version = 0;
    const bool versionRead =
        readKey("versionCode", [&version] { version = HostBridge::getInt("versionCode", 0); });
    _versionCode = version;
    ELOG("versionCode = %d", _versionCode);
    // A version code that is missing or does not read as a number only means "no saved data" when there
    // is none: next to stored records it is a damaged marker, and the records are read back one by one.
    bool markerLost = false;
    if (versionRead && _versionCode == 0) {
        if (!holdsSavedRecords()) {
            return false;
        }
        markerLost = true;
        ELOG_WARN("saved player data has no readable version code but holds records; they are read back "
                  "one by one and the version code is written again");
    }
    if (!versionRead || markerLost) {
        // Saved data may well be there: this is no first start. An unread marker is left as it is.
        _versionCode = HostBridge::getVersionCode();
    }
    // One record or item that does not unpack costs only itself: the rest of the progress is kept.
    std::vector<std::string> rebuilt;
    for (int stage = 0; stage < kQuestStageCount; ++stage) {
        for (int level = 0; level < kQuestLevelsPerStage; ++level) {
            _questLevels.push_back(loadQuestRecord(stage, level, rebuilt));
        }
    }
    for (int type = 1; type <= 9; ++type) {
        _allPowerItems.push_back(loadPowerItem(type, rebuilt));
    }
    preparePowerItems(false);
    if (!rebuilt.empty() || markerLost) {
        // The repaired store is written over the old one; keep the old one for recovery by hand.
        std::string copy = HostBridge::keepDamagedStoreCopy();
        ELOG_WARN("saved player data: %zu of %d records could not be read back and were rebuilt; the rest "
                  "is kept%s%s",
                  rebuilt.size(), kQuestLevelCount + 9,
                  copy.empty() ? "" : "; a copy of the store is kept at ", copy.c_str());
    } else if (_unreadKeys.empty()) {
        ELOG("Load successful!");
    }
    return true;
}

bool GameData::holdsSavedRecords() {
    std::vector<std::string> keys;
    for (int stage = 0; stage < kQuestStageCount; ++stage) {
        for (int level = 0; level < kQuestLevelsPerStage; ++level) {
            keys.push_back(questKey(stage, level));
        }
    }
    for (int type = 1; type <= 9; ++type) {
        keys.push_back(itemKey(type));
    }
    for (const std::string& key : keys) {
        // A key that can't be read may hold progress: it is never taken for an empty store.
        if (!HostBridge::getString(key, "").empty() || HostBridge::takeReadFailure()) {
            return true;
        }
    }
    return false;
}

engine::RefPtr<GameLevelInfo> GameData::loadQuestRecord(int stage, int level,
                                                        std::vector<std::string>& rebuilt) {
    const std::string key = questKey(stage, level);
    const std::string profile = levelName("QuestMode%d-%d", stage + 1, level + 1);
    std::string text;
    const bool read = readKey(key, [&] { text = HostBridge::getString(key, ""); });
    engine::RefPtr<GameLevelInfo> record = read ? GameLevelInfo::unpackLevelInfoFromString(text) : nullptr;
    if (!record) {
        // Open when the level before it was won (the first level always is), as the game would have left it.
        const bool previousWon = !_questLevels.empty() && _questLevels.back()->getStatus() == 2;
        const bool open = isTestLevelAll() || _questLevels.empty() || previousWon;
        record = GameLevelInfo::create(0, stage, level, profile);
        record->setStatus(open ? 1 : 0);
        if (read) {
            rebuilt.push_back(key);
            ELOG_WARN("stored record %s is missing or damaged; it is rebuilt %s", key.c_str(),
                      open ? "open" : "locked");
        }
        return record;
    }
    if (record->getMode() != idOf(PlayMode::Quest) || record->getMainLevel() != stage ||
        record->getSubLevel() != level || record->getProfile() != profile) {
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
    return record;
}

engine::RefPtr<PowerItemInfo> GameData::loadPowerItem(int type, std::vector<std::string>& rebuilt) {
    const std::string key = itemKey(type);
    std::string text;
    const bool read = readKey(key, [&] { text = HostBridge::getString(key, ""); });
    engine::RefPtr<PowerItemInfo> stored = read ? PowerItemInfo::unpackLevelInfoFromString(text) : nullptr;
    engine::RefPtr<PowerItemInfo> item = PowerItemInfo::createFromCatalogue(type);
    if (!stored) {
        if (read) {
            rebuilt.push_back(key);
            ELOG_WARN("stored item %s is missing or damaged; it is rebuilt with count 0", key.c_str());
        }
        return item;
    }
    if (stored->getType() != type) {
        // An item of another type under this key would stand in for that type twice and leave this one
        // with none for good; like a quest record, it belongs to the key it lives under.
        ELOG_WARN("stored item %s holds type %d; it is kept as %s", key.c_str(), stored->getType(),
                  key.c_str());
    }
    item->setStatus(stored->getStatus());
    item->setCount(stored->getCount());
    return item;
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
    _settingMusicVolume = 100;
    _settingSfxVolume = 100;
    _settingReduceMotion = false;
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

int GameData::toVolumeStep(int percent) {
    return (std::clamp(percent, 0, 100) + 5) / 10 * 10;
}

void GameData::setSettingMusicVolume(int percent) {
    _settingMusicVolume = toVolumeStep(percent);
    saveSetting();
}

void GameData::setSettingSfxVolume(int percent) {
    _settingSfxVolume = toVolumeStep(percent);
    saveSetting();
}

void GameData::setSettingReduceMotion(bool on) {
    _settingReduceMotion = on;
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
        if (item->getType() == idOf(PowerItem::Extra) || item->getType() == idOf(PowerItem::Bless)) {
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
    if (record->getMode() != idOf(PlayMode::Quest)) {
        return;
    }
    if (_unsaved) {
        save(); // an earlier change is still waiting: everything goes, this record with it
        return;
    }
    writeRecord(record);
    checkWrites();
}

void GameData::writeRecord(const GameLevelInfo* record) {
    const std::string key = questKey(record->getMainLevel(), record->getSubLevel());
    if (writable(key)) {
        HostBridge::setString(key, GameLevelInfo::packLevelInfoToString(record));
    }
}

void GameData::writeItem(const PowerItemInfo* item) {
    const std::string key = itemKey(item->getType());
    if (writable(key)) {
        HostBridge::setString(key, PowerItemInfo::packLevelInfoToString(item));
    }
}

void GameData::savePowerItemInfo(const PowerItemInfo* item) {
    if (!item) {
        return;
    }
    if (_unsaved) {
        save();
        return;
    }
    writeItem(item);
    checkWrites();
}

void GameData::writeSettings() {
    auto putBool = [this](const char* key, bool value) {
        if (writable(key)) {
            HostBridge::setBool(key, value);
        }
    };
    auto putInt = [this](const char* key, int value) {
        if (writable(key)) {
            HostBridge::setInt(key, value);
        }
    };
    putBool("SettingMusic", _settingMusic);
    putBool("SettingSfx", _settingSfx);
    putInt("SettingShootMode", _settingShootMode);
    putBool("activeChallenge", _activeChallenge);
    putBool("activeChallengeGuide", _activeChallengeGuide);
    putInt("challengeCount", _challengeCount);
    putInt("challengeGuideCount", _challengeGuideCount);
    putBool("alreadyGotLoginAward", _alreadyGotLoginAward);
    putInt("versionCode", _versionCode);
    putInt("SettingMusicVolume", _settingMusicVolume);
    putInt("SettingSfxVolume", _settingSfxVolume);
    putBool("SettingReduceMotion", _settingReduceMotion);
}

void GameData::saveSetting() {
    if (_unsaved) {
        save();
        return;
    }
    // The settings are one change to the player: they land together.
    HostBridge::beginBatch();
    writeSettings();
    HostBridge::commitBatch();
    checkWrites();
}

void GameData::save() {
    // Every value is written from memory, so one save that gets through also lands all the earlier ones
    // that did not.
    HostBridge::beginBatch();
    if (writable("PlayCount")) {
        HostBridge::setInt("PlayCount", _playCount);
    }
    writeSettings();
    for (const auto& record : _questLevels) {
        writeRecord(record.get());
    }
    for (const auto& item : _allPowerItems) {
        writeItem(item.get());
    }
    HostBridge::commitBatch();
    checkWrites();
    // The login calendar lives in its own store: what it could not take goes again with every save.
    engine::UserDefault::getInstance()->flush();
    checkCalendarWrites();
}

std::vector<PowerItemInfo*> GameData::addAwardItems(const std::vector<std::pair<int, int>>& items) {
    std::vector<PowerItemInfo*> touched;
    for (const auto& [type, count] : items) {
        PowerItemInfo* item = getPowerItemInfo(type);
        if (!item) {
            ELOG_WARN("award of unknown power item type %d skipped", type);
            continue;
        }
        // Saturate rather than wrap: a stock can't turn negative however many awards pile up.
        const long long sum = static_cast<long long>(item->getCount()) + count;
        item->setCount(static_cast<int>(std::clamp<long long>(sum, 0, 2147483647LL)));
        if (std::find(touched.begin(), touched.end(), item) == touched.end()) {
            touched.push_back(item);
        }
    }
    return touched;
}

void GameData::saveAwardItems(const std::vector<std::pair<int, int>>& items) {
    saveWin(nullptr, nullptr, items);
}

void GameData::saveWin(const GameLevelInfo* record, const GameLevelInfo* unlocked,
                       const std::vector<std::pair<int, int>>& awards) {
    const std::vector<PowerItemInfo*> items = addAwardItems(awards);
    if (_unsaved) {
        save(); // an earlier change is still waiting: everything goes, the win with it
        return;
    }
    HostBridge::beginBatch();
    for (const GameLevelInfo* r : {record, unlocked}) {
        // Challenge records live in memory only (see saveGameLevelInfo).
        if (r && r->getMode() == idOf(PlayMode::Quest)) {
            writeRecord(r);
        }
    }
    for (const PowerItemInfo* item : items) {
        writeItem(item);
    }
    HostBridge::commitBatch();
    checkWrites();
}

void GameData::checkWrites() {
    const StoreWriteError why = HostBridge::takeWriteFailure();
    if (why == StoreWriteError::None) {
        if (_unsaved) {
            ELOG("player data saved: the changes kept since the last failure are stored now");
            _unsaved = false;
            if (!_calendarUnsaved) {
                _saveFailure = StoreWriteError::None;
                _playerTold = false; // a later failure is news again
            }
        }
        return;
    }
    if (!_unsaved) {
        ELOG_ERROR("player data could not be saved (%s); the change is kept and saved again at the next save",
                   describeSaveFailure(why));
    }
    _unsaved = true;
    tellSaveFailure(why);
}

void GameData::checkCalendarWrites() {
    engine::UserDefault* calendar = engine::UserDefault::getInstance();
    const engine::UserDefault::WriteError failed = calendar->takeWriteFailure();
    if (!calendar->hasUnsavedValues()) {
        if (_calendarUnsaved) {
            ELOG("login calendar saved: the days and gifts kept since the last failure are stored now");
            _calendarUnsaved = false;
            if (!_unsaved) {
                _saveFailure = StoreWriteError::None;
                _playerTold = false;
            }
        }
        return;
    }
    _calendarUnsaved = true;
    using WriteError = engine::UserDefault::WriteError;
    tellSaveFailure(failed == WriteError::DiskFull      ? StoreWriteError::DiskFull
                    : failed == WriteError::NotWritable ? StoreWriteError::NotWritable
                                                        : StoreWriteError::Other);
}

GameData* GameData::current() {
    return gInstance.get();
}

void GameData::tellSaveFailure(StoreWriteError why) {
    _saveFailure = why;
    if (_playerTold) {
        return;
    }
    _playerTold = true;
    if (gSaveFailureHandler) {
        gSaveFailureHandler(saveFailureText(why));
    } else {
        gPendingNotice = saveFailureText(why);
    }
}
