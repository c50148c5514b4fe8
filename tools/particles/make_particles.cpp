// make_particles — writes the game's particle systems (XML property lists) and draws their textures
//
// Textures are white shapes with soft alpha edges, so each system colours them with its own start and
// finish colours. Sizes and speeds are in the particle space the game scales by screen width / 320.

#include "PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.141592653589793;

// Coverage of a shape at a point of the unit square (-1..1 both ways), 0..1.
using Shape = std::function<double(double x, double y)>;

double smoothEdge(double distInside, double softness) {
    return std::clamp(0.5 + distInside / softness, 0.0, 1.0);
}

// A five-pointed star with a soft glow around it.
double star(double x, double y) {
    const double r = std::hypot(x, y), a = std::atan2(y, x) + kPi / 2;
    const double seg = 2 * kPi / 5;
    const double k = std::fabs(std::fmod(a + 10 * seg, seg) - seg / 2) / (seg / 2); // 0 at a point, 1 between
    const double edge = 0.92 - 0.5 * k;
    const double body = smoothEdge(edge - r, 0.06);
    return std::max(body, 0.35 * std::exp(-r * r * 6));
}

double softDot(double x, double y) {
    const double r2 = x * x + y * y;
    return r2 >= 1 ? 0 : std::exp(-r2 * 4.5) * (1 - r2);
}

double spark(double x, double y) {
    const double r = std::hypot(x, y);
    const double core = smoothEdge(0.22 - r, 0.08);
    const double rays = std::exp(-std::fabs(x) * 18) * std::exp(-y * y * 3) +
                        std::exp(-std::fabs(y) * 18) * std::exp(-x * x * 3);
    return std::clamp(std::max(core, 0.6 * std::exp(-r * r * 5) + 0.5 * rays) * (r < 1 ? 1 : 0), 0.0, 1.0);
}

// A puff of smoke: a soft blob with a few lumps so it does not look like a plain disc.
double smoke(double x, double y) {
    double v = 0;
    const double c[5][3] = {
        {0, 0, 0.55}, {0.35, 0.2, 0.4}, {-0.3, 0.25, 0.38}, {0.2, -0.35, 0.4}, {-0.3, -0.25, 0.36}};
    for (const auto& b : c) {
        const double d2 = ((x - b[0]) * (x - b[0]) + (y - b[1]) * (y - b[1])) / (b[2] * b[2]);
        v = std::max(v, std::exp(-d2 * 1.6));
    }
    return v * (x * x + y * y < 1 ? 1 : 0) * 0.85;
}

// A six-armed snowflake with little side branches.
double snowflake(double x, double y) {
    const double r = std::hypot(x, y);
    if (r > 0.98)
        return 0;
    double best = 1e9;
    for (int arm = 0; arm < 6; ++arm) {
        const double a = arm * kPi / 3;
        const double u = x * std::cos(a) + y * std::sin(a), w = -x * std::sin(a) + y * std::cos(a);
        if (u >= 0 && u <= 0.9)
            best = std::min(best, std::fabs(w));
        // Branches at 60% of the arm, leaning out at 45 degrees.
        for (int side : {-1, 1}) {
            const double bu = u - 0.5, bw = w - side * bu;
            if (bu >= 0 && bu <= 0.25)
                best = std::min(best, std::fabs(bw) / std::sqrt(2.0));
        }
    }
    const double line = smoothEdge(0.07 - best, 0.05);
    return std::max(line, smoothEdge(0.16 - r, 0.05));
}

// A flower petal: a rounded teardrop with a faint vein.
double petal(double x, double y) {
    const double py = (y + 1) / 2; // 0 at the stem, 1 at the tip
    const double halfWidth = 0.75 * std::sin(kPi * std::pow(py, 0.8));
    const double inside = halfWidth - std::fabs(x);
    const double body = smoothEdge(inside, 0.08) * (py > 0 && py < 1 ? 1 : 0);
    const double vein = 1 - 0.25 * std::exp(-x * x * 200) * (py > 0.15 && py < 0.8 ? 1 : 0);
    return body * vein;
}

// A soap bubble: a bright rim, a clear middle and a highlight at the upper left.
double bubble(double x, double y) {
    const double r = std::hypot(x, y);
    const double rim = smoothEdge(0.9 - r, 0.06) * (0.25 + 0.75 * std::pow(std::clamp(r / 0.9, 0.0, 1.0), 6));
    const double hx = x + 0.35, hy = y - 0.38;
    const double highlight = std::exp(-(hx * hx + hy * hy) * 40);
    return std::clamp(rim + highlight, 0.0, 1.0);
}

