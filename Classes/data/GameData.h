// GameData — everything the player keeps between runs, loaded on first use and written through at once.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/HostInterface.h"
#include "data/GameLevelInfo.h"
#include "data/PowerItemInfo.h"
#include "engine/base/Ref.h"
#include "rules/GameIds.h"

class GameData : public engine::Ref {
public:
    static constexpr int kQuestStageCount = 4;
    static constexpr int kQuestLevelsPerStage = 10;
    static constexpr int kQuestLevelCount = kQuestStageCount * kQuestLevelsPerStage;

    // The store, created and loaded on first use.
    static GameData* instance();
    // Drops the store so the next instance() loads it anew from the host (tests, benchmarks).
    static void resetForTesting();

    // Fixed switches.
    static constexpr bool isTestProfile() { return false; }
    // When true a fresh start opens every quest level.
    static constexpr bool isTestLevelAll() { return false; }
    static constexpr int getFeatureDrumAppearMode() { return 1; }

    // ---- Settings and counters (each setter writes all settings) -------------------------------
    bool getSettingMusic() const { return _settingMusic; }
    bool getSettingSfx() const { return _settingSfx; }
    int getSettingShootMode() const { return _settingShootMode; }
    // Comfort settings: the music's and the effects' volume in percent (0..100 in steps of 10), and
    // whether the screen keeps still (no shaking, no flickering flashes).
    int getSettingMusicVolume() const { return _settingMusicVolume; }
    int getSettingSfxVolume() const { return _settingSfxVolume; }
    bool getSettingReduceMotion() const { return _settingReduceMotion; }
    bool getActiveChallenge() const { return _activeChallenge; }
    bool getActiveChallengeGuide() const { return _activeChallengeGuide; }
    int getChallengeCount() const { return _challengeCount; }
    int getChallengeGuideCount() const { return _challengeGuideCount; }
    bool getAlreadyGotLoginAward() const { return _alreadyGotLoginAward; }
    int getPlayCount() const { return _playCount; }
    int getVersionCode() const { return _versionCode; }
    void setSettingMusic(bool on);
    void setSettingSfx(bool on);
    void setSettingShootMode(int mode);
    // Volumes are stored on their steps: a value between two goes to the nearer, one outside to the end.
    void setSettingMusicVolume(int percent);
    void setSettingSfxVolume(int percent);
    void setSettingReduceMotion(bool on);
    static int toVolumeStep(int percent);
    void setActiveChallenge(bool on);
    void setActiveChallengeGuide(bool on);
    void setChallengeCount(int n);
    void setChallengeGuideCount(int n);
    void setAlreadyGotLoginAward(bool on);
    // Music and sound effects together, as the host's switch asks.
    void setMusic(bool on);
    // One more start; not written until the next save().
    void increasePlayCount();

    // ---- Quest progress ------------------------------------------------------------------------
    // Out-of-range levels are refused (logged) and leave the current level as it was.
    void setCurQuestLevel(int stage, int level);
    int getCurQuestLevelMain() const { return _curQuestLevel / kQuestLevelsPerStage; }
    int getCurQuestLevelSub() const { return _curQuestLevel % kQuestLevelsPerStage; }
    GameLevelInfo* getCurQuestLevelInfo() const;
    // None for a stage or level outside the forty.
    GameLevelInfo* getQuestLevelInfo(int stage, int level) const;
    // Opens the level after the current one (marking it just unlocked) and returns it; none after the last.
    // The caller saves it.
    GameLevelInfo* unlockNextQuestLevel();
    // Moves to the next level; false (staying on the last) past the end.
    bool advanceQuestLevel();
    bool isQuestStageLocked(int stage) const;
    bool isQuestStageComplete(int stage) const;
    int getCompleteQuestLevelCount() const;
    int getCompleteQuestLevelCountInStage(int stage) const;
    // Index of the first quest record with this status, or -1.
    int getFirstQuestLevelOfStatus(int status) const;
    const std::vector<engine::RefPtr<GameLevelInfo>>& getQuestLevels() const { return _questLevels; }

    // ---- Challenge records ---------------------------------------------------------------------
    // Only (0, 0) exists; none otherwise.
    GameLevelInfo* getChallengeLevelInfo(int a, int b) const;
    GameLevelInfo* getCMChallengeLevelInfo() const;

    // The record of the level being played; not owned (records live as long as the store).
    void setPlayingLevelInfo(GameLevelInfo* record) { _playingLevelInfo = record; }
    GameLevelInfo* getPlayingLevelInfo() const { return _playingLevelInfo; }

