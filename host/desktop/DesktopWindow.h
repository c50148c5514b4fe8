// DesktopWindow — the window's shape and place: the portrait picture a landscape screen shows, and the
// size and position kept in the data folder from one run to the next.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

struct WindowGeometry {
    int x = 0, y = 0; // window points, the top-left corner of the window with its frame
    int width = 0, height = 0;
    bool hasPosition = false;
    // The player left the game in full screen; the size and place are those it comes back to.
    bool fullscreen = false;
    bool operator==(const WindowGeometry&) const = default;
};

// The portrait shape a landscape screen shows when nothing else is asked for: the phone layout the
// default window has (480 x 800, the 10:16 profile's own design), so that nothing of it is cropped.
inline constexpr int kPortraitShapeW = 480;
inline constexpr int kPortraitShapeH = 800;

// The shape the game picks its layout from for a first frame of frameW x frameH pixels. The game is a
// portrait game: a frame wider than its widest layout (3:4) shows a portrait picture of the shape
// wantW:wantH at the frame's full height (when that shape is not portrait either, 480:800) and the rest
// of the frame is letterbox; any other frame is used as it is.
void gameShapeForFrame(int frameW, int frameH, int wantW, int wantH, int& shapeW, int& shapeH);

// The remembered window, read from `dataDir`/window.json; nullopt when there is none or it cannot be
// used (a damaged file is logged and ignored: the window opens at its default).
std::optional<WindowGeometry> loadWindowGeometry(const std::string& dataDir);
// Keeps the window for the next run (written whole to a temporary file, then renamed over the old one,
// so a crash never leaves half a file); false, logged, when it cannot be written.
bool saveWindowGeometry(const std::string& dataDir, const WindowGeometry& g);
// A window placed at g can be reached: enough of its top edge (where the title bar is grabbed) lies on
// one of the displays. Monitors come and go between runs.
bool isPlaceOnScreen(const WindowGeometry& g, const std::vector<SDL_Rect>& displays);
