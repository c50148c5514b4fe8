// The level selection: how the entry argument picks the opening view, the tiles of locked, open and won
// levels, the page dots, taps and the one switch, the back key, and the preview files.
#include "anim/AnimBody.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"
#include "level/BubbleGroupProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/GridBubble.h"
#include "screens/LevelItem.h"
#include "screens/MenuTestFixture.h"
#include "screens/StageItem.h"

#include <fstream>

using namespace engine;

namespace {

// Runs a real level selection screen in a stepped world and checks how it answers its entry
// argument, the stored progress and the player's taps. A test that needs a record writes it with
// progressTo before open, then taps or scrolls a grid, advances time and reads the mode, the
// current stage and level, and the next screen. Two grids share the screen: a tap on a stage's
// page leads to that stage's levels, and a tap on a level's page leads to the game. Indexes are
// zero-based, so (1, 3) is the level shown as 2-4.
class LevelSelectTest : public MenuTest {
protected:
    // Builds the level selection as the loading screen does, with (stage, level, flags) when flags
    // are given, and lets its entry run.
    SelectLevelScreen* open(int stage = -1, int level = -1, int flags = 0, double settle = 1.0) {
        // The screen is looked up by its tag before the scene runs, because the entry argument has
        // to be in place when the entry starts. A settle time shorter than the entry leaves the
        // screen in the middle of its animations, which several tests use on purpose.
        auto scene = SelectLevelScreen::scene();
        auto* screen = dynamic_cast<SelectLevelScreen*>(scene->getChildByTag(KScreenTagSelectLevel));
        // Zero flags mean a plain entry: stage and level are then ignored and the screen is told
        // nothing.
        if (flags) {
            screen->setEntryHighlightItem(stage, level, ScreenFlow::packLevelArg(stage, level, flags));
        }
        world->runScene(scene.get());
        world->advance(settle);
        return screen;
    }
    LevelItem* levelTile(SelectLevelScreen* s, int i) {
        // Children stand in the grid in index order. An index past the end throws from at(), and a
        // child of another type gives null, so callers pass indexes of existing pages only.
        return dynamic_cast<LevelItem*>(
            s->getLevelGrid()->getChildren().at(static_cast<std::size_t>(i)).get());
    }
    StageItem* stageTile(SelectLevelScreen* s, int i) {
        return dynamic_cast<StageItem*>(
            s->getStageGrid()->getChildren().at(static_cast<std::size_t>(i)).get());
    }
    // The middle of the page a grid shows.
    static Vec2 pageCentre(ScrollGridLayout* grid) {
        // Takes the grid's position as its lower left corner and adds half its size. The result
        // does not depend on the scroll offset, so a tap there hits whichever page has been
        // scrolled into view.
        return grid->getPosition() +
               Vec2(grid->getContentSize().width / 2, grid->getContentSize().height / 2);
    }
    static bool shows(Sprite* sprite, const char* frame) {
        // Compares the frame on display with the one the cache holds under the name, so a tile's
        // look can be checked without reading pixels.
        return sprite->displayFrame() == SpriteFrameCache::getInstance()->spriteFrameByName(frame);
    }
    int litDot(SelectLevelScreen* s) {
        // Visibility is tested together with the frame, since a hidden dot must not count as lit.
        // The first match wins, and -1 means that no dot is lit.
        for (int i = 0; i < SelectLevelScreen::kDotCount; ++i) {
            if (s->getDot(i)->isVisible() && shows(s->getDot(i), "dot_on")) {
                return i;
            }
        }
        return -1;
    }
    // Goes over the whole set of dots, which is larger than either list needs: the stages show 4
    // of them and the levels 10.
    int visibleDots(SelectLevelScreen* s) {
        int n = 0;
        for (int i = 0; i < SelectLevelScreen::kDotCount; ++i) {
            n += s->getDot(i)->isVisible() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LevelSelectTest, TheMenusQuestEntryOpensTheStageOfTheCurrentLevel) {
    // Stage index 2 with its level index 4 open: the four levels before it are won, which is why
    // the tile's count reads 4/10 further down.
    progressTo(2, 4);
    // A quarter of a second is short enough to catch the tile still moving.
    SelectLevelScreen* s = open(2, 4, KLevelArgSelect, 0.25);
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeStage);
    EXPECT_EQ(s->getCurStage(), 2);
    const float H = Utils::getScreenBounds().size.height;
    // Not slid in: the grid is in place and the stage's tile rises into it.
    EXPECT_FLOAT_EQ(s->getStageGrid()->getPositionY(), 0.12f * H);
    StageItem* tile = stageTile(s, 2);
    ASSERT_NE(tile->playAnim(), nullptr);
    EXPECT_TRUE(tile->playAnim()->isAnimating(AnimBody::KChannelMove));
    world->advance(1.0);
    // Once the move is over the tile rests at half the grid's height, its vertical middle.
    EXPECT_FLOAT_EQ(tile->getPositionY(), s->getStageGrid()->getContentSize().height / 2);
    EXPECT_EQ(tile->getProgressLabel()->getString(), "4/10");
    EXPECT_FALSE(stageTile(s, 3)->getProgressLabel()->isVisible()); // locked stage: no count

    // The tap opens the list of stage 2 on the current level, index 4, and the stage grid is
    // hidden so that only one list is on show.
    world->tap(pageCentre(s->getStageGrid()));
    world->advance(1.0);
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeLevel);
    EXPECT_EQ(s->getCurLevel(), 4);
    EXPECT_EQ(s->getLevelGrid()->getTargetScrollGrid(), 4);
    EXPECT_FALSE(s->getStageGrid()->isVisible());

