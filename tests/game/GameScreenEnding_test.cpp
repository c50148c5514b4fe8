// How a level ends: the score target's three endings, running out of shots, bonus shots, and the win's
// records.
#include "GameScreenTestFixture.h"

#include "app/ScreenFlow.h"
#include "playfield/BubbleType.h"
#include "popups/PopupGameWin.h"
#include "popups/PopupMessageBox.h"
#include "support/HttpTestServer.h"

namespace {

// Bubble rows of eleven columns: 1 is red, 3 is green, 0 is empty. A red shot at (0, 1) makes
// three with the red pair.
const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n"
                          "0 0 0 0 0 0 0 0 0 0 0\n";
// The green at (0, 1) hangs from the two reds only.
const char* const kHanging = "1 1 2 2 3 3 4 4 5 5 6\n"
                             "3 0 0 0 0 0 0 0 0 0 0\n";

} // namespace

// Sets up the end of a level without flying real shots. A test empties the queue with
// spendAllShots, then reports a hit by hand; the screen takes that hit for the last shot's and
// decides the ending from the queue, the grid and the score. waitForLandings then covers endings
// that wait for falling bubbles.
class GameScreenEndingTest : public GameScreenTest {
protected:
    // Uses up the shot queue, as if the last shot had just been fired.
    void spendAllShots() {
        // Must come before the reported hit: with shots still queued the same hit would leave the
        // level in play.
        while (screen->hasRemainShootBubble()) {
            screen->getProfile()->advanceShootBubble();
        }
    }
    // Runs until the falling bubbles have all landed (or 10 s passed).
    void waitForLandings() {
        // Gives up quietly after 600 steps; the status check that follows in each test shows
        // whether the level moved on.
        for (int i = 0; i < 600 && !screen->getBounceBubbles().empty(); ++i) {
            world->step();
        }
    }
};

TEST_F(GameScreenEndingTest, ScoreTargetReachedEarlyWinsWhenTheLastShotResolves) {
    // Target 1 asks for a score, here 100, with five shots. The first burst reaches it.
    buildAndPlay(makeLevel(kRows, "", 1, 100, 5));
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    EXPECT_TRUE(screen->isTargetReached());
    world->advance(0.5);
    // The mask keeps the main state in the high byte and drops the minor one in the low byte,
    // which may differ while play goes on.
    EXPECT_EQ(screen->getStatus() & 0xFF00, KGameStatusPlay) << "shots remain: play goes on";
    spendAllShots();
    // Row 1 sits half a bubble to the right, so (6, 1) touches columns 6 and 7 of the top row.
    // Both are 4, so a green bursts nothing, and the level ends on the score it already has.
    screen->onShootBubbleHitGroup(true, BubbleType::Green, at(6, 1), at(6, 0));
    world->advance(0.45);
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverWin);
    EXPECT_NE(scene->getChildByTag(KGameTagPopupWin), nullptr);
}

TEST_F(GameScreenEndingTest, ScoreTargetMissedLosesWithMinor50) {
    // 5000 is far beyond what one burst of three scores, so the last shot leaves the target
    // missed.
    buildAndPlay(makeLevel(kRows, "", 1, 5000, 5));
    spendAllShots();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    // The loss comes in two steps: the reason is set first, and by 0.5 s after the hit the fail
    // popup has taken over.
    world->advance(0.35);
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverScoreMissed);
    world->advance(0.15);
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverShowFail);
    EXPECT_EQ(screen->getActivePopupTag(), KGameTagPopupFail);
    EXPECT_TRUE(screen->getDimLayer()->isVisible());
}

// The last shot bursts the whole grid with nothing left to fall: a clear-all level is won, a score level
// only when its score was reached.
TEST_F(GameScreenEndingTest, LastShotClearingTheGridWinsAScoreLevelOnlyWithItsScore) {
    // condition is the score to reach and matters for the score target only; minor is the low byte
    // expected under the Over state.
    const struct {
        int target, condition, minor;
    } cases[] = {{KGameQuestTargetClearAll, 0, KGameStatusOverWin},
                 {KGameQuestTargetScore, 100, KGameStatusOverWin},
                 {KGameQuestTargetScore, 5000, KGameStatusOverScoreMissed}};
    for (const auto& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target) + "|" + std::to_string(c.condition));
        useWindow(480, 800);
        buildAndPlay(makeLevel("1 1 0 0 0 0 0 0 0 0 0\n", "", c.target, c.condition, 5));
        spendAllShots();
        // The shot lands beside the second red in the same row and all three burst. No other
        // bubble exists, so none can fall and the level is decided without waiting for landings.
        screen->onShootBubbleHitGroup(true, BubbleType::Red, at(2, 0), at(1, 0));
        world->advance(0.35);
        // Holds in all three cases, so what sets the third one apart is its score.
        EXPECT_TRUE(screen->isAllCleared());
        EXPECT_TRUE(screen->getBounceBubbles().empty()) << "nothing fell";
        EXPECT_EQ(screen->getStatus(), KGameStatusOver | c.minor);
    }
}

