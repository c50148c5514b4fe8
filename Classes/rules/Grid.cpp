// Grid — cells, geometry and searches. The arithmetic is the play field's own, step for step: a landing
// cell or a reach decided one rounding apart would send a replayed shot elsewhere.
#include "rules/Grid.h"

#include "rules/GameIds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

float distance(GridPoint a, GridPoint b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

Grid::Grid(int rows, int cols, bool firstLineHalfAlign, float radius)
    : _rowCount(std::max(0, rows)), _colCount(std::max(0, cols)), _firstLineHalfAlign(firstLineHalfAlign),
      _radius(radius), _cells(static_cast<std::size_t>(_rowCount) * static_cast<std::size_t>(_colCount)) {}

bool Grid::isShiftedRow(int row) const {
    const bool even = ((row % 2) + 2) % 2 == 0;
    return _firstLineHalfAlign ? even : !even;
}

int Grid::getUsableColCount(int row) const {
    return isShiftedRow(row) ? _colCount - 1 : _colCount;
}

int Grid::toIdx(Cell c) const {
    if (c.x < 0 || c.y < 0) {
        return -1;
    }
    return c.x + c.y * _colCount;
}

Cell Grid::fromIdx(int idx) const {
    if (idx < 0 || _colCount <= 0) {
        return {};
    }
    return {idx % _colCount, idx / _colCount};
}

GridPoint Grid::cellCentre(int x, int y) const {
    const float sx = isShiftedRow(y) ? _radius : 0;
    const float cellWidth = _radius * 2;
    const float rowHeight = _radius * kRowHeightFactor;
    return {sx + _radius + static_cast<float>(x) * cellWidth,
            -rowHeight / 2 - static_cast<float>(y) * rowHeight};
}

Cell Grid::pointToCell(GridPoint world, GridPoint origin) const {
    const float rowHeight = _radius * kRowHeightFactor;
    const int row = static_cast<int>(std::floor(-(world.y - origin.y) / rowHeight));
    const float sx = isShiftedRow(row) ? _radius : 0;
    const int col = static_cast<int>(std::floor((world.x - origin.x - sx) / (_radius * 2)));
    const int last = std::max(0, getUsableColCount(row) - 1);
    return {std::clamp(col, 0, last), row};
}

Grid::Content Grid::get(int x, int y) const {
    if (!inGrid(x, y)) {
        return {};
    }
    return _cells[static_cast<std::size_t>(x + y * _colCount)];
}

void Grid::set(int x, int y, Content content) {
    if (!inGrid(x, y)) {
        return;
    }
    if (content.type <= 0) {
        content = Content{};
    }
    _cells[static_cast<std::size_t>(x + y * _colCount)] = content;
}

void Grid::setType(int x, int y, int type) {
    if (inGrid(x, y) && type > 0) {
        _cells[static_cast<std::size_t>(x + y * _colCount)].type = type;
    } else {
        clear(x, y);
    }
}

void Grid::setShield(int x, int y, int shield) {
    if (isOccupied(x, y)) {
        _cells[static_cast<std::size_t>(x + y * _colCount)].shield = shield;
    }
}

void Grid::setActive(int x, int y, bool active) {
    if (isOccupied(x, y)) {
        _cells[static_cast<std::size_t>(x + y * _colCount)].active = active;
    }
}

int Grid::countAtRow(int y) const {
    if (y < 0 || y >= _rowCount) {
        return 0;
    }
    int n = 0;
    for (int x = 0; x < _colCount; ++x) {
        n += isOccupied(x, y) ? 1 : 0;
    }
    return n;
}

int Grid::count() const {
    return static_cast<int>(
        std::count_if(_cells.begin(), _cells.end(), [](const Content& c) { return c.type > 0; }));
}

int Grid::getContentRowCount() const {
    // Asked before every aim is traced: the last occupied cell, read straight from the cells.
    const auto last =
        std::find_if(_cells.rbegin(), _cells.rend(), [](const Content& c) { return c.type > 0; });
    if (last == _cells.rend() || _colCount <= 0) {
        return 0;
    }
    return static_cast<int>(std::distance(last, _cells.rend()) - 1) / _colCount + 1;
}

int Grid::neighbours(int x, int y, Cell (&out)[6]) const {
    const int dx = isShiftedRow(y) ? 0 : -1;
    const Cell cand[6] = {{x - 1, y},          {x + 1, y},      {x + dx, y - 1},
                          {x + dx + 1, y - 1}, {x + dx, y + 1}, {x + dx + 1, y + 1}};
    int n = 0;
    for (const Cell& c : cand) {
        if (inGrid(c)) {
            out[n++] = c;
        }
    }
    return n;
}

CellList Grid::neighbourCells(int x, int y) const {
    Cell around[6];
    const int n = neighbours(x, y, around);
    return CellList(around, around + n);
}

CellList Grid::occupiedNeighbours(int x, int y) const {
    CellList out;
    for (const Cell& c : neighbourCells(x, y)) {
        if (isOccupied(c.x, c.y)) {
            out.push_back(c);
        }
    }
    return out;
}

CellList Grid::occupiedCells() const {
    CellList out;
    for (int y = 0; y < _rowCount; ++y) {
        for (int x = 0; x < _colCount; ++x) {
            if (isOccupied(x, y)) {
                out.push_back({x, y});
            }
        }
    }
    return out;
}

CellList Grid::occupiedAtRow(int y) const {
    CellList out;
    if (y < 0 || y >= _rowCount) {
        return out;
    }
    for (int x = 0; x < _colCount; ++x) {
        if (isOccupied(x, y)) {
            out.push_back({x, y});
        }
    }
    return out;
}

void Grid::collectConnected(int type, int x, int y, CellList& out, std::vector<std::uint8_t>& visited) const {
    // Depth first in neighbour order, as a recursive walk would visit: neighbours are pushed in reverse
    // and the visited test is made when a cell is taken off the stack.
    std::vector<int> stack{x + y * _colCount};
    while (!stack.empty()) {
        const int idx = stack.back();
        stack.pop_back();
        auto& mark = visited[static_cast<std::size_t>(idx)];
        if (mark) {
            continue;
        }
        mark = 1;
        const int t = _cells[static_cast<std::size_t>(idx)].type;
        if (t <= 0) {
            continue;
        }
        if (type >= 0 && t != type && t != BubbleType::Rainbow) {
            continue;
        }
        out.push_back(fromIdx(idx));
        const CellList around = neighbourCells(idx % _colCount, idx / _colCount);
        for (auto it = around.rbegin(); it != around.rend(); ++it) {
            const int nidx = it->x + it->y * _colCount;
            if (!visited[static_cast<std::size_t>(nidx)]) {
                stack.push_back(nidx);
            }
        }
    }
}

CellList Grid::connected(int type, int x, int y) const {
    CellList out;
    if (!inGrid(x, y)) {
        return out;
    }
    std::vector<std::uint8_t> visited(_cells.size(), 0);
    collectConnected(type, x, y, out, visited);
    return out;
}

CellList Grid::hanging() const {
    CellList floating;
    // Sets never share a cell, so one set of marks serves every set: an empty cell marked by one set
    // stops no other, since no search passes through empty cells.
    std::vector<std::uint8_t> visited(_cells.size(), 0);
    CellList set;
    const int limit = std::min(getContentRowCount(), _rowCount) * _colCount;
    for (int idx = 0; idx < limit; ++idx) {
        if (_cells[static_cast<std::size_t>(idx)].type <= 0 || visited[static_cast<std::size_t>(idx)]) {
            continue;
        }
        set.clear();
        collectConnected(-1, idx % _colCount, idx / _colCount, set, visited);
        const bool anchored = std::any_of(set.begin(), set.end(), [](const Cell& c) { return c.y == 0; });
        if (!anchored) {
            floating.insert(floating.end(), set.begin(), set.end());
        }
    }
    return floating;
}

CellList Grid::inRange(GridPoint p, float radius) const {
    CellList out;
    const float r2 = radius * radius;
    for (const Cell& c : occupiedCells()) {
        const GridPoint centre = cellCentre(c.x, c.y);
        const float dx = centre.x - p.x, dy = centre.y - p.y;
        if (dx * dx + dy * dy < r2) {
            out.push_back(c);
        }
    }
    return out;
}

CellList Grid::inRangeOfType(int type, GridPoint p, float radius) const {
    CellList out;
    if (type == 0) {
        return out;
    }
    for (const Cell& c : inRange(p, radius)) {
        const int t = getType(c.x, c.y);
        if (type >= 1 ? t == type : BubbleType::isColor(t)) {
            out.push_back(c);
        }
    }
    return out;
}

Cell Grid::closestActive(int type, int row, int from, int to, int visibleRows) const {
    // Rows below the content hold nothing; rows above the view are out of the player's sight.
    const int contentRows = getContentRowCount();
    const int lo = std::max({0, contentRows - visibleRows});
    const int hi = std::min(contentRows, _rowCount - 1);
    const int start = std::clamp(row + from, lo, std::max(lo, hi));
    const int end = std::clamp(row + to, lo, std::max(lo, hi));
    const int dir = end >= start ? 1 : -1;
    for (int y = start;; y += dir) {
        for (int x = 0; x < _colCount; ++x) {
            const Content c = get(x, y);
            if (c.type > 0 && c.type == type && c.active) {
                return {x, y};
            }
        }
        if (y == end) {
            break;
        }
    }
    return {};
}

std::pair<int, int> Grid::hitTest(GridPoint world, GridPoint origin) const {
    const Cell g = pointToCell(world, origin);
    const int x = g.x, y = g.y;
    if (y >= _rowCount) {
        // Below the last spare row there is no cell to land in: the bubble flies on.
        return {-1, -1};
    }
    auto worldCentre = [&](Cell c) {
        const GridPoint rel = cellCentre(c.x, c.y);
        return GridPoint{rel.x + origin.x, rel.y + origin.y};
    };
    // Above the grid the row's parity can differ from row 0's: keep the column to row 0's cells.
    int attachX = y > 0 ? x : std::min(x, std::max(0, getUsableColCount(0) - 1));
    int attachY = std::max(y, 0);
    int hitIdx = -1;
    if (y > 0) {
        Cell nearest;
        float best = std::numeric_limits<float>::max();
        // Every sample of every aim asks this: the neighbours stay on the stack.
        Cell around[6];
        const int n = neighbours(x, y, around);
        for (const Cell& c : std::span(around, static_cast<std::size_t>(n))) {
            if (isOccupied(c.x, c.y)) {
                const float d = distance(worldCentre(c), world);
                if (d < best) {
                    best = d;
                    nearest = c;
                }
            }
        }
        if (!nearest.isValid() || best > kStickDistanceFactor * _radius) {
            return {-1, -1};
        }
        hitIdx = toIdx(nearest);
    }

    // The centre can reach an occupied cell before any neighbour came within 1.5 r: crossing a corner
    // of the cell under it at a slant, or rising straight into an occupied top-row cell. Landing there
    // would stack two bubbles in one cell, so the shot takes the free neighbour cell nearest to it
    // and counts the occupant as the bubble it hit.
    if (isOccupied(attachX, attachY)) {
        Cell bestCell;
        float best = std::numeric_limits<float>::max();
        for (const Cell& c : neighbourCells(attachX, attachY)) {
            if (isOccupied(c.x, c.y) || c.x >= getUsableColCount(c.y)) {
                continue;
            }
            const float d = distance(worldCentre(c), world);
            if (d < best) {
                best = d;
                bestCell = c;
            }
        }
        if (!bestCell.isValid()) {
            return {-1, -1};
        }
        hitIdx = toIdx({attachX, attachY});
        attachX = bestCell.x;
        attachY = bestCell.y;
    }
    return {toIdx({attachX, attachY}), hitIdx};
}

void Grid::fillIfEmpty(int x, int y, const Fill& fill) const {
    if (!inGrid(x, y) || x >= getUsableColCount(y) || isOccupied(x, y)) {
        return;
    }
    fill({x, y});
}

void Grid::repairHanging(const Fill& fill) const {
    for (const Cell& start : hanging()) {
        int x = start.x, y = start.y;
        while (y > 0) {
            const int ny = y - 1;
            // The upper-right neighbour's column, kept off the wall cell of a shifted row.
            int nx = x;
            if (x >= -1 && isShiftedRow(y) && x + 1 <= _colCount - 1) {
                nx = x + 1;
            }
            nx = std::min(nx, getUsableColCount(ny) - 1);
            fillIfEmpty(nx, ny, fill);
            x = nx;
            y = ny;
        }
    }
}

void Grid::repairSpecials(const Fill& fill) const {
    CellList specials;
    for (const Cell& c : occupiedCells()) {
        const int t = getType(c.x, c.y);
        if (t == BubbleType::Thunder || t == BubbleType::PowerClear || t == BubbleType::Pandora) {
            specials.push_back(c);
        }
    }
    for (const Cell& c : specials) {
        // The type is read again: a fill may not change it, but the list was taken before any fill.
        if (getType(c.x, c.y) == BubbleType::Thunder) {
            // A thunder bubble always has a full row to clear.
            for (int cx = 0; cx < getUsableColCount(c.y); ++cx) {
                fillIfEmpty(cx, c.y, fill);
            }
        }
        if (c.y >= 1) {
            const int left = isShiftedRow(c.y) ? c.x : c.x - 1;
            fillIfEmpty(left, c.y - 1, fill);
            fillIfEmpty(left + 1, c.y - 1, fill);
        }
    }
}
