/*
 * Draws a pig, a bird and a set of named pictograms as cairo vector shapes. Lengths are almost all
 * multiples of the radius or size passed in, so one drawing serves many sizes. The usual pattern
 * is to build a path and then hand it to a helper that paints and clears it; a path needed twice
 * is copied or built again. Shapes are painted from back to front, so later ones hide the joints
 * of earlier ones. Angles are in radians and y grows downwards, so negative y offsets lie above
 * the centre and an arc from pi to two pi is an upper half.
 */
#include "Icons.h"

#include <cmath>

namespace art {

namespace {

// Paints the current path and clears it. The fill keeps the path so that the stroke can follow the
// same edge, and half of the line width lies over the fill.
void outlined(cairo_t* cr, Rgb fill, Rgb line, double width) {
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, line);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Strokes and clears the current path. Round caps reach half the width beyond the ends of an open
// line, and the cap, join and width stay set in the context afterwards.
void strokeRound(cairo_t* cr, Rgb c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// White pictogram with a dark outline, readable on any button colour.
void whiteWithOutline(cairo_t* cr, double s) {
    // Stroking clears the path, so a copy is kept for the fill. The caller's path may have several
    // parts; they are outlined together and then filled together.
    cairo_path_t* path = cairo_copy_path(cr);
    setColor(cr, {0.15, 0.1, 0.1}, 0.55);
    cairo_set_line_width(cr, s * 0.22);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The white fill comes second and hides the inner half of the dark stroke. Of the width s *
    // 0.22, a rim of s * 0.11 stays visible outside the shape.
    cairo_append_path(cr, path);
    setColor(cr, {1, 1, 1});
    cairo_fill(cr);
    cairo_path_destroy(path);
}

// Only adds a triangle to the path; the caller paints it. The tip lies at distance s in the
// direction of angle, and the back corners are turned 2.3 radians to either side. For angle 0 and
// s 10 the tip is at x + 10 and the corners at about x - 6.7, y ± 7.5.
void arrowHead(cairo_t* cr, double x, double y, double angle, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + std::cos(angle) * s, y + std::sin(angle) * s);
    cairo_line_to(cr, x + std::cos(angle + 2.3) * s, y + std::sin(angle + 2.3) * s);
    cairo_line_to(cr, x + std::cos(angle - 2.3) * s, y + std::sin(angle - 2.3) * s);
    cairo_close_path(cr);
}

void gearPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    int teeth = 8;
    // Each tooth takes four of the 32 points, 11.25 degrees apart: two on the outer radius for its
    // top, then two at 0.74 of it for the gap.
    for (int i = 0; i < teeth * 4; ++i) {
        double a = i * 2 * M_PI / (teeth * 4);
        double r = (i % 4 < 2) ? s : s * 0.74;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    // The hole is a part of its own, so no line joins it to the teeth. It runs against the
    // direction of the outer edge, which keeps it open under the winding rule as well as under
    // even-odd.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, s * 0.32, 2 * M_PI, 0);
    cairo_close_path(cr);
}

} // namespace

// The moods with a face of their own are happy, sleepy and sad; any other text gives open eyes and
// a smile. The head has a radius of 0.92 r, but the ears reach 1.05 r above the centre, so the
// picture needs more room than r.
void drawPigMascot(cairo_t* cr, double cx, double cy, double r, const std::string& mood) {
    Rgb skin = parseColor("#f8a5c2"), line = darker(skin, 0.55);
    // The ears come first so that the head covers their inner ends. Here and below, s is -1 or 1
    // and mirrors a part to the other side.
    for (int s : {-1, 1}) {
        cairo_move_to(cr, cx + s * r * 0.3, cy - r * 0.78);
        cairo_line_to(cr, cx + s * r * 0.92, cy - r * 1.05);
        cairo_line_to(cr, cx + s * r * 0.86, cy - r * 0.3);
        cairo_close_path(cr);
        fillGlossy(cr, darker(skin, 0.08), r * 0.05, line, 0, cy - r, 0, cy - r * 0.3);
    }
    glossySphere(cr, cx, cy, r * 0.92, skin, r * 0.05);
    for (int s : {-1, 1}) {
        glow(cr, cx + s * r * 0.56, cy + r * 0.22, r * 0.2, parseColor("#ff5c8a"), 0.55);
    }
    double ey = cy - r * 0.16;
    for (int s : {-1, 1}) {
        double x = cx + s * r * 0.34;
        if (mood == "happy") {
            // The arc passes through 1.5 pi, the top of the circle, which gives an eye squeezed
            // shut in an upward bow.
            cairo_arc(cr, x, ey + r * 0.05, r * 0.12, M_PI * 1.1, M_PI * 1.9);
            strokeRound(cr, parseColor("#3b2314"), r * 0.07);
        } else if (mood == "sleepy") {
            cairo_move_to(cr, x - r * 0.12, ey);
            cairo_line_to(cr, x + r * 0.12, ey);
            strokeRound(cr, parseColor("#3b2314"), r * 0.06);
        } else {
            // Sad shares these open eyes with the default mood. The small white dot sits up and to
            // the left of the pupil on both sides, since it is not mirrored.
            cairo_arc(cr, x, ey, r * 0.12, 0, 2 * M_PI);
            setColor(cr, parseColor("#3b2314"));
            cairo_fill(cr);
            cairo_arc(cr, x - r * 0.04, ey - r * 0.05, r * 0.045, 0, 2 * M_PI);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
        }
    }
    double sy = cy + r * 0.2;
    // An ellipse is made as a unit circle under a stretched scale. The scale is undone before
    // painting because it would stretch the outline as well; the path keeps its shape.
    cairo_save(cr);
    cairo_translate(cr, cx, sy);
    cairo_scale(cr, r * 0.36, r * 0.25);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    fillGlossy(cr, darker(skin, 0.12), r * 0.04, line, 0, sy - r * 0.25, 0, sy + r * 0.25);
    for (int s : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + s * r * 0.13, sy);
        cairo_scale(cr, r * 0.06, r * 0.09);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setColor(cr, darker(skin, 0.6));
        cairo_fill(cr);
    }
    if (mood == "sad") {
        // An upper arc around a point further down makes the corners of the mouth hang.
        cairo_arc(cr, cx, cy + r * 0.66, r * 0.16, M_PI * 1.2, M_PI * 1.8);
        strokeRound(cr, parseColor("#7b1f2b"), r * 0.06);
        dropPath(cr, cx + r * 0.42, cy + r * 0.08, r * 0.12);
        setColor(cr, parseColor("#4fc3f7"));
        cairo_fill(cr);
    } else if (mood == "happy") {
        // The arc runs backwards from pi to 0 through the bottom of the circle, so closing it
        // gives a half disc with a flat top, an open laughing mouth.
        cairo_move_to(cr, cx - r * 0.2, cy + r * 0.45);
        cairo_arc_negative(cr, cx, cy + r * 0.45, r * 0.2, M_PI, 0);
        cairo_close_path(cr);
        setColor(cr, parseColor("#7b1f2b"));
        cairo_fill(cr);
    } else {
        // From 0.2 pi to 0.8 pi the arc passes through the bottom, which makes a smile. Sleepy
        // uses it too.
        cairo_arc(cr, cx, cy + r * 0.46, r * 0.16, M_PI * 0.2, M_PI * 0.8);
        strokeRound(cr, parseColor("#7b1f2b"), r * 0.06);
    }
    // The letters are centred up to 1.15 r to the right and 1.25 r above the centre, outside the
    // head, so a sleepy pig needs extra space at the top right.
    if (mood == "sleepy") {
        drawText(cr, "z", cx + r * 0.9, cy - r * 0.9,
                 {r * 0.35, {1, 1, 1}, r * 0.04, parseColor("#5c6bc0"), true, 0, false});
        drawText(cr, "Z", cx + r * 1.15, cy - r * 1.25,
                 {r * 0.45, {1, 1, 1}, r * 0.04, parseColor("#5c6bc0"), true, 0, false});
    }
}

