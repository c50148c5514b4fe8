// Interface recipes: buttons with their captions, panels, popups, HUD pieces and item icons.
#include "Icons.h"
#include "Paint.h"
#include "Recipes.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

// The one button family of the game: a candy body, a dark rim, a gloss band and a white caption.
void buttonBody(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb c) {
    // The dark shape starts 6% lower and runs to the full height, while the face drawn next stops
    // at 92%. With h = 100 the face ends at 92, so a dark lip shows from 92 to 100 and gives the
    // button its depth.
    roundRectPath(cr, x, y + h * 0.06, w, h * 0.94, radius);
    setColor(cr, darker(c, 0.55));
    cairo_fill(cr);
    roundRectPath(cr, x, y, w, h * 0.92, radius);
    // Gradient coordinates are absolute user-space units, so they must follow y and the face
    // height. Moving the face without them would shift the colour stops off it.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h * 0.92);
    addStop(g, 0, lighter(c, 0.35));
    addStop(g, 0.5, c);
    addStop(g, 1, darker(c, 0.12));
    cairo_set_source(cr, g);
    // The fill keeps the path so the rim stroke below can reuse it. The pattern can be released
    // straight away because the context holds its own reference to it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, darker(c, 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The gloss band covers 8% to 44% of the height, the same span as its gradient. The radius is
    // kept at 1 or more even for square-cornered bodies.
    roundRectPath(cr, x + w * 0.06, y + h * 0.08, w * 0.88, h * 0.36, std::max(1.0, radius * 0.7));
    cairo_pattern_t* gl = cairo_pattern_create_linear(0, y + h * 0.08, 0, y + h * 0.44);
    addStop(gl, 0, {1, 1, 1}, 0.6);
    addStop(gl, 1, {1, 1, 1}, 0.08);
    cairo_set_source(cr, gl);
    cairo_fill(cr);
    cairo_pattern_destroy(gl);
}

// Builds the white caption look shared by buttons, ribbons, tabs and the record seal. The outline
// is 9% of the text size but at least 1.2, so size 24 gets 2.16 and anything under about 13.3 gets
// 1.2. Its colour is a dark shade of the body colour c; bold and shadow keep their TextStyle
// defaults.
TextStyle captionStyle(double size, Rgb c, double maxWidth) {
    TextStyle t;
    t.size = size;
    t.fill = {1, 1, 1};
    t.outline = std::max(1.2, size * 0.09);
    t.outlineColor = darker(c, 0.62);
    t.maxWidth = maxWidth;
    return t;
}

