// DesktopHost — key-value store in SQLite (WAL, synchronous=FULL), report head and page opening.
#include "host/desktop/DesktopHost.h"

#include <sqlite3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/TimeStamp.h"

// Keeps the player's values and an install id in one SQLite file, and opens web pages in the
// browser. Opening tells a damaged store, which is moved aside and replaced, from one that merely
// can't be reached, which is left alone. Writes pass through putValue and reads through readValue;
// neither reports failure to its caller directly, but leaves a flag that takeWriteFailure or
// takeReadFailure hands over and clears. Batches nest, and one failed write inside makes the
// outermost commit undo the whole batch.
extern char** environ;

static_assert(FIZZLARK_VERSION_CODE != 0, "the version code marks saved data, so it must not be 0");

namespace {

// How long a statement waits for a store another program holds, and the shorter wait once one has failed.
constexpr int kBusyWaitMs = 2000;
constexpr int kShortBusyWaitMs = 100;

// 32 hex digits of 4 bits each, 128 random bits in all, so two installs practically never share an
// id.
std::string makeInstallId() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) {
        id += "0123456789abcdef"[digit(device)];
    }
    return id;
}

} // namespace

// The caller gets either a host with an open store or null, never one half opened. On failure the
// unique_ptr destroys the host, whose destructor copes with a database that is already closed.
std::unique_ptr<DesktopHost> DesktopHost::open(const std::string& dataDir) {
    std::unique_ptr<DesktopHost> host(new DesktopHost());
    if (!host->openStore(dataDir)) {
        return nullptr;
    }
    return host;
}

DesktopHost::~DesktopHost() {
    closeDatabase();
}

bool DesktopHost::openStore(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        ELOG_ERROR("data folder %s can't be created: %s", dataDir.c_str(), ec.message().c_str());
        return false;
    }
    _dir = dataDir;
    _path = (std::filesystem::path(dataDir) / kStoreFileName).string();
    const OpenResult first = openDatabase();
    if (first == OpenResult::Ok) {
        return true;
    }
    // SQLite can leave a handle behind even when opening fails. It has to be closed before the
    // files are renamed below, and before openDatabase overwrites _db.
    closeDatabase();
    // A lock or a missing permission may pass, and the data behind it may be whole. Moving the
    // file here would make the player's progress seem lost.
    if (first == OpenResult::Unavailable) {
        ELOG_ERROR("player data store %s can't be opened (%s); it is left as it is", _path.c_str(),
                   _openError.c_str());
        return false;
    }
    // The file is not a store SQLite can read (truncated, overwritten, not a database): keep it for
    // recovery by hand and start a new one, rather than refusing to start.
    std::string aside = damagedName();
    // The log has to move too: it may hold commits not yet in the main file, and it must not be
    // left beside the new store. The main file goes first, so if it can't be moved, nothing has
    // been.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path from = _path + suffix;
        if (std::filesystem::exists(from, ec)) {
            std::filesystem::rename(from, aside + suffix, ec);
            if (ec && *suffix == '\0') {
                ELOG_ERROR("player data store %s is damaged (%s) and could not be moved aside: %s",
                           _path.c_str(), _openError.c_str(), ec.message().c_str());
                return false;
            }
        }
    }
    ELOG_ERROR("player data store %s could not be read (%s); it was moved to %s and a new one started",
               _path.c_str(), _openError.c_str(), aside.c_str());
    // The old name is free now, so this open creates an empty store with fresh tables and a new
    // install id.
    if (openDatabase() == OpenResult::Ok) {
        return true;
    }
    closeDatabase();
    ELOG_ERROR("player data store %s can't be created (%s)", _path.c_str(), _openError.c_str());
    return false;
}

// Reads the error SQLite last set on _db, so call it right after the failing call. The mask cuts
// an extended code down to its primary one: 267, a special case of SQLITE_CORRUPT, becomes 11,
// SQLITE_CORRUPT itself. Without a handle there is nothing to ask, and the result is Unavailable.
DesktopHost::OpenResult DesktopHost::failure() {
    const int code = _db ? sqlite3_errcode(_db) & 0xff : SQLITE_CANTOPEN;
    _openError = _db ? sqlite3_errmsg(_db) : "out of memory";
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? OpenResult::Damaged : OpenResult::Unavailable;
}

