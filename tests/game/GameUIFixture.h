// GameUIFixture — a headless game scene with the HUD on it, a fake game screen and a touch catcher below.
#pragma once

#include "app/HostBridge.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/MemoryHost.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "game/GameUIListener.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Stands in for the game screen: records what the HUD asks and answers with `answer`.
class FakeGame : public GameUIListener {
public:
    int onMenuCommand(int command) override {
        commands.push_back(command);
        return answer;
    }
    void switchBetweenScreen(int direct) override { switches.push_back(direct); }

    std::vector<int> commands;
    std::vector<int> switches;
    int answer = 1;
};

// The game screen's place in the touch order (priority 0): it sees what the HUD leaves alone.
class TouchCatcher : public engine::Layer {
public:
    static engine::RefPtr<TouchCatcher> create() {
        auto layer = engine::createNode<TouchCatcher>();
        layer->setTouchPriority(0);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool onTouchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class GameUIFixture : public ::testing::Test {
protected:
    // A window of w x h design units; `mode` is the playing level's mode (0 quest, 1 daily challenge,
    // 2 host challenge).
    void build(int w = 480, int h = 800, int mode = 0) {
        world = std::make_unique<testsupport::TestWorld>(w, h, static_cast<float>(w), static_cast<float>(h));
        Utils::resetScreenCachesForTesting();
        HostBridge::setHost(&host);
        playing = GameLevelInfo::create(mode, 0, 0, "Test Level");
        GameData::instance()->setPlayingLevelInfo(playing.get());
        // The game screen loads the play-field atlas (bumpers, the drop sprites' first frame).
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_game_elements.plist");
        scene = engine::Scene::create();
        world->runScene(scene.get());
        catcher = TouchCatcher::create();
        scene->addChild(catcher.get(), 0);
        hud = GameUILayer::create(scene.get());
        ASSERT_TRUE(hud);
        scene->addChild(hud.get(), 3);
        GameUIListener::setInstance(&game);
        world->step();
    }

    void TearDown() override {
        GameUIListener::setInstance(nullptr);
        hud = nullptr;
        catcher = nullptr;
        scene = nullptr;
        world.reset();
        playing = nullptr;
        HostBridge::setHost(nullptr);
    }

    float W() const { return Utils::getScreenAdaptSize(); }
    float H() const { return Utils::getScreenBounds().size.height; }
    // World position of a node's anchor.
    static engine::Vec2 worldPos(const engine::Node* n) { return n->convertToWorldSpaceAR(engine::Vec2()); }
    static bool shows(const engine::Sprite* s, const std::string& frame) {
        return s->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->spriteFrameByName(frame));
    }

    MemoryHost host;
    std::unique_ptr<testsupport::TestWorld> world;
    engine::RefPtr<GameLevelInfo> playing;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<TouchCatcher> catcher;
    engine::RefPtr<GameUILayer> hud;
    FakeGame game;
};