// Lays out one button in one of two ways: a round one is painted here and returns early, while any
// other shape goes through buttonBody. Only "rect" gets tighter corners, so an unrecognised shape
// ends up as a pill.
void button(cairo_t* cr, const FrameSpec& f) {
    const Params& p = f.params;
    double w = f.width, h = f.height;
    Rgb c = parseColor(p.str("color", "#4caf50"));
    std::string text = p.str("text"), icon = p.str("icon"), shape = p.str("shape", "pill");
    if (shape == "round") {
        double r = std::min(w, h) / 2 - 1.5;
        double cx = w / 2, cy = h / 2;
        cairo_arc(cr, cx, cy + r * 0.06, r, 0, 2 * M_PI);
        setColor(cr, darker(c, 0.55));
        cairo_fill(cr);
        cairo_arc(cr, cx, cy - r * 0.02, r * 0.96, 0, 2 * M_PI);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
        addStop(g, 0, lighter(c, 0.35));
        addStop(g, 0.55, c);
        addStop(g, 1, darker(c, 0.12));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        setColor(cr, darker(c, 0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        glossHighlight(cr, cx, cy - r * 0.45, r * 0.65, r * 0.38, 0.6);
        // With a caption, the icon shrinks and moves up by 0.2r to leave the lower part for text,
        // which may be at most 1.5r wide so that it stays inside the circle. Without one, the icon
        // is larger and sits in the middle.
        if (!text.empty()) {
            drawIcon(cr, icon, cx, cy - r * 0.2, r * 0.45);
            drawText(cr, text, cx, cy + r * 0.5, captionStyle(r * 0.36, c, r * 1.5));
        } else {
            drawIcon(cr, icon, cx, cy, r * 0.55);
        }
        return;
    }
    double radius = shape == "rect" ? h * 0.24 : h * 0.46;
    buttonBody(cr, 2, 2, w - 4, h - 4, radius, c);
    double textSize = p.num("textsize", h * 0.44);
    // Content is centred on the face, not on the frame: the face covers only the top 92% of the
    // body, so its middle is a little above half height. For h = 64 this gives 29 instead of 32.
    double cy = 2 + (h - 4) * 0.45;
    if (!icon.empty() && !text.empty()) {
        double iconS = h * 0.26;
        // The caption may use what the icon leaves: its full width of 2 * iconS plus 24 units for
        // the gap and the side margins.
        TextStyle t = captionStyle(textSize, c, w - iconS * 2 - 24);
        // Measure by drawing nothing: approximate the text width from its glyph count.
        double tw = std::min(t.maxWidth, textSize * 1.0 * (text.size() / 3.0 + 0.2));
        // The estimate counts bytes, taking three per glyph as UTF-8 does for Chinese characters,
        // each one em wide. Take w = 200, h = 60 and a two-character text: iconS is 15.6, tw is
        // 26.4 * 2.2 = 58.08 and total is 95.28. The group then starts at x0 = 52.36, so icon and
        // text are centred as one unit.
        double total = iconS * 2 + 6 + tw;
        double x0 = w / 2 - total / 2;
        drawIcon(cr, icon, x0 + iconS, cy, iconS);
        drawText(cr, text, x0 + iconS * 2 + 6 + tw / 2, cy, t);
    } else if (!icon.empty()) {
        drawIcon(cr, icon, w / 2, cy, h * 0.3);
    } else {
        drawText(cr, text, w / 2, cy, captionStyle(textSize, c, w - 20));
    }
}

// Paints the popup background, and also serves as the first layer of settingBoard and loginBoard.
// The body begins at `top`; the strip above it stays clear for parts that stick out, such as the
// title ribbon.
void panel(cairo_t* cr, const FrameSpec& f) {
    const Params& p = f.params;
    double w = f.width, h = f.height;
    Rgb c = parseColor(p.str("color", "#fff3d6"));
    Rgb border = parseColor(p.str("border", "#f08a24"));
    double top = p.num("top", 0);
    double r = p.num("radius", 26);
    // Drop shadow, thick border, cream inside, then an inner dotted seam.
    roundRectPath(cr, 4, top + 8, w - 8, h - top - 10, r);
    // The shadow reaches down to h - 2 and the border only to h - 6, so a strip of shadow stays
    // visible below the panel.
    setColor(cr, {0, 0, 0}, 0.25);
    cairo_fill(cr);
    roundRectPath(cr, 3, top + 3, w - 6, h - top - 9, r);
    fillGlossy(cr, border, 2.4, darker(border, 0.55), 0, top, 0, h);
    // The cream area runs from top + 14 to h - 18. Against the border shape this leaves a band 11
    // wide at the top and sides and 12 at the bottom, where the dots go later.
    roundRectPath(cr, 14, top + 14, w - 28, h - top - 32, r * 0.7);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, h);
    addStop(g, 0, lighter(c, 0.4));
    addStop(g, 1, c);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, darker(border, 0.35));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    roundRectPath(cr, 20, top + 20, w - 40, h - top - 44, r * 0.6);
    double dash[] = {4, 4};
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, darker(c, 0.15), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The dash pattern is part of the context's state, so it must be cleared here. Otherwise the
    // outlines drawn after it, including those of panelExtras and the boards built on this panel,
    // would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Scattered polka dots on the border.
    Rng rng(f.name);
    // Odd dots go on the top border and even ones on the bottom, seven each, near the middle of
    // the band. As t stops at 13/14, the last dot stays short of the right corner. The sideways
    // jitter is at most 3 units.
    for (int i = 0; i < 14; ++i) {
        double t = i / 14.0;
        double x = 10 + t * (w - 20), y = (i % 2) ? top + 8.5 : h - 11.5;
        cairo_arc(cr, x + rng.range(-3, 3), y, 2.2, 0, 2 * M_PI);
        setColor(cr, lighter(border, 0.55), 0.8);
        cairo_fill(cr);
    }
    std::string title = p.str("title");
    if (!title.empty()) {
        // The default width counts title bytes, so a Chinese character adds 27 units: four of them
        // give 60 + 108 = 168, capped at 70% of the panel. The ribbon starts 4 above `top` and its
        // outline adds 1, so a titled panel needs a `top` of at least 5 to keep it inside the
        // frame.
        double rw = p.num("ribbonwidth", std::min(w * 0.7, 60 + title.size() * 9.0)), rh = 46, ry = top - 4;
        double rx = w / 2 - rw / 2;
        Rgb rc = parseColor(p.str("ribbon", "#e94b6a"));
        // The two tails are drawn before the band so that it hides their inner ends, which reach 6
        // units beneath it. The middle point at ex + s * -8 cuts the swallowtail notch, and s
        // mirrors the shape to either side.
        for (int s : {-1, 1}) {
            double ex = s < 0 ? rx - 18 : rx + rw + 18;
            cairo_move_to(cr, s < 0 ? rx + 6 : rx + rw - 6, ry + 10);
            cairo_line_to(cr, ex, ry + 12);
            cairo_line_to(cr, ex + s * -8, ry + rh * 0.5 + 6);
            cairo_line_to(cr, ex, ry + rh + 2);
            cairo_line_to(cr, s < 0 ? rx + 6 : rx + rw - 6, ry + rh);
            cairo_close_path(cr);
            fillGlossy(cr, darker(rc, 0.2), 1.6, darker(rc, 0.6), 0, ry, 0, ry + rh);
        }
        roundRectPath(cr, rx, ry, rw, rh, 10);
        fillGlossy(cr, rc, 2, darker(rc, 0.6), 0, ry, 0, ry + rh);
        // The title has a fixed size of 24 and shrinks only when it would not fit in the ribbon
        // less 10 units on each side.
        TextStyle t = captionStyle(24, rc, rw - 20);
        drawText(cr, title, w / 2, ry + rh * 0.46, t);
    }
}

