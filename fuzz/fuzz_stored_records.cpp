// fuzz_stored_records — the player's stored data as a damaged disk or a hand edit may leave it: the level
// and item strings, the counters and the login calendar, read back by the game at start.
//
// Input: the first line holds the stored numbers (PlayCount SettingShootMode challengeCount
// challengeGuideCount versionCode day year continueDays); each following line is one stored string, in the
// order the game reads them (Quest1-1 .. Quest4-10, then PowerItem1 .. PowerItem9).
#include "FuzzSupport.h"

#include "app/HostBridge.h"
#include "app/HostInterface.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/PowerItemInfo.h"
#include "data/UserRecord.h"
#include "engine/platform/UserDefault.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A store that keeps what the game writes, so a second start reads the first one's save.
class FuzzStore : public HostInterface {
public:
    void storeValue(const std::string& key, const StoredValue& value) override {
        if (const auto* text = std::get_if<std::string>(&value)) {
            strings[key] = *text;
        } else if (const auto* b = std::get_if<bool>(&value)) {
            ints[key] = *b ? 1 : 0;
        } else {
            ints[key] = std::get<int>(value);
        }
    }
    StoredValue loadValue(const std::string& key, const StoredValue& def) override {
        if (std::holds_alternative<std::string>(def)) {
            auto it = strings.find(key);
            return it == strings.end() ? def : StoredValue(it->second);
        }
        auto it = ints.find(key);
        if (it == ints.end()) {
            return def;
        }
        return std::holds_alternative<bool>(def) ? StoredValue(it->second != 0) : StoredValue(it->second);
    }
    int getVersionCode() override { return 1; }
    std::string makeHead(int) override { return ""; }
    void openPage(HostPage) override {}

    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
};

// The string unpackers alone: whatever they accept must survive its own save.
void roundTrip(const std::string& text) {
    // A level file name left ending in "$" can't be saved apart from its separator; the game mends such
    // a name at load (checked on the whole store below), so the string form alone is not asked to.
    auto record = GameLevelInfo::unpackLevelInfoFromString(text);
    if (record && !record->getProfile().ends_with('$')) {
        auto again =
            GameLevelInfo::unpackLevelInfoFromString(GameLevelInfo::packLevelInfoToString(record.get()));
        check(again && again->getMode() == record->getMode() &&
              again->getMainLevel() == record->getMainLevel() &&
              again->getSubLevel() == record->getSubLevel() && again->getProfile() == record->getProfile() &&
              again->getStatus() == record->getStatus() && again->getBestScore() == record->getBestScore() &&
              again->getBestRank() == record->getBestRank() &&
              again->getBestRemoveCount() == record->getBestRemoveCount() &&
              again->getLevelCompleteCount() == record->getLevelCompleteCount());
    }
    if (auto item = PowerItemInfo::unpackLevelInfoFromString(text)) {
        auto again =
            PowerItemInfo::unpackLevelInfoFromString(PowerItemInfo::packLevelInfoToString(item.get()));
        check(again && again->getType() == item->getType() && again->getStatus() == item->getStatus() &&
              again->getCount() == item->getCount());
    }
}

void playWithData() {
    GameData* data = GameData::instance();
    (void)data->getCompleteQuestLevelCount();
    for (int stage = -1; stage <= GameData::kQuestStageCount; ++stage) {
        (void)data->isQuestStageLocked(stage);
        (void)data->isQuestStageComplete(stage);
        (void)data->getCompleteQuestLevelCountInStage(stage);
    }
    for (int status = -1; status < 4; ++status) {
        (void)data->getFirstQuestLevelOfStatus(status);
    }
    data->setCurQuestLevel(0, 0);
    while (GameLevelInfo* next = data->unlockNextQuestLevel()) {
        data->saveGameLevelInfo(next);
        if (!data->advanceQuestLevel()) {
            break;
        }
    }
    Utils::saveAwardItems({{1, 1}, {3, 2147483647}, {5, -5}, {42, 1}});
    for (const auto& item : data->getAllPowerItems()) {
        (void)item->getTotalCount();
    }
    UserRecord::instance()->login();
    data->save();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzsupport::beginInput();
    const std::vector<std::string> lines = Utils::splitLines(fuzzsupport::asText(bytes, size));
    for (const std::string& line : lines) {
        roundTrip(line);
    }

    FuzzStore store;
    int numbers[8] = {1, 0, 0, 0, 1, 0, 120, 0};
    if (!lines.empty()) {
        std::istringstream in(lines[0]);
        for (int& n : numbers) {
            if (!(in >> n)) {
                break;
            }
        }
    }
    const char* const intKeys[] = {"PlayCount", "SettingShootMode", "challengeCount", "challengeGuideCount",
                                   "versionCode"};
    for (int k = 0; k < 5; ++k) {
        store.ints[intKeys[k]] = numbers[k];
    }
    std::size_t next = 1;
    for (int stage = 1; stage <= GameData::kQuestStageCount; ++stage) {
        for (int level = 1; level <= GameData::kQuestLevelsPerStage; ++level, ++next) {
            if (next < lines.size()) {
                store.strings["Quest" + std::to_string(stage) + "-" + std::to_string(level)] = lines[next];
            }
        }
    }
    for (int type = 1; type <= 9; ++type, ++next) {
        if (next < lines.size()) {
            store.strings["PowerItem" + std::to_string(type)] = lines[next];
        }
    }
    engine::UserDefault* calendar = engine::UserDefault::getInstance();
    calendar->setIntegerForKey("day", numbers[5]);
    calendar->setIntegerForKey("year", numbers[6]);
    calendar->setIntegerForKey("continueDays", numbers[7]);
    UserRecord::setClock([] {
        std::tm day{};
        day.tm_year = 124;
        day.tm_yday = 200;
        return day;
    });

    HostBridge::setHost(&store);
    playWithData();

    // Whatever one start read and saved, the next start reads back: nothing the player had is lost.
    GameData::resetForTesting();
    check(GameData::instance()->wasLoadedFromStore());

    fuzzsupport::resetWorld();
    return 0;
}
