// ReplayFile — what a replay holds (how the game started, every input stamped with its simulation step, state
// hashes along the way, the result) and its file: one JSON object a line, so a cut-short file keeps its
// whole lines.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One input as it reached the game. Player inputs keep the names of the desktop's input kinds; the bot's own
// moves are "aimAt" (the barrel turned toward x, y) and "command" (menu command n to the game screen).
struct ReplayEvent {
    long step = 0; // simulation steps completed when it reached the game
    std::string kind;
    int id = 0;
    float x = 0, y = 0;
    float value = 0;
    int command = 0;

    bool operator==(const ReplayEvent&) const = default;
};

// How the game ended (or stood when the recording stopped).
struct ReplayResult {
    std::string result; // "win", "lose", or "unfinished"
    int score = 0;
    int stars = 0;
    int shots = 0;
    std::string gridHash;

    bool operator==(const ReplayResult&) const = default;
};

struct ReplayHeader {
    std::string build;     // the game's build version: another build is refused
    std::string level;     // --level's value ("" when the run began at the menu or with a level file)
    std::string levelFile; // --level-file's path, or ""
    std::string levelHash; // the content of the level(s) played
    long seed = 0;
    int width = 0, height = 0;   // the frame size, which picks the screen profile
    int hashEvery = 0;           // steps between state hashes
    int day = 0, year = 0;       // the calendar's day of the year and year since 1900 at the start
    std::string bot;             // the bot's skill when the bot played, else ""
    nlohmann::ordered_json save; // the player's progress at the start (a save document), or null
};

class ReplayFile {
public:
    static constexpr int kFormatVersion = 1;
    // A state hash every half second of play: a divergence is named within that many steps.
    static constexpr int kHashEvery = 30;
    // No step of any replay lies past four hours of play; a game in the background takes no steps, so a
    // replay may leave it there for a few seconds' worth of its steps at most; no line nests deeper than
    // the progress in the first one.
    static constexpr long kMaxSteps = 4L * 60 * 60 * 60;
    static constexpr long kMaxBackgroundSteps = 5L * 60;
    static constexpr std::size_t kMaxLineDepth = 8;

    // The running build, as a replay names it.
    static std::string buildVersion();

    // Writing, a line at a time, each flushed as it is written so that a crash leaves every line before it.
    static std::string headerLine(const ReplayHeader& header);
    static std::string eventLine(const ReplayEvent& event);
    static std::string hashLine(long step, const std::string& hash);
    static std::string endLine(long step, const ReplayResult& result, const std::string& hash);

    // Reading: false with `error` for a file that is not a replay this game can read. A file cut short
    // (no end line; a last line cut in the middle) reads, with isComplete() false.
    bool read(const std::string& text, std::string& error);

    const ReplayHeader& getHeader() const { return _header; }
    const std::vector<ReplayEvent>& getEvents() const { return _events; }
    // Step -> the state hash recorded there, in step order.
    const std::vector<std::pair<long, std::string>>& getHashes() const { return _hashes; }
    bool isComplete() const { return _end.has_value(); }
    // The last step the file speaks of: its end, or where it was cut.
    long getLastStep() const { return _lastStep; }
    const std::optional<ReplayResult>& getResult() const { return _end; }
    const std::string& getEndHash() const { return _endHash; }

private:
    bool readLines(const std::string& text, std::string& error);

    ReplayHeader _header;
    std::vector<ReplayEvent> _events;
    std::vector<std::pair<long, std::string>> _hashes;
    std::optional<ReplayResult> _end;
    std::string _endHash;
    long _lastStep = 0;
};

// A 64-bit FNV-1a hash as 16 hex digits.
std::string replayHash(const std::string& bytes);
