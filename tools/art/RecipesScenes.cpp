// Scene recipes: full-screen backgrounds, stage themes, stage and level tiles, story panels, splash.
#include "Icons.h"
#include "Paint.h"
#include "Recipes.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

// Palette and motif of one stage: 1 sunny meadow, 2 seaside, 3 candy forest, 4 snowy night.
struct Theme {
    // theme() fills this struct by position, seven colours and then the title, so a field added or
    // moved here must be matched in its four brace lists.
    Rgb skyTop, skyBottom, hillFar, hillNear, frame, frameDark, accent;
    const char* title;
};

// Numbers outside 2 to 4 get the meadow palette. The drawing functions test the stage number
// themselves as well, so a new stage needs a case here and a branch in landscape(), beam() and
// themeFront().
Theme theme(int n) {
    switch (n) {
    case 2:
        return {parseColor("#5cc8f0"), parseColor("#c9f1ff"), parseColor("#3db5d6"), parseColor("#f5d98b"),
                parseColor("#ff8a65"), parseColor("#8c3b22"), parseColor("#ffffff"), "第二章 海滩"};
    case 3:
        return {parseColor("#c86bc4"), parseColor("#f5b3dd"), parseColor("#b07ad8"), parseColor("#ee5fa4"),
                parseColor("#ba68c8"), parseColor("#5a1f6b"), parseColor("#fff176"), "第三章 糖果森林"};
    case 4:
        return {parseColor("#1d2b5a"), parseColor("#5f7fc4"), parseColor("#9fb8e8"), parseColor("#f4f8ff"),
                parseColor("#7fb2e6"), parseColor("#1d3b6a"), parseColor("#fff59d"), "第四章 雪夜"};
    default:
        return {parseColor("#71c8ff"), parseColor("#dff6ff"), parseColor("#8fd87a"), parseColor("#5cbf4a"),
                parseColor("#c98a4b"), parseColor("#5a3413"), parseColor("#ffffff"), "第一章 草原"};
    }
}

// The weights add up to 1, so a colour that is already neutral gives a v equal to its own channels
// and keeps its brightness. Pure red gives v = 0.3, pure green 0.59.
Rgb grey(Rgb c) {
    double v = c.r * 0.3 + c.g * 0.59 + c.b * 0.11;
    return mix(c, {v, v, v}, 0.85);
}

// The theme comes in by value, so the caller's palette is untouched, and the title passes through
// unchanged. A new colour field in Theme needs a line here, or it stays bright on locked tiles.
Theme greyTheme(Theme t) {
    t.skyTop = grey(t.skyTop);
    t.skyBottom = grey(t.skyBottom);
    t.hillFar = grey(t.hillFar);
    t.hillNear = grey(t.hillNear);
    t.frame = grey(t.frame);
    t.frameDark = grey(t.frameDark);
    t.accent = grey(t.accent);
    return t;
}

// Three circles and a rounded bar go into one path and are filled once, so a translucent cloud
// gets a single coat of alpha. The shape is not centred on x, y: with s = 100 it reaches 93 to the
// left, 98 to the right, 64 up and 48 down.
void cloud(cairo_t* cr, double x, double y, double s, Rgb c, double alpha) {
    cairo_new_path(cr);
    cairo_arc(cr, x - s * 0.55, y + s * 0.1, s * 0.38, 0, 2 * M_PI);
    // Without a new sub-path cairo would join the end of the last circle to the start of the next
    // with a straight line, which would become part of the filled shape.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y - s * 0.12, s * 0.52, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + s * 0.58, y + s * 0.08, s * 0.4, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    roundRectPath(cr, x - s * 0.9, y, s * 1.85, s * 0.45, s * 0.22);
    setColor(cr, c, alpha);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

// Fills everything from a wavy ridge down to h. baseY is the lowest point of the ridge and baseY -
// amp the highest, because y grows downwards; waves counts full periods across the width and phase
// is in radians.
void hill(cairo_t* cr, double w, double h, double baseY, double amp, double waves, double phase, Rgb c) {
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 64; ++i) {
        double x = w * i / 64.0;
        // The bracket turns the sine's -1..1 into 0..1, so amp lifts the ridge and never pushes it
        // below baseY. With baseY = 0.78h and amp = 0.06h the ridge stays between 0.72h and 0.78h.
        cairo_line_to(cr, x, baseY - amp * (0.5 + 0.5 * std::sin(phase + x / w * waves * 2 * M_PI)));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, baseY - amp, 0, h);
    addStop(g, 0, lighter(c, 0.15));
    addStop(g, 1, darker(c, 0.15));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so dropping ours here frees
    // nothing that cairo still needs. The other gradients follow the same create, set, fill,
    // destroy order.
    cairo_pattern_destroy(g);
}

void sky(cairo_t* cr, double w, double h, const Theme& t) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(g, 0, t.skyTop);
    addStop(g, 1, t.skyBottom);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The motif of each stage, scattered over a landscape; `calm` keeps the middle quiet behind the bubbles.