TEST_F(GameScreenEndingTest, ScoreTargetWithFallingBubblesDecidesWhenTheLastLands) {
    buildAndPlay(makeLevel(kHanging, "", 1, 100, 5));
    spendAllShots();
    // The shot joins the two reds and all three burst. The green at (0, 1) hung from those reds
    // alone, so it is the one bubble that falls.
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(1, 1), at(1, 0));
    world->advance(0.35);
    ASSERT_EQ(screen->getBounceBubbles().size(), 1u);
    // The falling bubble can still score in a bucket, so the result stays open until it has
    // landed.
    EXPECT_EQ(screen->getStatus(), KGameStatusSettle | KGameStatusSettleWait);
    waitForLandings();
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverWin);
    EXPECT_GT(screen->getScore(), 100) << "the bucket's points count";
}

TEST_F(GameScreenEndingTest, ClearAllLevelOutOfShotsLosesAtOnceEvenWhileBubblesFall) {
    // Same grid and shot as in the test before, but the target is now to clear everything. The
    // rest of the top row still hangs and no shot is left, so landing points cannot change the
    // outcome.
    buildAndPlay(makeLevel(kHanging, "", 0, 0, 5));
    spendAllShots();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(1, 1), at(1, 0));
    world->advance(0.35);
    EXPECT_EQ(screen->getBounceBubbles().size(), 1u);
    // The loss is already set with one bubble still in the air; the fail popup is up once it has
    // landed.
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverNoShots);
    waitForLandings();
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverShowFail);
}

TEST_F(GameScreenEndingTest, ClearingTheGridWithShotsLeftFiresBonusShotsThenWins) {
    // Four shots, of which the next line uses one, so three are left for the bonus.
    buildAndPlay(makeLevel("1 1 2 2 3 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n", "", 0, 0, 4));
    screen->getProfile()->advanceShootBubble();
    // The red pair bursts, which leaves 2 2 3 in the top row. Three bubbles are fewer than five,
    // so they drop too and the grid is clear.
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    world->advance(0.35);
    ASSERT_TRUE(screen->isAllCleared());
    // The win goes through the settle states in order: Wait while bubbles fall, Done when they
    // have landed, Award while the spare shots are fired, then Over.
    EXPECT_EQ(screen->getStatus(), KGameStatusSettle | KGameStatusSettleWait);
    waitForLandings();
    EXPECT_EQ(screen->getStatus(), KGameStatusSettle | KGameStatusSettleDone);
    world->advance(0.65);
    EXPECT_EQ(screen->getStatus(), KGameStatusSettle | KGameStatusSettleAward);
    world->advance(1.0);
    // One bonus shot for each of the three left in the queue, which is empty afterwards.
    EXPECT_EQ(screen->getAwardShotCount(), 3);
    EXPECT_FALSE(screen->hasRemainShootBubble());
    waitForLandings();
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverWin);
}

// The cannon reloads after the deciding shot as after any other, but the bonus shots leave by
// themselves: its aim line stays down through the whole ending.
TEST_F(GameScreenEndingTest, TheAimLineStaysDownOnceTheLevelIsDecided) {
    buildAndPlay(makeLevel("1 1 2 2 3 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n", "", 0, 0, 4));
    ASSERT_TRUE(screen->getCannon()->isAimLineShown()) << "in play the loaded cannon shows where it aims";
    screen->getProfile()->advanceShootBubble();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    int shownSteps = 0;
    // Ends at the first step in the Over state or after 1200 steps, so each settle step in between
    // is looked at.
    for (int i = 0; i < 1200 && (screen->getStatus() & 0xFF00) != KGameStatusOver; ++i) {
        world->step();
        // Steps still in Play do not count, because there a loaded cannon may show its line.
        const bool decided = (screen->getStatus() & 0xFF00) != KGameStatusPlay;
        shownSteps += decided && screen->getCannon()->isAimLineShown() ? 1 : 0;
    }
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverWin);
    EXPECT_EQ(shownSteps, 0) << "steps of the ending with the aim line up";
    world->advance(1.0);
    EXPECT_FALSE(screen->getCannon()->isAimLineShown()) << "nor under the result";
}

