// Play-field recipes: bubbles and their overlays, aim dots, falling-bubble glows, pigs, buckets, cannon,
// drum.
#include "Paint.h"
#include "Recipes.h"
#include "Rng.h"

#include <cmath>
#include <string>

namespace art {

namespace {

// Only builds the outline; the caller paints it. A name it does not know adds nothing to the path.
void symbolPath(cairo_t* cr, const std::string& sym, double cx, double cy, double s) {
    if (sym == "heart") {
        heartPath(cr, cx, cy + s * 0.05, s * 0.95);
    } else if (sym == "star") {
        starPath(cr, cx, cy + s * 0.05, s * 1.0, s * 0.45, 5);
    } else if (sym == "triangle") {
        polygonPath(cr, cx, cy + s * 0.15, s * 1.0, 3, -90);
    } else if (sym == "drop") {
        dropPath(cr, cx, cy, s * 0.95);
    } else if (sym == "moon") {
        // Starts without a current point, otherwise cairo would join the arc to wherever the pen
        // was last.
        cairo_new_sub_path(cr);
        // The outer arc runs from 63 to 297 degrees by way of the left side. The second arc comes
        // back along the left edge of a smaller circle shifted right, which hollows out the
        // crescent.
        cairo_arc(cr, cx, cy, s * 0.9, M_PI * 0.35, M_PI * 1.65);
        cairo_arc_negative(cr, cx + s * 0.45, cy - s * 0.05, s * 0.7, M_PI * 1.5, M_PI * 0.5);
        cairo_close_path(cr);
    } else if (sym == "square") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Turned by 45 degrees, so it stands on a corner. Cairo keeps path points already
        // transformed, and restoring the state does not drop the path, so the caller can still
        // fill it.
        cairo_rotate(cr, M_PI / 4);
        roundRectPath(cr, -s * 0.7, -s * 0.7, s * 1.4, s * 1.4, s * 0.25);
        cairo_restore(cr);
    } else if (sym == "bolt") {
        boltPath(cr, cx, cy, s);
    }
}

// Draws the symbol twice: a dark translucent copy 8% of its size lower as a shadow, then the white
// face. The face's path is preserved so that the outline follows the same edge.
void drawSymbol(cairo_t* cr, const std::string& sym, double cx, double cy, double s, Rgb base) {
    symbolPath(cr, sym, cx, cy + s * 0.08, s);
    setColor(cr, darker(base, 0.5), 0.45);
    cairo_fill(cr);
    symbolPath(cr, sym, cx, cy, s);
    setColor(cr, {1, 1, 1}, 0.92);
    cairo_fill_preserve(cr);
    setColor(cr, darker(base, 0.45), 0.9);
    cairo_set_line_width(cr, s * 0.16);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Twelve 30 degree wedges step once round the colour wheel, and the shading goes on top to make
// the flat disc look round. hueShift turns the colours without moving the wedges.
void rainbowSphere(cairo_t* cr, double cx, double cy, double r, double hueShift) {
    for (int i = 0; i < 12; ++i) {
        cairo_move_to(cr, cx, cy);
        // Each wedge reaches 0.01 radian past both sides, so no thin gaps show between neighbours
        // where the edges are smoothed.
        cairo_arc(cr, cx, cy, r, i * M_PI / 6 - 0.01, (i + 1) * M_PI / 6 + 0.01);
        cairo_close_path(cr);
        setColor(cr, hsv(hueShift + i * 30, 0.75, 1));
        cairo_fill(cr);
    }
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, 0, cx, cy, r);
    addStop(g, 0, {1, 1, 1}, 0.85);
    addStop(g, 0.35, {1, 1, 1}, 0.25);
    addStop(g, 0.8, {0, 0, 0}, 0.05);
    addStop(g, 1, {0.2, 0, 0.3}, 0.45);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    glossHighlight(cr, cx - r * 0.12, cy - r * 0.52, r * 0.62, r * 0.36, 0.7);
    // Half of the 1.2 line width is taken off the radius, so the outer edge of the rim ends
    // exactly at r. glassTop does the same.
    cairo_arc(cr, cx, cy, r - 0.6, 0, 2 * M_PI);
    setColor(cr, {0.35, 0.15, 0.45}, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// A clear glass shell that coins, gems and the pandora box sit inside.
void glassShell(cairo_t* cr, double cx, double cy, double r, Rgb tint) {
    // The glass starts as a faint tint and thickens to 0.9 alpha at the rim, so whatever is drawn
    // next stands out in the middle. Callers paint the contents after this and finish with
    // glassTop.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r);
    addStop(g, 0, lighter(tint, 0.7), 0.35);
    addStop(g, 0.8, tint, 0.45);
    addStop(g, 1, darker(tint, 0.3), 0.9);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Must follow the contents: the highlight and rim lie over them, which makes them look enclosed.
void glassTop(cairo_t* cr, double cx, double cy, double r, Rgb tint) {
    glossHighlight(cr, cx - r * 0.12, cy - r * 0.55, r * 0.6, r * 0.32, 0.8);
    cairo_arc(cr, cx, cy, r - 0.6, 0, 2 * M_PI);
    setColor(cr, darker(tint, 0.45), 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The halo goes down first so the thin four-pointed star stays crisp above it. alpha fades both
// together.
void sparkle(cairo_t* cr, double cx, double cy, double s, double alpha, Rgb c = {1, 1, 1}) {
    glow(cr, cx, cy, s * 0.9, c, alpha * 0.6);
    starPath(cr, cx, cy, s, s * 0.18, 4, -90);
    setColor(cr, c, alpha);
    cairo_fill(cr);
}

// Paints one step of a spinning coin. Frame numbers start at 1, and with n = 4 the phases are 0,
// 0.25, 0.5 and 0.75, giving coin widths of 1, 0.71, 0.18 and 0.71.
void coinFrames(cairo_t* cr, double cx, double cy, double r, const Params& p) {
    std::string metal = p.str("metal", "gold");
    // n is held to at least 1, so a zero in the parameters cannot divide by zero.
    double phase = (p.integer("i", 1) - 1) / std::max(1.0, p.num("n", 4));
    Rgb shell = metal == "gold" ? parseColor("#ffd54f") : parseColor("#cfd8dc");
    Rgb face = metal == "gold" ? parseColor("#ffb300") : parseColor("#b0bec5");
    glassShell(cr, cx, cy, r, shell);
    double wScale = std::fabs(std::cos(phase * M_PI));
    // Edge-on, the cosine is zero, and scaling by zero would put the cairo context into an error
    // state that stops further drawing. The floor also keeps a sliver of the coin visible.
    wScale = std::max(wScale, 0.18);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, wScale, 1);
    // Edge of the coin first, then its face.
    cairo_arc(cr, 1.4, 0, r * 0.7, 0, 2 * M_PI);
    // The edge disc sits 1.4 units to the right in the squeezed space, so its offset shrinks along
    // with the coin, to about 0.25 when edge-on.
    setColor(cr, darker(face, 0.35));
    cairo_fill(cr);
    cairo_arc(cr, 0, 0, r * 0.7, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -r, 0, r);
    addStop(g, 0, lighter(face, 0.55));
    addStop(g, 1, darker(face, 0.15));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, darker(face, 0.45));
    // The pen is squeezed too, so outlines get thinner at the sides as the coin turns.
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_arc(cr, 0, 0, r * 0.52, 0, 2 * M_PI);
    setColor(cr, darker(face, 0.3), 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    starPath(cr, 0, 0.5, r * 0.36, r * 0.16, 5);
    setColor(cr, lighter(face, 0.6));
    cairo_fill(cr);
    // Ends the squeeze before the glass is finished, so the shell stays round while the coin
    // inside it turns.
    cairo_restore(cr);
    glassTop(cr, cx, cy, r, shell);
    // The sparkle grows from 0.2 r when the coin faces the viewer to 0.4 r when it is edge-on.
    sparkle(cr, cx + r * 0.45, cy - r * 0.45, r * (0.2 + 0.2 * std::sin(phase * M_PI)), 0.95);
}

// Adds a closed five-cornered outline, widest 0.35 s above the centre with its point 0.95 s below.
// diamondFrames repeats these factors for its facets, so change both together.
void gemPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - s, cy - s * 0.35);
    cairo_line_to(cr, cx - s * 0.55, cy - s * 0.8);
    cairo_line_to(cr, cx + s * 0.55, cy - s * 0.8);
    cairo_line_to(cr, cx + s, cy - s * 0.35);
    cairo_line_to(cr, cx, cy + s * 0.95);
    cairo_close_path(cr);
}

// The gem itself is the same in every frame; the phase only moves the sparkle.
void diamondFrames(cairo_t* cr, double cx, double cy, double r, const Params& p) {
    double phase = (p.integer("i", 1) - 1) / std::max(1.0, p.num("n", 5));
    Rgb tint = parseColor("#80deea");
    glassShell(cr, cx, cy, r, tint);
    double s = r * 0.66;
    gemPath(cr, cx, cy + 1, s);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - s, cy - s, cx + s, cy + s);
    addStop(g, 0, parseColor("#e0f7fa"));
    addStop(g, 0.5, parseColor("#4dd0e1"));
    addStop(g, 1, parseColor("#00838f"));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, parseColor("#006064"));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // Facets.
    cairo_move_to(cr, cx - s, cy + 1 - s * 0.35);
    // The extra 1 in y matches the offset passed to gemPath, which keeps the facet lines on the
    // gem's corners.
    cairo_line_to(cr, cx + s, cy + 1 - s * 0.35);
    cairo_move_to(cr, cx - s * 0.3, cy + 1 - s * 0.8);
    cairo_line_to(cr, cx - s * 0.45, cy + 1 - s * 0.35);
    cairo_line_to(cr, cx, cy + 1 + s * 0.95);
    cairo_line_to(cr, cx + s * 0.45, cy + 1 - s * 0.35);
    cairo_line_to(cr, cx + s * 0.3, cy + 1 - s * 0.8);
    setColor(cr, {1, 1, 1}, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    glassTop(cr, cx, cy, r, tint);
    // One turn over the n frames, along a flattened path 0.5 r wide and 0.35 r high to either side
    // of a point above the centre. With n = 5 the sparkle advances 72 degrees per frame.
    double a = phase * 2 * M_PI;
    sparkle(cr, cx + std::cos(a) * r * 0.5, cy - r * 0.2 + std::sin(a) * r * 0.35, r * 0.32, 1);
}

// The tint, glow, lid and sparkles all go through a whole number of cycles as the phase runs from
// 0 to 1, so the last frame leads smoothly back to the first. Keep that when changing a
// multiplier.
void pandoraFrames(cairo_t* cr, double cx, double cy, double r, const Params& p) {
    double phase = (p.integer("i", 1) - 1) / std::max(1.0, p.num("n", 8));
    // The hue swings 60 degrees either way around 280, so it stays between 220 and 340.
    Rgb tint = hsv(280 + 60 * std::sin(phase * 2 * M_PI), 0.45, 1);
    glassShell(cr, cx, cy, r, tint);
    glow(cr, cx, cy - r * 0.2, r * 0.8, hsv(phase * 360, 0.6, 1), 0.7);
    double bw = r * 1.05, bh = r * 0.72, by = cy - bh * 0.25;
    roundRectPath(cr, cx - bw / 2, by, bw, bh, 2);
    fillGlossy(cr, parseColor("#8e24aa"), 1.1, parseColor("#4a148c"), 0, by, 0, by + bh);
    // The lid bobs between 0 and 2.5 units, twice per loop. With n = 8, frame 2 has it fully
    // raised and frame 4 fully down.
    double lift = 2.5 * (0.5 + 0.5 * std::sin(phase * 4 * M_PI));
    roundRectPath(cr, cx - bw * 0.58, by - 5 - lift, bw * 1.16, 6, 1.5);
    fillGlossy(cr, parseColor("#ab47bc"), 1.1, parseColor("#4a148c"), 0, by - 5, 0, by + 1);
    // The strap starts at the lid's top and its height includes the lift, so it always ends at the
    // bottom of the box.
    cairo_rectangle(cr, cx - 2, by - 5 - lift, 4, bh + 5 + lift);
    setColor(cr, parseColor("#ffd54f"));
    cairo_fill(cr);
    cairo_new_path(cr);
    // The braces fill TextStyle in declaration order: size, fill, outline, outline colour, bold,
    // maximum width, shadow. Reordering those fields would silently change every call written this
    // way.
    drawText(cr, "?", cx, by + bh * 0.5, {r * 0.55, {1, 1, 0.7}, 0.8, parseColor("#4a148c"), true, 0, false});
    glassTop(cr, cx, cy, r, tint);
    for (int k = 0; k < 3; ++k) {
        // 2.1 radians is close to a third of a turn, so the three sparkles are spread evenly
        // around the shell.
        double a = phase * 2 * M_PI + k * 2.1;
        sparkle(cr, cx + std::cos(a) * r * 0.62, cy + std::sin(a) * r * 0.62, r * 0.18, 0.9,
                hsv(phase * 360 + k * 120, 0.3, 1));
    }
}

// The generator is seeded with the name passed in, which the dispatcher takes from the frame, so
// each stone's outline and pits follow from its own name.
void stoneBubble(cairo_t* cr, double cx, double cy, double r, const std::string& seed) {
    Rng rng(seed);
    cairo_new_sub_path(cr);
    for (int i = 0; i < 11; ++i) {
        double a = i * 2 * M_PI / 11, rr = r * rng.range(0.9, 1.0);
        // With no current point the first line_to acts as a move_to, so the outline starts at the
        // first corner.
        cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, 1, cx, cy, r);
    addStop(g, 0, parseColor("#cfcfc8"));
    addStop(g, 0.6, parseColor("#8d8a82"));
    addStop(g, 1, parseColor("#5a5650"));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, parseColor("#3e3a35"));
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
        double a = rng.range(0, 2 * M_PI), d = rng.range(0, r * 0.6);
        cairo_arc(cr, cx + d * std::cos(a), cy + d * std::sin(a), rng.range(1.5, 3.5), 0, 2 * M_PI);
        setColor(cr, parseColor("#6d6a63"), 0.6);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx - r * 0.1, cy - r * 0.85);
    cairo_line_to(cr, cx + r * 0.05, cy - r * 0.3);
    cairo_line_to(cr, cx - r * 0.2, cy + r * 0.1);
    cairo_line_to(cr, cx + r * 0.15, cy + r * 0.6);
    // The side crack branches off at the third point of the main one. Both are in the same path,
    // so a single stroke draws them and the joint shows no darker spot.
    cairo_move_to(cr, cx - r * 0.2, cy + r * 0.1);
    cairo_line_to(cr, cx - r * 0.6, cy + r * 0.3);
    setColor(cr, parseColor("#3e3a35"), 0.85);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    glossHighlight(cr, cx - r * 0.2, cy - r * 0.5, r * 0.45, r * 0.22, 0.35);
}

