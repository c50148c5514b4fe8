// GameLevelProfile — level file parsing and the level's play-time queries.
#include "level/GameLevelProfile.h"

#include <algorithm>

#include "app/NSNULL.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "level/LevelDiagnostics.h"

namespace {

// "k=v|k=v" pairs; fields without "=" are skipped. The power sequence writes its key with one extra
// trailing character ("15=2" is the pair (1, 2)), so that one drops the last character of the key.
void appendPairs(const std::string& value, bool dropKeyLastChar, std::vector<std::pair<int, int>>& out) {
    // Splits each field at its first "=", so "3=1|x|4=2" gives (3, 1) and (4, 2). Pairs are
    // appended to the list, so a key line that appears twice in a file adds to the earlier pairs
    // and does not replace them.
    for (const std::string& field : Utils::componentsSeparatedByString(value, "|")) {
        size_t eq = field.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string key = field.substr(0, eq);
        // A field such as "=2" has an empty key, and pop_back on an empty string is undefined.
        if (dropKeyLastChar && !key.empty()) {
            key.pop_back();
        }
        out.emplace_back(Utils::readInt(key), Utils::readInt(field.substr(eq + 1)));
    }
}

} // namespace

std::string GameLevelProfile::getLevelFilePath(const std::string& name) {
    return "level/" + name + ".txt";
}

// The profile is held by the RefPtr from the start, so a failed read drops the half-built object
// when nullptr is returned.
engine::RefPtr<GameLevelProfile> GameLevelProfile::createWithFileName(const std::string& name) {
    engine::RefPtr<GameLevelProfile> profile(new GameLevelProfile());
    if (!profile->initWithFileName(name)) {
        return nullptr;
    }
    return profile;
}

// Takes the same two steps as a file read, parseLines then finishParse, but leaves out the check
// for an empty group list.
engine::RefPtr<GameLevelProfile> GameLevelProfile::createWithContent(const std::string& text) {
    engine::RefPtr<GameLevelProfile> profile(new GameLevelProfile());
    profile->parseLines(Utils::splitLines(text));
    profile->finishParse();
    return profile;
}

bool GameLevelProfile::initWithFileName(const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(getLevelFilePath(name));
    bool ok = false;
    // An empty path skips the read and leaves ok false, so a name that can't be resolved and a
    // file that can't be read are both refused by the one check below.
    std::vector<unsigned char> data =
        path.empty() ? std::vector<unsigned char>() : files->getFileData(path, &ok);
    if (!ok) {
        ELOG_ERROR("level file %s could not be read (%s)", getLevelFilePath(name).c_str(),
                   path.empty() ? "bad name" : path.c_str());
        return false;
    }
    // Building the string from the iterator range keeps the whole buffer, even past a zero byte.
    parseLines(Utils::splitLines(std::string(data.begin(), data.end())));
    finishParse();
    if (_groups.empty()) {
        // Without a grid there is nothing to shoot at and no way to end: refused like a missing file.
        ELOG_ERROR("level file %s defines no bubble group", getLevelFilePath(name).c_str());
        return false;
    }
    return true;
}