TEST_F(GameScreenEndingTest, WinStoresTheRecordUnlocksTheNextLevelAndShowsThePopupAfterTheNotice) {
    // The first award line gives three of item 2, which is the pair (2, 3) checked below. With a
    // single shot, used up at once, no bonus shots come between the landings and the win.
    buildAndPlay(makeLevel("1 1 2 2 3 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n",
                           "CompleteAwardFirstTime=2=3\nCompleteAwardRepeat=1|0.5\n", 0, 0, 1));
    screen->getProfile()->advanceShootBubble();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    world->advance(0.35);
    waitForLandings();
    ASSERT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverWin);
    EXPECT_EQ(record->getStatus(), 2);
    EXPECT_EQ(record->getLevelCompleteCount(), 1);
    EXPECT_EQ(record->getBestScore(), screen->getScore());
    EXPECT_GE(record->getBestRank(), 1);
    // Indices start at 0 here, so (0, 1) is the second level, while the stored key Quest1-1 counts
    // from 1.
    GameLevelInfo* next = GameData::instance()->getQuestLevelInfo(0, 1);
    ASSERT_NE(next, nullptr);
    // A finished level has status 2, one that has just been opened has 1.
    EXPECT_EQ(next->getStatus(), 1);
    // Both records are in the store, not only in memory.
    EXPECT_NE(host.getString("Quest1-1", "").find("status=2"), std::string::npos)
        << host.getString("Quest1-1", "");
    ASSERT_EQ(screen->getAwardItems().size(), 1u);
    EXPECT_EQ(screen->getAwardItems()[0], std::make_pair(2, 3));
    // The level-complete notice plays first; the win popup follows once it has gone.
    engine::Node* win = scene->getChildByTag(KGameTagPopupWin);
    ASSERT_NE(win, nullptr);
    // The popup is already in the scene when the win is set, but stays hidden as long as the
    // notice plays.
    EXPECT_FALSE(win->isVisible());
    ASSERT_NE(scene->getChildByTag(KGameTagPopupLevelNotice), nullptr);
    world->advance(6);
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverShowWin);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(screen->getActivePopupTag(), KGameTagPopupWin);
}

TEST_F(GameScreenEndingTest, AwardCountsFollowTheFirstAndRepeatFactors) {
    // Item 2 is listed with 3 and item 4 with 1. The repeat factors are 1 for the first completion
    // and 0.5 for the second.
    buildAndPlay(makeLevel(kRows, "CompleteAwardFirstTime=2=3|4=1\nCompleteAwardRepeat=1|0.5\n"));
    EXPECT_EQ(screen->getAwardPowerItemCount(3, 1), 3);
    // 3 x 0.5 = 1.5, and halves round up to 2.
    EXPECT_EQ(screen->getAwardPowerItemCount(3, 2), 2) << "round(1.5)";
    // There is no fifth factor, so the last one, 0.5, still applies.
    EXPECT_EQ(screen->getAwardPowerItemCount(1, 5), 1) << "round(0.5)";
    EXPECT_TRUE(screen->hasAward(3, 2));
    ASSERT_EQ(screen->getAwardItems().size(), 2u);
    // The list now holds the second completion's counts: item 2 has gone from 3 to 2.
    EXPECT_EQ(screen->getAwardItems()[0], std::make_pair(2, 2));
}

