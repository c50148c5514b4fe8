// Every popup drawn at the phone and tablet window sizes: no missing frame or glyph, pictures to review.
#include "popups/PopupChallengeWin.h"
#include "popups/PopupGameFail.h"
#include "popups/PopupGamePause.h"
#include "popups/PopupGameWin.h"
#include "popups/PopupLevelNotice.h"
#include "popups/PopupMessageBox.h"
#include "popups/PopupSetting.h"
#include "popups/PopupTestFixture.h"

using namespace engine;

// Builds a table of popup openers and hands it to the fixture, which runs each one in a fresh
// world per window size, advances the clock by the entry's settle time, then saves a picture. The
// checks read the world's log, so a missing frame, glyph or file fails the test, while layout is
// left to whoever looks at the pictures.
TEST_F(PopupTest, EveryPopupDrawsCleanlyAtBothSizes) {
    // Each name becomes part of the picture's file name, so it has to be unique: a repeated one
    // would overwrite the earlier picture. "fail" gives fail-480x800.png and fail-768x1024.png.
    const std::vector<PopupShot> shots = {
        {"message_question", 0.6,
         [](Scene* s, PopupEventDelegate* l) {
             // The pointer from create is dropped when the lambda returns; the popup stays alive
             // as a child of the scene.
             PopupMessageBox::create(s, 10000, "确定退出本次挑战吗？", 2, 3, l)->show();
         }},
        {"message_leave_level", 0.6,
         [](Scene* s, PopupEventDelegate* l) {
             PopupMessageBox::create(s, 10000, "确定退出本关吗？", 1, 3, l)->show();
         }},
        {"message_notice", 0.6,
         [](Scene* s, PopupEventDelegate* l) {
             PopupMessageBox::create(s, 10000, "每天只能挑战2次哦！", -1, 1, l)->show();
         }},
        {"win", 8,
         [](Scene* s, PopupEventDelegate* l) {
             auto win = PopupGameWin::create(s, 10, l);
             win->setupLevel(1, 4);
             win->setupScore(1800, 2600, 1000, 2000, 3000);
             win->show();
         }},
        {"win_challenge", 8,
         [](Scene* s, PopupEventDelegate* l) {
             auto win = PopupGameWin::create(s, 10, l);
             win->setupChallenge();
             win->setupScore(0, 2600, 1000, 2000, 3000);
             win->show();
         }},
        {"notice_challenge", 2.5,
         [](Scene* s, PopupEventDelegate* l) { PopupLevelNotice::create(s, 50, l)->show(2, 0, 0); }},
        {"fail", 1.5, [](Scene* s, PopupEventDelegate* l) { PopupGameFail::create(s, 10, l)->show(); }},
        {"challenge_win", 1,
         [](Scene* s, PopupEventDelegate* l) {
             auto result = PopupChallengeWin::create(s, 10, l);
             // 172 rows, a best of 96 and 2 bombs: a nonzero bomb count, so the winning bomb
             // picture is drawn.
             result->setInfo(172, 96, 2);
             result->show();
         }},
        {"pause", 1, [](Scene* s, PopupEventDelegate* l) { PopupGamePause::create(s, 10, l)->show(); }},
        {"setting", 0.5, [](Scene* s, PopupEventDelegate* l) { PopupSetting::create(s, 104, l)->show(); }},
        {"notice_score", 2.5,
         [](Scene* s, PopupEventDelegate* l) { PopupLevelNotice::create(s, 50, l)->show(1, 12000, 30); }},
        {"notice_complete", 2.6,
         [](Scene* s, PopupEventDelegate* l) {
             PopupLevelNotice::create(s, 50, l)->show(PopupLevelNotice::KNoticeComplete, 0, 0);
         }},
    };
    // Twelve shots at two sizes write 24 pictures.
    drawShotsAtBothSizes(shots);
}