    // ---- Power items ---------------------------------------------------------------------------
    // The first item of that type, or none.
    PowerItemInfo* getPowerItemInfo(int type) const;
    PowerItemInfo* getPowerItemInfo(PowerItem type) const { return getPowerItemInfo(idOf(type)); }
    const std::vector<engine::RefPtr<PowerItemInfo>>& getAllPowerItems() const { return _allPowerItems; }
    // fresh: the whole catalogue with counts 0; otherwise (after a load) the revival items are zeroed.
    void preparePowerItems(bool fresh);

    // ---- Writing -------------------------------------------------------------------------------
    void saveGameLevelInfo(const GameLevelInfo* record);
    void savePowerItemInfo(const PowerItemInfo* item);
    void saveSetting();
    // Everything, as one batch on hosts that support it.
    void save();
    // Adds (item type, count) pairs to the stock, each count saturating, and stores them in one batch;
    // unknown types are skipped with a warning.
    void saveAwardItems(const std::vector<std::pair<int, int>>& items);
    // A won level as one batch: its record, the level it opens (may be null) and the items the win
    // earns, so the store holds either the whole win or none of it.
    void saveWin(const GameLevelInfo* record, const GameLevelInfo* unlocked,
                 const std::vector<std::pair<int, int>>& awards);

    // How the last start went: true when saved data was read back (some of it perhaps rebuilt).
    bool wasLoadedFromStore() const { return _loadedFromStore; }

    // ---- When the store fails ------------------------------------------------------------------
    // True while a change could not be written: it stays in memory and the next save of anything writes
    // everything again.
    bool hasUnsavedChanges() const { return _unsaved || _calendarUnsaved; }
    StoreWriteError getSaveFailure() const { return _saveFailure; }
    // Keys the store could not answer at start: they may hold progress, so this run never writes them.
    const std::set<std::string>& getUnreadKeys() const { return _unreadKeys; }
    // Sees whether the login calendar took its last writes; what it did not is kept, written again at the
    // next save and told to the player as a failed save is.
    void checkCalendarWrites();
    // The store when one was made this run, else none (tools that read the stores directly make none).
    static GameData* current();
    // Who tells the player that progress could not be saved (the game's message box); a notice raised
    // before one is registered is handed over on registration. An empty function unregisters.
    static void setSaveFailureHandler(std::function<void(const std::string& text)> handler);
    // The failure in a few words for the log and the terminal.
    static const char* describeSaveFailure(StoreWriteError why);
    // The player's notice for a failure: what happened and why.
    static std::string saveFailureText(StoreWriteError why);

private:
    GameData() = default;
    bool init();
    bool load();
    // Reads one key through `read`, asking again briefly while the host could not answer; false (and the
    // key noted as unread) when it never did.
    bool readKey(const std::string& key, const std::function<void()>& read);
    // Whether any quest record or item is stored (or could not be read), whatever the version code says.
    static bool holdsSavedRecords();
    engine::RefPtr<GameLevelInfo> loadQuestRecord(int stage, int level, std::vector<std::string>& rebuilt);
    engine::RefPtr<PowerItemInfo> loadPowerItem(int type, std::vector<std::string>& rebuilt);
    void startFresh();
    void createQuestLevels();
    void writeSettings();
    void writeRecord(const GameLevelInfo* record);
    void writeItem(const PowerItemInfo* item);
    // The stock grown by the awards, in memory; the items it changed.
    std::vector<PowerItemInfo*> addAwardItems(const std::vector<std::pair<int, int>>& items);
    bool writable(const std::string& key) const { return _unreadKeys.count(key) == 0; }
    // Sees whether the writes just made were kept; keeps the change for the next save and tells the player
    // once when they were not.
    void checkWrites();
    // Tells the player once that progress could not be saved, until everything is saved again.
    void tellSaveFailure(StoreWriteError why);

    int _challengeCount = 0;
    int _challengeGuideCount = 0;
    int _playCount = 1;
    bool _alreadyGotLoginAward = false;
    bool _settingMusic = true;
    bool _settingSfx = true;
    int _settingShootMode = 0;
    int _settingMusicVolume = 100;
    int _settingSfxVolume = 100;
    bool _settingReduceMotion = false;
    std::vector<engine::RefPtr<GameLevelInfo>> _questLevels;
    int _curQuestLevel = 0;
    std::vector<engine::RefPtr<GameLevelInfo>> _challengeLevels;
    std::vector<engine::RefPtr<GameLevelInfo>> _cmChallengeLevels;
    GameLevelInfo* _playingLevelInfo = nullptr;
    std::vector<engine::RefPtr<PowerItemInfo>> _allPowerItems;
    bool _activeChallenge = false;
    bool _activeChallengeGuide = false;
    int _versionCode = 0;
    bool _loadedFromStore = false;
    std::set<std::string> _unreadKeys;
    int _readRetriesLeft = 0;
    bool _unsaved = false;
    bool _calendarUnsaved = false;
    StoreWriteError _saveFailure = StoreWriteError::None;
    bool _playerTold = false;
};
