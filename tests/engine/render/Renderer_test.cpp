// Drawing through the headless renderer, checked by pixel probes: transforms, turns, z-order, batching,
// the cross-fade target and screenshots.
#include "engine/render/Renderer.h"

#include "engine/render/RenderFixtures.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace renderfixtures;

namespace {

// Each test runs twice: through SDL, and filled by the engine itself as a window the CPU draws is.
class RendererTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs before each test of each parameter value, so every test starts with a fresh 200 x 200
    // frame, an empty root and textures made in memory. quads is 20 x 20 with a different colour
    // in each quarter; red and green are plain 4 x 4 squares that tests stretch to the size they
    // need.
    void SetUp() override {
        renderer = Renderer::createHeadless(200, 200);
        ASSERT_TRUE(renderer);
        renderer->setDamageTracking(GetParam());
        quads = Texture::createWithImage(quadrants(20, 20));
        red = Texture::createWithImage(solid(4, 4, kRed));
        green = Texture::createWithImage(solid(4, 4, kGreen));
        root = Node::create();
    }
    // The scene goes first, then the renderer. The three textures are still held by the fixture
    // here and are let go only when it is destroyed, so they outlive the renderer.
    void TearDown() override {
        root.reset();
        renderer.reset();
    }
    // Draws the whole scene in one frame and refills pixels, w and h for at(). Tests that draw
    // quads directly have to call readPixels themselves before probing. A failed size check here
    // returns from this helper only, not from the test.
    void drawRoot() {
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        root->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
        pixels = renderer->readPixels(w, h);
        ASSERT_EQ(w, 200);
    }
    // The drawn pixel under a world point.
    std::uint32_t at(Vec2 world) {
        // Goes through the renderer's current view transform, so probes stay in world units with y
        // up while the pixel rows run downwards.
        Vec2 px = renderer->designToPixel(world);
        // floor rather than a bare cast: -0.5 becomes -1 and is turned away below, where a cast
        // would give 0 and read the edge pixel.
        int x = static_cast<int>(std::floor(px.x)), y = static_cast<int>(std::floor(px.y));
        // A point off the frame reads as 0 instead of indexing outside the buffer. Before the
        // first readPixels w and h are 0, so every probe ends here.
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return 0;
        }
        return pixels[static_cast<std::size_t>(y) * w + x];
    }

    std::unique_ptr<Renderer> renderer;
    RefPtr<Texture> quads, red, green;
    RefPtr<Node> root;
    // The last frame read back, w pixels to a row from the top row down; it stays as it was until
    // the next readPixels.
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
};

// A turned child inside an unevenly scaled parent comes out skewed, which no single position,
// angle and scale can describe. The full matrix is therefore checked in two ways: by the pixels
// drawn and by the node's own conversion to world space.
TEST_P(RendererTest, SpriteUnderARotatedNonUniformlyScaledParentLandsWhereTheMatrixSays) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(30);
    parent->setScaleX(2.5f);
    parent->setScaleY(0.8f);
    root->addChild(parent);
    RefPtr<Sprite> s = Sprite::createWithTexture(quads);
    s->setPosition(8, -12);
    s->setRotation(-15);
    parent->addChild(s);
    drawRoot();

    // The same composition written out: parent then child, each position · rotation · scale · -anchor.
    AffineTransform expected = AffineTransform::translation(100, 100) * AffineTransform::rotationCW(30) *
                               AffineTransform::scale(2.5f, 0.8f) * AffineTransform::translation(8, -12) *
                               AffineTransform::rotationCW(-15) * AffineTransform::translation(-10, -10);
    struct Probe {
        Vec2 local;
        Color4B colour;
    };
    // Quadrant centres in the sprite's space (y up): top-left red, top-right green, and so on.
    for (Probe p :
         {Probe{{5, 15}, kRed}, Probe{{15, 15}, kGreen}, Probe{{5, 5}, kBlue}, Probe{{15, 5}, kWhite}}) {
        // For the red quadrant, local (5, 15) is (-5, 5) from the anchor, about (1.9, -8.5) in the
        // parent after the child's turn and offset, and about (100.7, 91.8) in the world.
        Vec2 world = expected.apply(p.local);
        EXPECT_TRUE(near(at(world), p.colour)) << "quadrant at local " << p.local.x << "," << p.local.y;
        Vec2 viaNode = s->convertToWorldSpace(p.local);
        EXPECT_NEAR(viaNode.x, world.x, 1e-3);
        EXPECT_NEAR(viaNode.y, world.y, 1e-3);
    }
}

