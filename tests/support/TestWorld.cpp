// TestWorld — builds and tears down the whole engine around one test.
#include "support/TestWorld.h"

#ifdef FIZZLARK_TEST_WORLD_WITH_GAME
#include "app/AudioController.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#endif
#include "engine/platform/AudioEngine.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/resources/BMFontConfiguration.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace testsupport {

TestWorld::TestWorld(int frameW, int frameH, float designW, float designH) {
    // The last argument 0 keeps a driver already set in the environment, so a test run can pick
    // another one from outside.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Registered first, so log lines from the rest of the setup are kept as well. The lambda holds
    // `this`, which is why the destructor has to remove the sink and why the class cannot be
    // copied.
    _sink =
        engine::log::addSink([this](engine::LogLevel, const std::string& line) { _lines.push_back(line); });
    engine::FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
    // The engine's own store goes to the test's temp area, never into the working directory.
    engine::UserDefault::resetForTesting();
    // makeTempDir empties the folder, so a second world in the same process does not start with
    // the first one's stored values.
    engine::UserDefault::setDatabasePath(makeTempDir("userdefault") + "/userdefault.sqlite");
    _renderer = engine::Renderer::createHeadless(frameW, frameH);
    engine::Director* d = engine::Director::getInstance();
    d->setFrameSize(engine::Size(static_cast<float>(frameW), static_cast<float>(frameH)));
    d->setDesignResolutionSize(designW, designH, engine::ResolutionPolicy::NoBorder);
}

TestWorld::~TestWorld() {
    // The director goes first, while the caches, the renderer and the log sink still exist.
    engine::Director::resetForTesting();
    engine::MainThreadQueue::getInstance()->clear();
    engine::NotificationCenter::resetForTesting();
    engine::SpriteFrameCache::resetForTesting();
    engine::TextureCache::resetForTesting();
    engine::BMFontConfiguration::purgeCache();
    engine::ParticleSystem::resetSeedSequenceForTesting();
#ifdef FIZZLARK_TEST_WORLD_WITH_GAME
    AudioController::resetForTesting();
#endif
    engine::AudioEngine::end();
    engine::UserDefault::resetForTesting();
#ifdef FIZZLARK_TEST_WORLD_WITH_GAME
    // The game's singletons too, for the tests of the game (the engine's tests link the engine alone).
    UserRecord::resetForTesting();
    GameData::resetForTesting();
#endif
    // The renderer is dropped only after the director and the texture caches have been reset.
    _renderer.reset();
    // Removed last, so lines logged during the teardown still find a living _lines.
    engine::log::removeSink(_sink);
}

void TestWorld::step(int frames) {
    // Zero or a negative count runs no tick.
    for (int i = 0; i < frames; ++i) {
        engine::Director::getInstance()->tick(1.0f / 60);
    }
}

void TestWorld::advance(double seconds) {
    // Rounds to the nearest whole step: 0.5 s gives 30 ticks, 0.01 s gives 1 (0.6 rounded), and
    // 0.008 s gives none (0.48 rounded).
    step(static_cast<int>(std::lround(seconds * 60)));
}

void TestWorld::runScene(engine::Scene* scene) {
    engine::Director::getInstance()->runWithScene(scene);
}

void TestWorld::touchDown(engine::Vec2 p, int id) {
    engine::Director::getInstance()->getTouchDispatcher()->touchBegan(id, p);
}
void TestWorld::touchMove(engine::Vec2 p, int id) {
    engine::Director::getInstance()->getTouchDispatcher()->touchMoved(id, p);
}
void TestWorld::touchUp(engine::Vec2 p, int id) {
    engine::Director::getInstance()->getTouchDispatcher()->touchEnded(id, p);
}

void TestWorld::tap(engine::Vec2 p, int id) {
    touchDown(p, id);
    // Two ticks pass while the finger is down and one after it lifts, so a tap moves the world's
    // time on by 3/60 s.
    step(2);
    touchUp(p, id);
    step(1);
}

void TestWorld::drag(engine::Vec2 from, engine::Vec2 to, double seconds, int id) {
    touchDown(from, id);
    // At least one move is made, even for a duration of zero. A drag of 0.1 s makes 6 moves, and
    // the tick after the release brings it to 7 ticks.
    int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
    for (int i = 1; i <= frames; ++i) {
        step(1);
        // Counting from 1 up to frames makes the last fraction exactly 1, so the finger reaches
        // `to` before touchUp.
        touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)), id);
    }
    touchUp(to, id);
    step(1);
}

void TestWorld::backKey() {
    engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
}

void TestWorld::draw() {
    engine::Director::getInstance()->drawScene(*_renderer);
    // The picture and its size are stored together, because pixelAt uses _pixW both for its bounds
    // check and as the row length.
    _pixels = _renderer->readPixels(_pixW, _pixH);
}

bool TestWorld::screenshot(const std::string& pngPath) {
    // Draws again for the file but leaves _pixels alone, so pixelAt still answers from the last
    // draw().
    engine::Director::getInstance()->drawScene(*_renderer);
    return _renderer->saveScreenshot(pngPath);
}

std::uint32_t TestWorld::pixelAt(int x, int y) {
    // Before the first draw both sizes are 0, so every position ends here. The result 0 cannot be
    // told apart from a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= _pixW || y >= _pixH) {
        return 0;
    }
    // Rows follow each other without gaps: at a width of 480, pixel (3, 2) is entry 2 * 480 + 3 =
    // 963.
    return _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_pixW) +
                   static_cast<std::size_t>(x)];
}

std::uint32_t TestWorld::pixelAtWorld(engine::Vec2 p) {
    engine::Vec2 px = _renderer->designToPixel(p);
    // floor rather than a plain cast, which would round toward zero: -0.4 becomes -1 and counts as
    // outside, instead of landing on pixel 0.
    return pixelAt(static_cast<int>(std::floor(px.x)), static_cast<int>(std::floor(px.y)));
}

engine::Renderer& TestWorld::renderer() {
    return *_renderer;
}

bool TestWorld::logContains(const std::string& fragment) const {
    // Each line is searched by itself, so a fragment that spans two log lines is not found.
    for (const auto& l : _lines) {
        if (l.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int processId() {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return process.pid; });
#else
    return static_cast<int>(getpid());
#endif
}

std::string makeTempDir(const std::string& name) {
    namespace fs = std::filesystem;
    // CTest runs tests in parallel processes: the process id keeps two tests that use one name apart.
    fs::path p = fs::path(FIZZLARK_BINARY_DIR) / "test-tmp" / (name + "-" + std::to_string(processId()));
    // With an error code these calls report instead of throwing, and a folder that does not exist
    // yet is no error for remove_all. A second call with the same name in one process deletes what
    // the first one left there.
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p, ec);
    return p.string();
}

engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

} // namespace testsupport
