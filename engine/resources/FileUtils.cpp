// FileUtils — asset path resolution and whole-file reads.
#include "engine/resources/FileUtils.h"

#include <cstdio>
#include <filesystem>

namespace engine {

// Resolves asset names against one root shared by the whole process and reads files whole, in
// binary. Callers resolve a name first, then hand the resulting path to the check or the reads,
// which do not join the root themselves. Both reads pass through the existence check, so the
// observer hears each non-empty path once per read, found or not. A refused name becomes an empty
// path, which counts as missing.
FileUtils* FileUtils::getInstance() {
    static FileUtils utils;
    return &utils;
}

void FileUtils::setAssetRoot(const std::string& root) {
    _root = root.empty() ? std::string(".") : root;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) {
        return "";
    }
    std::filesystem::path p(name);
    if (p.is_absolute()) {
        return name;
    }
    // Whole components are compared: "a..b" passes, "a/../b" is refused.
    for (const auto& part : p) {
        if (part == "..") {
            return "";
        }
    }
    return (std::filesystem::path(_root) / p).string();
}

bool FileUtils::isFileExist(const std::string& fullPath) const {
    if (_observer && !fullPath.empty()) {
        _observer(fullPath);
    }
    std::error_code ec;
    return !fullPath.empty() && std::filesystem::is_regular_file(fullPath, ec);
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& fullPath, bool* ok) const {
    std::vector<unsigned char> data;
    if (ok) {
        *ok = false;
    }
    if (!isFileExist(fullPath)) {
        return data;
    }
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) {
        return data;
    }
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        data.insert(data.end(), buf, buf + n);
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // An error part-way drops the bytes already gathered.
    if (failed) {
        data.clear();
        return data;
    }
    if (ok) {
        *ok = true;
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& fullPath) const {
    auto data = getFileData(fullPath);
    return std::string(data.begin(), data.end());
}

} // namespace engine