void curseBubble(cairo_t* cr, double cx, double cy, double r) {
    glow(cr, cx, cy, r, parseColor("#d500f9"), 0.5);
    glossySphere(cr, cx, cy, r * 0.95, parseColor("#4a1a5c"));
    // Angry eyes and a jagged grin: a bubble that is plainly trouble.
    for (int s : {-1, 1}) {
        // s mirrors the triangle for the other eye. The outer corner is at 0.22 r above the centre
        // and the inner one at 0.02 r, so the upper edge slants down towards the middle, like a
        // frown.
        cairo_move_to(cr, cx + s * r * 0.58, cy - r * 0.22);
        cairo_line_to(cr, cx + s * r * 0.12, cy - r * 0.02);
        cairo_line_to(cr, cx + s * r * 0.5, cy + r * 0.12);
        cairo_close_path(cr);
        setColor(cr, parseColor("#ff4081"));
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx - r * 0.45, cy + r * 0.38);
    // Six steps of 0.15 r cross from -0.45 r to 0.45 r, swapping between depths of 0.5 r and 0.36
    // r to form the teeth.
    for (int k = 1; k <= 6; ++k) {
        cairo_line_to(cr, cx - r * 0.45 + k * r * 0.15, cy + r * (k % 2 ? 0.5 : 0.36));
    }
    setColor(cr, parseColor("#ff80ab"));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    glossHighlight(cr, cx - r * 0.12, cy - r * 0.55, r * 0.5, r * 0.25, 0.45);
}

