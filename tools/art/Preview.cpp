/*
 * Composes mock screens by replaying frame recipes at fixed positions on one cairo image and
 * writing the result as a PNG. Stage looks frames up by name and turns bottom-left game
 * coordinates into cairo's top-left ones. It also gathers the names it cannot find, and both
 * writers check that list after drawing, so one missing frame means no PNG. Frames overlap in call
 * order, so the sequence of put() calls sets which art lies in front.
 */
#include "Preview.h"

#include "Recipes.h"

#include <cairo.h>
#include <cmath>
#include <cstdio>

namespace art {

namespace {

// The layout is in 480 x 720 design units and KScale is pixels per unit, so the image is 960 x
// 1440 pixels.
constexpr double KW = 480, KH = 720, KScale = 2;

// Shared by the drawing functions of one preview. A lookup failure does not stop the drawing; it
// is remembered until the writer asks for missing().
class Stage {
public:
    Stage(const std::vector<AtlasSpec>& atlases, const std::string& themeSuffix)
        : _atlases(atlases), _suffix(themeSuffix) {}

    // Draws frame `name` with its anchor at (x, y) in game coordinates (origin bottom-left, y up).
    void put(cairo_t* cr, const std::string& name, double x, double y, double ax = 0.5, double ay = 0.5,
             double rotDeg = 0, double scale = 1, double scaleY = 0) {
        const FrameSpec* f = find(name);
        if (!f) {
            // Recording the name and carrying on lets one run report every absent frame. A name
            // that is put twice is listed twice.
            _missing += name + " ";
            return;
        }
        cairo_save(cr);
        // Cairo applies the last transform to the points first: the anchor moves to the origin,
        // then scaling, rotation and the move to (x, y). Rotation therefore turns about the
        // anchor, and a positive angle is clockwise on screen.
        cairo_translate(cr, x, KH - y);
        cairo_rotate(cr, rotDeg * M_PI / 180);
        cairo_scale(cr, scale, scaleY > 0 ? scaleY : scale);
        // ay counts from the bottom while the frame's own y runs down, hence 1 - ay. With ay = 0
        // the frame shifts up by its full height and its bottom edge rests on y; with ay = 1 its
        // top edge does.
        cairo_translate(cr, -ax * f->width, -(1 - ay) * f->height);
        drawRecipe(cr, *f);
        cairo_restore(cr);
    }
    const std::string& missing() const { return _missing; }
    const FrameSpec* frame(const std::string& name) const { return find(name); }

private:
    // The first match in atlas order wins. Atlases whose name starts with "map_theme" are skipped
    // unless they contain the wanted suffix, so equally named frames of other themes are not
    // picked up.
    const FrameSpec* find(const std::string& name) const {
        for (const auto& a : _atlases) {
            bool themed = a.name.find("map_theme") == 0;
            if (themed && a.name.find(_suffix) == std::string::npos) {
                continue;
            }
            for (const auto& f : a.frames) {
                if (f.name == name) {
                    return &f;
                }
            }
        }
        return nullptr;
    }
    // Held by reference, and find() returns pointers into it, so the caller's vector must outlive
    // the Stage and stay unchanged.
    const std::vector<AtlasSpec>& _atlases;
    std::string _suffix;
    std::string _missing;
};

} // namespace

namespace {

void dim(cairo_t* cr, double alpha) {
    cairo_rectangle(cr, 0, 0, KW, KH);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_fill(cr);
}

void drawMenu(cairo_t* cr, Stage& s) {
    s.put(cr, "main_bg", KW / 2, KH / 2);
    // Twelve copies turned in 30 degree steps close a full circle around the ray's top centre,
    // which stays at (30, 690).
    for (int i = 0; i < 12; ++i) {
        s.put(cr, "main_bg_sun_ray", 30, KH - 30, 0.5, 1, i * 30);
    }
    s.put(cr, "main_bg_sun", 0, KH, 0, 1);
    s.put(cr, "main_logo", KW / 2, 0.27 * KH, 0.5, 0);
    s.put(cr, "main_item_quest", KW / 2, 0.27 * KH + 115);
    s.put(cr, "main_item_setting", 60, 52.8);
    s.put(cr, "main_item_exit", 420, 52.8);
    s.put(cr, "main_item_challenge", KW / 2, 0.19 * KH);
    s.put(cr, "main_item_challenge_pig", KW / 2 - 120, 0.19 * KH - 40 + 48, 0.14, 0.83);
    s.put(cr, "main_pointer", KW / 2, 0.3 * KH - 40);
    s.put(cr, "main_bird", 0.79 * KW, 0.85 * KH);
}

void drawWin(cairo_t* cr, Stage& s) {
    dim(cr, 0.45);
    double cx = KW / 2, cy = KH / 2;
    // Offsets from the screen centre are fractions of the width on both axes. The replay button's
    // y of -0.3125 is 150 units down, so it lands at 360 - 150 = 210.
    auto at = [&](const char* name, double x, double y, double ax = 0.5, double ay = 0.5, double rot = 0) {
        s.put(cr, name, cx + x * KW, cy + y * KW, ax, ay, rot);
    };
    at("popup_win_bg", 0, 0);
    at("popup_win_pig", -0.35, 0.509375);
    for (double x : {-0.21875, 0.0, 0.21875}) {
        // The right-hand star gets no inner part, so the mock shows a two-star win.
        if (x < 0.1) {
            at("popup_star_inner", x, 0.2625);
        }
        at("popup_star_outer", x, 0.2625);
    }
    at("popup_label_score", -0.36875, 0.021875, 0, 0.5);
    at("popup_label_highscore", -0.365625, -0.1, 0, 0.5);
    at("button_replay_w", 0.265625, -0.3125);
    at("button_next_w", 0, -0.496875);
    at("button_level_w", 0, -0.3125);
    at("button_home_w", -0.265625, -0.3125);
    at("popup_win_record", -0.3375, 0.225, 0.5, 0.5, -10);
}

void drawLevels(cairo_t* cr, Stage& s) {
    const FrameSpec* bg = s.frame("bg");
    // The background keeps its width but is stretched to the full screen height. If the frame is
    // absent the factor falls back to 1, and put() records the name.
    s.put(cr, "bg", KW / 2, 0, 0.5, 0, 0, 1, bg ? KH / bg->height : 1);
    s.put(cr, "bg_top_1", KW / 2, KH + 0.0325 * KW, 0.5, 1);
    double tileY = 0.3 * KH + 200;
    s.put(cr, "level_item_bg1_on", KW / 2, tileY);
    const char* row[] = {"bubble_red",    "bubble_blue",   "bubble_green",
                         "bubble_yellow", "bubble_purple", "bubble_orange"};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 9; ++c) {
            // Bubbles are 41.04 apart and odd rows shift by half of that. In even rows the first
            // centre is at 75.84 and the fifth at 240, the middle of the screen.
            double x = KW / 2 - 9 * 20.52 + 20.52 + c * 41.04 + (r % 2 ? 20.52 : 0);
            s.put(cr, row[(r * 3 + c) % 6], x, tileY - 200 + 0.738 * KW - 20.52 - r * 35.54);
        }
    }
    s.put(cr, "level_item_frame", KW / 2, tileY);
    s.put(cr, "level_label_bg_1", KW / 2 - 0.228 * KW, tileY + 0.338 * KW, 0.5, 1, 0, 1.2, 1);
    s.put(cr, "star_3", KW / 2 + 0.256 * KW, tileY - 0.328 * KW, 0.5, 0.5, 0, 0.9);
    s.put(cr, "bg_top_2", KW / 2, KH + 0.0325 * KW, 0.5, 1);
    for (int i = 0; i < 10; ++i) {
        // The ten dots are 26.88 apart, and starting 4.5 gaps left of the middle centres the row.
        s.put(cr, i == 2 ? "dot_on" : "dot_off", KW / 2 - 0.056 * KW * 4.5 + 0.056 * KW * i, 0.1 * KH);
    }
    s.put(cr, "bg_bottom", KW / 2, 0, 0.5, 0);
    s.put(cr, "button_start", KW / 2, 0.2 * KH);
    s.put(cr, "ui_button_close", KW - 0.072 * KW, KH - 0.069 * KW);
    s.put(cr, "deco_1", KW - 0.094 * KW, 0.12 * KH + 0.828 * KW, 0.5, 0.5, 0, 0.7);
}

} // namespace

