// What a landed shot does: triggers and their order, matches, bombs, the curse, falls and the cleared grid.
#include "GameScreenTestFixture.h"

#include "playfield/BubbleType.h"
#include "playfield/ShootPath.h"

namespace {

// Row 0 is full so nothing counts as cleared; odd rows are shifted right by half a cell, so (x, 1)
// touches (x, 0) and (x + 1, 0) above it.
const char* const kFullTop = "1 1 2 2 3 3 4 4 5 5 6\n";

std::string rows(const std::string& second, const std::string& third = "0 0 0 0 0 0 0 0 0 0 0") {
    return std::string(kFullTop) + second + "\n" + third + "\n";
}

} // namespace

TEST_F(GameScreenTest, MatchOfThreeRemovesTheGroupAndScores100) {
    buildAndPlay(makeLevel(rows("0 0 0 0 0 0 0 0 0 0 0")));
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    EXPECT_EQ(screen->getHitStep(), 2);
    EXPECT_EQ(screen->getScore(), 100) << "25 x 3 + 25";
    EXPECT_EQ(cell(0, 0), nullptr);
    EXPECT_EQ(cell(1, 0), nullptr);
    EXPECT_EQ(cell(0, 1), nullptr);
    EXPECT_NE(cell(2, 0), nullptr);
    world->advance(0.5);
    EXPECT_EQ(screen->getHitStep(), 0) << "the resolution has finished";
    EXPECT_EQ(screen->getStatus(), KGameStatusPlay | KGameStatusPlayBegin);
}

TEST_F(GameScreenTest, ShotWithoutMatchAttachesAndEndsTheTurn) {
    buildAndPlay(makeLevel(rows("0 0 0 0 0 0 0 0 0 0 0")));
    screen->onShootBubbleHitGroup(true, BubbleType::Green, at(0, 1), at(0, 0));
    EXPECT_EQ(screen->getHitStep(), 1);
    ASSERT_NE(cell(0, 1), nullptr);
    EXPECT_EQ(cell(0, 1)->getType(), BubbleType::Green);
    EXPECT_EQ(screen->getScore(), 0);
    world->advance(0.45);
    EXPECT_EQ(screen->getHitStep(), 0);
}

