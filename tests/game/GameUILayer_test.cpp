// GameUILayer: the top bar, stars and score bar, grid progress, arriving and lost bumpers, the buttons'
// commands, who gets a touch (popups, HUD, panel, game screen) and the back key.
#include "game/GameUILayer.h"

#include "engine/scene/ParticleSystem.h"
#include "game/GameUIFixture.h"
#include "playfield/Bumper.h"
#include "popups/PopupMessageBox.h"
#include "rules/LevelRun.h"

#include <filesystem>

using namespace engine;

namespace {

class GameUILayerTest : public GameUIFixture {
protected:
    void SetUp() override { build(); }

    int particleCount() const {
        int n = 0;
        for (const auto& child : hud->getChildren()) {
            n += dynamic_cast<ParticleSystem*>(child.get()) != nullptr;
        }
        return n;
    }
    PopupMessageBox* messageBox() const {
        return dynamic_cast<PopupMessageBox*>(scene->getChildByTag(PopupMessageBox::kTag));
    }
    std::vector<PopupMessageBox*> messageBoxes() const {
        std::vector<PopupMessageBox*> boxes;
        for (const auto& child : scene->getChildren()) {
            if (auto* box = dynamic_cast<PopupMessageBox*>(child.get())) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
    // A bumper standing in the field, as the game screen's bumper group holds it.
    Bumper* addBumper(int type, Vec2 p) {
        auto bumper = Bumper::create(type, 20);
        bumper->setPosition(p);
        field->addChild(bumper.get());
        return bumper.get();
    }
    RefPtr<Node> field = Node::create();
};

TEST_F(GameUILayerTest, StarsAndBarFollowTheScore) {
    hud->setScoreScale(100, 200, 400);
    struct Case {
        int score;
        int stars;
        float fill;
    };
    const Case cases[] = {
        {0, 0, 0},         {50, 0, 0.1665f}, {100, 1, 0.333f}, // exactly s1: one star, a third
        {150, 1, 0.4995f}, {200, 2, 0.667f}, {300, 2, 0.8335f}, {400, 3, 1}, {9000, 3, 1},
    };
    const char* lit[] = {"ui_score_bar_star1", "ui_score_bar_star2", "ui_score_bar_star3"};
    const char* grey[] = {"ui_score_bar_star1_g", "ui_score_bar_star2_g", "ui_score_bar_star3_g"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score);
        hud->setScore(c.score, 0);
        EXPECT_EQ(hud->getScoreLabel()->getString(), std::to_string(c.score));
        EXPECT_EQ(hud->getShownStars(), c.stars);
        EXPECT_NEAR(hud->getScoreBar()->getProgress(), c.fill, 1e-4);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(shows(hud->getStar(k), k < c.stars ? lit[k] : grey[k])) << "star " << k + 1;
            // Only the newest lit star pulses.
            AnimBody* body = hud->getStar(k)->getCurrentAnim();
            const bool pulsing = body && body->isAnimating(AnimBody::KChannelZoom);
            EXPECT_EQ(pulsing, k + 1 == c.stars) << "star " << k + 1;
        }
    }
}

TEST_F(GameUILayerTest, ANewStarBurstsOnceAndTheStarsSitAtThirdsOfTheBar) {
    hud->setScoreScale(100, 200, 300);
    GameUIProgressBar* bar = hud->getScoreBar();
    const float h = bar->getContentSize().height - 0.03125f * W();
    const float y0 = bar->getPositionY() - h / 2;
    EXPECT_NEAR(hud->getStar(0)->getPositionY(), y0 + 0.333f * h, 0.01);
    EXPECT_NEAR(hud->getStar(1)->getPositionY(), y0 + 0.667f * h, 0.01);
    EXPECT_NEAR(hud->getStar(2)->getPositionY(), y0 + h, 0.01);
    EXPECT_FLOAT_EQ(hud->getStar(2)->getPositionX(), bar->getPositionX());

    hud->setScore(0, 0);
    EXPECT_EQ(particleCount(), 0);
    hud->setScore(120, 0);
    EXPECT_EQ(particleCount(), 1);
    hud->setScore(150, 0); // still one star: no second burst
    EXPECT_EQ(particleCount(), 1);
    world->advance(5);
    EXPECT_EQ(particleCount(), 0); // the burst removed itself
}

TEST_F(GameUILayerTest, TopBarShowsLevelAndTarget) {
    hud->setLevel(1, 4, 0, 7);
    EXPECT_EQ(hud->getLevelLabel()->getString(), "2-5");
    hud->setLevelTarget(1, 25000, 0, 0);
    EXPECT_EQ(hud->getTargetLabel()->getString(), "25000");
    EXPECT_TRUE(hud->getTargetLabel()->isVisible());
    EXPECT_FALSE(hud->getTargetText()->isVisible());
    hud->setLevelTarget(0, 0, 0, 0); // clear all: the text instead of a number
    EXPECT_FALSE(hud->getTargetLabel()->isVisible());
    EXPECT_TRUE(hud->getTargetText()->isVisible());
    EXPECT_TRUE(hud->isLevelItemVisible());
    EXPECT_TRUE(hud->getScoreBar()->isVisible());
    EXPECT_FALSE(world->logContains("Invalid spriteFrameName"));
}

TEST_F(GameUILayerTest, ProgressMarkerOnlyClimbs) {
    Sprite* column = hud->getProgressColumn();
    AnimSprite* marker = hud->getProgressMarker();
    const Vec2 base = column->getPosition();
    const float rise = 0.8f * column->getContentSize().height;
    hud->setupBubbleProgress(10);
    EXPECT_TRUE(column->isVisible());
    EXPECT_NEAR(marker->getPositionY(), base.y, 0.01); // the first value places it at once
    hud->setBubbleProgress(5);
    world->advance(1.0);
    EXPECT_NEAR(marker->getPositionY(), base.y + rise / 2, 0.5);
    EXPECT_NEAR(marker->getPositionX(), base.x, 0.01);
    hud->setBubbleProgress(8); // the grid grew back: ignored
    world->advance(1.0);
    EXPECT_EQ(hud->getProgressCurrent(), 5);
    EXPECT_NEAR(marker->getPositionY(), base.y + rise / 2, 0.5);
    hud->setBubbleProgress(-3); // no rows left counts as cleared
    world->advance(1.0);
    EXPECT_EQ(hud->getProgressCurrent(), 0);
    EXPECT_NEAR(marker->getPositionY(), base.y + rise, 0.5);

    hud->setupBubbleProgress(0);
    EXPECT_FALSE(column->isVisible());
    EXPECT_FALSE(marker->isVisible());
    hud->setBubbleProgress(0);
    EXPECT_EQ(hud->getProgressTotal(), 0);
}

TEST_F(GameUILayerTest, ANewBumperDropsAfterItsDelayAndTakesOverAt1_7s) {
    scene->addChild(field.get(), 1);
    Bumper* bumper = addBumper(1, Vec2(120, 240));
    hud->playPowerLevelupEffect(2, bumper, 0.4f);
    AnimSprite* drop = hud->getDropSprite(2);
    EXPECT_TRUE(drop->isVisible());
    EXPECT_FALSE(bumper->isVisible());
    EXPECT_TRUE(shows(drop, "bumper_normal"));
    const float startY = H() + drop->getContentSize().height;
    world->advance(0.35);
    EXPECT_NEAR(drop->getPositionY(), startY, 0.01); // still waiting above the screen
    EXPECT_NEAR(drop->getPositionX(), 120, 0.01);
    world->advance(0.2);
    EXPECT_LT(drop->getPositionY(), startY - 1); // falling
    world->advance(1.1);                         // 1.65 s
    EXPECT_NEAR(drop->getPositionY(), 240, 0.5);
    EXPECT_TRUE(drop->isVisible());
    EXPECT_FALSE(bumper->isVisible());
    world->advance(0.1); // 1.75 s
    EXPECT_FALSE(drop->isVisible());
    EXPECT_TRUE(bumper->isVisible());
    EXPECT_EQ(hud->getDropTimer(2), -1);
}

TEST_F(GameUILayerTest, AnImmediateDropFollowsAShakenFieldAndHandsOverAfter1_3s) {
    field->setPosition(0, -30); // the game layer mid-shake
    scene->addChild(field.get(), 1);
    Bumper* bumper = addBumper(3, Vec2(300, 260));
    hud->playPowerLevelupEffect(0, bumper, -1);
    world->advance(1.25);
    EXPECT_NEAR(hud->getDropSprite(0)->getPositionY(), 230, 0.5);
    EXPECT_FALSE(bumper->isVisible());
    world->advance(0.1);
    EXPECT_TRUE(bumper->isVisible());
}

TEST_F(GameUILayerTest, ASecondDropOnOnePlaceHolderDoesNotStrandTheFirstBumper) {
    scene->addChild(field.get(), 1);
    Bumper* first = addBumper(1, Vec2(100, 300));
    Bumper* second = addBumper(2, Vec2(100, 300));
    hud->playPowerLevelupEffect(4, first, 0.5f);
    hud->playPowerLevelupEffect(4, second, -1);
    EXPECT_TRUE(first->isVisible());
    world->advance(1.4);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(hud->getDropSprite(4)->isVisible());
    // Out-of-range place holders and missing bumpers are ignored.
    hud->playPowerLevelupEffect(6, first, 0);
    hud->playPowerLevelupEffect(-1, first, 0);
    hud->playPowerLevelupEffect(0, nullptr, 0);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(GameUILayerTest, ALostBumperRisesFadesAndGoes) {
    scene->addChild(field.get(), 1);
    Bumper* bumper = addBumper(2, Vec2(200, 250));
    const std::size_t before = hud->getChildrenCount();
    hud->playPowerLossEffect(bumper);
    ASSERT_EQ(hud->getChildrenCount(), before + 1);
    auto* ghost = dynamic_cast<AnimSprite*>(hud->getChildren().back().get());
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(shows(ghost, "bumper_double"));
    world->advance(0.6);
    EXPECT_NEAR(ghost->getPositionY(), 265, 1);
    EXPECT_LT(ghost->getOpacity(), 200);
    world->advance(0.8);
    EXPECT_EQ(hud->getChildrenCount(), before);
}

TEST_F(GameUILayerTest, DailyChallengeShowsNumbersOnly) {
    hud = nullptr;
    TearDown();
    build(480, 800, 1);
    hud->setScoreScale(100, 200, 300);
    hud->setScore(250, 1);
    EXPECT_EQ(hud->getScoreLabel()->getString(), "250");
    EXPECT_EQ(hud->getShownStars(), -1);
    EXPECT_FALSE(hud->getScoreBar()->isVisible());
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(hud->getStar(k)->isVisible());
    }
    hud->setLevel(0, 0, 1, 3);
    EXPECT_EQ(hud->getLevelLabel()->getString(), "3");
    hud->setLevelTarget(2, 0, 1, 42);
    EXPECT_EQ(hud->getTargetLabel()->getString(), "42");
    EXPECT_FALSE(hud->getTargetText()->isVisible());
    EXPECT_TRUE(hud->isLevelItemVisible());
}

TEST_F(GameUILayerTest, AHostStartedChallengeHidesTheLevelItem) {
    hud = nullptr;
    TearDown();
    build(480, 800, 2);
    EXPECT_FALSE(hud->isLevelItemVisible());
    EXPECT_TRUE(hud->getScoreBar()->isVisible());
}

TEST_F(GameUILayerTest, ThePowerMeterIsReadFromTheLevelsRun) {
    EXPECT_EQ(hud->getPower(), -1) << "no run handed yet";
    LevelRun run;
    run.setPowerLevel(0, {{6, 2}, {8, 3}});
    run.setPower(4);
    hud->setLevelRun(&run);
    hud->setPowerStep(2);
    EXPECT_EQ(hud->getPower(), 4);
    EXPECT_EQ(hud->getPowerThreshold(), 6);
    EXPECT_EQ(hud->getPowerStep(), 2);
    // Read, not copied: the run's next change shows without being pushed.
    run.setPower(5);
    run.setPowerLevel(1, {{6, 2}, {8, 3}});
    EXPECT_EQ(hud->getPower(), 5);
    EXPECT_EQ(hud->getPowerThreshold(), 8);
    run.setPowerLevel(0, {}); // a level without a power sequence
    EXPECT_EQ(hud->getPower(), -1);
    EXPECT_EQ(hud->getPowerThreshold(), -1);
    hud->setLevelRun(nullptr);
    EXPECT_EQ(hud->getPower(), -1);
}

// ---- Buttons and touches -----------------------------------------------------------------------------

TEST_F(GameUILayerTest, ButtonsSendTheirCommandsOnlyWhileEnabled) {
    hud->updateShootModeUI(2);
    hud->setEnable(true, false);
    const Vec2 pause = worldPos(hud->getPauseButton());
    const Vec2 swap = worldPos(hud->getSwitchButton());
    const Vec2 confirm = worldPos(hud->getConfirmButton());
    world->tap(pause);
    world->tap(swap);
    world->tap(confirm);
    EXPECT_EQ(game.commands, (std::vector<int>{3, 201, 202}));
    EXPECT_EQ(catcher->began, 0);

    // The pause button's hit area reaches a little past its picture.
    const float half = hud->getPauseButton()->getContent()->getContentSize().width / 2;
    world->tap(pause + Vec2(half * 1.1f, 0));
    EXPECT_EQ(game.commands.size(), 4u);

    // A press that slides off the button clicks nothing.
    world->touchDown(swap);
    world->touchMove(Vec2(W() / 2, H() / 2));
    world->touchUp(Vec2(W() / 2, H() / 2));
    EXPECT_EQ(game.commands.size(), 4u);

    // Disabled without blocking: the buttons do nothing and the play field gets the rest.
    hud->setEnable(false, false);
    world->tap(pause);
    world->tap(Vec2(W() / 2, H() / 2));
    EXPECT_EQ(game.commands.size(), 4u);
    EXPECT_EQ(catcher->began, 2);

    // Disabled and blocking: nothing reaches the play field at all.
    hud->setEnable(false, true);
    world->tap(Vec2(W() / 2, H() / 2));
    world->tap(swap);
    EXPECT_EQ(catcher->began, 2);
    EXPECT_EQ(game.commands.size(), 4u);
}

TEST_F(GameUILayerTest, EnablingAndTheShootModeDecideWhichButtonsShow) {
    AnimButton* confirm = hud->getConfirmButton();
    auto confirmAlpha = [&] { return static_cast<Sprite*>(confirm->getContent())->getOpacity(); };
    // As built: disabled, no confirm button.
    EXPECT_FALSE(hud->getSwitchButton()->isVisible());
    EXPECT_FALSE(confirm->isVisible());
    EXPECT_FALSE(hud->getPauseButton()->isEnable());
    hud->setEnable(true, false);
    EXPECT_TRUE(hud->getSwitchButton()->isVisible());
    EXPECT_TRUE(hud->getPauseButton()->isEnable());
    EXPECT_FALSE(confirm->isVisible());

    hud->updateShootModeUI(1);
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_NEAR(confirmAlpha(), 51, 1);
    hud->updateShootModeUI(2);
    EXPECT_EQ(confirmAlpha(), 255);
    hud->setEnable(false, false);
    EXPECT_FALSE(confirm->isVisible());
    EXPECT_FALSE(hud->getSwitchButton()->isVisible());
    hud->setEnable(true, false);
    EXPECT_TRUE(confirm->isVisible());
    hud->updateShootModeUI(0);
    EXPECT_FALSE(confirm->isVisible());
    hud->setEnable(true, false);
    EXPECT_FALSE(confirm->isVisible());
}

TEST_F(GameUILayerTest, TheItemPanelTakesItsTouchesFirstAndAnOpenPanelOnlyCloses) {
    hud->setEnable(true, false);
    GameUIPowerItemPanel* panel = hud->getPowerItemPannel();
    world->tap(Vec2(W() - 5, 5)); // the arrow in the corner
    EXPECT_TRUE(panel->isShown());
    EXPECT_TRUE(game.commands.empty());
    world->advance(0.5);

    // A tap anywhere else while the fan is open only closes it.
    world->tap(worldPos(hud->getPauseButton()));
    EXPECT_FALSE(panel->isShown());
    EXPECT_TRUE(game.commands.empty());
    world->tap(Vec2(W() / 2, H() / 2)); // now shut: the play field gets taps again
    EXPECT_EQ(catcher->began, 1);
    world->advance(1);

    world->tap(Vec2(W() - 5, 5));
    world->advance(0.5);
    world->tap(worldPos(panel->getItemButton(1)));
    EXPECT_EQ(game.commands, std::vector<int>{0x303});
    EXPECT_FALSE(panel->isShown()); // used: the fan closes
    EXPECT_EQ(catcher->began, 1);

    // Shut, a tap near the corner but off the arrow goes on to the play field.
    world->advance(1);
    world->tap(panel->convertToWorldSpace(panel->getOpenPosition(2)));
    EXPECT_EQ(catcher->began, 2);

    // A hidden panel takes nothing, not even its arrow.
    hud->showHidePowerItemPanel(false);
    world->tap(Vec2(W() - 5, 5));
    EXPECT_EQ(catcher->began, 3);
    hud->expandCollapsePowerItemPanel(true);
    EXPECT_FALSE(panel->isShown());
}

TEST_F(GameUILayerTest, APopupInTheSceneTakesTouchesBeforeTheHudEvenWhileHidden) {
    hud->setEnable(true, false);
    auto box = PopupMessageBox::create(scene.get(), 10000, "现在退出游戏吗？", 0, 1, nullptr);
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isVisible());
    world->tap(worldPos(hud->getPauseButton()));
    world->tap(Vec2(W() / 2, H() / 2));
    EXPECT_TRUE(game.commands.empty());
    EXPECT_EQ(catcher->began, 0);
}

