// The daily challenge on the game screen: rounds that follow a cleared grid, the run's bombs, the host's
// challenge and the challenge level files.
#include "GameScreenTestFixture.h"

#include "app/ScreenFlow.h"
#include "data/PowerItemInfo.h"
#include "engine/scene/LabelBMFont.h"
#include "playfield/BubbleType.h"
#include "popups/PopupChallengeGuide.h"
#include "popups/PopupChallengeWin.h"
#include "popups/PopupMessageBox.h"

#include <filesystem>

namespace {

// Two rounds' grids of five and six bubbles in the top row; either is cleared by a red shot at (0, 1),
// which bursts the reds and drops the rest (fewer than five are left hanging). The file's groups are
// dealt to random slots, so a test tells them apart by their size.
std::string challengeLevel(int shots, const std::string& guides = "") {
    // Settings shared by both groups, each two rows of eleven columns; only the bubble rows that
    // follow differ.
    const std::string group = "GroupRow=2\nGroupCol=11\nGroupAlign=false\nGroupRandomMode=0\n"
                              "GroupRandomColorMapping=false\nGroupBubbles=\n";
    // The guide text goes after the last group; left out, the level has no guides.
    return "Mode=1\nTarget=2\nScoreScale=1000|2000|3000\nShootBubbleCount=" + std::to_string(shots) +
           "\nTotalGroup=2\n"
           "GroupID=1\n" +
           group +
           "1 1 2 2 3 0 0 0 0 0 0\n"
           "0 0 0 0 0 0 0 0 0 0 0\n"
           "GroupID=2\n" +
           group +
           "1 1 4 4 5 5 0 0 0 0 0\n"
           "0 0 0 0 0 0 0 0 0 0 0\n" +
           guides;
}

} // namespace

// Drives a challenge run in a fixed order: buildChallenge starts round 1, clearRoundOne brings up
// the round-cleared box, and pressOk answers it so that the next grid is built. The tests read
// counters between these calls, because each call moves them.
class GameScreenChallengeTest : public GameScreenTest {
protected:
    void buildChallenge(const std::string& level) {
        // Plays the given text under the daily challenge's record, whose mode is 1. A failed
        // ASSERT leaves only this helper, not the calling test.
        buildPlaying(level, GameData::instance()->getChallengeLevelInfo(0, 0));
        ASSERT_EQ(record->getMode(), 1);
        enterPlay();
    }

    // Steps the world until the status is `status` (or 20 s passed).
    void runUntil(int status) {
        // Stops quietly after 1200 steps, 20 s at 60 steps a second, without failing the test.
        // Callers therefore have to check the status or the box themselves.
        for (int i = 0; i < 1200 && screen->getStatus() != status; ++i) {
            world->step();
        }
    }

    // Clears round 1's grid with one shot and waits for the round-cleared box.
    PopupMessageBox* clearRoundOne() {
        // Reports the hit directly instead of flying a bubble: the red comes to rest in column 0
        // of row 1 and touches the red above it. No shot is taken from the queue. It works for
        // round 2 as well, since both grids start with two reds.
        screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
        runUntil(KGameStatusChallengeRound | 3);
        // Null when the round was not cleared in time or no box came up, so callers test it before
        // use.
        return dynamic_cast<PopupMessageBox*>(scene->getChildByTag(KGameTagMessageBox));
    }

    // Presses the box's OK as the player would, and lets the next round begin.
    void pressOk(PopupMessageBox* box) {
        // OK starts the next round, and the wait ends as soon as play has begun again.
        box->clickItem(PopupMessageBox::kButtonOk);
        runUntil(KGameStatusPlay | KGameStatusPlayBegin);
    }
};

