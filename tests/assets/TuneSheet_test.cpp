// The tune sheet: parts start from the tune's lines or from an earlier part, a part's own lines replace
// what it started from, the form orders them, and a sheet that cannot be played is refused by line.
#include "tools/sound/Tune.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kSheet = "tune t\n"
                           "bpm 120\nlead bell\nbass R . . . R . . .\nkick x...............\n"
                           "part A\nchords C G\nmelody C5 . . . . . . . | G5 . . . . . . .\n"
                           "part B from A\nlead flute\nmelody E5 . . . . . . .\nmelody D5 . . . . . . .\n"
                           "kick ................\n"
                           "part C\nchords F\nmelody A5 . . . - - - -\n"
                           "form A B C B\nend\n";

} // namespace

TEST(TuneSheet, PartsInheritAndTheFormOrdersThem) {
    std::vector<synth::Tune> tunes;
    std::string error;
    ASSERT_TRUE(synth::parseTunes(kSheet, tunes, error)) << error;
    ASSERT_EQ(tunes.size(), 1u);
    const synth::Tune& t = tunes[0];
    std::vector<std::string> order;
    for (const synth::TunePart* p : t.arrangement()) {
        order.push_back(p->name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "B"}));
    EXPECT_EQ(t.bars(), 2 + 2 + 1 + 2);
    const synth::TunePart& b = t.parts[1];
    EXPECT_EQ(b.lead, "flute");
    EXPECT_EQ(b.chords, t.parts[0].chords); // from A
    EXPECT_EQ(b.melody.size(), 16u);        // its own two lines, not added to A's
    EXPECT_EQ(b.melody[0], "E5");
    EXPECT_EQ(b.kick, "................"); // its own
    EXPECT_EQ(t.parts[2].lead, "bell");    // the tune's
    EXPECT_EQ(t.parts[2].kick, "x...............");
    EXPECT_EQ(b.transpose, 0);

    // A part played up a tone is the same part a tone higher: same length, every pitch raised.
    std::vector<synth::Tune> raised;
    const std::string up = std::string(kSheet).replace(std::string(kSheet).find("part B from A\n"), 14,
                                                       "part B from A\ntranspose 2\n");
    ASSERT_TRUE(synth::parseTunes(up, raised, error)) << error;
    EXPECT_EQ(raised[0].parts[1].transpose, 2);
    EXPECT_EQ(raised[0].parts[1].melody, t.parts[1].melody);
    EXPECT_EQ(raised[0].render().frames(), t.render().frames());
    // The loop is exactly its bars long, round from the last part into the first.
    EXPECT_EQ(t.render().frames(), static_cast<int>(t.bars() * t.barSeconds() * synth::kRate + 0.5));
}

TEST(TuneSheet, AnUnplayableSheetIsRefusedByLine) {
    struct Case {
        std::string sheet;
        std::string said;
    } cases[] = {
        {"tune t\npart A\nchords C\nmelody C5 . . . . . . .\nbass R . . . . . . .\nform A Z\nend\n",
         "part Z"},
        {"tune t\npart B from A\nend\n", "no earlier part A"},
        {"tune t\nbass R . . . . . . .\npart A\nchords C\nmelody C5 .\nend\n", "8 melody eighths"},
        {"tune t\nchords C\nmelody C5 . . . . . . .\nbass R . . . . . . .\n", "has no end"},
        {"tune t\nchords C\nmelody C5 . . . . . . .\nbass R . . . . . . .\ntranspose 13\nend\n", "-12 to 12"},
    };
    for (const Case& c : cases) {
        std::vector<synth::Tune> tunes;
        std::string error;
        EXPECT_FALSE(synth::parseTunes(c.sheet, tunes, error)) << c.sheet;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
}
