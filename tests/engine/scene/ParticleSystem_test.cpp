// Particle systems: reproducible runs, free against relative positions, scale, finishing, bad files.
#include "engine/scene/ParticleSystem.h"

#include "engine/render/RenderFixtures.h"
#include "engine/resources/Plist.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

// Runs particle systems built from property dictionaries and checks their particles, their pixels
// and the warnings they log. Two base dictionaries feed most tests: still() gives one easily found
// white particle, and busy() builds on it with motion and variance. Tests override single keys,
// create a system, then call update by hand before looking at particles or drawing, because
// particles appear during update. The engine-wide seed sequence is shared between tests, so it is
// restarted before each one.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this, the seeds a test gets would depend on how many systems earlier tests had
        // created.
        ParticleSystem::resetSeedSequenceForTesting();
        dir = testsupport::makeTempDir("particles");
        ASSERT_TRUE(solid(4, 4, kWhite).savePng(dir + "/dot.png"));
    }
    // A white, still particle of size 10 that lives long: easy to find on screen.
    Plist still(int maxParticles = 1) {
        Plist d = Plist::makeDict();
        d.set("maxParticles", Plist::makeInteger(maxParticles));
        d.set("duration", Plist::makeReal(-1));
        // At 1000 per second a single step of 1/60 s is due about 16 particles, so maxParticles
        // decides the number: with the default of 1, one update gives exactly one particle.
        d.set("emissionRate", Plist::makeReal(1000));
        d.set("particleLifespan", Plist::makeReal(100));
        d.set("startParticleSize", Plist::makeReal(10));
        // Start and finish colours are equal, so the particle stays opaque white at whatever age
        // it is drawn.
        for (const char* c : {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
                              "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha"}) {
            d.set(c, Plist::makeReal(1));
        }
        d.set("textureFileName", Plist::makeString(dir + "/dot.png"));
        return d;
    }
    // A busy system with every kind of variance.
    Plist busy() {
        // Only the limit of 200 is passed on to still(); the keys set below replace or extend its
        // values. At 120 per second and a mean life of 1 s about 120 particles are alive at once,
        // so the limit does not hold back emission.
        Plist d = still(200);
        d.set("emissionRate", Plist::makeReal(120));
        d.set("particleLifespan", Plist::makeReal(1));
        d.set("particleLifespanVariance", Plist::makeReal(0.5));
        d.set("speed", Plist::makeReal(100));
        d.set("speedVariance", Plist::makeReal(30));
        d.set("angleVariance", Plist::makeReal(180));
        d.set("gravityy", Plist::makeReal(-50));
        d.set("radialAcceleration", Plist::makeReal(10));
        d.set("tangentialAccelVariance", Plist::makeReal(20));
        d.set("sourcePositionVariancex", Plist::makeReal(15));
        d.set("startParticleSizeVariance", Plist::makeReal(4));
        return d;
    }

    testsupport::TestWorld world{200, 200, 200, 200};
    std::string dir;
};

TEST_F(ParticleTest, RunsWithOneSeedAreIdenticalAndSeedsDiffer) {
    RefPtr<ParticleSystem> a = ParticleSystem::createWithDictionary(busy(), "a");
    RefPtr<ParticleSystem> b = ParticleSystem::createWithDictionary(busy(), "b");
    ASSERT_TRUE(a && b);
    // The seeds are set before the first update, so every particle of the run comes from the
    // chosen seed and not from the one given at creation.
    a->setRandomSeed(7);
    b->setRandomSeed(7);
    RefPtr<ParticleSystem> c = ParticleSystem::createWithDictionary(busy(), "c");
    c->setRandomSeed(8);
    for (int i = 0; i < 90; ++i) {
        a->update(1.0f / 60);
        b->update(1.0f / 60);
        c->update(1.0f / 60);
    }
    // Makes sure that the comparison below has particles to compare and cannot pass on two empty
    // systems.
    ASSERT_GT(a->getParticleCount(), 50u);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    // Another seed may show in the number of particles or in their positions; either is enough, so
    // positions are compared only while the counts agree.
    bool cDiffers = c->getParticleCount() != a->getParticleCount();
    for (std::size_t i = 0; i < a->getParticleCount(); ++i) {
        // Exact equality is intended: the same seed and the same steps must give the same values
        // to the last bit.
        EXPECT_EQ(a->getParticles()[i].pos, b->getParticles()[i].pos);
        EXPECT_EQ(a->getParticles()[i].size, b->getParticles()[i].size);
        if (!cDiffers && i < c->getParticleCount() &&
            !(c->getParticles()[i].pos == a->getParticles()[i].pos)) {
            cDiffers = true;
        }
    }
    EXPECT_TRUE(cDiffers);

    // The engine-wide seed sequence repeats after a restart: a whole run is reproducible.
    ParticleSystem::resetSeedSequenceForTesting();
    RefPtr<ParticleSystem> again = ParticleSystem::createWithDictionary(busy(), "again");
    // The second restart gives twin the same place in the sequence as again. Without it twin would
    // take the next seed.
    ParticleSystem::resetSeedSequenceForTesting();
    RefPtr<ParticleSystem> twin = ParticleSystem::createWithDictionary(busy(), "twin");
    again->update(0.5f);
    twin->update(0.5f);
    ASSERT_EQ(again->getParticleCount(), twin->getParticleCount());
    EXPECT_EQ(again->getParticles()[0].pos, twin->getParticles()[0].pos);
}