// Draws a shape into a size x size cell of a sheet `sheetW` pixels wide, with its top-left at (x0, y0).
void drawShape(std::vector<unsigned char>& rgba, int sheetW, int x0, int y0, int size, const Shape& shape) {
    constexpr int kSub = 4; // 4x4 samples a pixel for smooth edges
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double cover = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double x = ((px + (sx + 0.5) / kSub) / size) * 2 - 1;
                    const double y = 1 - ((py + (sy + 0.5) / kSub) / size) * 2;
                    cover += shape(x, y);
                }
            }
            unsigned char* p = &rgba[(static_cast<size_t>(y0 + py) * sheetW + x0 + px) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(std::lround(std::clamp(cover / (kSub * kSub), 0.0, 1.0) * 255));
        }
    }
}

// A particle system's keys; std::map keeps them sorted, so the file is the same on every run.
struct System {
    std::string name;
    std::string shape; // the cell of the shape sheet it draws
    int maxParticles = 0;
    bool additive = false;
    std::map<std::string, double> reals;
};

void rgba(System& s, const char* prefix, double r, double g, double b, double a) {
    const std::string p = prefix;
    s.reals[p + "Red"] = r, s.reals[p + "Green"] = g, s.reals[p + "Blue"] = b, s.reals[p + "Alpha"] = a;
}

std::string formatReal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// Every shape in one picture: systems drawn together share one texture (and, blended alike, one call).
constexpr const char* kSheet = "particles.png";
constexpr int kCell = 64;
// Empty pixels around every cell, so that filtered sampling never bleeds a neighbour in.
constexpr int kCellGap = 2;
const std::pair<const char*, Shape> kShapes[] = {
    {"star", star},           {"soft_dot", softDot}, {"spark", spark},  {"smoke", smoke},
    {"snowflake", snowflake}, {"petal", petal},      {"bubble", bubble}};

// "{{x,y},{w,h}}" of a shape's cell in the sheet, in pixels.
std::string cellRect(const std::string& shape) {
    int index = 0;
    for (const auto& [name, fn] : kShapes) {
        if (shape == name)
            break;
        ++index;
    }
    const int x = kCellGap + index * (kCell + kCellGap);
    return "{{" + std::to_string(x) + "," + std::to_string(kCellGap) + "},{" + std::to_string(kCell) + "," +
           std::to_string(kCell) + "}}";
}

std::string plist(const System& s) {
    std::map<std::string, std::string> entries;
    for (const auto& [key, value] : s.reals)
        entries[key] = "<real>" + formatReal(value) + "</real>";
    entries["maxParticles"] = "<integer>" + std::to_string(s.maxParticles) + "</integer>";
    entries["blendAdditive"] = s.additive ? "<true/>" : "<false/>";
    entries["textureFileName"] = "<string>particle/" + std::string(kSheet) + "</string>";
    entries["textureRect"] = "<string>" + cellRect(s.shape) + "</string>";
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        << "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries)
        out << "\t<key>" << key << "</key>\n\t" << value << "\n";
    out << "</dict>\n</plist>\n";
    return out.str();
}

