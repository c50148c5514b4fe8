// Utf8 — UTF-8 text to code points and back, and to and from the UTF-16 that Java strings hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The code points of UTF-8 text; malformed bytes (overlong forms, surrogates, truncated sequences) are
// dropped.
std::vector<std::uint32_t> decodeUtf8(std::string_view s);
// Appends one code point as UTF-8; a value beyond U+10FFFF or a surrogate appends U+FFFD.
void appendUtf8(std::uint32_t cp, std::string& out);

// UTF-16 to UTF-8: a pair of surrogates becomes one 4-byte character; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const char16_t* s, std::size_t length);
// UTF-8 to UTF-16: characters beyond the Basic Multilingual Plane become surrogate pairs.
std::u16string utf8ToUtf16(std::string_view s);

} // namespace engine
