// GameDump — reading the JSON state dumps the game writes (`dump PATH` in a script).
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

// The dump at `path`; null when the game never wrote it, so a missing dump fails the checks that read it.
inline nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    nlohmann::json j;
    if (in) {
        in >> j;
    }
    return j;
}

// Whether a popup with `tag` is on the screen and shown (a popup hidden behind another does not count).
inline bool hasPopup(const nlohmann::json& dump, int tag) {
    for (const auto& p : dump["popups"]) {
        if (p["tag"] == tag && p["visible"] == true) {
            return true;
        }
    }
    return false;
}

// The player's stored record of `level` ("1-1"), or null when there is none.
inline const nlohmann::json* record(const nlohmann::json& dump, const std::string& level) {
    for (const auto& r : dump["player"]["records"]) {
        if (r["level"] == level) {
            return &r;
        }
    }
    return nullptr;
}