// The ball is shrunk to 0.86 r and lowered by 0.1 r to make room for the fuse; its bottom still
// ends at 0.96 r.
void bombBubble(cairo_t* cr, double cx, double cy, double r) {
    double br = r * 0.86;
    double by = cy + r * 0.1;
    // Fuse cap and fuse, then the ball on top of their root.
    cairo_save(cr);
    cairo_translate(cr, cx + br * 0.5, by - br * 0.72);
    cairo_rotate(cr, 0.6);
    roundRectPath(cr, -4, -4, 8, 7, 1.5);
    fillGlossy(cr, parseColor("#9e9e9e"), 1, parseColor("#212121"), 0, -4, 0, 3);
    // The fuse that follows uses frame coordinates, so the cap's rotation has to end here.
    cairo_restore(cr);
    cairo_move_to(cr, cx + br * 0.62, by - br * 0.85);
    cairo_curve_to(cr, cx + br * 0.8, by - br * 1.2, cx + br * 1.0, by - br * 1.0, cx + br * 1.0,
                   by - br * 1.25);
    setColor(cr, parseColor("#795548"));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    // Painted after the cap so the ball hides its lower part and the cap seems to grow out of it.
    glossySphere(cr, cx, by, br, parseColor("#37474f"));
    sparkle(cr, cx + br * 1.0, by - br * 1.28, 4.5, 1, parseColor("#ffeb3b"));
    glow(cr, cx + br * 1.0, by - br * 1.28, 5, parseColor("#ff9800"), 0.8);
    drawText(cr, "炸", cx, by + 1, {br * 0.8, {1, 0.85, 0.3}, 0.9, parseColor("#1b1b1b"), true, 0, false});
}

void thunderBubble(cairo_t* cr, double cx, double cy, double r) {
    glossySphere(cr, cx, cy, r, parseColor("#3949ab"));
    // The dark bolt one unit lower is the shadow of the bright one drawn over it.
    boltPath(cr, cx, cy + 1, r * 0.72);
    setColor(cr, parseColor("#1a237e"), 0.6);
    cairo_fill(cr);
    boltPath(cr, cx, cy, r * 0.72);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    addStop(g, 0, parseColor("#fff9c4"));
    addStop(g, 1, parseColor("#ffc107"));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, parseColor("#e65100"));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    glossHighlight(cr, cx - r * 0.12, cy - r * 0.55, r * 0.55, r * 0.28, 0.5);
}

void powerClearBubble(cairo_t* cr, double cx, double cy, double r) {
    glossySphere(cr, cx, cy, r, parseColor("#00b8d4"));
    // The white glow must come after the sphere, which would otherwise cover it, and before the
    // star it lights from behind.
    glow(cr, cx, cy, r * 0.8, {1, 1, 1}, 0.8);
    starPath(cr, cx, cy + 1, r * 0.62, r * 0.26, 5);
    setColor(cr, parseColor("#fffde7"));
    cairo_fill_preserve(cr);
    setColor(cr, parseColor("#00838f"));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    glossHighlight(cr, cx - r * 0.12, cy - r * 0.55, r * 0.55, r * 0.28, 0.6);
}

