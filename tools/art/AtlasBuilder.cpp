/*
 * Draws the frames of a group of atlases and the glyphs of their fonts, packs them into one shared
 * texture, and writes that texture along with a plist and a review sheet per atlas and a .fnt per
 * font. Each picture travels as a Baked record: build creates it, trim cuts a frame down to its
 * visible pixels, and pack gives it a position. Only then are the pictures copied into the
 * texture, and opaque ones are extruded into their padding after that copying is done. The records
 * hold plain cairo surfaces and pointers into the font data, so both must stay in place until the
 * last file is written.
 */
#include "AtlasBuilder.h"

#include "Paint.h"
#include "PngWriter.h"
#include "Recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

namespace art {

namespace {

// Recipes draw in units and the texture is in pixels: a frame 30.5 units wide is 61 pixels wide.
// The plist carries the same number as its scale.
constexpr int KPixelsPerUnit = 2;
// Empty pixels kept around every packed frame so that filtered sampling never bleeds a neighbour in.
constexpr int KPadding = 2;

// Exactly one of def and glyph is set. The struct does not free its image, so copies share one
// surface, and build destroys each surface once through its release lambda.
struct Baked {
    const FrameSpec* def = nullptr;          // the frame, or null for a glyph of a font
    fontraster::BakedGlyph* glyph = nullptr; // the glyph, for one of a font
    cairo_surface_t* image = nullptr;        // the untrimmed frame
    int srcW = 0, srcH = 0;                  // untrimmed size in pixels
    int tx = 0, ty = 0, tw = 0, th = 0;      // trimmed rectangle inside the untrimmed image
    int x = 0, y = 0;                        // packed position in the texture
    bool opaque = false;                     // no pixel of the trimmed rectangle lets anything through
    size_t atlas = 0;                        // which atlas of the picture's group it belongs to
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A glyph's straight RGBA as a cairo picture (premultiplied, native-endian ARGB), packed like a frame.
Baked glyphImage(fontraster::BakedGlyph& g) {
    // Glyphs do not go through trim: tx and ty stay 0 and the whole bitmap is packed. opaque stays
    // false, so glyphs are not extruded either.
    Baked b;
    b.glyph = &g;
    b.srcW = b.tw = g.width;
    b.srcH = b.th = g.height;
    b.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.width, g.height);
    cairo_surface_flush(b.image);
    unsigned char* data = cairo_image_surface_get_data(b.image);
    const int stride = cairo_image_surface_get_stride(b.image);
    for (int y = 0; y < g.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < g.width; ++x) {
            const unsigned char* p = &g.rgba[(static_cast<size_t>(y) * g.width + x) * 4];
            const uint32_t a = p[3];
            // Multiplies by alpha and rounds to nearest: colour 200 at alpha 128 gives (25600 +
            // 127) / 255 = 100.
            auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    // The pixels were written behind cairo's back, so it must be told before the surface is used
    // as a source.
    cairo_surface_mark_dirty(b.image);
    return b;
}

// Grows a trimmed span by one pixel when needed so that its centre offset is a whole pixel.
void evenOut(int& start, int& len, int full) {
    // The centre offset is start + len / 2 - full / 2, which is whole only if len and full are
    // both even or both odd. With full 10, start 2 and len 5 it is -0.5; growing len to 6 makes it
    // 0. A span that already fills the whole length returns here, so otherwise there is room on
    // one side.
    if ((len - full) % 2 == 0) {
        return;
    }
    if (start + len < full) {
        ++len;
    } else if (start > 0) {
        --start;
        ++len;
    }
}

void trim(Baked& b) {
    cairo_surface_flush(b.image);
    const unsigned char* data = cairo_image_surface_get_data(b.image);
    int stride = cairo_image_surface_get_stride(b.image);
    // The bounds start inside out, so the first visible pixel sets all four; maxX still at -1
    // afterwards means that nothing was visible.
    int minX = b.srcW, minY = b.srcH, maxX = -1, maxY = -1;
    for (int y = 0; y < b.srcH; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < b.srcW; ++x) {
            if ((row[x] >> 24) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        // A deliberately empty frame ("bubble_none") still needs one texel to exist.
        b.tx = b.srcW / 2;
        b.ty = b.srcH / 2;
        b.tw = b.th = 1;
    } else {
        b.tx = minX;
        b.ty = minY;
        b.tw = maxX - minX + 1;
        b.th = maxY - minY + 1;
    }
    // Must come before the opacity check: an added row or column lay outside the visible bounds
    // and is fully transparent, so a frame grown here does not count as opaque.
    evenOut(b.tx, b.tw, b.srcW);
    evenOut(b.ty, b.th, b.srcH);
    // An empty frame starts as not opaque and skips the scan; for the others the first pixel with
    // alpha below 255 settles it.
    b.opaque = maxX >= 0;
    for (int y = b.ty; y < b.ty + b.th && b.opaque; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = b.tx; x < b.tx + b.tw; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                b.opaque = false;
                break;
            }
        }
    }
}

// Copies an opaque frame's outer pixels into the padding around it, so that filtered sampling at its
// edges sees its own colour rather than the transparent gap (it is drawn without blending).
void extrude(cairo_surface_t* tex, const Baked& f) {
    cairo_surface_flush(tex);
    unsigned char* data = cairo_image_surface_get_data(tex);
    const int stride = cairo_image_surface_get_stride(tex);
    const int w = cairo_image_surface_get_width(tex), h = cairo_image_surface_get_height(tex);
    auto px = [&](int x, int y) -> uint32_t& { return reinterpret_cast<uint32_t*>(data + y * stride)[x]; };
    // The left and right sides are done first, because the rows below copy them on into the
    // corners. Each frame owns one pixel of padding on each side, so this does not touch the
    // border of a neighbour.
    for (int y = f.y; y < f.y + f.th; ++y) {
        if (f.x > 0) {
            px(f.x - 1, y) = px(f.x, y);
        }
        if (f.x + f.tw < w) {
            px(f.x + f.tw, y) = px(f.x + f.tw - 1, y);
        }
    }
    // Runs one pixel past the frame on both sides, which fills the four corners from the side
    // pixels just written. The limits keep it inside the texture.
    for (int x = std::max(0, f.x - 1); x < std::min(w, f.x + f.tw + 1); ++x) {
        if (f.y > 0) {
            px(x, f.y - 1) = px(x, f.y);
        }
        if (f.y + f.th < h) {
            px(x, f.y + f.th) = px(x, f.y + f.th - 1);
        }
    }
    cairo_surface_mark_dirty(tex);
}

// Packs into the smallest of a few candidate widths; returns the texture size or {0,0} when nothing fits.
std::pair<int, int> pack(std::vector<Baked>& frames) {
    // The padded area of all frames is a lower bound for the texture, used below to rule out
    // widths early.
    long area = 0;
    int widest = 0;
    for (auto& f : frames) {
        area += long(f.tw + KPadding) * (f.th + KPadding);
        widest = std::max(widest, f.tw + KPadding);
    }
    std::pair<int, int> best{0, 0};
    long bestArea = -1;
    std::vector<stbrp_rect> bestRects;
    // Candidate widths from the widest frame up, so one big background does not waste a power of two.
    std::vector<int> widths;
    // The steps start at the widest padded frame, not at a multiple of 64: with 1026 the
    // candidates are 1026, 1090, 1154 and so on. A frame wider than 4096 with its padding leaves
    // no candidate, and the result is {0,0}.
    for (int wd = std::max(64, widest); wd <= 4096; wd += 64) {
        widths.push_back(wd);
    }
    for (int width : widths) {
        // Even at the full height of 8192 this width could not hold the area, so the packer need
        // not run.
        if (long(width) * 8192 < area) {
            continue;
        }
        // One node per pixel of width lets stb_rect_pack place at exact widths instead of rounding
        // them up. The context points into this vector, which must outlive the packing.
        std::vector<stbrp_node> nodes(width);
        stbrp_context ctx;
        stbrp_init_target(&ctx, width, 8192, nodes.data(), width);
        std::vector<stbrp_rect> rects(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            // The id carries the frame's index, so positions can be handed back whatever order the
            // rectangles are in.
            rects[i].id = static_cast<int>(i);
            rects[i].w = frames[i].tw + KPadding;
            rects[i].h = frames[i].th + KPadding;
        }
        // The packer returns 0 unless every rectangle found a place; a partial packing is of no
        // use here.
        if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) {
            continue;
        }
        // The texture is only as high as the lowest bottom edge, not the 8192 offered to the
        // packer.
        int height = 0;
        for (auto& r : rects) {
            height = std::max(height, r.y + r.h);
        }
        long a = long(width) * height;
        // Prefer squarer textures among near-equal areas: they load and filter better.
        if (bestArea < 0 || a < bestArea * 0.97) {
            // A later width has to save more than 3 % to win: against 1,000,000 pixels, 980,000 is
            // refused and 960,000 is taken. Widths rise, so on a near tie the narrower texture
            // already held stays.
            bestArea = a;
            best = {width, height};
            bestRects = rects;
        }
    }
    // Half the padding goes on each side of the frame, which leaves a one-pixel border around it,
    // also at the texture's edge. If nothing fitted, bestRects is empty and no frame is moved.
    for (auto& r : bestRects) {
        frames[r.id].x = r.x + KPadding / 2;
        frames[r.id].y = r.y + KPadding / 2;
    }
    return best;
}

std::string rectString(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

bool writePlist(const std::string& path, const std::string& textureName,
                const std::vector<const Baked*>& frames, int texW, int texH) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    // Sorting a copy by name makes the plist independent of the order in the recipe, while the
    // caller's list keeps its order for the sheet. Each entry needs a def, so glyphs must not be
    // passed in.
    std::vector<const Baked*> sorted = frames;
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->def->name < b->def->name; });
    for (auto* f : sorted) {
        // The distance from the untrimmed centre to the trimmed one. With srcW 100, tx 10 and tw
        // 60 it is (20 + 60 - 100) / 2 = -10. evenOut made the sum even, so the division loses
        // nothing. The vertical one is negated because image rows count downward while the offset
        // counts upward.
        int ox = (2 * f->tx + f->tw - f->srcW) / 2;
        int oy = -(2 * f->ty + f->th - f->srcH) / 2;
        o << "\t\t<key>" << f->def->name << "</key>\n\t\t<dict>\n"
          << "\t\t\t<key>frame</key>\n\t\t\t<string>" << rectString(f->x, f->y, f->tw, f->th) << "</string>\n"
          << "\t\t\t<key>offset</key>\n\t\t\t<string>{" << ox << "," << oy << "}</string>\n"
          << "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
          << "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>" << rectString(f->tx, f->ty, f->tw, f->th)
          << "</string>\n"
          << "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{" << f->srcW << "," << f->srcH << "}</string>\n";
        if (f->opaque) {
            o << "\t\t\t<key>opaque</key>\n\t\t\t<true/>\n";
        }
        o << "\t\t</dict>\n";
    }
    o << "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
      << "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
      << "\t\t<key>scale</key>\n\t\t<real>" << KPixelsPerUnit << "</real>\n"
      << "\t\t<key>size</key>\n\t\t<string>{" << texW << "," << texH << "}</string>\n"
      << "\t\t<key>textureFileName</key>\n\t\t<string>" << textureName << ".png</string>\n"
      << "\t</dict>\n</dict>\n</plist>\n";
    // Written beside the target and then renamed over it, so a write that fails leaves the
    // previous plist as it was.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << o.str();
        if (!out) {
            return false;
        }
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool writePng(cairo_surface_t* s, const std::string& path) {
    std::string tmp = path + ".tmp";
    if (cairo_surface_write_to_png(s, tmp.c_str()) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// The atlas's picture as the game reads it: cairo's premultiplied pixels made straight exactly as cairo's
// own PNG writer makes them, then the smallest PNG of those pixels.
bool writeTexturePng(cairo_surface_t* s, const std::string& path) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t argb = row[x];
            const uint32_t a = argb >> 24;
            unsigned char* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // A transparent pixel has no colour to recover, and dividing by its alpha would be a
            // division by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Undoes the premultiplication with rounding: 100 at alpha 128 gives (25500 + 64) /
            // 128 = 199. A premultiplied colour is at most its alpha, so the result stays within
            // 255.
            out[0] = static_cast<unsigned char>((((argb >> 16) & 0xFF) * 255 + a / 2) / a);
            out[1] = static_cast<unsigned char>((((argb >> 8) & 0xFF) * 255 + a / 2) / a);
            out[2] = static_cast<unsigned char>(((argb & 0xFF) * 255 + a / 2) / a);
            out[3] = static_cast<unsigned char>(a);
        }
    }
    std::string error;
    return pngwriter::writeExact(path, w, h, rgba.data(), error);
}

