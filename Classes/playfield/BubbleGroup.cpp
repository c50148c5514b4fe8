/*
 * Keeps a staggered field of bubbles in two parallel records: _grid holds the cell values that the
 * searches read, and _cells holds the sprites. setBubble and takeBubble fill and empty a cell in
 * both and refresh the count of rows in use. Searches on _grid yield cell lists, which bubblesAt
 * turns into bubbles; the removal methods take such lists and hand back the bubbles that left.
 * fitToView scrolls by the current row count and refreshes the top-row lights, so it belongs after
 * a batch of changes.
 */
#include "playfield/BubbleGroup.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/NSNULL.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/TextureCache.h"
#include "playfield/BubbleType.h"
#include "playfield/GridBubble.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace engine;

namespace {
constexpr int kLightZ = -1;
const char* const kLayoutTexture = "map_game_elements.pvr.ccz";
} // namespace

BubbleGroup::BubbleGroup() = default;

BubbleGroup::~BubbleGroup() {
    // Bubbles may outlive the grid in removal lists: they must not keep pointing at it.
    for (auto& cell : _cells) {
        if (cell) {
            cell->detachFromGroup();
        }
    }
    // takeBubble empties a cell without touching the children, so a bubble on its way out can be
    // reached only here.
    for (const auto& child : _children) {
        if (auto* bubble = dynamic_cast<GridBubble*>(child.get())) {
            bubble->detachFromGroup();
        }
    }
}

RefPtr<BubbleGroup> BubbleGroup::create(int rows, int cols, bool firstLineHalfAlign, float radius, float topY,
                                        float bottomLineY, const std::string& textureFile,
                                        bool withTopRowLights) {
    RefPtr<BubbleGroup> group(new BubbleGroup());
    if (!group->init(rows, cols, firstLineHalfAlign, radius, topY, bottomLineY, textureFile,
                     withTopRowLights)) {
        return nullptr;
    }
    return group;
}

bool BubbleGroup::init(int rows, int cols, bool firstLineHalfAlign, float radius, float topY,
                       float bottomLineY, const std::string& textureFile, bool withTopRowLights) {
    Texture* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        ELOG_ERROR("BubbleGroup: no texture %s", textureFile.c_str());
        return false;
    }
    if (!initWithTexture(texture, 100)) {
        return false;
    }
    return setup(rows, cols, firstLineHalfAlign, radius, topY, bottomLineY, withTopRowLights);
}

bool BubbleGroup::reInit(int rows, int cols, bool firstLineHalfAlign, float radius, float topY,
                         float bottomLineY, const std::string& textureFile, bool withTopRowLights) {
    (void)textureFile; // the batch keeps its texture: every grid draws from the play-field atlas
    unscheduleUpdate();
    _anim = nullptr;
    // Earlier lights stay in the tree but would pulse over cells of the old geometry: put them away.
    for (auto& light : _topRowLights) {
        light->setVisible(false);
    }
    _topRowLights.clear();
    // This must come before setup, which overwrites the cells and lets go of the old bubbles.
    for (auto& cell : _cells) {
        if (cell) {
            cell->detachFromGroup();
        }
    }
    return setup(rows, cols, firstLineHalfAlign, radius, topY, bottomLineY, withTopRowLights);
}

// Shared by init and reInit: resets the row counts and rebuilds both records at the same size.
// Zero rows are allowed, as the spare rows are added on top; the negated radius test turns away
// NaN too.
bool BubbleGroup::setup(int rows, int cols, bool firstLineHalfAlign, float radius, float topY,
                        float bottomLineY, bool withTopRowLights) {
    if (rows < 0 || cols <= 0 || !(radius > 0)) {
        ELOG_ERROR("BubbleGroup: bad size %d x %d, radius %f", rows, cols, static_cast<double>(radius));
        return false;
    }
    _rowCount = rows + KSpareRows;
    _colCount = cols;
    _radius = radius;
    _firstLineHalfAlign = firstLineHalfAlign;
    _topY = topY;
    _bottomLineY = bottomLineY;
    _cellWidth = radius * 2;
    _rowHeight = radius * KRowHeightFactor;
    const std::size_t n = static_cast<std::size_t>(_rowCount) * static_cast<std::size_t>(_colCount);
    _grid = Grid(_rowCount, _colCount, firstLineHalfAlign, radius);
    _cells.assign(n, nullptr);
    _contentRowCount = 0;
    _prevContentRowCount = 0;
    _removeLineCount = 0;
    // Rounded up so that a row only partly in view counts: a height of 400 with rows of 35 gives
    // 12. Equal top and bottom lines, as createBubbleLayout passes, give 0.
    _visibleRowCount = static_cast<int>(std::ceil((topY - bottomLineY) / _rowHeight));
    if (withTopRowLights) {
        buildTopRowLights();
    }
    return true;
}

