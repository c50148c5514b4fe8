/*
 * Turns touches and key steps into one scroll offset for a grid of equal cells and tells a
 * delegate where the cell centres now lie. A touch records the offset it started from, moves shift
 * the offset from there, and the lift picks a resting offset in _targetOffset. From then on update
 * closes the gap frame by frame and reports each step. Key moves and animated scroll calls set the
 * same target, so both share that glide. The owner calls initGrid first, then relayout to get a
 * first report, as the setup calls themselves report nothing.
 */
#include "screens/ScrollGridLayout.h"

#include "anim/TouchGestureDetector.h"
#include "app/Utils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
// Each frame of a glide closes this share (per second) of the gap to the target cell.
constexpr float kAlignSpeed = 12.0f;
// A glide closer than this to its cell just lands.
constexpr float kAlignLandDistance = 1.0f;
// Fling speeds (mean move per touch report) that turn a short drag into a page turn, per 320 units of
// screen width: along x, and along y for a vertical grid.
constexpr float kFlingPageX = 10.0f / 320.0f;
constexpr float kFlingPageY = 12.0f / 320.0f;
} // namespace

// Both thresholds are shared by all grids and stay zero until some grid runs initGrid; at zero,
// the >= tests in onTouchMoved pass on the first move.
float ScrollGridLayout::s_dragStartDistance = 0;
float ScrollGridLayout::s_cellDragDistance = 0;

RefPtr<ScrollGridLayout> ScrollGridLayout::create() {
    return createNode<ScrollGridLayout>();
}

