// DesktopInstall — the start-up checks of an installed (or built) game and its window's identity.
#include "DesktopInstall.h"

#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A longer list of missing files says no more than the first few.
constexpr std::size_t kNamesShown = 5;

// The error_code overload keeps a failed lookup from throwing: a path that is missing or can't be
// examined simply counts as no directory.
bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A folder that can't be listed is not called empty. checkAssetFolder then goes on to the asset
// list, and its message speaks of that instead.
bool isEmptyDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_empty(p, ec) && !ec;
}

// A file the game can read something from.
bool isUsableFile(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) {
        return false;
    }
    // On failure file_size returns the largest value its type holds, which would pass the size
    // test alone, so ec is tested first.
    const auto size = fs::file_size(p, ec);
    return !ec && size > 0;
}

// Begins with "; " because it is appended to an already finished message.
const char* const kRemedy = "; reinstall the game, or give a built asset folder with --assets DIR";
} // namespace

std::string executablePath(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) {
        return self.string();
    }
    // A bare name was found through PATH, and making it absolute would wrongly place it in the
    // current directory. Only a name with a slash is a path that can be resolved.
    if (argv0 && std::string(argv0).find('/') != std::string::npos) {
        fs::path p = fs::absolute(argv0, ec);
        if (!ec) {
            return p.lexically_normal().string();
        }
    }
    return "";
}

std::string findAssetFolder(const std::string& given, const std::string& exePath,
                            const std::string& buildFolder, std::string& error) {
    // Returned without a look at the disk and with no fallback to the other places. Whether it
    // exists is left to checkAssetFolder.
    if (!given.empty()) {
        return given;
    }
    std::vector<std::string> tried;
    if (!exePath.empty()) {
        // bin/fizzlark next to share/fizzlark: the layout of an install under any prefix.
        const fs::path installed =
            (fs::path(exePath).parent_path() / ".." / "share" / "fizzlark").lexically_normal();
        // With exePath /usr/bin/fizzlark the folder tested is /usr/share/fizzlark; the normalising
        // removes the "bin/.." from the path shown in the message.
        if (isDirectory(installed)) {
            return installed.string();
        }
        tried.push_back(installed.string());
    }
    if (!buildFolder.empty()) {
        if (isDirectory(buildFolder)) {
            return buildFolder;
        }
        tried.push_back(buildFolder);
    }
    error = "no assets folder found (looked in ";
    for (std::size_t i = 0; i < tried.size(); ++i) {
        error += (i ? " and " : "") + tried[i];
    }
    error += std::string(tried.empty() ? "nowhere" : "") + ")" + kRemedy;
    return "";
}

// The checks run from the coarsest to the finest, so error names the first cause that applies: no
// folder, an empty one, no list, a list without entries, then single files. On success error is
// left untouched.
bool checkAssetFolder(const std::string& folder, std::string& error) {
    const fs::path root(folder);
    std::error_code ec;
    // The absolute form is for the messages only, as a relative folder says little without the
    // working directory; if it can't be made, the folder is named as given.
    const fs::path shown = fs::absolute(root, ec).lexically_normal();
    const std::string named = "the assets folder " + (ec ? folder : shown.string());
    if (!isDirectory(root)) {
        error = named + " does not exist" + kRemedy;
        return false;
    }
    if (isEmptyDirectory(root)) {
        error = named + " is empty" + kRemedy;
        return false;
    }
    std::ifstream list(root / kAssetListName);
    if (!list) {
        error = named + " is not a complete game asset folder: it has no " + kAssetListName + kRemedy;
        return false;
    }
    std::vector<std::string> missing;
    std::size_t listed = 0;
    for (std::string line; std::getline(list, line);) {
        // getline leaves the '\r' of a CRLF line in place. It goes before the blank test, so that
        // a line of "\r" alone is skipped too and file names match.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        ++listed;
        if (!isUsableFile(root / line)) {
            missing.push_back(line);
        }
    }
    // Without this, a list of blank lines and comments would leave missing empty and pass as a
    // complete folder.
    if (listed == 0) {
        error = named + " is not a complete game asset folder: its " + kAssetListName + " lists no files" +
                kRemedy;
        return false;
    }
    if (missing.empty()) {
        return true;
    }
    // With 7 of 120 files unusable, this reads "7 of 120 files are missing or empty (", then five
    // names, then " and 2 more".
    error = named + " is incomplete: " + std::to_string(missing.size()) + " of " + std::to_string(listed) +
            " files are missing or empty (";
    for (std::size_t i = 0; i < missing.size() && i < kNamesShown; ++i) {
        error += (i ? ", " : "") + missing[i];
    }
    if (missing.size() > kNamesShown) {
        error += " and " + std::to_string(missing.size() - kNamesShown) + " more";
    }
    error += std::string(")") + kRemedy;
    return false;
}

