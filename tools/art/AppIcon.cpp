// AppIcon — one drawing at 256 units, scaled to each size; small sizes drop the details that would blur.
#include "AppIcon.h"

#include "Icons.h"
#include "Paint.h"

#include <cairo.h>
#include <cmath>
#include <filesystem>
#include <vector>

namespace art {

namespace {

// A soap bubble: clear in the middle, coloured at the rim, with the light caught on its top.
void soapBubble(cairo_t* cr, double cx, double cy, double r, Rgb tint) {
    // The inner circle sits up and to the left of the centre, which moves the clear spot toward
    // the highlight. For r = 118 it is shifted by 23.6 and 29.5 and has a radius of 11.8, well
    // inside the outer circle.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - r * 0.2, cy - r * 0.25, r * 0.1, cx, cy, r);
    addStop(body, 0, lighter(tint, 0.85), 0.55);
    addStop(body, 0.7, lighter(tint, 0.35), 0.7);
    addStop(body, 1, tint, 0.95);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // The stroke is r * 0.05 wide, so pulling its path in by half of that puts the outer edge
    // exactly on r and the rim does not grow past the body.
    cairo_arc(cr, cx, cy, r - r * 0.025, 0, 2 * M_PI);
    setColor(cr, darker(tint, 0.35), 0.9);
    cairo_set_line_width(cr, r * 0.05);
    cairo_stroke(cr);
    glossHighlight(cr, cx - r * 0.3, cy - r * 0.58, r * 0.42, r * 0.2, 0.8);
}

void drawIcon(cairo_t* cr, int size) {
    // Everything below is in 256-unit coordinates; at size 64 one unit is a quarter of a pixel.
    // The scale stays on cr, so each size needs a fresh context.
    const double k = size / 256.0;
    cairo_scale(cr, k, k);
    if (size <= 32) {
        // A few pixels only: the pig alone, as big as the square allows, reads better than a scene.
        drawPigMascot(cr, 128, 142, 112, "happy");
        return;
    }
    // Painted back to front: the bubble, the pig over it, then the two small spheres on top. The
    // bubble spans 10 to 246 across and 16 to 252 down, which keeps it inside the square.
    soapBubble(cr, 128, 134, 118, parseColor("#4fb8f0"));
    drawPigMascot(cr, 128, 146, 74, "happy");
    glossySphere(cr, 214, 44, 30, parseColor("#ffd54f"), 3);
    glossySphere(cr, 36, 214, 22, parseColor("#81c784"), 3);
}

} // namespace

std::string windowIconPath(const std::string& windowIcon, int size) {
    if (size == 64) {
        return windowIcon;
    }
    // "icon.png" at 32 becomes "icon_32.png"; a name without the ending is used whole, so "icon"
    // gives the same result.
    const std::string stem =
        windowIcon.ends_with(".png") ? windowIcon.substr(0, windowIcon.size() - 4) : windowIcon;
    return stem + "_" + std::to_string(size) + ".png";
}

bool writeAppIcons(const std::string& hicolorDir, const std::string& name, const std::string& windowIcon,
                   std::string& error) {
    namespace fs = std::filesystem;
    for (int size : kAppIconSizes) {
        const std::string dim = std::to_string(size);
        const fs::path dir = fs::path(hicolorDir) / (dim + "x" + dim) / "apps";
        std::error_code ec;
        // The error code is not looked at here: if the folder is missing, writing the PNG into it
        // fails below and is reported there.
        fs::create_directories(dir, ec);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        drawIcon(cr, size);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        std::vector<std::string> outputs = {(dir / (name + ".png")).string()};
        // One drawing serves both places. Sizes 24 and 256 are not in kWindowIconSizes and go to
        // the hicolor folder only.
        if (!windowIcon.empty()) {
            for (int w : kWindowIconSizes) {
                if (w == size) {
                    outputs.push_back(windowIconPath(windowIcon, size));
                }
            }
        }
        // The failure is remembered rather than returned at once, so the surface is freed first.
        // Files already written for smaller sizes stay.
        bool ok = true;
        for (const std::string& out : outputs) {
            if (cairo_surface_write_to_png(surface, out.c_str()) != CAIRO_STATUS_SUCCESS) {
                error = "cannot write " + out;
                ok = false;
            }
        }
        cairo_surface_destroy(surface);
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace art
