// Paint — the shared cairo/pango brushes every recipe draws with (colours, shapes, glossy fills, text).
#pragma once

#include <cairo.h>
#include <string>

namespace art {

struct Rgb {
    double r = 1, g = 1, b = 1;
};

// "#rrggbb" (or "rrggbb"); white when unreadable.
Rgb parseColor(const std::string& hex);
Rgb mix(Rgb a, Rgb b, double t);
inline Rgb lighter(Rgb c, double t) {
    return mix(c, {1, 1, 1}, t);
}
inline Rgb darker(Rgb c, double t) {
    return mix(c, {0, 0, 0}, t);
}
// Hue rotation on the colour wheel, in degrees; keeps saturation and value.
Rgb hsv(double hueDeg, double sat, double val);

void setColor(cairo_t* cr, Rgb c, double alpha = 1);
void addStop(cairo_pattern_t* p, double at, Rgb c, double alpha = 1);

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rotDeg = -90);
void heartPath(cairo_t* cr, double cx, double cy, double s);
void dropPath(cairo_t* cr, double cx, double cy, double s);
void boltPath(cairo_t* cr, double cx, double cy, double s);
void polygonPath(cairo_t* cr, double cx, double cy, double r, int sides, double rotDeg);

// Fills the current path with a top-to-bottom gradient and strokes it with an outline; clears the path.
void fillGlossy(cairo_t* cr, Rgb base, double outline, Rgb outlineColor, double x0, double y0, double x1,
                double y1);
// A shiny sphere: radial body, dark rim, specular highlights, outline.
void glossySphere(cairo_t* cr, double cx, double cy, double r, Rgb base, double outline = 1.2);
// The white gloss ellipse on top of round or pill shapes.
void glossHighlight(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.55);
// A soft blurred-looking halo made of radial gradient layers.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha);

struct TextStyle {
    double size = 20; // design units (the em size)
    Rgb fill{1, 1, 1};
    double outline = 0; // stroke width around the glyphs
    Rgb outlineColor{0.3, 0.15, 0.05};
    bool bold = true;
    double maxWidth = 0; // shrink to fit when > 0
    bool shadow = true;
};

// Draws text centred at (cx, cy) in Noto Sans CJK SC; returns the drawn width.
double drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style);

} // namespace art
