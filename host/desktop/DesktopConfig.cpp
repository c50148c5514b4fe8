// DesktopConfig — the config files: plain "key = value" lines, read once at start.
#include "host/desktop/DesktopConfig.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/OutsideFile.h"

namespace {

// A few lines a player wrote.
constexpr std::size_t kMaxConfigBytes = 64u << 10;

// Carriage returns are cut as well as blanks, so a file with Windows line ends reads the same; the
// newline itself is already gone through getline. For "  a b \r", begin is 2 and end is 4, so
// three characters remain: "a b", with the inner blank kept.
std::string trim(const std::string& s) {
    const size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    const size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

bool isWebUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

// The order is the precedence, since the reader keeps the first accepted value. An empty
// XDG_CONFIG_HOME counts as unset and falls through to HOME; with neither set, only the data
// folder's file is looked for.
std::vector<std::string> desktopConfigPaths(const std::string& dataDir) {
    std::vector<std::string> paths = {(std::filesystem::path(dataDir) / "fizzlark.conf").string()};
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        paths.push_back(std::string(xdg) + "/fizzlark/fizzlark.conf");
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        paths.push_back(std::string(home) + "/.config/fizzlark/fizzlark.conf");
    }
    return paths;
}

bool readDesktopConfigFile(const std::string& path, DesktopConfig& config, bool& reportUrlSet) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return true;
    }
    std::string text, why;
    if (!engine::readOutsideFile(path, kMaxConfigBytes, text, why)) {
        ELOG_WARN("config file %s can't be read (%s); it is skipped", path.c_str(), why.c_str());
        return false;
    }
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in a warning matches what an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Only the first "=" splits the line, so a URL with a query such as ?id=7 stays whole.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            ELOG_WARN("%s:%d: expected key = value; the line is skipped", path.c_str(), number);
            continue;
        }
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "report-url") {
            if (reportUrlSet) {
                continue; // an earlier file (or line) already chose
            }
            // An empty value passes on purpose: it counts as a choice, leaves reports off and
            // keeps a later file from setting a URL. A refused value leaves reportUrlSet false, so
            // a later line or file can still choose.
            if (!value.empty() && !isWebUrl(value)) {
                ELOG_WARN("%s:%d: report-url must be an http:// or https:// URL; the line is skipped",
                          path.c_str(), number);
                continue;
            }
            config.reportUrl = value;
            reportUrlSet = true;
        } else {
            ELOG_WARN("%s:%d: unknown setting '%s'; the line is skipped", path.c_str(), number, key.c_str());
        }
    }
    return true;
}

DesktopConfig loadDesktopConfig(const std::string& dataDir) {
    DesktopConfig config;
    bool reportUrlSet = false;
    // One flag runs through all the files, which is what makes the first one win. An unreadable
    // file has been logged by then and doesn't stop the next from being read.
    for (const std::string& path : desktopConfigPaths(dataDir)) {
        readDesktopConfigFile(path, config, reportUrlSet);
    }
    return config;
}
