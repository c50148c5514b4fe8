// TestWorld — a headless engine at a fixed step for scene tests: time, touches, back key, pictures, logs.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Renderer;
class Scene;
} // namespace engine

namespace testsupport {

class TestWorld {
public:
    // Sets up a director with a frame of the given pixels and design size (no-border), a headless
    // renderer, the dummy SDL drivers and the built asset folder as asset root.
    explicit TestWorld(int frameW = 480, int frameH = 800, float designW = 480, float designH = 800);
    // Tears every engine singleton down, so the next test starts from nothing.
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Runs fixed 1/60 s steps covering `seconds` (rounded to whole steps).
    void advance(double seconds);
    void step(int frames = 1);
    void runScene(engine::Scene* scene);

    // Touches in world design units.
    void touchDown(engine::Vec2 p, int id = 0);
    void touchMove(engine::Vec2 p, int id = 0);
    void touchUp(engine::Vec2 p, int id = 0);
    void tap(engine::Vec2 p, int id = 0);
    // Presses, moves in steps over `seconds`, and releases.
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds, int id = 0);
    void backKey();

    // Draws the running scene; the frame stays readable until the next draw.
    void draw();
    bool screenshot(const std::string& pngPath);
    // RGBA of one pixel of the last drawn frame, (0, 0) top-left.
    std::uint32_t pixelAt(int x, int y);
    // RGBA of the pixel under a design-unit world point of the last drawn frame.
    std::uint32_t pixelAtWorld(engine::Vec2 p);
    engine::Renderer& renderer();

    // Every log line since the world was made (or since clearLog).
    const std::vector<std::string>& logLines() const { return _lines; }
    bool logContains(const std::string& fragment) const;
    void clearLog() { _lines.clear(); }

private:
    std::unique_ptr<engine::Renderer> _renderer;
    std::vector<std::string> _lines;
    int _sink = 0;
    std::vector<std::uint32_t> _pixels;
    int _pixW = 0, _pixH = 0;
};

// Colour channels of an RGBA8888 pixel.
inline int red(std::uint32_t p) {
    return static_cast<int>((p >> 24) & 0xFF);
}
inline int green(std::uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
inline int blue(std::uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
inline int alpha(std::uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

// This test process's id, which keeps the folders of two runs at once apart (two worktrees, CI beside a
// developer). A wasm32 suite's getpid() under node is always 42, so there node's own id is asked.
int processId();

// A fresh, empty folder under the build's temp area, private to this test process.
std::string makeTempDir(const std::string& name);

// The running scene (during a cross-fade, the transition).
engine::Scene* runningScene();
// The first child of the running scene that is a T (a screen's layer), or null.
template <class T> T* layerOnScreen() {
    engine::Scene* scene = runningScene();
    if (!scene) {
        return nullptr;
    }
    for (const auto& child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<T*>(child.get())) {
            return layer;
        }
    }
    return nullptr;
}

} // namespace testsupport