// Extras some popups bake into their background: a caption, a mascot, item card slots, an icon socket.
void panelExtras(cairo_t* cr, const FrameSpec& f) {
    // Runs after panel and paints on top of it. Each extra is switched on by the presence of its
    // key, and most positions are fractions of the whole frame, including the clear strip above
    // `top`.
    const Params& p = f.params;
    double w = f.width, h = f.height;
    Rgb border = parseColor(p.str("border", "#f08a24"));
    if (p.has("text")) {
        // The braces fill TextStyle in declaration order: size, fill, outline, outline colour,
        // bold, maximum width, shadow. Reordering those fields would silently change this call and
        // the similar ones below.
        drawText(
            cr, p.str("text"), w * p.num("textx", 0.5), h * p.num("texty", 0.2),
            {p.num("textsize", 24), parseColor(p.str("textcolor", "#8a4a10")), 0, {}, true, w - 60, false});
    }
    if (p.has("mascot")) {
        // The value of the key does double duty: its presence asks for the mascot and its text is
        // passed on as the mood. The bird's pose works the same way.
        drawPigMascot(cr, w * p.num("mascotx", 0.3), h * p.num("mascoty", 0.5), p.num("mascotr", 50),
                      p.str("mascot"));
    }
    if (p.has("bird")) {
        drawBird(cr, w * p.num("birdx", 0.15), h * p.num("birdy", 0.5), p.num("birds", 40), p.str("bird"));
    }
    // With no `cards` key the count is 0 and the loop never runs, so the division by cards below
    // cannot meet a zero.
    int cards = p.integer("cards", 0);
    for (int i = 0; i < cards; ++i) {
        // The cards share the width less 12 on each side, and each gives up 8 units for the gaps.
        // With w = 384 and three cards, cw is 120, the cards start at 16, 136 and 256 and are 112
        // wide, which leaves 16 at both ends.
        double cw = (w - 24) / cards, x = 12 + i * cw + 4, y = p.num("cardtop", 120);
        roundRectPath(cr, x, y, cw - 8, h - y - 14, 16);
        fillGlossy(cr, parseColor("#fffaf0"), 1.6, darker(border, 0.3), 0, y, 0, h);
    }
    // Only `socketx` switches the socket on; `sockety` and `socketr` have no effect without it.
    if (p.has("socketx")) {
        double x = w * p.num("socketx", 0.5), y = h * p.num("sockety", 0.5), r = p.num("socketr", 50);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        // The small inner circle of the gradient sits 0.3r above the centre, so the socket looks
        // lit from above.
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y - r * 0.3, r * 0.1, x, y, r);
        addStop(g, 0, parseColor("#fffde7"));
        addStop(g, 1, parseColor("#ffe082"));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        setColor(cr, darker(border, 0.3));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// Paints only the backing shapes and the multiplication sign; the numbers themselves are not part
// of this picture. All offsets are fixed units from the frame's centre, so they do not scale with
// the frame.
void awardBar(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height, cx = w / 2, cy = h / 2;
    // Bomb count tag beside the bomb picture (the count is drawn at +48, +5 from the centre).
    roundRectPath(cr, cx + 18, cy - 22, 76, 36, 18);
    fillGlossy(cr, parseColor("#e94b6a"), 2, parseColor("#6d1030"), 0, cy - 22, 0, cy + 14);
    drawText(cr, "×", cx + 32, cy - 5, {20, {1, 1, 1}, 0, {}, true, 0, false});
    // Two rows: this game's cleared rows and, slimmer under its smaller caption, the best ever, which
    // must end above the round buttons whose tops stand 136 below the centre. Both reach far enough
    // left that their captions start clear of the rounded ends.
    for (int row = 0; row < 2; ++row) {
        const double y = cy + (row == 0 ? 62 : 113), half = row == 0 ? 22 : 17;
        // `half` is both half the height and the corner radius, which makes the ends true half
        // circles. The rows span cy + 40 to cy + 84 and cy + 96 to cy + 130, so the lower one ends
        // 6 units above the buttons at 136.
        roundRectPath(cr, 6, y - half, w - 12, 2 * half, half);
        setColor(cr, row == 0 ? parseColor("#ffe8b8") : parseColor("#f3e5d0"));
        cairo_fill_preserve(cr);
        setColor(cr, parseColor("#c77a2a"));
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
}

// Adds three labelled rows and the shoot mode heading to an ordinary panel. The positions are
// fixed for the popup, so changing the frame's height without adjusting `centre` moves the rows
// relative to the panel.
void settingBoard(cairo_t* cr, const FrameSpec& f) {
    panel(cr, f);
    // The rows stand at fixed distances from the popup's centre, `centre` below the frame's top.
    double w = f.width, cx = w / 2, cy = f.params.num("centre", f.height / 2);
    // `names`, `icons` and `ys` are matched by index, so a row must be moved in all three
    // together.
    const char* names[3] = {"音效", "音乐", "减少动效"};
    const char* icons[3] = {"sound", "music", "pause"};
    // The sound rows hold their volume (a step down, the value, a step up) between the name and the
    // switch; the still screen's row sits under the shoot modes.
    const double ys[3] = {0.228, 0.097, -0.51};
    for (int i = 0; i < 3; ++i) {
        // The offsets are fractions of 480 units with up as positive, hence the minus sign in a
        // space where y grows downwards. The rows land 109.44 and 46.56 above the centre and 244.8
        // below it.
        double y = cy - ys[i] * 480;
        roundRectPath(cr, 40, y - 26, w - 80, 52, 26);
        setColor(cr, parseColor("#ffe8b8"));
        cairo_fill_preserve(cr);
        setColor(cr, parseColor("#c77a2a"));
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
        cairo_arc(cr, 76, y, 19, 0, 2 * M_PI);
        fillGlossy(cr, parseColor("#29b6f6"), 1.6, parseColor("#01579b"), 0, y - 19, 0, y + 19);
        drawIcon(cr, icons[i], 76, y, 13);
        // The third name is longer, so it gets 160 units instead of 120 and a centre 20 further
        // right. Both text boxes therefore start at x = 90.
        const double nameX = i < 2 ? 150 : 170;
        drawText(cr, names[i], nameX, y,
                 {24, parseColor("#8a4a10"), 0, {}, true, i < 2 ? 120.0 : 160.0, false});
        if (i == 2) {
            drawText(cr, "开 / 关", cx + 70, y, {16, parseColor("#b07a3a"), 0, {}, false, 100, false});
        }
    }
    // The heading stands between the music row, which ends about 20 above the centre, and the last
    // row, which starts about 219 below it. The space under the heading is left empty for the
    // shoot modes.
    drawText(cr, "射击模式", cx, cy + 30, {24, parseColor("#8a4a10"), 0, {}, true, w - 80, false});
}

// A flat backing plate with an optional caption. `alpha` fades only the fill: the border has its
// own `borderalpha` and the caption stays opaque. The default radius is half the inset height,
// which gives a pill.
void plate(cairo_t* cr, const FrameSpec& f) {
    const Params& p = f.params;
    double w = f.width, h = f.height;
    Rgb c = parseColor(p.str("color", "#5d4037"));
    double a = p.num("alpha", 1);
    roundRectPath(cr, 1.5, 1.5, w - 3, h - 3, p.num("radius", h / 2 - 1.5));
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(g, 0, lighter(c, 0.2), a);
    addStop(g, 1, darker(c, 0.1), a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, parseColor(p.str("border", "#ffffff")), p.num("borderalpha", 0.7));
    cairo_set_line_width(cr, p.num("line", 1.6));
    cairo_stroke(cr);
    std::string text = p.str("text");
    if (!text.empty()) {
        TextStyle t;
        t.size = p.num("textsize", h * 0.5);
        t.fill = parseColor(p.str("textcolor", "#ffffff"));
        t.outline = p.num("outline", 0);
        t.outlineColor = darker(c, 0.5);
        t.maxWidth = w - 12;
        t.shadow = false;
        drawText(cr, text, w / 2, h / 2, t);
    }
}

// Text on a clear background. Unlike captionStyle, the outline width is a fixed number of units
// and does not follow the text size, so a label with small text may need its own `outline`.
void label(cairo_t* cr, const FrameSpec& f) {
    const Params& p = f.params;
    TextStyle t;
    t.size = p.num("size", f.height * 0.7);
    t.fill = parseColor(p.str("color", "#ffffff"));
    t.outline = p.num("outline", 2);
    t.outlineColor = parseColor(p.str("outlinecolor", "#7a3b10"));
    t.maxWidth = f.width - 4;
    drawText(cr, p.str("text"), f.width / 2, f.height / 2, t);
}

void starShape(cairo_t* cr, double cx, double cy, double r, bool lit, double outline = 2) {
    // The centre is lowered by 0.08r because a five-pointed star reaches r above its centre but
    // only about 0.81r below it. The shift makes it look centred in its box.
    starPath(cr, cx, cy + r * 0.08, r, r * 0.5, 5);
    if (lit) {
        fillGlossy(cr, parseColor("#ffd21f"), outline, parseColor("#a35a00"), 0, cy - r, 0, cy + r);
        // A smaller, faint white star inside a lit one gives it a raised look; an unlit star stays
        // flat grey.
        starPath(cr, cx, cy + r * 0.02, r * 0.55, r * 0.27, 5);
        setColor(cr, {1, 1, 1}, 0.35);
        cairo_fill(cr);
    } else {
        fillGlossy(cr, parseColor("#9e9a94"), outline, parseColor("#57534e"), 0, cy - r, 0, cy + r);
    }
}

void brokenHeart(cairo_t* cr, const FrameSpec& f) {
    // Maps frame i of n, counted from 1, to t from 0 to 1: with n = 7, i = 1 gives 0, i = 4 gives
    // 0.5 and i = 7 gives 1. The divisor is at least 1, so a single-frame animation does not
    // divide by zero.
    double t = (f.params.integer("i", 1) - 1) / std::max(1.0, f.params.num("n", 7) - 1);
    double w = f.width, h = f.height, cx = w / 2, cy = h / 2, s = std::min(w, h) * 0.42;
    // The sine makes the halves part and come together again: the gap goes from 2 to 9 at t = 0.5
    // and back to 2. First and last frame therefore match in shape and the animation can loop.
    double gap = 2 + 7 * std::sin(t * M_PI), tilt = 0.12 * std::sin(t * M_PI);
    for (int side : {-1, 1}) {
        // A clip can only be narrowed, so each half needs its own save and restore. Without them
        // the second half would be limited to the first one's region as well.
        cairo_save(cr);
        cairo_translate(cr, cx + side * gap, cy);
        cairo_rotate(cr, side * tilt);
        // Each half is the heart clipped on one side of a zig-zag crack.
        cairo_new_path(cr);
        cairo_move_to(cr, 0, -s * 0.5);
        // The crack is not multiplied by `side`, so both halves share the same zig-zag and their
        // edges fit together. Mirroring it would leave gaps and overlaps.
        double crack[][2] = {{-0.12, -0.2}, {0.1, 0.05}, {-0.1, 0.35}, {0.05, 0.6}, {0, 0.95}};
        for (auto& c : crack) {
            cairo_line_to(cr, c[0] * s, c[1] * s);
        }
        // From the foot of the crack the clip goes round the outer side of this half and back to
        // the middle above the heart; closing the path joins it to the start of the crack.
        cairo_line_to(cr, side * s * 1.5, s * 1.2);
        cairo_line_to(cr, side * s * 1.5, -s * 1.2);
        cairo_line_to(cr, 0, -s * 1.2);
        cairo_close_path(cr);
        cairo_clip(cr);
        // The whole heart is drawn both times and the clip keeps one half, so the outline follows
        // the heart's edge but not the crack.
        heartPath(cr, 0, 0, s);
        fillGlossy(cr, parseColor("#e53950"), 2.4, parseColor("#6d0f1d"), 0, -s, 0, s);
        if (side < 0) {
            glossHighlight(cr, -s * 0.45, -s * 0.45, s * 0.3, s * 0.16, 0.6);
        }
        cairo_restore(cr);
    }
    // The tear shows only in the middle of the animation: with n = 7 that is frames 3 to 6, where
    // t runs from 0.33 to 0.83. It slides down from 2 to 5 units meanwhile.
    if (t > 0.2 && t < 0.9) {
        dropPath(cr, cx + s * 0.9, cy + s * 0.5 + t * 6, s * 0.16);
        setColor(cr, parseColor("#4fc3f7"), 0.9);
        cairo_fill(cr);
    }
}

// A light beam that widens upwards, from 24% of the width at the bottom edge to the full width at
// the top.
void ray(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    Rgb c = parseColor(f.params.str("color", "#fff59d"));
    cairo_move_to(cr, w / 2 - w * 0.12, h);
    cairo_line_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w / 2 + w * 0.12, h);
    cairo_close_path(cr);
    // The gradient runs from the bottom up and ends fully transparent, so the beam fades out
    // instead of stopping at a hard top edge.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, h, 0, 0);
    addStop(g, 0, c, f.params.num("alpha", 0.8));
    addStop(g, 1, c, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void quarterPanel(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height, r = std::min(w, h) - 3;
    // A fan that opens from the bottom-right corner.
    cairo_move_to(cr, w, h);
    // The arc must run counter-clockwise, from straight above the corner to straight left of it.
    // cairo_arc would take the other way round between these angles and sweep 270 degrees.
    cairo_arc_negative(cr, w, h, r, -M_PI / 2, -M_PI);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(w, h, r * 0.2, w, h, r);
    addStop(g, 0, parseColor("#fff3d6"), 0.95);
    addStop(g, 0.85, parseColor("#ffd79a"), 0.95);
    addStop(g, 1, parseColor("#f08a24"), 1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, parseColor("#8a4a10"));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    // The stroke above has emptied the path, so this arc starts afresh and gets no line from the
    // corner. It forms a dashed seam 10 units inside the edge.
    cairo_arc_negative(cr, w, h, r - 10, -M_PI / 2, -M_PI);
    double dash[] = {5, 4};
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, parseColor("#c77a2a"), 0.8);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

void arrowShape(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    const Params& p = f.params;
    Rgb c = parseColor(p.str("color", "#ffca28"));
    double angle = p.num("angle", 0) * M_PI / 180;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, angle);
    // Length comes from the longer side and thickness from the shorter, whatever the angle. A 40 x
    // 100 frame gives L = 45, which fits only when the angle turns the arrow upright, so `angle`
    // has to point along the long side.
    double L = std::max(w, h) * 0.45, T = std::min(w, h) * 0.2;
    if (p.str("style") == "curve") {
        // The curve is given in a space where the frame spans -1 to 1 both ways, so it stretches
        // with the frame.
        cairo_scale(cr, w / 2, h / 2);
        cairo_move_to(cr, -0.85, 0.6);
        cairo_curve_to(cr, -0.6, -0.5, 0.2, -0.6, 0.55, -0.1);
        // The scale is dropped before stroking. Points already in the path keep their place, but a
        // pen used under an uneven scale would draw a line of varying thickness. The save that
        // follows pairs with the restore before the return.
        cairo_restore(cr);
        cairo_save(cr);
        // Stroking empties the path, so a copy is kept for the second pass. The wide dark stroke
        // under the narrower coloured one leaves a rim of 0.05h on each side. The copy belongs to
        // this function and must be destroyed.
        cairo_path_t* path = cairo_copy_path(cr);
        setColor(cr, darker(c, 0.55));
        cairo_set_line_width(cr, h * 0.22);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_append_path(cr, path);
        setColor(cr, c);
        cairo_set_line_width(cr, h * 0.12);
        cairo_stroke(cr);
        cairo_path_destroy(path);
        // The curve's end point (0.55, -0.1) converted by hand to frame units for an angle of 0,
        // since the scale is gone by now. For 100 x 60 it is (77.5, 27). Changing the end of the
        // curve means changing this as well.
        double hx = w / 2 + 0.55 * w / 2, hy = h / 2 - 0.1 * h / 2;
        cairo_move_to(cr, hx + h * 0.28, hy + h * 0.2);
        cairo_line_to(cr, hx - h * 0.22, hy + h * 0.12);
        cairo_line_to(cr, hx + h * 0.05, hy - h * 0.32);
        cairo_close_path(cr);
        fillGlossy(cr, c, 1.6, darker(c, 0.55), 0, hy - h * 0.3, 0, hy + h * 0.2);
        cairo_restore(cr);
        return;
    }
    // Straight arrow pointing along +x.
    cairo_move_to(cr, -L, -T * 0.5);
    // The head begins at 0.2L and is 2.6 times as wide as the shaft.
    cairo_line_to(cr, L * 0.2, -T * 0.5);
    cairo_line_to(cr, L * 0.2, -T * 1.3);
    cairo_line_to(cr, L, 0);
    cairo_line_to(cr, L * 0.2, T * 1.3);
    cairo_line_to(cr, L * 0.2, T * 0.5);
    cairo_line_to(cr, -L, T * 0.5);
    cairo_close_path(cr);
    fillGlossy(cr, c, 1.8, darker(c, 0.55), 0, -T, 0, T);
    cairo_restore(cr);
}

void ribbon(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    const Params& p = f.params;
    Rgb c = parseColor(p.str("color", "#e94b6a"));
    // The tails take a tenth of the width but never more than 30 units, so on long ribbons the
    // extra length goes to the band: w = 200 gives 20 and w = 400 gives 30.
    double tail = std::min(30.0, w * 0.1);
    for (int s : {-1, 1}) {
        // The inner edge lies 8 units beneath the band, which is painted afterwards and hides the
        // join.
        double inner = s < 0 ? tail + 8 : w - tail - 8;
        double outer = s < 0 ? 1 : w - 1;
        cairo_move_to(cr, inner, h * 0.18);
        cairo_line_to(cr, outer, h * 0.22);
        cairo_line_to(cr, outer + (s < 0 ? tail * 0.4 : -tail * 0.4), h * 0.6);
        cairo_line_to(cr, outer, h * 0.98);
        cairo_line_to(cr, inner, h * 0.94);
        cairo_close_path(cr);
        fillGlossy(cr, darker(c, 0.25), 1.8, darker(c, 0.6), 0, 0, 0, h);
    }
    roundRectPath(cr, tail, 2, w - tail * 2, h * 0.82, h * 0.18);
    fillGlossy(cr, c, 2.2, darker(c, 0.6), 0, 0, 0, h * 0.8);
    glossHighlight(cr, w / 2, h * 0.22, w * 0.36, h * 0.12, 0.45);
    std::string text = p.str("text");
    if (!text.empty()) {
        TextStyle t = captionStyle(p.num("textsize", h * 0.42), c, w - tail * 2 - 20);
        // Here `textx` is a shift in design units, whereas in panelExtras it is a fraction of the
        // width. The height of 0.41h is about the middle of the band, not of the frame, because
        // the tails hang lower.
        drawText(cr, text, w / 2 + p.num("textx", 0), h * 0.41, t);
    }
}

void tickBox(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    // The box ends 7 units before the right edge and the tick is centred 4 units right of the
    // box's middle, so the tick can stick out of the box without leaving the frame.
    roundRectPath(cr, 3, 5, w - 10, h - 10, 7);
    fillGlossy(cr, parseColor("#fffdf5"), 2, parseColor("#8a4a10"), 0, 5, 0, h - 5);
    drawIcon(cr, "tick", w / 2 + 2, h / 2 - 1, std::min(w, h) * 0.42);
}

// Draws a small picture of one way of firing. Mode 0 shows the finger alone; any other value adds
// a fire button in the lower right corner and changes the caption.
void shootMode(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    int mode = f.params.integer("mode", 0);
    roundRectPath(cr, 2, 2, w - 4, h - 4, 12);
    fillGlossy(cr, parseColor("#bfe9ff"), 1.6, parseColor("#2a6f97"), 0, 0, 0, h);
    // A little cannon with the finger that fires it.
    double cx = w * 0.5, by = h * 0.9;
    cairo_arc(cr, cx, by, 12, M_PI, 2 * M_PI);
    fillGlossy(cr, parseColor("#8d6e63"), 1.4, parseColor("#3e2723"), 0, by - 12, 0, by);
    // Four aiming dots climb to the right in steps of 8 across and 9 up, leading towards the ball.
    // These are fixed units: the ball's top lies at 0.9h - 66, so in a frame much lower than 100
    // it would run into the caption.
    for (int k = 0; k < 4; ++k) {
        cairo_arc(cr, cx + k * 8, by - 16 - k * 9, 2.2, 0, 2 * M_PI);
        setColor(cr, parseColor("#ffffff"));
        cairo_fill(cr);
    }
    glossySphere(cr, cx + 38, by - 58, 8, parseColor("#ef3b3b"), 1);
    if (mode == 0) {
        drawIcon(cr, "hand", cx - 30, by - 34, 16);
        drawText(cr, "松手发射", w / 2, 14, {13, parseColor("#1d4e6b"), 0, {}, true, w - 10, false});
    } else {
        drawIcon(cr, "hand", cx - 30, by - 34, 16);
        roundRectPath(cr, w - 38, h - 30, 30, 24, 10);
        fillGlossy(cr, parseColor("#ff7043"), 1.4, parseColor("#8a2b0e"), 0, h - 30, 0, h - 6);
        drawText(cr, "发射", w - 23, h - 19, {9, {1, 1, 1}, 0, {}, true, 26, false});
        drawText(cr, "瞄准后点发射", w / 2, 14, {13, parseColor("#1d4e6b"), 0, {}, true, w - 10, false});
    }
}

// A button that acts as one choice of several: a white disc at the left, filled when `on` is set,
// with colour and caption changing to match.
void tab(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    bool on = f.params.integer("on", 0) != 0;
    Rgb c = on ? parseColor("#4caf50") : parseColor("#b0a89c");
    buttonBody(cr, 2, 2, w - 4, h - 4, (h - 4) * 0.45, c);
    double dx = 18, dy = h * 0.45;
    cairo_arc(cr, dx, dy, h * 0.26, 0, 2 * M_PI);
    fillGlossy(cr, {1, 1, 1}, 1.4, darker(c, 0.6), 0, dy - 8, 0, dy + 8);
    if (on) {
        cairo_arc(cr, dx, dy, h * 0.14, 0, 2 * M_PI);
        setColor(cr, darker(c, 0.3));
        cairo_fill(cr);
    }
    // Centre and maximum width together keep the caption between x = 32 and w - 12, clear of the
    // disc at the left.
    drawText(cr, on ? "已选择" : "选择", w / 2 + 10, dy, captionStyle(h * 0.42, c, w - 44));
}

// Draws one of two pieces: part "outer" is the upright tube with a hollow middle, and any other
// value is the solid filling. The tube's corner radius is half its width, so it is meant for
// frames taller than wide.
void hudBar(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    if (f.params.str("part") == "outer") {
        roundRectPath(cr, 1.5, 1.5, w - 3, h - 3, w / 2 - 1.5);
        setColor(cr, parseColor("#5d3a1a"), 0.55);
        cairo_fill_preserve(cr);
        setColor(cr, parseColor("#fff3d6"));
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
        // The same outline is drawn again with a thin dark line, which leaves the wider pale line
        // showing on both sides of it.
        roundRectPath(cr, 1.5, 1.5, w - 3, h - 3, w / 2 - 1.5);
        setColor(cr, parseColor("#8a4a10"));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The inner window stays clear so the fill shows through (a plain column may tint it instead).
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // Clearing removes the translucent brown painted over the whole shape above, so this has
        // to come after that fill.
        roundRectPath(cr, 5, 5, w - 10, h - 10, w / 2 - 5);
        cairo_fill(cr);
        // The normal operator must be back before anything else is drawn, otherwise the tint and
        // the gloss would erase pixels instead of painting them.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (f.params.has("tint")) {
            roundRectPath(cr, 5, 5, w - 10, h - 10, w / 2 - 5);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
            addStop(g, 0, parseColor(f.params.str("tint")), 0.85);
            addStop(g, 1, darker(parseColor(f.params.str("tint")), 0.3), 0.85);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            // Four lines split the window into five equal parts; with h = 110 they lie at 25, 45,
            // 65 and 85.
            for (int k = 1; k < 5; ++k) {
                cairo_move_to(cr, 6, 5 + (h - 10) * k / 5);
                cairo_line_to(cr, w - 6, 5 + (h - 10) * k / 5);
            }
            setColor(cr, {1, 1, 1}, 0.5);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        glossHighlight(cr, w * 0.35, h / 2, w * 0.12, h * 0.45, 0.35);
        return;
    }
    Rgb c = parseColor(f.params.str("color", "#ffcf26"));
    roundRectPath(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) / 2 - 0.5);
    // The shading runs across the bar: left to right when it is upright, top to bottom when it
    // lies flat. A square frame counts as lying flat.
    bool vertical = h > w;
    cairo_pattern_t* g =
        vertical ? cairo_pattern_create_linear(0, 0, w, 0) : cairo_pattern_create_linear(0, 0, 0, h);
    addStop(g, 0, lighter(c, 0.5));
    addStop(g, 0.5, c);
    addStop(g, 1, darker(c, 0.2));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void record(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    // Sixteen points with an inner radius of 80% of the outer one give the scalloped edge of a
    // seal.
    starPath(cr, w / 2, h / 2, std::min(w, h) * 0.5, std::min(w, h) * 0.4, 16, -90);
    fillGlossy(cr, parseColor("#e53935"), 2, parseColor("#6d0000"), 0, 0, 0, h);
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.34, 0, 2 * M_PI);
    setColor(cr, parseColor("#fff59d"));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    TextStyle t = captionStyle(std::min(w, h) * 0.26, parseColor("#e53935"), w * 0.62);
    // The caption keeps the red-based outline from captionStyle but swaps its white for the yellow
    // of the ring. In a square frame its limit of 0.62 of the width fits inside the ring, which is
    // 0.68 across.
    t.fill = parseColor("#fff59d");
    drawText(cr, f.params.str("text", "新纪录"), w / 2, h / 2, t);
}

void bombPicture(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height, s = std::min(w, h) * 0.42;
    bool lit = f.params.integer("lit", 0) != 0;
    if (lit) {
        // Twelve wedges of rays, one every 30 degrees and about 14 degrees wide. They are
        // collected in one path and filled once, so the translucent colour does not build up where
        // they meet at the centre.
        for (int i = 0; i < 12; ++i) {
            double a = i * M_PI / 6;
            cairo_move_to(cr, w / 2, h / 2);
            cairo_arc(cr, w / 2, h / 2, s * 1.15, a - 0.12, a + 0.12);
            cairo_close_path(cr);
        }
        setColor(cr, parseColor("#fff59d"), 0.6);
        cairo_fill(cr);
    }
    drawIcon(cr, "bomb", w / 2, h / 2, s);
    // The unlit state is the same bomb under a half-transparent grey disc, so both states line up
    // when swapped.
    if (!lit) {
        cairo_arc(cr, w / 2 - s * 0.05, h / 2 + s * 0.08, s * 0.74, 0, 2 * M_PI);
        setColor(cr, {0.7, 0.7, 0.7}, 0.55);
        cairo_fill(cr);
    }
}

// The style chooses the backing and the size of the icon. Any unknown style falls through to the
// bare icon at the end, and "gift" ignores `name` because it always shows the present.
void itemIcon(cairo_t* cr, const FrameSpec& f) {
    const Params& p = f.params;
    double w = f.width, h = f.height, cx = w / 2, cy = h / 2, s = std::min(w, h) / 2;
    std::string style = p.str("style", "plain");
    if (style == "panel") {
        glossySphere(cr, cx, cy, s - 1.5, parseColor("#8fd3ff"), 1.8);
        drawIcon(cr, p.str("name"), cx, cy, s * 0.58);
        return;
    }
    if (style == "shop") {
        glow(cr, cx, cy, s, parseColor("#fff59d"), 0.8);
        drawIcon(cr, p.str("name"), cx, cy, s * 0.72);
        return;
    }
    if (style == "gift") {
        glow(cr, cx, cy, s, parseColor("#fff59d"), 0.7);
        drawIcon(cr, "gift", cx, cy + s * 0.1, s * 0.8);
        if (p.has("badge")) {
            // The badge centre plus its radius comes to 0.93s, which keeps it inside the frame's
            // lower right corner.
            cairo_arc(cr, cx + s * 0.55, cy + s * 0.55, s * 0.38, 0, 2 * M_PI);
            fillGlossy(cr, {1, 1, 1}, 1.2, parseColor("#880e4f"), 0, cy, 0, cy + s);
            drawIcon(cr, p.str("badge"), cx + s * 0.55, cy + s * 0.55, s * 0.3);
        }
        return;
    }
    drawIcon(cr, p.str("name"), cx, cy, s * 0.85);
}

void loginBoard(cairo_t* cr, const FrameSpec& f) {
    panel(cr, f);
    // Five day slots: four on the top row and the fifth below the first.
    double w = f.width, h = f.height, cx = w / 2, cy = h / 2;
    // Card centres as fractions of 480 units from the frame's centre, with up as positive. The
    // first is 154.56 to the left and 104.16 above. Columns are about 103 apart and cards 88 wide,
    // which leaves gaps of about 15. `days` and `icons` follow the same order.
    const double slots[5][2] = {
        {-0.322, 0.217}, {-0.108, 0.217}, {0.108, 0.217}, {0.322, 0.217}, {-0.322, -0.03}};
    const char* days[5] = {"第1天", "第2天", "第3天", "第4天", "第5天"};
    const char* icons[5] = {"aim", "gift", "bomb", "rainbow", "gift"};
    for (int i = 0; i < 5; ++i) {
        double x = cx + slots[i][0] * 480, y = cy - slots[i][1] * 480;
        roundRectPath(cr, x - 44, y - 48, 88, 96, 14);
        fillGlossy(cr, parseColor("#ffe8b8"), 2, parseColor("#c77a2a"), 0, y - 48, 0, y + 48);
        drawText(cr, days[i], x, y - 32, {15, parseColor("#8a4a10"), 0, {}, true, 80, false});
        drawIcon(cr, icons[i], x, y + 10, 24);
    }
    // The text fills the space beside the fifth card: it is at most 270 wide and so starts no
    // further left than cx - 55, while the card ends near cx - 110.
    drawText(cr, "连续登录\n奖励越来越多！", cx + 80, cy + 22,
             {19, parseColor("#8a4a10"), 0, {}, true, 270, false});
    // An empty box from about 110 to 275 units below the centre, so the frame has to be taller
    // than 550 to hold it.
    roundRectPath(cr, cx - 0.227 * 480 - 80, cy + 0.385 * 480 - 75, 160, 165, 18);
    setColor(cr, parseColor("#ffe8b8"));
    cairo_fill_preserve(cr);
    setColor(cr, parseColor("#c77a2a"));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void highlightFrame(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    // Four overlapping outlines, each 2 units further in and stronger than the last, with alpha
    // from 0.25 to 0.85. Together they look like a glow that softens outwards.
    for (int k = 0; k < 4; ++k) {
        roundRectPath(cr, 2 + k * 2, 2 + k * 2, w - 4 - k * 4, h - 4 - k * 4, 16);
        setColor(cr, parseColor("#fff176"), 0.25 + k * 0.2);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

// The top-left corner of the keys' focus ring: a rounded bracket in the candy buttons' warm rim colour
// with a bright core, so it reads on the sunny menus and on the dark dim of a popup alike.
void focusCorner(cairo_t* cr, const FrameSpec& f) {
    const double w = f.width, h = f.height;
    // Half of the widest stroke is 4.25, so an inset of 4.5 keeps the line inside the frame. The
    // same margin at the two open ends leaves room for their round caps.
    const double inset = 4.5, r = std::min(w, h) * 0.34;
    // Stroking empties the path, so the bracket is rebuilt for each pass. The arc starts and ends
    // exactly where the straight arms meet it, at inset + r.
    auto bracket = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, inset, h - 4.5);
        cairo_line_to(cr, inset, inset + r);
        cairo_arc(cr, inset + r, inset + r, r, M_PI, 1.5 * M_PI);
        cairo_line_to(cr, w - 4.5, inset);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bracket();
    setColor(cr, parseColor("#8a4a10"), 0.9);
    cairo_set_line_width(cr, 8.5);
    cairo_stroke(cr);
    bracket();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
    addStop(g, 0, {1, 1, 1});
    addStop(g, 1, parseColor("#ffe066"));
    cairo_set_source(cr, g);
    // The bright core is 3.5 narrower than the first stroke, so 1.75 of the dark rim shows on each
    // side.
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
}

} // namespace

// Picks the drawing by recipe name and paints it directly on cr. Small recipes are written out in
// the chain and larger ones have their own function. An unknown name returns false before anything
// is drawn, which lets the caller try another group.
bool drawUiRecipe(cairo_t* cr, const FrameSpec& f) {
    const std::string& k = f.recipe;
    const Params& p = f.params;
    double w = f.width, h = f.height;
    if (k == "button") {
        button(cr, f);
    } else if (k == "panel") {
        panel(cr, f);
        // Only this recipe gets the extras. The setting and login boards call panel on their own,
        // so keys such as `mascot` or `cards` have no effect on them.
        panelExtras(cr, f);
    } else if (k == "award_bar") {
        awardBar(cr, f);
    } else if (k == "setting_board") {
        settingBoard(cr, f);
    } else if (k == "plate") {
        plate(cr, f);
    } else if (k == "label") {
        label(cr, f);
    } else if (k == "star") {
        starShape(cr, w / 2, h / 2, std::min(w, h) / 2 - 2, p.integer("lit", 1) != 0, p.num("outline", 2));
        if (p.has("text")) {
            drawText(cr, p.str("text"), w / 2, h / 2 + 2,
                     {h * 0.32, {1, 1, 1}, 1, parseColor("#8a4a10"), true, 0, false});
        }
    } else if (k == "star_socket") {
        // Outline only: it is drawn over the filling star, so its inside must stay clear.
        starPath(cr, w / 2, h / 2 + h * 0.04, std::min(w, h) / 2 - 2, (std::min(w, h) / 2 - 2) * 0.5, 5);
        // The path nearly matches starShape's for the same frame size, so the outline sits on the
        // star beneath it. A change to the proportions there needs the same change here.
        setColor(cr, parseColor("#fff3d6"));
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        setColor(cr, parseColor("#8a4a10"));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    } else if (k == "stars") {
        int lit = p.integer("count", 3);
        // The row reaches 3.02r to each side of the middle, 6.04r in all, so dividing the width by
        // 6.6 leaves a margin. For w = 330, r is at most 50.
        double r = std::min(h * 0.45, w / 6.6);
        for (int i = 0; i < 3; ++i) {
            double x = w / 2 + (i - 1) * r * 2.1, y = h / 2 + (i == 1 ? -r * 0.25 : r * 0.1);
            // Stars light up from left to right. A count of 0 leaves all three grey, and anything
            // above 3 looks like 3.
            starShape(cr, x, y, i == 1 ? r * 1.1 : r * 0.92, i < lit);
        }
    } else if (k == "broken_heart") {
        brokenHeart(cr, f);
    } else if (k == "mascot") {
        drawPigMascot(cr, w / 2, h * 0.55, std::min(w, h) * 0.4, p.str("mood", "normal"));
    } else if (k == "bird") {
        drawBird(cr, w / 2, h / 2, std::min(w, h) * 0.42, p.str("pose", "stand"), p.integer("flip", 0) != 0);
    } else if (k == "ray") {
        ray(cr, f);
    } else if (k == "icon") {
        // `dx` and `dy` are fractions of the frame, so 0.1 in an 80-wide frame moves the icon 8
        // units. The move and the turn stay on the context, so anything drawn later in this branch
        // would be shifted as well.
        cairo_translate(cr, w * (0.5 + p.num("dx", 0)), h * (0.5 + p.num("dy", 0)));
        cairo_rotate(cr, p.num("rot", 0) * M_PI / 180);
        drawIcon(cr, p.str("name"), 0, 0, std::min(w, h) * 0.45);
    } else if (k == "item_icon") {
        itemIcon(cr, f);
    } else if (k == "quarter_panel") {
        quarterPanel(cr, f);
    } else if (k == "arrow") {
        arrowShape(cr, f);
    } else if (k == "ribbon") {
        ribbon(cr, f);
    } else if (k == "tick_box") {
        tickBox(cr, f);
    } else if (k == "shoot_mode") {
        shootMode(cr, f);
    } else if (k == "tab") {
        tab(cr, f);
    } else if (k == "hud_bar") {
        hudBar(cr, f);
    } else if (k == "record") {
        record(cr, f);
    } else if (k == "bomb_picture") {
        bombPicture(cr, f);
    } else if (k == "login_board") {
        loginBoard(cr, f);
    } else if (k == "highlight") {
        highlightFrame(cr, f);
    } else if (k == "focus_corner") {
        focusCorner(cr, f);
    } else if (k == "badge") {
        const double line = p.num("line", 1.6);
        // Half the outline and a margin of 0.7 come off the radius so the stroke is not cut at the
        // edge: a 40-unit badge with a 1.6 line gets 18.5.
        double r = std::min(w, h) / 2 - line / 2 - 0.7;
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
        fillGlossy(cr, parseColor(p.str("color", "#ffffff")), line, parseColor(p.str("border", "#c62828")), 0,
                   0, 0, h);
    } else if (k == "pig_icon") {
        drawPigMascot(cr, w / 2, h * 0.56, std::min(w, h) * 0.4, "normal");
        // Every kind except "normal" gets a corner badge, and every one of those except "double"
        // gets the green one. A frame without the key therefore has the green badge too.
        if (p.str("kind") != "normal") {
            bool dbl = p.str("kind") == "double";
            cairo_arc(cr, w * 0.78, h * 0.78, w * 0.2, 0, 2 * M_PI);
            fillGlossy(cr, dbl ? parseColor("#ffb300") : parseColor("#43a047"), 1.2, {0.2, 0.1, 0}, 0,
                       h * 0.6, 0, h);
            drawText(cr, dbl ? "×2" : "分", w * 0.78, h * 0.78,
                     {w * 0.2, {1, 1, 1}, 0, {}, true, w * 0.34, false});
        }
    } else if (k == "ring_target") {
        // The margin of 3 holds the outer half of the 4-wide ring. The second ring is 6 further
        // in, so the frame's shorter side must be more than 18.
        double r = std::min(w, h) / 2 - 3;
        for (int i = 0; i < 2; ++i) {
            cairo_arc(cr, w / 2, h / 2, r - i * 6, 0, 2 * M_PI);
            setColor(cr, parseColor("#fff176"), i == 0 ? 0.95 : 0.5);
            cairo_set_line_width(cr, i == 0 ? 4 : 2.5);
            cairo_stroke(cr);
        }
        glow(cr, w / 2, h / 2, r, parseColor("#fff176"), 0.25);
    } else {
        return false;
    }
    // True means only that the recipe name was known. The results of drawIcon are ignored, so a
    // misspelt icon name in the manifest is not reported from here.
    return true;
}

} // namespace art
