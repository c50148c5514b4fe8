// Sprites from atlas frames: trimmed frames drawn at their offset, flips of trimmed frames, bad names.
#include "engine/scene/Sprite.h"

#include "engine/render/RenderFixtures.h"
#include "engine/resources/SpriteFrameCache.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeTempDir("sprite_trim");
        // Texture 64x32: white, except the trimmed frame's pixels (20, 0, 10, 6), red.
        Image img = solid(64, 32, kWhite);
        fill(img, 20, 0, 10, 6, kRed);
        ASSERT_TRUE(img.savePng(dir + "/map_s.png"));
        std::string frames = atlasFrame("trimmed", "{{20,0},{10,6}}", "{-6,5}", "{{4,2},{10,6}}", "{30,20}");
        writeText(dir + "/map_s.plist", atlasPlist(frames, "map_s.png", 64, 32, 2));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/map_s.plist"));
        root = Node::create();
    }
    void TearDown() override { root.reset(); }

    testsupport::TestWorld world{200, 200, 200, 200};
    std::string dir;
    RefPtr<Node> root;
};

TEST_F(SpriteTest, ATrimmedFrameKeepsItsUntrimmedSizeAndDrawsAtItsOffset) {
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("trimmed");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(15, 10)); // 30x20 pixels at 2 pixels per unit
    s->setAnchorPoint({0, 0});
    s->setPosition(50, 50);
    s->setScale(4);
    root->addChild(s);
    // In the sprite's space the picture covers x 2..7, y 6..9 (the trim rect, y measured up).
    Quad q = s->getLocalQuad();
    EXPECT_EQ(q.bl, Vec2(2, 6));
    EXPECT_EQ(q.tr, Vec2(7, 9));
    Picture p = drawNode(world.renderer(), root);
    EXPECT_TRUE(near(p.at({50 + 4 * 4.5f, 50 + 4 * 7.5f}), kRed));
    EXPECT_TRUE(near(p.at({50 + 4 * 1.0f, 50 + 4 * 3.0f}), kClear)); // inside the box, outside the trim
    EXPECT_TRUE(near(p.at({50 + 4 * 12.0f, 50 + 4 * 7.5f}), kClear));

    s->setFlipX(true); // mirrored inside the 15-unit box: x 8..13
    q = s->getLocalQuad();
    EXPECT_EQ(q.bl, Vec2(8, 6));
    p = drawNode(world.renderer(), root);
    EXPECT_TRUE(near(p.at({50 + 4 * 10.5f, 50 + 4 * 7.5f}), kRed));
    EXPECT_TRUE(near(p.at({50 + 4 * 4.5f, 50 + 4 * 7.5f}), kClear));
}

TEST_F(SpriteTest, TintAndOpacityModulateThePicture) {
    RefPtr<Sprite> s = Sprite::createWithTexture(Texture::createWithImage(solid(4, 4, kWhite)));
    s->setScale(10);
    s->setPosition(100, 100);
    s->setColor(Color3B{255, 0, 255});
    s->setOpacity(128);
    root->addChild(s);
    Picture p = drawNode(world.renderer(), root);
    std::uint32_t px = p.at({100, 100});
    EXPECT_NEAR(testsupport::red(px), 128, 3);
    EXPECT_NEAR(testsupport::green(px), 0, 3);
    EXPECT_NEAR(testsupport::blue(px), 128, 3);
}

TEST_F(SpriteTest, UnknownFrameNamesAreLoggedAndGiveNull) {
    world.clearLog();
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("no_such_frame"));
    EXPECT_TRUE(world.logContains("Invalid spriteFrameName: no_such_frame"));
    EXPECT_FALSE(Sprite::createWithSpriteFrame(nullptr));
    EXPECT_FALSE(Sprite::createWithTexture(nullptr));

    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("trimmed");
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName("trimmed");
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    s->setDisplayFrame(nullptr);
    EXPECT_FALSE(s->isFrameDisplayed(frame));
    EXPECT_EQ(s->getContentSize(), Size());
    drawNode(world.renderer(), s); // nothing to draw, nothing to crash
}

} // namespace