std::string windowIconName(int size) {
    return size == 64 ? std::string(kWindowIconName) : "app_icon_" + std::to_string(size) + ".png";
}

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL writes WM_NAME as a Latin-1 STRING holding UTF-8 bytes and gives _NET_WM_ICON one size only; a
// title bar or task switcher that reads the old property shows mojibake, and a small icon is scaled down
// from 64 pixels where a crisp one was drawn for it.
void applyX11Identity(SDL_Window* window, const std::vector<engine::Image>& icons) {
    // SDL needs the version filled in before the call. A build with X11 support can still run on
    // another video driver, which the subsystem test catches.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const std::string title = kGameTitle;
    XChangeProperty(display, xwindow, XA_WM_NAME, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // _NET_WM_ICON: width, height, then ARGB pixels, for each size; 32-bit items travel as longs.
    std::vector<unsigned long> data;
    for (const engine::Image& icon : icons) {
        data.push_back(static_cast<unsigned long>(icon.getWidth()));
        data.push_back(static_cast<unsigned long>(icon.getHeight()));
        const auto& px = icon.pixels();
        // Pixels come as R, G, B, A bytes and leave as one ARGB number: 11 22 33 80 (hex) becomes
        // 0x80112233.
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
            data.push_back((static_cast<unsigned long>(px[i + 3]) << 24) |
                           (static_cast<unsigned long>(px[i]) << 16) |
                           (static_cast<unsigned long>(px[i + 1]) << 8) | px[i + 2]);
        }
    }
    // With no icon loaded, the property is left as it was rather than replaced by nothing. The
    // length passed counts items, not bytes.
    if (!data.empty()) {
        XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
    }
    XFlush(display);
}
#endif

} // namespace

bool applyWindowIdentity(SDL_Window* window) {
    if (!window) {
        return false;
    }
    SDL_SetWindowTitle(window, kGameTitle);
    std::vector<engine::Image> icons;
    const engine::Image* main = nullptr;
    for (int size : kWindowIconSizes) {
        const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(windowIconName(size));
        engine::Image icon;
        if (!path.empty() && icon.initWithPngFile(path)) {
            icons.push_back(std::move(icon));
        }
    }
    // The pointer is taken only once icons is full, since push_back may move the images. The
    // picture's real width decides, not the size in its file name.
    for (const engine::Image& icon : icons) {
        if (icon.getWidth() == 64) {
            main = &icon;
        }
    }
    bool ok = false;
    if (main) {
        // Mutable pixels only because SDL's surface type wants them; SDL copies them for the window.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<unsigned char*>(main->pixels().data()), main->getWidth(), main->getHeight(), 32,
            main->getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
        // The surface only borrows the pixels, so freeing it leaves the image intact for the X11
        // step below.
        if (surface) {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
            ok = true;
        }
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    // Comes after SDL's own title and icon calls because it replaces the properties they set; the
    // other way round, SDL would overwrite these. Its outcome doesn't affect the result.
    applyX11Identity(window, icons);
#endif
    return ok;
}