// The sprite covers 90 to 110 on both axes and each probe sits 5 units from the centre. A picture
// mirrored left to right would also have red at the top right and white at the bottom left; only
// the green and blue probes tell it from a turn.
TEST_P(RendererTest, AQuarterTurnTurnsThePictureWithoutMirroringIt) {
    RefPtr<Sprite> s = Sprite::createWithTexture(quads);
    s->setPosition(100, 100);
    s->setRotation(90); // clockwise: the top-left quadrant goes to the top right
    root->addChild(s);
    drawRoot();
    EXPECT_TRUE(near(at({105, 105}), kRed));
    EXPECT_TRUE(near(at({105, 95}), kGreen));
    EXPECT_TRUE(near(at({95, 105}), kBlue));
    EXPECT_TRUE(near(at({95, 95}), kWhite));
}

// The two sprites stand 100 units apart and so cannot cover each other. Flipping x brings green to
// the top left, and flipping y brings blue to the top left with red below it.
TEST_P(RendererTest, FlipsMirrorThePicture) {
    RefPtr<Sprite> x = Sprite::createWithTexture(quads);
    x->setPosition(50, 100);
    x->setFlipX(true);
    RefPtr<Sprite> y = Sprite::createWithTexture(quads);
    y->setPosition(150, 100);
    y->setFlipY(true);
    root->addChild(x);
    root->addChild(y);
    drawRoot();
    EXPECT_TRUE(near(at({45, 105}), kGreen));
    EXPECT_TRUE(near(at({55, 105}), kRed));
    EXPECT_TRUE(near(at({145, 105}), kBlue));
    EXPECT_TRUE(near(at({145, 95}), kRed));
}

TEST_P(RendererTest, HigherZDrawsOnTopAndEqualZKeepsArrivalOrder) {
    // Scale 10 makes the 4 x 4 texture a 40-unit square from 80 to 120, so every sprite placed
    // here covers the centre. The sprite is returned so that the caller can still change it after
    // it joins the root.
    auto place = [&](Texture* t, int z) {
        RefPtr<Sprite> s = Sprite::createWithTexture(t);
        s->setScale(10);
        s->setPosition(100, 100);
        root->addChild(s, z);
        return s;
    };
    // The higher z is added first: by arrival alone green would end on top, so a red centre can
    // come only from sorting by z.
    place(red, 2);
    place(green, 1);
    drawRoot();
    EXPECT_TRUE(near(at({100, 100}), kRed));

    root->removeAllChildren();
    place(red, 0);
    place(green, 0); // arrived later: on top
    // Added last but with the lowest z, so it must not cover the green centre. At scale 20 it
    // reaches from 60 to 140, and the probe at y 135 lies beyond the other two, which end at 120.
    RefPtr<Sprite> below = place(red, -1);
    below->setScale(20); // wider, below its parent's other children
    drawRoot();
    EXPECT_TRUE(near(at({100, 100}), kGreen));
    EXPECT_TRUE(near(at({100, 135}), kRed));
}

