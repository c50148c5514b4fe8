// fuzz_plist — property list text through the plist reader, then through both of the game's users of it:
// the atlas reader (sprite frames) and the particle systems, which run a second of simulation.
#include "FuzzSupport.h"

#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Plist.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/ParticleSystem.h"

#include <cmath>
#include <cstdlib>

namespace {

// Every accessor on every value, the way the readers ask for members of another kind.
void walk(const engine::Plist& p, int depth) {
    if (depth > 200) {
        std::abort(); // the reader promises to cut deeper trees off
    }
    (void)p.asString("x");
    (void)p.asInt(7);
    (void)p.asReal(0.5);
    (void)p.asBool(true);
    (void)p.getString("frame");
    (void)p.getInt("maxParticles");
    for (const auto& [key, value] : p.members()) {
        walk(value, depth + 1);
    }
    for (const auto& item : p.items()) {
        walk(item, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    const std::string text = fuzzsupport::asText(data, size);
    engine::Plist root = engine::Plist::parse(text, "fuzz.plist");
    walk(root, 0);
    if (!root.isDict()) {
        return 0;
    }

    // As an atlas, with a picture beside it under the two names an atlas may use.
    engine::FileUtils::getInstance()->setAssetRoot(fuzzsupport::tempDir());
    fuzzsupport::writeTempFile("atlas.plist", text);
    fuzzsupport::writeTempFile("atlas.png", fuzzsupport::tinyPng());
    fuzzsupport::writeTempFile("texture.png", fuzzsupport::tinyPng());
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (frames->addSpriteFramesWithFile("atlas.plist")) {
        for (const auto& [name, value] : root.get("frames")->members()) {
            if (engine::SpriteFrame* frame = frames->spriteFrameByName(name)) {
                const engine::Rect r = frame->getRect();
                const engine::Vec2 o = frame->getOffset();
                const engine::Size s = frame->getOriginalSize();
                // A sprite showing the frame is placed and sized by these: they must be real numbers.
                for (float v :
                     {r.origin.x, r.origin.y, r.size.width, r.size.height, o.x, o.y, s.width, s.height}) {
                    if (!std::isfinite(v)) {
                        std::abort();
                    }
                }
            }
        }
        frames->removeSpriteFramesFromFile("atlas.plist");
    }

    // As a particle system, stepped and drawn for a second at the game's frame rate.
    // One renderer for the whole run, never destroyed: at exit it would outlive the engine's texture
    // list, which the game's own shutdown avoids by tearing down in order.
    static engine::Renderer* renderer = engine::Renderer::createHeadless(64, 64).release();
    if (engine::RefPtr<engine::ParticleSystem> particles =
            engine::ParticleSystem::createWithDictionary(root, "fuzz.plist")) {
        if (!std::isfinite(particles->getDuration()) || !std::isfinite(particles->getEmissionRate())) {
            std::abort();
        }
        for (int frame = 0; frame < 60; ++frame) {
            particles->update(1.0f / 60);
            if (renderer && frame % 20 == 0) {
                renderer->beginFrame(engine::Color4B{0, 0, 0, 255});
                particles->draw(*renderer, engine::AffineTransform::translation(32, 32));
                renderer->endFrame();
            }
        }
    }
    fuzzsupport::resetWorld();
    return 0;
}
