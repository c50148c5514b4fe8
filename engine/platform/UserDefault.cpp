// UserDefault — one SQLite table of key → integer, mirrored in memory; a damaged file is set aside, never
// fatal.
#include "engine/platform/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/base/TimeStamp.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <sqlite3.h>
#include <system_error>
#include <unordered_map>

namespace engine {

namespace {

std::string& configuredPath() {
    static std::string path = "userdefault.sqlite";
    return path;
}

std::unique_ptr<UserDefault>& instanceSlot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

} // namespace

// Reads are answered from the cache alone; the database is read only while opening and written
// only by writePending. That split lets the store keep working when the file cannot be opened.
struct UserDefault::Impl {
    std::string path;
    sqlite3* db = nullptr;
    // Prepared as the last step of tryOpen, so a non-null value also means the store is open and
    // fully loaded.
    sqlite3_stmt* upsert = nullptr;
    std::unordered_map<std::string, long long> cache;
    // Keys whose value in the cache is not on disk yet (a failed write, or an open batch).
    std::set<std::string> pending;
    int batchDepth = 0;
    WriteError writeError = WriteError::None;
    bool failing = false; // the last write failed: logged once until one gets through
    // Kept here because close, or a later ROLLBACK, would lose the code the connection itself
    // remembers.
    int lastError = SQLITE_OK;

    ~Impl() { close(); }

    // The statement goes before its connection, which sqlite3_close_v2 would otherwise keep
    // half-alive until the statement is finalised. Nulling both makes a second call harmless, as
    // when the destructor follows a failed open.
    void close() {
        if (upsert) {
            sqlite3_finalize(upsert);
            upsert = nullptr;
        }
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    // The code and message are copied out before close, since both belong to the connection.
    // SQLite leaves db null only when it could not allocate the connection, hence the
    // out-of-memory branch.
    bool fail(std::string& why) {
        lastError = db ? sqlite3_errcode(db) : SQLITE_NOMEM;
        why = db ? sqlite3_errmsg(db) : "out of memory";
        close();
        return false;
    }

    bool exec(const char* sql, std::string& why) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            lastError = sqlite3_errcode(db);
            why = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    // Opens the file, checks it, and reads every value; false with the reason when the file is unusable.
    bool tryOpen(std::string& why) {
        // open may call this twice, and rows read from a damaged file before the failure must not
        // mix with those of the new store.
        cache.clear();
        lastError = SQLITE_OK;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            return fail(why);
        }
        sqlite3_busy_timeout(db, 1000);
        // synchronous is per connection, so it is set on every open; WAL keeps each commit cheap and atomic.
        if (!exec("PRAGMA journal_mode=WAL;", why) || !exec("PRAGMA synchronous=FULL;", why) ||
            !exec("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);",
                  why)) {
            close();
            return false;
        }
        // A truncated file can still open; the integrity check finds the pages that went missing.
        sqlite3_stmt* check = nullptr;
        bool healthy = false;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            healthy = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
            if (!healthy) {
                lastError = SQLITE_CORRUPT;
                why = text ? reinterpret_cast<const char*>(text) : "integrity check failed";
            }
        } else {
            lastError = sqlite3_errcode(db);
            why = sqlite3_errmsg(db);
        }
        sqlite3_finalize(check);
        if (!healthy) {
            close();
            return false;
        }
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM data;", -1, &all, nullptr) != SQLITE_OK) {
            return fail(why);
        }
        // The loop ends on SQLITE_DONE or on an error, and only rc tells a complete read from one
        // cut short, so it is checked once the statement is finalised.
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(all, 0);
            if (key) {
                cache[reinterpret_cast<const char*>(key)] = sqlite3_column_int64(all, 1);
            }
        }
        sqlite3_finalize(all);
        if (rc != SQLITE_DONE) {
            return fail(why);
        }
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO data(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                               -1, &upsert, nullptr) != SQLITE_OK) {
            return fail(why);
        }
        return true;
    }

    // Renames the damaged file (and its write-ahead log) so a new store can start and the old one is kept.
    void moveAside(const std::string& why) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            return;
        }
        std::string target = path + ".broken-" + engine::fileTimeStamp();
        for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) {
            target = path + ".broken-" + engine::fileTimeStamp() + "-" + std::to_string(n);
        }
        fs::rename(path, target, ec);
        if (ec) {
            ELOG_ERROR("UserDefault: %s is unusable (%s) and could not be moved aside: %s", path.c_str(),
                       why.c_str(), ec.message().c_str());
            return;
        }
        // The log can hold commits not yet copied into the main file, so it follows under the
        // matching name; left behind, it could be replayed into the new database. The -shm file is
        // only an index of the log that SQLite rebuilds, so it is deleted.
        std::error_code ignored;
        if (fs::exists(path + "-wal", ignored)) {
            fs::rename(path + "-wal", target + "-wal", ignored);
        }
        fs::remove(path + "-shm", ignored);
        ELOG_ERROR("UserDefault: %s is unusable (%s); moved it to %s and started a new store", path.c_str(),
                   why.c_str(), target.c_str());
    }

    void open() {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) {
            fs::create_directories(parent, ec);
        }
        std::string why;
        if (tryOpen(why)) {
            return;
        }
        // A store that another copy of the game holds locked, or a full disk, is not damaged: leave it be.
        int primary = lastError & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
            primary == SQLITE_FULL) {
            ELOG_ERROR("UserDefault: cannot open %s (%s); settings are kept in memory only", path.c_str(),
                       why.c_str());
            return;
        }
        moveAside(why);
        if (!tryOpen(why)) {
            // Values still live for this run; they just will not survive it.
            ELOG_ERROR("UserDefault: cannot open %s (%s); settings are kept in memory only", path.c_str(),
                       why.c_str());
        }
    }

    // The cache takes the value before the disk is tried, so a read right after sees it even if
    // the write fails. pending holds keys, not values: setting one key to 1 and then 2 in a batch
    // leaves one entry, and only 2 is written.
    void store(const char* key, long long value) {
        cache[key] = value;
        pending.insert(key);
        if (batchDepth == 0) {
            writePending();
        }
    }

    // Every value not yet on disk, in one transaction: a write that failed before goes again with the
    // next one, and a batch lands whole or not at all.
    bool writePending() {
        if (pending.empty()) {
            return true;
        }
        if (!upsert) {
            // The file never opened: nothing set this run reaches the disk.
            noteFailure(SQLITE_CANTOPEN, "the store is not open");
            return false;
        }
        std::string why;
        // IMMEDIATE takes the write lock at once, so a competing writer shows up here, after the
        // busy timeout, and not halfway through the values.
        bool ok = exec("BEGIN IMMEDIATE;", why);
        for (auto it = pending.begin(); ok && it != pending.end(); ++it) {
            sqlite3_reset(upsert);
            sqlite3_bind_text(upsert, 1, it->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(upsert, 2, cache[*it]);
            if (sqlite3_step(upsert) != SQLITE_DONE) {
                lastError = sqlite3_errcode(db);
                why = sqlite3_errmsg(db);
                ok = false;
            }
            sqlite3_reset(upsert);
            sqlite3_clear_bindings(upsert);
        }
        ok = ok && exec("COMMIT;", why);
        if (!ok) {
            // Saved before the ROLLBACK, which would overwrite lastError if it failed too.
            const int code = lastError;
            std::string ignored;
            // Autocommit is on when BEGIN did not succeed or SQLite has already rolled back by
            // itself, as it may on a full disk; a ROLLBACK would then only fail.
            if (!sqlite3_get_autocommit(db)) {
                exec("ROLLBACK;", ignored);
            }
            noteFailure(code, why);
            return false;
        }
        if (failing) {
            ELOG("UserDefault: the %zu value(s) kept in memory are written to %s now", pending.size(),
                 path.c_str());
            failing = false;
        }
        pending.clear();
        return true;
    }

    void noteFailure(int code, const std::string& why) {
        // The low byte is the primary code: the extended SQLITE_READONLY_DBMOVED, 1032, gives 8,
        // SQLITE_READONLY, and so counts as NotWritable.
        const int primary = code & 0xff;
        const WriteError kind =
            primary == SQLITE_FULL ? WriteError::DiskFull
            : primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN
                ? WriteError::NotWritable
                : WriteError::Other;
        if (writeError == WriteError::None) {
            writeError = kind;
        }
        if (!failing) {
            ELOG_ERROR("UserDefault: writing %zu value(s) to %s failed (%s); they are kept and written again "
                       "with the next change",
                       pending.size(), path.c_str(), why.c_str());
            failing = true;
        }
    }

    // The pointer leads into the cache and lasts only until the map is cleared or destroyed, so
    // callers read it at once. Null means there is no such key, which keeps a stored 0 apart from
    // a missing value.
    const long long* find(const char* key) const {
        auto it = cache.find(key);
        return it == cache.end() ? nullptr : &it->second;
    }
};

