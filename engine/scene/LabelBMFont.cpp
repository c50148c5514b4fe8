// LabelBMFont — line breaking (spaces, CJK) and the placement of glyph sprites.
#include "engine/scene/LabelBMFont.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/resources/TextureCache.h"

namespace engine {
namespace {
// CJK text has no spaces: a line may break before any of its characters.
bool breaksAnywhere(std::uint32_t cp) {
    // One threshold decides, so Hangul, full-width forms and emoji count as well. The marks
    // U+2019, U+201D and U+2026 lie below it and are read as parts of words.
    return cp >= 0x2E80;
}

// Punctuation that must not start a line; it stays on the line before even if that overflows a little.
bool isClosingPunctuation(std::uint32_t cp) {
    switch (cp) {
    case 0x3001: // 、
    case 0x3002: // 。
    case 0xFF0C: // ，
    case 0xFF01: // ！
    case 0xFF1F: // ？
    case 0xFF1B: // ；
    case 0xFF1A: // ：
    case 0xFF09: // ）
    case 0x300D: // 」
    case 0x300F: // 』
    case 0x201D: // ”
    case 0x2019: // ’
    case 0x2026: // …
        return true;
    default:
        return false;
    }
}
} // namespace

RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                        TextAlignment alignment, Vec2 imageOffset) {
    RefPtr<LabelBMFont> l(new LabelBMFont());
    if (!l->initWithString(text, fntFile, width, alignment, imageOffset)) {
        return nullptr;
    }
    return l;
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment, Vec2 imageOffset) {
    if (!init()) {
        return false;
    }
    _config = BMFontConfiguration::create(fntFile);
    if (!_config) {
        return false;
    }
    for (const std::string& page : _config->getPages()) {
        Texture* tex = page.empty() ? nullptr : TextureCache::getInstance()->addImage(page);
        if (!page.empty() && !tex) {
            ELOG_ERROR("LabelBMFont: %s: page %s is missing", fntFile.c_str(), page.c_str());
        } else if (tex) {
            tex->setDensity(_config->getScale()); // its glyphs' baked density (see Texture::setDensity)
        }
        // A missing or unnamed page still takes a slot, as a null texture, so that a glyph's page
        // number stays a valid index here. updateLabel skips glyphs whose slot is null.
        _pageTextures.emplace_back(tex);
    }
    _width = width > 0 ? width : 0;
    _alignment = alignment;
    _imageOffset = imageOffset;
    _text = text;
    updateLabel();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == _text) {
        return;
    }
    _text = text;
    updateLabel();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
    if (alignment != _alignment) {
        _alignment = alignment;
        updateLabel();
    }
}

void LabelBMFont::setWidth(float width) {
    // Negative widths become 0 before the comparison, so going from 0 to -5 changes nothing and
    // costs no layout.
    width = width > 0 ? width : 0;
    if (width != _width) {
        _width = width;
        updateLabel();
    }
}

void LabelBMFont::setColor(Color3B c) {
    Node::setColor(c);
    // Only sprites that exist now are tinted here; updateLabel gives _color to those it makes or
    // reuses later.
    for (auto& g : _glyphs) {
        g->setColor(c);
    }
}

void LabelBMFont::setOpacity(std::uint8_t o) {
    Node::setOpacity(o);
    for (auto& g : _glyphs) {
        g->setOpacity(o);
    }
}

// Gives the pen step for cp in design units, kerned against prev, where 0 means no neighbour. With
// xadvance 20, kerning -2 and scale 2 the step is 9. A character the font lacks takes no room.
float LabelBMFont::advanceOf(std::uint32_t cp, std::uint32_t prev) const {
    const BMFontConfiguration::Glyph* g = _config->getGlyph(cp);
    if (!g) {
        return 0;
    }
    int kern = prev ? _config->getKerning(prev, cp) : 0;
    return static_cast<float>(g->xadvance + kern) / _config->getScale();
}

// Fills lines greedily, unit by unit, keeping the open line in cur and its width in curW. Even
// empty text yields one line, and two line feeds in a row leave an empty line between them.
std::vector<std::vector<std::uint32_t>>
LabelBMFont::breakLines(const std::vector<std::uint32_t>& text) const {
    std::vector<std::vector<std::uint32_t>> lines;
    std::vector<std::uint32_t> cur;
    float curW = 0;
    bool wrapped = false;
    auto newLine = [&](bool byWrap) {
        // Spaces before a wrap are dropped so they don't widen the line and shift it when centred
        // or right-aligned. Before a line feed they stay.
        if (byWrap) {
            while (!cur.empty() && cur.back() == ' ') {
                cur.pop_back();
            }
        }
        lines.push_back(std::move(cur));
        // A moved-from vector has no guaranteed content, so it is cleared before reuse.
        cur.clear();
        curW = 0;
        wrapped = byWrap;
    };
    auto append = [&](std::uint32_t cp) {
        curW += advanceOf(cp, cur.empty() ? 0 : cur.back());
        cur.push_back(cp);
    };

    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = text[i];
        if (cp == '\n') {
            newLine(false);
            ++i;
            continue;
        }
        // Skipping the carriage return makes a CR LF pair count as one line break.
        if (cp == '\r') {
            ++i;
            continue;
        }
        // The next unit: a run of spaces, one CJK character, or a word.
        std::size_t j = i + 1;
        bool space = cp == ' ';
        if (space) {
            while (j < text.size() && text[j] == ' ') {
                ++j;
            }
        } else if (!breaksAnywhere(cp)) {
            while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '\r' &&
                   !breaksAnywhere(text[j])) {
                ++j;
            }
        }
        if (_width <= 0) {
            for (std::size_t k = i; k < j; ++k) {
                append(text[k]);
            }
            i = j;
            continue;
        }
        if (space) {
            // Spaces that a wrap put at the start of a line vanish.
            if (!(cur.empty() && wrapped)) {
                for (std::size_t k = i; k < j; ++k) {
                    append(text[k]);
                }
            }
            i = j;
            continue;
        }
        float unitW = 0;
        for (std::size_t k = i; k < j; ++k) {
            // The first character is kerned against the end of the open line, the others against
            // their neighbour within the unit.
            unitW += advanceOf(text[k], k == i ? (cur.empty() ? 0 : cur.back()) : text[k - 1]);
        }
        bool keepWithPrevious = j == i + 1 && isClosingPunctuation(cp);
        // With _width 100 and curW 80, a unit of 30 wraps because 110 is too wide, while a unit of
        // 20 fits exactly and stays. An empty line never wraps, so no blank line appears before a
        // wide word.
        if (!cur.empty() && curW + unitW > _width && !keepWithPrevious) {
            newLine(true);
        }
        for (std::size_t k = i; k < j; ++k) {
            // A word wider than the whole line breaks between its letters.
            float w = advanceOf(text[k], cur.empty() ? 0 : cur.back());
            // With _width 50, four letters of 20 make a unit of 80: two fit, the third would reach
            // 60, so the word splits two and two. Requiring a non-empty line gives each line at
            // least one character, even if that alone is too wide.
            if (!cur.empty() && curW + w > _width && unitW > _width && !keepWithPrevious) {
                newLine(true);
            }
            append(text[k]);
        }
        i = j;
    }
    lines.push_back(std::move(cur));
    return lines;
}