TEST_F(GameScreenEndingTest, ReportsNameTheLevelForBeginAndLose) {
    fizzlark_test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    // Set before the level is built, because starting it already sends the begin report.
    UserRecord::setReportUrl(server.url(""));
    buildAndPlay(makeLevel(kRows, "", 0, 0, 1));
    spendAllShots();
    screen->onShootBubbleHitGroup(true, BubbleType::Green, at(6, 1), at(6, 0));
    world->advance(0.5);
    ASSERT_EQ(screen->getStatus() & 0xFF00, KGameStatusOver);
    // Looks through the bodies of all requests so far, so neither their order nor how reports are
    // spread over them matters.
    auto sent = [&server](const std::string& line) {
        for (const auto& r : server.requests()) {
            if (r.body.find(line) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    const std::string begin = "act1id=10;act2id=0;actname=开始游戏;pdata=1_1;";
    const std::string lose = "act1id=12;act2id=0;actname=游戏失败;pdata=1_1;";
    // Reports arrive on their own time. Each turn waits up to 50 ms for one more request, and the
    // loop ends as soon as both lines are in, after about 5 s at the latest.
    for (int i = 0; i < 100 && !(sent(begin) && sent(lose)); ++i) {
        server.waitForRequests(server.requestCount() + 1, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(sent(begin));
    EXPECT_TRUE(sent(lose));
    EXPECT_FALSE(sent("act1id=11;")) << "no win report for a loss";
    // The address is kept by UserRecord, not by the screen, so it would outlast this test and its
    // server.
    UserRecord::setReportUrl("");
}

TEST_F(GameScreenEndingTest, LostDailyChallengeEndsInTheChallengeResultNeverTheFailPopup) {
    // The daily challenge's record has mode 1, and this is what turns a lost level into a
    // challenge result.
    buildPlaying(makeLevel(kRows, "", 2, 0, 3), GameData::instance()->getChallengeLevelInfo(0, 0));
    ASSERT_EQ(record->getMode(), 1);
    enterPlay();
    EXPECT_EQ(screen->getTheme(), 1);
    spendAllShots();
    screen->onShootBubbleHitGroup(true, BubbleType::Green, at(6, 1), at(6, 0));
    world->advance(0.6);
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverShowChallenge);
    EXPECT_NE(scene->getChildByTag(KGameTagPopupChallengeWin), nullptr);
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupFail), nullptr);
    EXPECT_EQ(record->getStatus(), 2) << "a challenge run is recorded like a win";
}

TEST_F(GameScreenEndingTest, ChallengeTargetPlayedAsAQuestLevelStillEndsAfterItsBonusShots) {
    // Target 2 is never reached outside the daily challenge; the level must end all the same.
    buildAndPlay(makeLevel("1 1 2 2 3 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n", "", 2, 0, 3));
    screen->getProfile()->advanceShootBubble();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    // Only the main state matters here, so the loop waits for any ending and does not ask which.
    for (int i = 0; i < 1200 && (screen->getStatus() & 0xFF00) != KGameStatusOver; ++i) {
        world->step();
    }
    EXPECT_EQ(screen->getStatus() & 0xFF00, KGameStatusOver);
}

TEST_F(GameScreenEndingTest, ReplayingTheDailyChallengeKeepsToTwoRunsADay) {
    buildPlaying(makeLevel(kRows, "", 2, 0, 3), GameData::instance()->getChallengeLevelInfo(0, 0));
    enterPlay();
    // After two runs today a replay is refused; after one the player is asked whether to quit the
    // current run.
    const std::pair<int, const char*> cases[] = {{2, "每天只能挑战2次哦！"}, {1, "确定退出本次挑战吗？"}};
    for (const auto& [count, text] : cases) {
        GameData::instance()->setChallengeCount(count);
        EXPECT_EQ(screen->onMenuCommand(6), 1);
        auto* box = dynamic_cast<PopupMessageBox*>(scene->getChildByTag(KGameTagMessageBox));
        ASSERT_NE(box, nullptr) << count;
        EXPECT_EQ(box->getText(), text);
        EXPECT_EQ(screen->getNextScreen(), -1) << "nothing else happens before the box is answered";
        // Taken away so that the next pass finds its own box under the same tag.
        scene->removeChild(box);
    }
}

// A challenge started by the host plays like a quest level, but it is no quest level: its win names the
// challenge, offers no next level, and replaying starts the same challenge again, not quest level 1-1.
TEST_F(GameScreenEndingTest, AWonHostChallengeReplaysItselfAndHasNoNextLevel) {
    buildPlaying(makeLevel("1 1 0 0 0 0 0 0 0 0 0\n", "", 0, 0, 5),
                 GameData::instance()->getCMChallengeLevelInfo());
    ASSERT_EQ(record->getMode(), 2);
    enterPlay();
    // Remembered to show further down that asking for a next level leaves the quest position
    // alone.
    const int questMain = GameData::instance()->getCurQuestLevelMain();
    const int questSub = GameData::instance()->getCurQuestLevelSub();
    spendAllShots();
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(2, 0), at(1, 0));
    // Waits at most 100 x 0.1 s = 10 s. Once a second, at i = 9, 19 and so on, it taps the screen
    // if the level notice is still up.
    for (int i = 0; i < 100 && screen->getStatus() != (KGameStatusOver | KGameStatusOverShowWin); ++i) {
        world->advance(0.1);
        if (i % 10 == 9 && scene->getChildByTag(KGameTagPopupLevelNotice)) {
            world->tap(engine::Vec2(240, 400), 5);
        }
    }
    ASSERT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverShowWin);
    auto* win = dynamic_cast<PopupGameWin*>(scene->getChildByTag(KGameTagPopupWin));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->getTitleLabel()->getString(), "挑战成功");
    // The next button exists in the popup and is only hidden, so it must be found first and then
    // checked.
    ASSERT_NE(win->getButtonById(PopupGameWin::KCommandNext), nullptr);
    EXPECT_FALSE(win->getButtonById(PopupGameWin::KCommandNext)->isVisible());

    EXPECT_EQ(screen->onMenuCommand(7), 0) << "no next level";
    EXPECT_EQ(screen->getNextScreen(), -1);
    EXPECT_EQ(GameData::instance()->getCurQuestLevelMain(), questMain);
    EXPECT_EQ(GameData::instance()->getCurQuestLevelSub(), questSub);
    EXPECT_EQ(screen->onMenuCommand(6), 1);
    EXPECT_EQ(screen->getNextScreen(), KScreenIdGame) << "the playing challenge again";
    // The replay keeps the same record as the playing level, so the reloaded screen plays the host
    // challenge again.
    EXPECT_EQ(GameData::instance()->getPlayingLevelInfo(), record);
}

