// LevelChecker — a designer's review of one level file: everything the game's lenient reader lets pass.
#pragma once

#include <string>
#include <vector>

struct LevelWarning {
    int line = 0; // counted from 1
    std::string message;

    bool operator==(const LevelWarning&) const = default;
};

class LevelChecker {
public:
    // What the game would accept in silence (or mend) in this level text, in line order. Names in
    // NextLevel= are looked up as files in `levelDir` ("" skips that check).
    static std::vector<LevelWarning> check(const std::string& text, const std::string& levelDir);
};
