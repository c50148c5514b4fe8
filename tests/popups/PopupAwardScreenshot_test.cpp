// The login gift, the award card and the shop drawn at the phone and tablet sizes: no missing frame or
// glyph, pictures to review.
#include "popups/PopupAward.h"
#include "popups/PopupAwardTestFixture.h"
#include "popups/PopupLoginAward.h"
#include "popups/PopupShop.h"

#include <filesystem>
#include <functional>

using namespace engine;

TEST_F(AwardPopupTest, AwardAndShopPopupsDrawCleanlyAtBothSizes) {
    const struct {
        const char* name;
        double settle;
        std::function<void(Scene*, PopupEventDelegate*)> open;
    } shots[] = {
        {"login_award_day0", 1.0,
         [](Scene* s, PopupEventDelegate* l) {
             UserRecord::instance()->setContinueDay(0);
             PopupLoginAward::create(s, 30, l)->show();
         }},
        {"login_award_day4", 1.0,
         [](Scene* s, PopupEventDelegate* l) {
             UserRecord::instance()->setContinueDay(4);
             PopupLoginAward::create(s, 30, l)->show();
         }},
        {"award_bomb", 1.0,
         [](Scene* s, PopupEventDelegate* l) {
             PopupAward::create(s, 60, {{3, 2}}, l)->show();
         }},
        {"award_capsule", 1.0,
         [](Scene* s, PopupEventDelegate* l) {
             PopupAward::create(s, 60, {{7, 1}}, l)->show();
         }},
        {"shop", 1.0, [](Scene* s, PopupEventDelegate* l) { PopupShop::create(s, 20, l)->show(); }},
        {"shop_drum_owned_scrolled", 1.0,
         [](Scene* s, PopupEventDelegate* l) {
             setStock(1, 1);
             auto shop = PopupShop::create(s, 20, l);
             shop->show();
             shop->getStrip()->scroll(3, false);
         }},
    };
    const std::filesystem::path dir = std::filesystem::path(FIZZLARK_BINARY_DIR) / "popup-shots";
    std::filesystem::create_directories(dir);
    for (const auto& size : {std::pair{480, 800}, std::pair{768, 1024}}) {
        for (const auto& shot : shots) {
            const std::string name =
                std::string(shot.name) + "-" + std::to_string(size.first) + "x" + std::to_string(size.second);
            SCOPED_TRACE(name);
            makeWorld(size.first, size.second);
            shot.open(scene.get(), &listener);
            world->advance(shot.settle);
            EXPECT_TRUE(world->screenshot((dir / (name + ".png")).string()));
            EXPECT_EQ(missingFrameLines(), 0);
            EXPECT_FALSE(world->logContains("has no glyph"));
            EXPECT_FALSE(world->logContains("is missing"));
        }
    }
}
