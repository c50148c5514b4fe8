// A picture of the whole play field: every bubble type in a grid, the cannon aiming with its line, the three
// bumper kinds, the buckets, falling bubbles, the drum and the next-bubble panel.
#include "ShooterFixture.h"
#include "engine/scene/LayerColor.h"
#include "playfield/BounceBubble.h"
#include "playfield/Drum.h"
#include "playfield/NextBubble.h"
#include "playfield/ShootPath.h"

using namespace engine;
using shooter_test::ShooterTest;

namespace {

// Assembles the play-field pieces on the fixture's 480x800 world, runs them for half a second,
// then saves a screenshot and samples a few pixels. Most positions are fractions of the width w,
// and the z-orders given to addChild decide what covers what. The hooks get the grid and the
// bumpers before the pieces that take the hooks are made. The saved picture is not compared with
// anything: the probes at the end ask whether a spot is bright or dark.
TEST_F(ShooterTest, PlayFieldPicture) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_theme01_back.plist"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_theme01_front.plist"));
    const float w = 480;
    scene->addChild(LayerColor::create(Color4B{20, 30, 60, 255}, w, 800), -1);

    // 20.52 is half a bubble's width, and 20.52 * 1.732, about 35.5, is the row height of
    // hexagonal packing. The last height argument therefore lies 9.5 rows below 760, at about 422.
    RefPtr<BubbleGroup> grid = BubbleGroup::create(10, 11, false, 20.52f, 760, 760 - 9.5f * 20.52f * 1.732f,
                                                   "map_game_elements.pvr.ccz", true);
    ASSERT_TRUE(grid);
    // Eleven bubbles of 41.04 make 451.44, so centring them leaves 14.28 free on each side.
    grid->setOrigin(Vec2((w - 451.44f) / 2, 760));
    const int types[] = {1, 2, 3, 4, 5, 6, 7, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    std::vector<std::pair<int, int>> layout;
    // 44 entries fill four rows of 11. The 17 types repeat through i % 17, so each appears at
    // least twice; entry 20, a type 4, is the one with effect 1.
    for (int i = 0; i < 44; ++i) {
        layout.push_back({types[i % 17], i == 20 ? 1 : 0});
    }
    grid->setBubbleTypeAndEffect(layout, 11);
    scene->addChild(grid, 3);
    hooks.grid = grid.get();

    RefPtr<BumperGroup> bumpers = BumperGroup::create();
    const float c = w / 2;
    const Vec2 places[] = {{c - 0.375f * w, 0.5f * w},    {c - 0.156f * w, 0.4375f * w},
                           {c + 0.156f * w, 0.4375f * w}, {c + 0.375f * w, 0.5f * w},
                           {c - 0.25f * w, 0.1875f * w},  {c + 0.25f * w, 0.1875f * w}};
    for (const Vec2& p : places) {
        bumpers->createBumperPlaceHolder(p);
    }
    // The index is the order in which the placeholders were created. Places 4 and 5 get no bumper,
    // and the dark probe below relies on that.
    bumpers->setBumper(0, BumperType::Normal, false);
    bumpers->setBumper(1, BumperType::Double, false);
    bumpers->setBumper(2, BumperType::Split, false);
    bumpers->setBumper(3, BumperType::Normal, false);
    scene->addChild(bumpers, 8);
    hooks.bumpers = bumpers.get();

    RefPtr<ScoreBucket> bucket = ScoreBucket::create(scene, 9, 12, 11);
    bucket->setHooks(&hooks);
    scene->addChild(bucket, 9);

    RefPtr<Cannon> cannon = Cannon::create(Utils::getScreenBounds());
    cannon->setHooks(&hooks);
    cannon->setPosition(w / 2, 0.15625f * w);
    scene->addChild(cannon, 2);
    cannon->setShootBubble(4);
    cannon->setShootBubbleVisible(true);
    cannon->setAimLineLevel(1);
    cannon->rotateBarrel(120);
    cannon->showHideAimLine(true);

    // The path starts at the cannon's position, so the cannon must be placed first.
    RefPtr<ShootPath> path = ShootPath::create(scene, cannon->getPosition(), 4.104f, 400, 4);
    scene->addChild(path, 1);

    RefPtr<NextBubble> next = NextBubble::create(1, Vec2(-0.138f * w, 0.206f * w));
    next->setHooks(&hooks);
    scene->addChild(next, 6);
    next->appendBubble(2);
    next->setBubbleCount(23);

    RefPtr<Drum> drum = Drum::create();
    drum->setHooks(&hooks);
    drum->setPosition(w - 0.078f * w, 0.297f * w);
    scene->addChild(drum, 7);
    drum->show(false, false);

    for (int i = 0; i < 3; ++i) {
        RefPtr<BounceBubble> b = BounceBubble::create(105 + i, 20.52f, Vec2(), Vec2());
        b->setHooks(&hooks);
        b->setBumperDisableDuration(0);
        b->setPosition(150.0f + 90 * i, 330);
        Utils::configBubbleEffect(b->getOverlayEffect(), 105 + i);
        scene->addChild(b, 10);
    }
    world->advance(0.5);

    const std::string file = testsupport::makeTempDir("shooter") + "/playfield.png";
    ASSERT_TRUE(world->screenshot(file)) << file;
    world->draw();
    // Lit means the three channels sum to more than 210. The bare backdrop sums to 20 + 30 + 60 =
    // 110, so it counts as dark.
    const auto lit = [&](Vec2 p) {
        const std::uint32_t px = world->pixelAtWorld(p);
        return testsupport::red(px) + testsupport::green(px) + testsupport::blue(px) > 3 * 70;
    };
    EXPECT_TRUE(lit(places[0])) << "a pig stands on place 0";
    EXPECT_FALSE(lit(places[4])) << "place 4 is empty";
    EXPECT_TRUE(lit(Vec2(w / 2, 10))) << "the 1000 bucket";
    EXPECT_TRUE(lit(grid->gridToWorldPoint(0, 0))) << "a red bubble";
    EXPECT_TRUE(lit(cannon->getPosition())) << "the cannon's hub";
    EXPECT_FALSE(world->logContains("Invalid spriteFrameName"));
}

} // namespace
