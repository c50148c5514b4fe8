// LevelChecker — walks a level file the way the game's reader does, using the game's own section readers
// for where each section ends, and says what the game would ignore, mend or read differently than written.
// The game's reader stays lenient (a player never sees a broken level refused); this is where a designer
// hears about it.
#include "LevelChecker.h"

#include "app/Utils.h"
#include "data/PowerItemInfo.h"
#include "engine/base/Log.h"
#include "level/BubbleGroupProfile.h"
#include "level/GameLevelProfile.h"
#include "level/GuideProfile.h"
#include "level/LevelDiagnostics.h"
#include "playfield/BubbleType.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

// The keys of each part of a level file, in the order the game's reader tries them.
const std::vector<std::string> kLevelKeys = {"Mode=",
                                             "Target=",
                                             "Level=",
                                             "NextLevel=",
                                             "ScoreScale=",
                                             "PowerScaleStart=",
                                             "PowerScaleSequence=",
                                             "CompleteAwardFirstTime=",
                                             "CompleteAwardRepeat=",
                                             "ShootBubbleCount=",
                                             "ShootBubbleOrder=",
                                             "TotalGroup=",
                                             "GroupID=",
                                             "TotalGuide=",
                                             "GuideDisableOption=",
                                             "GuideID="};
// GroupID= stands in this list and in the level's: there it opens the section, here it is the
// section's first key line, which is checked like the rest.
const std::vector<std::string> kGroupKeys = {"GroupID=",
                                             "GroupRow=",
                                             "GroupCol=",
                                             "GroupAlign=",
                                             "GroupRandomMode=",
                                             "GroupRandomTypeCount=",
                                             "GroupRandomLayoutCoverage=",
                                             "GroupRandomColorMapping=",
                                             "GroupBubbles="};
// GuideContent= comes last in a section, since the lines after it are steps and are not matched
// against these keys.
const std::vector<std::string> kGuideKeys = {
    "GuideID=", "GuideCondition=", "GuideConditionParam=", "GuideResumeAction=", "GuideContent="};

// The play field is eleven cells wide; a wider group hangs off its edges.
constexpr int kPlayFieldCols = 11;
// With fewer bubbles than this in its top row the grid counts as cleared after the next shot.
constexpr int kTopRowHold = 5;
// Bumper places on the field and the bumper kinds (none, normal, double, split).
constexpr int kBumperPlaces = 6;
constexpr int kBumperTypes = 4;
// The guide options a level can switch off.
const std::set<int> kGuideOptions = {1, 2, 3, 5};

// Each key ends in its only '=', so no key can be the beginning of another and the order of the
// list cannot change which one matches. The key comes back without its value; callers cut the
// value out with line.substr(key->size()).
std::optional<std::string> matchKey(const std::string& line, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        if (Utils::hasPrefix(line, k)) {
            return k;
        }
    }
    return std::nullopt;
}

// Looks through all three lists, whatever section the line stands in. unmatched() needs this to
// tell a known key behind a tab from plain unknown text.
std::optional<std::string> anyKey(const std::string& line) {
    for (const auto* keys : {&kLevelKeys, &kGroupKeys, &kGuideKeys}) {
        if (auto k = matchKey(line, *keys)) {
            return k;
        }
    }
    return std::nullopt;
}

// A key spelled with other capitals ("mode=" for "Mode="), which the game does not recognise.
std::optional<std::string> keyInOtherCase(const std::string& line) {
    // Compares just as many characters as the key has, so "mode=2" gives "Mode=". An exact
    // spelling would match too, so this is asked after the exact lists have failed.
    for (const auto* keys : {&kLevelKeys, &kGroupKeys, &kGuideKeys}) {
        for (const std::string& k : *keys) {
            if (line.size() >= k.size() && Utils::caseInsensitiveStringCompare(line.substr(0, k.size()), k)) {
                return k;
            }
        }
    }
    return std::nullopt;
}

// Takes off trailing carriage returns, as lines with CR LF ends may still carry one. Without this
// "12\r" would fail the whole-number test and be shown oddly in messages.
std::string withoutCarriageReturn(std::string s) {
    while (!s.empty() && s.back() == '\r') {
        s.pop_back();
    }
    return s;
}