DesktopHost::OpenResult DesktopHost::openDatabase() {
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        return failure();
    }
    // Set before the first statement, because switching to WAL may already have to wait for
    // another program's lock.
    sqlite3_busy_timeout(_db, kBusyWaitMs);
    // synchronous is per connection, so it is set at every open; WAL makes each commit one append.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")) {
        return failure();
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(_db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        return failure();
    }
    if (sqlite3_step(check) != SQLITE_ROW) {
        sqlite3_finalize(check);
        return failure();
    }
    const unsigned char* result = sqlite3_column_text(check, 0);
    // A sound database gives the single row "ok"; otherwise the rows name problems, and only the
    // first is kept for the log. The text is copied because finalizing the statement frees it.
    const std::string verdict = result ? reinterpret_cast<const char*>(result) : "";
    sqlite3_finalize(check);
    if (verdict != "ok") {
        // The check ran and found the pages broken.
        _openError = "integrity check: " + verdict;
        return OpenResult::Damaged;
    }
    // The value column of kv has no type on purpose, so integers stay integers and text stays
    // text. Declared TEXT, it would turn a stored 5 into "5", and readValue, which goes by the
    // stored type, would no longer see a number.
    if (!exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value)") ||
        !exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY NOT NULL, value TEXT)")) {
        return failure();
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT value FROM meta WHERE key='install_id'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) {
        _installId = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    if (_installId.empty()) {
        // A failed insert doesn't fail the open: the id just made still serves for this run.
        _installId = makeInstallId();
        if (sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO meta(key, value) VALUES('install_id', ?)", -1,
                               &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, _installId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
    }
    return OpenResult::Ok;
}

void DesktopHost::closeDatabase() {
    if (_db) {
        // A batch still open at closing is settled here: what was written is kept, unless one of
        // its writes failed. Clearing _db afterwards makes a second call harmless, as when
        // openStore has closed and the destructor follows.
        if (_batchDepth > 0) {
            exec(_batchFailed ? "ROLLBACK" : "COMMIT");
            _batchDepth = 0;
        }
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

std::string DesktopHost::damagedName() const {
    std::string base = (std::filesystem::path(_dir) / ("store-damaged-" + engine::fileTimeStamp())).string();
    std::string name = base + ".sqlite";
    std::error_code ec;
    // The stamp alone may be taken already, so the second file of that stamp ends in "-2", the
    // next in "-3".
    for (int n = 2; std::filesystem::exists(name, ec); ++n) {
        name = base + "-" + std::to_string(n) + ".sqlite";
    }
    return name;
}

// Logs the failure but sets no flag. Callers that must report it go on to failure() or
// noteWriteFailure, which read the error still held by _db, so no other SQLite call may come in
// between.
bool DesktopHost::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        ELOG_ERROR("player data store: %s failed: %s", sql, error ? error : "unknown error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// ---- Key-value store --------------------------------------------------------------------------

void DesktopHost::putValue(const std::string& key, const std::string* text, long long number) {
    if (_batchFailed) {
        return; // the batch is undone at its commit; writing the rest would land only part of it
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?, ?)", -1, &st, nullptr) !=
        SQLITE_OK) {
        // Noted before the statement is finalized, while _db still holds this call's error.
        // Finalizing a null statement does nothing, so the shared cleanup is fine here.
        noteWriteFailure("can't write", key);
        sqlite3_finalize(st);
        return;
    }
    // The length is given in bytes instead of letting SQLite look for the end, so a zero byte
    // inside a key or text doesn't cut it short.
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (text) {
        sqlite3_bind_text(st, 2, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(st, 2, number);
    }
    if (sqlite3_step(st) != SQLITE_DONE) {
        noteWriteFailure("writing failed:", key);
    }
    sqlite3_finalize(st);
}

// Besides SQLite's code it asks for the system's errno, since a full disk can also surface as a
// general I/O error with ENOSPC behind it.
void DesktopHost::noteWriteFailure(const char* what, const std::string& key) {
    const int code = sqlite3_errcode(_db) & 0xff;
    const int err = sqlite3_system_errno(_db);
    ELOG_ERROR("player data store: %s %s: %s", what, key.c_str(), sqlite3_errmsg(_db));
    // Must come before the early return below: a batch has to be marked failed even when an
    // earlier error is still waiting to be taken.
    if (_batchDepth > 0) {
        _batchFailed = true;
    }
    // The first cause is kept until takeWriteFailure collects it; later failures are only logged.
    if (_writeError != StoreWriteError::None) {
        return;
    }
    if (code == SQLITE_FULL || err == ENOSPC || err == EDQUOT) {
        _writeError = StoreWriteError::DiskFull;
    } else if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_CANTOPEN || err == EROFS ||
               err == EACCES || err == EPERM) {
        _writeError = StoreWriteError::NotWritable;
    } else {
        _writeError = StoreWriteError::Other;
    }
}

// Spares the game long stalls while another program holds the store: ten blocked reads in a row
// cost about 2 seconds and nine times 100 ms, not 20 seconds. The flag avoids setting the same
// timeout again.
void DesktopHost::setBusyWait(bool shortWait) {
    if (shortWait != _shortBusyWait) {
        _shortBusyWait = shortWait;
        sqlite3_busy_timeout(_db, shortWait ? kShortBusyWaitMs : kBusyWaitMs);
    }
}

// True means a row was found, with `isText` saying which of `text` and `number` was filled. False
// means either that the key was never set or that reading failed; only _readFailed tells the two
// apart.
bool DesktopHost::readValue(const std::string& key, std::string& text, long long& number, bool& isText) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) != SQLITE_OK) {
        ELOG_ERROR("player data store: can't read %s: %s", key.c_str(), sqlite3_errmsg(_db));
        sqlite3_finalize(st);
        _readFailed = true;
        return false;
    }
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        found = true;
        int type = sqlite3_column_type(st, 0);
        isText = type == SQLITE_TEXT;
        if (isText) {
            const unsigned char* p = sqlite3_column_text(st, 0);
            // The bytes are counted after the text is fetched, because fetching may convert the
            // value and change its length.
            text.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        } else {
            number = sqlite3_column_int64(st, 0);
        }
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        // Any answer brings the long wait back, even "no such key", since it shows the store can
        // be reached again.
        setBusyWait(false);
    } else {
        // Not an answer: the key may well hold the player's progress, so this is no "never set".
        ELOG_ERROR("player data store: reading %s failed: %s", key.c_str(), sqlite3_errmsg(_db));
        _readFailed = true;
        const int primary = rc & 0xff;
        // Only a lock held elsewhere shortens the next wait; after another kind of error the long
        // wait applies.
        setBusyWait(primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
    }
    sqlite3_finalize(st);
    return found;
}

