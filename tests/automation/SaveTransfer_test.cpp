// Save export and import: a save goes out and back in unchanged, a document with any fault is refused before
// anything is taken, and a store that does not keep what was written is not reported as a success.
#include "host/automation/SaveTransfer.h"

#include "data/DataTestFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Takes a save out of a memory store through SaveTransfer::read and toJson, and puts it into
// another through fromJson and write. makeProgress() fills the fixture's host by way of GameData
// and UserRecord, and exported() turns that host into a JSON document, which the tests then
// import, alter field by field or send to a store that loses writes. makeProgress() has to run
// before exported(), because a store without progress is refused.
class SaveTransferTest : public DataTestFixture {
protected:
    // A player some way into the game: two levels won, items bought, music off, a login streak.
    void makeProgress() {
        GameData* data = GameData::instance();
        GameLevelInfo* first = data->getQuestLevelInfo(0, 0);
        first->setStatus(2);
        first->setBestScore(87000);
        first->setBestRank(3);
        first->setLevelCompleteCount(2);
        data->getQuestLevelInfo(0, 1)->setStatus(1);
        data->getPowerItemInfo(3)->setCount(4);
        data->getPowerItemInfo(7)->setCount(1);
        data->save();
        // The music setting, the login streak and the award are changed after save(), so the
        // export shows them only if these setters reach the store without a further save().
        data->setMusic(false);
        UserRecord::instance()->setContinueDay(3);
        UserRecord::instance()->setAwardInfo(1, true);
    }

    nlohmann::json exported() {
        SaveContent content;
        std::string error;
        // An ASSERT needs a function that returns void, so a failed read is recorded here and the
        // function still goes on to return a document.
        EXPECT_TRUE(SaveTransfer::read(host, content, error)) << error;
        // Through text, as a file carries it.
        return nlohmann::json::parse(SaveTransfer::toJson(content).dump());
    }
};

// The game's own keys, whose values a save carries.
std::set<std::string> gameKeys(const MemoryHost& h) {
    std::set<std::string> keys;
    for (const auto& [k, v] : h.values) {
        keys.insert(k);
    }
    return keys;
}

} // namespace

TEST_F(SaveTransferTest, AnExportImportedIntoAnotherStoreGivesTheSameStoreAndTheSameExport) {
    makeProgress();
    const nlohmann::json doc = exported();
    // Quest level (0, 0) is the first entry of levels. Items are typed from 1 but listed from 0,
    // so the count of 4 given to type 3 appears at items[2].
    EXPECT_EQ(doc["levels"][0]["bestScore"], 87000);
    EXPECT_EQ(doc["items"][2]["count"], 4);
    EXPECT_EQ(doc["settings"]["music"], false);
    EXPECT_EQ(doc["calendar"]["continueDays"], 3);

    MemoryHost other;
    SaveContent content;
    std::string error;
    ASSERT_TRUE(SaveTransfer::fromJson(doc, content, error)) << error;
    ASSERT_TRUE(SaveTransfer::write(other, content, error)) << error;
    EXPECT_EQ(other.batches, 1); // one transaction
    // The loop below walks only the source's keys, so an extra key in the other store would go
    // unnoticed without this comparison of both key sets.
    EXPECT_EQ(gameKeys(other), gameKeys(host));
    for (const auto& [key, value] : host.values) {
        EXPECT_EQ(other.values[key], value) << key;
    }
    // The imported store is exported once more and compared as a document, which also covers the
    // way back through read().
    SaveContent back;
    ASSERT_TRUE(SaveTransfer::read(other, back, error)) << error;
    EXPECT_EQ(SaveTransfer::toJson(back), SaveTransfer::toJson(content));
}