TEST_P(RendererTest, ConsecutiveQuadsOfOneTextureAndBlendGoOutAsOneCall) {
    struct Case {
        const char* name;
        std::vector<int> sequence; // 0 red, 1 green, 2 solid, 3 red additive
        int calls;
    };
    // A call ends where the texture or the blend mode changes. Red, solid, solid, red gives three
    // calls because the two solids join; two plain reds and two additive reds give two although
    // the texture is the same.
    const std::vector<Case> cases = {
        {"one texture", {0, 0, 0, 0}, 1},
        {"alternating textures", {0, 1, 0}, 3},
        {"solid between", {0, 2, 2, 0}, 3},
        {"blend change", {0, 0, 3, 3}, 2},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        for (int k : c.sequence) {
            // Every quad lies on the same spot, so none can be moved past another to join an
            // earlier call without changing the picture.
            Quad q = squareQuad({10, 10}, 5);
            if (k == 0) {
                renderer->drawQuad(red, q);
            } else if (k == 1) {
                renderer->drawQuad(green, q);
            } else if (k == 2) {
                // The corners go in as bottom-left, bottom-right, top-left, top-right, not round
                // the edge.
                renderer->drawSolidQuad({q.bl, q.br, q.tl, q.tr}, kBlue);
            } else {
                renderer->drawQuad(red, q, BlendMode::Additive);
            }
        }
        renderer->endFrame();
        EXPECT_EQ(renderer->getDrawCallCount(), c.calls) << c.name;
    }
}

TEST_P(RendererTest, AtlasesThatDoNotOverlapOnScreenShareCallsAndOverlapsKeepTheirOrder) {
    struct Draw {
        int texture; // 0 red, 1 green, 2 green opaque
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        int calls;
        Vec2 probe;
        Color4B seen;
    };
    // A quad may join an earlier call if it touches nothing drawn in between. In the third case
    // the red at x 110 is clear of the green from 15 to 25 and joins the first red, giving two
    // calls. In the second each quad overlaps the one before, so all three stay apart. The probe
    // checks that joining did not change what is on top.
    const std::vector<Case> cases = {
        {"interleaved far apart",
         {{0, {10, 10}}, {1, {60, 10}}, {0, {110, 10}}, {1, {160, 10}}},
         2,
         {115, 15},
         kRed},
        {"each over the last", {{0, {10, 10}}, {1, {12, 12}}, {0, {14, 14}}}, 3, {16, 16}, kRed},
        {"a later red clear of the green joins the first",
         {{0, {10, 10}}, {1, {15, 15}}, {0, {110, 10}}},
         2,
         {17, 17},
         kGreen},
        {"blend modes do not mix", {{1, {10, 10}}, {2, {60, 10}}, {1, {110, 10}}}, 2, {65, 15}, kGreen},
    };
    for (const Case& c : cases) {
        renderer->invalidate(); // whole frames: a redrawn part would count its own calls
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        for (const Draw& d : c.draws) {
            Quad q = squareQuad(d.at, 10);
            if (d.texture == 0) {
                renderer->drawQuad(red, q);
            } else {
                renderer->drawQuad(green, q, d.texture == 2 ? BlendMode::Opaque : BlendMode::Alpha);
            }
        }
        renderer->endFrame();
        pixels = renderer->readPixels(w, h);
        EXPECT_EQ(renderer->getDrawCallCount(), c.calls) << c.name;
        EXPECT_TRUE(near(at(c.probe), c.seen)) << c.name;
    }
}

