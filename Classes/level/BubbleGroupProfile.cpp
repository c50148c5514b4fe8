// BubbleGroupProfile — group section parsing, colour pools and random layouts.
#include "level/BubbleGroupProfile.h"

#include <algorithm>
#include <cmath>

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "level/LevelDiagnostics.h"

engine::RefPtr<BubbleGroupProfile> BubbleGroupProfile::create() {
    return engine::RefPtr<BubbleGroupProfile>(new BubbleGroupProfile());
}

// Reads one group from index `start` and returns how many lines it used, so the caller can go on
// at `start` plus the result. GroupBubbles ends the section, so the size and the random mode must
// stand above it: the grid is sized, and its random cells checked, with the values read so far.
// Without GroupBubbles it reads to the end of the lines.
int BubbleGroupProfile::parse(const std::vector<std::string>& lines, int start) {
    const int total = static_cast<int>(lines.size());
    int c = 0;
    while (start + c < total) {
        // Diagnostics count lines from 1, the vector from 0.
        LevelDiagnostics::setLine(start + c + 1);
        std::string line = lines[start + c];
        ++c;
        if (!Utils::prepareLine(line)) {
            continue;
        }
        if (Utils::hasPrefix(line, "GroupID=")) {
            _groupId = Utils::readInt(line.substr(8));
        } else if (Utils::hasPrefix(line, "GroupRow=")) {
            int row = Utils::readInt(line.substr(9));
            // Limited before the grid is allocated; a negative number becomes 0 rows.
            _row = std::clamp(row, 0, kMaxRows);
            if (row != _row) {
                ELOG_WARN("group %d: %d rows asked, %d kept", _groupId, row, _row);
            }
        } else if (Utils::hasPrefix(line, "GroupCol=")) {
            int col = Utils::readInt(line.substr(9));
            _col = std::clamp(col, 0, kMaxCols);
            if (col != _col) {
                ELOG_WARN("group %d: %d columns asked, %d kept", _groupId, col, _col);
            }
        } else if (Utils::hasPrefix(line, "GroupAlign=")) {
            // Anything but the exact text "false" counts as true, even an empty value.
            _firstLineHalfAlign = line.substr(11) != "false";
        } else if (Utils::hasPrefix(line, "GroupRandomMode=")) {
            _randomMode = Utils::readInt(line.substr(16));
        } else if (Utils::hasPrefix(line, "GroupRandomTypeCount=")) {
            // The pool draws distinct colours, so it can't hold more than the six there are.
            _randomTypeCount = std::clamp(Utils::readInt(line.substr(21)), 0, 6);
        } else if (Utils::hasPrefix(line, "GroupRandomLayoutCoverage=")) {
            _randomLayoutCoverage = Utils::readFloat(line.substr(26));
        } else if (Utils::hasPrefix(line, "GroupRandomColorMapping=")) {
            if (line.substr(24) == "false") {
                _randomColorMapping = false;
            }
        } else if (Utils::hasPrefix(line, "GroupBubbles=")) {
            size_t first = _bubbles.size();
            // Cells are stored row by row and start as {0, 0}, which short or absent rows keep.
            // With 4 columns, row 1 and column 2 is cell 1 * 4 + 2 = 6 after `first`.
            _bubbles.resize(first + static_cast<size_t>(_row) * _col, {0, 0});
            int rowsRead = 0;
            int taken = 0;
            while (rowsRead < _row && start + c + taken < total) {
                LevelDiagnostics::setLine(start + c + taken + 1);
                std::string rowLine = lines[start + c + taken];
                ++taken;
                Utils::stringByTrimmingWhiteSpace(rowLine);
                rowLine = Utils::stringByTrimmingTab(rowLine);
                if (rowLine.empty()) {
                    continue; // blank: not a row (a tabs-only line comes back whole and is a row)
                }
                std::vector<std::string> words = Utils::componentsSeparatedBySpace(rowLine);
                // Words beyond the last column are ignored.
                int n = std::min(static_cast<int>(words.size()), _col);
                for (int j = 0; j < n; ++j) {
                    std::pair<int, int>& cell = _bubbles[first + static_cast<size_t>(rowsRead) * _col + j];
                    const std::string& word = words[j];
                    // "5|2" gives {5, 2} and a plain "5" gives {5, 0}.
                    size_t bar = word.find('|');
                    if (bar == std::string::npos) {
                        cell = {Utils::readInt(word), 0};
                    } else {
                        cell = {Utils::readInt(word.substr(0, bar)), Utils::readInt(word.substr(bar + 1))};
                    }
                }
                ++rowsRead;
            }
            if (rowsRead < _row) {
                ELOG_WARN("group %d: the file ends after %d of %d rows", _groupId, rowsRead, _row);
            }
            clearRandomCellsOfAFixedGroup();
            // `taken` includes blank lines. If GroupBubbles is the eighth line and three rows with
            // one blank between them follow, the result is 8 + 4 = 12.
            return c + taken;
        }
    }
    return c;
}

