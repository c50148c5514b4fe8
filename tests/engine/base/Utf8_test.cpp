// UTF-8 to and from UTF-16 (what Java strings hold): characters beyond the Basic Multilingual Plane
// become one 4-byte sequence, never two 3-byte halves, and broken input never yields broken output.
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, Utf16AndUtf8RoundTrip) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"QuestMode1-1$$", "QuestMode1-1$$"},
        {u"泡泡猪乐园", "泡泡猪乐园"},
        {u"🐷", "\xF0\x9F\x90\xB7"},                // U+1F437 from the pair D83D DC37
        {u"a🐷b\U0010FFFF", "a🐷b\xF4\x8F\xBF\xBF"}, // the last code point there is
        {std::u16string(1, u'\0') + u"x", std::string(1, '\0') + "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::utf16ToUtf8(c.utf16.data(), c.utf16.size()), c.utf8) << c.utf8;
        EXPECT_EQ(engine::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    }
}

TEST(Utf8, BrokenInputGivesValidOutput) {
    // Half a surrogate pair, either half, anywhere, is no character: it becomes U+FFFD.
    const char16_t lone[] = {u'a', 0xD83D, u'b', 0xDC37, 0xD83D};
    EXPECT_EQ(engine::utf16ToUtf8(lone, 5), "a\uFFFDb\uFFFD\uFFFD");
    // Broken UTF-8 bytes are dropped: a surrogate written out in 3 bytes (what modified UTF-8 makes of an
    // emoji), an overlong '/', a cut-off sequence, a stray continuation byte.
    EXPECT_EQ(engine::utf8ToUtf16("x\xED\xA0\xBD\xED\xB0\xB7y"), u"xy");
    EXPECT_EQ(engine::utf8ToUtf16("\xC0\xAF"
                                  "a\x80"
                                  "b\xE6\xB3"),
              u"ab");
    std::string out;
    engine::appendUtf8(0x110000, out);
    EXPECT_EQ(out, "\uFFFD");
}
