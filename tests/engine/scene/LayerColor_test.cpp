// Colour layers: the fill covers the content size with the layer's colour and opacity.
#include "engine/scene/LayerColor.h"

#include "engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

TEST(LayerColor, FillsItsContentSizeWithItsColourAndOpacity) {
    testsupport::TestWorld world{200, 200, 200, 200};
    RefPtr<LayerColor> full = LayerColor::create(Color4B{0, 0, 255, 255});
    ASSERT_TRUE(full);
    EXPECT_EQ(full->getContentSize(), Size(200, 200)); // the window's size when none is given
    RefPtr<LayerColor> dim = LayerColor::create(Color4B{255, 0, 0, 128}, 50, 40);
    EXPECT_EQ(dim->getOpacity(), 128);
    dim->setPosition(100, 100); // a layer's position is its bottom-left corner
    full->addChild(dim);
    Picture p = drawNode(world.renderer(), full);
    EXPECT_TRUE(near(p.at({10, 10}), kBlue, 2));
    std::uint32_t mixed = p.at({120, 120});
    EXPECT_NEAR(testsupport::red(mixed), 128, 3);
    EXPECT_NEAR(testsupport::blue(mixed), 127, 3);
    EXPECT_TRUE(near(p.at({160, 120}), kBlue, 2));
    EXPECT_TRUE(near(p.at({120, 145}), kBlue, 2));
}

} // namespace
