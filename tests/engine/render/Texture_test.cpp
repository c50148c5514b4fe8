// Textures read from files: the size from the header at load, the pixels decoded at the first draw only,
// in the renderer's byte order, and damaged files refused or reported without a crash.
#include "engine/render/Texture.h"

#include "engine/render/RenderFixtures.h"
#include "engine/resources/FileUtils.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

// Works on a 64 x 64 frame and a fresh folder for each test, with the renderer created before any
// texture is drawn.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::createHeadless(64, 64);
        ASSERT_TRUE(renderer);
        dir = testsupport::makeTempDir("texture");
    }
    // Draws a texture over the left half of the frame and reads the frame back.
    Picture drawLeftHalf(Texture* t) {
        renderer->beginFrame(Color4B{0, 0, 0, 255});
        // The quad covers 0 to 32 both ways from the bottom-left corner. A picture in quadrants
        // therefore has its centres at 8 and 24 on each axis, the points the tests probe.
        renderer->drawQuad(t, squareQuad({0, 0}, 32));
        renderer->endFrame();
        Picture p;
        p.pixels = renderer->readPixels(p.w, p.h);
        // The picture borrows the fixture's renderer, so it can be probed only while the fixture
        // is alive.
        p.renderer = renderer.get();
        return p;
    }
    std::unique_ptr<Renderer> renderer;
    std::string dir;
};

TEST_F(TextureTest, AFileIsDecodedAtItsFirstDrawOnlyAndAgainAfterALostContext) {
    Image img = quadrants(8, 8);
    ASSERT_TRUE(img.savePng(dir + "/q.png"));
    // The counter belongs to the class, not to one texture, so the test compares against this
    // starting value instead of expecting absolute numbers.
    const long before = Texture::getDecodeCount();
    RefPtr<Texture> t = Texture::createWithFile(dir + "/q.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getPixelWidth(), 8);
    EXPECT_EQ(t->getPixelHeight(), 8);
    EXPECT_FALSE(t->isUploaded());
    EXPECT_EQ(Texture::getDecodeCount(), before) << "loading reads the size only";

    // Each round stands for one device copy. The second frame within it must reuse that copy, and
    // the release at its end makes the next round decode again: one decode more than `before`
    // after round 0, two after round 1.
    for (int round = 0; round < 2; ++round) {
        for (int frame = 0; frame < 2; ++frame) {
            Picture p = drawLeftHalf(t);
            // The quadrants come out in their colours whatever byte order the renderer keeps.
            EXPECT_TRUE(near(p.at({8, 24}), kRed)) << round;
            EXPECT_TRUE(near(p.at({24, 24}), kGreen)) << round;
            EXPECT_TRUE(near(p.at({8, 8}), kBlue)) << round;
            EXPECT_TRUE(near(p.at({24, 8}), kWhite)) << round;
        }
        EXPECT_TRUE(t->isUploaded());
        EXPECT_EQ(Texture::getDecodeCount(), before + 1 + round) << "one decode per device copy";
        Texture::releaseAllDeviceTextures();
    }
}

TEST_F(TextureTest, DamagedFilesAreRefusedAtLoadOrReportedOnceAtTheDraw) {
    ASSERT_TRUE(solid(16, 16, kGreen).savePng(dir + "/good.png"));
    std::string good = FileUtils::getInstance()->getStringFromFile(dir + "/good.png");
    writeText(dir + "/text.png", "not a png at all");
    // A PNG opens with an 8-byte signature and a 25-byte header chunk, 33 bytes together, so the
    // size can be read but there is no pixel data to decode.
    writeText(dir + "/header.png", good.substr(0, 33)); // a size, then nothing
    std::string flipped = good;
    // XOR with a nonzero value is certain to change the byte, whatever the encoder wrote there.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    writeText(dir + "/body.png", flipped);

    struct Case {
        const char* file;
        bool loads; // the header alone looks right
    };
    for (const Case& c : {Case{"missing.png", false}, Case{"text.png", false}, Case{"header.png", true},
                          Case{"body.png", true}}) {
        SCOPED_TRACE(c.file);
        // Set up before the load, so reports made at load and at the draws both land in the same
        // count.
        LogCapture log;
        RefPtr<Texture> t = Texture::createWithFile(dir + "/" + c.file);
        ASSERT_EQ(static_cast<bool>(t), c.loads);
        if (!t) {
            // A refused file has to say so at load. There is no texture to draw afterwards, so the
            // loop moves on.
            EXPECT_FALSE(log.lines.empty());
            continue;
        }
        for (int frame = 0; frame < 3; ++frame) {
            Picture p = drawLeftHalf(t);
            EXPECT_TRUE(near(p.at({8, 8}), Color4B{0, 0, 0, 255})) << "nothing drawn";
        }
        // Either wording may report the damage, so both counts are added. The sum must be 1 over
        // three frames: 0 would mean a silent failure, 3 a new attempt at each draw.
        EXPECT_EQ(log.count("cannot be shown") + log.count("cannot read"), 1u) << "not retried every frame";
    }
}

TEST(PngDecode, IntoEitherByteOrderAndAnyRowPitch) {
    Image src = quadrants(6, 4);
    std::string dir = testsupport::makeTempDir("png_decode");
    ASSERT_TRUE(src.savePng(dir + "/q.png"));
    std::string file = FileUtils::getInstance()->getStringFromFile(dir + "/q.png");
    // Points into `file`, which has to stay alive and unchanged as long as `data` is used.
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());

    int w = 0, h = 0;
    ASSERT_TRUE(Image::readPngSize(data, file.size(), w, h));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    // In a PNG the width fills bytes 16 to 19 and the height bytes 20 to 23, so a length of 20
    // stops just before the height.
    EXPECT_FALSE(Image::readPngSize(data, 20, w, h)) << "too short for a header";

    for (PixelOrder order : {PixelOrder::RGBA, PixelOrder::BGRA}) {
        const int pitch = 6 * 4 + 8; // rows with padding after them
        // The marker byte fills the buffer first, so that a write past a row's 24 bytes of pixels
        // shows up in the 8 bytes of padding.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(pitch) * 4, 0xEE);
        ASSERT_TRUE(Image::decodePngInto(data, file.size(), order, out.data(), pitch, 6, 4));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                const std::uint8_t* want = src.pixelAt(x, y);
                const std::uint8_t* got = &out[static_cast<std::size_t>(y) * pitch + x * 4];
                // Red and blue trade places between the two orders: r = 0 and b = 2 for RGBA, r =
                // 2 and b = 0 for BGRA. Green and alpha stay at 1 and 3.
                const int r = order == PixelOrder::RGBA ? 0 : 2, b = 2 - r;
                EXPECT_EQ(got[r], want[0]);
                EXPECT_EQ(got[1], want[1]);
                EXPECT_EQ(got[b], want[2]);
                EXPECT_EQ(got[3], want[3]);
            }
            EXPECT_EQ(out[static_cast<std::size_t>(y) * pitch + 24], 0xEE) << "padding left alone";
        }
        // The buffer has room for a 5 x 4 picture, so the refusal has to come from comparing the
        // width with the file's own 6.
        EXPECT_FALSE(Image::decodePngInto(data, file.size(), order, out.data(), pitch, 5, 4))
            << "a size other than the file's is refused";
    }
}

} // namespace
