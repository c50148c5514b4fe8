// GlyphScan — finds every character the game can put on screen: its string literals and level texts
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Utf8.h"

namespace glyphscan {

// Appends the code points of UTF-8 text; a broken sequence is skipped byte by byte, as the labels do.
inline void decodeUtf8(std::string_view s, std::set<char32_t>& out) {
    for (std::uint32_t cp : engine::decodeUtf8(s)) {
        out.insert(static_cast<char32_t>(cp));
    }
}

inline void appendUtf8(char32_t cp, std::string& out) {
    engine::appendUtf8(static_cast<std::uint32_t>(cp), out);
}

namespace detail {

inline int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool isIdent(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Reads an ordinary literal body starting after its opening quote; returns the index after the closing one.
inline size_t readQuoted(std::string_view src, size_t i, char quote, std::string& out) {
    while (i < src.size() && src[i] != quote && src[i] != '\n') {
        if (src[i] != '\\' || i + 1 >= src.size()) {
            out += src[i++];
            continue;
        }
        const char e = src[i + 1];
        i += 2;
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
            int v = e - '0';
            for (int k = 0; k < 2 && i < src.size() && src[i] >= '0' && src[i] <= '7'; ++k)
                v = v * 8 + (src[i++] - '0');
            out += static_cast<char>(v);
            break;
        }
        case 'x': {
            int v = 0;
            while (i < src.size() && hexValue(src[i]) >= 0)
                v = v * 16 + hexValue(src[i++]);
            out += static_cast<char>(v & 0xFF);
            break;
        }
        case 'u':
        case 'U': {
            const int digits = e == 'u' ? 4 : 8;
            char32_t cp = 0;
            for (int k = 0; k < digits && i < src.size() && hexValue(src[i]) >= 0; ++k)
                cp = cp * 16 + static_cast<char32_t>(hexValue(src[i++]));
            appendUtf8(cp, out);
            break;
        }
        default:
            out += e;
            break;
        }
    }
    return i < src.size() ? i + 1 : i;
}

} // namespace detail

// The contents (escapes resolved, as UTF-8 bytes) of every string literal of C++ or Java source text.
// Comments and character literals are passed over, so a quote inside them starts nothing.
inline std::vector<std::string> stringLiterals(std::string_view src) {
    std::vector<std::string> result;
    size_t i = 0;
    while (i < src.size()) {
        const char c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            const size_t end = src.find("*/", i + 2);
            i = end == std::string_view::npos ? src.size() : end + 2;
        } else if (c == '\'') {
            // A quote between two digits is C++'s digit separator, not a character literal.
            if (i > 0 && detail::hexValue(src[i - 1]) >= 0 && i + 1 < src.size() &&
                detail::hexValue(src[i + 1]) >= 0 && (i < 2 || src[i - 2] != 'u')) {
                ++i;
                continue;
            }
            std::string ignored;
            i = detail::readQuoted(src, i + 1, '\'', ignored);
        } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"' &&
                   (i == 0 || !detail::isIdent(src[i - 1]) || src[i - 1] == '8' || src[i - 1] == 'u' ||
                    src[i - 1] == 'U' || src[i - 1] == 'L')) {
            const size_t open = src.find('(', i + 2);
            if (open == std::string_view::npos) {
                i += 2;
                continue;
            }
            const std::string close = ")" + std::string(src.substr(i + 2, open - i - 2)) + "\"";
            const size_t end = src.find(close, open + 1);
            const size_t stop = end == std::string_view::npos ? src.size() : end;
            result.emplace_back(src.substr(open + 1, stop - open - 1));
            i = end == std::string_view::npos ? src.size() : end + close.size();
        } else if (c == '"') {
            std::string body;
            i = detail::readQuoted(src, i + 1, '"', body);
            result.push_back(std::move(body));
        } else {
            ++i;
        }
    }
    return result;
}

// The part of a level file that can reach the screen: every line except the "//" comment lines.
inline std::string levelFileText(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find('\n', i);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(i, end - i);
        if (line.substr(0, 2) != "//") {
            out += line;
            out += '\n';
        }
        i = end + 1;
    }
    return out;
}

// The texts of one file that can reach the screen, in the file's order: the string literals of a source
// file, or the non-comment text of a level file (a name ending in ".txt").
inline std::vector<std::string> shownTexts(std::string_view path, std::string_view content) {
    if (path.size() >= 4 && path.substr(path.size() - 4) == ".txt")
        return {levelFileText(content)};
    return stringLiterals(content);
}

// Whether a code point is a visible character (0x20 and up, not DEL).
inline bool isVisible(char32_t cp) {
    return cp >= 0x20 && cp != 0x7F;
}

// Every visible character of one file (see shownTexts).
inline void collectFromFile(std::string_view path, std::string_view content, std::set<char32_t>& out) {
    for (const std::string& text : shownTexts(path, content)) {
        for (std::uint32_t cp : engine::decodeUtf8(text)) {
            if (isVisible(static_cast<char32_t>(cp)))
                out.insert(static_cast<char32_t>(cp));
        }
    }
}

// Appends to `order` the visible characters of a file's texts not seen before, in the order they first
// appear: the characters of one string end up next to each other.
inline void collectInOrder(std::string_view path, std::string_view content, std::set<char32_t>& seen,
                           std::vector<char32_t>& order) {
    for (const std::string& text : shownTexts(path, content)) {
        for (std::uint32_t cp : engine::decodeUtf8(text)) {
            const auto c = static_cast<char32_t>(cp);
            if (isVisible(c) && seen.insert(c).second)
                order.push_back(c);
        }
    }
}

} // namespace glyphscan
