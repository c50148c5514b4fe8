// Text rules, random draws and colour mapping that every parser and level relies on.
#include "app/NSNULL.h"
#include "app/Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"

using Strings = std::vector<std::string>;

// Each trimmer strips only its own character and stops at the first other one: " \tx\t " loses its
// outer spaces but keeps the tabs, while the tab trimmer leaves it whole because a space stands
// outside. The space trimmer also changes its argument, so both s and the returned copy are
// checked.
TEST(UtilsText, TrimmingSpacesAndTabs) {
    struct Case {
        std::string in, spaces, tabs;
    } cases[] = {
        {"   ", "", "   "},
        {"\t\t", "\t\t", "\t\t"},
        {"", "", ""},
        {"  a b  ", "a b", "  a b  "},
        {"\ta\t", "\ta\t", "a"},
        {" \tx\t ", "\tx\t", " \tx\t "},
        {"\r a \n", "\r a \n", "\r a \n"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        std::string copy = Utils::stringByTrimmingWhiteSpace(s);
        EXPECT_EQ(s, c.spaces) << "[" << c.in << "]";
        EXPECT_EQ(copy, c.spaces);
        EXPECT_EQ(Utils::stringByTrimmingTab(c.in), c.tabs) << "[" << c.in << "]";
    }
}

// Splitting at a separator keeps empty fields, so n separators give n + 1 parts. Splitting at
// white space drops them, so runs of blanks and blanks at either end add nothing.
TEST(UtilsText, SplittingAtSeparatorsAndWhiteSpace) {
    EXPECT_EQ(Utils::componentsSeparatedByString("", "|"), Strings{""});
    EXPECT_EQ(Utils::componentsSeparatedByString("a||b", "|"), (Strings{"a", "", "b"}));
    EXPECT_EQ(Utils::componentsSeparatedByString("a|", "|"), (Strings{"a", ""}));
    // Matches are taken from the left and do not overlap: two of the three dollar signs split, the
    // third stays at the front of "$y", and the closing pair leaves an empty last part.
    EXPECT_EQ(Utils::componentsSeparatedByString("x$$$y$$", "$$"), (Strings{"x", "$y", ""}));
    EXPECT_EQ(Utils::componentsSeparatedBySpace("  1   2\t3 "), (Strings{"1", "2", "3"}));
    EXPECT_EQ(Utils::componentsSeparatedBySpace(" \t\r\n\v\f"), Strings{});
    EXPECT_EQ(Utils::componentsSeparatedBySpace(""), Strings{});
    // Multi-byte text is never split inside a character.
    EXPECT_EQ(Utils::componentsSeparatedBySpace("泡泡 鼓"), (Strings{"泡泡", "鼓"}));
}

TEST(UtilsText, ReplacingNeverRescansInsertedText) {
    std::string s = "a$$$b";
    EXPECT_EQ(Utils::processTextLineBreak(s), "a\n$b");
    EXPECT_EQ(s, "a\n$b");
    // The replacement contains the text searched for, so a scan that went back over its own output
    // would not end.
    std::string a = "aaa";
    EXPECT_EQ(Utils::stringByReplacingOccurrencesOfString(a, "a", "aa"), "aaaaaa");
    std::string none = "abc";
    EXPECT_EQ(Utils::stringByReplacingOccurrencesOfString(none, "x", "y"), "abc");
}

TEST(UtilsText, PrefixCompareAndNumbers) {
    EXPECT_FALSE(Utils::hasPrefix("Mode", "Mode="));
    EXPECT_TRUE(Utils::hasPrefix("Mode=3", "Mode="));
    EXPECT_TRUE(Utils::hasPrefix("", ""));
    EXPECT_TRUE(Utils::caseInsensitiveStringCompare("NULL", "null"));
    EXPECT_FALSE(Utils::caseInsensitiveStringCompare("nul", "null"));
    EXPECT_FALSE(Utils::caseInsensitiveStringCompare("null ", "null"));
    EXPECT_EQ(Utils::int2str(-7), "-7");
    EXPECT_EQ(Utils::int2str(0), "0");

    // Reading skips leading blanks, takes an optional sign and digits, and stops at the first
    // other character; no digits give 0. Values beyond int stop at its limits. The lower limit is
    // written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {{"  42abc", 42},
                {"-3", -3},
                {"+5", 5},
                {"x1", 0},
                {"", 0},
                {"\t7", 7},
                {"99999999999", 2147483647},
                {"-99999999999", -2147483647 - 1}};
    for (const IntCase& c : ints) {
        EXPECT_EQ(Utils::readInt(c.text), c.value) << c.text;
    }
    EXPECT_FLOAT_EQ(Utils::readFloat(" 0.25x"), 0.25f);
    EXPECT_FLOAT_EQ(Utils::readFloat("abc"), 0.0f);
    EXPECT_FLOAT_EQ(Utils::readFloat("1e999"), 0.0f);
    // Finite as a double but beyond float: it would otherwise come out infinite.
    EXPECT_FLOAT_EQ(Utils::readFloat("1e39"), 0.0f);
    EXPECT_FLOAT_EQ(Utils::readFloat("-1e39"), 0.0f);
    EXPECT_FLOAT_EQ(Utils::readFloat("3e38"), 3e38f);

    engine::Vec2 p = Utils::parseVector("12.5, -3");
    EXPECT_FLOAT_EQ(p.x, 12.5f);
    EXPECT_FLOAT_EQ(p.y, -3.0f);
    p = Utils::parseVector("4,5,6");
    EXPECT_EQ(p, engine::Vec2(4, 5));
    EXPECT_EQ(Utils::parseVector("8"), engine::Vec2(8, 0));
}

