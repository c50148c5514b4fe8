// FileUtils — finds assets under the asset root and reads whole files.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The folder that asset names are relative to.
    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return _root; }

    // Absolute path of an asset name; a name that is already absolute, or found nowhere, comes back as
    // the root-joined path (callers then fail to read it and log). Names that climb out of the root
    // ("..") are refused and give "".
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& fullPath) const;
    // Whole file; empty with ok=false when unreadable.
    std::vector<unsigned char> getFileData(const std::string& fullPath, bool* ok = nullptr) const;
    std::string getStringFromFile(const std::string& fullPath) const;

    // Called with the full path of every file checked for or read from now on (null: nobody). Tests
    // record what a screen needs with it: the files a browser must have fetched before that screen shows.
    using AccessObserver = std::function<void(const std::string& fullPath)>;
    void setAccessObserver(AccessObserver observer) { _observer = std::move(observer); }

private:
    std::string _root = ".";
    AccessObserver _observer;
};

} // namespace engine