// Walks the lines once by index, because a group or guide section consumes several lines at a
// time. Order in the file matters: Mode= has to come before the groups for them to be placed in
// file order, TotalGroup= before the GroupID= sections that fill its slots, and ShootBubbleCount=
// before the ShootBubbleOrder= that overwrites its entries.
void GameLevelProfile::parseLines(const std::vector<std::string>& lines) {
    const int total = static_cast<int>(lines.size());
    int i = 0;
    while (i < total) {
        LevelDiagnostics::setLine(i + 1);
        std::string line = lines[i];
        // Works on a copy of the line, so the section parsers below still receive the lines as
        // they were read.
        if (!Utils::prepareLine(line)) {
            ++i;
            continue;
        }
        // Call it only once hasPrefix has matched the same key: substr throws when the offset lies
        // beyond the end of the line. A bare "Mode=" gives an empty string, and the branches that
        // check for one keep their earlier values.
        auto valueOf = [&line](const char* key) -> std::string {
            return line.substr(std::char_traits<char>::length(key));
        };
        if (Utils::hasPrefix(line, "Mode=")) {
            std::string v = valueOf("Mode=");
            if (!v.empty()) {
                _mode = Utils::readInt(v);
            }
        } else if (Utils::hasPrefix(line, "Target=")) {
            std::string v = valueOf("Target=");
            if (!v.empty()) {
                std::vector<std::string> f = Utils::componentsSeparatedByString(v, "|");
                // "Target=1|5000" sets the target to 1 and its condition to 5000, while "Target=0"
                // leaves the condition as it was.
                _target = Utils::readInt(f[0]);
                if (f.size() > 1) {
                    _targetCondition = Utils::readInt(f[1]);
                }
            }
        } else if (Utils::hasPrefix(line, "Level=") || Utils::hasPrefix(line, "NextLevel=")) {
            // Names of the level and its successor are for the editors only.
        } else if (Utils::hasPrefix(line, "ScoreScale=")) {
            std::string v = valueOf("ScoreScale=");
            if (!v.empty()) {
                std::vector<std::string> f = Utils::componentsSeparatedByString(v, "|");
                // Fields fill the thresholds by position. A shorter list leaves the remaining ones
                // unchanged, and fields after the third are ignored.
                int* scales[3] = {&_scoreScale1, &_scoreScale2, &_scoreScale3};
                for (size_t k = 0; k < 3 && k < f.size(); ++k) {
                    *scales[k] = Utils::readInt(f[k]);
                }
            }
        } else if (Utils::hasPrefix(line, "PowerScaleStart=")) {
            appendPairs(valueOf("PowerScaleStart="), false, _powerScaleStart);
        } else if (Utils::hasPrefix(line, "PowerScaleSequence=")) {
            appendPairs(valueOf("PowerScaleSequence="), true, _powerScaleSequence);
        } else if (Utils::hasPrefix(line, "CompleteAwardFirstTime=")) {
            appendPairs(valueOf("CompleteAwardFirstTime="), false, _firstTimeAward);
        } else if (Utils::hasPrefix(line, "CompleteAwardRepeat=")) {
            std::string v = valueOf("CompleteAwardRepeat=");
            if (!v.empty()) {
                std::vector<std::string> f = Utils::componentsSeparatedByString(v, "|");
                _awardRepeatFactor1 = Utils::readFloat(f[0]);
                if (f.size() > 1) {
                    _awardRepeatFactor2 = Utils::readFloat(f[1]);
                }
            }
        } else if (Utils::hasPrefix(line, "ShootBubbleCount=")) {
            // The count is appended, so lines asking for 5 and then 3 give a queue of 8.
            addExtraShootBubble(Utils::readInt(valueOf("ShootBubbleCount=")));
            _curShootBubbleIdx = 0;
        } else if (Utils::hasPrefix(line, "ShootBubbleOrder=")) {
            std::string v = valueOf("ShootBubbleOrder=");
            if (!v.empty()) {
                std::vector<std::string> f = Utils::componentsSeparatedByString(v, " ");
                // Only entries that already exist are overwritten. With a count of 5, "3 1" gives
                // 3, 1, 0, 0, 0, where the zeros still ask for a drawn colour; values beyond the
                // count are dropped.
                size_t n = std::min(f.size(), _shootBubbles.size());
                for (size_t k = 0; k < n; ++k) {
                    _shootBubbles[k] = Utils::readInt(f[k]);
                }
            }
        } else if (Utils::hasPrefix(line, "TotalGroup=")) {
            int n = std::max(0, Utils::readInt(valueOf("TotalGroup=")));
            // The limit covers all TotalGroup= lines together: with 250 slots present, a request
            // for 10 gets 6.
            int room = kMaxGroups - static_cast<int>(_groups.size());
            if (n > room) {
                ELOG_WARN("level asks for %d groups; %d kept", n, room);
                n = room;
            }
            for (int k = 0; k < n; ++k) {
                // The index is taken before the placeholder is appended, so it is the position
                // that placeholder is about to occupy.
                _freeGroupSlots.push_back(static_cast<int>(_groups.size()));
                _groups.emplace_back(NSNULL::null());
            }
        } else if (Utils::hasPrefix(line, "GroupID=")) {
            engine::RefPtr<BubbleGroupProfile> group = BubbleGroupProfile::create();
            int used = group->parse(lines, i);
            // Points diagnostics back at the section's header line for the messages that follow,
            // whatever line the group parser left set.
            LevelDiagnostics::setLine(i + 1);
            if (used > 0) {
                if (_freeGroupSlots.empty()) {
                    // More sections than TotalGroup declared: there is no slot to put it in.
                    ELOG_WARN("group section at line %d has no free slot (TotalGroup too small); skipped",
                              i + 1);
                } else {
                    // The daily challenge plays its rounds in the order its file gives them, so they can
                    // rise; any other level shuffles its groups.
                    int pick = isChallengeFile()
                                   ? 0
                                   : Utils::randomIntInRange(0, static_cast<int>(_freeGroupSlots.size()));
                    // Taking the slot off the free list keeps a later section from overwriting
                    // this group. From free slots 0, 1, 2 a pick of 1 leaves 0 and 2; a challenge
                    // file takes the front one each time, which keeps file order.
                    _groups[_freeGroupSlots[pick]] = engine::RefPtr<engine::Ref>(group);
                    _freeGroupSlots.erase(_freeGroupSlots.begin() + pick);
                }
                // The section's lines are skipped even when the group found no slot, so its rows
                // are not read as keys. When nothing was used, control falls through to the single
                // step at the end and the loop still moves on.
                i += used;
                continue;
            }
        } else if (Utils::hasPrefix(line, "TotalGuide=")) {
            // The guide list grows as sections are read.
        } else if (Utils::hasPrefix(line, "GuideDisableOption=")) {
            std::string v = valueOf("GuideDisableOption=");
            if (!v.empty()) {
                for (const std::string& f : Utils::componentsSeparatedByString(v, "|")) {
                    _guideDisableOptions.push_back(Utils::readInt(f));
                }
            }
        } else if (Utils::hasPrefix(line, "GuideID=")) {
            engine::RefPtr<GuideProfile> guide = GuideProfile::create();
            int used = guide->parse(lines, i);
            if (used > 0) {
                // Guides keep their file order here, which findValidGuide relies on to return the
                // earliest match.
                _guides.push_back(guide);
                i += used;
                continue;
            }
        }
        ++i;
    }
}