void BubbleGroupProfile::clearRandomCellsOfAFixedGroup() {
    if (_randomMode == 1 || _randomMode == 2) {
        return;
    }
    // Only random modes 1 and 2 give these cells a colour; left as they are they would be bubbles of no
    // kind that nothing shows and every shot stops at.
    int cleared = 0;
    for (auto& cell : _bubbles) {
        if (cell.first == kRandomCellType) {
            cell = {0, 0};
            ++cleared;
        }
    }
    if (cleared > 0) {
        ELOG_WARN("group %d: %d random cells (999) in a group of random mode %d are left empty", _groupId,
                  cleared, _randomMode);
    }
}

// Other modes keep the layout as parsed, and the two arguments have no effect.
void BubbleGroupProfile::randomizeBubbles(int, int) {
    if (_randomMode == 1) {
        randomizeBubblesWithType();
    } else if (_randomMode == 2) {
        randomizeBubblesWithTypeAndLayout();
    }
}

// Draws without repeats by removing each chosen colour from the list. With a count of 2, index 2
// gives colour 3 and leaves {1, 2, 4, 5, 6}, where index 2 then gives 4. The list's size is passed
// as the upper bound, so that bound has to be exclusive. Colours are appended, so a second call
// lengthens _pickType.
void BubbleGroupProfile::createTypePool(int, int) {
    std::vector<int> colours = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < _randomTypeCount && !colours.empty(); ++i) {
        int idx = Utils::randomIntInRange(0, static_cast<int>(colours.size()));
        _pickType.push_back(colours[idx]);
        colours.erase(colours.begin() + idx);
    }
}

void BubbleGroupProfile::fillRandomCells() {
    // Only the first randomTypeCount entries are drawn from, even once the pool has grown.
    int poolSize = std::min(_randomTypeCount, static_cast<int>(_pickType.size()));
    for (auto& cell : _bubbles) {
        if (cell.first != kRandomCellType) {
            continue;
        }
        if (poolSize <= 0) {
            // No colours to draw from: an empty cell rather than a bubble of an unknown kind.
            ELOG_WARN("group %d has random cells but no colour pool; left empty", _groupId);
            // Only the type changes here and in the draw below; the cell's second number stays.
            cell.first = 0;
            continue;
        }
        cell.first = _pickType[Utils::randomIntInRange(0, poolSize)];
    }
}

void BubbleGroupProfile::randomizeBubblesWithType() {
    createTypePool(0, 0);
    fillRandomCells();
}

// Empties a share of the random cells and colours the rest.
void BubbleGroupProfile::randomizeBubblesWithTypeAndLayout() {
    createTypePool(0, 0);
    std::vector<size_t> randomCells;
    for (size_t i = 0; i < _bubbles.size(); ++i) {
        if (_bubbles[i].first == kRandomCellType) {
            randomCells.push_back(i);
        }
    }
    // Coverage is the share that keeps a bubble: 0.7 of 10 random cells empties 3 and colours 7.
    double keep = 1.0 - static_cast<double>(_randomLayoutCoverage);
    float emptied = static_cast<float>(static_cast<double>(randomCells.size()) * keep);
    // A coverage below 0 would ask for more cells than there are.
    emptied = std::clamp(emptied, 0.0f, static_cast<float>(randomCells.size()));
    int n = static_cast<int>(std::round(emptied));
    // At least one cell is emptied, even at a coverage of 1.
    n = std::max(n, 1);
    // With no random cell left (a group met again), there is nothing to empty.
    for (int i = 0; i < n && !randomCells.empty(); ++i) {
        int idx = Utils::randomIntInRange(0, static_cast<int>(randomCells.size()));
        _bubbles[randomCells[idx]] = {0, 0};
        // Removing the index keeps a cell from being picked twice, so exactly n cells are emptied
        // while enough remain.
        randomCells.erase(randomCells.begin() + idx);
    }
    // Has to come last: the emptied cells no longer carry the random type, so the fill passes over
    // them.
    fillRandomCells();
}