std::vector<System> systems() {
    std::vector<System> list;
    auto add = [&](const std::string& name, const std::string& texture, int max, bool additive) -> System& {
        list.push_back({name, texture, max, additive, {}});
        return list.back();
    };
    {
        // The lit fuse of a loaded bomb bubble: sparks spitting upwards for as long as it waits.
        System& s = add("bubble_bomb_flare", "spark", 30, true);
        s.reals = {{"duration", -1},
                   {"particleLifespan", 0.4},
                   {"particleLifespanVariance", 0.15},
                   {"angle", 90},
                   {"angleVariance", 40},
                   {"speed", 40},
                   {"speedVariance", 15},
                   {"gravityx", 0},
                   {"gravityy", -60},
                   {"sourcePositionVariancex", 1.5},
                   {"sourcePositionVariancey", 1.5},
                   {"startParticleSize", 9},
                   {"startParticleSizeVariance", 3},
                   {"finishParticleSize", 2},
                   {"emissionRate", 60}};
        rgba(s, "startColor", 1, 0.95, 0.5, 1);
        rgba(s, "startColorVariance", 0, 0.05, 0.2, 0);
        rgba(s, "finishColor", 1, 0.35, 0.05, 0);
    }
    {
        // The fireball of a bomb: a quick bright burst in every direction.
        System& s = add("bubble_bomb_explode_01_embed", "soft_dot", 60, true);
        s.reals = {{"duration", 0.1},
                   {"emissionRate", 600},
                   {"particleLifespan", 0.55},
                   {"particleLifespanVariance", 0.2},
                   {"angle", 0},
                   {"angleVariance", 180},
                   {"speed", 120},
                   {"speedVariance", 40},
                   {"radialAcceleration", -120},
                   {"startParticleSize", 26},
                   {"startParticleSizeVariance", 8},
                   {"finishParticleSize", 6},
                   {"sourcePositionVariancex", 4},
                   {"sourcePositionVariancey", 4}};
        rgba(s, "startColor", 1, 0.75, 0.25, 1);
        rgba(s, "startColorVariance", 0, 0.15, 0.1, 0);
        rgba(s, "finishColor", 1, 0.2, 0, 0);
    }
    {
        // The smoke of a bomb: grey puffs drifting out and swelling after the flash.
        System& s = add("bubble_bomb_explode_02_embed", "smoke", 24, false);
        s.reals = {{"duration", 0.1},
                   {"emissionRate", 240},
                   {"particleLifespan", 0.9},
                   {"particleLifespanVariance", 0.3},
                   {"angle", 0},
                   {"angleVariance", 180},
                   {"speed", 55},
                   {"speedVariance", 20},
                   {"radialAcceleration", -40},
                   {"gravityy", 15},
                   {"startParticleSize", 28},
                   {"startParticleSizeVariance", 8},
                   {"finishParticleSize", 48},
                   {"finishParticleSizeVariance", 10},
                   {"rotationStart", 0},
                   {"rotationStartVariance", 180},
                   {"rotationEnd", 90},
                   {"rotationEndVariance", 90}};
        rgba(s, "startColor", 0.55, 0.5, 0.45, 0.75);
        rgba(s, "finishColor", 0.35, 0.33, 0.32, 0);
    }
    {
        // The cannon's muzzle puff: a short spray of glittering air along the barrel.
        System& s = add("cannon_shoot", "star", 20, true);
        s.reals = {{"duration", 0.12},
                   {"emissionRate", 170},
                   {"particleLifespan", 0.35},
                   {"particleLifespanVariance", 0.1},
                   {"angle", 90},
                   {"angleVariance", 25},
                   {"speed", 80},
                   {"speedVariance", 30},
                   {"startParticleSize", 12},
                   {"startParticleSizeVariance", 4},
                   {"finishParticleSize", 3},
                   {"sourcePositionVariancex", 4},
                   {"rotationStartVariance", 180},
                   {"rotationEnd", 180}};
        rgba(s, "startColor", 0.85, 0.95, 1, 1);
        rgba(s, "startColorVariance", 0.15, 0.05, 0, 0);
        rgba(s, "finishColor", 0.6, 0.8, 1, 0);
    }
    {
        // All cleared: a shower of rainbow bubbles across the whole width of the screen.
        System& s = add("game_complete_bubble_fall", "bubble", 160, false);
        s.reals = {{"duration", 2},
                   {"emissionRate", 80},
                   {"particleLifespan", 2.6},
                   {"particleLifespanVariance", 0.5},
                   {"angle", 270},
                   {"angleVariance", 20},
                   {"speed", 60},
                   {"speedVariance", 30},
                   {"gravityy", -110},
                   {"sourcePositionVariancex", 320},
                   {"sourcePositionVariancey", 10},
                   {"startParticleSize", 16},
                   {"startParticleSizeVariance", 6},
                   {"finishParticleSize", -1}};
        rgba(s, "startColor", 0.6, 0.7, 1, 0.95);
        rgba(s, "startColorVariance", 0.4, 0.3, 0, 0.05);
        rgba(s, "finishColor", 0.8, 0.9, 1, 0);
        rgba(s, "finishColorVariance", 0.2, 0.1, 0, 0);
    }
    {
        // The main menu bird's sparkle trail, for as long as the menu shows.
        System& s = add("main_bird_star", "star", 25, true);
        s.reals = {{"duration", -1},
                   {"particleLifespan", 0.8},
                   {"particleLifespanVariance", 0.3},
                   {"angle", 180},
                   {"angleVariance", 30},
                   {"speed", 25},
                   {"speedVariance", 10},
                   {"gravityy", -10},
                   {"sourcePositionVariancex", 3},
                   {"sourcePositionVariancey", 3},
                   {"startParticleSize", 10},
                   {"startParticleSizeVariance", 4},
                   {"finishParticleSize", 2},
                   {"rotationStartVariance", 180},
                   {"rotationEnd", 180},
                   {"rotationEndVariance", 180}};
        rgba(s, "startColor", 1, 0.95, 0.6, 1);
        rgba(s, "startColorVariance", 0, 0.05, 0.3, 0);
        rgba(s, "finishColor", 1, 0.8, 0.4, 0);
    }
    {
        // Gentle snow over the main menu: the file's x is the screen middle, flakes cover the width.
        System& s = add("main_snow", "snowflake", 80, false);
        s.reals = {{"duration", -1},
                   {"particleLifespan", 9},
                   {"particleLifespanVariance", 2},
                   {"angle", 270},
                   {"angleVariance", 12},
                   {"speed", 45},
                   {"speedVariance", 15},
                   {"gravityx", 6},
                   {"gravityy", -4},
                   {"tangentialAccelVariance", 4},
                   {"sourcePositionx", 160},
                   {"sourcePositiony", 0},
                   {"sourcePositionVariancex", 175},
                   {"startParticleSize", 9},
                   {"startParticleSizeVariance", 4},
                   {"finishParticleSize", -1},
                   {"rotationStartVariance", 180},
                   {"rotationEnd", 180},
                   {"rotationEndVariance", 180}};
        rgba(s, "startColor", 1, 1, 1, 0.9);
        rgba(s, "startColorVariance", 0, 0, 0, 0.1);
        rgba(s, "finishColor", 1, 1, 1, 0.25);
    }
    {
        // A new record: pink and peach petals tumbling down from the top for a few seconds.
        System& s = add("win_flower_fall", "petal", 60, false);
        s.reals = {{"duration", 4},
                   {"emissionRate", 15},
                   {"particleLifespan", 4},
                   {"particleLifespanVariance", 1},
                   {"angle", 270},
                   {"angleVariance", 15},
                   {"speed", 70},
                   {"speedVariance", 20},
                   {"gravityy", -20},
                   {"tangentialAccelVariance", 10},
                   {"sourcePositionx", 160},
                   {"sourcePositiony", 0},
                   {"sourcePositionVariancex", 170},
                   {"startParticleSize", 14},
                   {"startParticleSizeVariance", 4},
                   {"finishParticleSize", -1},
                   {"rotationStartVariance", 180},
                   {"rotationEnd", 360},
                   {"rotationEndVariance", 180}};
        rgba(s, "startColor", 1, 0.62, 0.75, 1);
        rgba(s, "startColorVariance", 0, 0.3, 0.2, 0);
        rgba(s, "finishColor", 1, 0.7, 0.8, 0.6);
    }
    {
        // A firework or a star earned: golden stars bursting out and falling away.
        System& s = add("win_star_explode", "star", 40, true);
        s.reals = {{"duration", 0.1},
                   {"emissionRate", 400},
                   {"particleLifespan", 0.8},
                   {"particleLifespanVariance", 0.2},
                   {"angle", 90},
                   {"angleVariance", 180},
                   {"speed", 110},
                   {"speedVariance", 30},
                   {"gravityy", -80},
                   {"startParticleSize", 14},
                   {"startParticleSizeVariance", 5},
                   {"finishParticleSize", 3},
                   {"rotationStartVariance", 180},
                   {"rotationEnd", 360},
                   {"rotationEndVariance", 180}};
        rgba(s, "startColor", 1, 0.9, 0.3, 1);
        rgba(s, "startColorVariance", 0, 0.1, 0.4, 0);
        rgba(s, "finishColor", 1, 0.5, 0.2, 0);
    }
    return list;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_particles OUTPUT_DIR\n");
        return 2;
    }
    const fs::path dir = fs::path(argv[1]) / "particle";
    fs::create_directories(dir);
    const int count = static_cast<int>(std::size(kShapes));
    const int sheetW = kCellGap + count * (kCell + kCellGap), sheetH = kCell + 2 * kCellGap;
    std::vector<unsigned char> sheet(static_cast<size_t>(sheetW) * sheetH * 4, 0);
    for (int i = 0; i < count; ++i)
        drawShape(sheet, sheetW, kCellGap + i * (kCell + kCellGap), kCellGap, kCell, kShapes[i].second);
    std::string error;
    if (!pngwriter::writeExact((dir / kSheet).string(), sheetW, sheetH, sheet.data(), error)) {
        std::fprintf(stderr, "make_particles: %s\n", error.c_str());
        return 1;
    }
    // The pictures of one shape each from before the sheet.
    for (const auto& [name, shape] : kShapes)
        fs::remove(dir / (std::string(name) + ".png"));
    for (const System& s : systems()) {
        std::ofstream out(dir / (s.name + ".plist"), std::ios::binary);
        out << plist(s);
        if (!out) {
            std::fprintf(stderr, "make_particles: cannot write %s.plist\n", s.name.c_str());
            return 1;
        }
    }
    return 0;
}