TEST_F(GameScreenChallengeTest, ClearedRoundIsAnnouncedThenTheNextRoundBringsANewGridAndTwentyShots) {
    buildChallenge(challengeLevel(7));
    ASSERT_EQ(screen->getChallengeCount(), 1);
    ASSERT_EQ(screen->getProfile()->getCurGroupIdx(), 0);
    const std::size_t firstGrid = screen->getBubbleGroup()->findAllBubbles().size();
    // Round 1 has 5 of the file's 11 bubbles; the check for round 2 below counts on the other 6.
    ASSERT_EQ(firstGrid, 5u) << "the rounds come in the file's order";
    PopupMessageBox* box = clearRoundOne();
    ASSERT_EQ(screen->getStatus(), KGameStatusChallengeRound | 3);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "本轮挑战成功！\n奖励20个泡泡！\n下一轮就要开始啦！");
    EXPECT_EQ(box->getMode(), 4);
    EXPECT_EQ(box->getDirect(), 4);
    EXPECT_TRUE(screen->getDimLayer()->isVisible());
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupChallengeWin), nullptr) << "a cleared round is no run's end";
    // Read while the box is still up, before OK adds the reward, so that the gain can be checked
    // exactly.
    const int shotsLeft = screen->getProfile()->getRemainBubbleCount();
    const int lines = screen->getBubbleGroup()->getRemoveLineCount();
    ASSERT_GT(shotsLeft, 0);
    ASSERT_GT(lines, 0);
    // Two counters share this name: the screen's counts the rounds of this run, GameData's counts
    // runs. Only the first may move when a round ends.
    const int challengeCount = GameData::instance()->getChallengeCount();

    // A second without an answer must not start the next round by itself.
    world->advance(1.0);
    EXPECT_EQ(screen->getStatus(), KGameStatusChallengeRound | 3) << "the run waits for the player";
    const std::filesystem::path shots = std::filesystem::path(FIZZLARK_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(world->screenshot((shots / "challenge_round_cleared.png").string()));

    pressOk(box);
    ASSERT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayBegin);
    EXPECT_EQ(screen->getChallengeCount(), 2);
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), shotsLeft + 20);
    EXPECT_EQ(screen->getBubbleGroup()->getRemoveLineCount(), lines) << "the run's lines carry over";
    EXPECT_EQ(screen->getProfile()->getCurGroupIdx(), 1);
    // 11 bubbles in the file less round 1's 5 leaves 6, which shows that the second group was
    // loaded and not the first one again.
    EXPECT_EQ(screen->getBubbleGroup()->findAllBubbles().size(), 11u - firstGrid) << "round 2's own grid";
    EXPECT_EQ(screen->getUILayer()->getLevelLabel()->getString(), "2");
    EXPECT_FALSE(screen->getDimLayer()->isVisible());
    EXPECT_FALSE(screen->isAllCleared());
    EXPECT_EQ(GameData::instance()->getChallengeCount(), challengeCount) << "a round is not a new run";
    EXPECT_EQ(scene->getChildByTag(KGameTagPopupLevelNotice), nullptr) << "no level notice between rounds";
    // Gives the cannon time to load before it is asked for its bubble.
    world->advance(1.0);
    EXPECT_TRUE(screen->getCannon()->isEnable());
    EXPECT_NE(screen->getCannon()->getShootBubble(), 0);
    EXPECT_TRUE(world->screenshot((shots / "challenge_round_2.png").string()));
}

// Each cleared round gives back two shots fewer than the one before, and its box says how many.
TEST_F(GameScreenChallengeTest, LaterRoundsGiveBackFewerShots) {
    buildChallenge(challengeLevel(7));
    PopupMessageBox* box = clearRoundOne();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "本轮挑战成功！\n奖励20个泡泡！\n下一轮就要开始啦！");
    pressOk(box);
    ASSERT_EQ(screen->getChallengeCount(), 2);

    // Round 2's grid falls to the same shot: without its red pair the top row holds only four.
    const int shotsLeft = screen->getProfile()->getRemainBubbleCount();
    // Despite its name, the helper fits here too: the red pair bursts and 4 4 5 5 is left, four
    // bubbles, which is fewer than five, so they drop.
    box = clearRoundOne();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "本轮挑战成功！\n奖励18个泡泡！\n下一轮就要开始啦！");
    pressOk(box);
    EXPECT_EQ(screen->getChallengeCount(), 3);
    // The hit was reported directly and used no shot, so the difference is the reward alone: 20
    // after round 1, 18 after round 2.
    EXPECT_EQ(screen->getProfile()->getRemainBubbleCount(), shotsLeft + 18);
}

