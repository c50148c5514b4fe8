// HostInterface — what the application hosting the game provides: key-value store, version, report head,
// pages.
#pragma once

#include <string>
#include <variant>

// Why writes to the host's store could not be kept; the game tells the player in its own words.
enum class StoreWriteError {
    None,
    DiskFull,    // no room left on the disk
    NotWritable, // the data folder or the store file can't be written (permissions, read-only disk)
    Other,       // any other failure of the store
};

// The host's own pages, opened at the player's request; nothing comes back.
enum class HostPage { MoreGames, Community, Recommend };

// One value of the host's key-value store, which keeps ints, bools and strings, each as its own kind.
using StoredValue = std::variant<int, bool, std::string>;

class HostInterface {
public:
    virtual ~HostInterface() = default;

    // Key-value store; a get returns the stored value, or def for a key never set.
    void setInt(const std::string& key, int value) { storeValue(key, value); }
    int getInt(const std::string& key, int def) { return kindOf(loadValue(key, def), def); }
    void setBool(const std::string& key, bool value) { storeValue(key, value); }
    bool getBool(const std::string& key, bool def) { return kindOf(loadValue(key, def), def); }
    void setString(const std::string& key, const std::string& value) { storeValue(key, value); }
    std::string getString(const std::string& key, const std::string& def) {
        return kindOf(loadValue(key, def), def);
    }
    // What a host does with them: keeps `value` under `key`, and reads the value under `key` as the
    // kind `def` is (def when the key was never set).
    virtual void storeValue(const std::string& key, const StoredValue& value) = 0;
    virtual StoredValue loadValue(const std::string& key, const StoredValue& def) = 0;

    // Non-zero: it marks saved data.
    virtual int getVersionCode() = 0;
    // Text put in front of every usage report of this kind (1 login, 3 activity).
    virtual std::string makeHead(int kind) = 0;

    // The host's own pages.
    virtual void openPage(HostPage page) = 0;
    void viewMoreGames() { openPage(HostPage::MoreGames); }
    void launchGameCommunity() { openPage(HostPage::Community); }
    void launchGameRecommend() { openPage(HostPage::Recommend); }

    // Writes between begin and commit land together or not at all (hosts without transactions ignore it).
    virtual void beginBatch() {}
    virtual void commitBatch() {}
    // Keeps a copy of the store before the game overwrites damaged data with a fresh start; returns
    // where the copy is, or "" when there was nothing to keep or the host can't keep one.
    virtual std::string keepDamagedStoreCopy() { return ""; }
    // True when a read since the last call could not be answered (a busy or failing store, an exception
    // in the host): the value it gave back was the default, not "never set". Clears what it reports.
    virtual bool takeReadFailure() { return false; }
    // What kept a write since the last call from being stored (None when every write was kept); a failed
    // write inside a batch leaves the whole batch unwritten. Clears what it reports.
    virtual StoreWriteError takeWriteFailure() { return StoreWriteError::None; }

private:
    // A host answers in the kind it was asked for; anything else reads as the default.
    template <class T> static T kindOf(const StoredValue& v, const T& def) {
        const T* p = std::get_if<T>(&v);
        return p ? *p : def;
    }
};