// What the home, levels and replay buttons ask matches what there is to leave: a quest level in play is
// left, a challenge run in progress is quit, and a level or run that is over asks nothing (a challenge's
// replay still uses up one of the day's plays).
TEST_F(GameScreenEndingTest, TheButtonsAskAboutWhatThereIsToLeave) {
    // Commands 4, 5 and 6 are home, levels and replay. A row with a question expects the next
    // screen to stay at -1 until the box is answered.
    const struct {
        bool challenge, over;
        int command;
        const char* question; // null: no question, straight to nextScreen
        int nextScreen;
    } cases[] = {
        {false, false, 5, "确定退出本关吗？", -1},    {false, false, 4, "确定退出本关吗？", -1},
        {false, true, 4, nullptr, KScreenIdMainMenu}, {false, true, 5, nullptr, KScreenIdSelectLevel},
        {true, false, 4, "确定退出本次挑战吗？", -1}, {true, true, 4, nullptr, KScreenIdMainMenu},
        {true, true, 6, nullptr, KScreenIdGame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.challenge ? "challenge" : "quest") + (c.over ? " over" : " in play") +
                     ", command " + std::to_string(c.command));
        useWindow(480, 800);
        // Starts each case with no runs used: a replay is then allowed, and the final count of 1
        // can only come from it.
        GameData::instance()->setChallengeCount(0);
        const std::string level = makeLevel("1 1 0 0 0 0 0 0 0 0 0\n", "", c.challenge ? 2 : 0, 0, 5);
        buildPlaying(level, c.challenge ? GameData::instance()->getChallengeLevelInfo(0, 0)
                                        : GameData::instance()->getQuestLevelInfo(0, 0));
        enterPlay();
        if (c.over) {
            // The last shot clears the grid: the quest level is won, the challenge run ends.
            spendAllShots();
            screen->onShootBubbleHitGroup(true, BubbleType::Red, at(2, 0), at(1, 0));
            world->advance(0.6);
            ASSERT_EQ(screen->getStatus() & 0xFF00, KGameStatusOver);
        }
        // Returns 1 both when it asks and when it goes straight on; the box and the next screen
        // tell the two apart.
        EXPECT_EQ(screen->onMenuCommand(c.command), 1);
        auto* box = dynamic_cast<PopupMessageBox*>(scene->getChildByTag(KGameTagMessageBox));
        if (c.question) {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getText(), c.question);
        } else {
            EXPECT_EQ(box, nullptr);
        }
        EXPECT_EQ(screen->getNextScreen(), c.nextScreen);
        if (c.command == 6) {
            EXPECT_EQ(GameData::instance()->getChallengeCount(), 1) << "the new run is counted";
        }
    }
}