// Jagged electric arcs between two points.
void zap(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int steps, double jitter, Rgb c,
         double width) {
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // This is the unit vector across the line, used to push points sideways. The two ends must
    // differ, since a zero length would divide by zero.
    double nx = -dy / len, ny = dx / len;
    cairo_move_to(cr, x0, y0);
    // Only the inner points are moved, so the arc still meets both ends exactly. Five steps give
    // four bends, at 0.2, 0.4, 0.6 and 0.8 of the way.
    for (int k = 1; k < steps; ++k) {
        double t = double(k) / steps, o = rng.range(-jitter, jitter);
        cairo_line_to(cr, x0 + dx * t + nx * o, y0 + dy * t + ny * o);
    }
    cairo_line_to(cr, x1, y1);
    // Stroking clears the path, so a copy is kept for the second pass. The first pass is three
    // times as wide and translucent, which makes a halo around the bright core; using the same
    // points keeps them aligned.
    cairo_path_t* path = cairo_copy_path(cr);
    setColor(cr, c, 0.45);
    cairo_set_line_width(cr, width * 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    setColor(cr, lighter(c, 0.75));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    // The copy belongs to this function and has to be released here.
    cairo_path_destroy(path);
}

// Scatters short arcs near the rim. The ends are 0.5 to 1.2 radians apart, at 0.85 to 1.0 of r, so
// an arc cuts slightly inside the circle. One generator runs through all of them, so each takes a
// different shape.
void arcsAround(cairo_t* cr, const FrameSpec& f, double cx, double cy, double r, Rgb c, int count) {
    Rng rng(f.name);
    for (int k = 0; k < count; ++k) {
        double a0 = rng.range(0, 2 * M_PI), a1 = a0 + rng.range(0.5, 1.2);
        double r0 = r * rng.range(0.85, 1.0), r1 = r * rng.range(0.85, 1.0);
        zap(cr, rng, cx + r0 * std::cos(a0), cy + r0 * std::sin(a0), cx + r1 * std::cos(a1),
            cy + r1 * std::sin(a1), 5, r * 0.12, c, 1.1);
    }
}

// ---- pigs ------------------------------------------------------------------------------------

void pigFace(cairo_t* cr, double cx, double cy, double r, const std::string& kind, const std::string& face) {
    // kind picks the skin here and the extras at the end, while face picks the eyes and mouth.
    // Unknown values fall back to the pink pig and the plain smiling face.
    Rgb skin = kind == "double"  ? parseColor("#ffb74d")
               : kind == "split" ? parseColor("#81d4fa")
                                 : parseColor("#f8a5c2");
    Rgb line = darker(skin, 0.55);
    // Ears behind the head.
    for (int s : {-1, 1}) {
        // s mirrors the ear to the other side. Its inner corner lies within the head's 0.92 r
        // circle, which is painted later and hides the joint.
        cairo_move_to(cr, cx + s * r * 0.35, cy - r * 0.75);
        cairo_line_to(cr, cx + s * r * 0.95, cy - r * 1.02);
        cairo_line_to(cr, cx + s * r * 0.85, cy - r * 0.35);
        cairo_close_path(cr);
        fillGlossy(cr, darker(skin, 0.08), 1.2, line, 0, cy - r, 0, cy - r * 0.3);
        cairo_move_to(cr, cx + s * r * 0.45, cy - r * 0.7);
        cairo_line_to(cr, cx + s * r * 0.85, cy - r * 0.88);
        cairo_line_to(cr, cx + s * r * 0.78, cy - r * 0.45);
        cairo_close_path(cr);
        setColor(cr, parseColor("#e57399"), 0.6);
        cairo_fill(cr);
    }
    glossySphere(cr, cx, cy, r * 0.92, skin, 1.4);
    // Cheeks.
    for (int s : {-1, 1}) {
        glow(cr, cx + s * r * 0.55, cy + r * 0.22, r * 0.2, parseColor("#ff5c8a"), 0.55);
    }
    // Eyes.
    double ey = cy - r * 0.18, ex = r * 0.34;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int s : {-1, 1}) {
        double x = cx + s * ex;
        if (face == "hit1") {
            // Squeezed shut: > <
            cairo_move_to(cr, x - s * r * 0.14, ey - r * 0.1);
            cairo_line_to(cr, x + s * r * 0.06, ey);
            cairo_line_to(cr, x - s * r * 0.14, ey + r * 0.1);
            setColor(cr, parseColor("#3b2314"));
            cairo_set_line_width(cr, r * 0.08);
            cairo_stroke(cr);
        } else if (face == "drum") {
            // Dizzy spirals while the drum shakes the field.
            cairo_new_path(cr);
            // Twenty-four points, 0.55 radian apart, wind about two turns out from the eye's
            // centre to nearly 0.15 r. Multiplying the angle by s makes the two spirals turn in
            // opposite directions.
            for (int k = 0; k < 24; ++k) {
                double a = k * 0.55 * s, rr = r * 0.015 + k * r * 0.0058;
                cairo_line_to(cr, x + rr * std::cos(a), ey + rr * std::sin(a));
            }
            setColor(cr, parseColor("#3b2314"));
            cairo_set_line_width(cr, r * 0.055);
            cairo_stroke(cr);
        } else {
            // The eyes widen for the second hit face, which also gets the open mouth below.
            cairo_arc(cr, x, ey, r * (face == "hit2" ? 0.15 : 0.12), 0, 2 * M_PI);
            setColor(cr, parseColor("#3b2314"));
            cairo_fill(cr);
            // The glint is offset the same way in both eyes, not mirrored, as if lit from one
            // side.
            cairo_arc(cr, x - r * 0.04, ey - r * 0.05, r * 0.045, 0, 2 * M_PI);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
        }
    }
    // Snout.
    double sy = cy + r * 0.2;
    cairo_save(cr);
    cairo_translate(cr, cx, sy);
    // An ellipse is made by scaling a unit circle. The state is restored before filling, so the
    // outline keeps an even width and the gradient coordinates stay in frame units.
    cairo_scale(cr, r * 0.36, r * 0.25);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    fillGlossy(cr, darker(skin, 0.12), 1.2, line, 0, sy - r * 0.25, 0, sy + r * 0.25);
    for (int s : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + s * r * 0.13, sy);
        cairo_scale(cr, r * 0.06, r * 0.09);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setColor(cr, darker(skin, 0.6));
        cairo_fill(cr);
    }
    // Mouth.
    if (face == "hit2") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy + r * 0.58);
        cairo_scale(cr, r * 0.16, r * 0.13);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setColor(cr, parseColor("#7b1f2b"));
        cairo_fill(cr);
    } else {
        // With y pointing down, 36 to 144 degrees is the lower part of the circle, which reads as
        // a smile.
        cairo_arc(cr, cx, cy + r * 0.46, r * 0.16, M_PI * 0.2, M_PI * 0.8);
        setColor(cr, parseColor("#7b1f2b"));
        cairo_set_line_width(cr, r * 0.06);
        cairo_stroke(cr);
    }
    if (kind == "double") {
        // A little crown and a x2 badge: the double-points pig.
        double top = cy - r * 0.86;
        // The base of the crown dips to 0.78 r above the centre, inside the 0.92 r head, so no gap
        // shows between them.
        cairo_move_to(cr, cx - r * 0.34, top + r * 0.08);
        cairo_line_to(cr, cx - r * 0.38, top - r * 0.28);
        cairo_line_to(cr, cx - r * 0.16, top - r * 0.1);
        cairo_line_to(cr, cx, top - r * 0.36);
        cairo_line_to(cr, cx + r * 0.16, top - r * 0.1);
        cairo_line_to(cr, cx + r * 0.38, top - r * 0.28);
        cairo_line_to(cr, cx + r * 0.34, top + r * 0.08);
        cairo_close_path(cr);
        fillGlossy(cr, parseColor("#ffd600"), 1.1, parseColor("#8d6e00"), 0, top - r * 0.36, 0,
                   top + r * 0.1);
        cairo_arc(cr, cx + r * 0.72, cy + r * 0.62, r * 0.3, 0, 2 * M_PI);
        fillGlossy(cr, parseColor("#e53935"), 1.1, parseColor("#7f0000"), 0, cy + r * 0.3, 0, cy + r * 0.9);
        // The badge is 0.6 r across, and the text shrinks if needed to stay within 0.5 r.
        drawText(cr, "×2", cx + r * 0.72, cy + r * 0.62, {r * 0.3, {1, 1, 1}, 0, {}, true, r * 0.5, false});
    } else if (kind == "split") {
        // A sprout of three leaves: the pig that splits a bubble in two.
        cairo_move_to(cr, cx, cy - r * 0.86);
        cairo_line_to(cr, cx, cy - r * 1.08);
        setColor(cr, parseColor("#2e7d32"));
        cairo_set_line_width(cr, r * 0.07);
        cairo_stroke(cr);
        for (int s : {-1, 1}) {
            cairo_save(cr);
            // The rotation has the sign of s, so each leaf's outer end droops away from the stem.
            cairo_translate(cr, cx + s * r * 0.17, cy - r * 1.1);
            cairo_rotate(cr, s * 0.5);
            cairo_scale(cr, r * 0.2, r * 0.1);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            fillGlossy(cr, parseColor("#66bb6a"), 1, parseColor("#1b5e20"), 0, cy - r * 1.2, 0, cy - r);
        }
        cairo_arc(cr, cx + r * 0.72, cy + r * 0.62, r * 0.3, 0, 2 * M_PI);
        fillGlossy(cr, parseColor("#43a047"), 1.1, parseColor("#1b5e20"), 0, cy + r * 0.3, 0, cy + r * 0.9);
        drawText(cr, "分", cx + r * 0.72, cy + r * 0.6, {r * 0.34, {1, 1, 1}, 0, {}, true, 0, false});
    }
}

