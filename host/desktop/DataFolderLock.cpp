// DataFolderLock — an advisory lock (flock) on a file in the data folder, held while the game runs.
#include "host/desktop/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::string& dataDir, Result& result,
                                                        std::string& error) {
    result = Result::Failed;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error = "data folder " + dataDir + " can't be created: " + ec.message();
        return nullptr;
    }
    const std::string path = (std::filesystem::path(dataDir) / kFileName).string();
    // Never removed: a lock file deleted while another copy opens it would let two copies in.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "data folder " + dataDir + " can't be locked: " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            result = Result::HeldByAnotherCopy;
            error = "泡泡猪乐园 is already running with this data folder (" + dataDir + ")";
        } else {
            error = "data folder " + dataDir + " can't be locked: " + std::strerror(why);
        }
        return nullptr;
    }
    // Which process holds the folder, for whoever looks into it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    result = Result::Locked;
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}
