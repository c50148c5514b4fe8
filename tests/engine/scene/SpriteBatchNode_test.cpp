// Batch nodes: only sprites of the batch's texture get in, and a full batch is one draw call.
#include "engine/scene/SpriteBatchNode.h"

#include "engine/render/RenderFixtures.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

// Fills a batch with fifty sprites cut from its own texture, then offers it a sprite with another
// texture and a plain node. Both must be turned away, leaving the child count unchanged and the
// whole batch drawable in one call.
TEST(SpriteBatchNode, RefusesForeignChildrenAndDrawsItsOwnInOneCall) {
    testsupport::TestWorld world{200, 200, 200, 200};
    std::string dir = testsupport::makeTempDir("batch");
    ASSERT_TRUE(solid(8, 8, kRed).savePng(dir + "/map_b.png"));
    // Only the .png exists on disk, so creation succeeds just because the .pvr.ccz name resolves
    // to it.
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create(dir + "/map_b.pvr.ccz", 100);
    ASSERT_TRUE(batch);
    for (int i = 0; i < 50; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(batch->getTexture(), Rect(0, 0, 4, 4));
        s->setPosition(static_cast<float>(i * 4), 10);
        // Mixed z values 0 to 2 force a reordering, which must not split the draw call.
        batch->addChild(s, i % 3);
    }
    world.clearLog();
    RefPtr<Sprite> foreign = Sprite::createWithTexture(Texture::createWithImage(solid(2, 2, kGreen)));
    Node* asNode = batch;
    asNode->addChild(foreign); // refused even through the base class
    batch->addChild(Node::create(), 0, 7);
    EXPECT_EQ(batch->getChildrenCount(), 50u);
    EXPECT_EQ(foreign->getParent(), nullptr);
    EXPECT_TRUE(world.logContains("child refused"));

    drawNode(world.renderer(), batch);
    EXPECT_EQ(world.renderer().getDrawCallCount(), 1);

    EXPECT_FALSE(SpriteBatchNode::create(dir + "/missing.pvr.ccz", 10));
}

} // namespace
