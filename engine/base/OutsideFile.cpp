// OutsideFile — every check is made on the file that was opened (fstat), not on the name, so a file
// swapped for a FIFO between a look and the read is still refused; the open never waits for a writer.
#include "engine/base/OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a regular file";
    }
    return nullptr;
}

} // namespace

bool readOutsideFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error) {
    // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int why = errno;
        struct stat st {};
        if (why == EISDIR || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            error = "it is a folder";
        } else {
            error = std::string("cannot read it (") + std::strerror(why) + ")";
        }
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot read it (") + std::strerror(errno) + ")";
        ::close(fd);
        return false;
    }
    if (const char* kind = kindOf(st.st_mode); kind || !S_ISREG(st.st_mode)) {
        error = kind ? kind : "it is not a regular file";
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "it is " + std::to_string(static_cast<long long>(st.st_size)) + " bytes, more than " +
                std::to_string(maxBytes);
        ::close(fd);
        return false;
    }
    // A regular file reads without blocking; the flag goes so a slow disk is waited for, not given up on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string out(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == out.size()) {
            // The file may have grown since fstat: still never past the cap.
            if (out.size() >= maxBytes) {
                char probe = 0;
                ssize_t more = 0;
                do {
                    more = ::read(fd, &probe, 1);
                } while (more < 0 && errno == EINTR);
                if (more > 0) {
                    error = "it grew past " + std::to_string(maxBytes) + " bytes while it was read";
                    ::close(fd);
                    return false;
                }
                break;
            }
            out.resize(std::min(maxBytes, std::max<std::size_t>(out.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = std::string("cannot read it (") + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    text = std::move(out);
    return true;
}

std::size_t jsonNestingDepth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

} // namespace engine
