// Recipes — the named drawing procedures the manifest refers to; each paints one frame in design units.
#pragma once

#include "Manifest.h"

#include <cairo.h>

namespace art {

// Paints `frame` on `cr`, whose user space is the frame in design units (origin top-left, y down).
// Returns false when the recipe name is unknown.
bool drawRecipe(cairo_t* cr, const FrameSpec& frame);

// Recipes grouped by the screens that use them; drawRecipe tries each group in turn.
bool drawPlayfieldRecipe(cairo_t* cr, const FrameSpec& frame);
bool drawUiRecipe(cairo_t* cr, const FrameSpec& frame);
bool drawSceneRecipe(cairo_t* cr, const FrameSpec& frame);

} // namespace art