    // Back to the stages, over to the first one: its list opens on the same level number, 1-5.
    tapButton(s->getCloseButton());
    world->advance(1.0);
    ASSERT_EQ(s->getMode(), SelectLevelScreen::KModeStage);
    EXPECT_EQ(s->getCurStage(), 2);
    // Without animation the page is in place at once, so the tap that follows meets the first
    // stage and not the one being left.
    s->getStageGrid()->scroll(0, false);
    world->tap(pageCentre(s->getStageGrid()));
    world->advance(1.0);
    EXPECT_EQ(s->getCurStage(), 0);
    EXPECT_EQ(s->getCurLevel(), 4);
}

TEST_F(LevelSelectTest, TheNextLevelButtonShowsTheListSlidingOnToTheNewLevel) {
    progressTo(1, 3, 3, true); // 2-3 won, 2-4 just opened
    // Half a second in, the list still stands on index 2, the level just won, and the start button
    // is disabled and faded until the list moves on.
    SelectLevelScreen* s = open(1, 3, KLevelArgNextLevel, 0.5);
    EXPECT_TRUE(world->logContains("Unlock new level"));
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeLevel);
    EXPECT_EQ(s->getCurStage(), 1);
    EXPECT_EQ(s->getCurLevel(), 2);
    EXPECT_FALSE(s->getStartButton()->isEnable());
    EXPECT_NEAR(s->getStartButton()->getAnim()->getAlpha(), 0.2f, 1e-4);
    // At 1.25 seconds the slide has its target, index 3, and the button is enabled. The position
    // is checked only after another 1.5 seconds, when the slide has ended.
    world->advance(0.75);
    EXPECT_TRUE(s->getStartButton()->isEnable());
    EXPECT_EQ(s->getLevelGrid()->getTargetScrollGrid(), 3);
    world->advance(1.5);
    EXPECT_EQ(s->getCurLevel(), 3);
    // The offset runs negative as pages advance: page 3 lies three pitches to the left.
    EXPECT_FLOAT_EQ(s->getLevelGrid()->getOffset().x, -3 * s->getLevelGrid()->getPitchX());
    EXPECT_NEAR(s->getStartButton()->getAnim()->getAlpha(), 1.0f, 1e-4);
    // The flag was taken: a second visit does not announce the level again.
    EXPECT_FALSE(GameData::instance()->getQuestLevelInfo(1, 3)->getAndClearJustUnlockFlag());
}

