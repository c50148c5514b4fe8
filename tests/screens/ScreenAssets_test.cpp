// Screens and their pictures: each screen's atlases and font pages are decoded only once drawn, and are
// gone (no texture object left at all) once the player has moved on to another screen.
#include "engine/render/Texture.h"
#include "engine/resources/FileUtils.h"
#include "game/GameScreen.h"
#include "screens/MenuTestFixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

class ScreenAssetsTest : public MenuTest {
protected:
    // Whether any texture of the picture file still exists, held by anything.
    static bool alive(const std::string& picture) {
        return Texture::findLive(FileUtils::getInstance()->fullPathForFilename(picture)) != nullptr;
    }
    // Switches to a screen, lets it settle and draws it, so its pictures are decoded as a player sees them.
    void show(RefPtr<Scene> scene) {
        ASSERT_TRUE(scene);
        world->runScene(scene.get());
        scene = nullptr; // the director alone holds it
        world->advance(3);
        world->draw();
    }
};

TEST_F(ScreenAssetsTest, EachScreenLetsGoOfItsPicturesWhenThePlayerMovesOn) {
    GameData::instance()->setAlreadyGotLoginAward(true);
    const std::vector<std::string> menu = {"map_main_bg.png", "map_main_elements.png"};
    // The play field's picture is the game's and the level tiles' (their stage previews show bubbles).
    const std::vector<std::string> game = {"map_theme01_back.png", "map_game_elements_ui.png",
                                           "font_popup_notice_0.png"};
    const std::vector<std::string> select = {"map_level_bg.png", "map_level_elements.png",
                                             "map_game_elements.png"};

    const long decodesBefore = Texture::getDecodeCount();
    show(MainMenuScreen::scene());
    for (const auto& p : menu) {
        EXPECT_TRUE(alive(p)) << p;
    }
    EXPECT_GT(Texture::getDecodeCount(), decodesBefore) << "drawn pictures are decoded";

    GameData::instance()->setPlayingLevelInfo(GameData::instance()->getQuestLevelInfo(0, 0));
    show(GameScreen::scene());
    for (const auto& p : game) {
        EXPECT_TRUE(alive(p)) << p; // the level notice is up, in its font
    }
    EXPECT_TRUE(alive("map_game_elements.png"));
    EXPECT_TRUE(alive("map_game_elements.png"));
    for (const auto& p : menu) {
        EXPECT_FALSE(alive(p)) << p << " outlived the main menu";
    }

    show(SelectLevelScreen::scene());
    for (const auto& p : select) {
        EXPECT_TRUE(alive(p)) << p;
    }
    for (const auto& p : game) {
        EXPECT_FALSE(alive(p)) << p << " outlived the game screen";
    }

    show(MainMenuScreen::scene());
    for (const auto& p : select) {
        EXPECT_FALSE(alive(p)) << p << " outlived the level selection";
    }
}

} // namespace
