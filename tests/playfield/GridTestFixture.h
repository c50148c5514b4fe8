// GridTestFixture — a running scene with the play-field atlas, grids drawn from text pictures.
#pragma once

#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BubbleType.h"
#include "playfield/GridBubble.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gridtest {

// One character per cell: '.' empty, R Y G B P O the colours, '*' rainbow, S stone, T thunder, C curse,
// M bomb, W power clear, g s d coins, X pandora, H chain thunder. Spaces are ignored, so shifted rows
// can be drawn indented.
inline int typeOfChar(char c) {
    switch (c) {
    case 'R':
        return BubbleType::Red;
    case 'Y':
        return BubbleType::Yellow;
    case 'G':
        return BubbleType::Green;
    case 'B':
        return BubbleType::Blue;
    case 'P':
        return BubbleType::Purple;
    case 'O':
        return BubbleType::Orange;
    case '*':
        return BubbleType::Rainbow;
    case 'S':
        return BubbleType::Stone;
    case 'T':
        return BubbleType::Thunder;
    case 'C':
        return BubbleType::Curse;
    case 'M':
        return BubbleType::Bomb;
    case 'W':
        return BubbleType::PowerClear;
    case 'g':
        return BubbleType::CoinGold;
    case 's':
        return BubbleType::CoinSilver;
    case 'd':
        return BubbleType::CoinDiamond;
    case 'X':
        return BubbleType::Pandora;
    case 'H':
        return BubbleType::ChainThunder;
    default:
        return BubbleType::None;
    }
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<testsupport::TestWorld>();
        ASSERT_TRUE(
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_game_elements.plist"));
        scene = engine::Scene::create();
        world->runScene(scene);
        world->step(1);
    }
    void TearDown() override {
        scene = nullptr;
        world.reset();
    }

    // A grid in the running scene, origin at the top-left of row 0 (the game's layout on a 480 screen).
    engine::RefPtr<BubbleGroup> makeGrid(int rows, int cols, bool halfAlign, float topY = 700,
                                         float bottomLineY = 700 - 9.5f * 20.52f * 1.732f,
                                         bool lights = false) {
        auto g = BubbleGroup::create(rows, cols, halfAlign, BubbleGroup::KBubbleRadius, topY, bottomLineY,
                                     "map_game_elements.pvr.ccz", lights);
        EXPECT_TRUE(g);
        if (g) {
            g->setOrigin(engine::Vec2((480 - BubbleGroup::KPlayFieldWidth) / 2, topY));
            scene->addChild(g.get());
        }
        return g;
    }

    // Fills rows from the top with the picture (one string a row).
    static void fill(BubbleGroup* g, const std::vector<std::string>& rows) {
        for (std::size_t y = 0; y < rows.size(); ++y) {
            int x = 0;
            for (char c : rows[y]) {
                if (c == ' ') {
                    continue;
                }
                if (int t = typeOfChar(c)) {
                    g->setBubble(t, x, static_cast<int>(y));
                }
                ++x;
            }
        }
    }

    std::unique_ptr<testsupport::TestWorld> world;
    engine::RefPtr<engine::Scene> scene;
};

// (column, row) of a bubble, for comparing lists.
inline std::vector<std::pair<int, int>> cellsOf(const BubbleList& list) {
    std::vector<std::pair<int, int>> out;
    for (const auto& b : list) {
        out.emplace_back(b->getGridX(), b->getGridY());
    }
    return out;
}

} // namespace gridtest