bool ScrollGridLayout::init() {
    if (!Layer::init()) {
        return false;
    }
    // The touch handlers use the detector without a null test, so it has to exist before touches
    // are switched on.
    _gesture = TouchGestureDetector::create();
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

// Defined here because the header only names TouchGestureDetector, and destroying the RefPtr
// member needs the full type.
ScrollGridLayout::~ScrollGridLayout() = default;

// Negative counts become 0, which leaves a grid without cells. The drag thresholds are recomputed
// from the screen size on each call: a W of 320 gives 9.6 units to start a scroll and 16 to drag a
// cell.
void ScrollGridLayout::initGrid(int row, int col, float visibleRows, float visibleCols, Vec2 origin,
                                float cellWidth, float cellHeight, float spacingX, float spacingY,
                                int touchPriority) {
    _row = std::max(row, 0);
    _col = std::max(col, 0);
    _visibleRows = visibleRows;
    _visibleCols = visibleCols;
    _origin = origin;
    _cellWidth = cellWidth;
    _cellHeight = cellHeight;
    _spacingX = spacingX;
    _spacingY = spacingY;
    const float W = Utils::getScreenAdaptSize();
    s_dragStartDistance = 0.03f * W;
    s_cellDragDistance = 0.05f * W;
    setTouchPriority(-touchPriority);
    reset();
}

void ScrollGridLayout::setScrollVar(bool scrollEnabled, bool horizontal) {
    _scrollEnabled = scrollEnabled;
    _horizontal = horizontal;
    reset();
}

// Clearing _touching also ends a touch in progress: its later moves, lift or cancel return at
// once. The geometry, the scroll settings and the bar's size are kept.
void ScrollGridLayout::reset() {
    _touching = false;
    _dragging = false;
    _aligning = false;
    _cellDragged = false;
    _pressedCell = -1;
    _offset = _targetOffset = _touchStart = _offsetAtTouchStart = Vec2();
    _barPosition = _barStart;
}

void ScrollGridLayout::relayout() {
    reset();
    reportLayout();
    reportScrollBar();
}

// Columns advance with a falling x and rows with a rising y: at a pitch of 100, index 2 means x =
// -200 or y = 200. The index is used as given; glideBy clamps it before calling. The other axis
// keeps its current offset.
void ScrollGridLayout::scroll(int index, bool animated) {
    if (_horizontal) {
        _targetOffset = Vec2(-static_cast<float>(index) * getPitchX(), _offset.y);
    } else {
        _targetOffset = Vec2(_offset.x, static_cast<float>(index) * getPitchY());
    }
    if (animated) {
        _aligning = true;
        return;
    }
    _offset = _targetOffset;
    _aligning = false;
    reportLayout();
}

// Works from the target, not the current offset, so a second key press during a glide counts on
// from where the first one is heading. An x target of -200 at pitch 100 gives -2, and fabs drops
// the sign.
int ScrollGridLayout::getTargetScrollGrid() const {
    const float pitch = _horizontal ? getPitchX() : getPitchY();
    if (pitch <= 0) {
        return 0;
    }
    return static_cast<int>(std::fabs(std::round(axisOf(_targetOffset) / pitch)));
}

Rect ScrollGridLayout::cellRect(int r, int c) const {
    return Rect(_origin.x + _offset.x + static_cast<float>(c) * getPitchX(),
                _origin.y + _offset.y + static_cast<float>(r) * getPitchY(), _cellWidth, _cellHeight);
}

// Takes off the layer's position only; no scale or rotation enters into it.
Vec2 ScrollGridLayout::toLocal(Vec2 parentPoint) const {
    return parentPoint - getPosition();
}

// Touch points are kept in the parent's space, the same space as getPosition, so the bounds test
// in onTouchBegan can compare them directly. Without a parent the world point serves as it is.
Vec2 ScrollGridLayout::toParent(Vec2 worldPoint) const {
    return getParent() ? getParent()->convertToNodeSpace(worldPoint) : worldPoint;
}

int ScrollGridLayout::getItemAt(Vec2 point) const {
    const float pitchX = getPitchX();
    const float pitchY = getPitchY();
    if (pitchX <= 0 || pitchY <= 0) {
        return -1;
    }
    const Vec2 p = toLocal(point);
    const float cf = std::floor((p.x - _offset.x - _origin.x) / pitchX);
    const float rf = std::floor((p.y - _origin.y - _offset.y) / pitchY);
    // The range is tested on floats, and in negated form, so that a NaN or a huge value fails here
    // and is never cast to int.
    if (!(cf >= 0 && rf >= 0 && cf < static_cast<float>(_col) && rf < static_cast<float>(_row))) {
        return -1;
    }
    const int c = static_cast<int>(cf);
    const int r = static_cast<int>(rf);
    // The division counts the spacing as part of the cell before it. With cells of 80 and spacing
    // of 20, x = 85 falls in column 0 but outside its rectangle, and so hits nothing.
    if (!cellRect(r, c).containsPoint(p)) {
        return -1;
    }
    return c + r * _col;
}

// For n = 2.5, size 80 and spacing 20: two cells with one gap make 180, half a pitch adds 50,
// giving 230.
float ScrollGridLayout::calItemSize(float n, float size, float spacing) {
    const float whole = std::floor(n);
    return whole * size + (whole - 1) * spacing + (n - whole) * (size + spacing);
}

// The result is signed, so subtracting it from the offset leads back to the end that was passed.
// With 5 columns, 3 visible and a pitch of 100, the lower end is -200: an offset of -230 yields
// -30, and an offset of 30 yields 30.
Vec2 ScrollGridLayout::calBeyondScrollSize(Vec2 offset) const {
    if (_horizontal) {
        const float lower = -(static_cast<float>(_col) - _visibleCols) * getPitchX();
        if (offset.x < lower) {
            return Vec2(offset.x - lower, 0);
        }
        if (offset.x > 0) {
            return Vec2(offset.x, 0);
        }
        return Vec2();
    }
    const float upper = (static_cast<float>(_row) - _visibleRows) * getPitchY();
    if (offset.y < 0) {
        return Vec2(0, offset.y);
    }
    if (offset.y > upper) {
        return Vec2(0, offset.y - upper);
    }
    return Vec2();
}

Vec2 ScrollGridLayout::calAlignedScrollPos(Vec2 p) const {
    // Both axes as "progress": how far the grid has advanced towards its end, 0 at the start.
    const int count = _horizontal ? _col : _row;
    const float visible = _horizontal ? _visibleCols : _visibleRows;
    const float size = _horizontal ? _cellWidth : _cellHeight;
    const float spacing = _horizontal ? _spacingX : _spacingY;
    const float pitch = size + spacing;
    const float progress = _horizontal ? -p.x : p.y;
    const float end = (static_cast<float>(count) - visible) * pitch;

    // Take 5 columns of 80 with spacing 20 and 2.5 visible: end is 250, the first four cells
    // measure 380 and the view 230. A progress of 210 reaches 440, which is 60 past the fourth
    // cell and over half a pitch, so the grid settles at 250. At 190 it reaches only 420 and
    // rounds to cell 2, at 200. Rounding alone could not find an end that lies between two cells.
    const float contentLessOne = calItemSize(static_cast<float>(count - 1), size, spacing);
    const float view = calItemSize(visible, size, spacing);
    // Only a grid pushed towards its end can reach past its last cell: a grid pulled back before its
    // first cell returns to the start, whatever the distance.
    const float reach = std::max(progress, 0.0f) + view;
    float aligned;
    if (reach > contentLessOne && reach - contentLessOne > pitch / 2) {
        aligned = end;
    } else if (pitch > 0) {
        aligned = std::round(std::clamp(progress, 0.0f, std::max(end, 0.0f)) / pitch) * pitch;
    } else {
        aligned = 0;
    }
    if (_horizontal) {
        // Negating a zero would produce -0, so the start is written as a plain 0.
        return Vec2(aligned == 0 ? 0.0f : -aligned, p.y);
    }
    return Vec2(p.x, aligned);
}

// Call this after the geometry and the direction are set, since the size is computed here once.
// With 5 columns of 80, spacing 20 and 3 visible, the view is 280 and the content 480, so a length
// of 240 gives a bar of 140. Empty content gives a bar of full length.
void ScrollGridLayout::setScrollBarVar(bool enabled, float start, float length) {
    _barEnabled = enabled;
    _barStart = start;
    _barLength = length;
    if (!enabled) {
        return;
    }
    _barPosition = start;
    const float view = _horizontal ? calItemSize(_visibleCols, _cellWidth, _spacingX)
                                   : calItemSize(_visibleRows, _cellHeight, _spacingY);
    const float content =
        _horizontal ? static_cast<float>(_col) * _cellWidth + static_cast<float>(_col - 1) * _spacingX
                    : static_cast<float>(_row) * _cellHeight + static_cast<float>(_row - 1) * _spacingY;
    _barSize = content > 0 ? view * length / content : length;
}

void ScrollGridLayout::setScrollBarVar(bool enabled) {
    const float view = _horizontal ? calItemSize(_visibleCols, _cellWidth, _spacingX)
                                   : calItemSize(_visibleRows, _cellHeight, _spacingY);
    setScrollBarVar(enabled, _horizontal ? _origin.x : _origin.y, view);
}

void ScrollGridLayout::disableTouchHandler() {
    setTouchEnabled(false);
}

void ScrollGridLayout::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    if (!isTouchEnabled() || !isShownInWorld(this)) {
        return;
    }
    // Where the cells will rest, so the focus does not chase a page that is still gliding in.
    const Size view = getContentSize();
    // Half a unit of slack on each side lets a cell that ends exactly on the border count as
    // inside despite float rounding. Cells shown only in part are left out.
    const Rect viewport(-0.5f, -0.5f, view.width + 1, view.height + 1);
    const engine::AffineTransform toWorld = getNodeToWorldTransform();
    for (int r = 0; r < _row; ++r) {
        for (int c = 0; c < _col; ++c) {
            const Rect cell(_origin.x + _targetOffset.x + static_cast<float>(c) * getPitchX(),
                            _origin.y + _targetOffset.y + static_cast<float>(r) * getPitchY(), _cellWidth,
                            _cellHeight);
            if (cell.getMinX() < viewport.getMinX() || cell.getMaxX() > viewport.getMaxX() ||
                cell.getMinY() < viewport.getMinY() || cell.getMaxY() > viewport.getMaxY()) {
                continue;
            }
            KeyFocusTarget t;
            t.rect = toWorld.applyToRect(cell);
            t.point = Vec2(t.rect.getMidX(), t.rect.getMidY());
            t.key = c + r * _col;
            // Keys start at 0, so the default of -1 marks no cell as preferred.
            t.preferred = t.key == _keyPreferredCell;
            out.push_back(t);
        }
    }
}

