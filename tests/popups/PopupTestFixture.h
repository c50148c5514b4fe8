// PopupTestFixture — a running scene in a headless world, a memory host and a listener that records.
#pragma once

#include "anim/AnimButton.h"
#include "app/HostBridge.h"
#include "data/GameData.h"
#include "data/MemoryHost.h"
#include "data/UserRecord.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "popups/PopupEventDelegate.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Records every command and dismissal; answers commands with `answer` or with `onCommand`.
struct RecordingListener : PopupEventDelegate {
    int onPopupEventMenuCommand(engine::Node* layer, int command) override {
        commands.push_back(command);
        return onCommand ? onCommand(layer, command) : answer;
    }
    void onPopupEventDismiss(engine::Node* layer) override {
        dismissed.push_back(layer);
        if (onDismiss) {
            onDismiss(layer);
        }
    }
    std::vector<int> commands;
    std::vector<engine::Node*> dismissed;
    int answer = 1;
    std::function<int(engine::Node*, int)> onCommand;
    std::function<void(engine::Node*)> onDismiss;
};

// A layer below the popups that counts the touches reaching it (the screen at 0, the HUD at -3).
class CountingLayer : public engine::Layer {
public:
    static engine::RefPtr<CountingLayer> create(int priority) {
        engine::RefPtr<CountingLayer> layer(new CountingLayer());
        layer->init();
        layer->setTouchPriority(priority);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool onTouchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// One popup picture for review: opened on a fresh world, given time to settle, then drawn.
struct PopupShot {
    const char* name;
    double settle;
    std::function<void(engine::Scene*, PopupEventDelegate*)> open;
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override { makeWorld(480, 800); }
    void TearDown() override {
        scene = nullptr;
        world.reset();
        HostBridge::setHost(nullptr);
    }

    void makeWorld(int w, int h) {
        scene = nullptr;
        world.reset();
        HostBridge::setHost(&host);
        UserRecord::setReportUrl(""); // no usage reports leave a test
        world = std::make_unique<testsupport::TestWorld>(w, h, static_cast<float>(w), static_cast<float>(h));
        scene = engine::Scene::create();
        world->runScene(scene.get());
        world->step();
    }

    // The world point at the middle of a button.
    static engine::Vec2 centreOf(const AnimButton* button) {
        return button->getHitRect().origin + half(button);
    }
    static engine::Vec2 half(const AnimButton* button) {
        const engine::Rect r = button->getHitRect();
        return engine::Vec2(r.size.width / 2, r.size.height / 2);
    }
    void tapButton(const AnimButton* button) {
        ASSERT_NE(button, nullptr);
        world->tap(centreOf(button));
    }
    bool inScene(const engine::Node* node) const {
        for (const auto& child : scene->getChildren()) {
            if (child.get() == node) {
                return true;
            }
        }
        return false;
    }
    int missingFrameLines() const {
        int n = 0;
        for (const std::string& line : world->logLines()) {
            n += line.find("Invalid spriteFrameName") != std::string::npos ? 1 : 0;
        }
        return n;
    }

    // Draws each shot at the phone and tablet sizes into build/popup-shots/NAME-WxH.png, checking that no
    // frame, glyph or file is missing.
    void drawShotsAtBothSizes(const std::vector<PopupShot>& shots) {
        const std::filesystem::path dir = std::filesystem::path(FIZZLARK_BINARY_DIR) / "popup-shots";
        std::filesystem::create_directories(dir);
        for (const auto& size : {std::pair{480, 800}, std::pair{768, 1024}}) {
            for (const PopupShot& shot : shots) {
                const std::string name = std::string(shot.name) + "-" + std::to_string(size.first) + "x" +
                                         std::to_string(size.second);
                SCOPED_TRACE(name);
                makeWorld(size.first, size.second);
                shot.open(scene.get(), &listener);
                world->advance(shot.settle);
                EXPECT_TRUE(world->screenshot((dir / (name + ".png")).string()));
                EXPECT_EQ(missingFrameLines(), 0);
                EXPECT_FALSE(world->logContains("has no glyph"));
                EXPECT_FALSE(world->logContains("is missing"));
            }
        }
    }

    MemoryHost host;
    std::unique_ptr<testsupport::TestWorld> world;
    engine::RefPtr<engine::Scene> scene;
    RecordingListener listener;
};