TEST_F(LevelSelectTest, ANewlyOpenedStageSlidesTheStageListIn) {
    // The new level is the first of its stage, so the same entry flag as in the next-level case
    // leads to the stage list instead of the level list.
    progressTo(1, 0, 3, true); // 1-10 won, 2-1 just opened
    SelectLevelScreen* s = open(1, 0, KLevelArgNextLevel, 0.3);
    EXPECT_TRUE(world->logContains("Unlock new stage!"));
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeStage);
    EXPECT_EQ(s->getCurStage(), 1);
    const float H = Utils::getScreenBounds().size.height;
    // The grid's resting height is 0.12 of the screen, 96 for a height of 800. At 0.3 seconds it
    // must still be above that by more than 1, which shows that it comes down from above.
    EXPECT_GT(s->getStageGrid()->getPositionY(), 0.12f * H + 1);
    world->advance(1.0);
    EXPECT_NEAR(s->getStageGrid()->getPositionY(), 0.12f * H, 1e-3);
    EXPECT_EQ(s->getStageGrid()->getTargetScrollGrid(), 1);
}

TEST_F(LevelSelectTest, ReturningFromAGameOpensItsLevelAndPlainEntryTheFirstStage) {
    progressTo(0, 6);
    // Level index 2 was played although index 6 is open: the entry argument decides, not the
    // furthest progress.
    SelectLevelScreen* s = open(0, 2, KLevelArgFromGame);
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeLevel);
    EXPECT_EQ(s->getCurLevel(), 2);
    // The first world is dropped before the second is made, and s is taken anew from the second
    // one. This entry passes no flags.
    world.reset();
    makeWorld(480, 800, 480, 800);
    s = open();
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeStage);
    EXPECT_EQ(s->getCurStage(), 0);
    EXPECT_EQ(visibleDots(s), 4);
    EXPECT_EQ(litDot(s), 0);
}

TEST_F(LevelSelectTest, TilesShowWhatTheRecordHolds) {
    progressTo(0, 2);
    // The reset wipes what progressTo stored, so that status 2, a win, stands with a score but
    // without a rank. The tile must then show the score and leave the stars hidden.
    GameData::instance()->getQuestLevelInfo(0, 0)->reset();
    GameData::instance()->getQuestLevelInfo(0, 0)->setStatus(2);
    GameData::instance()->getQuestLevelInfo(0, 0)->setBestScore(4321); // won, but with no star
    GameData::instance()->getQuestLevelInfo(0, 1)->reset();
    GameData::instance()->getQuestLevelInfo(0, 1)->setStatus(2);
    GameData::instance()->getQuestLevelInfo(0, 1)->setBestRank(2);
    GameData::instance()->getQuestLevelInfo(0, 1)->setBestScore(99);
    SelectLevelScreen* s = open(0, 0, KLevelArgFromGame);
    ASSERT_EQ(s->getMode(), SelectLevelScreen::KModeLevel);
    ASSERT_EQ(s->getLevelGrid()->getChildrenCount(), 10u);

    LevelItem* noStars = levelTile(s, 0);
    EXPECT_TRUE(noStars->getScoreLabel()->isVisible());
    EXPECT_EQ(noStars->getScoreLabel()->getString(), "4321");
    EXPECT_FALSE(noStars->getStars()->isVisible());
    // Labels count from one and are padded to two digits: index 0 reads 01 and index 9 reads 10.
    EXPECT_EQ(noStars->getNumberLabel()->getString(), "01");

    LevelItem* twoStars = levelTile(s, 1);
    EXPECT_TRUE(twoStars->getStars()->isVisible());
    // The star frame follows the stored rank, here 2.
    EXPECT_TRUE(shows(twoStars->getStars(), "star_2"));

    LevelItem* open = levelTile(s, 2);
    // An open level that has not been won shows its miniature and the lit background, with neither
    // score nor stars.
    EXPECT_NE(open->getBubbleLayout(), nullptr);
    EXPECT_FALSE(open->getScoreLabel()->isVisible());
    EXPECT_FALSE(open->getStars()->isVisible());
    EXPECT_TRUE(shows(open->getBackground(), "level_item_bg1_on"));

    LevelItem* locked = levelTile(s, 3);
    EXPECT_TRUE(shows(locked->getBackground(), "level_item_bg1_off"));
    // A locked tile has no miniature at all, so callers of getBubbleLayout must expect null.
    EXPECT_EQ(locked->getBubbleLayout(), nullptr);
    EXPECT_FALSE(locked->getScoreLabel()->isVisible());
    EXPECT_EQ(levelTile(s, 9)->getNumberLabel()->getString(), "10");
    // Tiles of far pages are not drawn.
    EXPECT_FALSE(levelTile(s, 5)->isVisible());
    EXPECT_EQ(missingFrameLines(), 0);
}

