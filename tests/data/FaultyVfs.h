// FaultyVfs — SQLite's own file layer with faults on demand: reads or writes of the player's store that
// fail as a failing or full disk makes them fail. Installed as the default for the life of the object.
#pragma once

#include <sqlite3.h>

#include <cstring>
#include <string>

class FaultyVfs {
public:
    // Faults touch only files whose name holds this (the store, its write-ahead log).
    explicit FaultyVfs(std::string pathPart = "store.sqlite") {
        state() = State{};
        state().pathPart = std::move(pathPart);
        static sqlite3_vfs* const realVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = [] {
            sqlite3_vfs v = *realVfs;
            v.zName = "faulty";
            v.szOsFile = static_cast<int>(sizeof(File)) + realVfs->szOsFile;
            v.pAppData = realVfs;
            v.xOpen = &open;
            return v;
        }();
        _real = realVfs;
        sqlite3_vfs_register(&vfs, 1);
    }
    // SQLite's own layer is the default again; connections opened meanwhile (which may outlive this) keep
    // the faulty one, which lives on and, disarmed, only passes everything through.
    ~FaultyVfs() {
        state() = State{};
        sqlite3_vfs_register(_real, 1);
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // The next n reads fail with an I/O error (-1: every read from now on).
    void failReads(int n) { state().failReads = n; }
    // While on, every write fails with this SQLite code (SQLITE_FULL: the disk is full).
    void failWrites(bool on, int code = SQLITE_FULL) {
        state().failWrites = on;
        state().writeCode = code;
    }
    int failedReads() const { return state().failedReads; }

private:
    struct State {
        std::string pathPart;
        int failReads = 0;
        int failedReads = 0;
        bool failWrites = false;
        int writeCode = SQLITE_FULL;
    };
    // Our header, with the real file's own state right behind it.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool faulty;
    };

    static State& state() {
        static State s;
        return s;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool faulty(sqlite3_file* f) { return reinterpret_cast<File*>(f)->faulty; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* realVfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->faulty = name && std::strstr(name, state().pathPart.c_str()) != nullptr;
        const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
        f->base.pMethods = f->real->pMethods ? &methods() : nullptr;
        return rc;
    }

    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = {
            3,
            [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
            [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
                if (faulty(f) && state().failReads != 0) {
                    if (state().failReads > 0) {
                        --state().failReads;
                    }
                    ++state().failedReads;
                    return SQLITE_IOERR_READ;
                }
                return real(f)->pMethods->xRead(real(f), buf, n, at);
            },
            [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
                if (faulty(f) && state().failWrites) {
                    return state().writeCode;
                }
                return real(f)->pMethods->xWrite(real(f), buf, n, at);
            },
            [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            },
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
            [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return real(f)->pMethods->xFetch(real(f), at, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            },
        };
        return m;
    }

    sqlite3_vfs* _real = nullptr;
};