// ---- Back key -------------------------------------------------------------------------------------

TEST_F(GameUILayerTest, BackKeyAsksToExitAndPausesOnce) {
    world->backKey();
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPMBId(), 1);
    EXPECT_EQ(box->getDirect(), -1);
    EXPECT_EQ(box->getMode(), PopupMessageBox::kModeQuestion);
    EXPECT_EQ(box->getText(), "现在退出游戏吗？");
    EXPECT_EQ(box->getZOrder(), 10000);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(game.commands, std::vector<int>{3});

    // Again while the question is open: nothing more.
    world->backKey();
    EXPECT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(game.commands.size(), 1u);

    // OK leaves the game.
    world->advance(0.5);
    world->tap(worldPos(box->getButtonById(PopupMessageBox::kButtonOk)));
    world->advance(0.5);
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_EQ(game.switches, std::vector<int>{-1});
    EXPECT_TRUE(world->logContains("direct = -1"));
}

// The back key never stacks boxes: not over another box waiting for its answer (a round won, leaving the
// level), and not a second exit box when the first is not the scene's first box (one still closing).
TEST_F(GameUILayerTest, BackKeyAddsNoBoxOverOneWaitingForAnAnswer) {
    auto waiting = PopupMessageBox::create(scene.get(), 10000, "确定退出本次挑战吗？", 2, 3, nullptr);
    waiting->show();
    world->backKey();
    world->backKey();
    EXPECT_EQ(messageBoxes().size(), 1u) << "the question waiting stays alone";
    EXPECT_TRUE(game.commands.empty());

    // Answered, it shrinks away over 0.2 s; the exit box opens meanwhile and is the second box.
    world->advance(0.5);
    world->tap(worldPos(waiting->getButtonById(PopupMessageBox::kButtonCancel)));
    world->advance(0.05);
    world->backKey();
    ASSERT_EQ(messageBoxes().size(), 2u);
    EXPECT_EQ(messageBoxes().back()->getPMBId(), 1);
    world->backKey();
    world->backKey();
    EXPECT_EQ(messageBoxes().size(), 2u) << "one exit box however often the key is pressed";
    EXPECT_EQ(game.commands, std::vector<int>{3}) << "paused once";
}