// ---- buckets, cannon, drum --------------------------------------------------------------------

Rgb bucketColor(int value) {
    // Tested from the highest value down, so 1000 and more is red, 500 to 999 orange and anything
    // lower blue.
    return value >= 1000  ? parseColor("#ef5350")
           : value >= 500 ? parseColor("#ffa726")
                          : parseColor("#42a5f5");
}

// The half of a bucket that goes behind a bubble; bucketFront is the half that covers it. Both
// take the colour from bucketColor and place the rim at 0.22 h, so frames of equal size line up.
void bucketBack(cairo_t* cr, double w, double h, int value) {
    Rgb c = bucketColor(value);
    // The inside of the basket: its rim ellipse and dark interior seen above the front wall.
    double top = h * 0.22;
    cairo_save(cr);
    cairo_translate(cr, w / 2, top);
    cairo_scale(cr, w * 0.47, h * 0.18);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    fillGlossy(cr, darker(c, 0.2), 1.3, darker(c, 0.6), 0, 0, 0, top * 2);
    cairo_save(cr);
    cairo_translate(cr, w / 2, top + 1);
    cairo_scale(cr, w * 0.4, h * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, darker(c, 0.65));
    cairo_fill(cr);
    // The rear wall comes last and hides most of the lower half of both ellipses, leaving the far
    // side of the rim and the opening in view.
    roundRectPath(cr, w * 0.07, top, w * 0.86, h - top - 1, 6);
    setColor(cr, darker(c, 0.45));
    cairo_fill(cr);
}

