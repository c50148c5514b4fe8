// DesktopInstall — the game as an installed product: where its assets are, whether they are whole, and
// the window's name and icon.
#pragma once

#include <string>

struct SDL_Window;

// The list the asset build writes into the asset folder: one file a line, relative to the folder.
inline constexpr const char* kAssetListName = "asset-list.txt";
// The picture the window shows as its icon, inside the asset folder (64 pixels square); the other sizes
// a window manager may want sit beside it as app_icon_N.png.
inline constexpr const char* kWindowIconName = "app_icon.png";
inline constexpr int kWindowIconSizes[] = {16, 32, 48, 64, 128};

// The asset name of the window icon of one of those sizes.
std::string windowIconName(int size);
// The game's name as the player knows it.
inline constexpr const char* kGameTitle = "泡泡猪乐园";

// The running executable's own path (from /proc/self/exe, else argv[0] made absolute); "" if unknown.
std::string executablePath(const char* argv0);

// The asset folder to play from: `given` (--assets) when set, else share/fizzlark beside the executable's
// bin folder when it exists, else the build's own folder when it exists. "" with a message naming every
// place looked in when there is none.
std::string findAssetFolder(const std::string& given, const std::string& exePath,
                            const std::string& buildFolder, std::string& error);

// True when `folder` holds every file its asset list names, none of them empty; otherwise false with one
// sentence naming the folder and what is missing.
bool checkAssetFolder(const std::string& folder, std::string& error);

// Gives the window the game's title and its icon (from the asset root); false when the icon could not
// be read (the title is set regardless). On X11 the title is also set as UTF-8 in WM_NAME, which older
// tools read, and the icon carries every size of kWindowIconSizes that the asset folder has.
bool applyWindowIdentity(SDL_Window* window);