TEST_F(LevelSelectTest, TheLitDotFollowsThePageTheGridIsHeadingFor) {
    progressTo(0, 9);
    SelectLevelScreen* s = open(0, 0, KLevelArgFromGame);
    EXPECT_EQ(visibleDots(s), 10);
    EXPECT_EQ(litDot(s), 0);
    s->getLevelGrid()->scroll(6, true);
    // Two steps after an animated scroll the lit dot and the current level already name page 6,
    // because both follow the scroll's target and not its present offset.
    world->step(2);
    EXPECT_EQ(litDot(s), 6);
    EXPECT_EQ(s->getCurLevel(), 6);
    // The dots sit centred under the grid, 0.056 W apart.
    const float W = Utils::getScreenAdaptSize();
    // Ten dots have nine gaps, so the outer ones stand 4.5 gaps from the middle. With W at 480 a
    // gap is 26.88, which puts dot 0 at 119.04 and dot 9 at 360.96.
    EXPECT_NEAR(s->getDot(0)->getPositionX(), W / 2 - 0.056f * W * 4.5f, 1e-3);
    EXPECT_NEAR(s->getDot(9)->getPositionX(), W / 2 + 0.056f * W * 4.5f, 1e-3);
    EXPECT_FALSE(s->getDot(10)->isVisible());
}

TEST_F(LevelSelectTest, LockedStagesAndLevelsIgnoreTapsAndAStartSwitchesOnce) {
    progressTo(0, 3);
    SelectLevelScreen* s = open();
    // With progress in stage index 0, stage index 2 is locked, and a tap on its page must leave
    // the mode as it was.
    s->getStageGrid()->scroll(2, false);
    world->tap(pageCentre(s->getStageGrid()));
    world->advance(0.5);
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeStage);
    s->getStageGrid()->scroll(0, false);
    world->tap(pageCentre(s->getStageGrid()));
    world->advance(1.0);
    ASSERT_EQ(s->getMode(), SelectLevelScreen::KModeLevel);

    // Levels 0 to 3 are open, so 5 is locked. Both ways of starting are tried, the button and the
    // tile, and -1 says that no switch has begun.
    s->getLevelGrid()->scroll(5, false);
    tapButton(s->getStartButton());
    world->tap(pageCentre(s->getLevelGrid()));
    EXPECT_EQ(s->getNextScreen(), -1);

    s->getLevelGrid()->scroll(3, false);
    world->tap(pageCentre(s->getLevelGrid()));
    EXPECT_EQ(s->getNextScreen(), KScreenIdGameLevel);
    // Compares the record itself, not its contents: the game will play on the very entry the store
    // holds for this level.
    EXPECT_EQ(GameData::instance()->getPlayingLevelInfo(), GameData::instance()->getQuestLevelInfo(0, 3));
    EXPECT_EQ(GameData::instance()->getCurQuestLevelSub(), 3);
    // The switch to the game is already under way, so this tap must not redirect it to the stages
    // or the menu. The loading screen's target proves it.
    tapButton(s->getCloseButton());
    world->advance(0.85);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->getTargetId(), KScreenIdGameLevel);
    EXPECT_EQ(loading()->getTargetArg(), 0);
}