void BubbleGroup::buildTopRowLights() {
    // Only cells a shot can land in get a light: the last cell of a shifted row lies on the wall.
    const int count = getUsableColCount(0);
    for (int i = 0; i < count; ++i) {
        RefPtr<AnimSprite> light = AnimSprite::createWithSpriteFrameName("bubble_empty_light1");
        // Stops rather than skips: updateTopRowLightEffect takes light i for column i, and a gap
        // would shift the later ones.
        if (!light) {
            return;
        }
        light->setPosition(gridToRelativePoint(i, 0));
        light->setVisible(false);
        addChild(light.get(), kLightZ);
        light->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.2f, 1, AnimBody::PingPong, 0, AnimBody::Loop);
        if (RefPtr<AnimSprite> sparkle = AnimSprite::createWithSpriteFrameName("bubble_empty_light2")) {
            const Size s = light->getContentSize();
            sparkle->setPosition(Vec2(s.width / 2, s.height / 2));
            light->addChild(sparkle.get());
            sparkle->playAnim()->rotate(0, 360, 5, AnimBody::Linear, 0, AnimBody::Loop);
        }
        _topRowLights.push_back(light);
    }
}

RefPtr<BubbleGroup> BubbleGroup::createBubbleLayout(BubbleGroup* group, int rows, int cols, Vec2 origin,
                                                    const std::vector<std::pair<int, int>>& layout,
                                                    bool withTopRowLights) {
    (void)group;
    RefPtr<BubbleGroup> grid =
        create(rows, cols, false, KBubbleRadius, 0, 0, kLayoutTexture, withTopRowLights);
    if (!grid) {
        return nullptr;
    }
    grid->setOrigin(origin);
    grid->setBubbleTypeAndEffect(layout, cols);
    return grid;
}

// Reads the layout row by row, cols entries to a row: with 11 columns, entry 25 is column 3 of row
// 2. An entry of 0 or less still takes up its place but sets nothing, and one that falls outside
// the grid is dropped.
void BubbleGroup::setBubbleTypeAndEffect(const std::vector<std::pair<int, int>>& layout, int cols) {
    if (cols <= 0) {
        return;
    }
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const auto [type, shield] = layout[i];
        if (type <= 0) {
            continue;
        }
        const int x = static_cast<int>(i % static_cast<std::size_t>(cols));
        const int y = static_cast<int>(i / static_cast<std::size_t>(cols));
        GridBubble* bubble = setBubble(type, x, y);
        if (!bubble) {
            continue;
        }
        if (shield >= 1) {
            setShield(x, y, shield);
        }
        if (BubbleType::hasLayoutOverlay(type)) {
            Utils::configBubbleEffect(bubble->getOverlayEffect(), type);
        }
    }
}

// ---- geometry ---------------------------------------------------------------------------------------

Rect BubbleGroup::getRect() const {
    const Vec2 o = getOrigin();
    // The origin is the top left corner and the field hangs down from it, so the rectangle starts
    // one height lower.
    return {o.x, o.y - getHeight(), getWidth(), getHeight()};
}

bool BubbleGroup::isShiftedRow(int row) const {
    return _grid.isShiftedRow(row);
}

float BubbleGroup::getSX(bool firstLineHalfAlign, int row) const {
    // In C++ -1 % 2 is -1; adding 2 keeps negative rows alternating, so row -1 is odd like row 1.
    const bool even = ((row % 2) + 2) % 2 == 0;
    return (firstLineHalfAlign ? even : !even) ? _radius : 0;
}

int BubbleGroup::getUsableColCount(int row) const {
    return _grid.getUsableColCount(row);
}

Vec2 BubbleGroup::gridToRelativePoint(int x, int y) const {
    const GridPoint p = _grid.cellCentre(x, y);
    return {p.x, p.y};
}