UserDefault::UserDefault() : _impl(std::make_unique<Impl>()) {}

UserDefault::~UserDefault() = default;

// The instance is kept even when open fails, so callers still get a working store whose values
// live in memory. The path is copied in before open, which reads it.
UserDefault* UserDefault::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new UserDefault());
        slot->_impl->path = configuredPath();
        slot->_impl->open();
    }
    return slot.get();
}

void UserDefault::setDatabasePath(const std::string& path) {
    configuredPath() = path;
}

// Pointers from getInstance dangle after this. Closing writes nothing, so an open batch must be
// committed first if its values are to last.
void UserDefault::resetForTesting() {
    instanceSlot().reset();
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    if (!key) {
        return defaultValue;
    }
    const long long* v = _impl->find(key);
    return v ? static_cast<int>(*v) : defaultValue;
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    if (!key) {
        ELOG_WARN("UserDefault: ignored a write with no key");
        return;
    }
    _impl->store(key, value);
}

// Ints and bools share one table: a bool is stored as 1 or 0, and an int of 5 read here gives
// true.
bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    if (!key) {
        return defaultValue;
    }
    const long long* v = _impl->find(key);
    return v ? *v != 0 : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    if (!key) {
        ELOG_WARN("UserDefault: ignored a write with no key");
        return;
    }
    _impl->store(key, value ? 1 : 0);
}

// Inside a batch this returns true without writing, so that its values are not committed before
// the outermost commitBatch.
bool UserDefault::flush() {
    return _impl->batchDepth > 0 || _impl->writePending();
}

bool UserDefault::hasUnsavedValues() const {
    return !_impl->pending.empty();
}

UserDefault::WriteError UserDefault::takeWriteFailure() {
    const WriteError failed = _impl->writeError;
    _impl->writeError = WriteError::None;
    return failed;
}

void UserDefault::beginBatch() {
    ++_impl->batchDepth;
}

// Batches nest: at depth 2 the first commit only lowers it to 1 and returns true, and the second
// reaches 0 and writes. Without a matching begin the depth stays 0 and whatever is pending is
// written.
bool UserDefault::commitBatch() {
    if (_impl->batchDepth > 0 && --_impl->batchDepth > 0) {
        return true;
    }
    return _impl->writePending();
}

} // namespace engine
