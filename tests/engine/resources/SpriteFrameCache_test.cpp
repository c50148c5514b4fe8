// Atlases: frames with trim and pixel scale, bad frames skipped, counted loads and removal.
#include "engine/resources/SpriteFrameCache.h"

#include "engine/render/RenderFixtures.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

// Writes an atlas and its picture into a temporary asset root and checks what the sprite frame
// cache makes of them. SetUp builds a 64x32 picture and a plist with two usable entries and three
// unusable ones. Frames get their texture from the texture cache, so both caches are reset around
// each test to keep state from leaking into the next. The tests cover pixel and design sizes,
// malformed numbers, the load count of a file, and atlases that are refused.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeTempDir("sprite_frames");
        // The tests pass bare names such as map_t.plist, which are found under this root, so it
        // has to be set before the first load.
        FileUtils::getInstance()->setAssetRoot(dir);
        ASSERT_TRUE(solid(64, 32, kWhite).savePng(dir + "/map_t.png"));
        std::string frames = atlasFrame("plain", "{{0,0},{20,10}}", "{0,0}", "{{0,0},{20,10}}", "{20,10}") +
                             // 10x6 of a 30x20 picture, its top-left at (4, 2) in the untrimmed picture.
                             atlasFrame("trimmed", "{{20,0},{10,6}}", "{-6,5}", "{{4,2},{10,6}}", "{30,20}") +
                             atlasFrame("no_rect", "{{1,2}}", "{0,0}", "{{0,0},{1,1}}", "{1,1}") +
                             "<key>rotated</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                             "<key>rotated</key><true/></dict>"
                             "<key>not_a_dict</key><string>oops</string>";
        writeText(dir + "/map_t.plist", atlasPlist(frames, "map_t.png", 64, 32, 2));
        SpriteFrameCache::resetForTesting();
        TextureCache::resetForTesting();
    }
    void TearDown() override {
        SpriteFrameCache::resetForTesting();
        TextureCache::resetForTesting();
    }
    std::string dir;
};

TEST_F(SpriteFrameCacheTest, FramesCarryTrimAndDesignSizesAndBadOnesAreSkipped) {
    LogCapture log;
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    // The load succeeds although three of the five entries are dropped.
    ASSERT_TRUE(c->addSpriteFramesWithFile("map_t.plist"));
    EXPECT_EQ(c->getFrameCount(), 2u);
    // Each bad entry must be named in the log: no_rect has a lone point where a rectangle belongs,
    // rotated sets the rotation flag, and not_a_dict is a plain string.
    for (const char* bad : {"no_rect", "rotated", "not_a_dict"}) {
        EXPECT_EQ(c->spriteFrameByName(bad), nullptr) << bad;
        EXPECT_TRUE(log.contains(bad)) << bad;
    }
    SpriteFrame* t = c->spriteFrameByName("trimmed");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getRectInPixels(), Rect(20, 0, 10, 6));
    // The offset follows from the trim: the piece's centre is at (4 + 5, 2 + 3) = (9, 5) and the
    // whole picture's at (15, 10), both from the top-left. That is 6 to the left and, with y
    // counted upwards, 5 above.
    EXPECT_EQ(t->getOffsetInPixels(), Vec2(-6, 5));
    EXPECT_EQ(t->getOriginalSizeInPixels(), Size(30, 20));
    // Pixel scale 2: design units are half the pixels.
    EXPECT_EQ(t->getOriginalSize(), Size(15, 10));
    EXPECT_EQ(t->getRect().size, Size(5, 3));
    // 5 pixels at scale 2 give 2.5, so design offsets are not rounded to whole units.
    EXPECT_EQ(t->getOffset(), Vec2(-3, 2.5f));
    // The texture is the cache's, under the compressed name the game uses too.
    EXPECT_EQ(t->getTexture(), TextureCache::getInstance()->getTextureForKey("map_t.pvr.ccz"));
}

TEST_F(SpriteFrameCacheTest, NumbersBeyondFloatAreBadNotInfinite) {
    LogCapture log;
    // 1e39 fits a double but lies beyond the largest float, about 3.4e38, so it has no finite
    // float value.
    writeText(dir + "/map_far.plist",
              atlasPlist(atlasFrame("far", "{{0,0},{20,10}}", "{1e39,0}", "{{0,0},{20,10}}", "{20,1e39}"),
                         "map_t.png", 64, 32, 2));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("map_far.plist"));
    SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName("far");
    ASSERT_NE(f, nullptr);
    // A bad offset falls back to zero, and the bad original size to 20x10, the size of the frame's
    // rectangle. The frame itself is kept.
    EXPECT_EQ(f->getOffsetInPixels(), Vec2(0, 0));
    EXPECT_EQ(f->getOriginalSizeInPixels(), Size(20, 10));
    EXPECT_TRUE(log.contains("bad offset"));
}

TEST_F(SpriteFrameCacheTest, LoadsAreCountedAndTheLastRemovalTakesTheFrames) {
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    ASSERT_TRUE(c->addSpriteFramesWithFile("map_t.plist"));
    ASSERT_TRUE(c->addSpriteFramesWithFile("map_t.plist")); // a popup over the screen loads it again
    // This reference keeps the frame object alive after the cache lets go of it, so it can be
    // added again below under another name.
    RefPtr<SpriteFrame> shown = c->spriteFrameByName("plain");
    // Two loads were counted, so this removal goes from 2 to 1 and the frames stay; the next one
    // reaches 0 and takes them.
    c->removeSpriteFramesFromFile("map_t.plist");
    EXPECT_EQ(c->spriteFrameByName("plain"), shown.get());
    c->removeSpriteFramesFromFile("map_t.plist");
    EXPECT_EQ(c->spriteFrameByName("plain"), nullptr);
    EXPECT_FALSE(c->isFileLoaded("map_t.plist"));
    c->removeSpriteFramesFromFile("map_t.plist"); // one removal too many does nothing
    // A frame added by hand is not taken by a file's removal.
    c->addSpriteFrame(shown, "kept");
    ASSERT_TRUE(c->addSpriteFramesWithFile("map_t.plist"));
    c->removeSpriteFramesFromFile("map_t.plist");
    EXPECT_EQ(c->spriteFrameByName("kept"), shown.get());
}

TEST_F(SpriteFrameCacheTest, AtlasesWithoutFramesOrTextureLoadNothing) {
    writeText(dir + "/no_frames.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>");
    writeText(dir + "/no_texture.plist",
              atlasPlist(atlasFrame("x", "{{0,0},{1,1}}", "{0,0}", "{{0,0},{1,1}}", "{1,1}"), "missing.png",
                         1, 1, 1));
    // The three fail for different reasons: no frames in the plist, a valid frame whose picture is
    // not on disk, and no plist at all.
    for (const char* file : {"no_frames.plist", "no_texture.plist", "absent.plist"}) {
        LogCapture log;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file)) << file;
        EXPECT_FALSE(log.lines.empty()) << file;
    }
    // Checked after all three attempts: frame x from no_texture.plist must not stay behind when
    // its picture cannot be loaded.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getFrameCount(), 0u);
}

} // namespace