Vec2 BubbleGroup::gridToWorldPoint(int x, int y) const {
    return relativePointToWorldPoint(gridToRelativePoint(x, y));
}

Vec2 BubbleGroup::relativePointToWorldPoint(Vec2 p) const {
    return p + getOrigin();
}

Vec2 BubbleGroup::worldPointToGrid(Vec2 p) const {
    const Vec2 o = getOrigin();
    const Cell c = _grid.pointToCell({p.x, p.y}, {o.x, o.y});
    return {static_cast<float>(c.x), static_cast<float>(c.y)};
}

// x must be below the column count, as only negatives are turned away: with 11 columns (3, 2)
// gives 25, but (11, 0) would give 11, the index of (0, 1).
int BubbleGroup::gridToIdx(int x, int y) const {
    if (x < 0 || y < 0) {
        return -1;
    }
    return x + y * _colCount;
}

Vec2 BubbleGroup::idxToGrid(int idx) const {
    if (idx < 0 || _colCount <= 0) {
        return {-1, -1};
    }
    return {static_cast<float>(idx % _colCount), static_cast<float>(idx / _colCount)};
}

// Moves a column one to the right in a shifted row, but not past the last: with 11 columns, -1
// becomes 0, 9 becomes 10 and 10 stays.
int BubbleGroup::getProperGridX(int x, int y) const {
    if (x < -1 || !isShiftedRow(y)) {
        return x;
    }
    return x + 1 > _colCount - 1 ? x : x + 1;
}

// ---- cells ------------------------------------------------------------------------------------------

Ref* BubbleGroup::getBubbleEx(int x, int y) const {
    GridBubble* b = getBubble(x, y);
    // An empty or outside cell gives the NSNULL object, not a null pointer, so callers must test
    // for that object.
    return b ? static_cast<Ref*>(b) : static_cast<Ref*>(NSNULL::null());
}

GridBubble* BubbleGroup::getBubble(int x, int y) const {
    if (!inGrid(x, y)) {
        return nullptr;
    }
    return _cells[static_cast<std::size_t>(x + y * _colCount)].get();
}

// Puts a new bubble in the cell, or just clears it when type is 0 or less. Null comes back for a
// cleared cell, a cell outside the grid or a bubble that couldn't be made; in the last case the
// old bubble is gone all the same.
GridBubble* BubbleGroup::setBubble(int type, int x, int y) {
    if (!inGrid(x, y)) {
        return nullptr;
    }
    // A cell holds one bubble: whatever was there goes first, so no sprite is left behind unlisted.
    if (RefPtr<GridBubble> old = takeBubble(x, y)) {
        old->destroy();
    }
    GridBubble* result = nullptr;
    if (type > 0) {
        RefPtr<GridBubble> bubble = GridBubble::create(type, this);
        if (bubble) {
            _grid.set(x, y, {type, 0, true});
            bubble->setGridPos(x, y);
            addChild(bubble.get(), 0);
            _cells[static_cast<std::size_t>(x + y * _colCount)] = bubble;
            result = bubble.get();
            // By now the cell lists the bubble, so blinks it reports pass the check in
            // onBubbleBlinked. The last value passed is 1, 2 or 3 by phase, which sets
            // neighbouring cells apart.
            if (type == BubbleType::ChainThunder) {
                // A chain passes only through lit chain thunders; the rhythm lets a shot meet a dark one.
                bubble->setActive(true, KChainLitTime, KChainDarkTime,
                                  1 + static_cast<float>(getChainBlinkPhase(x, y)));
            }
        }
    }
    updateBubbleBottom(y, result ? type : 0);
    return result;
}

void BubbleGroup::setShield(int x, int y, int shield) {
    GridBubble* b = getBubble(x, y);
    if (!b) {
        return;
    }
    _grid.setShield(x, y, shield);
    b->setShield(shield);
}

int BubbleGroup::getChainBlinkPhase(int x, int y) const {
    // The cell's column counted along the grid's slanting axis (each row down moves it half a cell
    // left), so that the six neighbours of a cell differ from it by 1 or 2 modulo 3.
    const int twiceColumn = 2 * x + (isShiftedRow(y) ? 1 : 0) - y - (isShiftedRow(0) ? 1 : 0);
    // The shift flips with each row, so twiceColumn is even and halves exactly, negatives
    // included. With an unshifted top row, (1, 0) gets phase 1, its side neighbours (0, 0) and (2,
    // 0) get 0 and 2, and (0, 1) and (1, 1) below it get 2 and 0.
    const int slanted = twiceColumn / 2 - y;
    return ((slanted % 3) + 3) % 3;
}