// The bird faces right unless flip is set. Cheer and fly raise the wing, sign adds a target board,
// and any other pose shows the plain bird with its wing down.
void drawBird(cairo_t* cr, double cx, double cy, double s, const std::string& pose, bool flip) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (flip) {
        // Mirrors everything drawn after it around cx, the sign included. The restore at the end
        // undoes it together with the shift.
        cairo_scale(cr, -1, 1);
    }
    Rgb body = parseColor("#4fc3f7"), line = parseColor("#01579b");
    // Tail.
    cairo_move_to(cr, -s * 0.7, s * 0.1);
    cairo_line_to(cr, -s * 1.15, -s * 0.15);
    cairo_line_to(cr, -s * 1.05, s * 0.3);
    cairo_close_path(cr);
    fillGlossy(cr, parseColor("#0288d1"), s * 0.05, line, 0, -s * 0.2, 0, s * 0.3);
    // Squeezing the circle to 0.88 gives a body 0.78 s wide and about 0.69 s high from its centre.
    // It covers the root of the tail, which starts at -0.7 s.
    cairo_save(cr);
    cairo_scale(cr, 1, 0.88);
    cairo_arc(cr, 0, 0, s * 0.78, 0, 2 * M_PI);
    cairo_restore(cr);
    fillGlossy(cr, body, s * 0.06, line, 0, -s * 0.7, 0, s * 0.7);
    cairo_save(cr);
    cairo_translate(cr, s * 0.12, s * 0.25);
    cairo_scale(cr, s * 0.45, s * 0.36);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, parseColor("#fff8e1"));
    cairo_fill(cr);
    // Wing: up when cheering, down otherwise.
    bool up = pose == "cheer" || pose == "fly";
    cairo_move_to(cr, -s * 0.25, -s * 0.05);
    if (up) {
        // Both control points lie far above the shoulder, so the wing bulges upwards; in the other
        // branch they lie below it.
        cairo_curve_to(cr, -s * 0.6, -s * 0.9, -s * 0.1, -s * 1.05, s * 0.15, -s * 0.3);
    } else {
        cairo_curve_to(cr, -s * 0.7, s * 0.3, -s * 0.3, s * 0.6, s * 0.1, s * 0.2);
    }
    cairo_close_path(cr);
    fillGlossy(cr, parseColor("#29b6f6"), s * 0.05, line, 0, -s, 0, s * 0.5);
    // Crest.
    for (int k = 0; k < 3; ++k) {
        // Three tufts stand 0.1 s apart. Their control points move by 0.12 s each time, so the
        // tufts further forward lean a little more.
        cairo_move_to(cr, s * 0.1 + k * s * 0.1, -s * 0.62);
        cairo_curve_to(cr, s * 0.0 + k * s * 0.12, -s * 0.95, s * 0.2 + k * s * 0.12, -s * 0.95,
                       s * 0.2 + k * s * 0.1, -s * 0.6);
        setColor(cr, parseColor("#ff7043"));
        cairo_fill(cr);
    }
    cairo_arc(cr, s * 0.35, -s * 0.2, s * 0.13, 0, 2 * M_PI);
    setColor(cr, {1, 1, 1});
    cairo_fill(cr);
    cairo_arc(cr, s * 0.38, -s * 0.2, s * 0.07, 0, 2 * M_PI);
    setColor(cr, parseColor("#212121"));
    cairo_fill(cr);
    cairo_move_to(cr, s * 0.6, -s * 0.12);
    cairo_line_to(cr, s * 0.98, s * 0.0);
    cairo_line_to(cr, s * 0.6, s * 0.12);
    cairo_close_path(cr);
    fillGlossy(cr, parseColor("#ffb300"), s * 0.04, parseColor("#e65100"), 0, -s * 0.1, 0, s * 0.1);
    if (pose == "sign") {
        // Holding a little target sign.
        cairo_move_to(cr, s * 0.55, s * 0.3);
        // The stick is drawn before the board, which hides its upper end. The rings of the board
        // then go from large to small, since each is a full disc on top of the last.
        cairo_line_to(cr, s * 0.9, s * 0.85);
        strokeRound(cr, parseColor("#6d4c41"), s * 0.08);
        cairo_arc(cr, s * 0.62, s * 0.35, s * 0.32, 0, 2 * M_PI);
        outlined(cr, {1, 1, 1}, parseColor("#c62828"), s * 0.05);
        cairo_arc(cr, s * 0.62, s * 0.35, s * 0.2, 0, 2 * M_PI);
        setColor(cr, parseColor("#e53935"));
        cairo_fill(cr);
        cairo_arc(cr, s * 0.62, s * 0.35, s * 0.08, 0, 2 * M_PI);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Draws the named icon around (cx, cy), with s as roughly half its size. Names must match exactly.
// An unknown name returns false without painting anything, though the current path is cleared by
// then. Colours and line settings are left changed for most icons.
bool drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s) {
    // A path left over from the caller would otherwise be painted along with the first shape.
    cairo_new_path(cr);
    if (name == "replay") {
        // The arc runs from -63 to 261 degrees and leaves a gap of 36 degrees near the top. It is
        // built twice because stroking clears it; white at 0.24 s over dark at 0.42 s leaves a rim
        // of 0.09 s on each side.
        cairo_arc(cr, cx, cy, s * 0.62, -M_PI * 0.35, M_PI * 1.45);
        strokeRound(cr, {0.15, 0.1, 0.1}, s * 0.42);
        cairo_arc(cr, cx, cy, s * 0.62, -M_PI * 0.35, M_PI * 1.45);
        strokeRound(cr, {1, 1, 1}, s * 0.24);
        // The arrow head sits on the start of the arc, moved slightly to the right, and covers
        // that round end.
        arrowHead(cr, cx + s * 0.62 * std::cos(-M_PI * 0.35) + s * 0.05,
                  cy + s * 0.62 * std::sin(-M_PI * 0.35), M_PI * 0.2, s * 0.42);
        whiteWithOutline(cr, s);
    } else if (name == "home") {
        // One closed outline goes from the ridge down the right side, around the door notch and
        // back up. The door is simply left out of the shape, so the background shows through it.
        cairo_move_to(cr, cx, cy - s * 0.85);
        cairo_line_to(cr, cx + s * 0.9, cy - s * 0.05);
        cairo_line_to(cr, cx + s * 0.62, cy - s * 0.05);
        cairo_line_to(cr, cx + s * 0.62, cy + s * 0.8);
        cairo_line_to(cr, cx + s * 0.18, cy + s * 0.8);
        cairo_line_to(cr, cx + s * 0.18, cy + s * 0.3);
        cairo_line_to(cr, cx - s * 0.18, cy + s * 0.3);
        cairo_line_to(cr, cx - s * 0.18, cy + s * 0.8);
        cairo_line_to(cr, cx - s * 0.62, cy + s * 0.8);
        cairo_line_to(cr, cx - s * 0.62, cy - s * 0.05);
        cairo_line_to(cr, cx - s * 0.9, cy - s * 0.05);
        cairo_close_path(cr);
        whiteWithOutline(cr, s);
    } else if (name == "list") {
        // Squares of 0.7 s placed 0.86 s apart leave gaps of 0.16 s and span -0.78 s to 0.78 s, so
        // the group is centred.
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                roundRectPath(cr, cx - s * 0.78 + col * s * 0.86, cy - s * 0.78 + row * s * 0.86, s * 0.7,
                              s * 0.7, s * 0.16);
            }
        }
        whiteWithOutline(cr, s);
    } else if (name == "play" || name == "next") {
        // Play and next share this triangle. It reaches further right than left, which balances
        // its heavy left edge.
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.75);
        cairo_line_to(cr, cx + s * 0.75, cy);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.75);
        cairo_close_path(cr);
        whiteWithOutline(cr, s);
    } else if (name == "pause") {
        // The bars cover -0.55 s to -0.17 s and 0.17 s to 0.55 s, the same distance from the
        // centre.
        roundRectPath(cr, cx - s * 0.55, cy - s * 0.65, s * 0.38, s * 1.3, s * 0.12);
        roundRectPath(cr, cx + s * 0.17, cy - s * 0.65, s * 0.38, s * 1.3, s * 0.12);
        whiteWithOutline(cr, s);
    } else if (name == "gear") {
        gearPath(cr, cx, cy, s * 0.85);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        whiteWithOutline(cr, s);
        // The fill rule stays in the context, so it is put back to winding; later shapes with
        // overlapping parts would otherwise get holes.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    } else if (name == "close") {
        // Both strokes of the cross are in one path, so the dark pass is complete before the white
        // one starts. Painting them one by one would draw a dark edge across the middle.
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.5);
        cairo_line_to(cr, cx + s * 0.5, cy + s * 0.5);
        cairo_move_to(cr, cx + s * 0.5, cy - s * 0.5);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.5);
        cairo_path_t* p = cairo_copy_path(cr);
        strokeRound(cr, {0.3, 0.05, 0.05}, s * 0.5);
        cairo_append_path(cr, p);
        strokeRound(cr, {1, 1, 1}, s * 0.3);
        cairo_path_destroy(p);
    } else if (name == "tick") {
        // Works like the cross: the wide dark line goes under the narrow bright one, which leaves
        // a rim of (0.45 - 0.25) / 2 = 0.1 s.
        cairo_move_to(cr, cx - s * 0.6, cy);
        cairo_line_to(cr, cx - s * 0.15, cy + s * 0.5);
        cairo_line_to(cr, cx + s * 0.65, cy - s * 0.55);
        cairo_path_t* p = cairo_copy_path(cr);
        strokeRound(cr, parseColor("#1b5e20"), s * 0.45);
        cairo_append_path(cr, p);
        strokeRound(cr, parseColor("#76ff03"), s * 0.25);
        cairo_path_destroy(p);
    } else if (name == "exit") {
        roundRectPath(cr, cx - s * 0.6, cy - s * 0.8, s * 0.85, s * 1.6, s * 0.1);
        whiteWithOutline(cr, s);
        // The red arrow is painted after the door, so it stays visible where it leaves through the
        // right edge. The shaft ends inside the arrow head.
        cairo_move_to(cr, cx - s * 0.1, cy);
        cairo_line_to(cr, cx + s * 0.55, cy);
        strokeRound(cr, parseColor("#c62828"), s * 0.22);
        arrowHead(cr, cx + s * 0.6, cy, 0, s * 0.35);
        setColor(cr, parseColor("#c62828"));
        cairo_fill(cr);
        cairo_arc(cr, cx - s * 0.05, cy + s * 0.05, s * 0.08, 0, 2 * M_PI);
        setColor(cr, parseColor("#8d6e63"));
        cairo_fill(cr);
    } else if (name == "shop") {
        // The handle goes first. Its ends at -0.3 s lie below the top of the bag at -0.4 s, so the
        // bag hides them.
        cairo_move_to(cr, cx - s * 0.3, cy - s * 0.3);
        cairo_curve_to(cr, cx - s * 0.3, cy - s * 0.95, cx + s * 0.3, cy - s * 0.95, cx + s * 0.3,
                       cy - s * 0.3);
        strokeRound(cr, {0.15, 0.1, 0.1}, s * 0.26);
        cairo_move_to(cr, cx - s * 0.3, cy - s * 0.3);
        cairo_curve_to(cr, cx - s * 0.3, cy - s * 0.95, cx + s * 0.3, cy - s * 0.95, cx + s * 0.3,
                       cy - s * 0.3);
        strokeRound(cr, {1, 1, 1}, s * 0.13);
        cairo_move_to(cr, cx - s * 0.72, cy - s * 0.4);
        cairo_line_to(cr, cx + s * 0.72, cy - s * 0.4);
        cairo_line_to(cr, cx + s * 0.6, cy + s * 0.85);
        cairo_line_to(cr, cx - s * 0.6, cy + s * 0.85);
        cairo_close_path(cr);
        whiteWithOutline(cr, s);
        starPath(cr, cx, cy + s * 0.25, s * 0.32, s * 0.14, 5);
        setColor(cr, parseColor("#ff7043"));
        cairo_fill(cr);
    } else if (name == "swap") {
        for (int k = 0; k < 2; ++k) {
            // Each half turn is shortened by 0.35 radians at both ends, so the arcs run from 0.35
            // to 2.79 and from 3.49 to 5.93 with gaps between them.
            double a0 = k * M_PI + 0.35, a1 = a0 + M_PI - 0.7;
            cairo_arc(cr, cx, cy, s * 0.6, a0, a1);
            strokeRound(cr, {0.15, 0.1, 0.1}, s * 0.36);
            cairo_arc(cr, cx, cy, s * 0.6, a0, a1);
            strokeRound(cr, {1, 1, 1}, s * 0.2);
            // A quarter turn added to the end angle gives the direction of travel along the arc,
            // so both arrows chase each other the same way round.
            arrowHead(cr, cx + s * 0.6 * std::cos(a1), cy + s * 0.6 * std::sin(a1), a1 + M_PI / 2, s * 0.36);
            whiteWithOutline(cr, s);
        }
    } else if (name == "target") {
        // Full discs of 0.9 s, 0.6 s and 0.3 s in red, white and red are laid on each other, so
        // the largest has to come first.
        for (int k = 0; k < 3; ++k) {
            cairo_arc(cr, cx, cy, s * (0.9 - k * 0.3), 0, 2 * M_PI);
            outlined(cr, k % 2 ? Rgb{1, 1, 1} : parseColor("#e53935"), parseColor("#7f0000"), s * 0.06);
        }
    } else if (name == "score") {
        starPath(cr, cx, cy + s * 0.06, s * 0.95, s * 0.45, 5);
        fillGlossy(cr, parseColor("#ffca28"), s * 0.1, parseColor("#8d5a00"), 0, cy - s, 0, cy + s);
    } else if (name == "flag") {
        cairo_move_to(cr, cx - s * 0.55, cy + s * 0.9);
        cairo_line_to(cr, cx - s * 0.55, cy - s * 0.85);
        strokeRound(cr, parseColor("#5d4037"), s * 0.18);
        // The cloth starts 0.05 s to the right of the pole's centre line and is painted over the
        // pole, so no gap shows. Its upper and lower edges bend in the same way, which makes it
        // wave.
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.85);
        cairo_curve_to(cr, cx, cy - s * 1.05, cx + s * 0.3, cy - s * 0.5, cx + s * 0.85, cy - s * 0.7);
        cairo_line_to(cr, cx + s * 0.85, cy - s * 0.05);
        cairo_curve_to(cr, cx + s * 0.3, cy + s * 0.15, cx, cy - s * 0.35, cx - s * 0.5, cy - s * 0.15);
        cairo_close_path(cr);
        fillGlossy(cr, parseColor("#43a047"), s * 0.08, parseColor("#1b5e20"), 0, cy - s, 0, cy);
    } else if (name == "lock") {
        // The shackle is an upper half circle whose ends stop level with the top of the body. The
        // body is painted afterwards and covers the round caps that reach below it.
        cairo_arc(cr, cx, cy - s * 0.2, s * 0.42, M_PI, 2 * M_PI);
        strokeRound(cr, parseColor("#37474f"), s * 0.3);
        cairo_arc(cr, cx, cy - s * 0.2, s * 0.42, M_PI, 2 * M_PI);
        strokeRound(cr, parseColor("#b0bec5"), s * 0.16);
        roundRectPath(cr, cx - s * 0.7, cy - s * 0.2, s * 1.4, s * 1.05, s * 0.2);
        fillGlossy(cr, parseColor("#ffb300"), s * 0.1, parseColor("#6d4c00"), 0, cy - s * 0.2, 0,
                   cy + s * 0.85);
        cairo_arc(cr, cx, cy + s * 0.22, s * 0.15, 0, 2 * M_PI);
        setColor(cr, parseColor("#5d4037"));
        cairo_fill(cr);
    } else if (name == "music" || name == "sound") {
        if (name == "music") {
            cairo_arc(cr, cx - s * 0.38, cy + s * 0.5, s * 0.26, 0, 2 * M_PI);
            cairo_arc(cr, cx + s * 0.5, cy + s * 0.35, s * 0.26, 0, 2 * M_PI);
            whiteWithOutline(cr, s);
            // Stem, beam and stem are one line, so its corners are rounded together. The stems
            // stand just inside the right edges of the note heads: 0.14 s against 0.12 s left of
            // the centre for the first one.
            cairo_move_to(cr, cx - s * 0.14, cy + s * 0.5);
            cairo_line_to(cr, cx - s * 0.14, cy - s * 0.7);
            cairo_line_to(cr, cx + s * 0.74, cy - s * 0.85);
            cairo_line_to(cr, cx + s * 0.74, cy + s * 0.35);
            strokeRound(cr, {1, 1, 1}, s * 0.16);
        } else {
            cairo_move_to(cr, cx - s * 0.8, cy - s * 0.3);
            cairo_line_to(cr, cx - s * 0.4, cy - s * 0.3);
            cairo_line_to(cr, cx + s * 0.1, cy - s * 0.75);
            cairo_line_to(cr, cx + s * 0.1, cy + s * 0.75);
            cairo_line_to(cr, cx - s * 0.4, cy + s * 0.3);
            cairo_line_to(cr, cx - s * 0.8, cy + s * 0.3);
            cairo_close_path(cr);
            whiteWithOutline(cr, s);
            // The sound waves are arcs of 0.35 s and 0.7 s around the mouth of the speaker, open
            // about 40 degrees up and down.
            for (int k = 1; k <= 2; ++k) {
                cairo_arc(cr, cx + s * 0.1, cy, s * 0.35 * k, -0.7, 0.7);
                strokeRound(cr, {1, 1, 1}, s * 0.12);
            }
        }
    } else if (name == "drum") {
        double rx = s * 0.75, top = cy - s * 0.3, bottom = cy + s * 0.6, ry = s * 0.25;
        cairo_move_to(cr, cx - rx, top);
        cairo_line_to(cr, cx - rx, bottom);
        // A curve with both control points at the same depth reaches three quarters of it. Here
        // 0.75 * 1.3 ry is about ry, so the bottom bulges as much as the drum head's ellipse.
        cairo_curve_to(cr, cx - rx, bottom + ry * 1.3, cx + rx, bottom + ry * 1.3, cx + rx, bottom);
        cairo_line_to(cr, cx + rx, top);
        cairo_close_path(cr);
        fillGlossy(cr, parseColor("#e53935"), s * 0.07, parseColor("#5d0000"), cx - rx, 0, cx + rx, 0);
        cairo_move_to(cr, cx - rx, top + 2);
        // Six steps of rx / 3 lead from the left edge to the right one, with odd points at the
        // bottom and even ones at the top. The small additions of 2 and 3 are fixed units and do
        // not grow with s.
        for (int k = 1; k <= 6; ++k) {
            cairo_line_to(cr, cx - rx + k * rx / 3, (k % 2) ? bottom : top + 3);
        }
        setColor(cr, parseColor("#fff3e0"));
        cairo_set_line_width(cr, s * 0.06);
        cairo_stroke(cr);
        // The drum head comes after the cord and hides its upper turns.
        cairo_save(cr);
        cairo_translate(cr, cx, top);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        fillGlossy(cr, parseColor("#fff8e1"), s * 0.07, parseColor("#5d0000"), 0, top - ry, 0, top + ry);
        for (int d : {-1, 1}) {
            cairo_move_to(cr, cx + d * s * 0.15, top - s * 0.05);
            cairo_line_to(cr, cx + d * s * 0.85, top - s * 0.75);
            strokeRound(cr, parseColor("#6d4c41"), s * 0.12);
            cairo_arc(cr, cx + d * s * 0.15, top - s * 0.05, s * 0.12, 0, 2 * M_PI);
            setColor(cr, parseColor("#ffcc80"));
            cairo_fill(cr);
        }
    } else if (name == "rainbow" || name == "bomb") {
        // The bubble the item loads into the cannon, with a sparkle to say it is special.
        if (name == "rainbow") {
            for (int i = 0; i < 12; ++i) {
                cairo_move_to(cr, cx, cy);
                // Twelve wedges of 30 degrees make the disc. Each is widened by 0.01 radians at
                // both sides, because edges that only touch would show thin smoothed seams.
                cairo_arc(cr, cx, cy, s * 0.85, i * M_PI / 6 - 0.01, (i + 1) * M_PI / 6 + 0.01);
                cairo_close_path(cr);
                setColor(cr, hsv(i * 30, 0.75, 1));
                cairo_fill(cr);
            }
            glow(cr, cx - s * 0.2, cy - s * 0.2, s * 0.7, {1, 1, 1}, 0.6);
            glossHighlight(cr, cx - s * 0.1, cy - s * 0.45, s * 0.5, s * 0.28, 0.8);
            // The outline is drawn last and covers the outer ends of the wedges.
            cairo_arc(cr, cx, cy, s * 0.85, 0, 2 * M_PI);
            setColor(cr, parseColor("#4a148c"));
            cairo_set_line_width(cr, s * 0.06);
            cairo_stroke(cr);
        } else {
            cairo_move_to(cr, cx + s * 0.45, cy - s * 0.55);
            cairo_curve_to(cr, cx + s * 0.6, cy - s * 0.95, cx + s * 0.85, cy - s * 0.7, cx + s * 0.85,
                           cy - s * 0.95);
            strokeRound(cr, parseColor("#795548"), s * 0.1);
            glossySphere(cr, cx - s * 0.05, cy + s * 0.08, s * 0.72, parseColor("#37474f"), s * 0.05);
            // The spark is centred 0.02 s above the end of the fuse, with the glow beneath the
            // star.
            glow(cr, cx + s * 0.85, cy - s * 0.97, s * 0.3, parseColor("#ff9800"), 0.9);
            starPath(cr, cx + s * 0.85, cy - s * 0.97, s * 0.26, s * 0.08, 4, -90);
            setColor(cr, parseColor("#ffeb3b"));
            cairo_fill(cr);
        }
    } else if (name == "aim" || name == "superaim") {
        // Both aims share one drawing. Superaim differs in its colour and in the badge added at
        // the end.
        Rgb c = name == "aim" ? parseColor("#e53935") : parseColor("#8e24aa");
        cairo_arc(cr, cx, cy, s * 0.62, 0, 2 * M_PI);
        setColor(cr, {1, 1, 1}, 0.9);
        cairo_fill(cr);
        for (double rr : {0.62, 0.32}) {
            cairo_arc(cr, cx, cy, s * rr, 0, 2 * M_PI);
            strokeRound(cr, c, s * 0.12);
        }
        // The four marks start inside the outer ring and run from 0.45 s to 0.95 s, so they cross
        // it at 0.62 s.
        for (int k = 0; k < 4; ++k) {
            double a = k * M_PI / 2;
            cairo_move_to(cr, cx + std::cos(a) * s * 0.45, cy + std::sin(a) * s * 0.45);
            cairo_line_to(cr, cx + std::cos(a) * s * 0.95, cy + std::sin(a) * s * 0.95);
            strokeRound(cr, c, s * 0.12);
        }
        cairo_arc(cr, cx, cy, s * 0.1, 0, 2 * M_PI);
        setColor(cr, c);
        cairo_fill(cr);
        if (name == "superaim") {
            roundRectPath(cr, cx + s * 0.2, cy + s * 0.45, s * 0.8, s * 0.5, s * 0.2);
            fillGlossy(cr, parseColor("#ffca28"), s * 0.05, parseColor("#6d4c00"), 0, cy + s * 0.45, 0,
                       cy + s);
            drawText(cr, "×3", cx + s * 0.6, cy + s * 0.7,
                     {s * 0.38, parseColor("#6a1b9a"), 0, {}, true, 0, false});
        }
    } else if (name == "advanceaim") {
        // A dotted line bouncing off a wall.
        cairo_rectangle(cr, cx + s * 0.7, cy - s * 0.95, s * 0.2, s * 1.9);
        fillGlossy(cr, parseColor("#8d6e63"), s * 0.04, parseColor("#3e2723"), 0, 0, 0, 1);
        // Corner points of the path in multiples of s: from the lower left to the wall, whose face
        // is at 0.7, and back to the upper left.
        double pts[][2] = {{-0.8, 0.85}, {0.68, -0.05}, {-0.5, -0.85}};
        for (int seg = 0; seg < 2; ++seg) {
            for (int k = 0; k <= 4; ++k) {
                // Five dots are spread evenly over each leg. For the third dot of the first leg t
                // is 0.5, which puts it at (-0.06, 0.4). The dot at the wall is drawn by both
                // legs, so the colour of the second one shows there.
                double t = k / 4.0;
                double x = pts[seg][0] + (pts[seg + 1][0] - pts[seg][0]) * t;
                double y = pts[seg][1] + (pts[seg + 1][1] - pts[seg][1]) * t;
                cairo_arc(cr, cx + x * s, cy + y * s, s * 0.11, 0, 2 * M_PI);
                setColor(cr, seg == 0 ? parseColor("#29b6f6") : parseColor("#ffee58"));
                cairo_fill_preserve(cr);
                setColor(cr, parseColor("#01579b"));
                cairo_set_line_width(cr, s * 0.03);
                cairo_stroke(cr);
            }
        }
    } else if (name == "extra") {
        for (int k = 0; k < 3; ++k) {
            // The balls stand 120 degrees apart, starting at the top, and the lower two overlap
            // the first. The whole group is raised by 0.1 s to leave room for the text.
            double a = -M_PI / 2 + k * 2 * M_PI / 3;
            glossySphere(cr, cx + std::cos(a) * s * 0.38, cy - s * 0.1 + std::sin(a) * s * 0.38, s * 0.36,
                         k == 0   ? parseColor("#ef3b3b")
                         : k == 1 ? parseColor("#2f8cf0")
                                  : parseColor("#3cc13c"),
                         s * 0.04);
        }
        drawText(cr, "+10", cx + s * 0.35, cy + s * 0.62,
                 {s * 0.5, {1, 1, 1}, s * 0.08, parseColor("#1b5e20"), true, 0, false});
    } else if (name == "bless") {
        // Reuses the cheering bird at 0.8 of the size, which leaves the upper left corner for the
        // sparkle.
        drawBird(cr, cx, cy + s * 0.05, s * 0.8, "cheer");
        starPath(cr, cx - s * 0.7, cy - s * 0.7, s * 0.25, s * 0.08, 4, -90);
        setColor(cr, parseColor("#ffee58"));
        cairo_fill(cr);
    } else if (name == "capsule") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -0.6);
        roundRectPath(cr, -s * 0.85, -s * 0.38, s * 1.7, s * 0.76, s * 0.38);
        // Clipping uses up the path and limits what follows to the capsule, so the two halves can
        // be plain rectangles that meet at the middle.
        cairo_clip(cr);
        cairo_rectangle(cr, -s, -s, s, 2 * s);
        fillGlossy(cr, parseColor("#ef5350"), 0, {}, 0, -s * 0.4, 0, s * 0.4);
        cairo_rectangle(cr, 0, -s, s, 2 * s);
        fillGlossy(cr, parseColor("#fafafa"), 0, {}, 0, -s * 0.4, 0, s * 0.4);
        // The grains sit at 0.2 s, 0.42 s and 0.64 s, all in the pale right half, and alternate
        // above and below the middle.
        for (int k = 0; k < 3; ++k) {
            cairo_arc(cr, s * (0.2 + k * 0.22), (k % 2 ? 0.12 : -0.1) * s, s * 0.1, 0, 2 * M_PI);
            setColor(cr, hsv(k * 120 + 200, 0.7, 1));
            cairo_fill(cr);
        }
        glossHighlight(cr, 0, -s * 0.18, s * 0.7, s * 0.12, 0.8);
        // The clip would cut off the outer half of the outline, so it is lifted and the shape is
        // built again. This also lifts a clip set by the caller, but the restore below brings that
        // one back.
        cairo_reset_clip(cr);
        roundRectPath(cr, -s * 0.85, -s * 0.38, s * 1.7, s * 0.76, s * 0.38);
        setColor(cr, parseColor("#5d1010"));
        cairo_set_line_width(cr, s * 0.07);
        cairo_stroke(cr);
        cairo_restore(cr);
        // Drawn after the restore, so the text stands upright beside the tilted capsule.
        drawText(cr, "+8", cx + s * 0.5, cy + s * 0.65,
                 {s * 0.45, {1, 1, 1}, s * 0.08, parseColor("#b71c1c"), true, 0, false});
    } else if (name == "gift") {
        roundRectPath(cr, cx - s * 0.75, cy - s * 0.2, s * 1.5, s * 1.0, s * 0.1);
        fillGlossy(cr, parseColor("#ec407a"), s * 0.06, parseColor("#880e4f"), 0, cy - s * 0.2, 0,
                   cy + s * 0.8);
        // The lid is wider than the box and reaches down to -0.14 s, over the box's upper edge at
        // -0.2 s.
        roundRectPath(cr, cx - s * 0.85, cy - s * 0.5, s * 1.7, s * 0.36, s * 0.08);
        fillGlossy(cr, parseColor("#f06292"), s * 0.06, parseColor("#880e4f"), 0, cy - s * 0.5, 0,
                   cy - s * 0.14);
        // The band is 1.3 s high and runs over lid and box, from -0.5 s to 0.8 s.
        cairo_rectangle(cr, cx - s * 0.12, cy - s * 0.5, s * 0.24, s * 1.3);
        setColor(cr, parseColor("#ffd54f"));
        cairo_fill(cr);
        // Two flat ellipses tilted by half a radian in opposite directions form the bow. The
        // transform is undone before painting to keep their outline even.
        for (int d : {-1, 1}) {
            cairo_save(cr);
            cairo_translate(cr, cx + d * s * 0.25, cy - s * 0.65);
            cairo_rotate(cr, d * 0.5);
            cairo_scale(cr, s * 0.28, s * 0.15);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            fillGlossy(cr, parseColor("#ffd54f"), s * 0.05, parseColor("#8d6e00"), 0, cy - s * 0.8, 0,
                       cy - s * 0.5);
        }
    } else if (name == "hand") {
        // A pointing hand: the index finger stretched up from the left of the fist, the other
        // fingers curled as knuckles and the thumb folded across, fingertip at the top left.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // A negative angle turns the hand to the left: the middle of the fingertip's edge moves
        // from (-0.34, -1.0) to about (-0.70, -0.79) in multiples of s.
        cairo_rotate(cr, -0.4);
        Rgb skin = parseColor("#ffe0b2"), line = parseColor("#6d4c41");
        // Draws one rounded part of the hand. The outline goes first and the skin covers its inner
        // half, so 0.06 s of it stays visible, and each new part overlaps the lines of those
        // before it.
        auto blob = [&](double x, double y, double w, double h, double r) {
            roundRectPath(cr, x, y, w, h, r);
            setColor(cr, line);
            cairo_set_line_width(cr, s * 0.12);
            cairo_stroke_preserve(cr);
            setColor(cr, skin);
            cairo_fill(cr);
        };
        blob(-s * 0.5, -s * 1.0, s * 0.32, s * 1.05, s * 0.16); // index finger
        blob(-s * 0.55, -s * 0.2, s * 1.05, s * 0.95, s * 0.3); // fist
        for (int k = 0; k < 3; ++k) {                           // curled fingers
            blob(-s * 0.18 + k * s * 0.24, -s * 0.32, s * 0.26, s * 0.4, s * 0.13);
        }
        blob(-s * 0.62, s * 0.1, s * 0.62, s * 0.28, s * 0.14); // thumb
        // A patch of skin without an outline wipes away the lines inside the fist where the
        // fingers join it. It also covers part of the thumb, which is why the thumb is drawn again
        // after it.
        roundRectPath(cr, -s * 0.52, -s * 0.2, s * 1.0, s * 0.9, s * 0.28);
        setColor(cr, skin);
        cairo_fill(cr);
        blob(-s * 0.62, s * 0.1, s * 0.62, s * 0.28, s * 0.14);
        glossHighlight(cr, -s * 0.36, -s * 0.75, s * 0.08, s * 0.2, 0.7);
        cairo_restore(cr);
    } else {
        return false;
    }
    // Leaves no path behind, so the caller's next shape starts clean.
    cairo_new_path(cr);
    return true;
}

} // namespace art