TEST_P(RendererTest, AFrameCoveredByAnOpaquePictureIsStillClearedWhenThePictureCannotBeShown) {
    std::string dir = testsupport::makeTempDir("renderer_cover");
    ASSERT_TRUE(solid(4, 4, kGreen).savePng(dir + "/g.png"));
    RefPtr<Texture> cover = Texture::createWithFile(dir + "/g.png");
    ASSERT_TRUE(cover);
    // The order matters: the first pass draws the picture while its file is good, and the second
    // spoils the file and drops the device copy, so drawing has to go back to a file that no
    // longer decodes.
    for (bool broken : {false, true}) {
        if (broken) {
            writeText(dir + "/g.png", "gone");
            Texture::releaseAllDeviceTextures();
        }
        // Something red left in the frame from before, then a frame with only the cover.
        renderer->beginFrame(Color4B{255, 0, 0, 255});
        renderer->endFrame();
        LogCapture log;
        renderer->beginFrame(Color4B{0, 0, 255, 255});
        // From -5 to 205 the cover reaches past every edge of the frame, so no clear colour shows
        // while the picture can be drawn. Once it cannot, the blue clear must show and not the red
        // of the frame before.
        renderer->drawQuad(cover, squareQuad({-5, -5}, 210), BlendMode::Opaque);
        renderer->endFrame();
        pixels = renderer->readPixels(w, h);
        EXPECT_TRUE(near(at({100, 100}), broken ? kBlue : kGreen)) << (broken ? "broken" : "shown");
    }
}

TEST_P(RendererTest, CrossFadeLaysTheIncomingSubtreeOverWithItsOpacity) {
    RefPtr<Node> incoming = Node::create();
    RefPtr<Sprite> s = Sprite::createWithTexture(red);
    s->setScale(20);
    s->setPosition(100, 100);
    incoming->addChild(s);

    // The two ends are included: 0 must leave the blue frame as it was and 255 must hide it. At 64
    // the centre should hold about 64 red and 191 blue, with 3 allowed for rounding.
    for (int alpha : {0, 64, 192, 255}) {
        renderer->beginFrame(Color4B{0, 0, 255, 255});
        renderer->drawFaded(static_cast<std::uint8_t>(alpha),
                            [&] { incoming->visit(*renderer, AffineTransform::identity()); });
        renderer->endFrame();
        pixels = renderer->readPixels(w, h);
        std::uint32_t inside = at({100, 100});
        EXPECT_NEAR(testsupport::red(inside), alpha, 3) << alpha;
        EXPECT_NEAR(testsupport::blue(inside), 255 - alpha, 3) << alpha;
        // Outside the sprite the offscreen picture is transparent: the frame below shows untouched.
        EXPECT_TRUE(near(at({10, 10}), kBlue, 2)) << alpha;
    }
}

TEST_P(RendererTest, ViewTransformMapsDesignUnitsToPixelsWithYUp) {
    // Scale 2, then an offset of -20 and 10 pixels: design (10, 5) gives x = 10 * 2 - 20 = 0 and 5
    // * 2 + 10 = 20 pixels up from the bottom, which is row 180.
    renderer->setViewTransform(2, -20, 10);
    Vec2 px = renderer->designToPixel({10, 5});
    EXPECT_FLOAT_EQ(px.x, 0);
    EXPECT_FLOAT_EQ(px.y, 200 - 20);
    Vec2 back = renderer->pixelToDesign(px);
    EXPECT_FLOAT_EQ(back.x, 10);
    EXPECT_FLOAT_EQ(back.y, 5);

    renderer->beginFrame(Color4B{0, 0, 0, 255});
    renderer->drawQuad(red, squareQuad({10, 5}, 10)); // pixels x 0..20, y 160..180
    renderer->endFrame();
    pixels = renderer->readPixels(w, h);
    // Indexed directly and not through at(), so the drawing is checked without relying on
    // designToPixel. Row 170 lies inside the quad; column 10 is in it and column 30 is past its
    // right edge.
    EXPECT_EQ(testsupport::red(pixels[170 * 200 + 10]), 255);
    EXPECT_EQ(testsupport::red(pixels[170 * 200 + 30]), 0);
}