// Empties the cell in both records and hands the bubble over, still a child of the field: the
// caller has to destroy it or play its exit. Null for an outside or empty cell.
RefPtr<GridBubble> BubbleGroup::takeBubble(int x, int y) {
    if (!inGrid(x, y)) {
        return nullptr;
    }
    auto& cell = _cells[static_cast<std::size_t>(x + y * _colCount)];
    RefPtr<GridBubble> bubble = std::move(cell);
    cell = nullptr;
    if (!bubble) {
        return nullptr;
    }
    // Cleared before the row count is refreshed, because that counts through _grid.
    _grid.clear(x, y);
    updateBubbleBottom(y, 0);
    return bubble;
}

void BubbleGroup::onBubbleBlinked(GridBubble* bubble) {
    // Only the cell's own bubble speaks for it: one that has left keeps blinking on its way out.
    if (bubble && getBubble(bubble->getGridX(), bubble->getGridY()) == bubble) {
        _grid.setActive(bubble->getGridX(), bubble->getGridY(), bubble->isActive());
    }
}

BubbleList BubbleGroup::bubblesAt(const CellList& cells) const {
    BubbleList list;
    list.reserve(cells.size());
    for (const Cell& c : cells) {
        if (GridBubble* b = getBubble(c.x, c.y)) {
            list.emplace_back(b);
        }
    }
    return list;
}

// An added bubble can only push the bottom down. For a removal the row isn't used: the scan climbs
// from the old bottom over empty rows, so a bubble taken from above a filled bottom row changes
// nothing. With 10 rows in use and rows 8 and 9 now empty, the count becomes 8, and
// _removeLineCount grows by 2 if the layout itself had at least 10 rows.
void BubbleGroup::updateBubbleBottom(int row, int addedType) {
    if (addedType > 0) {
        if (row + 1 > _contentRowCount) {
            _prevContentRowCount = _contentRowCount;
            _contentRowCount = row + 1;
        }
        return;
    }
    const int old = _contentRowCount;
    int r = std::min(old, _rowCount) - 1;
    while (r >= 0 && getBubbleCountAtRow(r) == 0) {
        --r;
    }
    const int now = r + 1;
    if (now < old) {
        // Only rows of the level's own layout count; shots stuck below it do not make a cleared line.
        if (old <= _rowCount - KSpareRows) {
            _removeLineCount += old - now;
        }
        _prevContentRowCount = old;
        _contentRowCount = now;
    }
}

BubbleList BubbleGroup::getNeighboursAtGrid(int x, int y) const {
    return bubblesAt(_grid.occupiedNeighbours(x, y));
}

BubbleList BubbleGroup::getNeighboursAtWorldPoint(Vec2 p) const {
    const Vec2 g = worldPointToGrid(p);
    return getNeighboursAtGrid(static_cast<int>(g.x), static_cast<int>(g.y));
}

BubbleList BubbleGroup::findAllBubbles() const {
    return bubblesAt(_grid.occupiedCells());
}

BubbleList BubbleGroup::getBubblesAtRow(int y) const {
    return bubblesAt(_grid.occupiedAtRow(y));
}

int BubbleGroup::getBubbleCountAtRow(int y) const {
    return _grid.countAtRow(y);
}

// Measures from where the bubbles are now, in the field's own coordinates, and leaves out those
// exactly at the radius.
BubbleList BubbleGroup::getBubblesInRange(Vec2 p, float radius) const {
    BubbleList list;
    const float r2 = radius * radius;
    for (const auto& cell : _cells) {
        if (cell) {
            const Vec2 d = cell->getPosition() - p;
            if (d.dot(d) < r2) {
                list.push_back(cell);
            }
        }
    }
    return list;
}

BubbleList BubbleGroup::getOneTypeBubblesInRange(int type, Vec2 p, float radius) const {
    BubbleList list;
    if (type == 0) {
        return list;
    }
    for (auto& b : getBubblesInRange(p, radius)) {
        const int t = b->getType();
        // A type of 1 or more asks for that type alone, a negative one for any colour.
        if (type >= 1 ? t == type : BubbleType::isColor(t)) {
            list.push_back(b);
        }
    }
    return list;
}

