// SaveTransfer — the player's whole progress as one JSON document: out of a data folder, and checked in full
// before it goes back into one.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

#include "data/GameLevelInfo.h"
#include "data/PowerItemInfo.h"

class HostInterface;

// Everything a save holds, read from or bound for the player's stores.
struct SaveContent {
    // The counters and settings, under the names the store keeps them.
    int playCount = 1;
    int shootMode = 0;
    int challengeCount = 0;
    int challengeGuideCount = 0;
    int versionCode = 0;
    bool music = true;
    bool sfx = true;
    int musicVolume = 100; // percent, in steps of 10
    int sfxVolume = 100;
    bool reduceMotion = false;
    bool activeChallenge = false;
    bool activeChallengeGuide = false;
    bool alreadyGotLoginAward = false;
    std::vector<engine::RefPtr<GameLevelInfo>> levels; // the forty quest records, 1-1 to 4-10
    std::vector<engine::RefPtr<PowerItemInfo>> items;  // the nine items, by type 1 to 9
    // The login calendar.
    int day = 0;
    int year = 0;
    int continueDays = 0;
    std::array<bool, 6> awards = {};
};

class SaveTransfer {
public:
    // The document's format; a document of another format is refused rather than guessed at.
    static constexpr int kFormatVersion = 1;
    // A save is a few kilobytes; anything far larger is not one.
    static constexpr std::size_t kMaxDocumentBytes = 1 << 20;
    // A save nests three deep (the document, its lists, their entries).
    static constexpr std::size_t kMaxDocumentDepth = 8;

    // Reads the player's progress from the host store and the calendar from the user defaults; false with
    // `error` when the store holds no saved progress or a record that does not read back.
    static bool read(HostInterface& host, SaveContent& out, std::string& error);
    // Writes everything: the store's keys in one batch, then the calendar. False with `error` when a value
    // read back afterwards is not the one written.
    // `storeChanged`, when given, tells whether the store took the save before something failed.
    static bool write(HostInterface& host, const SaveContent& content, std::string& error,
                      bool* storeChanged = nullptr);
    // An import writes what the stores are to hold into the data folder first (import-pending.json) and
    // removes it once both hold it: this completes one that was stopped in between, and removes what a
    // stopped import left half made. Called before anything reads the stores; false with `error` when
    // one is pending and can't be completed (the folder can't be written): playing on would be played
    // on half a save.
    static bool completePendingImport(HostInterface& host, const std::string& dataDir, std::string& error);

    // The document, its fields in a fixed order so that two exports of the same progress are the same text.
    static nlohmann::ordered_json toJson(const SaveContent& content);
    // Checks every field (presence, kind, range, each level and item exactly once, each record packing
    // to a string the game reads back) before anything is taken; false with `error` naming the first fault.
    static bool fromJson(const nlohmann::json& doc, SaveContent& out, std::string& error);
    // A save document's text as JSON: refused with why when it is larger or nested deeper than a save, or
    // is no JSON the parser takes (a number no double holds included).
    static bool parseDocument(const std::string& text, nlohmann::json& doc, std::string& error);

private:
    static bool fromJsonChecked(const nlohmann::json& doc, SaveContent& out, std::string& error);
};

// `fizzlark --export-save FILE` and `--import-save FILE` on the data folder `dataDir`, whose store is open
// in `host` (an import keeps a copy of that store's file, `storeFileName` in the folder, first). Returns the
// exit status: 0 done, 2 refused or failed (with a message saying why; a refused import changes nothing).
int runExportSave(HostInterface& host, const std::string& dataDir, const std::string& file);
int runImportSave(HostInterface& host, const std::string& dataDir, const std::string& storeFileName,
                  const std::string& file);