// prepareLine returns whether the line is worth parsing and trims it in place. The comment test
// looks at the untrimmed line, so "  // spaced" is kept, and tabs are not trimmed, so a line of
// tabs is kept too.
TEST(UtilsText, LinePreparationAndSplitting) {
    struct Case {
        std::string raw;
        bool keep;
        std::string prepared;
    } cases[] = {
        {"// comment", false, ""},    {"  // spaced", true, "// spaced"},
        {"   ", false, ""},           {"\t\t", true, "\t\t"},
        {" \t ", true, "\t"},         {"\tMode=2", true, "\tMode=2"},
        {" Mode=2 ", true, "Mode=2"},
    };
    for (const Case& c : cases) {
        std::string line = c.raw;
        EXPECT_EQ(Utils::prepareLine(line), c.keep) << "[" << c.raw << "]";
        if (c.keep) {
            EXPECT_EQ(line, c.prepared);
        }
    }
    // The split is at \n alone, so a Windows line end leaves its \r on the text. A blank line in
    // the middle counts, but a final line end does not open another line.
    EXPECT_EQ(Utils::splitLines("a\r\nb"), (Strings{"a\r", "b"}));
    EXPECT_EQ(Utils::splitLines("a\n\nb\n"), (Strings{"a", "", "b"}));
    EXPECT_EQ(Utils::splitLines(""), Strings{});
}

TEST(UtilsRandom, IntRangeStaysInsideAndCoversIt) {
    srand48(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Utils::randomIntInRange(3, 8);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 8);
        seen.insert(v);
        float f = Utils::randomFloatInRange(-1.0f, 2.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LT(f, 2.0f);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Utils::randomIntInRange(4, 4), 4);
}

// Puts the 48-bit generator in the state whose next lrand48() is 2^31 - 1, its largest output.
static void seedForLargestDraw() {
    // Each step of the generator computes next = a * state + c modulo 2^48, and lrand48() returns
    // the top 31 bits of next. To force a draw the step is run backwards, which works because a is
    // odd and so has an inverse.
    const std::uint64_t mask = (1ULL << 48) - 1, a = 0x5DEECE66DULL, c = 0xB;
    std::uint64_t inv = a; // Newton's iteration for the inverse of a modulo 2^48
    // Each round doubles the number of correct low bits. An odd a is its own inverse modulo 8, so
    // the start has 3 right and four rounds reach 48; the rest change nothing. Unsigned
    // wrap-around at 2^64 does no harm, since 2^48 divides it.
    for (int i = 0; i < 6; ++i) {
        inv = (inv * (2 - a * inv)) & mask;
    }
    std::uint64_t next = mask; // top 31 bits all ones
    std::uint64_t state = ((next - c) * inv) & mask;
    unsigned short seed[3] = {static_cast<unsigned short>(state), static_cast<unsigned short>(state >> 16),
                              static_cast<unsigned short>(state >> 32)};
    seed48(seed);
}

TEST(UtilsRandom, LargestDrawNeverReturnsTheUpperBound) {
    seedForLargestDraw();
    // Confirms the computed state before relying on it. This draw moves the generator on, hence
    // the new seeding before each check.
    ASSERT_EQ(lrand48(), 2147483647L);
    // In single precision that draw rounds r up to exactly 1; the bound itself must still not come out.
    seedForLargestDraw();
    EXPECT_EQ(Utils::randomIntInRange(0, 6), 5);
    seedForLargestDraw();
    EXPECT_EQ(Utils::randomIntInRange(10, 11), 10);
}

