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
    // Every set is committed at once; flush exists for callers that ask for it and is cheap.
    void flush();

    ~UserDefault();

private:
    UserDefault();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
