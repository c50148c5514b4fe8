// The login gift, the award card and the shop drawn at the phone and tablet sizes: no missing frame or
// glyph, pictures to review.
#include "popups/PopupAward.h"
#include "popups/PopupAwardTestFixture.h"
#include "popups/PopupLoginAward.h"
#include "popups/PopupShop.h"

using namespace engine;

// Collects one entry per picture, each with a name and a function that opens a popup in the given
// scene, and hands the whole list to drawShotsAtBothSizes. The functions capture nothing: they get
// the scene and the listener as arguments and set up the user record or item stock themselves,
// before they create the popup that is to show it.
TEST_F(AwardPopupTest, AwardAndShopPopupsDrawCleanlyAtBothSizes) {
    const std::vector<PopupShot> shots = {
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
        {"shop_for_the_bomb", 1.0,
         [](Scene* s, PopupEventDelegate* l) {
             auto shop = PopupShop::create(s, 20, l);
             // Item 3 is the bomb, the same type that award_bomb hands out; the focus is set
             // before the shop is shown.
             shop->focusItem(3);
             shop->show();
         }},
        {"shop_drum_owned_scrolled", 1.0,
         [](Scene* s, PopupEventDelegate* l) {
             // Type 1 is the drum. Its stock is set before the shop is created, while the strip is
             // scrolled only after show().
             setStock(1, 1);
             auto shop = PopupShop::create(s, 20, l);
             shop->show();
             shop->getStrip()->scroll(3, false);
         }},
    };
    drawShotsAtBothSizes(shots);
}