void landscape(cairo_t* cr, double w, double h, int n, const Theme& t, const std::string& seed, bool calm) {
    // The random placement below draws from this one generator in sequence. Adding, removing or
    // reordering a call therefore moves the things drawn after it, even when they have nothing to
    // do with the change.
    Rng rng(seed);
    sky(cr, w, h, t);
    if (n == 4) {
        for (int i = 0; i < 90; ++i) {
            // Stars stop at 75% of the height, close to the far ridge, which lies between 72% and
            // 78%. The hills are painted later and cover those that fall behind them.
            double x = rng.range(0, w), y = rng.range(0, h * 0.75), s = rng.range(0.8, 2.6);
            starPath(cr, x, y, s * 1.8, s * 0.5, 4, -90);
            setColor(cr, {1, 1, 0.9}, rng.range(0.4, 0.9));
            cairo_fill(cr);
        }
        cairo_arc(cr, w * 0.8, h * 0.1, std::min(w, h) * 0.06, 0, 2 * M_PI);
        setColor(cr, parseColor("#fff8d0"));
        cairo_fill(cr);
        glow(cr, w * 0.8, h * 0.1, std::min(w, h) * 0.16, parseColor("#fff8d0"), 0.35);
    } else {
        for (int i = 0; i < 6; ++i) {
            // In calm mode the clouds stay in the top 35% and are fainter, which leaves the middle
            // free. Their size follows the larger of w and 0.6h, so a tall narrow screen still
            // gets large clouds: 600 by 1200 uses 720, giving s from 43 to 72.
            double y = rng.range(h * 0.05, calm ? h * 0.35 : h * 0.5);
            cloud(cr, rng.range(0, w), y, rng.range(0.06, 0.1) * std::max(w, h * 0.6), {1, 1, 1},
                  calm ? 0.5 : 0.8);
        }
    }
    // Faint motifs in the sky, one set per stage.
    if (n == 1 || n == 2) {
        for (int i = 0; i < 6; ++i) {
            double x = rng.range(w * 0.1, w * 0.9), y = rng.range(h * 0.12, h * 0.55), s = rng.range(6, 11);
            // Two curves that meet at x, y form a small gull with its wing tips s to either side,
            // so the birds are 12 to 22 units wide.
            cairo_move_to(cr, x - s, y - s * 0.3);
            cairo_curve_to(cr, x - s * 0.5, y - s * 0.8, x - s * 0.2, y - s * 0.5, x, y);
            cairo_curve_to(cr, x + s * 0.2, y - s * 0.5, x + s * 0.5, y - s * 0.8, x + s, y - s * 0.3);
            setColor(cr, n == 1 ? parseColor("#3d6e8f") : parseColor("#ffffff"), 0.45);
            cairo_set_line_width(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }
    if (n == 2) {
        // The halo goes down before the disc, so the sun keeps a crisp edge. The moon above does
        // it the other way round and gets a soft veil over its face.
        glow(cr, w * 0.82, h * 0.09, std::min(w, h) * 0.2, parseColor("#fff3b0"), 0.6);
        cairo_arc(cr, w * 0.82, h * 0.09, std::min(w, h) * 0.07, 0, 2 * M_PI);
        setColor(cr, parseColor("#fff7cc"));
        cairo_fill(cr);
    }
    if (n == 3) {
        for (int i = 0; i < 14; ++i) {
            double x = rng.range(0, w), y = rng.range(h * 0.05, h * 0.7), s = rng.range(8, 16);
            // The range runs past 360 so that purple, pink and the first warm hues come from one
            // unbroken span. hsv() therefore has to accept hues above 360.
            Rgb c = hsv(rng.range(280, 400), 0.35, 1);
            // Odd turns draw a star and even turns a sweet, seven of each. Both branches take
            // exactly one more random number, so the sequence stays in step whichever one runs.
            if (i % 2) {
                starPath(cr, x, y, s, s * 0.5, 5, rng.range(0, 72));
                setColor(cr, c, 0.4);
                cairo_fill(cr);
            } else {
                // A wrapped sweet.
                cairo_save(cr);
                cairo_translate(cr, x, y);
                // The sweet looks the same after half a turn, so angles from 0 to pi already cover
                // its distinct poses. The save and restore around it keep this rotation and the
                // shifted origin from reaching the next motif.
                cairo_rotate(cr, rng.range(0, M_PI));
                // Both wrapper ends and the round middle are collected in one path and filled
                // once, because separate fills at 0.45 alpha would show a darker patch where the
                // ends overlap the circle.
                for (int d : {-1, 1}) {
                    cairo_move_to(cr, d * s * 0.5, 0);
                    cairo_line_to(cr, d * s * 1.1, -s * 0.45);
                    cairo_line_to(cr, d * s * 1.1, s * 0.45);
                    cairo_close_path(cr);
                }
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, 0, s * 0.55, 0, 2 * M_PI);
                setColor(cr, c, 0.45);
                cairo_fill(cr);
                cairo_restore(cr);
            }
        }
    }
    if (n == 2) {
        // The sea on the horizon, then the beach.
        cairo_rectangle(cr, 0, h * 0.72, w, h * 0.28);
        // The sea uses fixed colours instead of the theme's, so a greyed theme does not change it.
        // stageTile() drains such colours afterwards with its saturation pass.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, h * 0.72, 0, h);
        addStop(g, 0, parseColor("#2fa7d1"));
        addStop(g, 1, parseColor("#17799e"));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        for (int k = 0; k < 4; ++k) {
            // The four foam lines sit at 0.74h, 0.765h, 0.79h and 0.815h. Adding k to the sine's
            // angle shifts the ripples from line to line so they do not run in parallel.
            double y = h * (0.74 + k * 0.025);
            cairo_move_to(cr, 0, y);
            for (int i = 0; i <= 40; ++i) {
                cairo_line_to(cr, w * i / 40.0, y + 3 * std::sin(i * 1.3 + k));
            }
            setColor(cr, {1, 1, 1}, 0.35);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        // The beach is painted over the lower part of the sea, with its ridge between 0.87h and
        // 0.9h. The phase is fixed, so this branch takes no random numbers for its ground.
        hill(cr, w, h, h * 0.9, h * 0.03, 1.5, 1, t.hillNear);
        for (int i = 0; i < 10; ++i) {
            // Starting at 0.91h keeps the centre of a starfish below the lowest point of the beach
            // ridge at 0.9h, so it lies on sand and not on water.
            double x = rng.range(0, w), y = rng.range(h * 0.91, h * 0.99);
            starPath(cr, x, y, 7, 3, 5);
            setColor(cr, parseColor("#ff8a65"), 0.9);
            cairo_fill(cr);
        }
    } else {
        // The far hill must come first because the near one overlaps it. Their ridges lie at 0.72h
        // to 0.78h and 0.83h to 0.88h, which leaves a strip of the far hill in view between them.
        hill(cr, w, h, h * 0.78, h * 0.06, 1.3, rng.range(0, 6), t.hillFar);
        hill(cr, w, h, h * 0.88, h * 0.05, 2.1, rng.range(0, 6), t.hillNear);
    }
    if (n == 1) {
        for (int i = 0; i < 40; ++i) {
            // The near ridge can dip to 0.88h, below the first flowers at 0.86h, but the far hill
            // fills the ground from 0.78h at the latest, so no flower hangs in the sky.
            double x = rng.range(0, w), y = rng.range(h * 0.86, h * 0.99);
            Rgb c = hsv(rng.range(0, 360), 0.55, 1);
            for (int pe = 0; pe < 5; ++pe) {
                double a = pe * 2 * M_PI / 5;
                cairo_arc(cr, x + std::cos(a) * 3, y + std::sin(a) * 3, 2.4, 0, 2 * M_PI);
                setColor(cr, c);
                cairo_fill(cr);
            }
            // The yellow centre comes after the five petals because they reach inwards to 0.6 from
            // the middle and would otherwise cover it.
            cairo_arc(cr, x, y, 1.8, 0, 2 * M_PI);
            setColor(cr, parseColor("#fff176"));
            cairo_fill(cr);
        }
    } else if (n == 3) {
        // Lollipop trees on the hills.
        for (int i = 0; i < 9; ++i) {
            // y is the foot of the stick. For s = 20 the stick rises 40 and the head, centred 48
            // up, spans 28 to 68 above the foot, so it hides the top of the stick. The gloss
            // gradient uses the same two heights.
            double x = rng.range(0, w), y = rng.range(h * 0.8, h * 0.95), s = rng.range(14, 26);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y - s * 2);
            setColor(cr, {1, 1, 1});
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            cairo_arc(cr, x, y - s * 2.4, s, 0, 2 * M_PI);
            fillGlossy(cr, hsv(rng.range(280, 380), 0.5, 1), 1.5, parseColor("#7b1fa2"), 0, y - s * 3.4, 0,
                       y - s * 1.4);
            // The arc stops short of a full circle, from 0.3 to 5.5 radians, so the white ring
            // stays open and reads as a swirl.
            cairo_arc(cr, x, y - s * 2.4, s * 0.55, 0.3, 5.5);
            setColor(cr, {1, 1, 1}, 0.7);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
    } else if (n == 4) {
        for (int i = 0; i < 7; ++i) {
            double x = rng.range(0, w), y = rng.range(h * 0.8, h * 0.93), s = rng.range(18, 34);
            cairo_move_to(cr, x, y - s * 2);
            cairo_line_to(cr, x + s * 0.8, y);
            cairo_line_to(cr, x - s * 0.8, y);
            cairo_close_path(cr);
            fillGlossy(cr, parseColor("#2e7d6b"), 1.4, parseColor("#12382f"), 0, y - s * 2, 0, y);
            // The snow cap starts at the tree's tip and ends 0.85s below it. There the tree is
            // 0.34s wide on either side, so the cap's 0.35s just covers the green edge.
            cairo_move_to(cr, x, y - s * 2);
            cairo_line_to(cr, x + s * 0.35, y - s * 1.15);
            cairo_line_to(cr, x - s * 0.35, y - s * 1.15);
            cairo_close_path(cr);
            setColor(cr, {1, 1, 1}, 0.9);
            cairo_fill(cr);
        }
        // Snowflakes are scattered over the full height after hills and trees, so some fall in
        // front of them.
        for (int i = 0; i < 60; ++i) {
            cairo_arc(cr, rng.range(0, w), rng.range(0, h), rng.range(1, 3), 0, 2 * M_PI);
            setColor(cr, {1, 1, 1}, rng.range(0.3, 0.8));
            cairo_fill(cr);
        }
    }
    if (calm) {
        // Soften the play area so bubbles stay the brightest thing on screen.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        // The white veil is clear at the top and bottom edges and strongest between 30% and 70% of
        // the height. The night stage gets 0.05 where the meadow gets 0.15, since white stands out
        // far more on a dark picture.
        addStop(g, 0, {1, 1, 1}, 0);
        addStop(g, 0.3, {1, 1, 1}, n == 4 ? 0.05 : n == 3 ? 0.08 : 0.15);
        addStop(g, 0.7, {1, 1, 1}, n == 4 ? 0.05 : n == 3 ? 0.06 : 0.1);
        addStop(g, 1, {1, 1, 1}, 0);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

// Frame pieces share a beam look per stage: wood, coral rope, candy stripes, ice.
void beam(cairo_t* cr, double x, double y, double w, double h, int n, const Theme& t, bool vertical) {
    // x, y, w, h is the outer box, and vertical tells which side is the length. The corner radius
    // is 35% of the shorter side, and the gradient runs across the thickness so the bar looks
    // round.
    roundRectPath(cr, x, y, w, h, std::min(w, h) * 0.35);
    cairo_pattern_t* g =
        vertical ? cairo_pattern_create_linear(x, 0, x + w, 0) : cairo_pattern_create_linear(0, y, 0, y + h);
    addStop(g, 0, lighter(t.frame, 0.3));
    addStop(g, 0.5, t.frame);
    addStop(g, 1, darker(t.frame, 0.25));
    cairo_set_source(cr, g);
    // The path is kept after the fill so that the same outline can be stroked. A plain cairo_fill
    // would clear it and leave the stroke below with nothing to draw.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, t.frameDark);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_save(cr);
    // The 2-unit outline reaches 1 unit inside the edge, so a clip inset by 1 keeps the pattern
    // off it. A clip can be widened again only by restoring the state, hence the save before it.
    roundRectPath(cr, x + 1, y + 1, w - 2, h - 2, std::min(w, h) * 0.35);
    cairo_clip(cr);
    double len = vertical ? h : w, thick = vertical ? w : h;
    // Patterns repeat every 1.6 thicknesses, so an 18-wide pillar gets one every 28.8 units. The
    // thickness must be above zero for the loop to advance. The last motif may run past the end,
    // where the clip cuts it.
    for (double s = 0; s < len; s += thick * 1.6) {
        if (n == 3) {
            // Candy stripes.
            if (vertical) {
                // Each stripe is a slanted band 0.6 thicknesses wide in a step of 1.6, so a full
                // unit of the frame colour shows between two white stripes.
                cairo_move_to(cr, x, y + s);
                cairo_line_to(cr, x + w, y + s + w * 0.8);
                cairo_line_to(cr, x + w, y + s + w * 1.4);
                cairo_line_to(cr, x, y + s + w * 0.6);
            } else {
                cairo_move_to(cr, x + s, y);
                cairo_line_to(cr, x + s + h * 0.8, y + h);
                cairo_line_to(cr, x + s + h * 1.4, y + h);
                cairo_line_to(cr, x + s + h * 0.6, y);
            }
            cairo_close_path(cr);
            setColor(cr, {1, 1, 1}, 0.75);
            cairo_fill(cr);
        } else if (n == 1) {
            // Wood grain.
            if (vertical) {
                // A grain line is 1.4 thicknesses long in a step of 1.6, which leaves a short
                // break before the next one.
                cairo_move_to(cr, x + w * 0.3, y + s);
                cairo_curve_to(cr, x + w * 0.6, y + s + thick * 0.5, x + w * 0.2, y + s + thick, x + w * 0.5,
                               y + s + thick * 1.4);
            } else {
                cairo_move_to(cr, x + s, y + h * 0.35);
                cairo_curve_to(cr, x + s + thick * 0.5, y + h * 0.6, x + s + thick, y + h * 0.2,
                               x + s + thick * 1.4, y + h * 0.5);
            }
            setColor(cr, t.frameDark, 0.35);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        } else if (n == 2) {
            double cx = vertical ? x + w / 2 : x + s, cy = vertical ? y + s : y + h / 2;
            cairo_arc(cr, cx, cy, thick * 0.22, 0, 2 * M_PI);
            setColor(cr, {1, 1, 1}, 0.55);
            cairo_fill(cr);
        } else {
            double cx = vertical ? x + w / 2 : x + s, cy = vertical ? y + s : y + h / 2;
            starPath(cr, cx, cy, thick * 0.3, thick * 0.08, 6, -90);
            setColor(cr, {1, 1, 1}, 0.7);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    // A shine along the beam.
    if (vertical) {
        // The shine is drawn after the restore, outside the pattern's clip, so its own insets have
        // to keep it away from the rounded ends.
        cairo_rectangle(cr, x + w * 0.2, y + 4, w * 0.15, h - 8);
    } else {
        cairo_rectangle(cr, x + 6, y + h * 0.18, w - 12, h * 0.12);
    }
    setColor(cr, {1, 1, 1}, 0.35);
    cairo_fill(cr);
}

// Draws one of three frame pieces chosen by the "part" parameter: "top", "left", or the right side
// for any other value. The left and right pieces share their code and differ in the x positions,
// which are mirrored.
void themeFront(cairo_t* cr, const FrameSpec& f) {
    int n = f.params.integer("theme", 1);
    Theme t = theme(n);
    std::string part = f.params.str("part");
    double w = f.width, h = f.height;
    // The beam starts 6 units left of the picture and is 12 wider than it, so its rounded ends and
    // end outlines fall outside and the bar seems to run on past the screen.
    if (part == "top") {
        // A beam across the top with bunting under it; the HUD sits on the beam.
        beam(cr, -6, 0, w + 12, h * 0.62, n, t, false);
        Rng rng(f.name);
        // Pennants are 26 wide in steps of 34, leaving gaps of 8. A 360-wide piece gets eleven,
        // the last at x = 350 and cut by the edge. They hang from 0.6h, slightly above the beam's
        // lower edge at 0.62h, so no gap shows.
        for (double x = 10; x < w; x += 34) {
            cairo_move_to(cr, x, h * 0.6);
            cairo_line_to(cr, x + 26, h * 0.6);
            cairo_line_to(cr, x + 13, h * 0.9);
            cairo_close_path(cr);
            Rgb c = hsv(rng.range(0, 360), n == 4 ? 0.3 : 0.55, 1);
            fillGlossy(cr, c, 1.2, darker(c, 0.5), 0, h * 0.6, 0, h);
        }
        return;
    }
    bool left = part == "left";
    double pw = f.params.num("pillar", 18);
    double px = left ? 0 : w - pw;
    // The pillar starts 10 above the picture to hide its rounded top and ends at h - 30. The base
    // block drawn next begins at h - 36, so it covers the lower end; swapping the two would expose
    // it.
    beam(cr, px, -10, pw, h - 20, n, t, true);
    // A corner ornament at the bottom that the side pillar stands on.
    double bx = left ? 0 : w - 56;
    roundRectPath(cr, bx, h - 36, 56, 34, 12);
    fillGlossy(cr, t.frame, 2, t.frameDark, 0, h - 36, 0, h);
    // The ornament sits 22 in from the outer edge on either side, and 20 above the bottom places
    // it near the middle of the base block, which spans h - 36 to h - 2.
    double ox = left ? 22 : w - 22;
    if (n == 1) {
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * M_PI / 5;
            cairo_arc(cr, ox + std::cos(a) * 6, h - 20 + std::sin(a) * 6, 5, 0, 2 * M_PI);
            setColor(cr, parseColor("#ffffff"));
            cairo_fill(cr);
        }
        cairo_arc(cr, ox, h - 20, 4, 0, 2 * M_PI);
        setColor(cr, parseColor("#ffca28"));
        cairo_fill(cr);
    } else if (n == 2) {
        starPath(cr, ox, h - 20, 12, 5, 5);
        fillGlossy(cr, parseColor("#ffb74d"), 1.4, parseColor("#8c3b22"), 0, h - 32, 0, h - 8);
    } else if (n == 3) {
        cairo_arc(cr, ox, h - 20, 11, 0, 2 * M_PI);
        fillGlossy(cr, parseColor("#f48fb1"), 1.4, parseColor("#5a1f6b"), 0, h - 31, 0, h - 9);
        cairo_arc(cr, ox, h - 20, 6, 0.5, 5.5);
        setColor(cr, {1, 1, 1});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    } else {
        starPath(cr, ox, h - 20, 12, 3, 6);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
}

// Makes two pictures meant to sandwich the waiting bubble: "back" gives the panel and the cup's
// hollow, any other layer just the front rim. Both work from the same cupX and cupY, so a change
// to the cup's place must go through those two values.
void nextPanel(cairo_t* cr, const FrameSpec& f) {
    int n = f.params.integer("theme", 1);
    Theme t = theme(n);
    double w = f.width, h = f.height;
    // The bubble cup is at (w - 36, 30) and the counter at (w - 33, 63), both measured from the bottom.
    double cupX = w - 36, cupY = h - 30;
    if (f.params.str("layer") == "back") {
        roundRectPath(cr, 2, 6, w - 6, h - 8, 22);
        fillGlossy(cr, t.frame, 2.4, t.frameDark, 0, 6, 0, h);
        // The dark plate covers 58 to 82 units above the bottom, which takes in the counter's
        // height of 63.
        roundRectPath(cr, cupX - 26, h - 82, 52, 24, 12);
        setColor(cr, darker(t.frame, 0.45), 0.85);
        cairo_fill(cr);
        cairo_arc(cr, cupX, cupY, 24, 0, 2 * M_PI);
        // The inner circle of the gradient sits 6 units above the cup's centre, so the lighter
        // spot is off-centre and the cup looks hollow.
        cairo_pattern_t* g = cairo_pattern_create_radial(cupX, cupY - 6, 4, cupX, cupY, 24);
        addStop(g, 0, darker(t.frame, 0.2));
        addStop(g, 1, darker(t.frame, 0.55));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        return;
    }
    // Front rim: the lower half of the cup's ring, drawn over the waiting bubble.
    cairo_arc(cr, cupX, cupY, 24, M_PI * 0.1, M_PI * 0.9);
    // The rim is stroked twice along the same arc, dark at width 6 and then light at 3.5, which
    // leaves a dark edge of 1.25 on both sides. Stroking clears the path, so the arc has to be
    // added again in between.
    setColor(cr, t.frameDark);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_arc(cr, cupX, cupY, 24, M_PI * 0.1, M_PI * 0.9);
    setColor(cr, lighter(t.frame, 0.25));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
}

// Paints from back to front: shadow, body, clipped scene, window outline, ribbon, then either the
// count plate or the lock cover. Later steps rely on covering earlier ones, so the order matters.
void stageTile(cairo_t* cr, const FrameSpec& f) {
    int n = f.params.integer("stage", 1);
    bool locked = f.params.integer("locked", 0) != 0;
    Theme t = locked ? greyTheme(theme(n)) : theme(n);
    double w = f.width, h = f.height;
    roundRectPath(cr, 6, 12, w - 12, h - 16, 30);
    setColor(cr, {0, 0, 0}, 0.25);
    cairo_fill(cr);
    roundRectPath(cr, 4, 6, w - 8, h - 14, 30);
    fillGlossy(cr, t.frame, 3, t.frameDark, 0, 0, 0, h);
    cairo_save(cr);
    roundRectPath(cr, 18, 20, w - 36, h - 44, 22);
    cairo_clip(cr);
    // With the origin moved to the window's corner, landscape() can be given the window's size and
    // draw from 0, 0. The restore further down undoes both this shift and the clip.
    cairo_translate(cr, 18, 20);
    // The seed holds the stage number but not the locked flag, so the scenery keeps its layout
    // when a stage is unlocked.
    landscape(cr, w - 36, h - 44, n, t, "stage" + std::to_string(n), false);
    // A few bubbles hanging from the top, like a level waiting to be played.
    Rng rng("stagebubbles" + std::to_string(n));
    const char* colors[] = {"#ef3b3b", "#ffd21f", "#3cc13c", "#2f8cf0", "#a64ee8", "#ff8a1e"};
    // The rows hold 9, 7 and 5 bubbles and begin at x = 24, 45 and 66. Each row moves in by 21,
    // half the spacing of 42, and drops by 36, close to 42 * 0.866, the row height of a tight
    // honeycomb.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 9 - row * 2; ++col) {
            double x = 24 + row * 21 + col * 42, y = 24 + row * 36;
            // The cast cuts off the fraction, so values from 0 up to but not including 6 pick one
            // of the six entries. The upper limit has to match the length of the colour list.
            Rgb c = parseColor(colors[static_cast<int>(rng.range(0, 6))]);
            glossySphere(cr, x, y, 19, locked ? grey(c) : c, 1);
        }
    }
    drawPigMascot(cr, (w - 36) * 0.3, (h - 44) * 0.72, 44, locked ? "sleepy" : "happy");
    drawBird(cr, (w - 36) * 0.72, (h - 44) * 0.45, 36, "fly", true);
    if (locked) {
        // Drain every colour from a locked stage, characters included.
        cairo_set_operator(cr, CAIRO_OPERATOR_HSL_SATURATION);
        // This operator takes just the saturation from the source and keeps the hue and brightness
        // of what is already there. Any neutral grey has zero saturation, so the exact value 0.5
        // does not matter. The paint is confined to the window by the clip.
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
        // Back to the normal operator, so that later drawing covers the picture instead of
        // altering its saturation.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_restore(cr);
    // The outline comes after the restore so that its outer half is not clipped away; it also
    // covers the edge where the scene meets the body.
    roundRectPath(cr, 18, 20, w - 36, h - 44, 22);
    setColor(cr, t.frameDark);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Title ribbon and progress plate (the count label is drawn by the game at 73% x, 8% y).
    double rw = w * 0.72, rh = 54, rx = (w - rw) / 2, ry = h * 0.46;
    roundRectPath(cr, rx, ry, rw, rh, 16);
    Rgb rc = locked ? grey(parseColor("#e94b6a")) : parseColor("#e94b6a");
    fillGlossy(cr, rc, 2.4, darker(rc, 0.6), 0, ry, 0, ry + rh);
    TextStyle ts;
    ts.size = 28;
    ts.outline = 2.2;
    ts.outlineColor = darker(rc, 0.6);
    ts.maxWidth = rw - 20;
    drawText(cr, theme(n).title, w / 2, ry + rh * 0.46, ts);
    double py = h - h * 0.08;
    if (!locked) {
        // The plate is 120 wide and centred on the label's point, 73% across and 8% up from the
        // bottom. The star is pushed 44 to the left to leave room for the number.
        roundRectPath(cr, w * 0.73 - 60, py - 20, 120, 40, 20);
        setColor(cr, {0, 0, 0}, 0.45);
        cairo_fill_preserve(cr);
        setColor(cr, {1, 1, 1}, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        starPath(cr, w * 0.73 - 44, py, 11, 5, 5);
        setColor(cr, parseColor("#ffd21f"));
        cairo_fill(cr);
    }
    if (locked) {
        // The dark veil goes over the scene and the ribbon but before the padlock and its message,
        // which therefore keep their full contrast.
        roundRectPath(cr, 18, 20, w - 36, h - 44, 22);
        setColor(cr, {0.1, 0.1, 0.15}, 0.35);
        cairo_fill(cr);
        cairo_arc(cr, w / 2, h * 0.3, 56, 0, 2 * M_PI);
        setColor(cr, {0, 0, 0}, 0.35);
        cairo_fill(cr);
        drawIcon(cr, "lock", w / 2, h * 0.3, 44);
        drawText(cr, "完成上一章解锁", w / 2, h * 0.86,
                 {24, {1, 1, 1}, 2, {0.2, 0.2, 0.2}, true, w - 60, true});
    }
}

void levelTileBg(cairo_t* cr, const FrameSpec& f) {
    int n = f.params.integer("stage", 1);
    bool locked = f.params.integer("locked", 0) != 0;
    Theme t = locked ? greyTheme(theme(n)) : theme(n);
    double w = f.width, h = f.height;
    cairo_save(cr);
    // The picture is inset by 8, while the ring drawn by levelFrame() covers 2 to 14 from the
    // edge. When both are made at the same size, the ring overlaps the picture by 6 and hides its
    // border.
    roundRectPath(cr, 8, 8, w - 16, h - 16, 26);
    cairo_clip(cr);
    sky(cr, w, h, t);
    // The stage number serves as the phase of the ridge, so the hill has a different outline from
    // stage to stage without any random numbers.
    hill(cr, w, h, h * 0.92, h * 0.05, 1.5, n, t.hillNear);
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, {1, 1, 1}, n == 4 ? 0.08 : 0.25);
    cairo_fill(cr);
    cairo_restore(cr);
    if (locked) {
        cairo_arc(cr, w / 2, h * 0.48, 64, 0, 2 * M_PI);
        setColor(cr, {0, 0, 0}, 0.25);
        cairo_fill(cr);
        drawIcon(cr, "lock", w / 2, h * 0.48, 50);
        drawText(cr, "尚未解锁", w / 2, h * 0.7, {28, {1, 1, 1}, 2, {0.25, 0.25, 0.25}, true, w - 60, true});
    }
}

void levelFrame(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    Rgb c = parseColor(f.params.str("color", "#f08a24"));
    // With the even-odd rule the area inside both rectangles counts as outside, so the fill leaves
    // a ring 12 wide and an untouched opening. This needs roundRectPath() to add to the current
    // path, not replace it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundRectPath(cr, 2, 2, w - 4, h - 4, 30);
    roundRectPath(cr, 14, 14, w - 28, h - 28, 22);
    fillGlossy(cr, c, 2.4, darker(c, 0.55), 0, 0, 0, h);
    // The fill rule is part of the context's state and would stay in force for later shapes, so it
    // is set back here.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundRectPath(cr, 14, 14, w - 28, h - 28, 22);
    setColor(cr, darker(c, 0.45));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The dots sit 8 from the edge, the middle of a ring that spans 2 to 14. A 200-wide frame gets
    // four along the top and four along the bottom, at x = 40, 76, 112 and 148.
    for (double x = 40; x < w - 30; x += 36) {
        cairo_arc(cr, x, 8, 2.4, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, h - 8, 2.4, 0, 2 * M_PI);
    }
    setColor(cr, lighter(c, 0.6));
    cairo_fill(cr);
    // A cream band along the bottom behind the stars and the best score.
    roundRectPath(cr, 22, h - 70, w - 44, 48, 18);
    setColor(cr, parseColor("#fff3d6"), 0.92);
    cairo_fill_preserve(cr);
    setColor(cr, darker(c, 0.3));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

void menuBg(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    Theme t = theme(1);
    // Only the two sky colours are replaced; the hills keep the meadow palette, and stage 1 is
    // passed on so that the flowers and birds are drawn too.
    t.skyTop = parseColor("#4fc0ff");
    t.skyBottom = parseColor("#fff4c2");
    landscape(cr, w, h, 1, t, f.name, false);
    // The bubbles have a seed of their own, so changes to the random calls inside landscape() do
    // not move them.
    Rng rng(f.name + "bubbles");
    const char* colors[] = {"#ef3b3b", "#ffd21f", "#3cc13c", "#2f8cf0", "#a64ee8", "#ff8a1e"};
    for (int i = 0; i < 18; ++i) {
        double r = rng.range(8, 22);
        double x = rng.range(0, w), y = rng.range(h * 0.3, h * 0.8);
        // The bubble is first painted at full strength into a group and then faded as a whole.
        // Fading its parts one by one would let the layers of the sphere show through each other.
        cairo_push_group(cr);
        glossySphere(cr, x, y, r, parseColor(colors[i % 6]), 1);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.55);
    }
}

// Draws one layer of the level screen, picked by "part": "bg" by default, "top1" for a bank of
// clouds, "top2" for bunting, and the grass strip for any other value.
void levelBg(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    std::string part = f.params.str("part", "bg");
    Theme t = theme(1);
    if (part == "bg") {
        t.skyTop = parseColor("#67c6ff");
        t.skyBottom = parseColor("#e9fbff");
        landscape(cr, w, h, 1, t, f.name, true);
        return;
    }
    Rng rng(f.name);
    if (part == "top1") {
        for (int i = 0; i < 9; ++i) {
            // Nine clouds start w / 8 apart, from edge to edge. At w = 480 that is 60, at most 100
            // after the random shift, while even two of the smallest clouds reach 114 towards each
            // other, so the bank has no gaps.
            cloud(cr, i * w / 8 + rng.range(-20, 20), h * 0.45 + rng.range(-10, 10), rng.range(60, 90),
                  {1, 1, 1}, 0.95);
        }
        return;
    }
    if (part == "top2") {
        // Bunting strung across the top of the screen.
        cairo_move_to(cr, 0, 10);
        // Both control points share one height, so the string hangs symmetrically and its lowest
        // point reaches three quarters of the way from 10 to 0.55h.
        cairo_curve_to(cr, w * 0.33, h * 0.55, w * 0.66, h * 0.55, w, 10);
        setColor(cr, parseColor("#8d6e63"));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        for (int i = 1; i < 24; ++i) {
            double tt = i / 24.0;
            // This is the string's own curve worked out by hand: 4 * 0.75 gives the 3t(1 - t) of a
            // cubic whose two control points are level. For h = 120 the middle flag hangs at 10 +
            // 42 + 2 = 54. If the curve above changes, this must change with it.
            double x = w * tt, y = 10 + (h * 0.55 - 10) * 4 * tt * (1 - tt) * 0.75 + 2;
            cairo_move_to(cr, x - 12, y);
            cairo_line_to(cr, x + 12, y);
            cairo_line_to(cr, x, y + 28);
            cairo_close_path(cr);
            Rgb c = hsv(i * 47, 0.6, 1);
            fillGlossy(cr, c, 1.2, darker(c, 0.5), 0, y, 0, y + 28);
        }
        return;
    }
    // bottom: grass with flowers
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 96; ++i) {
        double x = w * i / 96.0;
        // Odd and even points alternate by 5 units to make blade tips, and a slow sine of 4 units
        // keeps the row of tips from looking ruled.
        cairo_line_to(cr, x, h * 0.3 + (i % 2 ? 3 : -2) + 4 * std::sin(i * 0.3));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    fillGlossy(cr, parseColor("#5cbf4a"), 2, parseColor("#2e6b22"), 0, h * 0.3, 0, h);
    for (int i = 0; i < 26; ++i) {
        double x = rng.range(0, w), y = rng.range(h * 0.55, h * 0.9);
        Rgb c = hsv(rng.range(0, 360), 0.5, 1);
        for (int pe = 0; pe < 5; ++pe) {
            double a = pe * 2 * M_PI / 5;
            cairo_arc(cr, x + std::cos(a) * 4, y + std::sin(a) * 4, 3, 0, 2 * M_PI);
            setColor(cr, c);
            cairo_fill(cr);
        }
        cairo_arc(cr, x, y, 2.2, 0, 2 * M_PI);
        setColor(cr, parseColor("#fff176"));
        cairo_fill(cr);
    }
}

void sun(cairo_t* cr, const FrameSpec& f) {
    // The centre is fixed near the top left corner while the radius grows with the picture. At 200
    // by 200 the radius is 84, so much of the disc lies outside, and the face is shifted right by
    // 0.2r to bring it further into view.
    double cx = 30, cy = 30, r = std::min(f.width, f.height) * 0.42;
    glow(cr, cx, cy, r * 1.5, parseColor("#fff59d"), 0.7);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    fillGlossy(cr, parseColor("#ffd21f"), 2.5, parseColor("#e08a00"), 0, cy - r, 0, cy + r);
    for (int s : {-1, 1}) {
        // Angles from 1.1 to 1.9 pi trace the upper part of a circle, since y grows downwards,
        // which gives closed, smiling eyes. The mouth below uses the lower part for the same
        // reason.
        cairo_arc(cr, cx + s * r * 0.3 + r * 0.2, cy + r * 0.15, r * 0.12, M_PI * 1.1, M_PI * 1.9);
        setColor(cr, parseColor("#7a4a00"));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        glow(cr, cx + s * r * 0.5 + r * 0.2, cy + r * 0.42, r * 0.16, parseColor("#ff7043"), 0.6);
    }
    cairo_arc(cr, cx + r * 0.2, cy + r * 0.42, r * 0.2, 0.2, M_PI - 0.2);
    setColor(cr, parseColor("#7a4a00"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Shared by the logo and the splash so that both show the same wording and colours. The outline is
// 12% of the size, so it keeps its proportion: 7.68 at size 64 and 6.24 at 52.
void titleText(cairo_t* cr, double cx, double cy, double size, double maxW) {
    const std::string title = "泡泡猪乐园";
    TextStyle t;
    t.size = size;
    t.fill = parseColor("#fff7d1");
    t.outline = size * 0.12;
    t.outlineColor = parseColor("#c2185b");
    t.maxWidth = maxW;
    drawText(cr, title, cx, cy, t);
}

void logo(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    // Title on a cloud; the quest button sits below it, centred 115 units above the bottom edge.
    cloud(cr, w / 2, h * 0.26, w * 0.48, {1, 1, 1}, 0.95);
    const char* colors[] = {"#ef3b3b", "#ffd21f", "#3cc13c", "#2f8cf0", "#a64ee8"};
    // The five bubbles run from 12% to 88% of the width, with every second one 10 lower. They come
    // after the cloud and before the title, so the lettering stays on top.
    for (int i = 0; i < 5; ++i) {
        glossySphere(cr, w * 0.12 + i * w * 0.19, h * 0.06 + (i % 2) * 10, 14, parseColor(colors[i]), 1);
    }
    titleText(cr, w / 2, h * 0.25, 64, w * 0.92);
    TextStyle sub;
    sub.size = 20;
    sub.fill = parseColor("#ffffff");
    sub.outline = 2.4;
    sub.outlineColor = parseColor("#1e6fb8");
    drawText(cr, "FIZZLARK", w / 2, h * 0.41, sub);
}

void splash(cairo_t* cr, const FrameSpec& f) {
    double w = f.width, h = f.height;
    cairo_arc(cr, w / 2, h / 2, w * 0.46, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h * 0.4, 10, w / 2, h / 2, w * 0.46);
    addStop(g, 0, parseColor("#fff8e1"));
    addStop(g, 1, parseColor("#ffe0b2"));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    const char* colors[] = {"#ef3b3b", "#ffd21f", "#3cc13c", "#2f8cf0", "#a64ee8", "#ff8a1e"};
    for (int i = 0; i < 6; ++i) {
        // The six bubbles fan out around the top of the disc in steps of 0.42 radians. The offsets
        // run from -2.5 to 2.5 steps, about 60 degrees to either side of straight up.
        double a = -M_PI / 2 + (i - 2.5) * 0.42;
        glossySphere(cr, w / 2 + std::cos(a) * w * 0.36, h * 0.5 + std::sin(a) * w * 0.36, 20,
                     parseColor(colors[i]));
    }
    drawPigMascot(cr, w / 2, h * 0.42, 70, "happy");
    titleText(cr, w / 2, h * 0.72, 52, w * 0.8);
    TextStyle sub;
    sub.size = 18;
    sub.fill = {1, 1, 1};
    sub.outline = 2;
    sub.outlineColor = parseColor("#1e6fb8");
    drawText(cr, "FIZZLARK", w / 2, h * 0.84, sub);
}

// A villain cloud with an angry face, from which the cursed bubbles come.
void stormCloud(cairo_t* cr, double x, double y, double s) {
    cloud(cr, x, y, s, parseColor("#5e4b7a"), 1);
    // d mirrors the same triangle to the left and right, which gives two eyes slanting towards the
    // middle. Offsets and line width scale with s, so the face fits a cloud of any size.
    for (int d : {-1, 1}) {
        cairo_move_to(cr, x + d * s * 0.35, y - s * 0.12);
        cairo_line_to(cr, x + d * s * 0.1, y - s * 0.02);
        cairo_line_to(cr, x + d * s * 0.3, y + s * 0.08);
        cairo_close_path(cr);
        setColor(cr, parseColor("#ffeb3b"));
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y + s * 0.3, s * 0.18, M_PI * 1.15, M_PI * 1.85);
    setColor(cr, parseColor("#2a1f3a"));
    cairo_set_line_width(cr, s * 0.06);
    cairo_stroke(cr);
}

// Builds one story picture from optional layers, each switched on by a parameter. They are painted
// from back to front: landscape, storm, bubbles, pigs, cannon, boat, bird, sparkles and finally
// the caption.
void storyPanel(cairo_t* cr, const FrameSpec& f) {
    const Params& p = f.params;
    double w = f.width, h = f.height;
    int n = p.integer("theme", 1);
    Theme t = theme(n);
    // Bubbles and sparkles share this generator, so a different bubble count also moves the
    // sparkles.
    Rng rng(f.name);
    roundRectPath(cr, 4, 4, w - 8, h - 8, 16);
    setColor(cr, parseColor("#3b2a1a"));
    cairo_fill(cr);
    cairo_save(cr);
    roundRectPath(cr, 10, 10, w - 20, h - 20, 12);
    cairo_clip(cr);
    // From here to the restore, coordinates are relative to the inner window and run to iw and ih.
    // The clip cuts off whatever reaches past it, so the dark border stays whole.
    cairo_translate(cr, 10, 10);
    double iw = w - 20, ih = h - 20;
    landscape(cr, iw, ih, n, t, f.name, false);
    // The purple tint comes before the storm cloud and the characters, so it darkens just the
    // landscape.
    if (p.integer("storm", 0)) {
        cairo_rectangle(cr, 0, 0, iw, ih);
        setColor(cr, parseColor("#3a2a5a"), 0.35);
        cairo_fill(cr);
        stormCloud(cr, iw * 0.68, ih * 0.22, 90);
    }
    int bubbles = p.integer("bubbles", 0);
    std::string kind = p.str("bubblekind", "color");
    const char* colors[] = {"#ef3b3b", "#ffd21f", "#3cc13c", "#2f8cf0", "#a64ee8", "#ff8a1e"};
    for (int i = 0; i < bubbles; ++i) {
        // Position and size are drawn before the kind is looked at, so changing "bubblekind"
        // recolours the bubbles without moving them. A kind that is not listed below is drawn as a
        // plain colour bubble.
        double x = rng.range(20, iw - 20), y = rng.range(20, ih * 0.55), r = rng.range(12, 20);
        if (kind == "curse") {
            glow(cr, x, y, r * 1.3, parseColor("#d500f9"), 0.4);
            glossySphere(cr, x, y, r, parseColor("#4a1a5c"), 1);
            for (int d : {-1, 1}) {
                cairo_arc(cr, x + d * r * 0.3, y - r * 0.05, r * 0.12, 0, 2 * M_PI);
                setColor(cr, parseColor("#ff4081"));
                cairo_fill(cr);
            }
        } else if (kind == "thunder") {
            glossySphere(cr, x, y, r, parseColor("#3949ab"), 1);
            boltPath(cr, x, y, r * 0.7);
            setColor(cr, parseColor("#ffeb3b"));
            cairo_fill(cr);
        } else if (kind == "rainbow") {
            glossySphere(cr, x, y, r, hsv(i * 53, 0.7, 1), 1);
        } else {
            glossySphere(cr, x, y, r, parseColor(colors[i % 6]), 1);
        }
    }
    int pigs = p.integer("pigs", 0);
    std::string mood = p.str("mood", "happy");
    for (int i = 0; i < pigs; ++i) {
        // Pigs stand at 18%, 38%, 58% and 78% of the width; a fifth would be centred at 98% and
        // cut by the border. The fourth shares its x with the cannon. Odd ones stand 8 higher and
        // are 4 smaller, as if further back.
        double x = iw * (0.18 + 0.2 * i), y = ih * 0.74 - (i % 2) * 8;
        drawPigMascot(cr, x, y, 34 - (i % 2) * 4, mood);
    }
    if (p.integer("cannon", 0)) {
        double x = iw * 0.78, y = ih * 0.78;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // A negative angle leans the barrel to the left. It is drawn upwards from the origin, so
        // it turns about its lower end, which the half-disc added afterwards hides.
        cairo_rotate(cr, -0.5);
        roundRectPath(cr, -12, -70, 24, 70, 8);
        fillGlossy(cr, parseColor("#5c6bc0"), 1.6, parseColor("#1a237e"), -12, 0, 12, 0);
        cairo_restore(cr);
        cairo_arc(cr, x, y, 24, M_PI, 2 * M_PI);
        fillGlossy(cr, parseColor("#8d6e63"), 1.6, parseColor("#3e2723"), 0, y - 24, 0, y);
        // The shot lies on the barrel's line: 60 left and 110 up is an angle of about 0.5 radians,
        // the same as the rotation above. Change one and the other has to follow.
        glossySphere(cr, x - 60, y - 110, 16, parseColor("#ef3b3b"), 1);
    }
    if (p.integer("boat", 0)) {
        double x = iw * 0.5, y = ih * 0.8;
        // The crew first, so the hull hides their feet.
        drawPigMascot(cr, x - 55, y - 34, 24, "happy");
        drawPigMascot(cr, x + 50, y - 34, 22, "normal");
        cairo_move_to(cr, x - 110, y - 20);
        cairo_line_to(cr, x + 110, y - 20);
        cairo_line_to(cr, x + 80, y + 20);
        cairo_line_to(cr, x - 80, y + 20);
        cairo_close_path(cr);
        fillGlossy(cr, parseColor("#a1683a"), 2, parseColor("#4e2a10"), 0, y - 20, 0, y + 20);
        cairo_move_to(cr, x, y - 20);
        cairo_line_to(cr, x, y - 120);
        setColor(cr, parseColor("#4e2a10"));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 4, y - 118);
        cairo_line_to(cr, x + 80, y - 40);
        cairo_line_to(cr, x + 4, y - 40);
        cairo_close_path(cr);
        fillGlossy(cr, {1, 1, 1}, 1.6, parseColor("#90a4ae"), 0, y - 118, 0, y - 40);
    }
    std::string bird = p.str("bird");
    // The parameter does two jobs: an empty string means no bird, and any other value is handed to
    // drawBird() as the pose.
    if (!bird.empty()) {
        drawBird(cr, iw * p.num("birdx", 0.75), ih * p.num("birdy", 0.4), 34, bird, true);
    }
    if (p.integer("sparkles", 0)) {
        for (int i = 0; i < 14; ++i) {
            double x = rng.range(10, iw - 10), y = rng.range(10, ih * 0.7);
            starPath(cr, x, y, rng.range(5, 10), 2, 4, -90);
            setColor(cr, parseColor("#fff59d"));
            cairo_fill(cr);
        }
    }
    // This ends both the clip and the shift of origin, so the caption below is placed in
    // coordinates of the whole panel again.
    cairo_restore(cr);
    // Caption box along the bottom.
    std::string text = p.str("text");
    if (!text.empty()) {
        // The box takes the strip from h - 60 to h - 14 and covers the bottom of the picture, so
        // nothing important in a scene should be placed that low.
        double bh = 46, by = h - bh - 14;
        roundRectPath(cr, 18, by, w - 36, bh, 14);
        setColor(cr, parseColor("#fffdf3"), 0.94);
        cairo_fill_preserve(cr);
        setColor(cr, parseColor("#3b2a1a"));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        drawText(cr, text, w / 2, by + bh / 2, {19, parseColor("#3b2a1a"), 0, {}, true, w - 60, false});
    }
}

} // namespace

// Picks the drawing function by recipe name. An unknown name returns false before anything has
// been drawn, so the caller can tell that the recipe does not belong here.
bool drawSceneRecipe(cairo_t* cr, const FrameSpec& f) {
    const std::string& k = f.recipe;
    int n = f.params.integer("theme", 1);
    if (k == "theme_back") {
        // Adding the theme number to the seed gives different scenery to two themes that share a
        // frame name.
        landscape(cr, f.width, f.height, n, theme(n), f.name + std::to_string(n), true);
    } else if (k == "theme_front") {
        themeFront(cr, f);
    } else if (k == "next_panel") {
        nextPanel(cr, f);
    } else if (k == "stage_tile") {
        stageTile(cr, f);
    } else if (k == "level_tile_bg") {
        levelTileBg(cr, f);
    } else if (k == "level_frame") {
        levelFrame(cr, f);
    } else if (k == "menu_bg") {
        menuBg(cr, f);
    } else if (k == "level_bg") {
        levelBg(cr, f);
    } else if (k == "sun") {
        sun(cr, f);
    } else if (k == "logo") {
        logo(cr, f);
    } else if (k == "splash") {
        splash(cr, f);
    } else if (k == "story") {
        storyPanel(cr, f);
    } else if (k == "cloud") {
        // The scale is limited by half the width or by the height, whichever is smaller, so the
        // cloud fits sideways. At 200 by 100, s is 95 and the cloud spans about 12 to 193.
        cloud(cr, f.width / 2, f.height * 0.55, std::min(f.width / 2, f.height) * 0.95, {1, 1, 1}, 0.95);
        if (f.params.integer("balloon", 0)) {
            glossySphere(cr, f.width * 0.7, f.height * 0.25, f.height * 0.2, parseColor("#ef3b3b"), 1);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace art
