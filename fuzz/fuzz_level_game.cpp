// fuzz_level_game — level text played the way --level-file plays it: the game screen builds its grid,
// launcher and bumpers from the level, then the player dismisses the notice and shoots a few bubbles.
// Slow (whole frames of the real game), so it runs on small inputs; fuzz_level_profile covers the reader.
#include "FuzzSupport.h"

#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "game/GameScreen.h"

namespace {

void steps(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine::Director::getInstance()->tick(1.0f / 60);
    }
}

void tap(engine::Vec2 p) {
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    touches->touchBegan(0, p);
    steps(2);
    touches->touchEnded(0, p);
    steps(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    engine::FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(engine::Size(480, 800));
    director->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NoBorder);
    Utils::resetScreenCachesForTesting();

    GameScreen::setLevelTextOverride(fuzzsupport::asText(data, size));
    // As the designer option does: no record, so the player's progress is left alone.
    GameData::instance()->setPlayingLevelInfo(nullptr);
    srand48(1);
    if (engine::RefPtr<engine::Scene> scene = GameScreen::scene()) {
        director->runWithScene(scene.get());
        steps(90);
        // The level notice, then shots straight up, to the left and to the right.
        for (engine::Vec2 aim : {engine::Vec2(240, 400), engine::Vec2(240, 600), engine::Vec2(60, 500),
                                 engine::Vec2(420, 500), engine::Vec2(240, 700)}) {
            tap(aim);
            steps(45);
        }
    }
    GameScreen::setLevelTextOverride("");
    fuzzsupport::resetWorld();
    return 0;
}