// A bool and an int are both stored as an integer, so true becomes 1 and the row doesn't record
// which it was. The default passed to loadValue decides how it is read back.
void DesktopHost::storeValue(const std::string& key, const StoredValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        putValue(key, text, 0);
    } else if (const auto* b = std::get_if<bool>(&value)) {
        putValue(key, nullptr, *b ? 1 : 0);
    } else {
        putValue(key, nullptr, std::get<int>(value));
    }
}

// The type of `def` is the type asked for. A value stored as the other kind, text for a number or
// the reverse, gives `def`, just as a missing key or a failed read does.
StoredValue DesktopHost::loadValue(const std::string& key, const StoredValue& def) {
    std::string text;
    long long number = 0;
    bool isText = false;
    if (!readValue(key, text, number, isText)) {
        return def;
    }
    if (std::holds_alternative<std::string>(def)) {
        return isText ? StoredValue(text) : def;
    }
    if (isText) {
        return def;
    }
    if (std::holds_alternative<bool>(def)) {
        return number != 0;
    }
    // A number outside int's range gives the default instead of wrapping: 2147483648 would
    // otherwise come back as -2147483648.
    if (number < -2147483648LL || number > 2147483647LL) {
        return def;
    }
    return static_cast<int>(number);
}

void DesktopHost::beginBatch() {
    // Only the outermost begin opens a transaction; inner ones just count. The depth is raised
    // first, so if BEGIN fails, noteWriteFailure sees a batch and marks it failed, and the puts
    // that follow are skipped.
    if (_batchDepth++ == 0) {
        _batchFailed = false;
        // IMMEDIATE takes the write lock at once, so a store held by another program shows up here
        // and not halfway through the writes.
        if (!exec("BEGIN IMMEDIATE")) {
            noteWriteFailure("can't start writing", "a batch");
        }
    }
}