// Works in two passes, because alignment needs the widest line first. The first pass places glyphs
// from a left edge of 0 and measures each line; the second shifts them and assigns sprites,
// reusing those from the last layout.
void LabelBMFont::updateLabel() {
    const float scale = _config->getScale();
    std::vector<std::uint32_t> cps = decodeUtf8(_text);
    std::vector<std::vector<std::uint32_t>> lines = breakLines(cps);
    // breakLines returns one empty line for empty text; dropping it makes the line count and the
    // height 0.
    if (cps.empty()) {
        lines.clear();
    }
    _lineCount = lines.size();

    float lineHeight = static_cast<float>(_config->getLineHeight()) / scale;

    struct Placed {
        std::uint32_t cp;
        const BMFontConfiguration::Glyph* g;
        float left;
        std::size_t line;
    };
    std::vector<Placed> placed;
    std::vector<float> lineWidths(lines.size(), 0);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float pen = 0;
        std::uint32_t prev = 0;
        for (std::uint32_t cp : lines[li]) {
            const BMFontConfiguration::Glyph* g = _config->getGlyph(cp);
            if (!g || g->page >= static_cast<int>(_pageTextures.size()) || !_pageTextures[g->page]) {
                if (!_warnedMissing) {
                    _warnedMissing = true;
                    ELOG_WARN("LabelBMFont: %s has no glyph U+%04X (in \"%s\")", _config->getFile().c_str(),
                              cp, _text.c_str());
                }
                // A skipped character leaves pen and prev alone, so the glyphs on both sides are
                // set and kerned as neighbours. The warning is logged once per label, not for each
                // character.
                continue;
            }
            if (prev) {
                pen += static_cast<float>(_config->getKerning(prev, cp)) / scale;
            }
            // xoffset moves only this glyph's picture; the pen advances by xadvance alone.
            placed.push_back({cp, g, pen + static_cast<float>(g->xoffset) / scale, li});
            pen += static_cast<float>(g->xadvance) / scale;
            prev = cp;
        }
        lineWidths[li] = pen;
    }
    float blockW = 0;
    for (float w : lineWidths) {
        blockW = std::max(blockW, w);
    }
    float blockH = lineHeight * static_cast<float>(lines.size());
    setContentSize(Size(blockW, blockH));

    // The factor is the share of a line's spare room put on its left. In a block 100 wide, a line
    // of 60 shifts by 0, 20 or 40 for left, centre or right.
    const float align = _alignment == TextAlignment::Center  ? 0.5f
                        : _alignment == TextAlignment::Right ? 1.0f
                                                             : 0;
    std::size_t n = 0;
    for (const Placed& p : placed) {
        const BMFontConfiguration::Glyph& g = *p.g;
        Rect rect(static_cast<float>(g.x) + _imageOffset.x, static_cast<float>(g.y) + _imageOffset.y,
                  static_cast<float>(g.width), static_cast<float>(g.height));
        RefPtr<SpriteFrame> frame = SpriteFrame::create(_pageTextures[g.page], rect, scale);
        if (!frame) {
            continue;
        }
        RefPtr<Sprite> sprite;
        if (n < _glyphs.size()) {
            sprite = _glyphs[n];
            sprite->setDisplayFrame(frame);
        } else {
            sprite = Sprite::createWithSpriteFrame(frame);
            addChild(sprite);
            _glyphs.push_back(sprite);
        }
        ++n;
        Size sz = frame->getOriginalSize();
        float shift = (blockW - lineWidths[p.line]) * align;
        float top = blockH - lineHeight * static_cast<float>(p.line) - static_cast<float>(g.yoffset) / scale;
        sprite->setPosition(p.left + shift + sz.width / 2, top - sz.height / 2);
        sprite->setVisible(true);
        sprite->setColor(_color);
        sprite->setOpacity(_opacity);
    }
    // Shorter text leaves sprites over. They are detached from the parent before resize drops the
    // label's own references, otherwise old glyphs would stay among the children.
    for (std::size_t k = n; k < _glyphs.size(); ++k) {
        _glyphs[k]->removeFromParent();
    }
    _glyphs.resize(n);
}

} // namespace engine