TEST_F(GameScreenChallengeTest, ChallengeGuideIsOfferedOnceAScreenWhileTheStoredCountAllowsIt) {
    const std::string guide =
        "TotalGuide=1\nGuideID=1\nGuideCondition=1\nGuideConditionParam=0\n"
        "GuideResumeAction=1\nGuideContent=1\n0|每日挑战$$一轮接一轮|0.5,0.5|null|0.5|0\n";
    // Stored count and whether the guide shows: 2 is the last count that still offers it, 3 the
    // first that does not.
    const std::pair<int, bool> cases[] = {{0, true}, {2, true}, {3, false}};
    for (const auto& [stored, offered] : cases) {
        SCOPED_TRACE(stored);
        GameData::instance()->setChallengeGuideCount(stored);
        buildChallenge(challengeLevel(7, guide));
        auto* popup = dynamic_cast<PopupChallengeGuide*>(scene->getChildByTag(KGameTagPopupChallengeGuide));
        EXPECT_EQ(popup != nullptr, offered);
        if (popup) {
            // The popup needs time to leave the scene, or the check below would still find it
            // under its tag.
            popup->dismiss();
            world->advance(0.5);
        }
        ASSERT_EQ(scene->getChildByTag(KGameTagPopupChallengeGuide), nullptr);
        PopupMessageBox* box = clearRoundOne();
        ASSERT_NE(box, nullptr);
        pressOk(box);
        ASSERT_EQ(screen->getChallengeCount(), 2);
        EXPECT_EQ(scene->getChildByTag(KGameTagPopupChallengeGuide), nullptr) << "not again in round 2";
        // Lets go of this pass's screen before the next pass builds its own.
        screen = nullptr;
        scene = nullptr;
    }
}

TEST_F(GameScreenChallengeTest, NextRoundCommandOnlyAnswersTheRoundClearedBox) {
    buildChallenge(challengeLevel(7));
    const int status = screen->getStatus();
    // 206 is the command for the next round. With no round-cleared box up it returns 0, and the
    // status and round count stay as they were.
    EXPECT_EQ(screen->onMenuCommand(206), 0);
    EXPECT_EQ(screen->getStatus(), status);
    EXPECT_EQ(screen->getChallengeCount(), 1);
    EXPECT_NE(screen->getBubbleGroup()->getBubble(0, 0), nullptr) << "the grid was not rebuilt";
}

TEST_F(GameScreenChallengeTest, RunEndsWithOneBombForEveryEightyLines) {
    // Lines cleared and bombs earned, in whole eighties: 79 gives none, 80 one, 160 two.
    const std::pair<int, int> cases[] = {{79, 0}, {80, 1}, {160, 2}};
    for (const auto& [lines, bombs] : cases) {
        SCOPED_TRACE(lines);
        buildChallenge(challengeLevel(3));
        PowerItemInfo* bomb = GameData::instance()->getPowerItemInfo(3);
        ASSERT_NE(bomb, nullptr);
        // Kept from before the run ends, because the bombs are added to what the player already
        // owns.
        const int owned = bomb->getCount();
        // Sets the run's line total directly, so the case does not depend on how many lines a shot
        // clears.
        screen->getBubbleGroup()->setRemoveLineCount(lines);
        // The queue has to be empty before the hit below, since that is what makes it the run's
        // last shot.
        while (screen->hasRemainShootBubble()) {
            screen->getProfile()->advanceShootBubble();
        }
        // A last shot that bursts nothing: the shots are out, the run is over.
        screen->onShootBubbleHitGroup(true, BubbleType::Green, at(6, 1), at(6, 0));
        runUntil(KGameStatusOver | KGameStatusOverShowChallenge);
        auto* popup = dynamic_cast<PopupChallengeWin*>(scene->getChildByTag(KGameTagPopupChallengeWin));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getRows(), lines);
        EXPECT_EQ(popup->getBombs(), bombs);
        EXPECT_EQ(bomb->getCount(), owned + bombs);
        EXPECT_GE(record->getBestRemoveCount(), lines);
        screen = nullptr;
        scene = nullptr;
    }
}