void bucketFront(cairo_t* cr, double w, double h, int value) {
    Rgb c = bucketColor(value);
    double top = h * 0.22;
    cairo_move_to(cr, w * 0.03, top);
    // The front edge sags by 0.15 h in the middle, which leaves the opening of the back frame
    // visible above it. Its ends at 0.03 w and 0.97 w match the back rim's width.
    cairo_curve_to(cr, w * 0.25, top + h * 0.2, w * 0.75, top + h * 0.2, w * 0.97, top);
    cairo_line_to(cr, w * 0.9, h - 2);
    cairo_curve_to(cr, w * 0.7, h, w * 0.3, h, w * 0.1, h - 2);
    cairo_close_path(cr);
    fillGlossy(cr, c, 1.5, darker(c, 0.6), 0, top, 0, h);
    // Woven bands.
    for (int k = 1; k <= 2; ++k) {
        // The two bands sit at 0.30 and 0.68 of the wall's height.
        double y = top + (h - top) * (0.3 + 0.38 * (k - 1));
        cairo_move_to(cr, w * 0.08, y);
        cairo_curve_to(cr, w * 0.3, y + h * 0.12, w * 0.7, y + h * 0.12, w * 0.92, y);
        setColor(cr, lighter(c, 0.4), 0.5);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    glossHighlight(cr, w * 0.5, top + h * 0.16, w * 0.38, h * 0.08, 0.5);
    TextStyle t;
    // Values from 1000 up use smaller digits in yellow; maxWidth still shrinks any number that
    // would pass 0.8 of the width.
    t.size = value >= 1000 ? h * 0.42 : h * 0.46;
    t.fill = value >= 1000 ? parseColor("#fff176") : Rgb{1, 1, 1};
    t.outline = 1.4;
    t.outlineColor = darker(c, 0.65);
    t.maxWidth = w * 0.8;
    drawText(cr, std::to_string(value), w / 2, top + (h - top) * 0.52, t);
}

// The base, both barrel parts and the hub are laid out around the frame centre, so placing them by
// their centres at one point keeps them on a common pivot.
void cannonBase(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2;
    // Pedestal below the pivot; the pivot sits at the frame centre.
    cairo_move_to(cr, cx - w * 0.42, h - 3);
    cairo_curve_to(cr, cx - w * 0.42, cy + h * 0.05, cx - w * 0.25, cy - h * 0.02, cx, cy - h * 0.02);
    cairo_curve_to(cr, cx + w * 0.25, cy - h * 0.02, cx + w * 0.42, cy + h * 0.05, cx + w * 0.42, h - 3);
    cairo_close_path(cr);
    fillGlossy(cr, parseColor("#8d6e63"), 1.6, parseColor("#3e2723"), 0, cy, 0, h);
    roundRectPath(cr, cx - w * 0.47, h - 12, w * 0.94, 10, 5);
    fillGlossy(cr, parseColor("#6d4c41"), 1.4, parseColor("#3e2723"), 0, h - 12, 0, h);
    for (int s : {-1, 1}) {
        cairo_arc(cr, cx + s * w * 0.28, h - 14, 7, 0, 2 * M_PI);
        fillGlossy(cr, parseColor("#ffca28"), 1.3, parseColor("#6d4c00"), 0, h - 21, 0, h - 7);
    }
    cairo_arc(cr, cx, cy, w * 0.26, 0, 2 * M_PI);
    fillGlossy(cr, parseColor("#a1887f"), 1.5, parseColor("#3e2723"), 0, cy - w * 0.26, 0, cy + w * 0.26);
}

// One function draws both barrel layers from the same measurements, so they fit when stacked. The
// back layer goes under the loaded bubble and the front layer over it.
void cannonBarrel(cairo_t* cr, double w, double h, bool front) {
    double cx = w / 2, cy = h / 2;
    // The tube reaches far above the pivot and only 0.08 h below it, so rotating the frame about
    // its centre swings the muzzle.
    double top = cy - h * 0.44, bottom = cy + h * 0.08;
    double wTop = w * 0.8, wBottom = w * 0.62;
    if (!front) {
        // A tube that widens towards the muzzle, open along its length so the loaded bubble shows.
        cairo_move_to(cr, cx - wBottom / 2, bottom);
        cairo_line_to(cr, cx - wTop / 2, top);
        cairo_line_to(cr, cx + wTop / 2, top);
        cairo_line_to(cr, cx + wBottom / 2, bottom);
        cairo_close_path(cr);
        // Shading runs across the tube, with the brightest stop left of the middle, which makes
        // the flat shape look rounded.
        cairo_pattern_t* g = cairo_pattern_create_linear(cx - wTop / 2, 0, cx + wTop / 2, 0);
        addStop(g, 0, parseColor("#3949ab"));
        addStop(g, 0.35, parseColor("#9fa8ff"));
        addStop(g, 0.6, parseColor("#5c6bc0"));
        addStop(g, 1, parseColor("#283593"));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        setColor(cr, parseColor("#1a237e"));
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        // The dark interior is inset 8 units from both ends and takes 60% of the width at the foot
        // and 64% at the muzzle.
        cairo_move_to(cr, cx - wBottom * 0.3, bottom - 8);
        cairo_line_to(cr, cx - wTop * 0.32, top + 8);
        cairo_line_to(cr, cx + wTop * 0.32, top + 8);
        cairo_line_to(cr, cx + wBottom * 0.3, bottom - 8);
        cairo_close_path(cr);
        cairo_pattern_t* in = cairo_pattern_create_linear(0, top, 0, bottom);
        addStop(in, 0, parseColor("#0d1450"));
        addStop(in, 1, parseColor("#303f9f"));
        cairo_set_source(cr, in);
        cairo_fill(cr);
        return;
    }
    // Front pieces over the loaded bubble: a golden muzzle ring and two bands around the tube, the lower
    // one at the tube's foot, clear of a bubble resting at the pivot.
    roundRectPath(cr, cx - wTop * 0.62, top - 3, wTop * 1.24, 14, 6);
    fillGlossy(cr, parseColor("#ffca28"), 1.6, parseColor("#6d4c00"), 0, top - 3, 0, top + 11);
    for (double t : {0.45, 0.95}) {
        // The half-width is interpolated between muzzle and foot, so the bands follow the taper,
        // plus 2 units so that they stick out past the wall.
        double y = top + (bottom - top) * t, half = (wTop + (wBottom - wTop) * t) / 2 + 2;
        for (int s : {-1, 1}) {
            // A rectangle is placed by its left edge, so the right-hand piece is moved back by its
            // own width of 9. The middle stays open and the bubble shows between the pieces.
            roundRectPath(cr, cx + s * half - (s > 0 ? 9 : 0), y - 4, 9, 8, 3);
            fillGlossy(cr, parseColor("#ffca28"), 1.2, parseColor("#6d4c00"), 0, y - 4, 0, y + 4);
        }
    }
}

void cannonHub(cairo_t* cr, double w, double h) {
    // A golden bearing ring with an open middle: while a new bubble rises from the foot of the barrel
    // (and when the game stops it there) its colour shows through the ring and all around it.
    double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.28, inner = r * 0.7;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // Without a fresh sub-path, a line would join the outer circle to the inner one.
    cairo_new_sub_path(cr);
    // The inner circle runs the opposite way, so under cairo's default winding rule the two cancel
    // inside it and the fill leaves a hole.
    cairo_arc_negative(cr, cx, cy, inner, 2 * M_PI, 0);
    fillGlossy(cr, parseColor("#ffb300"), 1.4, parseColor("#6d4c00"), 0, cy - r, 0, cy + r);
    // Four rivets on the ring, so the knob's spin when touched can be seen.
    for (int k = 0; k < 4; ++k) {
        // The rivets sit at 45, 135, 225 and 315 degrees, halfway between the inner and outer
        // edge, at 0.85 r.
        double a = M_PI / 4 + k * M_PI / 2, mid = (r + inner) / 2;
        cairo_arc(cr, cx + std::cos(a) * mid, cy + std::sin(a) * mid, (r - inner) * 0.22, 0, 2 * M_PI);
        setColor(cr, parseColor("#fff8e1"));
        cairo_fill(cr);
    }
    glossHighlight(cr, cx, cy - (r + inner) / 2, r * 0.45, (r - inner) * 0.35, 0.6);
}

void drumSprite(cairo_t* cr, double w, double h) {
    double cx = w / 2, rx = w * 0.42, ry = h * 0.14, top = h * 0.25, bottom = h * 0.86;
    cairo_move_to(cr, cx - rx, top);
    cairo_line_to(cr, cx - rx, bottom);
    cairo_curve_to(cr, cx - rx, bottom + ry * 1.3, cx + rx, bottom + ry * 1.3, cx + rx, bottom);
    cairo_line_to(cr, cx + rx, top);
    cairo_close_path(cr);
    // This gradient runs from side to side, unlike most other fills here, to suggest a round body.
    fillGlossy(cr, parseColor("#e53935"), 1.6, parseColor("#5d0000"), cx - rx, 0, cx + rx, 0);
    // Zig-zag cord.
    cairo_move_to(cr, cx - rx, top + 4);
    for (int k = 1; k <= 8; ++k) {
        // Eight steps of a quarter radius span the whole drum. Odd steps go down and even ones up,
        // so the cord ends at the top on the right.
        cairo_line_to(cr, cx - rx + k * rx / 4, (k % 2) ? bottom - 2 : top + 6);
    }
    setColor(cr, parseColor("#fff3e0"));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, top);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    // Painted after the body and cord so the skin covers their upper edge.
    fillGlossy(cr, parseColor("#fff8e1"), 1.6, parseColor("#5d0000"), 0, top - ry, 0, top + ry);
    drawText(cr, "咚", cx, top + 1, {ry * 1.5, parseColor("#e53935"), 0, {}, true, 0, false});
    // Two sticks resting on the skin.
    for (int s : {-1, 1}) {
        cairo_move_to(cr, cx + s * rx * 0.2, top - ry * 0.2);
        // The raised end stops at 0.05 h, because the rim is at 0.25 h and the stick rises by 0.2
        // h, so it stays inside the frame.
        cairo_line_to(cr, cx + s * rx * 1.0, top - h * 0.2);
        setColor(cr, parseColor("#6d4c41"));
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_arc(cr, cx + s * rx * 0.2, top - ry * 0.2, 3.2, 0, 2 * M_PI);
        setColor(cr, parseColor("#ffcc80"));
        cairo_fill(cr);
    }
}

void burstStar(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    glow(cr, cx, cy, r, c, 0.6);
    starPath(cr, cx, cy, r * 0.85, r * 0.45, 10, -90);
    fillGlossy(cr, lighter(c, 0.3), 1.2, darker(c, 0.5), 0, cy - r, 0, cy + r);
}

} // namespace