bool ScrollGridLayout::glideBy(int cells) {
    if (!_scrollEnabled || cells == 0) {
        return false;
    }
    const int count = _horizontal ? _col : _row;
    const float visible = _horizontal ? _visibleCols : _visibleRows;
    // Subtracting 0.001 keeps a float error just above a whole number from being rounded up to one
    // cell more. With 5 cells and 3 visible, last is 2, so a step of 3 from cell 1 is cut to cell
    // 2.
    const int last = std::max(0, static_cast<int>(std::ceil(static_cast<float>(count) - visible - 0.001f)));
    const int from = getTargetScrollGrid();
    const int to = std::clamp(from + cells, 0, last);
    if (to == from) {
        return false;
    }
    scroll(to, true);
    return true;
}

// Finds the outermost columns among the resting cells and compares them with the focused one. If
// columns 1 to 3 are shown, Right turns the grid only from column 3 and Left only from column 1. A
// false result means the grid did not turn.
bool ScrollGridLayout::onKeyMove(KeyDirection direction, int focusedKey) {
    if (!_horizontal || (direction != KeyDirection::Left && direction != KeyDirection::Right)) {
        return false;
    }
    // Only from the cell at the edge of what is shown; inside the grid the focus walks from cell to cell.
    std::vector<KeyFocusTarget> shown;
    collectKeyTargets(shown);
    int first = -1, last = -1;
    for (const KeyFocusTarget& t : shown) {
        // A key is column + row x _col, so the remainder is the column; max keeps the divisor
        // above zero when there are no columns.
        const int c = t.key % std::max(1, _col);
        first = first < 0 ? c : std::min(first, c);
        last = std::max(last, c);
    }
    const int c = focusedKey % std::max(1, _col);
    if (c != (direction == KeyDirection::Right ? last : first)) {
        return false;
    }
    return onKeyEdge(direction);
}