// The first special neighbour in neighbour order (left, right, above, below) takes over the shot, and the
// shot's own colour match is skipped.
TEST_F(GameScreenTest, TriggersTakeOverTheShotInNeighbourOrder) {
    struct Case {
        const char* second;
        int expectedStep;
        const char* what;
    };
    const Case cases[] = {
        {"101 0 104 0 0 0 0 0 0 0 0", 2, "thunder on the left beats power clear on the right"},
        {"104 0 101 0 0 0 0 0 0 0 0", 13, "power clear on the left beats thunder on the right"},
        {"0 0 109 0 0 0 0 0 0 0 0", 3, "a lone chain thunder clears its row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildAndPlay(makeLevel(rows(c.second)));
        if (GridBubble* chain = cell(2, 1); chain && chain->getType() == BubbleType::ChainThunder) {
            chain->setActive(true, 0, 0); // held lit, whatever the moment in its blinking rhythm
        }
        // The red shot at (1, 1) would match the two reds above it.
        screen->onShootBubbleHitGroup(true, BubbleType::Red, at(1, 1), at(1, 0));
        if (c.expectedStep == 3) {
            // A lone chain thunder has no next one: its row goes and the drop follows.
            EXPECT_EQ(screen->getHitStep(), 2);
        } else {
            EXPECT_EQ(screen->getHitStep(), c.expectedStep);
        }
        if (c.expectedStep != 13) {
            EXPECT_NE(cell(0, 0), nullptr) << "the colour match was skipped";
            EXPECT_EQ(cell(1, 1), nullptr) << "the row with the shot went";
        }
        world->advance(4);
        screen = nullptr;
        scene = nullptr;
        world.reset();
        world = std::make_unique<testsupport::TestWorld>(480, 800, 480.0f, 800.0f);
    }
}

TEST_F(GameScreenTest, ThunderRowOfNineScores250) {
    buildAndPlay(makeLevel(rows("2 2 3 3 4 4 5 101 0 0 0")));
    // The shot joins the row beside the thunder: 8 + 1 = 9 bubbles go.
    screen->onShootBubbleHitGroup(true, BubbleType::Blue, at(8, 1), at(8, 0));
    EXPECT_EQ(screen->getHitStep(), 2);
    EXPECT_EQ(screen->getBubbleGroup()->getBubbleCountAtRow(1), 0);
    EXPECT_EQ(screen->getScore(), 25 * 9 + 25);
}

TEST_F(GameScreenTest, BombShotBlowsOutItsNeighbours) {
    buildAndPlay(makeLevel(rows("100 0 0 0 0 0 0 0 0 0 0")));
    screen->onShootBubbleHitGroup(true, BubbleType::Bomb, at(1, 1), at(1, 0));
    EXPECT_EQ(screen->getHitStep(), 2);
    // The bomb, the stone beside it and the two above it.
    EXPECT_EQ(cell(0, 1), nullptr);
    EXPECT_EQ(cell(1, 0), nullptr);
    EXPECT_EQ(cell(2, 0), nullptr);
    EXPECT_NE(cell(0, 0), nullptr);
    EXPECT_EQ(screen->getScore(), 25 * 4 + 25);
}

TEST_F(GameScreenTest, RainbowBurstsEveryColourGroupItCompletes) {
    buildAndPlay(makeLevel(rows("0 0 0 0 0 0 0 0 0 0 0")));
    // At (1, 1) the rainbow touches red (1, 0) and yellow (2, 0): with (0, 0) and (3, 0) both colours reach
    // three and burst together.
    screen->onShootBubbleHitGroup(true, BubbleType::Rainbow, at(1, 1), at(1, 0));
    EXPECT_EQ(screen->getHitStep(), 2);
    EXPECT_EQ(cell(0, 0), nullptr);
    EXPECT_EQ(cell(1, 0), nullptr);
    EXPECT_EQ(cell(2, 0), nullptr);
    EXPECT_EQ(cell(3, 0), nullptr);
    EXPECT_NE(cell(4, 0), nullptr);
    EXPECT_EQ(screen->getScore(), 25 * 5 + 25);
}

TEST_F(GameScreenTest, CurseTouchedFirstLosesTheLevelLaterEvenWithAMatch) {
    buildAndPlay(makeLevel("1 1 102 2 3 3 4 4 5 5 6\n0 0 0 0 0 0 0 0 0 0 0\n"));
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(1, 1), at(2, 0));
    EXPECT_EQ(screen->getHitStep(), 10);
    EXPECT_EQ(screen->getScore(), 0) << "the match is not played";
    world->advance(1.45);
    EXPECT_EQ(screen->getStatus() & 0xFF00, KGameStatusPlay);
    world->advance(0.1);
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverCurse);
    world->advance(0.2);
    EXPECT_EQ(screen->getStatus(), KGameStatusOver | KGameStatusOverShowFail);
    EXPECT_NE(scene->getChildByTag(KGameTagPopupFail), nullptr);
}

TEST_F(GameScreenTest, FewerThanFiveInTheTopRowDropsEverythingAndClearsTheGrid) {
    buildAndPlay(makeLevel("1 1 2 2 3 0 0 0 0 0 0\n0 0 3 3 0 0 0 0 0 0 0\n"));
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    world->advance(0.35);
    EXPECT_TRUE(screen->isAllCleared());
    EXPECT_EQ(screen->getBubbleGroup()->findAllBubbles().size(), 0u);
    EXPECT_EQ(screen->getBounceBubbles().size(), 5u) << "three in the top row, two below";
    EXPECT_EQ(screen->getStatus(), KGameStatusSettle | KGameStatusSettleWait);
    EXPECT_TRUE(screen->isTargetReached());
}

