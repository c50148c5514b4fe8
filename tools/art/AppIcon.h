// AppIcon — the game's application icon: the pig in a soap bubble, drawn crisp at every desktop size.
#pragma once

#include <string>

namespace art {

// The sizes desktops ask for, in pixels.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Writes NAME.png in hicolorDir/SxS/apps for every size, and the window's icon (the 64-pixel one) to
// windowIcon when it is not empty. False with a message when a file cannot be written.
bool writeAppIcons(const std::string& hicolorDir, const std::string& name, const std::string& windowIcon,
                   std::string& error);

} // namespace art