bool ScrollGridLayout::onKeyEdge(KeyDirection direction) {
    // While a finger is down it decides the offset, so keys are refused until it lifts.
    if (!isTouchEnabled() || _touching) {
        return false;
    }
    // Every grid of the game scrolls sideways: Left and Right turn it.
    if (!_horizontal || (direction != KeyDirection::Left && direction != KeyDirection::Right)) {
        return false;
    }
    return glideBy(direction == KeyDirection::Right ? 1 : -1);
}

bool ScrollGridLayout::onKeyPage(int step) {
    if (!isTouchEnabled() || _touching) {
        return false;
    }
    const float visible = _horizontal ? _visibleCols : _visibleRows;
    // A page is the number of whole visible cells, at least one: 2.5 visible cells make a step of
    // 2.
    return glideBy(step * std::max(1, static_cast<int>(visible)));
}

void ScrollGridLayout::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

// Reports every cell, including those outside the view. The vector is a reused member that is
// emptied right after the call, so a delegate must copy the centres it wants to keep, and must not
// cause another report while reading them.
void ScrollGridLayout::reportLayout() {
    if (!_delegate) {
        return;
    }
    _centres.clear();
    for (int r = 0; r < _row; ++r) {
        for (int c = 0; c < _col; ++c) {
            const Rect rect = cellRect(r, c);
            _centres.push_back(Vec2(rect.origin.x + _cellWidth / 2, rect.origin.y + _cellHeight / 2));
        }
    }
    _delegate->onGridLayoutUpdated(this, _centres);
    _centres.clear();
}

void ScrollGridLayout::reportScrollBar() {
    if (_delegate) {
        _delegate->onGridScrollBarUpdated(this, _barEnabled, _barSize, _barPosition);
    }
}

bool ScrollGridLayout::onTouchBegan(Touch* touch) {
    const Vec2 p = toParent(touch->getLocation());
    const Rect bounds(getPosition(), getContentSize());
    // Refusing a touch outside the layer leaves all state untouched, including a running glide.
    if (!bounds.containsPoint(p)) {
        return false;
    }
    _touching = true;
    _sinceLastMove = 0;
    _offsetAtTouchStart = _offset;
    _touchStart = p;
    // onTouchEnded compares this target with the offset. On a grid at rest the two are equal and
    // the lift can count as a tap; on a grid caught between cells they differ, so the lift aligns
    // it and clicks nothing.
    _targetOffset = calAlignedScrollPos(_offset);
    _dragging = false;
    // A touch stops a glide where it is; lifting the finger then aligns again.
    _aligning = false;
    _pressedCell = getItemAt(p);
    _cellDragged = false;
    if (_pressedCell >= 0 && _delegate) {
        _delegate->onGridItemPressed(this, _pressedCell);
    }
    _gesture->beginGesture(p);
    return true;
}

// The delta is the whole way from the touch start, not the last step, so the halving past an end
// does not build up from move to move. Pulled 40 beyond the first cell, the grid shows an offset
// of 20.
void ScrollGridLayout::moveOffsetBy(Vec2 delta) {
    const Vec2 q = _offsetAtTouchStart + delta;
    const Vec2 beyond = calBeyondScrollSize(q);
    // Past either end the grid follows the finger at half speed: the rubber band.
    _offset = beyond == Vec2() ? q : q - beyond * 0.5f;
}