TEST_F(SaveTransferTest, EveryFaultInADocumentIsRefusedWithItsPlace) {
    makeProgress();
    const nlohmann::json good = exported();
    struct Case {
        const char* pointer; // the field changed ("" for a whole-document change)
        nlohmann::json value;
        const char* part; // of the error
    };
    // Because null marks a removal, this table cannot hold a case that sets a field to null.
    const nlohmann::json removed = nullptr; // a null value stands for "field removed"
    // Each case makes one change to a good export, so the error can be tied to that field. The
    // score 4294967296 is 2^32: cut to 32 bits it would become 0 and pass as in range, so it has
    // to be checked at its full width.
    const Case cases[] = {
        {"/format", "something-else", "not a Fizzlark save"},
        {"/formatVersion", 2, "format 2; this game reads format 1 (a newer game wrote it)"},
        {"/formatVersion", removed, "formatVersion is missing"},
        {"/progress/versionCode", 0, "progress.versionCode 0 is outside 1"},
        {"/progress/playCount", "3", "progress.playCount should be a whole number"},
        {"/progress/challengeCount", -1, "progress.challengeCount -1 is outside"},
        {"/progress/activeChallenge", 1, "progress.activeChallenge should be true or false"},
        {"/progress/extra", 1, "progress.extra is not part of a save"},
        {"/settings/shootMode", 2, "settings.shootMode 2 is outside 0 to 1"},
        {"/settings/sfx", removed, "settings.sfx is missing"},
        {"/levels/39", removed, "levels should list the 40 quest levels"},
        {"/levels/3/level", "1-1", "1-1 is listed twice"},
        {"/levels/3/level", "5-1", "should name a quest level"},
        {"/levels/3/level", "1-04", "should name a quest level"},
        {"/levels/3/status", 3, "levels[3].status 3 is outside 0 to 2"},
        {"/levels/0/bestRank", 4, "levels[0].bestRank 4 is outside 0 to 3"},
        {"/levels/0/bestScore", 1.5, "levels[0].bestScore should be a whole number"},
        {"/levels/0/bestScore", 4294967296ull, "is outside 0 to 2147483647"},
        {"/levels/0/completeCount", -2, "levels[0].completeCount -2 is outside"},
        {"/items/8", removed, "items should list the 9 power items"},
        {"/items/3/type", 3, "type 3 is listed twice"},
        {"/items/3/type", 10, "items[3].type 10 is outside 1 to 9"},
        {"/items/2/count", -4, "items[2].count -4 is outside"},
        {"/calendar/day", 366, "calendar.day 366 is outside 0 to 365"},
        {"/calendar/awards/5", removed, "calendar.awards should be 6 times true or false"},
        {"/calendar/awards/0", "no", "calendar.awards should be 6 times true or false"},
        {"/calendar", removed, "calendar is missing"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one fault from carrying over into the next.
        nlohmann::json doc = good;
        const nlohmann::json::json_pointer p(c.pointer);
        if (c.value.is_null()) {
            // A pointer is split into its parent and its last part: "/levels/39" gives the array
            // at "/levels" and "39". For "/calendar" the parent is the whole document.
            nlohmann::json& parent = doc[p.parent_pointer()];
            if (parent.is_array()) {
                // The last part of a pointer is text, while an array element is erased by number,
                // hence the conversion.
                parent.erase(static_cast<std::size_t>(std::stoul(p.back())));
            } else {
                parent.erase(p.back());
            }
        } else {
            // Assigning through a pointer also adds a key that is absent, which is how
            // "/progress/extra" gets into the document.
            doc[p] = c.value;
        }
        SaveContent content;
        std::string error;
        EXPECT_FALSE(SaveTransfer::fromJson(doc, content, error)) << c.pointer;
        EXPECT_NE(error.find(c.part), std::string::npos) << c.pointer << ": " << error;
    }
    SaveContent content;
    std::string error;
    EXPECT_FALSE(SaveTransfer::fromJson(nlohmann::json::array(), content, error));
    // The unaltered export passes, which shows that the refusals above came from the changes and
    // not from the document they started from.
    EXPECT_TRUE(SaveTransfer::fromJson(good, content, error)) << error;
}

TEST_F(SaveTransferTest, AStoreWithoutProgressOrWithADamagedRecordIsNotExported) {
    SaveContent content;
    std::string error;
    // Nothing has been saved yet, so the fixture's host holds no progress to export.
    EXPECT_FALSE(SaveTransfer::read(host, content, error));
    EXPECT_NE(error.find("no saved progress"), std::string::npos) << error;
    makeProgress();
    // One broken record among good ones is enough to refuse the whole export, and the error names
    // its key.
    host.values["Quest2-5"] = std::string("mode=0$$junk");
    EXPECT_FALSE(SaveTransfer::read(host, content, error));
    EXPECT_NE(error.find("Quest2-5 is missing or damaged"), std::string::npos) << error;
}

TEST_F(SaveTransferTest, AStoreThatFailsOrForgetsAWriteFailsTheImport) {
    makeProgress();
    const nlohmann::json doc = exported();
    // A store that takes every write but one, as a full disk may.
    struct ForgetfulHost : MemoryHost {
        // The write of Quest1-1 returns like any other and signals nothing, so the import has to
        // notice by itself that the value is not there.
        void storeValue(const std::string& key, const StoredValue& value) override {
            if (key != "Quest1-1") {
                MemoryHost::storeValue(key, value);
            }
        }
    } forgetful;
    SaveContent content;
    std::string error;
    ASSERT_TRUE(SaveTransfer::fromJson(doc, content, error)) << error;
    EXPECT_FALSE(SaveTransfer::write(forgetful, content, error));
    EXPECT_NE(error.find("Quest1-1"), std::string::npos) << error;
    // A full disk: the store says so, and the import says it too.
    MemoryHost full;
    full.failWrites = StoreWriteError::DiskFull;
    EXPECT_FALSE(SaveTransfer::write(full, content, error));
    EXPECT_NE(error.find("the disk is full"), std::string::npos) << error;
    // The refused import leaves no part of the save behind.
    EXPECT_TRUE(full.values.empty());
}
