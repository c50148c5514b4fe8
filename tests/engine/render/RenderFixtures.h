// RenderFixtures — small pictures, atlases and fonts that the drawing tests write for themselves.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Quad.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "support/TestWorld.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace renderfixtures {

inline constexpr engine::Color4B kRed{255, 0, 0, 255};
inline constexpr engine::Color4B kGreen{0, 255, 0, 255};
inline constexpr engine::Color4B kBlue{0, 0, 255, 255};
inline constexpr engine::Color4B kWhite{255, 255, 255, 255};
// near() compares red, green and blue but not alpha, so a probe cannot tell this from opaque
// black.
inline constexpr engine::Color4B kClear{0, 0, 0, 0};

// A w x h picture in one colour.
inline engine::Image solid(int w, int h, engine::Color4B c) {
    // Bytes go in as red, green, blue, alpha, four to a pixel, whatever order a renderer keeps for
    // its own textures.
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixelAt(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return img;
}

// A picture split in four: top-left red, top-right green, bottom-left blue, bottom-right white, so any
// mirror or turn of it shows.
inline engine::Image quadrants(int w, int h) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Row 0 is the top of the picture. The halves come from integer division, so an odd
            // size gives its spare row or column to the bottom or right: with w = 5, columns 0 and
            // 1 are left and 2 to 4 are right.
            engine::Color4B c = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
            std::uint8_t* p = img.pixelAt(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return img;
}

// Paints a rectangle of a picture.
inline void fill(engine::Image& img, int x0, int y0, int w, int h, engine::Color4B c) {
    // Nothing is clipped here, so the caller keeps the rectangle inside the picture. A zero or
    // negative w or h paints nothing.
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            std::uint8_t* p = img.pixelAt(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

// An upright square quad of the whole texture, its bottom-left corner at `origin` (world units).
inline engine::Quad squareQuad(engine::Vec2 origin, float size) {
    // Only the corners are set; the rest of the quad keeps its defaults. World y grows upward, so
    // the top corners are the ones that add `size` to y.
    engine::Quad q;
    q.bl = origin;
    q.br = origin + engine::Vec2(size, 0);
    q.tl = origin + engine::Vec2(0, size);
    q.tr = origin + engine::Vec2(size, size);
    return q;
}

// Replaces whatever the path held. Binary mode keeps the bytes as given, which matters for the
// damaged PNGs written through it, and the temporary stream closes at the end of the statement, so
// the file can be read back straight away.
inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// An atlas property list around the given frame entries ("<key>name</key><dict>...</dict>...").
inline std::string atlasPlist(const std::string& frames, const std::string& texture, int w, int h,
                              double scale) {
    // The strings are pasted in without XML escaping, so a frame or texture name must not hold
    // characters such as & or <. std::to_string writes the scale with six decimals: 2 becomes
    // 2.000000.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>" +
           "<key>textureFileName</key><string>" + texture + "</string><key>size</key><string>{" +
           std::to_string(w) + "," + std::to_string(h) + "}</string><key>scale</key><real>" +
           std::to_string(scale) + "</real></dict></dict></plist>\n";
}

// One frame entry of an atlas.
inline std::string atlasFrame(const std::string& name, const std::string& frame, const std::string& offset,
                              const std::string& sourceColorRect, const std::string& sourceSize) {
    // The geometry arguments go in word for word, and the frame is always marked as not rotated.
    // Several results can be joined end to end and handed to atlasPlist as its `frames`.
    return "<key>" + name + "</key><dict><key>frame</key><string>" + frame +
           "</string><key>offset</key><string>" + offset +
           "</string><key>rotated</key><false/><key>sourceColorRect</key><string>" + sourceColorRect +
           "</string><key>sourceSize</key><string>" + sourceSize + "</string></dict>";
}

// The tolerance holds for each channel by itself: against 255, a value of 247 passes at the
// default and 246 does not.
inline bool near(std::uint32_t pixel, engine::Color4B c, int tolerance = 8) {
    return std::abs(testsupport::red(pixel) - c.r) <= tolerance &&
           std::abs(testsupport::green(pixel) - c.g) <= tolerance &&
           std::abs(testsupport::blue(pixel) - c.b) <= tolerance;
}

// One drawn frame, probed by world points.
struct Picture {
    // Rows follow one another from the top of the frame, w pixels to a row.
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    // Borrowed: the renderer must outlive the picture. at() uses the view transform in force when
    // it is called, so changing it after the draw moves the probes.
    const engine::Renderer* renderer = nullptr;
    std::uint32_t at(engine::Vec2 world) const {
        engine::Vec2 px = renderer->designToPixel(world);
        // A plain cast would round -0.5 to 0 and accept a point just off the frame; floor makes it
        // -1, which the test below rejects.
        int x = static_cast<int>(std::floor(px.x)), y = static_cast<int>(std::floor(px.y));
        if (x < 0 || y < 0 || x >= w || y >= h) {
            // Off the frame reads as 0, which near() takes for black, so a probe that expects
            // black should be known to lie inside.
            return 0;
        }
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x)];
    }
};

// Draws a subtree on a black frame and reads it back.
inline Picture drawNode(engine::Renderer& r, engine::Node* root) {
    r.beginFrame(engine::Color4B{0, 0, 0, 255});
    root->visit(r, engine::AffineTransform::identity());
    r.endFrame();
    Picture p;
    // Read after endFrame, when the whole subtree has been drawn; the call also fills in the
    // picture's width and height.
    p.pixels = r.readPixels(p.w, p.h);
    p.renderer = &r;
    return p;
}

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps this object's address, so a capture has to stay where it was built and
        // must not be copied or moved.
        _id = engine::log::addSink([this](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    }
    // The destructor body runs before the members are destroyed, so the sink is gone before
    // `lines` is.
    ~LogCapture() { engine::log::removeSink(_id); }
    bool contains(const std::string& fragment) const {
        for (const auto& l : lines) {
            if (l.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Counts lines, not occurrences: a line that holds the fragment twice adds one.
    std::size_t count(const std::string& fragment) const {
        std::size_t n = 0;
        for (const auto& l : lines) {
            n += l.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> lines;

private:
    int _id = 0;
};

} // namespace renderfixtures
