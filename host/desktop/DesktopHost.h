// DesktopHost — the desktop game's host: SQLite key-value store, version code, report head and pages.
#pragma once

#include <memory>
#include <string>

#include "app/HostInterface.h"

struct sqlite3;

class DesktopHost : public HostInterface {
public:
    using Page = HostPage;

    // Opens (or starts) the store in dataDir, creating the folder. A store file SQLite can't read is
    // moved aside, named with the time, and a new one is started. None when the folder can't be used.
    static std::unique_ptr<DesktopHost> open(const std::string& dataDir);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    static constexpr const char* kStoreFileName = "store.sqlite";
    static const char* const kPlatform;
    const std::string& getStorePath() const { return _path; }
    const std::string& getInstallId() const { return _installId; }

    // Where a page goes; empty (the default) only logs the request.
    void setPageUrl(Page page, const std::string& url);
    // The program that opens a page, run without a shell with the URL as its one argument.
    void setOpenCommand(const std::string& command) { _openCommand = command; }

    // A value of another kind under the key reads as never set, as a typed store would answer.
    void storeValue(const std::string& key, const StoredValue& value) override;
    StoredValue loadValue(const std::string& key, const StoredValue& def) override;
    int getVersionCode() override;
    // "kind=K;version=V;platform=P;install=ID;": nothing about the player (P is linux, or web in a browser).
    std::string makeHead(int kind) override;
    void openPage(Page page) override;
    void beginBatch() override;
    void commitBatch() override;
    std::string keepDamagedStoreCopy() override;
    // A read the store could not answer (busy, I/O error) gave back the default; reported once here.
    bool takeReadFailure() override;
    StoreWriteError takeWriteFailure() override;

private:
    DesktopHost() = default;
    bool openStore(const std::string& dataDir);
    // Damaged: the file is no store SQLite can read, and may be moved aside. Unavailable: it could not be
    // opened for another reason (locked by another copy of the game, no permission, a full disk), and is
    // left alone: moving a healthy store aside would lose the player's progress.
    enum class OpenResult { Ok, Damaged, Unavailable };
    OpenResult openDatabase();
    // Sorts the connection's last error into damaged or unavailable, and keeps its message.
    OpenResult failure();
    void closeDatabase();
    std::string damagedName() const;
    bool exec(const char* sql);
    void putValue(const std::string& key, const std::string* text, long long number);
    // Stored value as text; false when the key was never set.
    bool readValue(const std::string& key, std::string& text, long long& number, bool& isText);
    // Keeps the first write failure since the last takeWriteFailure, sorted by what the player can do.
    void noteWriteFailure(const char* what, const std::string& key);
    // After a read found the store busy the wait is cut short until a read gets through again, so that a
    // store held by another program costs one long wait at start, not one per key.
    void setBusyWait(bool shortWait);
    void openPage(const std::string& url, const char* what);

    sqlite3* _db = nullptr;
    std::string _openError; // why the last open failed
    std::string _dir;
    std::string _path;
    std::string _installId;
    std::string _pageUrls[3];
    std::string _openCommand = "xdg-open";
    int _batchDepth = 0;
    bool _batchFailed = false; // a write of the open batch failed: the rest is skipped, the batch undone
    bool _readFailed = false;
    StoreWriteError _writeError = StoreWriteError::None;
    bool _shortBusyWait = false;
};