// Turns the parsed slots into a playable level, and must run before anything asks for a group:
// until then the list may hold placeholders that are not groups at all.
void GameLevelProfile::finishParse() {
    LevelDiagnostics::setLine(0);
    // Slots that no section filled would hand the game an empty group; keep only real ones.
    size_t declared = _groups.size();
    // The remaining groups keep their relative order, so challenge rounds stay in file order.
    // Three declared and two defined leaves a count of 2.
    std::erase_if(_groups, [](const engine::RefPtr<engine::Ref>& g) { return NSNULL::isNull(g.get()); });
    if (_groups.size() != declared) {
        ELOG_WARN("level declares %d groups but defines %d", static_cast<int>(declared),
                  static_cast<int>(_groups.size()));
    }
    // Any indexes left here refer to the list before it was compacted.
    _freeGroupSlots.clear();
    if (_groups.empty()) {
        ELOG_WARN("level defines no bubble group");
    }
    // Randomises the first group only, as the group index is still 0. advanceCurGroup just moves
    // the index, so a later group needs its own call to processBubbleGroups.
    processBubbleGroups(_mode, 1);
    reset();
}

// ---- Shot queue -------------------------------------------------------------------------------

int GameLevelProfile::getCurShootBubble() const {
    if (_curShootBubbleIdx < 0 || _curShootBubbleIdx >= static_cast<int>(_shootBubbles.size())) {
        return -1;
    }
    return _shootBubbles[_curShootBubbleIdx];
}

int GameLevelProfile::getNextShootBubble() const {
    int next = _curShootBubbleIdx + 1;
    if (next < 0 || next >= static_cast<int>(_shootBubbles.size())) {
        return -1;
    }
    return _shootBubbles[next];
}

