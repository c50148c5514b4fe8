// Utils — text rules, random draws and the level colour mapping shared by the whole game.
#include "app/Utils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "data/GameData.h"
#include "data/PowerItemInfo.h"
#include "engine/base/Log.h"

// ---- Text -------------------------------------------------------------------------------------

std::string Utils::stringByTrimmingWhiteSpace(std::string& s) {
    size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) {
        s.clear();
        return s;
    }
    size_t end = s.find_last_not_of(' ');
    s = s.substr(begin, end - begin + 1);
    return s;
}

std::string Utils::stringByTrimmingTab(const std::string& s) {
    size_t begin = s.find_first_not_of('\t');
    if (begin == std::string::npos) {
        // Empty or tabs only: handed back as it is, so callers still see the tabs.
        return s;
    }
    size_t end = s.find_last_not_of('\t');
    return s.substr(begin, end - begin + 1);
}

std::vector<std::string> Utils::componentsSeparatedBySpace(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        }
        size_t start = i;
        while (i < n && !std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        }
        if (i > start) {
            words.push_back(s.substr(start, i - start));
        }
    }
    return words;
}

std::vector<std::string> Utils::componentsSeparatedByString(const std::string& s, const std::string& sep) {
    std::vector<std::string> parts;
    if (sep.empty()) {
        parts.push_back(s);
        return parts;
    }
    size_t start = 0;
    while (true) {
        size_t pos = s.find(sep, start);
        if (pos == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, pos - start));
        start = pos + sep.size();
    }
}

engine::Vec2 Utils::parseVector(const std::string& s) {
    std::vector<std::string> parts = componentsSeparatedByString(s, ",");
    float x = readFloat(parts[0]);
    float y = parts.size() > 1 ? readFloat(parts[1]) : 0.0f;
    return {x, y};
}

bool Utils::hasPrefix(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool Utils::caseInsensitiveStringCompare(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // Only ASCII letters fold, so bytes of multi-byte characters compare as they are.
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb) {
            return false;
        }
    }
    return true;
}

std::string Utils::stringByReplacingOccurrencesOfString(std::string& s, const std::string& target,
                                                        const std::string& replacement) {
    if (target.empty()) {
        return s;
    }
    size_t pos = 0;
    while ((pos = s.find(target, pos)) != std::string::npos) {
        s.replace(pos, target.size(), replacement);
        pos += replacement.size();
    }
    return s;
}

std::string Utils::processTextLineBreak(std::string& s) {
    return stringByReplacingOccurrencesOfString(s, "$$", "\n");
}

std::string Utils::int2str(int n) {
    return std::to_string(n);
}

int Utils::readInt(const std::string& s) {
    // strtol instead of atoi: the same digits are taken, but a value beyond int saturates instead of
    // being undefined, so a damaged record can never trip the sanitizers or wrap silently.
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v > 2147483647L) {
        return 2147483647;
    }
    if (v < -2147483647L - 1) {
        return -2147483647 - 1;
    }
    return static_cast<int>(v);
}

float Utils::readFloat(const std::string& s) {
    double v = std::strtod(s.c_str(), nullptr);
    // A number beyond float's range would come out infinite (undefined, strictly); it reads as garbage.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        return 0.0f;
    }
    return static_cast<float>(v);
}

bool Utils::prepareLine(std::string& line) {
    if (hasPrefix(line, "//")) {
        return false;
    }
    stringByTrimmingWhiteSpace(line);
    // Blank means nothing is left once tabs are trimmed too. Tab trimming hands a tabs-only line back
    // whole, so such a line is not blank: it is kept, matches no key and is passed over like any
    // unknown line (inside a group's rows it counts as a row of empty cells).
    return !stringByTrimmingTab(line).empty();
}

std::vector<std::string> Utils::splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t pos = text.find('\n', start);
        if (pos == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return lines;
}

// ---- Random draws -----------------------------------------------------------------------------

RandomDrawsUndone::RandomDrawsUndone() {
    unsigned short scratch[3] = {0, 0, 0};
    // seed48 hands back the state it replaces; the same state is put straight back.
    const unsigned short* current = seed48(scratch);
    std::copy(current, current + 3, _state);
    seed48(_state);
}

RandomDrawsUndone::~RandomDrawsUndone() {
    seed48(_state);
}

int Utils::randomIntInRange(int lo, int hi) {
    if (hi == lo) {
        return lo;
    }
    float r = static_cast<float>(lrand48()) / 2147483648.0f;
    float span = static_cast<float>(hi) - static_cast<float>(lo);
    int v = lo + static_cast<int>(std::floor(r * span));
    // In single precision the largest draws round r up to 1; hi itself must never come out.
    if (hi > lo && v >= hi) {
        v = hi - 1;
    } else if (hi < lo && v <= hi) {
        v = hi + 1;
    }
    return v;
}

float Utils::randomFloatInRange(float lo, float hi) {
    float v = lo + static_cast<float>(drand48()) * (hi - lo);
    if (hi > lo && v >= hi) {
        v = std::nextafter(hi, lo);
    }
    return v;
}

// ---- Level colours ----------------------------------------------------------------------------

namespace {
// The one colour table of the process: index = level colour 1..6, value = colour shown.
int gBubbleMapping[7] = {0, 1, 2, 3, 4, 5, 6};
} // namespace

void Utils::setupBubbleMapping(bool random) {
    for (int c = 1; c <= 6; ++c) {
        gBubbleMapping[c] = c;
    }
    if (!random) {
        return;
    }
    std::vector<int> unused = {1, 2, 3, 4, 5, 6};
    for (int c = 1; c <= 6; ++c) {
        int idx = randomIntInRange(0, static_cast<int>(unused.size()));
        gBubbleMapping[c] = unused[idx];
        unused.erase(unused.begin() + idx);
    }
}

int Utils::randomMapBubbleType(int type) {
    if (type >= 1 && type <= 6) {
        return gBubbleMapping[type];
    }
    return type;
}

int Utils::randomBubbleFromStats(const std::vector<int>& stats, bool weighted) {
    std::vector<int> present;
    int total = 0;
    for (int i = 0; i < 6 && i < static_cast<int>(stats.size()); ++i) {
        if (stats[i] > 0) {
            present.push_back(i);
            total += stats[i];
        }
    }
    if (present.empty()) {
        return randomIntInRange(0, 6);
    }
    if (weighted && total > 0) {
        int pick = randomIntInRange(0, total);
        for (int i : present) {
            pick -= stats[i];
            if (pick < 0) {
                return i;
            }
        }
        return present.back();
    }
    return present[randomIntInRange(0, static_cast<int>(present.size()))];
}

int Utils::validateBubbleFromStats(int type, const std::vector<int>& stats) {
    if (type < 1 || type > 6) {
        return type;
    }
    if (type - 1 < static_cast<int>(stats.size()) && stats[type - 1] > 0) {
        return type;
    }
    int replaced = randomBubbleFromStats(stats, false) + 1;
    ELOG("[ValidateBubble], %d > %d", type, replaced);
    return replaced;
}

// ---- Awards -----------------------------------------------------------------------------------

void Utils::saveAwardItems(const std::vector<std::pair<int, int>>& items) {
    GameData::instance()->saveAwardItems(items);
}

// ---- Host requests ----------------------------------------------------------------------------

void Utils::setPackageName(const std::string& name) {
    ELOG("packageName : %s", name.c_str());
}
