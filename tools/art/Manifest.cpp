/*
 * Turns the manifest text into a list of atlases and finds which of them share a picture. Each
 * line is cut into tokens, and its first word decides how the rest is read: an atlas line opens a
 * new entry, and later font, frame and seq lines add to the newest one, so their order matters.
 * Reading stops at the first bad line with its path and number. Parameter values stay as text
 * until a caller reads them as strings or numbers.
 */
#include "Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace art {

// The fallback covers a missing key only; a key written with an empty value returns that empty
// string, unlike num().
std::string Params::str(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

double Params::num(const std::string& key, double fallback) const {
    auto it = _values.find(key);
    if (it == _values.end() || it->second.empty()) {
        return fallback;
    }
    // Reads the leading number, so "12px" gives 12; text that starts with no number gives 0, not
    // the fallback.
    return std::strtod(it->second.c_str(), nullptr);
}

namespace {

// Splits a line at blanks; "double quotes" keep blanks inside a value and \n becomes a line feed.
std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // `any` records that a quote was seen, so "" still yields an empty token, though `cur` has no
    // characters.
    bool quoted = false, any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
            // Applies inside and outside quotes; a backslash before another character is kept as
            // written.
            cur += '\n';
            ++i;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any || !cur.empty()) {
                out.push_back(cur);
            }
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (any || !cur.empty()) {
        out.push_back(cur);
    }
    return out;
}

// `first` is the index of WIDTH, which lets frame lines (2) and seq lines (3) share this reader.
// On failure `why` is set and `f` may be partly filled.
bool readFrame(const std::vector<std::string>& tok, size_t first, FrameSpec& f, std::string& why) {
    if (tok.size() < first + 3) {
        why = "expected WIDTH HEIGHT RECIPE";
        return false;
    }
    f.width = std::strtod(tok[first].c_str(), nullptr);
    f.height = std::strtod(tok[first + 1].c_str(), nullptr);
    f.recipe = tok[first + 2];
    if (f.width <= 0 || f.height <= 0 || f.width > 2048 || f.height > 2048) {
        why = "frame size out of range";
        return false;
    }
    for (size_t i = first + 3; i < tok.size(); ++i) {
        auto eq = tok[i].find('=');
        if (eq == std::string::npos) {
            why = "parameter without '=': " + tok[i];
            return false;
        }
        // Splits at the first '=', so "a=b=c" stores "b=c" under "a"; a repeated key keeps its
        // last value.
        f.params.set(tok[i].substr(0, eq), tok[i].substr(eq + 1));
    }
    return true;
}

} // namespace

// A line that was accepted ends in `continue`; reaching the bottom of the loop means `why` holds
// an error. Entries are appended, and those read before a bad line remain in `atlases`.
bool parseManifest(const std::string& path, std::vector<AtlasSpec>& atlases, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    std::set<std::string> names;
    while (std::getline(in, line)) {
        ++lineNo;
        auto tok = tokenize(line);
        if (tok.empty() || tok[0][0] == '#') {
            continue;
        }
        std::string why;
        if (tok[0] == "atlas" && (tok.size() == 2 || (tok.size() == 3 && tok[2].rfind("texture=", 0) == 0))) {
            AtlasSpec atlas{tok[1], {}, tok.size() == 3 ? tok[2].substr(8) : std::string(), {}};
            // A shared picture must belong to an atlas above that has a picture of its own.
            bool ownerKnown = atlas.texture.empty();
            // Sharing is one level deep: if B uses A's picture, C may name A but not B.
            // textureGroup() relies on this.
            for (const AtlasSpec& a : atlases) {
                ownerKnown = ownerKnown || (a.name == atlas.texture && a.texture.empty());
            }
            if (!ownerKnown) {
                error = path + ":" + std::to_string(lineNo) + ": texture " + atlas.texture +
                        " is not an atlas above with a picture of its own";
                return false;
            }
            atlases.push_back(atlas);
            // Frame names need to be unique only within their own atlas entry.
            names.clear();
            continue;
        }
        if (atlases.empty()) {
            why = "frame before the first atlas line";
        } else if (tok[0] == "font" && tok.size() == 2) {
            atlases.back().fonts.push_back(tok[1]);
            continue;
        } else if (tok[0] == "frame" && tok.size() >= 2) {
            FrameSpec f;
            f.name = tok[1];
            f.line = lineNo;
            if (readFrame(tok, 2, f, why)) {
                if (!names.insert(f.name).second) {
                    why = "duplicate frame " + f.name;
                } else {
                    atlases.back().frames.push_back(f);
                    continue;
                }
            }
        } else if (tok[0] == "seq" && tok.size() >= 3) {
            // seq PREFIX COUNT W H RECIPE ...: frames PREFIX_01 .. PREFIX_COUNT with i (1-based) and n.
            int count = std::atoi(tok[2].c_str());
            FrameSpec base;
            // Text that is no number becomes 0 and is refused here; the upper limit keeps suffixes
            // at two digits.
            if (count < 1 || count > 99) {
                why = "sequence count out of range";
            } else if (readFrame(tok, 3, base, why)) {
                bool ok = true;
                for (int i = 1; i <= count && ok; ++i) {
                    // Each frame starts from a fresh copy of the shared settings. "seq spark 3
                    // ..." gives spark_01 to spark_03 with i = 1, 2, 3 and n = 3, replacing any i
                    // or n written on the line.
                    FrameSpec f = base;
                    char suffix[16];
                    std::snprintf(suffix, sizeof suffix, "_%.2d", i);
                    f.name = tok[1] + suffix;
                    f.line = lineNo;
                    f.params.set("i", std::to_string(i));
                    f.params.set("n", std::to_string(count));
                    if (!names.insert(f.name).second) {
                        why = "duplicate frame " + f.name;
                        ok = false;
                    } else {
                        atlases.back().frames.push_back(f);
                    }
                }
                if (ok) {
                    continue;
                }
            }
        } else {
            why = "unknown line";
        }
        error = path + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    }
    return true;
}

// Sharers keep their manifest order behind the owner. The pointers refer into `atlases`, so that
// vector must outlive the result and not grow meanwhile.
std::vector<const AtlasSpec*> textureGroup(const std::vector<AtlasSpec>& atlases, const std::string& owner) {
    std::vector<const AtlasSpec*> group;
    for (const AtlasSpec& a : atlases) {
        if (a.name == owner && a.texture.empty()) {
            group.insert(group.begin(), &a);
        } else if (a.texture == owner) {
            group.push_back(&a);
        }
    }
    return group;
}

} // namespace art