TEST_F(GameScreenChallengeTest, HostChallengeReloadsTheGameScreenAsAQuestLikeLevel) {
    buildChallenge(challengeLevel(7));
    EXPECT_TRUE(screen->startChallengeQuest());
    EXPECT_EQ(screen->getNextScreen(), KScreenIdGame);
    GameLevelInfo* host = GameData::instance()->getPlayingLevelInfo();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getMode(), 2);
    // The host challenge has a record of its own, and the playing level points at that same
    // object, not at a copy.
    EXPECT_EQ(host, GameData::instance()->getCMChallengeLevelInfo());

    // The reloaded screen reads the host challenge's own level file and plays it as a quest level.
    GameScreen::setLevelTextOverride("");
    // No level is passed in: the playing record held by GameData, now the host challenge, decides
    // what is built.
    scene = GameScreen::scene();
    ASSERT_TRUE(scene);
    screen = dynamic_cast<GameScreen*>(scene->getChildByTag(3));
    ASSERT_NE(screen, nullptr);
    world->runScene(scene.get());
    EXPECT_EQ(screen->getPlayingMode(), PlayMode::HostChallenge);
    ASSERT_GE(screen->getProfile()->getGroupCount(), 1);
    EXPECT_EQ(screen->getProfile()->getTarget(), KGameQuestTargetScore);
    EXPECT_GT(screen->getBubbleGroup()->findAllBubbles().size(), 0u);
    EXPECT_EQ(screen->getTheme(), 1);
}

TEST_F(GameScreenChallengeTest, DailyChallengeFileGivesEveryRoundAFilledGrid) {
    // The shipped file, played round after round past its last group.
    GameScreen::setLevelTextOverride("");
    // At 3 the guide is no longer offered, so no guide popup stands in the way of play.
    GameData::instance()->setChallengeGuideCount(3);
    record = GameData::instance()->getChallengeLevelInfo(0, 0);
    // Has to be set before the scene is made, which takes its level from here.
    GameData::instance()->setPlayingLevelInfo(record);
    scene = GameScreen::scene();
    ASSERT_TRUE(scene);
    screen = dynamic_cast<GameScreen*>(scene->getChildByTag(3));
    ASSERT_NE(screen, nullptr);
    world->runScene(scene.get());
    enterPlay();
    GameLevelProfile* profile = screen->getProfile();
    ASSERT_GE(profile->getGroupCount(), 2);
    EXPECT_EQ(profile->getTarget(), KGameQuestTargetChallenge);
    // The screen opens in round 1, so the first box leads to round 2. With two groups the loop
    // plays rounds 2, 3 and 4, the last two of them past the file's last group.
    for (int round = 2; round <= profile->getGroupCount() + 2; ++round) {
        SCOPED_TRACE(round);
        // Enters the round-cleared state directly, without clearing a grid. This alone must bring
        // up the box that pressOk answers.
        screen->setStatus(KGameStatusChallengeRound, 3);
        auto* box = dynamic_cast<PopupMessageBox*>(scene->getChildByTag(KGameTagMessageBox));
        ASSERT_NE(box, nullptr);
        pressOk(box);
        ASSERT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayBegin);
        EXPECT_EQ(screen->getChallengeCount(), round);
        EXPECT_GT(screen->getBubbleGroup()->findAllBubbles().size(), 20u);
        EXPECT_EQ(screen->getUILayer()->getLevelLabel()->getString(), std::to_string(round));
        world->advance(1.0);
    }
}
