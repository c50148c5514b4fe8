// fuzz_level_preview — a stage preview file through the level selection's reader, which walks the file
// for its groups and lays each one out as a tile's miniature.
#include "FuzzSupport.h"

#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "level/BubbleGroupProfile.h"
#include "playfield/BubbleGroup.h"
#include "screens/SelectLevelScreen.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    // The reader takes its file by stage from the asset root, so the input becomes stage 1's file.
    fuzzsupport::writeTempFile("level/Quest Level Preview Stage 1.txt", fuzzsupport::asText(data, size));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(fuzzsupport::tempDir());
    const auto groups = SelectLevelScreen::parseLevelPreviewProfile(0);

    // The miniatures are drawn from the game's own atlas (loaded once; without built assets every frame
    // is missing, which the layout must survive too).
    files->setAssetRoot(FIZZLARK_ASSET_DIR);
    static const bool atlas = [] {
        bool ok = engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_game_elements.plist");
        // Kept for the whole run; it must go before the texture registry does at exit, as the game does.
        std::atexit([] {
            engine::SpriteFrameCache::resetForTesting();
            engine::TextureCache::resetForTesting();
        });
        return ok;
    }();
    (void)atlas;
    for (const auto& group : groups) {
        // A tile lays the cells out row by row: they must be exactly the group's grid.
        const auto cells = group->getBubbles();
        if (group->getRow() <= 0 || group->getCol() <= 0 ||
            cells.size() != static_cast<std::size_t>(group->getRow()) * group->getCol()) {
            std::abort();
        }
        (void)BubbleGroup::createBubbleLayout(nullptr, group->getRow(), group->getCol(),
                                              engine::Vec2(10, 300), cells, false);
    }
    return 0;
}
