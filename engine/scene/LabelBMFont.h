// LabelBMFont — text drawn with a bitmap font: one child sprite per glyph, laid out in lines.
#pragma once

#include "engine/resources/BMFontConfiguration.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <string>
#include <vector>

namespace engine {

enum class TextAlignment { Left, Center, Right };

class LabelBMFont : public Node {
public:
    // text: UTF-8; a line feed starts a new line. width (design units): lines wrap at spaces, or between
    // any two CJK characters, to stay within it; 0 never wraps. imageOffset: pixels added to every
    // glyph's place in its page (a font drawn inside a larger picture).
    static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile, float width = 0,
                                      TextAlignment alignment = TextAlignment::Left,
                                      Vec2 imageOffset = Vec2());
    bool initWithString(const std::string& text, const std::string& fntFile, float width,
                        TextAlignment alignment, Vec2 imageOffset);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setAlignment(TextAlignment alignment);
    TextAlignment getAlignment() const { return _alignment; }
    void setWidth(float width);
    float getWidth() const { return _width; }
    // The tint and opacity go to every glyph sprite.
    void setColor(Color3B c) override;
    void setOpacity(std::uint8_t o) override;

    BMFontConfiguration* getConfiguration() const { return _config.get(); }
    // The glyph sprites in text order (also among the children).
    const std::vector<RefPtr<Sprite>>& getGlyphSprites() const { return _glyphs; }
    // Lines after wrapping, as laid out by the last update.
    std::size_t getLineCount() const { return _lineCount; }

    LabelBMFont() { _anchorPoint = Vec2(0.5f, 0.5f); }

private:
    void updateLabel();
    std::vector<std::vector<std::uint32_t>> breakLines(const std::vector<std::uint32_t>& text) const;
    float advanceOf(std::uint32_t cp, std::uint32_t prev) const;

    RefPtr<BMFontConfiguration> _config;
    std::vector<RefPtr<Texture>> _pageTextures;
    std::string _text;
    float _width = 0;
    TextAlignment _alignment = TextAlignment::Left;
    Vec2 _imageOffset;
    std::vector<RefPtr<Sprite>> _glyphs;
    std::size_t _lineCount = 0;
    bool _warnedMissing = false;
};

} // namespace engine
