// Property lists: values of every kind, and files with bad or missing entries read without a crash.
#include "engine/resources/Plist.h"

#include "engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using renderfixtures::LogCapture;

namespace {

// Parses small property lists from memory and from files and checks what the typed getters return
// for them. wrap puts a body inside the XML header and the plist element, so a case spells out
// only the value it is about. Cases in memory go through Plist::parse with a label, files through
// Plist::load from a temporary directory. A damaged entry must cost only itself, while an
// unreadable file must give a none value; both must leave a log line.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

TEST(Plist, ReadsTheValueKindsAndConvertsLeniently) {
    Plist p = Plist::parse(wrap("<dict><key>i</key><integer>42</integer><key>r</key><real>2.5</real>"
                                "<key>s</key><string>{1,2}</string><key>n</key><string>7</string>"
                                "<key>t</key><true/><key>f</key><false/>"
                                "<key>a</key><array><integer>1</integer><string>x</string></array>"
                                "<key>d</key><dict><key>k</key><real>-1</real></dict></dict>"),
                           "kinds");
    ASSERT_TRUE(p.isDict());
    EXPECT_EQ(p.getInt("i"), 42);
    EXPECT_DOUBLE_EQ(p.getReal("i"), 42);
    EXPECT_DOUBLE_EQ(p.getReal("r"), 2.5);
    EXPECT_EQ(p.getString("s"), "{1,2}");
    // The getters convert from the stored kind: the string "7" reads as 7, just as the integer 42
    // reads as a real above.
    EXPECT_EQ(p.getInt("n"), 7);
    EXPECT_TRUE(p.getBool("t"));
    // The default is true here, so a false result can only come from the stored value and not from
    // the fallback.
    EXPECT_FALSE(p.getBool("f", true));
    ASSERT_TRUE(p.get("a") && p.get("a")->isArray());
    EXPECT_EQ(p.get("a")->items().size(), 2u);
    EXPECT_DOUBLE_EQ(p.get("d")->getReal("k"), -1);
    EXPECT_DOUBLE_EQ(p.getReal("missing", 9), 9);
    EXPECT_EQ(p.getInt("s", 5), 5); // "{1,2}" is no number
}

TEST(Plist, BadEntriesAreLoggedAndSkippedWhileGoodOnesStay) {
    struct Case {
        const char* name;
        std::string body;
        const char* logged;
    };
    // Each body puts one damaged entry before the good key, so a parser that stops at the damage,
    // or pairs keys and values wrongly after it, fails on good. In the first case lost is directly
    // followed by another key, which must not be taken as its value.
    const std::vector<Case> cases = {
        {"key without value", "<dict><key>lost</key><key>good</key><integer>1</integer></dict>",
         "has no value"},
        {"bad integer",
         "<dict><key>bad</key><integer>12abc</integer><key>good</key><integer>1</integer></dict>",
         "bad integer"},
        {"bad real", "<dict><key>bad</key><real>x</real><key>good</key><integer>1</integer></dict>",
         "bad real"},
        {"unknown element", "<dict><key>bad</key><blob/><key>good</key><integer>1</integer></dict>",
         "unknown"},
        {"stray value", "<dict><integer>3</integer><key>good</key><integer>1</integer></dict>", "belongs"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Plist p = Plist::parse(wrap(c.body), c.name);
        ASSERT_TRUE(p.isDict()) << c.name;
        EXPECT_EQ(p.getInt("good"), 1) << c.name;
        // The first and last bodies contain no key named bad, so this check has weight only for
        // the three in between.
        EXPECT_EQ(p.get("bad"), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
}

TEST(Plist, UnreadableFilesGiveNothing) {
    std::string dir = testsupport::makeTempDir("plist_bad");
    renderfixtures::writeText(dir + "/broken.plist", "<plist><dict><key>a</key>");
    std::string deep;
    // All opening tags come first and then as many closing tags, giving 80 arrays nested in each
    // other. The XML is well formed, so only its depth can be objected to.
    for (int i = 0; i < 80; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 80; ++i) {
        deep += "</array>";
    }
    renderfixtures::writeText(dir + "/deep.plist", wrap(deep));
    // Cut-off XML, a file that does not exist and an empty name. The capture is new for each, so
    // one file's message cannot satisfy the check for another.
    for (const std::string& file : {dir + "/broken.plist", dir + "/missing.plist", std::string("")}) {
        LogCapture log;
        EXPECT_TRUE(Plist::load(file).isNone()) << file;
        EXPECT_FALSE(log.lines.empty()) << file;
    }
    LogCapture log;
    // Deeper than any asset, yet within what the XML parser takes: our own limit stops it.
    Plist deepValue = Plist::load(dir + "/deep.plist");
    EXPECT_TRUE(log.contains("nested too deeply"));
}

} // namespace