TEST_F(GameUILayerTest, BackKeyCancelledStaysAndDoesNotPauseOverThePausePopup) {
    auto pausePopup = Layer::create();
    scene->addChild(pausePopup.get(), 10, 100);
    world->backKey();
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(game.commands.empty()); // already paused
    world->advance(0.5);
    world->tap(worldPos(box->getButtonById(PopupMessageBox::kButtonCancel)));
    world->advance(0.5);
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_TRUE(game.switches.empty());
    // Asked again after the cancel, the question comes back.
    world->backKey();
    EXPECT_NE(messageBox(), nullptr);
}

// ---- How it looks ------------------------------------------------------------------------------

class GameUILayerLookTest : public GameUIFixture,
                            public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GameUILayerLookTest, DrawsEveryPartOverAGameBackground) {
    const auto [w, h] = GetParam();
    build(w, h, 0);
    // The game screen's theme picture behind the HUD.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_theme01_back.plist");
    auto back = Sprite::createWithSpriteFrameName("theme_back");
    ASSERT_TRUE(back);
    back->setPosition(W() / 2, H() / 2);
    scene->addChild(back.get(), -1);
    hud->setLevel(1, 4, 0, 1);
    hud->setLevelTarget(1, 25000, 0, 0);
    hud->setScoreScale(5000, 10000, 20000);
    hud->setScore(12345, 0);
    hud->setupBubbleProgress(12);
    hud->setBubbleProgress(7);
    hud->updateShootModeUI(2);
    hud->setEnable(true, false);
    world->advance(1.5);
    const std::string dir = std::string(FIZZLARK_BINARY_DIR) + "/screenshots";
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(world->screenshot(dir + "/hud_" + size + "_shut.png"));
    hud->getPowerItemPannel()->showHidePanel(true, false);
    world->advance(0.5);
    world->draw();
    // Each button is drawn where it can be tapped.
    for (AnimButton* b : {hud->getPauseButton(), hud->getSwitchButton(), hud->getConfirmButton()}) {
        EXPECT_GT(testsupport::alpha(world->pixelAtWorld(worldPos(b))), 0);
    }
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_GT(
            testsupport::alpha(world->pixelAtWorld(worldPos(hud->getPowerItemPannel()->getItemButton(slot)))),
            0);
    }
    // The top bar stays inside the window.
    EXPECT_LT(hud->getLevelLabel()->boundingBox().getMaxX(), W());
    EXPECT_FALSE(world->logContains("Invalid spriteFrameName"));
    EXPECT_TRUE(world->screenshot(dir + "/hud_" + size + ".png"));
}

TEST_P(GameUILayerLookTest, HitAreasGrowWithTheArt) {
    const auto [w, h] = GetParam();
    build(w, h, 0);
    const float k = GameUILayer::getArtScale();
    EXPECT_NEAR(k, w / 480.0f, 1e-4);
    hud->setEnable(true, false);
    // Just inside the pause button's enlarged area, as drawn at this size.
    const float half = hud->getPauseButton()->getContent()->getContentSize().width / 2;
    world->tap(worldPos(hud->getPauseButton()) + Vec2(-1.15f * half * k, 0));
    EXPECT_EQ(game.commands, std::vector<int>{3});
    // The arrow's quarter in the corner, near its rim.
    world->tap(Vec2(W() - 30 * k, 2));
    EXPECT_TRUE(hud->getPowerItemPannel()->isShown());
    EXPECT_EQ(catcher->began, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, GameUILayerLookTest,
                         ::testing::Values(std::make_pair(480, 800), std::make_pair(768, 1024)));

} // namespace