TEST_F(LevelSelectTest, CloseGoesFromLevelsToStagesAndFromStagesToTheMenu) {
    SelectLevelScreen* s = open(0, 0, KLevelArgFromGame);
    ASSERT_EQ(s->getMode(), SelectLevelScreen::KModeLevel);
    tapButton(s->getCloseButton());
    world->advance(1.0);
    EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeStage);
    EXPECT_FALSE(s->getStartButton()->isVisible());
    EXPECT_FALSE(s->getLevelGrid()->isVisible());
    tapButton(s->getCloseButton());
    // The next screen is known as soon as the tap lands; the change of scene itself takes the time
    // advanced below.
    EXPECT_EQ(s->getNextScreen(), KScreenIdMainMenu);
    world->advance(1.0);
    // The loading screen has built the menu by now.
    ASSERT_NE(running(), nullptr);
    EXPECT_NE(dynamic_cast<MainMenuScreen*>(running()->getChildByTag(KScreenTagMainMenu)), nullptr);
}

TEST_F(LevelSelectTest, TheBackKeyAsksOnceAndOkLeavesTheGame) {
    open();
    world->backKey();
    // The question is looked for only after a step has run.
    world->step();
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "现在退出游戏吗？");
    world->backKey();
    world->step();
    // Boxes are children of the running scene. They are counted because messageBox() returns a
    // single box and would not reveal a second one.
    int boxes = 0;
    for (const auto& child : running()->getChildren()) {
        boxes += dynamic_cast<PopupMessageBox*>(child.get()) ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1);
    // Cancelling must leave the screen able to ask again, which the next back key relies on.
    answerBox(false);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    world->backKey();
    world->step();
    answerBox(true);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(LevelSelectTest, PreviewFilesSkipWhatTheyCannotReadAndAlwaysEnd) {
    const std::string root = testsupport::makeTempDir("level_preview");
    std::filesystem::create_directories(root + "/level");
    {
        // The file's name counts stages from one while the parser takes a zero-based index: index
        // 0 reads Stage 1, and index 1 finds no file in this folder.
        std::ofstream f(root + "/level/Quest Level Preview Stage 1.txt");
        f << "// a comment\n\t \nTotalGroup=9\nsomething else\n"
             "GroupID=1\nGroupRow=2\nGroupCol=3\nGroupBubbles=\n1 2 3\n4 5 0\n"
             "GroupID=2\nGroupRow=0\nGroupCol=3\n" // no rows: skipped
             "GroupID=3\nGroupRow=1\nGroupCol=2\n" // no bubble lines: must not swallow the next group
             "GroupID=4\nGroupRow=1\nGroupCol=2\nGroupBubbles=\n6 6\n";
    }
    // The asset root is shared by the whole process. It is put back before the first ASSERT,
    // because a failing ASSERT leaves the test at once and later tests would look for their assets
    // in the temporary folder.
    FileUtils::getInstance()->setAssetRoot(root);
    const auto groups = SelectLevelScreen::parseLevelPreviewProfile(0);
    const auto missing = SelectLevelScreen::parseLevelPreviewProfile(1);
    FileUtils::getInstance()->setAssetRoot(FIZZLARK_ASSET_DIR);
    std::filesystem::remove_all(root);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->getGroupId(), 1);
    // Two rows of three give six entries; the 0 in the second row counts as one of them.
    EXPECT_EQ(groups[0]->getBubbles().size(), 6u);
    // Group 4 comes second, so group 3, which has no bubble lines, neither took its rows nor
    // stopped the reading.
    EXPECT_EQ(groups[1]->getGroupId(), 4);
    EXPECT_TRUE(missing.empty());
    // The shipped previews give every level of stages 2 to 4 a miniature.
    for (int stage = 1; stage < 4; ++stage) {
        EXPECT_EQ(SelectLevelScreen::parseLevelPreviewProfile(stage).size(), 10u) << stage;
    }
}

