// GameLevelProfile — one level read from its file: target, ranks, power tables, shot queue, groups, guides.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "level/BubbleGroupProfile.h"
#include "level/GuideProfile.h"

class GameLevelProfile : public engine::Ref {
public:
    // Bounds on what a level file may ask for, so a bad file can't exhaust memory.
    static constexpr int kMaxShootBubbles = 10000;
    // A level file of this mode is the daily challenge: its groups are its rounds, in file order.
    static constexpr int kChallengeFileMode = 1;
    // Once its rounds have all been played, it draws again among this many of the last ones.
    static constexpr int kChallengeRepeatedRounds = 3;
    static constexpr int kMaxGroups = 256;
    // A level file is a few kilobytes; readers of a file handed to the game refuse far larger ones.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // Reads "level/" + name + ".txt"; none (logged) when the file is missing, unreadable or defines no
    // bubble group (a level with nothing to shoot at cannot be played).
    static engine::RefPtr<GameLevelProfile> createWithFileName(const std::string& name);
    // Parses level text already in memory (tools, tests); never fails, so check getGroupCount() before
    // playing it.
    static engine::RefPtr<GameLevelProfile> createWithContent(const std::string& text);
    // The asset name of a level file.
    static std::string getLevelFilePath(const std::string& name);

    int getMode() const { return _mode; }
    // 0: clear all bubbles; 1: reach a score of at least the target condition.
    int getTarget() const { return _target; }
    int getTargetCondition() const { return _targetCondition; }
    int getScoreScale1() const { return _scoreScale1; }
    int getScoreScale2() const { return _scoreScale2; }
    int getScoreScale3() const { return _scoreScale3; }
    float getAwardRepeatFactor1() const { return _awardRepeatFactor1; }
    float getAwardRepeatFactor2() const { return _awardRepeatFactor2; }
    // (bumper slot, bumper type) placed when the level starts.
    std::vector<std::pair<int, int>> getPowerScaleStart() const { return _powerScaleStart; }
    // (power needed, power-level action): the power meter's steps.
    std::vector<std::pair<int, int>> getPowerScaleSequence() const { return _powerScaleSequence; }
    // (power item type, count) awarded for a win.
    std::vector<std::pair<int, int>> getFirstTimeAward() const { return _firstTimeAward; }
    const std::vector<int>& getShootBubbles() const { return _shootBubbles; }
    const std::vector<int>& getGuideDisableOptions() const { return _guideDisableOptions; }

    // ---- Shot queue ----------------------------------------------------------------------------
    // The current entry, or -1 past the end (0 asks for a colour drawn from the grid).
    int getCurShootBubble() const;
    // The entry after the current one, or -1.
    int getNextShootBubble() const;
    void advanceShootBubble();
    int getCurShootBubbleIdx() const { return _curShootBubbleIdx; }
    // Entries left; goes negative once the index is past the end (callers treat below 1 as none).
    int getRemainBubbleCount() const;
    // Appends n drawn-colour entries (rewards and items).
    void addExtraShootBubble(int n);

    // ---- Groups --------------------------------------------------------------------------------
    int getGroupCount() const { return static_cast<int>(_groups.size()); }
    // None only for a level with no group at all.
    BubbleGroupProfile* getCurGroup() const;
    int getCurGroupIdx() const { return _curGroupIdx; }
    // Next group; past the last one a random group is picked instead. Returns true.
    bool advanceCurGroup();
    // Lets the current group randomise its bubbles; the arguments are not used.
    void processBubbleGroups(int mode, int flag);

    // Both queue positions back to the start.
    void reset();
    // 0 to 3 by the three score thresholds.
    int scoreToRank(int score) const;

    // ---- Guides --------------------------------------------------------------------------------
    bool hasGuide() const { return !_guides.empty(); }
    // Only a level with guides can switch an option off.
    bool isGuideOptionDisabled(int option) const;
    // The first guide in file order not yet shown whose condition matches; none otherwise.
    GuideProfile* findValidGuide(int conditionType, int conditionParam) const;
    // As findValidGuide, and marks the guide shown.
    GuideProfile* triggerGuide(int conditionType, int conditionParam);
    const std::vector<engine::RefPtr<GuideProfile>>& getGuides() const { return _guides; }

private:
    bool isChallengeFile() const { return _mode == kChallengeFileMode; }
    GameLevelProfile() = default;
    bool initWithFileName(const std::string& name);
    void parseLines(const std::vector<std::string>& lines);
    void finishParse();

    int _mode = 0;
    int _target = 0;
    int _targetCondition = 0;
    int _scoreScale1 = 0;
    int _scoreScale2 = 0;
    int _scoreScale3 = 0;
    std::vector<std::pair<int, int>> _powerScaleStart;
    std::vector<std::pair<int, int>> _powerScaleSequence;
    std::vector<std::pair<int, int>> _firstTimeAward;
    float _awardRepeatFactor1 = 1.0f;
    float _awardRepeatFactor2 = 0.0f;
    std::vector<int> _shootBubbles;
    // Slots hold the shared empty placeholder until a group section fills them.
    std::vector<engine::RefPtr<engine::Ref>> _groups;
    std::vector<int> _freeGroupSlots;
    std::vector<engine::RefPtr<GuideProfile>> _guides;
    std::vector<int> _guideDisableOptions;
    int _curGroupIdx = 0;
    int _curShootBubbleIdx = 0;
};