TEST_F(ParticleTest, FreeParticlesStayWhereEmittedRelativeOnesFollowAndScaleGrowsThem) {
    struct Case {
        ParticleSystem::PositionType type;
        float scale;
        Vec2 lit, dark;
    };
    // Every system emits at x 50 and is then moved to x 150. A free particle is therefore lit near
    // 50 and a relative one near 150, and the other place must stay clear. The scaled cases probe
    // 12 units from the centre, a point that size 10 reaches only when it is enlarged.
    const std::vector<Case> cases = {
        {ParticleSystem::PositionType::Free, 1, {50, 100}, {150, 100}},
        {ParticleSystem::PositionType::Relative, 1, {150, 100}, {50, 100}},
        // Size 10 at scale 3 reaches 15 units out; unscaled it would end at 5.
        {ParticleSystem::PositionType::Free, 3, {62, 100}, {150, 100}},
        {ParticleSystem::PositionType::Relative, 3, {162, 100}, {62, 100}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root = Node::create();
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithDictionary(still(), "still");
        ps->setPositionType(c.type);
        ps->setScale(c.scale);
        ps->setPosition(50, 100);
        root->addChild(ps);
        ps->update(1.0f / 60);
        ASSERT_EQ(ps->getParticleCount(), 1u);
        // The move has to come after the update that emits: moved earlier, both position types
        // would show the particle at the same place.
        ps->setPosition(150, 100);
        Picture p = drawNode(world.renderer(), root);
        EXPECT_TRUE(near(p.at(c.lit), kWhite)) << static_cast<int>(c.type) << " x" << c.scale;
        EXPECT_TRUE(near(p.at(c.dark), kClear)) << static_cast<int>(c.type) << " x" << c.scale;
    }
}

TEST_F(ParticleTest, ATextureRectShowsOneCellOfASharedPictureAndABadOneFallsBackToAllOfIt) {
    // Left half red, right half green.
    Image sheet = solid(8, 4, kRed);
    fill(sheet, 4, 0, 4, 4, kGreen);
    ASSERT_TRUE(sheet.savePng(dir + "/sheet.png"));
    struct Case {
        const char* rect;
        Color4B left, right; // the particle's left and right edges
        bool warned;
    };
    // The third rect spans x 6 to 10 on a sheet 8 wide. When the whole sheet is shown, the left
    // edge is red and the right edge green, which tells the fallback from either single cell.
    const Case cases[] = {
        {"{{4,0},{4,4}}", kGreen, kGreen, false},
        {"{{0,0},{4,4}}", kRed, kRed, false},
        {"{{6,0},{4,4}}", kRed, kGreen, true}, // reaches outside: the whole picture
        {"nonsense", kRed, kGreen, true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a warning from one rect cannot count for the next.
        world.clearLog();
        Plist d = still();
        d.set("textureFileName", Plist::makeString(dir + "/sheet.png"));
        d.set("textureRect", Plist::makeString(c.rect));
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithDictionary(d, "sheet");
        ASSERT_TRUE(ps);
        // Centred on 100 the particle covers x 80 to 120, so the samples at 84 and 116 lie 4 units
        // inside its edges.
        ps->setScale(4); // 40 units wide
        ps->setPosition(100, 100);
        ps->update(1.0f / 60);
        Picture p = drawNode(world.renderer(), ps);
        EXPECT_TRUE(near(p.at({84, 100}), c.left)) << c.rect;
        EXPECT_TRUE(near(p.at({116, 100}), c.right)) << c.rect;
        EXPECT_EQ(world.logContains("textureRect"), c.warned) << c.rect;
    }
}

TEST_F(ParticleTest, AFinishedSystemRemovesItselfWhenAsked) {
    Plist d = busy();
    // Emission stops after 0.1 s and each particle lives exactly 0.2 s, so the last one is gone
    // about 0.3 s after the start.
    d.set("duration", Plist::makeReal(0.1));
    d.set("particleLifespanVariance", Plist::makeReal(0));
    d.set("particleLifespan", Plist::makeReal(0.2));
    RefPtr<Node> parent = Node::create();
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithDictionary(d, "burst");
    ps->setAutoRemoveOnFinish(true);
    parent->addChild(ps);
    ps.reset(); // the parent holds the only reference, as in the game
    // Eight steps make about 0.13 s: past the end of emission but before the first particle dies.
    // The system must be inactive yet still present with live particles.
    for (int i = 0; i < 8; ++i) {
        static_cast<ParticleSystem*>(parent->getChildren()[0].get())->update(1.0f / 60);
    }
    auto* live = static_cast<ParticleSystem*>(parent->getChildren()[0].get());
    EXPECT_FALSE(live->isActive());
    EXPECT_GT(live->getParticleCount(), 0u);
    // The count is checked before each access because the update that removes the system leaves
    // the child list empty.
    for (int i = 0; i < 30 && parent->getChildrenCount() > 0; ++i) {
        static_cast<ParticleSystem*>(parent->getChildren()[0].get())->update(1.0f / 60);
    }
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // The same driven by the scheduler of a running scene: the system goes away inside its own update.
    RefPtr<Scene> scene = Scene::create();
    world.runScene(scene);
    world.step(1);
    RefPtr<ParticleSystem> scheduled = ParticleSystem::createWithDictionary(d, "scheduled");
    scheduled->setAutoRemoveOnFinish(true);
    scene->addChild(scheduled);
    scheduled.reset();
    world.step(3);
    // Emission or live particles remain after these few steps, so the system must not have been
    // removed yet.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    world.advance(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, FileDefaultsAndBadFiles) {
    // Duration, emission rate, sourcePositiony and the texture are left out on purpose, so the
    // checks below show what stands in for each.
    Plist d = Plist::makeDict();
    d.set("maxParticles", Plist::makeInteger(50));
    d.set("particleLifespan", Plist::makeReal(2));
    d.set("blendAdditive", Plist::makeBool(true));
    d.set("sourcePositionx", Plist::makeReal(33));
    world.clearLog();
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithDictionary(d, "defaults");
    ASSERT_TRUE(ps);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 25); // maxParticles / particleLifespan
    EXPECT_FLOAT_EQ(ps->getDuration(), -1);
    EXPECT_EQ(ps->getBlendMode(), BlendMode::Additive);
    EXPECT_EQ(ps->getPosition(), Vec2(33, 0));
    EXPECT_TRUE(world.logContains("no textureFileName")); // runs, draws nothing
    // At 25 per second, one second is time enough for particles to be emitted even without a
    // texture.
    ps->update(1);
    EXPECT_GT(ps->getParticleCount(), 0u);
    drawNode(world.renderer(), ps);

    // The dict and plist tags are never closed, so parsing fails and create gives null, as it does
    // for a file that does not exist.
    writeText(dir + "/broken.plist", "<plist><dict><key>maxParticles</key>");
    EXPECT_FALSE(ParticleSystem::create(dir + "/broken.plist"));
    EXPECT_FALSE(ParticleSystem::create(dir + "/absent.plist"));
    Plist huge = still();
    // 2^40 does not fit in 32 bits; cutting it down to its low 32 bits would give 0, so the limit
    // has to be applied to the wide value.
    huge.set("maxParticles", Plist::makeInteger(1LL << 40));
    RefPtr<ParticleSystem> capped = ParticleSystem::createWithDictionary(huge, "huge");
    ASSERT_TRUE(capped);
    EXPECT_LE(capped->getTotalParticles(), 10000);

    // Finite as doubles but beyond float: read as absent rather than as infinities.
    Plist far = still();
    // The largest float is about 3.4e38, so both values would overflow on conversion. They replace
    // the valid settings from still(), which is why the defaults must appear and not -1 or 1000
    // from there: the rate becomes 1 / 100 = 0.01.
    far.set("duration", Plist::makeReal(1e39));
    far.set("emissionRate", Plist::makeReal(-1e300));
    RefPtr<ParticleSystem> tame = ParticleSystem::createWithDictionary(far, "far");
    ASSERT_TRUE(tame);
    EXPECT_FLOAT_EQ(tame->getDuration(), -1);
    EXPECT_FLOAT_EQ(tame->getEmissionRate(), 1.0f / 100); // maxParticles / particleLifespan
}

} // namespace
