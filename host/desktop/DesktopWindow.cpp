// DesktopWindow — the window file is a small JSON object the game writes itself; anything else in it
// (hand edits, a damaged disk) is read leniently and refused as a whole when a value is unusable.
#include "DesktopWindow.h"

#include "app/ScreenRatio.h"
#include "engine/base/Log.h"
#include "engine/base/OutsideFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The sizes --size accepts.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 8192;
// Positions further out than this are nonsense whatever the monitors.
constexpr int kMaxCoordinate = 1 << 20;
// How much of the window's top edge must be on a display for the player to grab it.
constexpr int kGrabWidth = 64;
constexpr int kGrabHeight = 16;
// The file the game writes is one flat object of a few dozen bytes.
constexpr std::size_t kMaxWindowFileBytes = 64u << 10;
constexpr std::size_t kMaxWindowFileDepth = 4;

std::string windowFile(const std::string& dataDir) {
    return dataDir + "/window.json";
}

} // namespace

// Gives the frame's own size unless that is wider than every layout; then the height stays and the
// width is cut to the wanted shape. If 1600x800 is too wide and 480x800 is wanted, the result is
// 480x800.
void gameShapeForFrame(int frameW, int frameH, int wantW, int wantH, int& shapeW, int& shapeH) {
    shapeW = std::max(1, frameW);
    shapeH = std::max(1, frameH);
    if (!isWiderThanEveryLayout(static_cast<float>(shapeW), static_cast<float>(shapeH))) {
        return;
    }
    // A wanted shape that is unset or itself too wide can't narrow anything, so the portrait shape
    // stands in; this also keeps wantH from being 0 in the division.
    if (wantW <= 0 || wantH <= 0 ||
        isWiderThanEveryLayout(static_cast<float>(wantW), static_cast<float>(wantH))) {
        wantW = kPortraitShapeW;
        wantH = kPortraitShapeH;
    }
    shapeW = std::max(1, static_cast<int>(std::lround(static_cast<double>(shapeH) * wantW / wantH)));
}

std::optional<WindowGeometry> loadWindowGeometry(const std::string& dataDir) {
    const std::string path = windowFile(dataDir);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return std::nullopt;
    }
    std::string text, why;
    // The file is the game's own, a few dozen bytes; anything else in its place is set aside in one line.
    if (!engine::readOutsideFile(path, kMaxWindowFileBytes, text, why) ||
        engine::jsonNestingDepth(text) > kMaxWindowFileDepth) {
        ELOG_WARN("window: %s cannot be used (%s); the window opens at its default size", path.c_str(),
                  why.empty() ? "it nests deeper than a window file does" : why.c_str());
        return std::nullopt;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    auto whole = [&](const char* key, int lo, int hi, int& out) {
        if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) {
            return false;
        }
        const auto v = j[key].get<long long>();
        if (v < lo || v > hi) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    };
    WindowGeometry g;
    if (!whole("width", kMinSide, kMaxSide, g.width) || !whole("height", kMinSide, kMaxSide, g.height)) {
        ELOG_WARN("window: %s cannot be used; the window opens at its default size",
                  windowFile(dataDir).c_str());
        return std::nullopt;
    }
    g.hasPosition =
        whole("x", -kMaxCoordinate, kMaxCoordinate, g.x) && whole("y", -kMaxCoordinate, kMaxCoordinate, g.y);
    if (!g.hasPosition) {
        // Half a place is none: the window is centred, and saved again it is the same as read.
        g.x = 0;
        g.y = 0;
    }
    // Older files have no such key: they were all left windowed.
    g.fullscreen = j.contains("fullscreen") && j["fullscreen"].is_boolean() && j["fullscreen"].get<bool>();
    return g;
}

bool saveWindowGeometry(const std::string& dataDir, const WindowGeometry& g) {
    nlohmann::json j = {{"width", g.width}, {"height", g.height}};
    if (g.hasPosition) {
        j["x"] = g.x;
        j["y"] = g.y;
    }
    if (g.fullscreen) {
        j["fullscreen"] = true;
    }
    const std::string path = windowFile(dataDir);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump() << "\n";
        out.flush();
        if (!out) {
            ELOG_WARN("window: cannot write %s", temp.c_str());
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        ELOG_WARN("window: cannot keep the window's size in %s: %s", path.c_str(), ec.message().c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool isPlaceOnScreen(const WindowGeometry& g, const std::vector<SDL_Rect>& displays) {
    if (!g.hasPosition) {
        return false;
    }
    // Only the top strip counts, since that is where a window is dragged.
    const SDL_Rect top{g.x, g.y, std::max(1, g.width), kGrabHeight};
    for (const SDL_Rect& d : displays) {
        SDL_Rect shared;
        // On a 1920x1080 display at 0,0, a 480 wide window at x 1850 shows 70 pixels and passes;
        // at 1880 it shows 40 and fails. At y -10 the strip is cut to 6 rows and fails.
        if (SDL_IntersectRect(&top, &d, &shared) && shared.w >= std::min(kGrabWidth, top.w) &&
            shared.h >= kGrabHeight) {
            return true;
        }
    }
    return false;
}