// Stricter than the game's reading: the whole text must be one decimal number that fits 32 bits.
// Thus "12" and " 12" pass, while "12x", "12 ", an empty text and "3000000000" give nothing.
std::optional<long> wholeNumber(const std::string& text) {
    const std::string s = withoutCarriageReturn(text);
    if (s.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // The 32-bit limits are tested by hand because long is 64 bits wide on some platforms, and
    // callers cast the result to int. The lower limit is written as a subtraction because
    // 2147483648 does not fit a 32-bit long.
    if (*end != '\0' || errno || v > 2147483647L || v < -2147483647L - 1) {
        return std::nullopt;
    }
    return v;
}

// The same rules as wholeNumber() without the 32-bit limits: "0.5" and "1e3" pass, "0.5x" has text
// left over, and "1e999" is out of range and sets errno.
std::optional<double> decimalNumber(const std::string& text) {
    const std::string s = withoutCarriageReturn(text);
    if (s.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || errno) {
        return std::nullopt;
    }
    return v;
}

// The types lie in two separate runs, and numbers between Rainbow and Stone belong to no bubble.
// The marker for a random cell is not considered here; groupRows() lets it through itself.
bool bubbleTypeExists(int t) {
    return (t >= BubbleType::None && t <= BubbleType::Rainbow) ||
           (t >= BubbleType::Stone && t <= BubbleType::ChainThunder);
}

// Puts text from the level file into a message, cut to 40 characters and "..." so that a long row
// or step does not swamp the report.
std::string quoted(const std::string& s) {
    constexpr size_t kShown = 40;
    std::string shown = withoutCarriageReturn(s);
    if (shown.size() > kShown) {
        shown = shown.substr(0, kShown) + "...";
    }
    return "'" + shown + "'";
}

// Holds the state of one pass over one file. Warnings, seen keys and the shot count pile up as the
// lines are walked, so an object serves for a single run().
class Review {
public:
    // The text is held by reference and must outlive this object; the lines are a copy of their
    // own. An empty levelDir turns off the search for next levels.
    Review(const std::string& text, std::string levelDir)
        : _text(text), _lines(Utils::splitLines(text)), _levelDir(std::move(levelDir)) {}

    std::vector<LevelWarning> run();

private:
    // Takes an index into _lines, counted from 0, and stores the line number a designer sees,
    // counted from 1. Code that already has a line number must write to _out directly.
    void warn(int index, const std::string& message) { _out.push_back({index + 1, message}); }
    // A whole number, or a warning saying how the game reads what is there instead.
    std::optional<long> number(int index, const std::string& what, const std::string& text);
    // The counterpart of number() for values that may have a fraction.
    std::optional<double> decimal(int index, const std::string& what, const std::string& text);
    // A line that matches none of `keys`: a key behind a tab, a key of another part, or unknown.
    void unmatched(int index, const std::string& line, const char* where);
    // `effect` ends the message and says what the game does with the second value, which differs
    // from key to key.
    void repeated(std::map<std::string, int>& seen, int index, const std::string& key, const char* effect);

    // Walks a section's key lines from its first (index) to `end` or to the line of `lastKey`, saying what
    // is unknown or repeated and handing each key line to `onKey`; returns the index of the `lastKey` line,
    // or -1 when the section has none.
    int sectionKeys(int index, int end, const std::vector<std::string>& keys, const char* where,
                    const std::string& lastKey, std::map<std::string, int>& seen,
                    const std::function<void(int, const std::string&, const std::string&)>& onKey);
    void levelKey(int index, const std::string& key, const std::string& value);
    // Fields of the form "key=value" separated by '|'. `bumperPlaces` adds the range tests for
    // places and kinds.
    void pairs(int index, const std::string& key, const std::string& value, bool bumperPlaces);
    void shotOrder(int index, const std::string& value);
    // Returns how many lines the section takes, its opening line included, so that run() can step
    // over it. guide() does the same.
    int group(int index);
    void groupKey(int index, const std::string& key, const std::string& value);
    // `index` is the section's opening line, used for warnings about the group as a whole; rows
    // run from `first` up to but not including `end`.
    void groupRows(int index, int first, int end, const BubbleGroupProfile& group);
    int guide(int index);
    void guideKey(int index, const std::string& key, const std::string& value);
    void guideConditions(int index, const GuideProfile& guide, bool paramGiven);
    void wholeFile();
    void parserDiagnostics(const std::vector<LevelDiagnostics::Entry>& entries);

    const std::string& _text;
    std::vector<std::string> _lines;
    std::string _levelDir;
    std::vector<LevelWarning> _out;
    std::map<std::string, int> _levelSeen; // key -> index of its first line
    // Sum of the positive shot counts met so far. It depends on line order: shotOrder() sees just
    // the counts written above it.
    long _shots = 0;
    int _guides = 0;
    // Index of the latest TotalGroup= line, or -1 without one; warnings that have no line of their
    // own are placed there.
    int _totalGroupLine = -1;
    // The first member is an index from 0, as warn() expects. The options wait here because a
    // guide section may still follow further down.
    std::vector<std::pair<int, std::vector<long>>> _guideOptions; // (line, options)
    std::vector<std::pair<int, std::string>> _nextLevels;
};

// An empty result means the warning has been given, so callers test the range only when they got a
// value and one mistake does not draw two messages.
std::optional<long> Review::number(int index, const std::string& what, const std::string& text) {
    if (auto v = wholeNumber(text)) {
        return v;
    }
    warn(index, what + " " + quoted(text) + " is not a whole number; the game reads it as " +
                    std::to_string(Utils::readInt(text)));
    return std::nullopt;
}

std::optional<double> Review::decimal(int index, const std::string& what, const std::string& text) {
    if (auto v = decimalNumber(text)) {
        return v;
    }
    char shown[32];
    // %g keeps to six significant digits, so the text fits the buffer with room to spare.
    std::snprintf(shown, sizeof shown, "%g", static_cast<double>(Utils::readFloat(text)));
    warn(index, what + " " + quoted(text) + " is not a number; the game reads it as " + shown);
    return std::nullopt;
}

// The tests go from the most certain reason to the least, and the first that fits gives the one
// warning for this line. A GuideID= inside a group, for example, is no group key and ends up as a
// guide key outside a guide section.
void Review::unmatched(int index, const std::string& line, const char* where) {
    std::string bare = line;
    // When nothing but blanks and tabs is found the search gives npos, and erasing that many
    // characters leaves an empty string.
    bare.erase(0, bare.find_first_not_of(" \t"));
    if (bare.empty()) {
        warn(index, "a line of tabs only is not blank to the game: it is read as a line of its own");
        return;
    }
    if (bare != line) {
        // Text behind a tab that is no known key falls through to the tests below and is reported
        // there.
        if (auto k = anyKey(bare)) {
            warn(index, "key " + *k + " is hidden behind a tab; the game ignores this line");
            return;
        }
    }
    if (Utils::hasPrefix(line, "GroupID=")) {
        // Only the level's own lines open a group; inside a guide the line is passed over.
        warn(index, "GroupID= inside a guide section is ignored: that group is never built");
    } else if (auto k = matchKey(line, kGroupKeys)) {
        warn(index, *k + " outside a group section is ignored");
    } else if (auto k2 = matchKey(line, kGuideKeys)) {
        warn(index, *k2 + " outside a guide section is ignored");
    } else if (auto k3 = matchKey(line, kLevelKeys)) {
        warn(index, "level key " + *k3 + " inside a " + where + " section is ignored");
    } else if (auto k4 = keyInOtherCase(line)) {
        // Shows the key as it was typed beside the right spelling: 'mode=' next to Mode=.
        warn(index, "unknown key " + quoted(line.substr(0, k4->size())) +
                        " (keys are case-sensitive: " + *k4 + "); the game ignores this line");
    } else if (Utils::hasPrefix(line, "//")) {
        warn(index, "a comment must start at the very beginning of the line; the game ignores this line");
    } else {
        // With an '=' just the part up to it is shown, so "Foo=7" is reported as 'Foo='; without
        // one the line itself is quoted.
        const size_t eq = line.find('=');
        warn(index, "unknown key " + quoted(eq == std::string::npos ? line : line.substr(0, eq + 1)) +
                        "; the game ignores this line");
    }
}

void Review::repeated(std::map<std::string, int>& seen, int index, const std::string& key,
                      const char* effect) {
    // emplace() leaves an existing entry alone, so a third use of a key still points to the first
    // line and not to the second.
    auto [it, fresh] = seen.emplace(key, index);
    if (!fresh) {
        warn(index,
             "repeated key " + key + " (first on line " + std::to_string(it->second + 1) + ") " + effect);
    }
}

std::vector<LevelWarning> Review::run() {
    // The game's reader runs first, so that its own warnings (sections without room, bad sizes, what it
    // mends) come out here with their lines.
    std::vector<LevelDiagnostics::Entry> parsed;
    // A stricter log level would hold back warnings while the game's readers run, so it is lowered
    // to Warn for that time and put back afterwards.
    const engine::LogLevel logLevel = engine::log::getLevel();
    if (logLevel > engine::LogLevel::Warn) {
        engine::log::setLevel(engine::LogLevel::Warn);
    }
    {
        // Collects the warnings of both the whole-file reading and the section readers called in
        // the walk, so its scope must enclose both, and the entries are taken out before it ends.
        LevelDiagnostics diagnostics;
        // The profile itself is thrown away; the reading is done for the warnings it raises.
        GameLevelProfile::createWithContent(_text);
        const int total = static_cast<int>(_lines.size());
        // The step is left out of the loop head because a section moves on by its own length and
        // other lines by one.
        for (int i = 0; i < total;) {
            // A copy is prepared, because the section readers are later given _lines and must see
            // the lines as written.
            std::string line = _lines[i];
            if (!Utils::prepareLine(line)) {
                ++i;
                continue;
            }
            auto key = matchKey(line, kLevelKeys);
            if (!key) {
                unmatched(i, line, "level");
                ++i;
                continue;
            }
            if (*key == "GroupID=") {
                // The section's lines are passed over here, so its keys are not judged again as
                // level keys. The count must be at least 1 or the walk would stay on this line.
                i += group(i);
                continue;
            }
            if (*key == "GuideID=") {
                i += guide(i);
                continue;
            }
            levelKey(i, *key, line.substr(key->size()));
            ++i;
        }
        parsed = diagnostics.getEntries();
    }
    engine::log::setLevel(logLevel);
    // These checks need the totals of the finished walk: shots, guides and the keys that were
    // seen.
    wholeFile();
    parserDiagnostics(parsed);
    // Warnings of sections, of the whole file and of the game's reader were added at different
    // times. A stable sort brings them into line order and keeps the order they were found in
    // within one line.
    std::stable_sort(_out.begin(), _out.end(),
                     [](const LevelWarning& a, const LevelWarning& b) { return a.line < b.line; });
    // The game's reader met each section twice (in the whole file and on its own here): say it once.
    std::vector<LevelWarning> out;
    // Line and message together decide what is a repeat, so the same message on two lines is kept
    // twice.
    std::set<std::pair<int, std::string>> said;
    for (LevelWarning& w : _out) {
        // The set takes a copy of the message, which leaves the warning whole to be moved into the
        // result.
        if (said.emplace(w.line, w.message).second) {
            out.push_back(std::move(w));
        }
    }
    return out;
}

// Handles one line of the level's own keys. GroupID= and GuideID= do not come here, as run() hands
// them to group() and guide().
void Review::levelKey(int index, const std::string& key, const std::string& value) {
    // For these keys a second line adds to what the first gave; for the others the later line
    // wins. The warning words itself accordingly.
    const bool appends = key == "PowerScaleStart=" || key == "PowerScaleSequence=" ||
                         key == "CompleteAwardFirstTime=" || key == "ShootBubbleCount=" ||
                         key == "TotalGroup=" || key == "GuideDisableOption=";
    // Recorded before the test for an empty value, so a key without a value still counts as
    // present in wholeFile().
    repeated(_levelSeen, index, key, appends ? "adds to the first one" : "overwrites the first one");
    if (value.empty() || value == "\r") {
        warn(index, key + " has no value; the game leaves it as it was");
        return;
    }
    if (key == "Mode=" || key == "TotalGroup=" || key == "ShootBubbleCount=") {
        auto v = number(index, key, value);
        if (key == "ShootBubbleCount=" && v) {
            if (*v <= 0) {
                warn(index, "ShootBubbleCount= " + std::to_string(*v) + " gives the level no shots");
            }
            // A negative count is taken as 0, so it does not eat into the shots of other
            // ShootBubbleCount= lines.
            _shots += std::max(0L, *v);
        }
        if (key == "TotalGroup=") {
            _totalGroupLine = index;
            if (v && *v <= 0) {
                warn(index, "TotalGroup= " + std::to_string(*v) + " makes room for no group");
            }
        }
    } else if (key == "Target=") {
        auto f = Utils::componentsSeparatedByString(value, "|");
        auto target = number(index, "the target", f[0]);
        if (f.size() > 1) {
            auto condition = number(index, "the target score", f[1]);
            // An optional without a value is not equal to 1, so an unreadable target skips the
            // score tests.
            if (target == 1 && condition && *condition <= 0) {
                warn(index,
                     "a target score of " + std::to_string(*condition) + " is reached before the first shot");
            }
        } else if (target == 1) {
            warn(index, "Target=1 (reach a score) without a score: it is reached before the first shot");
        }
    } else if (key == "NextLevel=") {
        // Looked up in wholeFile(), once the walk is done.
        _nextLevels.emplace_back(index, withoutCarriageReturn(value));
    } else if (key == "ScoreScale=") {
        auto f = Utils::componentsSeparatedByString(value, "|");
        if (f.size() != 3) {
            warn(index,
                 "ScoreScale= wants three thresholds (1, 2 and 3 stars), got " + std::to_string(f.size()));
        }
        std::vector<long> t;
        for (size_t k = 0; k < f.size() && k < 3; ++k) {
            // Falls back on the number the game reads from a bad field, so that the test for
            // rising thresholds below judges what the game would use.
            t.push_back(number(index, "the star threshold", f[k]).value_or(Utils::readInt(f[k])));
        }
        // "500|500|900" is reported because two stars would cost no more than one. With fewer than
        // three fields the test is skipped; with more, the first three are judged.
        if (t.size() == 3 && !(0 < t[0] && t[0] < t[1] && t[1] < t[2])) {
            warn(index, "the star thresholds " + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " +
                            std::to_string(t[2]) + " do not rise from above 0");
        }
    } else if (key == "PowerScaleStart=") {
        pairs(index, key, value, true);
    } else if (key == "PowerScaleSequence=" || key == "CompleteAwardFirstTime=") {
        pairs(index, key, value, false);
    } else if (key == "CompleteAwardRepeat=") {
        auto f = Utils::componentsSeparatedByString(value, "|");
        if (f.size() != 2) {
            warn(index, "CompleteAwardRepeat= wants two factors (first win, later wins), got " +
                            std::to_string(f.size()));
        }
        for (size_t k = 0; k < f.size() && k < 2; ++k) {
            decimal(index, "the award factor", f[k]);
        }
    } else if (key == "ShootBubbleOrder=") {
        shotOrder(index, value);
    } else if (key == "GuideDisableOption=") {
        std::vector<long> options;
        for (const std::string& f : Utils::componentsSeparatedByString(value, "|")) {
            if (auto v = number(index, "the guide option", f)) {
                // An option that does not exist is reported but still kept in the list; one that
                // cannot be read is left out.
                if (!kGuideOptions.count(static_cast<int>(*v))) {
                    warn(index, "guide option " + std::to_string(*v) + " does not exist (1, 2, 3 or 5)");
                }
                options.push_back(*v);
            }
        }
        // The list may be empty when no field could be read; wholeFile() then says nothing more
        // about the line.
        _guideOptions.emplace_back(index, options);
    }
}

void Review::pairs(int index, const std::string& key, const std::string& value, bool bumperPlaces) {
    const bool awards = key == "CompleteAwardFirstTime=";
    const bool sequence = key == "PowerScaleSequence=";
    for (const std::string& field : Utils::componentsSeparatedByString(value, "|")) {
        // Splits at the first '=', so "1=2=3" has the key "1" and the value "2=3", which is then
        // reported as no whole number.
        const size_t eq = field.find('=');
        if (eq == std::string::npos) {
            warn(index, key + " field " + quoted(field) + " has no '='; the game skips it");
            continue;
        }
        std::string k = field.substr(0, eq);
        // A key of one digit becomes empty: for "5=2" the 5 is dropped and number() reports an
        // empty key.
        if (sequence && !k.empty()) {
            // The meter's steps are written with one trailing digit more than the game reads ("15=2" is 1).
            k.pop_back();
        }
        // Both sides are read before either is judged, so a field with two mistakes gets both
        // warnings.
        auto first = number(index, key + " key", k);
        auto second = number(index, key + " value", field.substr(eq + 1));
        // Asks the game's own catalogue whether the item exists, so the test follows the catalogue
        // when items change; the range in the message is fixed text.
        if (awards && first && !PowerItemInfo::createFromCatalogue(static_cast<int>(*first))) {
            warn(index,
                 "award of item " + std::to_string(*first) + ", which does not exist (items are 1 to 9)");
        }
        if (awards && second && *second <= 0) {
            warn(index, "award of " + std::to_string(*second) + " items gives nothing");
        }
        // Places count from 0, so "6=1" is already one past the last.
        if (bumperPlaces && first && (*first < 0 || *first >= kBumperPlaces)) {
            warn(index, "bumper place " + std::to_string(*first) + " does not exist (0 to 5)");
        }
        if (bumperPlaces && second && (*second < 0 || *second >= kBumperTypes)) {
            warn(index, "bumper type " + std::to_string(*second) + " does not exist (0 to 3)");
        }
    }
}

// Relies on the ShootBubbleCount= lines above this one. With a count of 10, a list of 12 bubbles
// is reported, while a list of 8 passes without a word.
void Review::shotOrder(int index, const std::string& value) {
    if (_shots == 0) {
        warn(index, "ShootBubbleOrder= before any ShootBubbleCount= changes nothing");
        return;
    }
    const auto fields = Utils::componentsSeparatedByString(withoutCarriageReturn(value), " ");
    if (static_cast<long>(fields.size()) > _shots) {
        warn(index, "ShootBubbleOrder= lists " + std::to_string(fields.size()) + " bubbles for " +
                        std::to_string(_shots) + " shots; the rest are dropped");
    }
    for (const std::string& f : fields) {
        // "1  2" splits into "1", an empty text and "2"; handled apart so that the message names
        // the doubled space and not a bad number.
        if (f.empty()) {
            warn(index,
                 "two spaces in a row in ShootBubbleOrder= give an empty entry, read as 0 (a drawn colour)");
            continue;
        }
        if (auto t = number(index, "shot bubble", f); t && !bubbleTypeExists(static_cast<int>(*t))) {
            warn(index, "shot bubble type " + std::to_string(*t) + " does not exist");
        }
    }
}

// Starts on the section's opening line, so GroupID= or GuideID= is recorded and checked like the
// other keys.
int Review::sectionKeys(int index, int end, const std::vector<std::string>& keys, const char* where,
                        const std::string& lastKey, std::map<std::string, int>& seen,
                        const std::function<void(int, const std::string&, const std::string&)>& onKey) {
    for (int i = index; i < end; ++i) {
        std::string line = _lines[i];
        if (!Utils::prepareLine(line)) {
            continue;
        }
        auto key = matchKey(line, keys);
        if (!key) {
            unmatched(i, line, where);
            continue;
        }
        repeated(seen, i, *key, "overwrites the first one");
        onKey(i, *key, line.substr(key->size()));
        // What follows the last key is rows or steps, not key lines, so the walk must stop here.
        // The index tells the caller where they begin.
        if (*key == lastKey) {
            return i;
        }
    }
    // The section reached its end without the last key, and the caller reports that on the opening
    // line.
    return -1;
}

void Review::groupKey(int i, const std::string& key, const std::string& value) {
    const std::string text = withoutCarriageReturn(value);
    if (key == "GroupID=") {
        number(i, key, value);
    } else if (key == "GroupRow=") {
        if (auto v = number(i, key, value); v && *v <= 0) {
            warn(i, "GroupRow= " + std::to_string(*v) + " gives the group no rows");
        }
    } else if (key == "GroupCol=") {
        // Both limits are tested: 0 columns leave no cells, 11 fill the field, and 12 would hang
        // over its edge.
        if (auto v = number(i, key, value); v && (*v <= 0 || *v > kPlayFieldCols)) {
            warn(i, "GroupCol= " + std::to_string(*v) + ": the play field holds 1 to " +
                        std::to_string(kPlayFieldCols) + " cells a row");
        }
    } else if (key == "GroupAlign=" || key == "GroupRandomColorMapping=") {
        // Compares the value as it stands, so "False" and "0" are reported, and so is a carriage
        // return still hanging on the word.
        if (value != "true" && value != "false") {
            const bool align = key == "GroupAlign=";
            warn(i, key + " " + quoted(value) + " is neither true nor false; the game reads it as " +
                        (align ? "true" : "unchanged (true)") + ": only exactly \"false\" is false");
        }
    } else if (key == "GroupRandomMode=") {
        if (auto v = number(i, key, value); v && (*v < 0 || *v > 2)) {
            warn(i, "random mode " + std::to_string(*v) + " does not exist (0, 1 or 2); nothing is drawn");
        }
    } else if (key == "GroupRandomTypeCount=") {
        if (auto v = number(i, key, value); v && (*v < 0 || *v > 6)) {
            warn(i, "a colour pool of " + std::to_string(*v) + " colours: the game keeps it within 0 to 6");
        }
    } else if (key == "GroupRandomLayoutCoverage=") {
        // The limits themselves are allowed: 0 and 1 pass, 1.5 is reported.
        if (auto v = decimal(i, key, value); v && (*v < 0 || *v > 1)) {
            warn(i, "layout coverage " + text + " is outside 0 to 1");
        }
    }
}

int Review::group(int index) {
    // The game's own reader says how many lines the section takes.
    engine::RefPtr<BubbleGroupProfile> g = BubbleGroupProfile::create();
    const int used = g->parse(_lines, index);
    // One past the section's last line, as the count includes the opening line at `index`.
    const int end = index + used;
    std::map<std::string, int> seen;
    const int bubblesAt = sectionKeys(
        index, end, kGroupKeys, "group", "GroupBubbles=", seen,
        [this](int i, const std::string& key, const std::string& value) { groupKey(i, key, value); });
    // With no start of the rows there is nothing for groupRows() to judge, so the section is
    // passed over whole.
    if (bubblesAt < 0) {
        warn(index, "group section without GroupBubbles=: it runs to the end of the file");
        return used;
    }
    // Done before the draw below, so the top row is judged as the reader left it and not after
    // random cells were drawn.
    groupRows(index, bubblesAt + 1, end, *g);
    if (g->getRandomMode() == 1 || g->getRandomMode() == 2) {
        // The game's own draw says whether the random cells can be filled.
        LevelDiagnostics::setLine(index + 1);
        // Run for the warnings it raises, which the collector in run() picks up; the drawn bubbles
        // are not used.
        g->randomizeBubbles(0, 0);
    }
    return used;
}

// Checks the written rows word by word, then judges the top row from the cells the game's reader
// made of them.
void Review::groupRows(int index, int first, int end, const BubbleGroupProfile& g) {
    const int cols = g.getCol();
    int row = 0;
    for (int i = first; i < end; ++i) {
        std::string line = _lines[i];
        Utils::stringByTrimmingWhiteSpace(line);
        line = Utils::stringByTrimmingTab(line);
        if (line.empty()) {
            continue;
        }
        // Counted before the test for a comment, because a comment here takes up a row and shifts
        // those below it.
        ++row;
        if (Utils::hasPrefix(line, "//")) {
            warn(i, "a comment among the rows is read as row " + std::to_string(row) + " of empty cells");
            continue;
        }
        const auto words = Utils::componentsSeparatedBySpace(line);
        if (static_cast<int>(words.size()) != cols) {
            warn(i, "row " + std::to_string(row) + " has " + std::to_string(words.size()) +
                        " cells for GroupCol=" + std::to_string(cols) +
                        (static_cast<int>(words.size()) < cols ? "; the rest are empty"
                                                               : "; the rest are dropped"));
        }
        for (const std::string& word : words) {
            // A cell is a type, or a type and a shield: "3|2" is type 3 with shield 2. Without a
            // bar the search gives npos, and substr() then takes the whole word.
            const size_t bar = word.find('|');
            auto type = number(i, "cell", word.substr(0, bar));
            // The random marker is no bubble type but is right in a row, so it is let through
            // before the type is looked up.
            if (type && *type != BubbleGroupProfile::kRandomCellType &&
                !bubbleTypeExists(static_cast<int>(*type))) {
                warn(i, "bubble type " + std::to_string(*type) + " does not exist");
            }
            if (bar != std::string::npos) {
                if (auto shield = number(i, "shield", word.substr(bar + 1)); shield && *shield < 0) {
                    warn(i, "a shield of " + std::to_string(*shield) + " layers");
                }
            }
        }
    }
    // What the game will place: the top row is what the rest hangs from.
    const auto cells = g.getBubbles();
    // Makes sure a full first row exists, since the count below walks `cols` cells from the
    // beginning.
    if (g.getRow() > 0 && cols > 0 && static_cast<int>(cells.size()) >= cols) {
        // Cells are taken row by row, so the first `cols` of them are the top row. Just types
        // above 0 count as bubbles: four of them bring the warning, five do not.
        const int top = static_cast<int>(std::count_if(
            cells.begin(), cells.begin() + cols, [](const std::pair<int, int>& c) { return c.first > 0; }));
        if (top < kTopRowHold) {
            warn(index, "the top row holds " + std::to_string(top) + " bubbles; with fewer than " +
                            std::to_string(kTopRowHold) + " the grid counts as cleared after the first shot");
        }
    }
}

void Review::guideKey(int i, const std::string& key, const std::string& value) {
    if (key == "GuideContent=") {
        if (auto n = number(i, key, value); n && *n <= 0) {
            warn(i, "GuideContent= " + std::to_string(*n) + ": the guide has no step to show");
        }
    } else {
        number(i, key, value);
    }
}

int Review::guide(int index) {
    engine::RefPtr<GuideProfile> g = GuideProfile::create();
    const int used = g->parse(_lines, index);
    const int end = index + used;
    std::map<std::string, int> seen;
    const int contentAt = sectionKeys(
        index, end, kGuideKeys, "guide", "GuideContent=", seen,
        [this](int i, const std::string& key, const std::string& value) { guideKey(i, key, value); });
    // Counted before the check for GuideContent=, so an unfinished guide still counts as a guide
    // for the GuideDisableOption= check.
    ++_guides;
    if (contentAt < 0) {
        warn(index, "guide section without GuideContent=: it runs to the end of the file");
        return used;
    }
    // Takes each line up to the end as a step, blank ones and comments too, because the game's
    // reader does not skip them here.
    for (int i = contentAt + 1; i < end; ++i) {
        const std::string& step = _lines[i];
        // Prepared on a copy, just to find out whether the line is blank or a comment; the fields
        // are split from the line as written.
        std::string prepared = step;
        if (!Utils::prepareLine(prepared)) {
            warn(i, "a comment or blank line here is read as a guide step");
            continue;
        }
        const auto fields = Utils::componentsSeparatedByString(withoutCarriageReturn(step), "|");
        // The checks below reach up to fields[5], so a step with another number of fields must go
        // no further.
        if (fields.size() != 6) {
            warn(i, "guide step has " + std::to_string(fields.size()) +
                        " fields; it wants 6 (type|text|x,y|icon|panel y|action)");
            continue;
        }
        number(i, "the step type", fields[0]);
        const auto pos = Utils::componentsSeparatedByString(fields[2], ",");
        // A wrong count does not stop the checks: the parts that are there are still tested as
        // numbers.
        if (pos.size() != 2) {
            warn(i, "the step position " + quoted(fields[2]) + " wants two numbers x,y");
        }
        for (const std::string& p : pos) {
            decimal(i, "the step position", p);
        }
        decimal(i, "the panel position", fields[4]);
        number(i, "the step action", fields[5]);
    }
    // The profile holds a parameter either way; the seen keys tell whether it was written in the
    // file, which the message mentions.
    guideConditions(index, *g, seen.count("GuideConditionParam=") > 0);
    return used;
}

// Compares the condition with the values its event can be raised with. It works on the profile the
// game's reader filled, so defaults and misread numbers are judged as the game has them.
void Review::guideConditions(int index, const GuideProfile& g, bool paramGiven) {
    const int type = g.getConditionType();
    const int param = g.getConditionParam();
    const int resume = g.getResumeAction();
    const std::string what = "guide condition " + std::to_string(type) + " with parameter " +
                             std::to_string(param) + (paramGiven ? "" : " (no GuideConditionParam=)");
    // Stays empty when the condition can be met; any text in it becomes the reason in the warning.
    std::string why;
    switch (type) {
    case 1: // the level starts, raised with 0
        why = param == 0 ? "" : "the level start is raised with 0";
        break;
    case 2: // the cannon reloaded, raised with the shot index
    case 5: // the cannon reloaded, raised with the rows holding bubbles
        why = param >= 0 ? "" : "it is raised with a count from 0";
        break;
    case 3: // a shot resolved: -1 after a clear (resume action 3), else the shots that made bubbles fall (2)
        // With parameter -1 a guide needs resume action 3, with 2 it needs action 2, and with 0
        // either will do. The parameter -2 is turned down first, whatever the action.
        if (param < -1) {
            why = "it is raised with -1 or a count from 1";
        } else if (param == -1 && resume != 3) {
            why = "a clear shows only a guide with GuideResumeAction=3";
        } else if (param > 0 && resume != 2) {
            why = "a falling shot shows only a guide with GuideResumeAction=2";
        } else if (param == 0 && resume != 2 && resume != 3) {
            why = "it shows only a guide with GuideResumeAction=2 or 3";
        }
        break;
    case 4: // the drum shown, raised with 1 after a clear, else 0
        why = (param == 0 || param == 1) ? "" : "the drum is raised with 0 or 1";
        break;
    default:
        why = "there is no such event (conditions are 1 to 5)";
        break;
    }
    if (!why.empty()) {
        warn(index, what + " can never hold: " + why);
    }
}

void Review::wholeFile() {
    // A missing key has no line to point at, so these warnings go to the top of the file.
    const int first = 0;
    if (!_levelSeen.count("ScoreScale=")) {
        warn(first, "no ScoreScale=: every finished level gets 3 stars");
    }
    // A ShootBubbleCount= of 0 was reported on its own line already, so this speaks up just when
    // the key is missing altogether.
    if (_shots <= 0 && !_levelSeen.count("ShootBubbleCount=")) {
        warn(first, "no ShootBubbleCount=: the level has no shots");
    }
    for (const auto& [line, options] : _guideOptions) {
        // Uses the final number of guides, so a guide section below the option line counts as
        // well.
        if (_guides == 0 && !options.empty()) {
            warn(line, "GuideDisableOption= has no effect: a level without guides switches nothing off");
        }
    }
    // Without a directory there is nowhere to look for the next level, and silence is better than
    // a wrong warning.
    if (_levelDir.empty()) {
        return;
    }
    for (const auto& [line, name] : _nextLevels) {
        namespace fs = std::filesystem;
        // With an error code exists() returns false instead of throwing, so a path that cannot be
        // examined is reported as missing and the check goes on.
        std::error_code ec;
        const fs::path dir(_levelDir);
        // Quest levels name their successor by stage and level ("1-4"); anything else by its file name.
        const bool found =
            fs::exists(dir / ("QuestMode" + name + ".txt"), ec) || fs::exists(dir / (name + ".txt"), ec);
        if (!found) {
            warn(line, "next level " + quoted(name) + " does not exist (no QuestMode" + name + ".txt or " +
                           name + ".txt beside this file)");
        }
    }
}

void Review::parserDiagnostics(const std::vector<LevelDiagnostics::Entry>& entries) {
    // A line-less warning that a section also gave with its line (the first group's draw) is said once.
    std::set<std::string> placed;
    // A first pass gathers all messages that have a line, because the one without may come earlier
    // in the list.
    for (const auto& e : entries) {
        if (e.line > 0) {
            placed.insert(e.message);
        }
    }
    for (const auto& e : entries) {
        if (e.line > 0) {
            // The entry has its line number counted from 1 already, so it is stored directly;
            // warn() would add one more.
            _out.push_back({e.line, e.message});
        } else if (!placed.count(e.message)) {
            // Judged on the file as a whole: the group count is the nearest line to point at.
            _out.push_back({_totalGroupLine >= 0 ? _totalGroupLine + 1 : 1, e.message});
        }
    }
}

} // namespace

// A new object for each call keeps files apart. `text` outlives it, as the reference it holds
// requires.
std::vector<LevelWarning> LevelChecker::check(const std::string& text, const std::string& levelDir) {
    return Review(text, levelDir).run();
}
