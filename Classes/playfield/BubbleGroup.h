// BubbleGroup — the hexagonal grid of bubbles hanging from the top, drawn: its Grid is what the cells hold
// (and decides the geometry and the searches); a sprite keyed by each occupied cell shows it, with the
// removal effects and the scrolling.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/SpriteBatchNode.h"
#include "rules/Grid.h"

#include <string>
#include <utility>
#include <vector>

class AnimBody;
class AnimSprite;
class GridBubble;

// Lists of grid bubbles hold them, so a removal list stays valid while its bubbles play their effects.
// Searches give an empty list when they find nothing.
using BubbleList = std::vector<engine::RefPtr<GridBubble>>;

class BubbleGroup : public engine::SpriteBatchNode {
public:
    // The radius every game grid uses; cells are two radii wide, rows 1.732 radii high: the rounded
    // factor, not the square root of 3, because every level's layout and every replay's landing cell
    // were made with it.
    static constexpr float KBubbleRadius = 20.52f;
    static constexpr float KRowHeightFactor = 1.732f;
    // Eleven bubbles: the width of the play field between its walls.
    static constexpr float KPlayFieldWidth = 451.44f;
    // Rows kept below the level's own rows so shots and repairs always have room.
    static constexpr int KSpareRows = 60;
    // A flying bubble sticks once its nearest neighbour is this many radii away or closer.
    static constexpr float KStickDistanceFactor = 1.5f;

    // A grid of (rows + 60) x cols empty cells on the atlas texture `textureFile`; its node position is
    // the top-left corner of row 0. Null when the texture is missing or the size is not positive.
    static engine::RefPtr<BubbleGroup> create(int rows, int cols, bool firstLineHalfAlign, float radius,
                                              float topY, float bottomLineY, const std::string& textureFile,
                                              bool withTopRowLights);
    bool init(int rows, int cols, bool firstLineHalfAlign, float radius, float topY, float bottomLineY,
              const std::string& textureFile, bool withTopRowLights);
    // New geometry for the level's next bubble group: cells emptied, counts 0, the scroll dropped. Sprites
    // already on the grid stay (the game calls it once the grid has been cleared).
    bool reInit(int rows, int cols, bool firstLineHalfAlign, float radius, float topY, float bottomLineY,
                const std::string& textureFile, bool withTopRowLights);
    // A stand-alone example layout for the guides at `origin` (the first argument plays no part).
    static engine::RefPtr<BubbleGroup> createBubbleLayout(BubbleGroup* group, int rows, int cols,
                                                          engine::Vec2 origin,
                                                          const std::vector<std::pair<int, int>>& layout,
                                                          bool withTopRowLights);
    // Places (type, shield) pairs in cell order (index i -> column i mod cols, row i div cols); types <= 0
    // are skipped; special types get their overlays.
    void setBubbleTypeAndEffect(const std::vector<std::pair<int, int>>& layout, int cols);

    // ---- geometry ---------------------------------------------------------------------------------
    int getRowCount() const { return _rowCount; }
    int getColCount() const { return _colCount; }
    float getRadius() const { return _radius; }
    bool isFirstLineHalfAlign() const { return _firstLineHalfAlign; }
    float getTopY() const { return _topY; }
    float getBottomLineY() const { return _bottomLineY; }
    float getCellWidth() const { return _cellWidth; }
    float getRowHeight() const { return _rowHeight; }
    int getVisibleRowCount() const { return _visibleRowCount; }
    float getWidth() const { return static_cast<float>(_colCount) * _cellWidth; }
    float getHeight() const { return static_cast<float>(_rowCount) * _rowHeight; }
    float getContentHeight() const { return static_cast<float>(_contentRowCount) * _rowHeight; }
    // 1 + the lowest row holding a bubble (0 for an empty grid), and its value before the last change.
    int getContentRowCount() const { return _contentRowCount; }
    int getPrevContentRowCount() const { return _prevContentRowCount; }
    // (origin.x, origin.y - height, width, height).
    engine::Rect getRect() const;
    engine::Vec2 getOrigin() const { return getPosition(); }
    void setOrigin(engine::Vec2 p) { setPosition(p); }