// A level's miniature is as wide as the whole play field; on every screen shape it sits inside its tile's
// frame window, clear of the border and of the band with the stars and the best score.
TEST_F(LevelSelectTest, MiniaturesSitInsideTheirTileFrames) {
    // The shapes range from 800x1000, a ratio of 0.8, to the narrow 1080x2520, about 0.43.
    const std::pair<int, int> windows[] = {{480, 800},  {640, 960},   {720, 1280}, {768, 1024},
                                           {720, 1600}, {1080, 2520}, {800, 1000}};
    for (const auto& [w, h] : windows) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        makeWorldForFrame(w, h);
        for (int stage = 0; stage < 4; ++stage) {
            // Opens the stage up to its last level, since a locked tile has no miniature to
            // measure.
            progressTo(stage, 9);
            SelectLevelScreen* s = open(stage, 0, KLevelArgFromGame, 1.5);
            if (stage == 1) {
                EXPECT_TRUE(world->screenshot(shotPath("select_miniature_" + size)));
            }
            // The margins of 14 and 70 are in art units and grow with this factor: at 1.5 they
            // become 21 and 105.
            const float k = Utils::getArtScale();
            int checked = 0;
            for (int i = 0; i < 10; ++i) {
                LevelItem* tile = levelTile(s, i);
                BubbleGroup* layout = tile->getBubbleLayout();
                if (!layout) {
                    continue;
                }
                const Rect box = tile->getWorldRect();
                // The layout is scaled to fit its tile, so the radius must be scaled too before it
                // is compared with world coordinates.
                const float r = BubbleGroup::KBubbleRadius * layout->getScale();
                for (const auto& b : layout->findAllBubbles()) {
                    // The zero vector relative to the anchor gives the bubble's own place in the
                    // world; the radius is then added on each side to test its edge, not only its
                    // centre.
                    const Vec2 c = b->convertToWorldSpaceAR(Vec2());
                    EXPECT_GE(c.x - r, box.getMinX() + 14 * k) << "stage " << stage + 1 << " level " << i + 1;
                    EXPECT_LE(c.x + r, box.getMaxX() - 14 * k) << "stage " << stage + 1 << " level " << i + 1;
                    EXPECT_GE(c.y - r, box.getMinY() + 70 * k) << "stage " << stage + 1 << " level " << i + 1;
                    EXPECT_LE(c.y + r, box.getMaxY() - 14 * k) << "stage " << stage + 1 << " level " << i + 1;
                }
                ++checked;
            }
            // Tiles without a miniature are skipped above, so without this count a stage with none
            // would pass unchecked.
            EXPECT_EQ(checked, 10) << "every open level shows its miniature";
        }
    }
}

TEST_F(LevelSelectTest, Screenshots) {
    struct Size {
        // The window's size in pixels, then the design size the scene is laid out in: 640x960 over
        // 480x720 is drawn at 4/3.
        int w, h;
        float dw, dh;
    } sizes[] = {{480, 800, 480, 800}, {640, 960, 480, 720}, {768, 1024, 768, 1024}};
    for (const Size& z : sizes) {
        makeWorld(z.w, z.h, z.dw, z.dh);
        progressTo(1, 2);
        GameData::instance()->getQuestLevelInfo(1, 0)->setBestRank(2);
        SelectLevelScreen* s = open(1, 0, KLevelArgSelect, 1.5);
        const std::string size = std::to_string(z.w) + "x" + std::to_string(z.h);
        EXPECT_TRUE(world->screenshot(shotPath("select_stages_" + size)));
        world->tap(pageCentre(s->getStageGrid()));
        world->advance(1.5);
        EXPECT_EQ(s->getMode(), SelectLevelScreen::KModeLevel);
        EXPECT_TRUE(world->screenshot(shotPath("select_levels_" + size)));
        EXPECT_EQ(missingFrameLines(), 0);
    }
}

} // namespace
