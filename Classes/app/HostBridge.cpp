// HostBridge — forwards to the registered host, or fails quietly when there is none.
#include "app/HostBridge.h"

namespace {
// Passes each call on to the one host pointer held here, looked up at the moment of the call. No
// value or result is kept on this side, so a host can be registered, swapped or removed between
// calls with nothing else to update.
HostInterface* gHost = nullptr;
} // namespace

void HostBridge::setHost(HostInterface* host) {
    // Only the pointer changes: values stored through the former host are not carried over to the
    // new one.
    gHost = host;
}

HostInterface* HostBridge::getHost() {
    return gHost;
}

void HostBridge::setInt(const std::string& key, int value) {
    if (gHost) {
        gHost->setInt(key, value);
    }
}

int HostBridge::getInt(const std::string& key, int def) {
    // The default is the host's to apply: getInt(key, 5) without a host gives 0, not 5.
    return gHost ? gHost->getInt(key, def) : 0;
}

void HostBridge::setBool(const std::string& key, bool value) {
    if (gHost) {
        gHost->setBool(key, value);
    }
}

bool HostBridge::getBool(const std::string& key, bool def) {
    return gHost ? gHost->getBool(key, def) : false;
}

void HostBridge::setString(const std::string& key, const std::string& value) {
    if (gHost) {
        gHost->setString(key, value);
    }
}

std::string HostBridge::getString(const std::string& key, const std::string& def) {
    return gHost ? gHost->getString(key, def) : std::string();
}

int HostBridge::getVersionCode() {
    return gHost ? gHost->getVersionCode() : 0;
}

std::string HostBridge::makeHead(int kind) {
    return gHost ? gHost->makeHead(kind) : std::string();
}

void HostBridge::viewMoreGames() {
    if (gHost) {
        gHost->viewMoreGames();
    }
}

void HostBridge::launchGameCommunity() {
    if (gHost) {
        gHost->launchGameCommunity();
    }
}

void HostBridge::launchGameRecommend() {
    if (gHost) {
        gHost->launchGameRecommend();
    }
}

void HostBridge::beginBatch() {
    if (gHost) {
        gHost->beginBatch();
    }
}

// The host must stay the same from beginBatch to here, or one host sees the begin and another the
// commit.
void HostBridge::commitBatch() {
    if (gHost) {
        gHost->commitBatch();
    }
}

std::string HostBridge::keepDamagedStoreCopy() {
    return gHost ? gHost->keepDamagedStoreCopy() : std::string();
}

// Asking clears the report, so take it once, right after the reads it should judge.
bool HostBridge::takeReadFailure() {
    return gHost ? gHost->takeReadFailure() : false;
}

StoreWriteError HostBridge::takeWriteFailure() {
    return gHost ? gHost->takeWriteFailure() : StoreWriteError::None;
}
