// Bitmap-font labels: line feeds, alignment, wrapping of words and CJK, missing glyphs, glyph sprites.
#include "engine/scene/LabelBMFont.h"

#include "engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace renderfixtures;

namespace {

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        BMFontConfiguration::purgeCache();
        dir = testsupport::makeTempDir("label");
        // 'A' is a red 10x10 square at (0, 0) of the page; the CJK glyphs are 16x16 at (16, 0).
        Image page = solid(64, 32, kClear);
        fill(page, 0, 0, 10, 10, kRed);
        fill(page, 16, 0, 16, 16, kGreen);
        ASSERT_TRUE(page.savePng(dir + "/font_t_0.png"));
        writeText(
            dir + "/font_t.fnt",
            "info face=\"t\" size=20\n"
            "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1\n"
            "page id=0 file=\"font_t_0.png\"\n"
            "chars count=4\n"
            "char id=65 x=0 y=0 width=10 height=10 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=15\n"
            "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n"
            "char id=20013 x=16 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=18 page=0 chnl=15\n"
            "char id=65292 x=16 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=18 page=0 chnl=15\n");
        font = dir + "/font_t.fnt";
    }
    void TearDown() override { BMFontConfiguration::purgeCache(); }

    testsupport::TestWorld world{200, 200, 200, 200};
    std::string dir, font;
};

TEST_F(LabelTest, LineFeedsStackLinesAndAlignmentShiftsShorterOnes) {
    struct Case {
        TextAlignment alignment;
        float secondLineX; // centre of the glyph on the shorter second line
    };
    for (Case c :
         {Case{TextAlignment::Left, 6}, Case{TextAlignment::Center, 12}, Case{TextAlignment::Right, 18}}) {
        RefPtr<LabelBMFont> l = LabelBMFont::create("AA\nA", font, 0, c.alignment);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getContentSize(), Size(24, 40));
        EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
        ASSERT_EQ(l->getGlyphSprites().size(), 3u);
        // First line: x offset 1, half the glyph 5; 2 below the line top, half the glyph 5 more.
        EXPECT_EQ(l->getGlyphSprites()[0]->getPosition(), Vec2(6, 33));
        EXPECT_EQ(l->getGlyphSprites()[1]->getPosition(), Vec2(18, 33));
        EXPECT_EQ(l->getGlyphSprites()[2]->getPosition(), Vec2(c.secondLineX, 13));
    }
}

TEST_F(LabelTest, AWidthWrapsAtSpacesBetweenCjkCharactersAndInsideLongWords) {
    struct Case {
        const char* text;
        float width;
        std::size_t lines;
        float blockWidth;
    };
    const std::vector<Case> cases = {
        {"AA AA", 0, 1, 54},     {"AA AA", 30, 2, 24}, // the space at the break goes
        {"中中中中", 40, 2, 36},                       // CJK breaks between any two characters
        {"中中，", 36, 1, 54},                         // a comma never starts a line
        {"AAAAAA", 30, 3, 24},                         // a word wider than the line breaks between letters
        {"A\n\nA", 30, 3, 12},                         // empty lines count
        {"", 30, 0, 0},
    };
    for (const Case& c : cases) {
        RefPtr<LabelBMFont> l = LabelBMFont::create(c.text, font, c.width);
        ASSERT_TRUE(l) << c.text;
        EXPECT_EQ(l->getLineCount(), c.lines) << c.text;
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.blockWidth) << c.text;
        EXPECT_FLOAT_EQ(l->getContentSize().height, 20.0f * static_cast<float>(c.lines)) << c.text;
    }
}

TEST_F(LabelTest, MissingGlyphsAreSkippedAndLoggedOncePerLabel) {
    world.clearLog();
    RefPtr<LabelBMFont> l = LabelBMFont::create("AxAy\xff", font);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getGlyphSprites().size(), 2u);
    l->setString("zAz");
    EXPECT_EQ(l->getGlyphSprites().size(), 1u);
    std::size_t missing = 0;
    for (const std::string& line : world.logLines()) {
        missing += line.find("has no glyph") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(missing, 1u);
    EXPECT_FALSE(LabelBMFont::create("A", dir + "/no_font.fnt"));
}

TEST_F(LabelTest, SetStringReusesGlyphSpritesAndColourReachesThem) {
    RefPtr<LabelBMFont> l = LabelBMFont::create("AAA", font);
    Sprite* first = l->getGlyphSprites()[0];
    l->setColor(Color3B{10, 20, 30});
    l->setOpacity(99);
    l->setString("A中");
    EXPECT_EQ(l->getString(), "A中");
    ASSERT_EQ(l->getGlyphSprites().size(), 2u);
    EXPECT_EQ(l->getGlyphSprites()[0].get(), first);
    EXPECT_EQ(l->getChildrenCount(), 2u);
    for (const auto& g : l->getGlyphSprites()) {
        EXPECT_EQ(g->getColor(), (Color3B{10, 20, 30}));
        EXPECT_EQ(g->getOpacity(), 99);
    }
}

TEST_F(LabelTest, GlyphsDrawTheirPartOfThePage) {
    RefPtr<LabelBMFont> l = LabelBMFont::create("A中", font);
    l->setPosition(100, 100);
    l->setScale(3);
    Picture p = drawNode(world.renderer(), l);
    // Block 30x20 centred on (100, 100): 'A' centre at local (6, 13), the CJK glyph at (20, 12).
    EXPECT_TRUE(near(p.at(l->convertToWorldSpace({6, 13})), kRed));
    EXPECT_TRUE(near(p.at(l->convertToWorldSpace({20, 12})), kGreen));
    EXPECT_TRUE(near(p.at(l->convertToWorldSpace({6, 2})), kClear));
}

} // namespace
