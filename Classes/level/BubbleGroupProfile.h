// BubbleGroupProfile — one bubble group of a level: its grid of cells and the rules that randomise it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

class BubbleGroupProfile : public engine::Ref {
public:
    // A cell marked with this type takes a colour from the group's pool.
    static constexpr int kRandomCellType = 999;
    // Bounds on what a level file may ask for, so a bad file can't exhaust memory.
    static constexpr int kMaxRows = 1024;
    static constexpr int kMaxCols = 32;

    static engine::RefPtr<BubbleGroupProfile> create();
    // Parses the section opened by the "GroupID=" line at index start; returns the lines used,
    // counting that line and the row lines.
    int parse(const std::vector<std::string>& lines, int start);

    int getGroupId() const { return _groupId; }
    int getRow() const { return _row; }
    int getCol() const { return _col; }
    // Whether the first row is shifted by half a cell.
    bool isFirstLineHalfAlign() const { return _firstLineHalfAlign; }
    // 0 none, 1 random colours, 2 random colours and layout.
    int getRandomMode() const { return _randomMode; }
    int getRandomTypeCount() const { return _randomTypeCount; }
    float getRandomLayoutCoverage() const { return _randomLayoutCoverage; }
    bool isRandomColorMapping() const { return _randomColorMapping; }
    // (type, shield) per cell, row by row from the top, left to right.
    std::vector<std::pair<int, int>> getBubbles() const { return _bubbles; }
    std::vector<int> getPickType() const { return _pickType; }

    // Randomises by the group's own mode; the arguments are not used.
    void randomizeBubbles(int mode, int flag);
    // Appends randomTypeCount distinct colours to the pool.
    void createTypePool(int mode, int flag);
    void randomizeBubblesWithType();
    void randomizeBubblesWithTypeAndLayout();

private:
    BubbleGroupProfile() = default;
    void fillRandomCells();
    // Empties (with a warning) the random cells of a group that is never randomised.
    void clearRandomCellsOfAFixedGroup();

    int _groupId = 0;
    int _row = 0;
    int _col = 0;
    bool _firstLineHalfAlign = false;
    std::vector<std::pair<int, int>> _bubbles;
    int _randomMode = 0;
    int _randomTypeCount = 0;
    float _randomLayoutCoverage = 0;
    bool _randomColorMapping = true;
    std::vector<int> _pickType;
};