void DesktopHost::commitBatch() {
    if (_batchDepth <= 0) {
        return;
    }
    // With two nested begins the depth runs 1, 2, then 1, 0 on the commits, and only the last one
    // writes. A failure in the inner batch therefore undoes the outer one's values too.
    if (--_batchDepth > 0) {
        return;
    }
    if (!_batchFailed && !exec("COMMIT")) {
        noteWriteFailure("can't finish writing", "a batch");
    }
    // A failed batch lands not at all; SQLite may already have rolled it back itself.
    if (!sqlite3_get_autocommit(_db)) {
        exec("ROLLBACK");
    }
    _batchFailed = false;
}

bool DesktopHost::takeReadFailure() {
    bool failed = _readFailed;
    _readFailed = false;
    return failed;
}

// Taking the cause also makes room for the next one, because noteWriteFailure records nothing
// while an earlier cause is waiting.
StoreWriteError DesktopHost::takeWriteFailure() {
    StoreWriteError error = _writeError;
    _writeError = StoreWriteError::None;
    return error;
}

std::string DesktopHost::keepDamagedStoreCopy() {
    sqlite3_stmt* st = nullptr;
    long long keys = 0;
    if (sqlite3_prepare_v2(_db, "SELECT count(*) FROM kv", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        keys = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    if (keys == 0) {
        return ""; // a first start: nothing to keep
    }
    std::string copyPath = damagedName();
    sqlite3* copy = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(copyPath.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        // The backup reads through the open connection, so commits still in the write-ahead log
        // are copied too; copying the main file alone could miss them.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", _db, "main");
        if (backup) {
            // -1 copies all pages in a single step, so anything but SQLITE_DONE means the copy is
            // not complete.
            ok = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            sqlite3_backup_finish(backup);
        }
    }
    // Closed even if the open failed, since SQLite may still have allocated a handle; null is
    // accepted as well.
    sqlite3_close_v2(copy);
    if (!ok) {
        ELOG_ERROR("a copy of the player data could not be written to %s", copyPath.c_str());
        return "";
    }
    return copyPath;
}

// ---- Version, head, pages ---------------------------------------------------------------------

#ifdef __EMSCRIPTEN__
const char* const DesktopHost::kPlatform = "web";
#else
const char* const DesktopHost::kPlatform = "linux";
#endif

int DesktopHost::getVersionCode() {
    return FIZZLARK_VERSION_CODE;
}

// Every field ends in a semicolon, the last one too. Kind 3 at version 12 gives
// "kind=3;version=12;platform=linux;install=" on a desktop, then the id and ";".
std::string DesktopHost::makeHead(int kind) {
    return "kind=" + std::to_string(kind) + ";version=" + std::to_string(FIZZLARK_VERSION_CODE) +
           ";platform=" + kPlatform + ";install=" + _installId + ";";
}

void DesktopHost::setPageUrl(Page page, const std::string& url) {
    _pageUrls[static_cast<int>(page)] = url;
}

void DesktopHost::openPage(Page page) {
    // Indexed by the value of Page, as _pageUrls is, so the order here must follow the enum's.
    static const char* const kWhat[] = {"more games", "game community", "recommended games"};
    const int i = static_cast<int>(page);
    openPage(_pageUrls[i], kWhat[i]);
}

void DesktopHost::openPage(const std::string& url, const char* what) {
    if (url.empty()) {
        ELOG("%s asked for; no page is configured", what);
        return;
    }
#ifdef __EMSCRIPTEN__
    // A new tab that has no way back into this page; the game goes on in its own tab.
    // (Under node, where the store's tests run, there is no tab to open.)
    EM_ASM(
        {
            if (typeof window != "undefined") {
                window.open(UTF8ToString($0), "_blank", "noopener,noreferrer");
            }
        },
        url.c_str());
    ELOG("%s: opening %s in a new tab", what, url.c_str());
#else
    // No shell: the URL is one argument, whatever characters it holds.
    std::string command = _openCommand;
    std::string argument = url;
    char* argv[] = {command.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, command.c_str(), nullptr, nullptr, argv, environ);
    // The error number is the return value itself; errno need not be set.
    if (rc != 0) {
        ELOG_ERROR("%s: %s could not be started (error %d)", what, command.c_str(), rc);
        return;
    }
    ELOG("%s: opening %s", what, url.c_str());
    // Reaped on the side so the frame never waits for the browser.
    std::thread([pid] {
        int status = 0;
        // Until it is waited for, an ended child stays in the process table as a zombie. The
        // thread holds only a copy of the pid, so it may outlive this host.
        waitpid(pid, &status, 0);
    }).detach();
#endif
}