// The error string is read as well as written: it must arrive empty, because text already in it
// blocks the PNG and makes the result false.
bool writeScreenPreview(const std::vector<AtlasSpec>& atlases, const std::string& screen,
                        const std::string& path, std::string& error) {
    Stage s(atlases, "map_theme01");
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(KW * KScale), int(KH * KScale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, KScale, KScale);
    cairo_set_source_rgb(cr, 0.5, 0.7, 0.9);
    cairo_paint(cr);
    if (screen == "menu") {
        drawMenu(cr, s);
    } else if (screen == "win") {
        drawWin(cr, s);
    } else if (screen == "levels") {
        drawLevels(cr, s);
    } else {
        error = "unknown preview screen " + screen;
    }
    cairo_destroy(cr);
    // The checks run left to right, so the file is written only after a known screen was drawn
    // with no frame missing.
    bool ok = error.empty() && s.missing().empty() &&
              cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (error.empty() && !s.missing().empty()) {
        error = "preview frames missing: " + s.missing();
    } else if (error.empty() && !ok) {
        error = "cannot write " + path;
    }
    return ok;
}

bool writeGamePreview(const std::vector<AtlasSpec>& atlases, int theme, const std::string& path,
                      std::string& error) {
    char suffix[16];
    // Pads the theme to two digits, so 1 becomes "01" and the atlas suffix "map_theme01".
    std::snprintf(suffix, sizeof suffix, "%.2d", theme);
    Stage s(atlases, std::string("map_theme") + suffix);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(KW * KScale), int(KH * KScale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, KScale, KScale);
    s.put(cr, "theme_back", KW / 2, KH / 2);
    // A few rows of the grid, the way a level starts.
    const char* colors[] = {"bubble_red",  "bubble_yellow", "bubble_green",
                            "bubble_blue", "bubble_purple", "bubble_orange"};
    const char* specials[] = {"bubble_stone",          "bubble_thunder",         "bubble_curse",
                              "bubble_bomb",           "bubble_power_clear",     "bubble_coin_gold_02",
                              "bubble_coin_silver_01", "bubble_coin_diamond_03", "bubble_pandora_02",
                              "bubble_rainbow"};
    // Eleven bubbles of 41.04 make 451.44, which leaves a margin of 14.28 on either side.
    double top = KH - 0.9111 * 72, left = (KW - 451.44) / 2;
    // A fixed seed gives the same mock level on every run, so two previews can be compared. The
    // multiplication overflows by design of unsigned arithmetic, which wraps.
    unsigned seed = 7;
    for (int row = 0; row < 7; ++row) {
        int cols = row % 2 ? 10 : 11;
        for (int col = 0; col < cols; ++col) {
            seed = seed * 1103515245u + 12345u;
            double x = left + 20.52 + col * 41.04 + (row % 2 ? 20.52 : 0);
            double y = top - 20.52 - row * 20.52 * 1.732;
            // Of the 40 possible picks, 0 to 33 give a plain colour and the last six a special
            // bubble, about 15 in 100.
            int pick = (seed >> 16) % 40;
            std::string name = pick < 34 ? colors[pick % 6] : specials[(seed >> 8) % 10];
            s.put(cr, name, x, y);
            if (row == 2 && col == 5) {
                s.put(cr, "bubble_shield", x, y);
            }
        }
    }
    s.put(cr, "theme_front_left", 0, 0, 0, 0);
    s.put(cr, "theme_front_right", KW, 0, 1, 0);
    s.put(cr, "theme_front_top", KW / 2, KH, 0.5, 1);
    // Bumpers and buckets.
    const double places[][2] = {{60, 240}, {165, 210}, {315, 210}, {420, 240}, {120, 90}, {360, 90}};
    const char* pigs[] = {"bumper_normal",      "bumper_double",      "bumper_split",
                          "bumper_normal_hit1", "bumper_double_drum", "bumper_split_hit2"};
    for (int i = 0; i < 6; ++i) {
        s.put(cr, pigs[i], places[i][0], places[i][1]);
    }
    const double slots[] = {54, 151.5, 240, 328.5, 426};
    const char* values[] = {"100", "500", "1000", "500", "100"};
    // Bucket backs, then the bubble, then the fronts in the later loop: this order makes the green
    // bubble look sunk into the second bucket.
    for (int i = 0; i < 5; ++i) {
        s.put(cr, std::string("bucket_") + values[i] + "_back", slots[i], 0, 0.5, 0);
    }
    s.put(cr, "bubble_green", 151.5, 30);
    s.put(cr, "bounce_bubble_glow_3", 200, 300);
    s.put(cr, "bubble_blue", 200, 300);
    for (int i = 0; i < 5; ++i) {
        s.put(cr, std::string("bucket_") + values[i] + "_front", slots[i], 0, 0.5, 0);
    }
    // Cannon, aiming a little to the left, with its loaded bubble and short aim line.
    cairo_save(cr);
    s.put(cr, "cannon_01_off", 240, 75);
    double rot = -20;
    // Turns the clockwise sprite angle into a counter-clockwise one from the x axis: -20 gives 110
    // degrees, up and to the left. The first dot, 110 units out, lands near (202, 178).
    double a = (90 - rot) * M_PI / 180;
    for (int k = 0; k < 10; ++k) {
        double d = 110 + k * 20;
        s.put(cr, "line_dot_red", 240 + std::cos(a) * d, 75 + std::sin(a) * d, 0.5, 0.5, 0, 0.5);
    }
    // The loaded bubble must go between the open tube and the front bands, with the hub last.
    s.put(cr, "cannon_02", 240, 75, 0.5, 0.5, rot);
    s.put(cr, "bubble_red", 240 + std::cos(a) * 30, 75 + std::sin(a) * 30);
    s.put(cr, "cannon_03", 240, 75, 0.5, 0.5, rot);
    s.put(cr, "cannon_04", 240, 75);
    cairo_restore(cr);
    s.put(cr, std::string("next_bubble_theme") + suffix + "_b", -66, 99, 0, 0);
    s.put(cr, "bubble_yellow", -66 + 114, 99 + 30);
    s.put(cr, std::string("next_bubble_theme") + suffix + "_f", -66, 99, 0, 0);
    s.put(cr, "drum", KW - 37.4, 142.6);
    // HUD.
    double topY = KH - 24;
    const double xs[] = {22.5, 157.5, 292.5};
    for (double x : xs) {
        s.put(cr, "ui_top_item_bg", x + 4.5, topY, 0, 0.5);
    }
    s.put(cr, "ui_top_item_score", xs[0], topY);
    s.put(cr, "ui_top_item_target", xs[1], topY);
    s.put(cr, "ui_top_item_target_text", xs[1] + 99, topY - 0.75, 1, 0.5);
    s.put(cr, "ui_top_item_level", xs[2] - 24, topY, 0, 0.5);
    s.put(cr, "ui_score_bar_outer_v", 13, KH - 162);
    s.put(cr, "ui_score_bar_star1", 13, KH - 162 - 30);
    s.put(cr, "ui_score_bar_star2_g", 13, KH - 162 + 20);
    s.put(cr, "ui_score_bar_star3_g", 13, KH - 162 + 70);
    s.put(cr, "ui_progress_bar_bg", KW - 8.4, KH - 225.6, 0.5, 0);
    s.put(cr, "ui_progress_bar_legend", KW - 8.4, KH - 225.6 + 40);
    s.put(cr, "ui_button_pause", KW - 34.6, KH - 26.9);
    s.put(cr, "ui_switch_bubble", 138, 150, 0.5, 0.5, 0, 0.9);
    s.put(cr, "ui_button_shoot_confirm", KW - 60, 315);
    s.put(cr, "power_items_panel_arrow_bg", KW, 0);
    s.put(cr, "power_items_panel_arrow", KW - 22.5, 22.5);
    cairo_destroy(cr);
    bool ok =
        s.missing().empty() && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!s.missing().empty()) {
        error = "preview frames missing: " + s.missing();
    } else if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

} // namespace art
