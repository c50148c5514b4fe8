// The message box: which answers are reported, single clicks, touch rules and the challenge replay count.
#include "popups/PopupMessageBox.h"
#include "popups/PopupTestFixture.h"

using namespace engine;

namespace {
// One answer to one box: how the box is set up, which button is tapped and whether the listener
// should hear of it.
struct AnswerCase {
    int mode;
    int direct;
    int button;
    bool reported;
};
} // namespace

TEST_F(PopupTest, MessageBoxReportsOnlyAnswersThatMoveOn) {
    // A cancel is not reported, and neither is OK in mode 1 with a direct of -1. The -1 alone does
    // not silence a box: modes 2 and 3 report their OK with it in the tests below.
    const AnswerCase cases[] = {
        {3, 2, PopupMessageBox::kButtonOk, true},   {3, 2, PopupMessageBox::kButtonCancel, false},
        {1, -1, PopupMessageBox::kButtonOk, false}, {2, 1, PopupMessageBox::kButtonOk, true},
        {4, 1, PopupMessageBox::kButtonOk, true},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " button " + std::to_string(c.button));
        listener.dismissed.clear();
        auto box =
            PopupMessageBox::create(scene.get(), 10000, "确定退出本次挑战吗？", c.direct, c.mode, &listener);
        ASSERT_TRUE(box);
        EXPECT_EQ(scene->getChildByTag(PopupMessageBox::kTag), box.get());
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->getPMBId(), -1);
        EXPECT_EQ(box->getDirect(), c.direct);
        // Only a question has a cancel button to press.
        EXPECT_EQ(box->getButtons().size(), c.mode == 3 ? 2u : 1u);
        box->show();
        world->advance(0.5);

        tapButton(box->getButtonById(c.button));
        // The tap only starts the closing. The box leaves the scene, and reports if it has to,
        // within the next 0.45 s, so the listener must not be expected to know at once.
        EXPECT_TRUE(inScene(box.get())); // still shrinking
        EXPECT_TRUE(listener.dismissed.empty());
        world->advance(0.45);
        EXPECT_FALSE(inScene(box.get()));
        EXPECT_EQ(listener.dismissed.size(), c.reported ? 1u : 0u);
        // The clicked button is remembered for silent answers too, and can be read after the box
        // has left the scene as long as a reference is held.
        EXPECT_EQ(box->getClickedButton(), c.button);
    }
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(PopupTest, MessageBoxTwoQuickTapsReportOnce) {
    auto box = PopupMessageBox::create(scene.get(), 10000, "现在退出游戏吗？", -1, 3, &listener);
    box->show();
    world->advance(0.5);
    const Vec2 ok = centreOf(box->getButtonById(PopupMessageBox::kButtonOk));
    world->tap(ok);
    // Two frames later the box is still shrinking, so the second tap comes while the first answer
    // is being carried out. It must not lead to a second report.
    world->step(2);
    world->tap(ok);
    world->advance(1);
    EXPECT_EQ(listener.dismissed.size(), 1u);
    EXPECT_TRUE(listener.commands.empty()); // answers are reported by dismissal, never as commands
}

TEST_F(PopupTest, MessageBoxTouchRules) {
    auto screen = CountingLayer::create(0);
    scene->addChild(screen, 0);
    auto box = PopupMessageBox::create(scene.get(), 10000, "每天只能挑战2次哦！", -1, 2, &listener);
    box->show();
    world->advance(0.5);
    AnimButton* ok = box->getButtonById(PopupMessageBox::kButtonOk);

    // Pressed on OK, released elsewhere: nothing.
    world->touchDown(centreOf(ok));
    // This is a position in the box's button list, not a button id; OK comes first, at 0.
    // Releasing away from the button drops the press.
    EXPECT_EQ(box->getPressedIndex(), 0);
    world->touchUp(Vec2(5, 5));
    world->advance(0.5);
    EXPECT_TRUE(inScene(box.get()));
    // A touch on no button is still swallowed.
    world->tap(Vec2(5, 5));
    EXPECT_EQ(screen->began, 0);
    // A notice has no cancel button to hit.
    EXPECT_EQ(box->getButtonById(PopupMessageBox::kButtonCancel), nullptr);

    world->tap(centreOf(ok));
    world->advance(0.5);
    EXPECT_EQ(listener.dismissed.size(), 1u);
    // Gone: touches reach the screen again.
    world->tap(Vec2(5, 5));
    // Exactly one: the earlier tap on the same spot was swallowed by the box, and this one reaches
    // the layer because the box gave up its touches on leaving.
    EXPECT_EQ(screen->began, 1);
}

TEST_F(PopupTest, MessageBoxLaterOverlappingButtonWins) {
    auto box = PopupMessageBox::create(scene.get(), 10000, "确定退出本次挑战吗？", 2, 3, &listener);
    box->show();
    world->advance(0.5);
    AnimButton* ok = box->getButtonById(PopupMessageBox::kButtonOk);
    AnimButton* cancel = box->getButtonById(PopupMessageBox::kButtonCancel);
    // Cancel is laid exactly over OK. The hit test then answers 1, the later entry in the list, so
    // the button added last takes the touch, and as a cancel it is not reported.
    cancel->setPosition(ok->getPosition());
    EXPECT_EQ(box->buttonHitTest(centreOf(ok)), 1);
    world->tap(centreOf(ok));
    world->advance(0.5);
    EXPECT_EQ(box->getClickedButton(), PopupMessageBox::kButtonCancel);
    EXPECT_TRUE(listener.dismissed.empty());
}

TEST_F(PopupTest, ReplayChallengeQuestionCountsOnlyWhenConfirmed) {
    // Both counters and the listener's record are set again on each pass, so the order of the two
    // answers does not matter.
    for (int button : {PopupMessageBox::kButtonCancel, PopupMessageBox::kButtonOk}) {
        SCOPED_TRACE(button);
        GameData* data = GameData::instance();
        data->setChallengeCount(1);
        data->setChallengeGuideCount(3);
        int countSeenByListener = -1;
        // Reads the count during the callback itself. The starting value of -1 can only survive if
        // the listener is never called, which is what a cancel must show.
        listener.onDismiss = [&](Node*) { countSeenByListener = GameData::instance()->getChallengeCount(); };
        auto box = PopupMessageBox::create(scene.get(), 10000, "确定退出本次挑战吗？",
                                           PopupMessageBox::kDirectReplayChallenge, 3, &listener);
        box->show();
        world->advance(0.5);
        tapButton(box->getButtonById(button));
        world->advance(0.5);
        const bool ok = button == PopupMessageBox::kButtonOk;
        // OK raises both counters by one, from 1 to 2 and from 3 to 4, while cancel leaves them
        // alone.
        EXPECT_EQ(data->getChallengeCount(), ok ? 2 : 1);
        EXPECT_EQ(data->getChallengeGuideCount(), ok ? 4 : 3);
        // The counters are raised before the listener hears of it (it restarts the challenge).
        EXPECT_EQ(countSeenByListener, ok ? 2 : -1);
        // The host's stored value must match the one in memory, so the raised count has already
        // been written out at this point.
        EXPECT_EQ(host.value<int>("challengeCount"), ok ? 2 : 1);
    }
}
