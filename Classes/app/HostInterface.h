// HostInterface — what the application hosting the game provides: key-value store, version, report head,
// pages.
#pragma once

#include <string>

// Why writes to the host's store could not be kept; the game tells the player in its own words.
enum class StoreWriteError {
    None,
    DiskFull,    // no room left on the disk
    NotWritable, // the data folder or the store file can't be written (permissions, read-only disk)
    Other,       // any other failure of the store
};

class HostInterface {
public:
    virtual ~HostInterface() = default;

    // Key-value store; a get returns the stored value, or def for a key never set.
    virtual void setInt(const std::string& key, int value) = 0;
    virtual int getInt(const std::string& key, int def) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual bool getBool(const std::string& key, bool def) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual std::string getString(const std::string& key, const std::string& def) = 0;

    // Non-zero: it marks saved data.
    virtual int getVersionCode() = 0;
    // Text put in front of every usage report of this kind (1 login, 3 activity).
    virtual std::string makeHead(int kind) = 0;

    // The host's own pages; nothing comes back.
    virtual void viewMoreGames() = 0;
    virtual void launchGameCommunity() = 0;
    virtual void launchGameRecommend() = 0;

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
};
