// The replay file: what is written reads back exactly, a file cut short keeps its whole lines, and a damaged
// one is refused naming its line.
#include "host/automation/ReplayFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a replay as text from a fixed header, a table of events, one grid hash and a result, and
// feeds it to ReplayFile::read whole, cut short and damaged. header() and kEvents feed
// wholeReplay(), and both tests draw on them, so the steps, counts and line numbers expected
// further down depend on the values here. An event's position in kEvents matters too, since the
// damaged cases pick events by index.
ReplayHeader header() {
    ReplayHeader h;
    h.build = ReplayFile::buildVersion();
    h.level = "1-3";
    h.levelHash = replayHash("level text");
    h.seed = 42;
    h.width = 480;
    h.height = 800;
    h.hashEvery = ReplayFile::kHashEvery;
    h.day = 100;
    h.year = 126;
    h.save = {{"format", "fizzlark-save"}, {"formatVersion", 1}};
    return h;
}

// The steps must not go down, because the reader refuses an event whose step is lower than the
// preceding one. Values such as 1.0f / 3.0f and 0.1f have no exact binary form, so they come back
// equal only if the text carries enough digits.
const ReplayEvent kEvents[] = {
    {3, "touchBegan", 0, 240.25f, 100.0078125f, 0, 0},
    {3, "touchEnded", 0, 1.0f / 3.0f, 0.1f, 0, 0},
    {40, "aimAt", 0, 239.99998f, 187.5f, 0, 0},
    {40, "command", 0, 0, 0, 0, 202},
    {41, "aim", 0, 0, 0, -0.35f, 0},
    {50, "navigate", 2, 0, 0, 0, 0},
    {51, "page", 0, 0, 0, -1, 0},
    {52, "volume", 0, 0, 0, 1, 0},
    {53, "navigate", 0, 0, 0, 0, 0},
    {61, "back", 0, 0, 0, 0, 0},
};

std::string wholeReplay() {
    std::string text = ReplayFile::headerLine(header());
    for (const ReplayEvent& e : kEvents) {
        text += ReplayFile::eventLine(e);
        // Two events share step 40, so the kind picks the second one and the hash is written once.
        // Its step 41 then stands between the command at 40 and the aim at 41, which keeps the
        // lines in order.
        if (e.step == 40 && e.kind == "command") {
            text += ReplayFile::hashLine(41, "00000000000000aa");
        }
    }
    ReplayResult r{"win", 12000, 2, 9, replayHash("grid")};
    return text + ReplayFile::endLine(61, r, "00000000000000bb");
}

} // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackExactlyFloatsIncluded) {
    ReplayFile f;
    std::string error;
    ASSERT_TRUE(f.read(wholeReplay(), error)) << error;
    const ReplayHeader& h = f.getHeader();
    EXPECT_EQ(h.build, ReplayFile::buildVersion());
    EXPECT_EQ(h.level, "1-3");
    EXPECT_EQ(h.seed, 42);
    EXPECT_EQ(h.width, 480);
    EXPECT_EQ(h.day, 100);
    EXPECT_EQ(h.save["format"], "fizzlark-save");
    ASSERT_EQ(f.getEvents().size(), std::size(kEvents));
    for (std::size_t i = 0; i < std::size(kEvents); ++i) {
        EXPECT_EQ(f.getEvents()[i], kEvents[i]) << i;
    }
    ASSERT_EQ(f.getHashes().size(), 1u);
    EXPECT_EQ(f.getHashes()[0].first, 41);
    EXPECT_TRUE(f.isComplete());
    EXPECT_EQ(f.getLastStep(), 61);
    EXPECT_EQ(f.getResult()->score, 12000);
    EXPECT_EQ(f.getEndHash(), "00000000000000bb");
}

TEST(ReplayFile, AFileCutShortKeepsItsWholeLinesAndADamagedOneIsRefusedByLine) {
    const std::string text = wholeReplay();
    // Cut in the middle of the line of the aimed shot: everything before it reads, nothing proves a result.
    const std::size_t aim = text.find("\"aimAt\"");
    // The cut falls inside the third event's line, so the header, the two touches at step 3 and a
    // fragment remain. The fragment is dropped without an error, which leaves 2 events and a last
    // step of 3.
    ReplayFile cut;
    std::string error;
    ASSERT_TRUE(cut.read(text.substr(0, aim), error)) << error;
    EXPECT_FALSE(cut.isComplete());
    EXPECT_EQ(cut.getEvents().size(), 2u);
    EXPECT_EQ(cut.getLastStep(), 3);

    const struct {
        std::string text;
        const char* part;
    } bad[] = {
        {"", "empty"},
        {"{\"replay\":\"something\"}\n", "not a Fizzlark replay"},
        {"not json at all\n", "not a Fizzlark replay"},
        {"{\"replay\":\"fizzlark-replay\",\"formatVersion\":9}\n", "replay format 9"},
        {"{\"replay\":\"fizzlark-replay\",\"formatVersion\":1,\"seed\":1}\n", "first line"},
        // A damaged line in the middle is no cut: the rest can't be trusted.
        {ReplayFile::headerLine(header()) + "{\"step\":1,\"inp\n" + ReplayFile::eventLine(kEvents[0]),
         "line 2 is damaged"},
        {ReplayFile::headerLine(header()) + ReplayFile::eventLine(kEvents[2]) +
             ReplayFile::eventLine(kEvents[0]),
         "line 3 has no step, or one before"},
        {ReplayFile::headerLine(header()) + "{\"step\":1,\"input\":\"teleport\"}\n", "line 2 holds an input"},
        {ReplayFile::headerLine(header()) + "{\"step\":1,\"input\":\"touchBegan\",\"x\":\"left\"}\n",
         "line 2 holds"},
        {text + ReplayFile::eventLine({70, "back", 0, 0, 0, 0, 0}), "comes after the result"},
    };
    for (const auto& b : bad) {
        ReplayFile f;
        // Cleared so that a message left by the preceding case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(f.read(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.part), std::string::npos) << b.text << " -> " << error;
    }
}
