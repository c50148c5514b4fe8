// UserDefault — the engine's small durable key-value store of ints and bools (SQLite, one file).
#pragma once

#include <memory>
#include <string>

namespace engine {

class UserDefault {
public:
    // The process-wide store; opened on first use at the path given by setDatabasePath (or
    // "userdefault.sqlite" in the current directory when none was given).
    static UserDefault* getInstance();
    // Where the store lives; takes effect at the next getInstance() after a reset.
    static void setDatabasePath(const std::string& path);
    // Closes the store so the next getInstance() opens it anew (tests, restarts).
    static void resetForTesting();

    int getIntegerForKey(const char* key, int defaultValue = 0);
    void setIntegerForKey(const char* key, int value);
    bool getBoolForKey(const char* key, bool defaultValue = false);
    void setBoolForKey(const char* key, bool value);
    // Every set is committed at once. A value the disk did not take stays set in memory and is written
    // again with the next set or flush; flush is true when everything set so far is on disk.
    bool flush();
    bool hasUnsavedValues() const;
    // Why a write since the last call did not reach the disk (None when every one did); clears it.
    enum class WriteError { None, DiskFull, NotWritable, Other };
    WriteError takeWriteFailure();
    // Sets between begin and commit land in one transaction; commit is true when they are on disk.
    void beginBatch();
    bool commitBatch();

    ~UserDefault();

private:
    UserDefault();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
