// fuzz_window_file — the window file (DATA/window.json) through its reader: a window it takes is within
// the sizes and places a window can have, and saved again it reads back the same.
#include "FuzzSupport.h"

#include "host/desktop/DesktopWindow.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    const std::string dir = fuzzsupport::tempDir() + "/window";
    fuzzsupport::writeTempFile("window/window.json", fuzzsupport::asText(data, size));
    const std::optional<WindowGeometry> g = loadWindowGeometry(dir);
    if (!g) {
        return 0;
    }
    if (g->width < 64 || g->height < 64 || g->width > 8192 || g->height > 8192) {
        std::abort();
    }
    if (!saveWindowGeometry(dir, *g) || loadWindowGeometry(dir) != g) {
        std::abort();
    }
    return 0;
}