TEST(UtilsRandom, DrawsMadeWhileUndoneLeaveTheSequenceAsItWas) {
    srand48(11);
    const long first = lrand48();
    const std::vector<long> expected = {lrand48(), lrand48(), lrand48()};
    srand48(11);
    EXPECT_EQ(lrand48(), first);
    {
        // The guard starts in mid-sequence, after one draw, and puts the generator's state back
        // when the block ends, so the 50 draws leave no trace.
        RandomDrawsUndone keep;
        for (int i = 0; i < 50; ++i) {
            Utils::randomIntInRange(0, 100);
        }
    }
    EXPECT_EQ((std::vector<long>{lrand48(), lrand48(), lrand48()}), expected);
}

TEST(UtilsColours, MappingIsIdentityOrAPermutation) {
    srand48(3);
    Utils::setupBubbleMapping(false);
    EXPECT_EQ(Utils::randomMapBubbleType(4), 4);
    std::set<std::vector<int>> orders;
    for (int round = 0; round < 200; ++round) {
        Utils::setupBubbleMapping(true);
        std::vector<int> mapped;
        for (int c = 1; c <= 6; ++c) {
            mapped.push_back(Utils::randomMapBubbleType(c));
        }
        std::vector<int> sorted = mapped;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        for (int other : {0, 7, 101, 999, -1}) {
            ASSERT_EQ(Utils::randomMapBubbleType(other), other);
        }
        orders.insert(mapped);
    }
    EXPECT_GT(orders.size(), 100u); // many different permutations, not a fixed one
    // The mapping outlives the call that set it, so the identity is put back for whatever runs
    // next.
    Utils::setupBubbleMapping(false);
}

TEST(UtilsColours, DrawsOnlyColoursStillInTheGrid) {
    srand48(5);
    // Entry i counts colour i + 1, and the draw returns the index i. Colours present are drawn
    // equally often whatever their counts: weighting 5 against 2 would give index 1 about 0.71 of
    // the draws, far outside the tolerance around 0.5.
    const std::vector<int> stats = {0, 5, 0, 0, 2, 0};
    int counts[6] = {};
    for (int i = 0; i < 4000; ++i) {
        int idx = Utils::randomBubbleFromStats(stats, false);
        ASSERT_TRUE(idx == 1 || idx == 4) << idx;
        ++counts[idx];
    }
    EXPECT_NEAR(counts[1] / 4000.0, 0.5, 0.05);
    std::set<int> any;
    for (int i = 0; i < 500; ++i) {
        any.insert(Utils::randomBubbleFromStats({0, 0, 0, 0, 0, 0}, false));
    }
    EXPECT_EQ(any, (std::set<int>{0, 1, 2, 3, 4, 5}));
    // Short or empty stats never read past their end.
    EXPECT_EQ(Utils::randomBubbleFromStats({0, 3}, false), 1);
    int idx = Utils::randomBubbleFromStats({}, false);
    EXPECT_TRUE(idx >= 0 && idx < 6);
}

TEST(UtilsColours, ValidateReplacesAMissingColourAndLogs) {
    std::vector<std::string> lines;
    int sink = engine::log::addSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
    const std::vector<int> stats = {0, 5, 0, 0, 2, 0};
    // Colours are one-based here: colour 3 is entry 2, whose count is 0, so one of the colours
    // present, 2 or 5 (entries 1 and 4), takes its place.
    int v = Utils::validateBubbleFromStats(3, stats);
    EXPECT_TRUE(v == 2 || v == 5);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("[ValidateBubble], 3 > " + std::to_string(v)), std::string::npos);
    lines.clear();
    EXPECT_EQ(Utils::validateBubbleFromStats(2, stats), 2);
    EXPECT_EQ(Utils::validateBubbleFromStats(101, stats), 101);
    EXPECT_EQ(Utils::validateBubbleFromStats(0, stats), 0);
    EXPECT_TRUE(lines.empty());
    engine::log::removeSink(sink);
}

TEST(NSNULLPlaceholder, OneSharedInstance) {
    EXPECT_EQ(NSNULL::null(), NSNULL::null());
    EXPECT_TRUE(NSNULL::isNull(NSNULL::null()));
    EXPECT_FALSE(NSNULL::isNull(nullptr));
}
