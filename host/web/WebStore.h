// WebStore — the browser's host: the desktop's SQLite store in the page's data folder, whose files the page
// copies to IndexedDB after each committed save. A copy that fails is a failed write to the game.
#pragma once

#include "app/HostInterface.h"
#include "host/desktop/DesktopHost.h"

#include <memory>

class WebStore : public HostInterface {
public:
    explicit WebStore(std::unique_ptr<DesktopHost> store) : _store(std::move(store)) {}

    DesktopHost& getStore() { return *_store; }

    // The page's copy to IndexedDB has ended; `quota` when the browser refused it for lack of room.
    void noteSync(bool ok, bool quota);
    // Whether the game must save again now: a copy failed while the game thought its progress safe (so
    // the player hears of it), or one got through after such a failure (so the game knows it is safe).
    bool takeSaveRequest();

    void storeValue(const std::string& key, const StoredValue& value) override {
        _store->storeValue(key, value);
    }
    StoredValue loadValue(const std::string& key, const StoredValue& def) override {
        return _store->loadValue(key, def);
    }
    int getVersionCode() override { return _store->getVersionCode(); }
    std::string makeHead(int kind) override { return _store->makeHead(kind); }
    void openPage(HostPage page) override { _store->openPage(page); }
    void beginBatch() override { _store->beginBatch(); }
    void commitBatch() override { _store->commitBatch(); }
    std::string keepDamagedStoreCopy() override { return _store->keepDamagedStoreCopy(); }
    bool takeReadFailure() override { return _store->takeReadFailure(); }
    // The store's own failure first; else the last copy to IndexedDB that failed.
    StoreWriteError takeWriteFailure() override;

private:
    std::unique_ptr<DesktopHost> _store;
    StoreWriteError _syncFailure = StoreWriteError::None;
    bool _lastSyncFailed = false;
    bool _saveRequested = false;
};
