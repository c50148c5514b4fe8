// fuzz_bmfont — bitmap font text through the font reader, then a label laid out with that font: UTF-8
// decoding, line breaking at spaces and between CJK characters, glyph placement.
//
// Input: the font file's text, then optionally a NUL and the label's text (UTF-8, or not).
#include "FuzzSupport.h"

#include "engine/resources/BMFontConfiguration.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/LabelBMFont.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    const std::string input = fuzzsupport::asText(data, size);
    const std::size_t nul = input.find('\0');
    const std::string font = input.substr(0, nul);
    const std::string text =
        nul == std::string::npos ? "得分 x2！\nScore: 12345，好。" : input.substr(nul + 1);

    engine::RefPtr<engine::BMFontConfiguration> config =
        engine::BMFontConfiguration::createWithString(font, "fuzz.fnt");
    if (config) {
        for (std::uint32_t cp : {0u, 32u, 65u, 0x4E00u, 0x10FFFFu}) {
            (void)config->getGlyph(cp);
            (void)config->getKerning(cp, 65);
        }
    }

    // A label finds its font by file name, with its pages beside it.
    engine::FileUtils::getInstance()->setAssetRoot(fuzzsupport::tempDir());
    fuzzsupport::writeTempFile("font/fuzz.fnt", font);
    fuzzsupport::writeTempFile("font/fuzz_0.png", fuzzsupport::tinyPng());
    if (engine::RefPtr<engine::LabelBMFont> label = engine::LabelBMFont::create(text, "font/fuzz.fnt")) {
        if (!config) {
            std::abort(); // the label took a font the reader refused
        }
        for (float width : {0.0f, 1.0f, 40.0f, 300.0f}) {
            label->setWidth(width);
            label->setAlignment(width > 100 ? engine::TextAlignment::Right : engine::TextAlignment::Center);
            (void)label->getLineCount();
        }
        label->setString(text + " " + text);
        label->setString("");
    }
    fuzzsupport::resetWorld();
    return 0;
}
