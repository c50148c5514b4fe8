// DataFolderLock — one running copy of the game per data folder, so two copies never write over each other.
#pragma once

#include <memory>
#include <string>

class DataFolderLock {
public:
    enum class Result { Locked, HeldByAnotherCopy, Failed };

    // Takes the folder's lock, creating the folder and its lock file when needed. None when another copy
    // holds it or the folder can't be used; `error` then says which, in a line for the terminal.
    static std::unique_ptr<DataFolderLock> acquire(const std::string& dataDir, Result& result,
                                                   std::string& error);
    // Releases the lock (the kernel also does when the process ends, however it ends).
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static constexpr const char* kFileName = "fizzlark.lock";

private:
    explicit DataFolderLock(int fd) : _fd(fd) {}
    int _fd = -1;
};