TEST_F(GameScreenTest, DisconnectedBubblesFallAfterARemoval) {
    // The green at (0, 1) hangs only from the reds at (0, 0) and (1, 0).
    buildAndPlay(makeLevel(rows("3 0 0 0 0 0 0 0 0 0 0")));
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(1, 1), at(1, 0));
    world->advance(0.35);
    EXPECT_EQ(cell(0, 1), nullptr);
    EXPECT_NE(cell(2, 0), nullptr);
    EXPECT_EQ(screen->getBounceBubbles().size(), 1u);
    EXPECT_FALSE(screen->isAllCleared());
}

TEST_F(GameScreenTest, PowerClearRemovesItsColourInRangeAndReleasesFallingCopies) {
    buildAndPlay(makeLevel(rows("0 104 0 0 0 0 0 0 0 0 0"), "PowerScaleSequence=30=1\n"));
    const int before = static_cast<int>(screen->getBubbleGroup()->findAllBubbles().size());
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(0, 1), at(0, 0));
    EXPECT_EQ(screen->getHitStep(), 13);
    EXPECT_EQ(screen->getScore(), 0) << "a power clear earns no removal points of its own";
    EXPECT_EQ(screen->getComboCount(), 1) << "its removals count as a successful shot";
    const int after = static_cast<int>(screen->getBubbleGroup()->findAllBubbles().size());
    // The two reds, the red shot and the power clear itself.
    EXPECT_EQ(before + 1 - after, 4);
    world->advance(4);
    EXPECT_EQ(screen->getHitStep(), 0);
    EXPECT_EQ(screen->getChildByTag(KGameTagPowerClearEffect), nullptr);
}