TEST_P(RendererTest, ScreenshotWritesTheFramePixelsAndReportsFailure) {
    renderer->beginFrame(Color4B{0, 0, 0, 255});
    renderer->drawQuad(green, squareQuad({0, 0}, 50));
    renderer->endFrame();
    std::string dir = testsupport::makeTempDir("renderer_shot");
    ASSERT_TRUE(renderer->saveScreenshot(dir + "/shot.png"));
    Image img;
    ASSERT_TRUE(img.initWithPngFile(dir + "/shot.png"));
    ASSERT_EQ(img.getWidth(), 200);
    // Image rows count from the top, so the quad's 50 units at the bottom fill rows 150 to 199.
    EXPECT_EQ(img.pixelAt(10, 190)[1], 255); // bottom-left is green
    EXPECT_EQ(img.pixelAt(100, 50)[1], 0);

    LogCapture log;
    EXPECT_FALSE(renderer->saveScreenshot(dir + "/no/such/folder/shot.png"));
    EXPECT_TRUE(log.contains("cannot write"));

    // A requested screenshot is taken once, at the end of the next frame.
    std::vector<bool> results;
    // Two frames of different colours follow the request. A single true in results shows that the
    // second frame did not take another, and the red pixel in the file shows that the first one
    // was captured.
    renderer->requestScreenshot(dir + "/next.png", [&](bool ok) { results.push_back(ok); });
    renderer->beginFrame(Color4B{255, 0, 0, 255});
    renderer->endFrame();
    renderer->beginFrame(Color4B{0, 0, 0, 255});
    renderer->endFrame();
    ASSERT_EQ(results, std::vector<bool>{true});
    ASSERT_TRUE(img.initWithPngFile(dir + "/next.png"));
    EXPECT_EQ(img.pixelAt(100, 100)[0], 255);
}

TEST_P(RendererTest, TexturesSurviveTheLossOfTheirDeviceCopies) {
    std::string dir = testsupport::makeTempDir("renderer_reload");
    ASSERT_TRUE(solid(4, 4, kGreen).savePng(dir + "/g.png"));
    RefPtr<Texture> fromFile = Texture::createWithFile(dir + "/g.png");
    ASSERT_TRUE(fromFile);
    // The first round uploads both textures and then drops the device copies, so the second can
    // draw only if each is made again, one from a file and one from an image in memory.
    for (int round = 0; round < 2; ++round) {
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        renderer->drawQuad(fromFile, squareQuad({0, 0}, 20));
        renderer->drawQuad(red, squareQuad({100, 0}, 20));
        renderer->endFrame();
        pixels = renderer->readPixels(w, h);
        EXPECT_TRUE(near(at({10, 10}), kGreen)) << round;
        EXPECT_TRUE(near(at({110, 10}), kRed)) << round;
        Texture::releaseAllDeviceTextures(); // as after a lost drawing context
    }
}

TEST_P(RendererTest, PicturesGoneFromTheScreenGiveBackTheirPixelsAndComeBackWhenShown) {
    std::string dir = testsupport::makeTempDir("renderer_idle");
    ASSERT_TRUE(solid(4, 4, kGreen).savePng(dir + "/g.png"));
    RefPtr<Texture> caption = Texture::createWithFile(dir + "/g.png");
    ASSERT_TRUE(caption);
    // red is in every frame and so never falls idle, while the caption is drawn only when asked
    // for. A negative fade means no drawFaded at all, which differs from a fade at opacity 0.
    auto frame = [&](bool withCaption, int fade) {
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        renderer->drawQuad(red, squareQuad({100, 0}, 20));
        if (withCaption) {
            renderer->drawQuad(caption, squareQuad({0, 0}, 20));
        }
        if (fade >= 0) {
            renderer->drawFaded(static_cast<std::uint8_t>(fade), [&] {
                renderer->drawQuad(quads, squareQuad({150, 150}, 20));
            });
        }
        renderer->endFrame();
    };
    frame(true, 128);
    EXPECT_TRUE(renderer->holdsFadeTarget());
    // A single frame without a fade must be enough to free the target; unlike the textures, it
    // gets no idle period.
    frame(true, -1);
    EXPECT_FALSE(renderer->holdsFadeTarget()) << "the frame-sized fade picture outlived the fade";
    // Goes 60 frames past the limit, so the test does not depend on the exact frame in which idle
    // pixels are dropped.
    for (long i = 0; i < Renderer::kIdleFrames + 60; ++i) {
        frame(false, -1);
    }
    EXPECT_FALSE(caption->isUploaded()) << "a picture long gone from the screen kept its pixels";
    EXPECT_TRUE(red->isUploaded()) << "a picture on screen lost its pixels";
    // Shown again, both come back as they were.
    frame(true, -1);
    pixels = renderer->readPixels(w, h);
    EXPECT_TRUE(near(at({10, 10}), kGreen));
    EXPECT_TRUE(near(at({110, 10}), kRed));
}