void GameLevelProfile::advanceShootBubble() {
    // Stops at the largest int, because incrementing beyond it is undefined.
    if (_curShootBubbleIdx < 2147483647) {
        ++_curShootBubbleIdx;
    }
}

int GameLevelProfile::getRemainBubbleCount() const {
    // The size is cast first to keep the subtraction signed: 10 entries with the index at 12 give
    // -2, not a huge unsigned number.
    return static_cast<int>(_shootBubbles.size()) - _curShootBubbleIdx;
}

void GameLevelProfile::addExtraShootBubble(int n) {
    // The cap applies to the whole queue, including entries already shot: at 9998 entries a
    // request for 5 adds 2.
    int room = kMaxShootBubbles - static_cast<int>(_shootBubbles.size());
    if (n > room) {
        ELOG_WARN("shot list capped at %d bubbles", kMaxShootBubbles);
        n = room;
    }
    // A negative n must not reach the insert, where the cast to size_t would make it enormous.
    if (n > 0) {
        _shootBubbles.insert(_shootBubbles.end(), static_cast<size_t>(n), 0);
    }
}

// ---- Groups -----------------------------------------------------------------------------------

BubbleGroupProfile* GameLevelProfile::getCurGroup() const {
    if (_curGroupIdx < 0 || _curGroupIdx >= static_cast<int>(_groups.size())) {
        return nullptr;
    }
    // The cast holds only because finishParse has removed the placeholders, leaving nothing but
    // BubbleGroupProfile objects in the list.
    return static_cast<BubbleGroupProfile*>(_groups[_curGroupIdx].get());
}

bool GameLevelProfile::advanceCurGroup() {
    ++_curGroupIdx;
    const int count = static_cast<int>(_groups.size());
    if (_curGroupIdx >= count) {
        // Past its last round the daily challenge goes on among its hardest ones.
        const int from = isChallengeFile() ? std::max(0, count - kChallengeRepeatedRounds) : 0;
        // With 10 groups a challenge draws from indexes 7 to 9, any other level from 0 to 9; this
        // needs randomIntInRange to exclude its upper bound. Later calls step on from the drawn
        // index, so a draw of 7 is followed by 8 and 9 before the next draw.
        _curGroupIdx = from + Utils::randomIntInRange(0, count - from);
    }
    return true;
}

void GameLevelProfile::processBubbleGroups(int mode, int flag) {
    BubbleGroupProfile* group = getCurGroup();
    // A group with random mode 0 keeps the cells its file gave it, and a level without groups is
    // passed over.
    if (group && group->getRandomMode() != 0) {
        group->randomizeBubbles(mode, flag);
    }
}

// Only the two positions move. Shots added during play, colours already randomised and guides
// already triggered stay as they are.
void GameLevelProfile::reset() {
    _curGroupIdx = 0;
    _curShootBubbleIdx = 0;
}

// Tests from the highest threshold down, which relies on them rising. With 1000, 2000 and 3000, a
// score of 2000 ranks 2, since reaching a threshold exactly counts.
int GameLevelProfile::scoreToRank(int score) const {
    if (score >= _scoreScale3) {
        return 3;
    }
    if (score >= _scoreScale2) {
        return 2;
    }
    if (score >= _scoreScale1) {
        return 1;
    }
    return 0;
}

// ---- Guides -----------------------------------------------------------------------------------

bool GameLevelProfile::isGuideOptionDisabled(int option) const {
    if (!hasGuide()) {
        return false;
    }
    return std::find(_guideDisableOptions.begin(), _guideDisableOptions.end(), option) !=
           _guideDisableOptions.end();
}

// The returned pointer is borrowed from the guide list, so it must not outlive this profile unless
// the caller takes its own reference.
GuideProfile* GameLevelProfile::findValidGuide(int conditionType, int conditionParam) const {
    for (const auto& guide : _guides) {
        if (guide->matches(conditionType, conditionParam)) {
            return guide.get();
        }
    }
    return nullptr;
}

GuideProfile* GameLevelProfile::triggerGuide(int conditionType, int conditionParam) {
    GuideProfile* guide = findValidGuide(conditionType, conditionParam);
    if (guide) {
        guide->trigger();
    }
    return guide;
}