// A rainbow or bomb shot that sets off a power clear clears everything in its range, the stone beside it
// and the shot itself included; a colour shot clears only its colour and the stone stays.
TEST_F(GameScreenTest, APowerClearSetOffByARainbowOrBombLeavesNothingInRange) {
    const struct {
        int shot;
        bool stoneGoes;
    } cases[] = {{BubbleType::Rainbow, true}, {BubbleType::Bomb, true}, {BubbleType::Red, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("shot " + std::to_string(c.shot));
        useWindow(480, 800);
        buildAndPlay(makeLevel(rows("0 104 100 0 0 0 0 0 0 0 0")));
        screen->onShootBubbleHitGroup(true, c.shot, at(0, 1), at(0, 0));
        EXPECT_EQ(screen->getHitStep(), 13);
        EXPECT_EQ(cell(0, 1), nullptr) << "the shot is gone";
        EXPECT_EQ(cell(1, 1), nullptr) << "the power clear is gone";
        EXPECT_EQ(cell(2, 1) == nullptr, c.stoneGoes);
        EXPECT_EQ(cell(0, 0), nullptr) << "a red in range";
        EXPECT_EQ(cell(2, 0) == nullptr, c.stoneGoes) << "a yellow in range";
        world->advance(5);
        EXPECT_EQ(screen->getHitStep(), 0);
        if (c.stoneGoes) {
            EXPECT_EQ(screen->getBubbleGroup()->getBubbleCountAtRow(1), 0) << "no dead bubble stays behind";
        }
    }
}

TEST_F(GameScreenTest, PandoraTransformsInsteadOfMatching) {
    buildAndPlay(makeLevel(rows("0 0 108 0 0 0 0 0 0 0 0")));
    screen->onShootBubbleHitGroup(true, BubbleType::Red, at(1, 1), at(1, 0));
    const int step = screen->getHitStep();
    EXPECT_GE(step, 20);
    EXPECT_LE(step, 23);
    EXPECT_NE(cell(0, 0), nullptr) << "no colour match while the pandora acts";
    world->advance(5);
    EXPECT_EQ(screen->getHitStep(), 0);
}

TEST_F(GameScreenTest, ChainThundersFireRowByRowEachRowScoredOnItsOwn) {
    // A chain thunder in row 2 and another above it in row 1; the shot lands beside the lower one.
    buildAndPlay(makeLevel(rows("2 2 109 3 3 0 0 0 0 0 0", "0 109 0 0 0 0 0 0 0 0 0")));
    // Both held lit, whatever the moment in their blinking rhythm (its own test is below).
    for (GridBubble* chain : {cell(2, 1), cell(1, 2)}) {
        chain->setActive(true, 0, 0);
    }
    screen->onShootBubbleHitGroup(true, BubbleType::Green, at(0, 2), at(1, 2));
    EXPECT_EQ(screen->getHitStep(), 3);
    EXPECT_EQ(screen->getBubbleGroup()->getBubbleCountAtRow(2), 0);
    EXPECT_EQ(screen->getBubbleGroup()->getBubbleCountAtRow(1), 5) << "the next row waits for its turn";
    EXPECT_EQ(screen->getScore(), 75);
    world->advance(0.32);
    EXPECT_EQ(screen->getBubbleGroup()->getBubbleCountAtRow(1), 0);
    EXPECT_EQ(screen->getScore(), 75 + 150);
    EXPECT_EQ(screen->getHitStep(), 2);
}

// Every aim the limits accept ends in contact with the grid on every screen shape the game supports, the
// tall 20:9 and 21:9 phones and 4:5 screens included, where the grid is further from the cannon than the
// path's nominal samples reach; and a real shot there flies to its cell and gives the cannon back.
TEST_F(GameScreenTest, EveryAcceptedAimLandsOnEveryScreenShape) {
    const struct {
        int w, h;
    } windows[] = {{480, 800}, {640, 960}, {720, 1280}, {768, 1024}, {720, 1600}, {1080, 2520}, {800, 1000}};
    for (const auto& win : windows) {
        SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h));
        useWindow(win.w, win.h);
        buildAndPlay(makeLevel(kFullTop));
        ShootPath* path = screen->getShootPath();
        BubbleGroup* grid = screen->getBubbleGroup();
        int stuck = 0;
        for (int i = 0; i <= 480; ++i) {
            const float angle = 30 + 0.25f * static_cast<float>(i);
            path->createPath(Utils::angleToDir(angle), screen->getPlayRect(), grid);
            if (path->getEndType() != ShootPath::KEndGrid) {
                ADD_FAILURE() << "the path at " << angle << " degrees ends with type " << path->getEndType();
                if (++stuck > 3) {
                    break;
                }
            }
        }
        // The long aim line shows the landing cell even where the path outruns its dots.
        path->createPath(Utils::angleToDir(31), screen->getPlayRect(), grid);
        path->updateAimDots(true);
        EXPECT_TRUE(path->getAttachPreview()->isVisible());
        path->updateAimDots(false);
        ASSERT_TRUE(screen->shootBubbleAlongDirection(Utils::angleToDir(31)));
        // Shots fly at a pace set by the screen's width: on 21:9 the grid's far corner is a long way off.
        world->advance(4);
        EXPECT_EQ(screen->getChildByTag(KGameTagShootBubble), nullptr) << "the shot has landed";
        EXPECT_TRUE(screen->getCannon()->isEnable());
    }
}

// A chain thunder that is dark when the shot lands beside it does nothing: the shot resolves by its own
// colour, and no row is cleared.
TEST_F(GameScreenTest, ADarkChainThunderLetsTheShotResolveByItsColour) {
    buildAndPlay(makeLevel(rows("2 2 109 3 3 0 0 0 0 0 0")));
    GridBubble* chain = cell(2, 1);
    for (int i = 0; i < 60 && chain->isActive(); ++i) {
        world->advance(0.1);
    }
    ASSERT_FALSE(chain->isActive()) << "its rhythm darkens it within every three seconds";
    // Below the chain thunder and a yellow, which joins the yellows of row 0.
    screen->onShootBubbleHitGroup(true, BubbleType::Yellow, at(2, 2), at(1, 1));
    EXPECT_EQ(screen->getHitStep(), 2) << "the yellows burst";
    EXPECT_EQ(cell(1, 1), nullptr);
    EXPECT_NE(cell(2, 1), nullptr) << "the chain thunder and its row stay";
    EXPECT_NE(cell(3, 1), nullptr);
}