// A review page: every frame on a checkerboard with its name and untrimmed size.
bool writeSheet(const std::string& path, const std::string& atlasName,
                const std::vector<const Baked*>& frames) {
    const int cell = 240, label = 34, cols = 6;
    // Rounds up so that a part-filled last row gets its space: 13 frames take 3 rows, and the page
    // is 1440 by 862 pixels.
    int rows = (static_cast<int>(frames.size()) + cols - 1) / cols;
    int W = cols * cell, H = 40 + rows * (cell + label);
    SurfacePtr sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H), cairo_surface_destroy);
    cairo_t* cr = cairo_create(sheet.get());
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
    cairo_paint(cr);
    TextStyle title;
    title.size = 22;
    title.shadow = false;
    drawText(cr, atlasName + "  (" + std::to_string(frames.size()) + " frames)", W / 2.0, 20, title);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Baked& f = *frames[i];
        // The integer division picks the row: frame 8 is in column 2 of row 1, at x 480 and y 40 +
        // 274 = 314.
        double x0 = (i % cols) * cell, y0 = 40 + (i / cols) * (cell + label);
        for (int cy = 0; cy < cell - 8; cy += 12) {
            for (int cx = 0; cx < cell - 8; cx += 12) {
                bool dark = ((cx / 12) + (cy / 12)) % 2 == 0;
                cairo_set_source_rgb(cr, dark ? 0.55 : 0.7, dark ? 0.55 : 0.7, dark ? 0.58 : 0.73);
                // The board is 232 pixels wide, which is 19 tiles of 12 and a rest of 4, so the
                // last tile in each direction is cut to fit.
                cairo_rectangle(cr, x0 + 4 + cx, y0 + 4 + cy, std::min(12, cell - 8 - cx),
                                std::min(12, cell - 8 - cy));
                cairo_fill(cr);
            }
        }
        // Large frames shrink until their longer side is 224 pixels (448 gives 0.5); small ones
        // are not enlarged.
        double s = std::min(1.0, (cell - 16.0) / std::max(f.srcW, f.srcH));
        cairo_save(cr);
        cairo_translate(cr, x0 + cell / 2.0 - f.srcW * s / 2, y0 + cell / 2.0 - f.srcH * s / 2);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, f.image, 0, 0);
        cairo_paint(cr);
        cairo_rectangle(cr, 0, 0, f.srcW, f.srcH);
        cairo_set_source_rgba(cr, 1, 0.3, 0.3, 0.5);
        // Divided by the scale so that the outline of the untrimmed frame is one pixel wide on the
        // page at any shrinkage.
        cairo_set_line_width(cr, 1 / s);
        cairo_stroke(cr);
        cairo_restore(cr);
        TextStyle t;
        t.size = 12;
        t.bold = false;
        t.shadow = false;
        t.maxWidth = cell - 6;
        char size[48];
        // The label gives the size in units as the recipe states it, not in pixels.
        std::snprintf(size, sizeof size, "%gx%g", f.def->width, f.def->height);
        drawText(cr, f.def->name + "  " + size, x0 + cell / 2.0, y0 + cell + 8, t);
    }
    cairo_destroy(cr);
    return writePng(sheet.get(), path);
}

} // namespace

