// LevelRun on its own: when a target is met and stays met, the power meter's thresholds, the bonus shots'
// points, and what a shot's end leads to on each kind of level.
#include "rules/LevelRun.h"

#include <gtest/gtest.h>

namespace {

// These copies are plain ints, so the case table below can keep a level's kind in an int field and
// hand it straight to start().
constexpr int kClearAll = KGameQuestTargetClearAll;
constexpr int kScore = KGameQuestTargetScore;
constexpr int kChallenge = KGameQuestTargetChallenge;

TEST(LevelRunTest, ATargetIsMetOnlyByItsOwnKindOfEventAndStaysMet) {
    LevelRun clear;
    clear.start(kClearAll, 0);
    EXPECT_FALSE(clear.checkTarget(kScore, 1000000)) << "score never clears a grid";
    // The right kind is not enough: its value must also be non-zero, so 0 leaves the target open
    // and the 1 that follows meets it.
    EXPECT_FALSE(clear.checkTarget(kClearAll, 0));
    EXPECT_TRUE(clear.checkTarget(kClearAll, 1));
    // The value here is 0 again, which failed two lines earlier, so the true can only come from
    // the remembered result.
    EXPECT_TRUE(clear.checkTarget(kClearAll, 0)) << "met once, met for good";

    LevelRun score;
    score.start(kScore, 5000);
    // addScore() answers whether this addition crossed the line, not whether the line is behind:
    // 4999 of 5000 gives false, one more gives true, and a further 100 gives false although
    // isTargetReached() stays true.
    EXPECT_FALSE(score.addScore(4999));
    EXPECT_FALSE(score.checkTarget(kClearAll, 1)) << "an emptied grid is no score";
    EXPECT_TRUE(score.addScore(1)) << "the addition that reaches the line tells it";
    EXPECT_FALSE(score.addScore(100)) << "and only that one";
    EXPECT_TRUE(score.isTargetReached());
    EXPECT_EQ(score.score(), 5100);

    LevelRun challenge;
    challenge.start(kChallenge, 0);
    EXPECT_FALSE(challenge.checkTarget(kChallenge, 1));
    EXPECT_FALSE(challenge.checkTarget(kClearAll, 1));
    EXPECT_FALSE(challenge.isTargetReached());

    // The score had passed its line, so only the reset can explain the false that follows.
    // advanceRound() returns the new number, 2 after a single call.
    score.resetRound();
    EXPECT_FALSE(score.isTargetReached()) << "a new round's target is met anew";
    EXPECT_EQ(score.advanceRound(), 2);
}

TEST(LevelRunTest, ThePowerMeterFollowsItsSequenceAndALevelWithoutOneHasNone) {
    // The first number of each pair is the threshold, and the power level is the index: level 0
    // needs 3 and level 2 needs 4.
    const LevelRun::PowerSequence seq = {{3, 1}, {3, 1}, {4, 2}};
    LevelRun run;
    run.start(kClearAll, 0);
    run.setPowerLevel(0, seq);
    EXPECT_TRUE(run.hasPowerMeter());
    EXPECT_EQ(run.powerThreshold(), 3);
    run.setPower(1);
    // hitFillsMeter() looks one hit ahead of the stored power: with 1 stored the next hit makes 2
    // of 3, with 2 stored it makes 3 and fills the meter.
    EXPECT_FALSE(run.hitFillsMeter());
    run.setPower(2);
    EXPECT_TRUE(run.hitFillsMeter()) << "the third removing shot fills a threshold of 3";
    run.setPowerLevel(2, seq);
    EXPECT_EQ(run.powerThreshold(), 4);
    run.setPowerLevel(3, seq);
    EXPECT_EQ(run.powerLevel(), 3);
    EXPECT_EQ(run.powerThreshold(), 4) << "past the end the last threshold stays";

    EXPECT_EQ(run.addCombo(), 1);
    EXPECT_EQ(run.addCombo(), 2);
    run.breakCombo();
    EXPECT_EQ(run.comboCount(), 0);

    // An empty sequence overrides the level passed in: 0 is asked for, but -1 is kept as the mark
    // of no meter.
    run.setPowerLevel(0, {});
    EXPECT_FALSE(run.hasPowerMeter());
    EXPECT_EQ(run.powerLevel(), -1);
}

TEST(LevelRunTest, BonusShotsScoreOneHundredThenTwoHundredMoreEach) {
    LevelRun run;
    run.start(kClearAll, 0);
    int total = 0;
    // Shot n scores 200n - 100, so n shots add up to 100 times n squared: five give 2500.
    for (int i = 0; i < 5; ++i) {
        total += run.fireAwardShot();
    }
    EXPECT_EQ(total, 100 + 300 + 500 + 700 + 900);
    EXPECT_EQ(run.awardShotCount(), 5);
    run.resetAwardShots();
    EXPECT_EQ(run.fireAwardShot(), 100);
}

TEST(LevelRunTest, AShotsEndLeadsToPlaySettlingOrTheEndByTheLevelsKind) {
    constexpr int kGoesOn = 0;
    // A status is one int that joins a major and a minor part by OR, so each expected value below
    // checks both at once.
    constexpr int kWait = KGameStatusSettle | KGameStatusSettleWait;
    constexpr int kSettled = KGameStatusSettle | KGameStatusSettleDone;
    constexpr int kWon = KGameStatusOver | KGameStatusOverWin;
    constexpr int kNoShots = KGameStatusOver | KGameStatusOverNoShots;
    constexpr int kMissed = KGameStatusOver | KGameStatusOverScoreMissed;
    struct Case {
        const char* what;
        int kind;
        bool scoreMet;
        bool cleared;
        bool fell;
        bool shotsLeft;
        int expected;
    };
    // Falling bubbles delay the result only where they can matter. A score level waits because
    // falls may still bring the missing points, and a cleared grid waits before its bonus shots,
    // but a clear-all level that is out of shots with its grid not cleared loses at once.
    const Case cases[] = {
        {"shots left, grid standing", kClearAll, false, false, true, true, kGoesOn},
        {"cleared while bubbles fall", kClearAll, false, true, true, true, kWait},
        {"cleared, nothing falling, shots left: bonus shots", kClearAll, false, true, false, true, kSettled},
        {"cleared with the last shot", kClearAll, false, true, false, false, kWon},
        {"clear-all out of shots, even while bubbles fall", kClearAll, false, false, true, false, kNoShots},
        {"score level out of shots, falls to count", kScore, false, false, true, false, kWait},
        {"score level out of shots, line reached", kScore, true, false, false, false, kWon},
        {"score level out of shots, line missed", kScore, false, false, false, false, kMissed},
        {"score level emptied without its line", kScore, false, true, false, false, kMissed},
        {"score level emptied with its line", kScore, true, true, false, false, kWon},
    };
    for (const Case& c : cases) {
        LevelRun run;
        run.start(c.kind, 1000);
        if (c.scoreMet) {
            // Exactly the line given to start(), so these rows also show that reaching it is
            // enough.
            run.addScore(1000);
        }
        if (c.cleared) {
            run.setAllCleared();
        }
        EXPECT_EQ(run.statusAfterShot(c.fell, c.shotsLeft), c.expected) << c.what;
        // Checked for every cleared clear-all row, the one still waiting for its falls included.
        // Score levels are left out because emptying their grid does not meet their target.
        if (c.cleared && c.kind == kClearAll) {
            EXPECT_TRUE(run.isTargetReached()) << c.what << ": a cleared grid meets a clear-all target";
        }
    }
}

TEST(LevelRunTest, OneStatusWaitsAtATimeAndIsTakenOnce) {
    LevelRun run;
    run.start(kClearAll, 0);
    run.setStatus(KGameStatusPlay, KGameStatusPlayBegin);
    EXPECT_EQ(run.major(), KGameStatusPlay);
    EXPECT_EQ(run.minor(), KGameStatusPlayBegin);
    // There is one slot and no queue: the second call overwrites Ready, and taking the status
    // empties the slot, after which 0 means nothing waits.
    run.setNextStatus(KGameStatusReady);
    run.setNextStatus(KGameStatusSettle | KGameStatusSettleAward);
    EXPECT_EQ(run.takeNextStatus(), KGameStatusSettle | KGameStatusSettleAward) << "the newer replaces";
    EXPECT_EQ(run.takeNextStatus(), 0);
}

} // namespace
