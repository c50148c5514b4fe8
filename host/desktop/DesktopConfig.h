// DesktopConfig — settings the player or an installer keeps in a file, so they need not be typed each run.
#pragma once

#include <string>
#include <vector>

struct DesktopConfig {
    std::string reportUrl; // empty: no usage reports
};

// Where the config files are looked for, first wins: the data folder's fizzlark.conf, then
// $XDG_CONFIG_HOME/fizzlark/fizzlark.conf (or ~/.config/fizzlark/fizzlark.conf).
std::vector<std::string> desktopConfigPaths(const std::string& dataDir);
// Reads one "key = value" file ("#" starts a comment). A missing file is no error; an unknown key or a
// bad value is logged with its file and line and skipped. False when the file exists but can't be read.
bool readDesktopConfigFile(const std::string& path, DesktopConfig& config, bool& reportUrlSet);
// The settings from the first file of desktopConfigPaths that sets each one.
DesktopConfig loadDesktopConfig(const std::string& dataDir);
