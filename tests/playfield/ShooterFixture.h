// ShooterFixture — a headless world with the play-field atlas, a running scene and a recording game screen.
#pragma once

#include "app/Utils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/GameScreenHooks.h"
#include "playfield/ScoreBucket.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace shooter_test {

// Stands in for the game screen: hands out the pieces a test set and records every call. Each test hands
// it to the pieces it makes, as the screen hands itself.
struct RecordingHooks : GameScreenHooks {
    struct Landing {
        bool placed;
        int type;
        Cell gridPos, hitGridPos;
    };
    std::vector<Landing> landings;
    int reloadReady = 0;
    int bumperHits = 0;
    std::vector<int> bucketPoints;
    int drumShown = 0;
    // What the drum hears back: true when the news has served.
    bool drumShownServes = false;
    BubbleGroup* grid = nullptr;
    BumperGroup* bumpers = nullptr;
    ScoreBucket* bucket = nullptr;
    Cannon* cannon = nullptr;

    void onShootBubbleHitGroup(bool placed, int type, Cell gridPos, Cell hitGridPos) override {
        landings.push_back({placed, type, gridPos, hitGridPos});
    }
    void onCannonReloadReady() override { ++reloadReady; }
    void onBounceBubbleHitBumper(BounceBubble*, Bumper*) override { ++bumperHits; }
    void onBounceBubbleFallBucket(BounceBubble*, int points) override { bucketPoints.push_back(points); }
    bool onDrumShown() override {
        ++drumShown;
        return drumShownServes;
    }
    BubbleGroup* getBubbleGroup() override { return grid; }
    BumperGroup* getBumperGroup() override { return bumpers; }
    ScoreBucket* getBucket() override { return bucket; }
    Cannon* getCannon() override { return cannon; }
};

class ShooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Utils::resetScreenCachesForTesting();
        world = std::make_unique<testsupport::TestWorld>(480, 800, 480, 800);
        ASSERT_TRUE(
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_game_elements.plist"));
        scene = engine::Scene::create();
        world->runScene(scene);
        world->step(1);
        srand48(7);
    }
    void TearDown() override {
        scene.reset();
        world.reset();
        Utils::resetScreenCachesForTesting();
    }

    // The name of the frame a sprite shows, among the candidates ("" when none matches).
    static std::string shownFrame(const engine::Sprite* sprite, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName(name);
            if (frame && sprite->isFrameDisplayed(frame)) {
                return name;
            }
        }
        return "";
    }

    std::unique_ptr<testsupport::TestWorld> world;
    engine::RefPtr<engine::Scene> scene;
    RecordingHooks hooks;
};

} // namespace shooter_test