std::vector<int> BubbleGroup::getBubbleStats(int rows) const {
    // Colour t is counted at index t - 1, so colours must stay within 1 to 6.
    std::vector<int> stats(6, 0);
    // Takes the lowest rows in use: with 10 in use and rows at 4, rows 6 to 9. A negative or too
    // large number means all of them, 0 none.
    const int first = (rows < 0 || rows > _contentRowCount) ? 0 : _contentRowCount - rows;
    for (int y = first; y < std::min(_contentRowCount, _rowCount); ++y) {
        for (int x = 0; x < _colCount; ++x) {
            // The cells' colours, not the pictures': a colour change counts from the moment it is made.
            if (const int t = _grid.getType(x, y); BubbleType::isColor(t)) {
                ++stats[static_cast<std::size_t>(t - 1)];
            }
        }
    }
    return stats;
}

GridBubble* BubbleGroup::findClosestActiveBubbleInRange(int type, int row, int from, int to) const {
    const Cell c = _grid.closestActive(type, row, from, to, _visibleRowCount);
    return getBubble(c.x, c.y);
}

// ---- searches ---------------------------------------------------------------------------------------

std::pair<int, int> BubbleGroup::testHitBubbles(Vec2 p) const {
    const Vec2 o = getOrigin();
    return _grid.hitTest({p.x, p.y}, {o.x, o.y});
}

BubbleList BubbleGroup::findConnectedBubbles(int type, int x, int y) {
    return bubblesAt(_grid.connected(type, x, y));
}

BubbleList BubbleGroup::findDisconnectedBubbles() {
    return bubblesAt(_grid.hanging());
}

// ---- removal ----------------------------------------------------------------------------------------

BubbleList BubbleGroup::removeCells(const CellList& cells) {
    // A cell listed twice is taken once, as the second takeBubble gives null. The returned list
    // keeps the bubbles alive for the caller.
    BubbleList left;
    for (const Cell& c : cells) {
        if (RefPtr<GridBubble> b = takeBubble(c.x, c.y)) {
            b->destroy();
            left.push_back(std::move(b));
        }
    }
    return left;
}

// A shield takes the blow for its bubble: it drops by one and the bubble stays, unless
// ignoreShield is set. Delays count the popped bubbles, not the cells, so a held one leaves no
// gap: with a step of 0.1 and the second of three cells shielded, the first gets 0 and the third
// 0.1. Without a positive step each gets -1.
BubbleGroup::Removal BubbleGroup::popCells(const CellList& cells, bool ignoreShield, float step) {
    Removal r;
    for (const Cell& c : cells) {
        GridBubble* b = getBubble(c.x, c.y);
        if (!b) {
            continue;
        }
        const int shield = _grid.get(c.x, c.y).shield;
        if (!ignoreShield && shield > 0) {
            setShield(c.x, c.y, shield - 1);
            ++r.shieldsHeld;
            continue;
        }
        RefPtr<GridBubble> gone = takeBubble(c.x, c.y);
        gone->destroyWithPopEffect(step > 0 ? static_cast<float>(r.left.size()) * step : -1);
        r.left.push_back(std::move(gone));
    }
    return r;
}

// Unlike popCells, this doesn't look at shields: a shielded bubble goes too.
BubbleList BubbleGroup::blowCells(const CellList& cells) {
    BubbleList left;
    for (const Cell& c : cells) {
        if (RefPtr<GridBubble> b = takeBubble(c.x, c.y)) {
            b->destroyWithBombEffect();
            left.push_back(std::move(b));
        }
    }
    return left;
}

void BubbleGroup::changeTypes(const CellList& cells, int type, float step) {
    int i = 0;
    for (const Cell& c : cells) {
        if (GridBubble* b = getBubble(c.x, c.y)) {
            // The cell takes the type at once while the picture may follow later, so a search in
            // between already sees the new one.
            _grid.setType(c.x, c.y, type);
            b->updateTypeWithPopEffect(type, step > 0 ? static_cast<float>(i) * step : -1);
            ++i;
        }
    }
}

