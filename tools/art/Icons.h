// Icons — the small pictograms shared by buttons, HUD pieces and item pictures.
#pragma once

#include "Paint.h"

#include <cairo.h>
#include <string>

namespace art {

// Draws icon `name` centred at (cx, cy) within a box of half-size s; false for an unknown name.
bool drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s);

// A cartoon pig (the game's mascot) and the bird friend, used by popups, menus and stories.
void drawPigMascot(cairo_t* cr, double cx, double cy, double r, const std::string& mood);
void drawBird(cairo_t* cr, double cx, double cy, double s, const std::string& pose, bool flip = false);

} // namespace art