    // Whether a row is offset right by half a cell (even rows with firstLineHalfAlign, else odd rows).
    bool isShiftedRow(int row) const;
    // r on a shifted row, else 0.
    float getSX(bool firstLineHalfAlign, int row) const;
    // Cells a shot can land in on a row: one fewer on a shifted row.
    int getUsableColCount(int row) const;
    // Centre of a cell relative to the origin, and in the world.
    engine::Vec2 gridToRelativePoint(int x, int y) const;
    engine::Vec2 gridToWorldPoint(int x, int y) const;
    engine::Vec2 relativePointToWorldPoint(engine::Vec2 p) const;
    // The cell under a world point as (column, row) in whole numbers: the row may be negative above the
    // grid; the column is clamped to the usable columns of that row.
    engine::Vec2 worldPointToGrid(engine::Vec2 p) const;
    // x + y * columns; -1 when x or y is negative.
    int gridToIdx(int x, int y) const;
    // (-1, -1) for a negative index.
    engine::Vec2 idxToGrid(int idx) const;
    // The column of the upper-right neighbour of (x, y).
    int getProperGridX(int x, int y) const;

    // ---- cells ------------------------------------------------------------------------------------
    // Every change below is made to the cell first, and the cell's bubble then shows it (at once, or with
    // its effect): a bubble never changes a cell itself, and one on its way out holds no cell.
    // The cell content, or the empty marker (NSNULL) for an empty cell or one outside the grid.
    engine::Ref* getBubbleEx(int x, int y) const;
    // The same with null for empty.
    GridBubble* getBubble(int x, int y) const;
    // type > 0 puts a new bubble in the cell; type 0 empties it. A bubble already there vanishes. Returns
    // the new bubble, null for type 0 or a cell outside the grid (ignored).
    GridBubble* setBubble(int type, int x, int y);
    // The hits the cell's bubble still absorbs (>= 1 shows the shield, < 1 fades it); an empty cell
    // ignores it.
    void setShield(int x, int y, int shield);
    // A chain thunder's blinking went lit or dark: its cell follows. The rhythm runs on the bubble's own
    // timer because it is what the player watches; nothing else a bubble does reaches its cell.
    void onBubbleBlinked(GridBubble* bubble);
    // What the cells hold, as plain data: the rules read it, and a copy can be played on freely.
    const Grid& getGrid() const { return _grid; }
    // The bubbles of a list of cells, in its order (empty cells skipped).
    BubbleList bubblesAt(const CellList& cells) const;
    // Where a chain thunder in a cell stands in the blinking rhythm: 0, 1 or 2, never the same for two
    // neighbouring cells.
    int getChainBlinkPhase(int x, int y) const;
    // The chain thunders' rhythm: lit for 2 s, dark for 1 s. A bubble of phase k first goes dark 1 + k s
    // after it is placed, so every chain thunder starts lit, a third of them are dark at any moment from
    // then on, and two neighbours are never dark together.
    static constexpr float KChainLitTime = 2;
    static constexpr float KChainDarkTime = 1;

    // Occupied neighbours in neighbour order: left, right, the two above, the two below.
    BubbleList getNeighboursAtGrid(int x, int y) const;
    BubbleList getNeighboursAtWorldPoint(engine::Vec2 p) const;
    // Occupied cells row by row, left to right.
    BubbleList findAllBubbles() const;
    BubbleList getBubblesAtRow(int y) const;
    int getBubbleCountAtRow(int y) const;
    // Bubbles strictly closer than `radius` to p; p and the bubbles in coordinates relative to the origin.
    BubbleList getBubblesInRange(engine::Vec2 p, float radius) const;
    // The same limited to `type` (type >= 1), to any plain colour (type < 0), or to nothing (type 0).
    BubbleList getOneTypeBubblesInRange(int type, engine::Vec2 p, float radius) const;
    // Counts of the colours 1..6 over the lowest `rows` content rows (all of them when rows < 0 or too many).
    std::vector<int> getBubbleStats(int rows) const;
    // The first active bubble of `type` in rows row + from .. row + to (kept within the content and the
    // rows in view), each scanned left to right; null when none.
    GridBubble* findClosestActiveBubbleInRange(int type, int row, int from, int to) const;

