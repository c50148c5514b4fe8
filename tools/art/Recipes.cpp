/*
 * Runs the first recipe group that accepts a frame, restoring the caller's cairo state afterwards.
 */
#include "Recipes.h"

namespace art {

bool drawRecipe(cairo_t* cr, const FrameSpec& frame) {
    cairo_save(cr);
    bool done = drawPlayfieldRecipe(cr, frame) || drawUiRecipe(cr, frame) || drawSceneRecipe(cr, frame);
    cairo_restore(cr);
    return done;
}

} // namespace art
