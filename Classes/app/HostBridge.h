// HostBridge — the game's calls to its host, routed to whichever host the executable registered.
#pragma once

#include <string>

#include "app/HostInterface.h"

// With no host registered every call does nothing: setters store nothing and getters give 0, false or
// "" whatever default was passed, so the game starts fresh at every launch.
class HostBridge {
public:
    // The host is not owned; whoever registers it unregisters it (nullptr) before it goes.
    static void setHost(HostInterface* host);
    static HostInterface* getHost();

    static void setInt(const std::string& key, int value);
    static int getInt(const std::string& key, int def);
    static void setBool(const std::string& key, bool value);
    static bool getBool(const std::string& key, bool def);
    static void setString(const std::string& key, const std::string& value);
    static std::string getString(const std::string& key, const std::string& def);
    static int getVersionCode();
    static std::string makeHead(int kind);
    static void viewMoreGames();
    static void launchGameCommunity();
    static void launchGameRecommend();
    static void beginBatch();
    static void commitBatch();
    static std::string keepDamagedStoreCopy();
    // Whether a read since the last call failed on the host's side (false with no host: nothing failed).
    static bool takeReadFailure();
    // What kept a write since the last call from being stored (None with no host: nothing to keep).
    static StoreWriteError takeWriteFailure();
};