void ScrollGridLayout::onTouchMoved(Touch* touch) {
    if (!_touching) {
        return;
    }
    const Vec2 p = toParent(touch->getLocation());
    if (_scrollEnabled) {
        // The delta keeps only the scrolling axis, so a move across it never starts a scroll.
        const Vec2 delta = _horizontal ? Vec2(p.x - _touchStart.x, 0) : Vec2(0, p.y - _touchStart.y);
        if (!_dragging) {
            if (std::fabs(delta.x) >= s_dragStartDistance || std::fabs(delta.y) >= s_dragStartDistance) {
                _dragging = true;
                // The first step past the threshold applies the full delta, so the grid catches up
                // with the finger. The offset has already moved when the delegate hears of the
                // scroll's beginning.
                moveOffsetBy(delta);
                if (_delegate) {
                    _delegate->onGridScrollBegin(this);
                }
                reportLayout();
            }
        } else if (delta != Vec2()) {
            moveOffsetBy(delta);
            reportLayout();
        }
    }
    // Independent of scrolling: it looks at both axes and also works when scrolling is disabled.
    if (_pressedCell >= 0 && !_cellDragged &&
        (std::fabs(p.x - _touchStart.x) >= s_cellDragDistance ||
         std::fabs(p.y - _touchStart.y) >= s_cellDragDistance)) {
        _cellDragged = true;
        if (_delegate) {
            _delegate->onGridItemBeginDragged(this, _pressedCell, p);
        }
    }
    _gesture->recordGesture(p);
    _sinceLastMove = 0;
}

// A fling shifts the offset by one pitch before it is aligned. At pitch 100, a drag to -30 would
// fall back to 0, but with a leftward fling -130 is aligned and the grid lands on -100. At a W of
// 320 the fling must exceed 10 along x or 12 along y.
void ScrollGridLayout::alignAfterTouch(bool withFling) {
    Vec2 step;
    if (withFling) {
        const Vec2 fling = _gesture->getFlyGestureIntense();
        const float W = Utils::getScreenAdaptSize();
        if (_horizontal) {
            if (std::fabs(fling.x) > W * kFlingPageX) {
                step = Vec2(fling.x < 0 ? -getPitchX() : getPitchX(), 0);
            }
        } else if (std::fabs(fling.y) > W * kFlingPageY) {
            step = Vec2(0, fling.y < 0 ? -getPitchY() : getPitchY());
        }
    }
    _targetOffset = calAlignedScrollPos(_offset + step);
    _aligning = true;
    if (_delegate) {
        _delegate->onGridScrollToAlign(this);
    }
}

void ScrollGridLayout::onTouchEnded(Touch* touch) {
    if (!_touching) {
        return;
    }
    _touching = false;
    if (_dragging || _targetOffset != _offset) {
        // A finger that rested long enough before lifting has no fling left, so the grid just goes
        // to the nearest resting place.
        alignAfterTouch(_sinceLastMove < TouchGestureDetector::kRestBeforeLift);
        return;
    }
    // A tap on a grid at rest clicks the cell under the lifted finger.
    const int cell = getItemAt(toParent(touch->getLocation()));
    if (cell >= 0 && _delegate) {
        _delegate->onGridItemClicked(this, cell);
    }
}

void ScrollGridLayout::onTouchCancelled(Touch*) {
    if (!_touching) {
        return;
    }
    _touching = false;
    // A cancelled touch takes no account of its speed, so it cannot turn a page.
    if (_dragging || _targetOffset != _offset) {
        alignAfterTouch(false);
    }
}

void ScrollGridLayout::update(float dt) {
    if (_touching) {
        _sinceLastMove += dt;
    }
    if (_aligning && _offset != _targetOffset) {
        const float gap = std::fabs(axisOf(_targetOffset) - axisOf(_offset));
        if (gap > kAlignLandDistance) {
            // The step is a share of the remaining gap, so the glide slows as it nears the cell:
            // at 60 frames a second it closes a fifth each time, taking 100 to 80 and then 64. The
            // cap at 1 stops a long frame from overshooting.
            _offset = Utils::lerpVector(_offset, _targetOffset, std::min(kAlignSpeed * dt, 1.0f));
        } else {
            // Landing copies the target exactly, because the touch code tests the two offsets for
            // equality to tell a grid at rest.
            _offset = _targetOffset;
            _aligning = false;
        }
        reportLayout();
    }
    if (_barEnabled) {
        // The bar's travel is the length it does not fill itself. With a range of 200 and an
        // offset of -100, s is 0.5, and a bar of 140 on a length of 240 stands 50 past its start.
        // Beyond either end s leaves 0 to 1, so the bar follows the rubber band. An enabled bar is
        // reported every frame, even at rest.
        const float range = _horizontal ? (static_cast<float>(_col) - _visibleCols) * getPitchX()
                                        : (static_cast<float>(_row) - _visibleRows) * getPitchY();
        const float s = range != 0 ? (_horizontal ? -_offset.x : _offset.y) / range : 0;
        _barPosition = _barStart + s * (_barLength - _barSize);
        reportScrollBar();
    }
}
