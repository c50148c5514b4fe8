// WebStore — the sync's verdict joins the store's own, so the game tells the player as on the desktop.
#include "WebStore.h"

#include "data/GameData.h"
#include "engine/base/Log.h"

void WebStore::noteSync(bool ok, bool quota) {
    if (!ok) {
        if (!_lastSyncFailed) {
            ELOG_ERROR("the player's data could not be copied to the browser's storage%s",
                       quota ? " (no room left)" : "");
        }
        _lastSyncFailed = true;
        _syncFailure = quota ? StoreWriteError::DiskFull : StoreWriteError::Other;
        // The game believes its progress safe: one more save hears of the failure and tells the player.
        if (!GameData::instance()->hasUnsavedChanges()) {
            _saveRequested = true;
        }
        return;
    }
    if (_lastSyncFailed) {
        ELOG("the player's data is in the browser's storage again");
    }
    _lastSyncFailed = false;
    _syncFailure = StoreWriteError::None;
    // Saved at last: a save now lets the game know (and tells a later failure to the player again).
    if (GameData::instance()->hasUnsavedChanges()) {
        _saveRequested = true;
    }
}

bool WebStore::takeSaveRequest() {
    const bool requested = _saveRequested;
    _saveRequested = false;
    return requested;
}

StoreWriteError WebStore::takeWriteFailure() {
    const StoreWriteError own = _store->takeWriteFailure();
    if (own != StoreWriteError::None) {
        return own;
    }
    // Kept until a copy gets through: every save until then still has not reached the browser's storage.
    return _syncFailure;
}