TEST_P(RendererTest, AFrameSmallerThanThePicturesKeepsEveryThinStroke) {
    // One-texel lines four texels apart, shown at 0.625 pixels a texel (a 300 x 500 window of the
    // 480 x 800 design): sampling the nearest texel alone would skip every other line. Once a picture
    // made in memory (a texel a design unit, the frame at 0.625 pixels a unit), once an atlas page read
    // from a file and baked at two texels a unit (the frame at 1.25 pixels a unit), and once a picture
    // drawn smaller than its texels (a label shrunk) in a frame at the design's own scale.
    Image lines(64, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = lines.pixelAt(x, y);
            p[0] = p[1] = p[2] = 255;
            // Lines stand at x 1, 5, 9 and so on to 61, sixteen in all. The texels between are
            // white too but fully clear.
            p[3] = x % 4 == 1 ? 255 : 0;
        }
    }
    const std::string dir = testsupport::makeTempDir("renderer_strokes");
    ASSERT_TRUE(lines.savePng(dir + "/lines.png"));
    RefPtr<Texture> fromFile = Texture::createWithFile(dir + "/lines.png");
    ASSERT_TRUE(fromFile);
    fromFile->setDensity(2);
    struct Case {
        const char* name;
        RefPtr<Texture> texture;
        float viewScale, unitsWide;
    };
    // Takes the pixels out of lines, so it has to come after the PNG is saved.
    RefPtr<Texture> inMemory = Texture::createWithImage(std::move(lines));
    // All three cases put 64 texels across 40 pixels: 64 * 0.625, 32 * 1.25 and 40 * 1. One set of
    // pixel positions therefore serves them all.
    const Case cases[] = {{"in memory", inMemory, 0.625f, 64},
                          {"a file at density 2", fromFile, 1.25f, 32},
                          {"drawn smaller than its texels in a full-size frame", inMemory, 1.0f, 40}};
    for (const Case& c : cases) {
        renderer->setViewTransform(c.viewScale, 0, 0);
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        Quad q;
        q.bl = {0, 0};
        q.br = {c.unitsWide, 0};
        q.tl = {0, c.unitsWide / 8};
        q.tr = {c.unitsWide, c.unitsWide / 8};
        q.color = kWhite;
        renderer->drawQuad(c.texture, q);
        renderer->endFrame();
        pixels = renderer->readPixels(w, h);
        // The strip is 5 pixels high in each case and fills rows 195 to 199, so row 198 runs
        // through it.
        const int row = 200 - 2;
        int dark = 0;
        for (int line = 0; line < 16; ++line) {
            // The pixels over the line's texel and its neighbours: one of them must show it.
            const int px = static_cast<int>((4 * line + 1) * 0.625f);
            int brightest = 0;
            for (int x = std::max(0, px - 1); x <= px + 1; ++x) {
                brightest =
                    std::max(brightest, testsupport::red(pixels[static_cast<std::size_t>(row) * 200 + x]));
            }
            dark += brightest < 60;
        }
        EXPECT_EQ(dark, 0) << c.name << ": lines lost in the smaller frame";
    }
}

// The suffix comes from the same flag SetUp hands to setDamageTracking: false runs as Sdl, true as
// OwnFill. GoogleTest accepts only letters, digits and underscores in it.
INSTANTIATE_TEST_SUITE_P(SdlAndOwnFill, RendererTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "OwnFill" : "Sdl"; });

} // namespace