    // ---- searches ---------------------------------------------------------------------------------
    // Where a flying bubble centred on world point p sticks: (attach cell index, hit cell index);
    // (index in row 0, -1) at the ceiling; (-1, -1) while there is no contact.
    std::pair<int, int> testHitBubbles(engine::Vec2 p) const;
    // The bubbles connected to (x, y) in colour `type` (rainbows join every colour), or all connected
    // bubbles for type -1; the start cell must pass the test itself.
    BubbleList findConnectedBubbles(int type, int x, int y);
    // Every bubble no longer hanging from row 0.
    BubbleList findDisconnectedBubbles();

    // ---- removal and change ------------------------------------------------------------------------
    // What a removal did: the bubbles that left their cells (playing their way out), in the cells' order,
    // and how many shields took the hit instead.
    struct Removal {
        BubbleList left;
        int shieldsHeld = 0;
    };
    // Empties the cells; their bubbles vanish at once.
    BubbleList removeCells(const CellList& cells);
    // Empties each cell whose shield is down (or every one with ignoreShield) and pops its bubble, the
    // i-th popped after i * step seconds when step > 0; a shielded one loses a layer instead. Empty cells,
    // or a cell listed twice, count nothing.
    Removal popCells(const CellList& cells, bool ignoreShield, float step);
    // Empties the cells; their bubbles scorch and fade.
    BubbleList blowCells(const CellList& cells);
    // The cells take `type` now; their bubbles change with a pulse, the i-th after i * step seconds when
    // step > 0 (the picture catches up with the cell).
    void changeTypes(const CellList& cells, int type, float step);
    // Every curse bubble becomes a thunder bubble with its overlay.
    void replaceCurseBubbleWithThunderBubble();
    // Rows cleared from the bottom of the level's own rows.
    int getRemoveLineCount() const { return _removeLineCount; }
    // A rebuilt grid starts at 0; the challenge's next round carries the run's count over with this.
    void setRemoveLineCount(int n) { _removeLineCount = n; }

    // ---- effects and view -------------------------------------------------------------------------
    // Nudges each bubble by its distance to p (relative to the origin, as the bubbles' positions).
    void shakeBubbles(const BubbleList& list, engine::Vec2 p, float direction);
    // Scrolls so the content's lower edge sits on bottomLineY (never lower than topY), then the lights.
    void fitToView();
    // Light i shows exactly when cell (i, 0) is empty.
    void updateTopRowLightEffect();
    // Whether the scroll is still moving.
    bool isScrolling() const;
    // The scroll body, null before the first scroll.
    AnimBody* getAnim() const { return _anim.get(); }
    const std::vector<engine::RefPtr<AnimSprite>>& getTopRowLights() const { return _topRowLights; }

    // ---- random-layout repair ---------------------------------------------------------------------
    // Gives every floating bubble a chain of bubbles (drawn from pickTypes) up to the top row.
    void processBubblesWithRulesOfNotDrop(const std::vector<int>& pickTypes);
    // Thunder bubbles get a full row; thunder, power-clear and pandora bubbles get both cells above filled.
    void processSpecialTypeBubblesWithLayout(const std::vector<int>& pickTypes);

    void update(float dt) override;

    BubbleGroup();
    ~BubbleGroup() override;

private:
    bool setup(int rows, int cols, bool firstLineHalfAlign, float radius, float topY, float bottomLineY,
               bool withTopRowLights);
    void buildTopRowLights();
    void updateBubbleBottom(int row, int addedType);
    bool inGrid(int x, int y) const { return _grid.inGrid(x, y); }
    void fillCell(Cell c, const std::vector<int>& pickTypes);
    // Takes the bubble out of its cell and empties the cell; the bubble then shows its way out.
    engine::RefPtr<GridBubble> takeBubble(int x, int y);

    int _rowCount = 0, _colCount = 0;
    float _radius = 0;
    bool _firstLineHalfAlign = false;
    float _topY = 0, _bottomLineY = 0;
    float _cellWidth = 0, _rowHeight = 0;
    // What the cells hold; the bubbles below are its pictures, one a cell.
    Grid _grid;
    // Each occupied cell's bubble; null is the empty cell (getBubbleEx shows it as the NSNULL marker).
    std::vector<engine::RefPtr<GridBubble>> _cells;
    engine::RefPtr<AnimBody> _anim;
    std::vector<engine::RefPtr<AnimSprite>> _topRowLights;
    int _contentRowCount = 0, _prevContentRowCount = 0;
    int _visibleRowCount = 0;
    int _removeLineCount = 0;
};