void BubbleGroup::replaceCurseBubbleWithThunderBubble() {
    for (const Cell& c : _grid.occupiedCells()) {
        if (_grid.getType(c.x, c.y) != BubbleType::Curse) {
            continue;
        }
        _grid.setType(c.x, c.y, BubbleType::Thunder);
        if (GridBubble* b = getBubble(c.x, c.y)) {
            b->setType(BubbleType::Thunder);
            Utils::configBubbleEffect(b->getOverlayEffect(), BubbleType::Thunder);
        }
    }
}

// ---- effects and view -------------------------------------------------------------------------------

void BubbleGroup::shakeBubbles(const BubbleList& list, Vec2 p, float direction) {
    const float c = _cellWidth; // the distance bands are multiples of one cell (41.04)
    for (const auto& b : list) {
        if (!b) {
            continue;
        }
        // Measured from the cell, not from where a running shake has thrown the bubble.
        const Vec2 d = gridToRelativePoint(b->getGridX(), b->getGridY()) - p;
        const float d2 = d.dot(d);
        float strength = 0;
        // Distances are compared squared, which spares a root. With cells of 40 the strength is
        // 0.5 up to 40 away, 0.25 up to 80, 0.125 up to 120 and 0.0625 up to 160; farther bubbles
        // are left alone.
        if (d2 <= c * c) {
            strength = 0.5f;
        } else if (d2 <= 4 * c * c) {
            strength = 0.25f;
        } else if (d2 <= 9 * c * c) {
            strength = 0.125f;
        } else if (d2 <= 16 * c * c) {
            strength = 0.0625f;
        } else {
            continue;
        }
        b->shake(strength, direction);
    }
}

// Scrolls to bring the end of the lowest row in use to the bottom line; a positive d moves the
// field up, a negative one down.
void BubbleGroup::fitToView() {
    if (_contentRowCount != _prevContentRowCount) {
        const Vec2 origin = getOrigin();
        const float contentBottom = origin.y - static_cast<float>(_contentRowCount) * _rowHeight;
        float d = _bottomLineY - contentBottom;
        // With the origin at 800, ten rows of 35 and the bottom line at 300, the content ends at
        // 450 and d is -150; a _topY of 700 limits it to -100, so the origin stops at 700.
        if (d < 0) {
            // Scrolling down stops at the rest position under the top decoration.
            d = std::max(d, _topY - origin.y);
        }
        if (d != 0) {
            if (!_anim) {
                _anim = AnimBody::create();
                _anim->attach(this, false);
            }
            _anim->move(origin, origin + Vec2(0, d), 1, AnimBody::Chase, Vec2(0.3f, 0), AnimBody::Hold);
            // update unschedules itself when the animation ends, so each new move has to schedule
            // it again.
            scheduleUpdate();
        }
    }
    // Runs even without a scroll, as a top cell may have changed while the row count didn't.
    updateTopRowLightEffect();
}

void BubbleGroup::updateTopRowLightEffect() {
    for (std::size_t i = 0; i < _topRowLights.size(); ++i) {
        _topRowLights[i]->setVisible(getBubble(static_cast<int>(i), 0) == nullptr);
    }
}

bool BubbleGroup::isScrolling() const {
    return _anim && _anim->isAnimating(AnimBody::KChannelMove);
}

void BubbleGroup::update(float dt) {
    if (!_anim || !_anim->Update(dt)) {
        unscheduleUpdate();
    }
}

// ---- random-layout repair ---------------------------------------------------------------------------

void BubbleGroup::fillCell(Cell c, const std::vector<int>& pickTypes) {
    if (pickTypes.empty()) {
        return;
    }
    // The index fits only if randomIntInRange leaves out its upper bound, here the list's size.
    const int pick =
        pickTypes[static_cast<std::size_t>(Utils::randomIntInRange(0, static_cast<int>(pickTypes.size())))];
    setBubble(Utils::randomMapBubbleType(pick), c.x, c.y);
}

// The repair calls back into fillCell, which goes through setBubble: _grid is written while its
// own method is running, and the sprites and row count follow cell by cell.
void BubbleGroup::processBubblesWithRulesOfNotDrop(const std::vector<int>& pickTypes) {
    _grid.repairHanging([&](Cell c) { fillCell(c, pickTypes); });
}

void BubbleGroup::processSpecialTypeBubblesWithLayout(const std::vector<int>& pickTypes) {
    _grid.repairSpecials([&](Cell c) { fillCell(c, pickTypes); });
}
