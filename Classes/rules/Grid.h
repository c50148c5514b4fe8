// Grid — the hexagonal grid as plain data: what each cell holds, the cells' geometry, and the searches
// every shot rule asks (neighbours, connected and hanging sets, reach, where a flying bubble sticks).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A cell as (column, row); row 0 is the top row. (-1, -1) is no cell.
struct Cell {
    int x = -1;
    int y = -1;
    constexpr bool isValid() const { return x >= 0 && y >= 0; }
    constexpr bool operator==(const Cell&) const = default;
};

// A point in the grid's units, y growing upwards (the play field's own coordinates).
struct GridPoint {
    float x = 0;
    float y = 0;
};

using CellList = std::vector<Cell>;

class Grid {
public:
    // A flying bubble sticks once its nearest neighbour is this many radii away or closer.
    static constexpr float kStickDistanceFactor = 1.5f;
    // Rows are 1.732 radii high: the rounded factor the levels were laid out with.
    static constexpr float kRowHeightFactor = 1.732f;

    // What one cell holds; type 0 is empty.
    struct Content {
        int type = 0;
        int shield = 0;     // hits it still absorbs
        bool active = true; // a chain thunder passes a chain on only while lit
    };

    Grid() = default;
    // `rows` counts every row, the spare ones below the layout included.
    Grid(int rows, int cols, bool firstLineHalfAlign, float radius);

    int getRowCount() const { return _rowCount; }
    int getColCount() const { return _colCount; }
    bool isFirstLineHalfAlign() const { return _firstLineHalfAlign; }
    float getRadius() const { return _radius; }
    float getCellWidth() const { return 2 * _radius; }
    float getRowHeight() const { return _radius * kRowHeightFactor; }

    bool inGrid(int x, int y) const { return x >= 0 && y >= 0 && x < _colCount && y < _rowCount; }
    bool inGrid(Cell c) const { return inGrid(c.x, c.y); }
    // Whether a row is offset right by half a cell (even rows with firstLineHalfAlign, else odd rows).
    bool isShiftedRow(int row) const;
    // Cells a shot can land in on a row: one fewer on a shifted row, whose last cell is the wall.
    int getUsableColCount(int row) const;
    // x + y * columns; -1 for a cell with a negative part.
    int toIdx(Cell c) const;
    Cell fromIdx(int idx) const;

    // ---- geometry (relative to the grid's origin, the top-left corner of row 0) ---------------------
    GridPoint cellCentre(int x, int y) const;
    // The cell under a point given in the world with the grid's origin there: the row may be negative
    // above the grid; the column is clamped to the usable columns of that row.
    Cell pointToCell(GridPoint world, GridPoint origin) const;

    // ---- contents -----------------------------------------------------------------------------------
    // The cell's content; an empty one for a cell outside the grid.
    Content get(int x, int y) const;
    int getType(int x, int y) const { return get(x, y).type; }
    bool isOccupied(int x, int y) const { return getType(x, y) > 0; }
    // Ignored outside the grid; type <= 0 empties the cell.
    void set(int x, int y, Content content);
    void setType(int x, int y, int type);
    void setShield(int x, int y, int shield);
    void setActive(int x, int y, bool active);
    void clear(int x, int y) { set(x, y, Content{}); }
    int countAtRow(int y) const;
    int count() const;
    // 1 + the lowest row holding a bubble (0 for an empty grid).
    int getContentRowCount() const;

    // ---- searches -----------------------------------------------------------------------------------
    // The neighbour cells inside the grid, in neighbour order: left, right, the two above, the two below.
    CellList neighbourCells(int x, int y) const;
    // The same, occupied ones only.
    CellList occupiedNeighbours(int x, int y) const;
    // Occupied cells row by row, left to right.
    CellList occupiedCells() const;
    CellList occupiedAtRow(int y) const;
    // The cells connected to (x, y) in colour `type` (rainbows join every colour), or every connected
    // occupied cell for type -1, in the order a depth-first walk in neighbour order meets them; the
    // start cell must pass the test itself.
    CellList connected(int type, int x, int y) const;
    // Every occupied cell no longer hanging from row 0, set by set in the order the rows are read.
    CellList hanging() const;
    // Occupied cells whose centres are strictly closer than `radius` to p (relative to the origin).
    CellList inRange(GridPoint p, float radius) const;
    // The same limited to `type` (type >= 1), to any plain colour (type < 0), or to nothing (type 0).
    CellList inRangeOfType(int type, GridPoint p, float radius) const;
    // The first lit cell of `type` in rows row + from .. row + to, kept within the content and the
    // `visibleRows` lowest content rows, each row read left to right; no cell when there is none.
    Cell closestActive(int type, int row, int from, int to, int visibleRows) const;
    // Where a flying bubble centred on world point p sticks, with the grid's origin at `origin`:
    // (attach cell index, hit cell index); (index in row 0, -1) at the ceiling; (-1, -1) while there is
    // no contact.
    std::pair<int, int> hitTest(GridPoint world, GridPoint origin) const;

    // ---- random-layout repair -----------------------------------------------------------------------
    // `fill` is asked to fill an empty usable cell (it may leave it empty).
    using Fill = std::function<void(Cell)>;
    // Gives every hanging bubble a chain of cells up to the top row: the upper-right neighbour each
    // time, or the upper-left one where that would be a shifted row's wall cell.
    void repairHanging(const Fill& fill) const;
    // Thunder bubbles get their whole row filled; thunder, power-clear and pandora bubbles get both
    // cells above them filled.
    void repairSpecials(const Fill& fill) const;

private:
    // neighbourCells into `out`, without a list: the count.
    int neighbours(int x, int y, Cell (&out)[6]) const;
    void fillIfEmpty(int x, int y, const Fill& fill) const;
    void collectConnected(int type, int x, int y, CellList& out, std::vector<std::uint8_t>& visited) const;

    int _rowCount = 0, _colCount = 0;
    bool _firstLineHalfAlign = false;
    float _radius = 0;
    std::vector<Content> _cells;
};
