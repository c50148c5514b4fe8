// AppIcon — the game's application icon: the pig in a soap bubble, drawn crisp at every desktop size.
#pragma once

#include <string>

namespace art {

// The sizes desktops ask for, in pixels.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The sizes the game's window hands its window manager (the 64-pixel one is also SDL's own icon).
inline constexpr int kWindowIconSizes[] = {16, 32, 48, 64, 128};

// Where the window icon of one size goes: windowIcon itself for 64, else beside it as NAME_SIZE.png.
std::string windowIconPath(const std::string& windowIcon, int size);

// Writes NAME.png in hicolorDir/SxS/apps for every size, and the window's icons to windowIcon and beside it
// when it is not empty. False with a message when a file cannot be written.
bool writeAppIcons(const std::string& hicolorDir, const std::string& name, const std::string& windowIcon,
                   std::string& error);

} // namespace art