bool AtlasBuilder::build(const std::string& outDir, const std::string& sheetDir, std::string& error) {
    if (_group.empty()) {
        error = "no atlas to build";
        return false;
    }
    // The first atlas of the group lends its name to the texture, and every plist and .fnt written
    // below refers to that one file.
    const std::string& textureName = _group.front()->name;
    std::vector<Baked> frames;
    // The fonts carried by the atlases, drawn first: their glyphs are packed with the frames.
    std::vector<fontraster::BakedFont> fonts;
    for (const AtlasSpec* atlas : _group) {
        for (const std::string& name : atlas->fonts) {
            const fontraster::FontStyle* style = nullptr;
            if (_fonts) {
                for (const fontraster::FontStyle& candidate : _fonts->recipe.fonts) {
                    // The loop runs on after a match, so with two fonts of one name the last one
                    // counts.
                    style = candidate.name == name ? &candidate : style;
                }
            }
            // Reached with null when there is no font recipe or no such name. Returning directly
            // is fine in this loop, as no surface has been created yet.
            if (!style || style->atlas != atlas->name) {
                error = "font " + name + " is not in the font recipe with atlas=" + atlas->name;
                return false;
            }
            fonts.emplace_back();
            if (!fontraster::renderFont(*style, style->bold ? _fonts->boldFace : _fonts->regularFace,
                                        _fonts->faceIndex, fontraster::asciiGlyphs(), fonts.back(), error)) {
                return false;
            }
        }
    }
    // A separate pass, because adding a font above may move the earlier ones in memory, and the
    // records made here point at their glyphs. From here on `fonts` must not grow.
    for (auto& font : fonts) {
        for (auto& g : font.glyphs) {
            // A glyph without pixels takes no room in the texture and keeps the position that
            // renderFont left in it.
            if (g.width > 0 && g.height > 0) {
                frames.push_back(glyphImage(g));
            }
        }
    }
    bool ok = true;
    for (size_t a = 0; a < _group.size() && ok; ++a) {
        for (const FrameSpec& def : _group[a]->frames) {
            Baked b;
            b.def = &def;
            b.atlas = a;
            // A very small frame still gets one pixel, since a width of 0.2 units would otherwise
            // round to 0.
            b.srcW = std::max(1, static_cast<int>(std::lround(def.width * KPixelsPerUnit)));
            b.srcH = std::max(1, static_cast<int>(std::lround(def.height * KPixelsPerUnit)));
            b.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.srcW, b.srcH);
            cairo_t* cr = cairo_create(b.image);
            cairo_scale(cr, KPixelsPerUnit, KPixelsPerUnit);
            if (!drawRecipe(cr, def)) {
                error = "line " + std::to_string(def.line) + ": unknown recipe '" + def.recipe + "' for " +
                        def.name;
                ok = false;
            } else if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
                error = "drawing " + def.name + " failed: " + cairo_status_to_string(cairo_status(cr));
                ok = false;
            }
            cairo_destroy(cr);
            // Added before the check for failure, so that release also frees the surface of the
            // frame that failed.
            frames.push_back(b);
            if (!ok) {
                break;
            }
            trim(frames.back());
        }
    }
    auto release = [&] {
        for (auto& f : frames) {
            cairo_surface_destroy(f.image);
        }
    };
    if (!ok) {
        release();
        return false;
    }
    auto [texW, texH] = pack(frames);
    if (texW == 0) {
        release();
        error = "frames of " + textureName + " do not fit a 4096 x 8192 texture";
        return false;
    }
    SurfacePtr tex(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, texW, texH), cairo_surface_destroy);
    cairo_t* cr = cairo_create(tex.get());
    // SOURCE copies colour and alpha as they are instead of blending them onto the texture.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (auto& f : frames) {
        // Shifts the picture so that its trimmed corner lands on the packed position: with x 101
        // and tx 10 its origin is at 91. The rectangle then lets only the trimmed part through.
        cairo_set_source_surface(cr, f.image, f.x - f.tx, f.y - f.ty);
        cairo_rectangle(cr, f.x, f.y, f.tw, f.th);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // A pass of its own after the cairo context is gone, because extrude edits the texture's
    // memory directly and needs the finished pixels.
    for (auto& f : frames) {
        if (f.opaque) {
            extrude(tex.get(), f);
        }
        if (f.glyph) {
            // The packed position goes back into the font's own glyph, where fntText needs it. The
            // page is 0 because there is only one texture.
            f.glyph->x = f.x;
            f.glyph->y = f.y;
            f.glyph->page = 0;
        }
    }
    bool written = writeTexturePng(tex.get(), outDir + "/" + textureName + ".png");
    for (auto& font : fonts) {
        std::ofstream fnt(outDir + "/" + font.style->name + ".fnt", std::ios::binary);
        fnt << fontraster::fntText(font, texW, texH, {textureName + ".png"});
        written = written && static_cast<bool>(fnt);
    }
    for (size_t a = 0; a < _group.size() && written; ++a) {
        std::vector<const Baked*> own;
        for (const auto& f : frames) {
            // Glyphs have no def, which the plist and the sheet both read, so they are left out.
            // The pointers hold because `frames` no longer changes.
            if (f.def && f.atlas == a) {
                own.push_back(&f);
            }
        }
        const std::string& name = _group[a]->name;
        written = writePlist(outDir + "/" + name + ".plist", textureName, own, texW, texH) &&
                  writeSheet(sheetDir + "/" + name + ".png", name, own);
        // The first atlas is skipped because its name is the texture's, and removing that file
        // would delete the picture just written.
        if (a > 0) {
            // A picture of its own from before it shared this one.
            std::remove((outDir + "/" + name + ".png").c_str());
        }
    }
    // Not earlier, as the review sheets still draw from the untrimmed images.
    release();
    if (!written) {
        error = "cannot write the files of " + textureName;
    }
    return written;
}

} // namespace art
