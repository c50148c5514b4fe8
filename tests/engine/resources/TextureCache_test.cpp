// The texture cache: compressed-texture names map to the PNG, removal by key, one object per file.
#include "engine/resources/TextureCache.h"

#include "engine/render/RenderFixtures.h"
#include "engine/resources/FileUtils.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

// Loads small PNG files through the texture cache and checks, mostly by comparing pointers, which
// names and calls lead to the same object. The fixture points the asset root at a temporary
// directory with an 8x4 map_a.png. It resets the cache before and after each test, since the tests
// share one instance. Where a texture has to outlive its cache entry, the test holds it in a
// RefPtr.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeTempDir("texture_cache");
        FileUtils::getInstance()->setAssetRoot(dir);
        ASSERT_TRUE(solid(8, 4, kRed).savePng(dir + "/map_a.png"));
        TextureCache::resetForTesting();
    }
    void TearDown() override { TextureCache::resetForTesting(); }
    std::string dir;
};

TEST_F(TextureCacheTest, CompressedNamesAndPngNamesAreTheSameTexture) {
    EXPECT_EQ(TextureCache::resolveKey("map_a.pvr.ccz"), "map_a.png");
    EXPECT_EQ(TextureCache::resolveKey("map_a.png"), "map_a.png");
    // A name that is nothing but the suffix has no stem to put before .png, so it stays unchanged.
    EXPECT_EQ(TextureCache::resolveKey(".pvr.ccz"), ".pvr.ccz");

    Texture* byCcz = TextureCache::getInstance()->addImage("map_a.pvr.ccz");
    ASSERT_NE(byCcz, nullptr);
    EXPECT_EQ(byCcz->getPixelWidth(), 8);
    EXPECT_EQ(byCcz->getPixelHeight(), 4);
    EXPECT_EQ(TextureCache::getInstance()->addImage("map_a.png"), byCcz);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("map_a.png"), byCcz);
    // Both names were added, yet there is one entry, because both resolve to the key map_a.png.
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, RemoveByKeyForgetsTheTextureButKeepsItForItsHolders) {
    RefPtr<Texture> held = TextureCache::getInstance()->addImage("map_a.png");
    // The texture was loaded under its PNG name and is removed under the compressed one, so
    // removal has to resolve the key too.
    TextureCache::getInstance()->removeTextureForKey("map_a.pvr.ccz");
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("map_a.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
    // Still shown somewhere: loading it again gives the same object, so batches and sprites agree.
    EXPECT_EQ(TextureCache::getInstance()->addImage("map_a.pvr.ccz"), held.get());
    TextureCache::getInstance()->removeTextureForKey("map_a.png");
    // With the cache entry already gone, this gives up the test's own reference before the next
    // load. The new pointer is only checked for null, since a new object may land at the old
    // address.
    held.reset();
    Texture* fresh = TextureCache::getInstance()->addImage("map_a.png");
    ASSERT_NE(fresh, nullptr);
}

TEST_F(TextureCacheTest, UnusedTexturesAreDroppedAndHeldOnesKept) {
    ASSERT_TRUE(solid(2, 2, kGreen).savePng(dir + "/map_b.png"));
    RefPtr<Texture> held = TextureCache::getInstance()->addImage("map_a.png");
    // The result is not held, so nothing in the test keeps map_b.png in use and the cleanup below
    // must drop it.
    TextureCache::getInstance()->addImage("map_b.png");
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("map_a.png"), held.get());
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("map_b.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, MissingDamagedAndEscapingNamesGiveNull) {
    writeText(dir + "/junk.png", "not a png");
    // A compressed name without a matching PNG, a file whose content is not a PNG, and a path that
    // climbs out of the asset root.
    for (const char* key : {"nothing.pvr.ccz", "junk.png", "../outside.png"}) {
        LogCapture log;
        EXPECT_EQ(TextureCache::getInstance()->addImage(key), nullptr) << key;
        EXPECT_FALSE(log.lines.empty()) << key;
    }
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

} // namespace