// Matches the recipe name against one branch after another; a match paints the frame and returns
// true. Nothing may be painted before a match, because false makes drawRecipe offer the same
// canvas to the next group. Pen settings changed in a branch are undone by drawRecipe.
bool drawPlayfieldRecipe(cairo_t* cr, const FrameSpec& f) {
    const std::string& k = f.recipe;
    const Params& p = f.params;
    double w = f.width, h = f.height, cx = w / 2, cy = h / 2;
    // Unless the manifest gives a radius, half the shorter side is used less half a unit of
    // margin: a 41 x 41 frame gets 20.
    double r = p.num("r", std::min(w, h) / 2 - 0.5);
    // Counts as handled, so an intentionally blank frame is not taken for an unknown recipe.
    if (k == "empty") {
        return true;
    }
    if (k == "bubble") {
        Rgb base = parseColor(p.str("color"));
        glossySphere(cr, cx, cy, r, base);
        drawSymbol(cr, p.str("symbol"), cx, cy + r * 0.05, r * 0.42, base);
        // A second, fainter gloss over the symbol makes it look as if it lies beneath the bubble's
        // surface.
        glossHighlight(cr, cx - r * 0.12, cy - r * 0.52, r * 0.5, r * 0.26, 0.35);
        return true;
    }
    if (k == "rainbow") {
        rainbowSphere(cr, cx, cy, r, p.num("hue", 0));
        starPath(cr, cx, cy + 1, r * 0.42, r * 0.19, 5);
        setColor(cr, {1, 1, 1}, 0.95);
        cairo_fill_preserve(cr);
        setColor(cr, parseColor("#6a1b9a"));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return true;
    }
    if (k == "stone") {
        stoneBubble(cr, cx, cy, r, f.name);
        return true;
    }
    if (k == "thunder") {
        thunderBubble(cr, cx, cy, r);
        return true;
    }
    if (k == "curse") {
        curseBubble(cr, cx, cy, r);
        return true;
    }
    if (k == "bomb") {
        bombBubble(cr, cx, cy, r);
        return true;
    }
    if (k == "powerclear") {
        powerClearBubble(cr, cx, cy, r);
        return true;
    }
    if (k == "coin") {
        coinFrames(cr, cx, cy, r, p);
        return true;
    }
    if (k == "diamond") {
        diamondFrames(cr, cx, cy, r, p);
        return true;
    }
    if (k == "pandora") {
        pandoraFrames(cr, cx, cy, r, p);
        return true;
    }
    // Paints just the arcs and leaves the rest of the frame transparent, so it can lie over
    // another picture.
    if (k == "thunder_overlay") {
        arcsAround(cr, f, cx, cy, r, parseColor("#ffee58"), 4);
        return true;
    }
    if (k == "power_halo") {
        Rgb c = parseColor(p.str("color", "#18ffff"));
        glow(cr, cx, cy, r, c, p.num("alpha", 0.6));
        // With no rays requested only the glow is drawn; the test also keeps n from being zero in
        // the division below.
        if (p.integer("rays", 0) > 0) {
            int n = p.integer("rays", 0);
            for (int i = 0; i < n; ++i) {
                double a = i * 2 * M_PI / n;
                cairo_move_to(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55);
                cairo_line_to(cr, cx + std::cos(a) * r * 0.95, cy + std::sin(a) * r * 0.95);
            }
            setColor(cr, lighter(c, 0.6), 0.8);
            cairo_set_line_width(cr, 1.6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
        return true;
    }
    if (k == "power_arcs") {
        arcsAround(cr, f, cx, cy, r, parseColor(p.str("color", "#18ffff")), p.integer("count", 3));
        return true;
    }
    if (k == "shield") {
        cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
        // The middle is almost clear and the rim nearly opaque, so the bubble underneath stays
        // recognisable.
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r);
        addStop(g, 0, parseColor("#b3e5fc"), 0.05);
        addStop(g, 0.8, parseColor("#4fc3f7"), 0.35);
        addStop(g, 1, parseColor("#e1f5fe"), 0.9);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        for (int i = 0; i < 6; ++i) {
            // Six hexagons stand 60 degrees apart and reach out to 0.84 r, inside the rim.
            polygonPath(cr, cx + std::cos(i * M_PI / 3) * r * 0.62, cy + std::sin(i * M_PI / 3) * r * 0.62,
                        r * 0.22, 6, 30);
        }
        setColor(cr, {1, 1, 1}, 0.35);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, r - 1.2, 0, 2 * M_PI);
        setColor(cr, parseColor("#0288d1"), 0.9);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        glossHighlight(cr, cx - r * 0.2, cy - r * 0.6, r * 0.5, r * 0.22, 0.8);
        return true;
    }
    if (k == "soft_light") {
        glow(cr, cx, cy, r, parseColor(p.str("color", "#fff59d")), p.num("alpha", 0.9));
        return true;
    }
    if (k == "sparkle") {
        Rgb c = parseColor(p.str("color", "#ffffff"));
        // Frame 1 has the plain starting angle, and every later frame adds one more spin step.
        double rot = p.num("rot", 0) + (p.integer("i", 1) - 1) * p.num("spin", 0);
        // A numbered frame twinkles between 0.4 r and r: frame 1 is about 0.99 r and frame 4 about
        // 0.44 r. Without a number the star keeps its full size.
        double s = r * (p.has("i") ? 0.7 + 0.3 * std::sin(p.integer("i", 1) * 1.3) : 1);
        glow(cr, cx, cy, s * 0.7, c, 0.6);
        starPath(cr, cx, cy, s, s * 0.16, p.integer("points", 4), -90 + rot);
        setColor(cr, c, 0.95);
        cairo_fill(cr);
        return true;
    }
    if (k == "dot") {
        // This word has to be caught before parseColor, which would turn it into white.
        if (p.str("color") == "rainbow") {
            rainbowSphere(cr, cx, cy, r, 0);
        } else {
            glossySphere(cr, cx, cy, r, parseColor(p.str("color", "#ffffff")), 1.2);
        }
        return true;
    }
    if (k == "bounce_glow") {
        // Higher levels look stronger: the alpha rises from 0.65 at level 1 to 0.95 at level 4,
        // and the ring from 2.0 to 3.2 units wide. Levels outside 1 to 3 share the last colour.
        int level = p.integer("level", 1);
        Rgb c = level == 1   ? parseColor("#fff176")
                : level == 2 ? parseColor("#ffb74d")
                : level == 3 ? parseColor("#ff80ab")
                             : parseColor("#b388ff");
        glow(cr, cx, cy, r, c, 0.55 + 0.1 * level);
        if (level >= 3) {
            int n = level == 4 ? 12 : 8;
            for (int i = 0; i < n; ++i) {
                double a = i * 2 * M_PI / n;
                cairo_move_to(cr, cx, cy);
                // Each ray is a pie slice 0.16 radian wide, about 9 degrees.
                cairo_arc(cr, cx, cy, r * 0.98, a - 0.08, a + 0.08);
                cairo_close_path(cr);
            }
            // Zero saturation at full value is white, so level 4 has white rays whatever its glow
            // colour.
            setColor(cr, level == 4 ? hsv(0, 0, 1) : lighter(c, 0.5), 0.45);
            cairo_fill(cr);
        }
        cairo_arc(cr, cx, cy, r * 0.66, 0, 2 * M_PI);
        setColor(cr, lighter(c, 0.5), 0.9);
        cairo_set_line_width(cr, 1.6 + 0.4 * level);
        cairo_stroke(cr);
        return true;
    }
    if (k == "pig") {
        // The face is shrunk and lowered to fit the crown: its tip is 1.22 face radii up, and 1.22
        // * 0.88 - 0.08 is about 0.99, just inside r.
        pigFace(cr, cx, cy + r * 0.08, r * 0.88, p.str("kind", "normal"), p.str("face", "normal"));
        return true;
    }
    if (k == "bumper_empty") {
        cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
        double dash[] = {3, 3};
        // The dash pattern would carry over to later strokes; the restore in drawRecipe ends it.
        cairo_set_dash(cr, dash, 2, 0);
        setColor(cr, {1, 1, 1}, 0.5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        return true;
    }
    if (k == "bucket_back") {
        bucketBack(cr, w, h, p.integer("value", 100));
        return true;
    }
    if (k == "bucket_front") {
        bucketFront(cr, w, h, p.integer("value", 100));
        return true;
    }
    if (k == "bucket_glow") {
        // The light grows with each frame. With n = 4, the first has its top at about 0.46 h, and
        // the last at 0.05 h with the top spread from 0.15 w to 0.85 w.
        double t = p.integer("i", 1) / std::max(1.0, p.num("n", 4));
        cairo_move_to(cr, w * 0.12, h);
        cairo_line_to(cr, w * (0.3 - 0.15 * t), h * (0.6 - 0.55 * t));
        cairo_line_to(cr, w * (0.7 + 0.15 * t), h * (0.6 - 0.55 * t));
        cairo_line_to(cr, w * 0.88, h);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, h, 0, 0);
        addStop(g, 0, parseColor("#fff59d"), 0.95);
        addStop(g, 1, parseColor("#fff59d"), 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        Rng rng(f.name);
        for (int i = 0; i < 5; ++i) {
            // The sparkles climb with t. In the last frame they lie between 0.1 h and 0.6 h from
            // the top.
            double x = rng.range(w * 0.25, w * 0.75), y = h * (1 - t * rng.range(0.4, 0.9));
            starPath(cr, x, y, 3.5, 1.2, 4, -90);
            setColor(cr, {1, 1, 1}, 0.9);
            cairo_fill(cr);
        }
        return true;
    }
    if (k == "cannon_base") {
        cannonBase(cr, w, h);
        return true;
    }
    if (k == "cannon_barrel") {
        cannonBarrel(cr, w, h, false);
        return true;
    }
    if (k == "cannon_front") {
        cannonBarrel(cr, w, h, true);
        return true;
    }
    if (k == "cannon_hub") {
        cannonHub(cr, w, h);
        return true;
    }
    if (k == "drum") {
        drumSprite(cr, w, h);
        return true;
    }
    if (k == "drum_tap") {
        burstStar(cr, cx, cy, r, parseColor("#ffeb3b"));
        drawText(cr, "咚", cx, cy, {r * 0.7, parseColor("#d84315"), 1, {1, 1, 1}, true, 0, false});
        return true;
    }
    if (k == "ring") {
        Rgb c = parseColor(p.str("color", "#ffffff"));
        // Two strokes on one circle, a wide faint one and a thin bright one, give a glowing line.
        // The wide one ends at 0.98 r, so it is not cut off by the frame.
        cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * M_PI);
        setColor(cr, c, 0.35);
        cairo_set_line_width(cr, r * 0.16);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * M_PI);
        setColor(cr, c, 0.95);
        cairo_set_line_width(cr, r * 0.05);
        cairo_stroke(cr);
        return true;
    }
    if (k == "smoke") {
        Rng rng(f.name);
        Rgb c = parseColor(p.str("color", "#9c27b0"));
        for (int i = 0; i < 9; ++i) {
            // The puffs are evenly spaced by angle and vary in distance and size, so they overlap
            // into a ragged ring that the lighter glow then fills.
            double a = i * 2 * M_PI / 9, d = r * rng.range(0.35, 0.55);
            glow(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, r * rng.range(0.35, 0.5), c, 0.7);
        }
        glow(cr, cx, cy, r * 0.55, lighter(c, 0.5), 0.8);
        for (int i = 0; i < 6; ++i) {
            double a = rng.range(0, 2 * M_PI), d = r * rng.range(0.55, 0.9);
            starPath(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, 3.5, 1.2, 4, -90);
            setColor(cr, lighter(c, 0.7));
            cairo_fill(cr);
        }
        return true;
    }
    if (k == "bolt_line") {
        // A horizontal flash starting near the left edge, so that a row can be swept from the hit bubble.
        Rng rng(f.name);
        // The flash starts 5.75% in from the left edge. To put that point on a given spot, the
        // frame needs a horizontal anchor of 0.0575, not its centre.
        double x0 = w * 0.0575, y = cy;
        glow(cr, x0, y, h * 0.5, parseColor("#fff59d"), 0.9);
        cairo_rectangle(cr, x0, y - h * 0.3, w - x0, h * 0.6);
        cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, w, 0);
        addStop(g, 0, parseColor("#fff9c4"), 0.55);
        addStop(g, 1, parseColor("#fff9c4"), 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        for (int s = 0; s < 2; ++s) {
            // Both bolts share the start but draw different bends and end heights from one
            // generator; the second is thinner.
            zap(cr, rng, x0, y, w - 4, y + rng.range(-h * 0.2, h * 0.2), 28, h * 0.22, parseColor("#ffd600"),
                s == 0 ? 2.2 : 1.2);
        }
        return true;
    }
    if (k == "orb") {
        Rgb c = parseColor(p.str("color", "#18ffff"));
        glow(cr, cx, cy, r, c, 0.7);
        cairo_arc(cr, cx, cy, r * 0.6, 0, 2 * M_PI);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r * 0.6);
        addStop(g, 0, {1, 1, 1}, 0.95);
        // The "core" parameter sets how solid the orb is at 70% of its body; the white centre and
        // faint edge are fixed.
        addStop(g, 0.7, lighter(c, 0.3), p.num("core", 0.6));
        addStop(g, 1, c, 0.2);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        return true;
    }
    if (k == "zap_up") {
        Rng rng(f.name);
        // The bolt leaves the bottom centre and ends near the top, up to a fifth of the width to
        // either side.
        zap(cr, rng, cx, h - 2, cx + rng.range(-w * 0.2, w * 0.2), 3, 14, w * 0.3,
            parseColor(p.str("color", "#18ffff")), 1.6);
        return true;
    }
    return false;
}

} // namespace art
