/*
 * Colour helpers, outline builders and finished painting routines on top of cairo and Pango. The
 * path functions only add a closed shape to the current path, leaving the caller to fill or stroke
 * it, for example with fillGlossy. The sphere, glow, highlight and text routines build their own
 * paths and paint at once, so they should start with no path pending. Painting changes the
 * context's source, and in places its line settings, so callers set their own before drawing on.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <pango/pangocairo.h>

namespace art {

// The leading '#' is optional, and any length other than six digits gives the default Rgb.
// "#ff8000" becomes 1, 128/255 (about 0.502) and 0.
Rgb parseColor(const std::string& hex) {
    std::string h = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
    if (h.size() != 6) {
        return {};
    }
    long v = std::strtol(h.c_str(), nullptr, 16);
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// t = 0 gives a and t = 1 gives b; t is not clamped, so values outside that range extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb hsv(double h, double s, double v) {
    // The double fmod brings negative angles into range before the division into six sectors. With
    // s = v = 1, h = -30 becomes 330, then 5.5: sector 5 with f = 0.5, giving (1, 0, 0.5).
    h = std::fmod(std::fmod(h, 360) + 360, 360) / 60;
    int i = static_cast<int>(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void addStop(cairo_pattern_t* p, double at, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so the corner arcs cannot overlap: a 100 by 20
    // box with r = 30 gets r = 10 and becomes a pill.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // cairo_arc joins each arc to the previous point with a line, so the four corners in clockwise
    // order also draw the straight edges.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Outer and inner vertices alternate, starting with an outer one at rotDeg. Five points give ten
// vertices 36 degrees apart; since y grows downwards, rotDeg = -90 puts the first tip at the top.
void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rotDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = (rotDeg + i * 180.0 / points) * M_PI / 180;
        double r = (i % 2 == 0) ? rOut : rIn;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.0, cx - s * 1.0, cy - s * 1.05, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 1.0, cy - s * 1.05, cx + s * 1.3, cy + s * 0.0, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

void dropPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - s);
    cairo_curve_to(cr, cx + s * 0.35, cy - s * 0.45, cx + s * 0.75, cy - s * 0.05, cx + s * 0.75,
                   cy + s * 0.3);
    // Angles 0 to pi run through the bottom because y points down. The arc starts where the first
    // curve ended and stops where the second begins, so the outline has no gap.
    cairo_arc(cr, cx, cy + s * 0.3, s * 0.75, 0, M_PI);
    cairo_curve_to(cr, cx - s * 0.75, cy - s * 0.05, cx - s * 0.35, cy - s * 0.45, cx, cy - s);
    cairo_close_path(cr);
}

void boltPath(cairo_t* cr, double cx, double cy, double s) {
    const double pts[][2] = {{0.15, -1},    {-0.55, 0.12}, {-0.05, 0.12}, {-0.25, 1},
                             {0.55, -0.22}, {0.05, -0.22}, {0.35, -1}};
    cairo_new_sub_path(cr);
    for (auto& p : pts) {
        cairo_line_to(cr, cx + p[0] * s, cy + p[1] * s);
    }
    cairo_close_path(cr);
}

// rotDeg is the direction of the first vertex, not of a side: four sides with rotDeg = 45 give an
// upright square.
void polygonPath(cairo_t* cr, double cx, double cy, double r, int sides, double rotDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < sides; ++i) {
        double a = (rotDeg + i * 360.0 / sides) * M_PI / 180;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Paints the current path and uses it up either way. (x0, y0) to (x1, y1) is the direction of the
// shading, from the light end to the dark end.
void fillGlossy(cairo_t* cr, Rgb base, double outline, Rgb outlineColor, double x0, double y0, double x1,
                double y1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStop(g, 0, lighter(base, 0.35));
    addStop(g, 0.55, base);
    addStop(g, 1, darker(base, 0.18));
    cairo_set_source(cr, g);
    if (outline > 0) {
        // The path has to survive the fill so that the outline can follow it; the stroke then
        // clears it.
        cairo_fill_preserve(cr);
        setColor(cr, outlineColor);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    // The context holds its own reference to the pattern, so this releases only the one made here.
    cairo_pattern_destroy(g);
}

void glossHighlight(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Scaling turns the unit circle and its -1 to 1 gradient into an ellipse that fades from its
    // top edge to its bottom edge, whatever its size.
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -1, 0, 1);
    addStop(g, 0, {1, 1, 1}, alpha);
    addStop(g, 1, {1, 1, 1}, 0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void glossySphere(cairo_t* cr, double cx, double cy, double r, Rgb base, double outline) {
    // The inner circle sits up and to the left, which places the light there and leaves the
    // darkest tone at the rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    addStop(g, 0, lighter(base, 0.55));
    addStop(g, 0.45, base);
    addStop(g, 0.85, darker(base, 0.2));
    addStop(g, 1, darker(base, 0.38));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Light bouncing back from below keeps the sphere from looking flat.
    cairo_pattern_t* rim = cairo_pattern_create_radial(cx, cy + r * 0.9, 0, cx, cy + r * 0.6, r * 0.7);
    addStop(rim, 0, lighter(base, 0.5), 0.55);
    addStop(rim, 1, lighter(base, 0.5), 0);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    glossHighlight(cr, cx - r * 0.12, cy - r * 0.52, r * 0.62, r * 0.36, 0.75);
    cairo_arc(cr, cx + r * 0.45, cy + r * 0.42, r * 0.09, 0, 2 * M_PI);
    setColor(cr, {1, 1, 1}, 0.5);
    cairo_fill(cr);
    if (outline > 0) {
        // Drawn half a line width inside, so the outer edge of the stroke ends at r and the sphere
        // does not grow.
        cairo_arc(cr, cx, cy, r - outline / 2, 0, 2 * M_PI);
        setColor(cr, darker(base, 0.55), 0.9);
        cairo_set_line_width(cr, outline);
        cairo_stroke(cr);
    }
}

// Falls quickly, then slowly: alpha 0.8 is 0.44 at 40% of the radius and 0 at the edge, so no rim
// shows.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    addStop(g, 0, c, alpha);
    addStop(g, 0.4, c, alpha * 0.55);
    addStop(g, 1, c, 0);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

double drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in Pango units and does not depend on the font resolution.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    // Hinting would snap glyphs to the unscaled grid; keep outlines exact at the baked density.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
    // The layout must be told that its context changed, or it could keep measurements made with
    // the old font options.
    pango_layout_context_changed(layout);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    double w = logical.width / double(PANGO_SCALE), h = logical.height / double(PANGO_SCALE);
    double scale = 1;
    if (style.maxWidth > 0 && w > style.maxWidth) {
        // Text is only ever shrunk: a width of 200 with maxWidth 150 gives 0.75 in both
        // directions, keeping the letter shapes.
        scale = style.maxWidth / w;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -w / 2, -h / 2);
    pango_cairo_layout_path(cr, layout);
    cairo_restore(cr);
    // cairo_restore does not undo the path, so it is copied here in the caller's units. Outline
    // widths set below are therefore not shrunk along with the text.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (style.shadow && style.outline > 0) {
        cairo_save(cr);
        // The offset is set before the path is appended, so the copy lands lower by 7% of the font
        // size, 2.8 units for size 40.
        cairo_translate(cr, 0, style.size * 0.07);
        cairo_append_path(cr, path);
        setColor(cr, darker(style.outlineColor, 0.3), 0.6);
        cairo_set_line_width(cr, style.outline * 2);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (style.outline > 0) {
        cairo_append_path(cr, path);
        setColor(cr, style.outlineColor);
        // A stroke is centred on the glyph edge and the fill drawn afterwards covers its inner
        // half, so doubling the width leaves style.outline visible outside.
        cairo_set_line_width(cr, style.outline * 2);
        cairo_stroke(cr);
    }
    cairo_append_path(cr, path);
    setColor(cr, style.fill);
    cairo_fill(cr);
    cairo_path_destroy(path);
    cairo_font_options_destroy(fo);
    pango_font_description_free(font);
    g_object_unref(layout);
    // The width after shrinking, without the outline.
    return w * scale;
}

} // namespace art
