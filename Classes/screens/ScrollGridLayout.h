// ScrollGridLayout — a touch layer that pages a grid of equal cells under the finger and snaps to cells.
#pragma once

#include "anim/KeyFocusSource.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <vector>

class ScrollGridLayout;
class TouchGestureDetector;

// What a grid tells its owner; every call does nothing by default.
class ScrollGridLayoutDelegate {
public:
    virtual ~ScrollGridLayoutDelegate() = default;
    // A drag has started moving the grid.
    virtual void onGridScrollBegin(ScrollGridLayout* layer) { (void)layer; }
    // The centre of every cell (row-major, in the grid layer's coordinates) after the scroll changed;
    // the owner moves its item nodes there.
    virtual void onGridLayoutUpdated(ScrollGridLayout* layer, const std::vector<engine::Vec2>& centres) {
        (void)layer;
        (void)centres;
    }
    virtual void onGridScrollBarUpdated(ScrollGridLayout* layer, bool enabled, float size, float position) {
        (void)layer;
        (void)enabled;
        (void)size;
        (void)position;
    }
    // The finger lifted after a drag and the grid starts gliding to a cell.
    virtual void onGridScrollToAlign(ScrollGridLayout* layer) { (void)layer; }
    virtual void onGridItemPressed(ScrollGridLayout* layer, int index) {
        (void)layer;
        (void)index;
    }
    // The finger moved far enough from where it pressed a cell (once per touch).
    virtual void onGridItemBeginDragged(ScrollGridLayout* layer, int index, engine::Vec2 point) {
        (void)layer;
        (void)index;
        (void)point;
    }
    // A touch ended on a cell without moving the grid.
    virtual void onGridItemClicked(ScrollGridLayout* layer, int index) {
        (void)layer;
        (void)index;
    }
};

// The grid draws nothing; its owner's items are its children. Rows and columns grow up and to the right
// from the origin. Horizontally the offset runs from 0 (first column at the origin) down to
// -(col - visible columns) x pitch; vertically from 0 up to (row - visible rows) x pitch, so a vertical
// grid starts out showing its top rows above the layer and a positive offset lifts the lower ones in.
// For the keys, the cells that will rest inside the grid are the targets, and Left or Right past the last
// of them turns a sideways grid by one cell (a page where one cell fills the grid).
class ScrollGridLayout : public engine::Layer, public KeyFocusSource {
public:
    static engine::RefPtr<ScrollGridLayout> create();

    // Not owned; none silences every report, scrolling still works.
    void setDelegate(ScrollGridLayoutDelegate* delegate) { _delegate = delegate; }
    ScrollGridLayoutDelegate* getDelegate() const { return _delegate; }

    // The geometry: origin is the lower-left corner of cell (0, 0) at offset zero, in the layer's own
    // coordinates; the layer takes touches at priority -touchPriority. Resets the scroll state.
    void initGrid(int row, int col, float visibleRows, float visibleCols, engine::Vec2 origin,
                  float cellWidth, float cellHeight, float spacingX, float spacingY, int touchPriority);
    // Resets the scroll state.
    void setScrollVar(bool scrollEnabled, bool horizontal);
    // Back to rest at offset zero without telling anyone.
    void reset();
    // reset, then one layout report and one scroll bar report (after the owner replaced its items).
    void relayout();
    // Jumps (reported at once) or glides to cell `index` along the scrolling axis.
    void scroll(int index, bool animated);
    // The cell index the grid rests on or is gliding to.
    int getTargetScrollGrid() const;
    // The cell under a point in the parent's coordinates, or -1 (spacing and outside hit nothing).
    int getItemAt(engine::Vec2 point) const;
    int getItemIdxAtPos(engine::Vec2 point) const { return getItemAt(point); }
    int getRow() const { return _row; }
    int getCol() const { return _col; }

    // The length of n cells (n may be fractional): whole cells with the spacing between them, plus the
    // fraction of one pitch.
    static float calItemSize(float n, float size, float spacing);
    // How far an offset lies beyond the resting range (zero inside it).
    engine::Vec2 calBeyondScrollSize(engine::Vec2 offset) const;
    // The resting offset nearest to p: whole cells, or the very end when p reaches past the last cell.
    engine::Vec2 calAlignedScrollPos(engine::Vec2 p) const;

    // The scroll bar runs from `start` over `length`; its size is the viewport's share of the content.
    void setScrollBarVar(bool enabled, float start, float length);
    // The bar spans the viewport itself.
    void setScrollBarVar(bool enabled);
    // Touches off and the handler unregistered.
    void disableTouchHandler();

    engine::Vec2 getOffset() const { return _offset; }
    engine::Vec2 getTargetOffset() const { return _targetOffset; }
    bool isAligning() const { return _aligning; }
    bool isDragging() const { return _dragging; }
    bool isTouching() const { return _touching; }
    float getPitchX() const { return _cellWidth + _spacingX; }
    float getPitchY() const { return _cellHeight + _spacingY; }
    float getScrollBarPosition() const { return _barPosition; }
    float getScrollBarSize() const { return _barSize; }
    // Shared by every grid: the drag threshold and the cell drag distance (0.03 W and 0.05 W).
    static float getDragStartDistance() { return s_dragStartDistance; }
    static float getCellDragDistance() { return s_cellDragDistance; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    // A touch taken away from the grid must not leave it between pages: it settles as after a drag, but
    // clicks nothing.
    void onTouchCancelled(engine::Touch* touch) override;
    void registerWithTouchDispatcher() override;

    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;
    // The cell the keys' focus lands on when the grid comes to the top (-1: the first in sight).
    void setKeyPreferredCell(int index) { _keyPreferredCell = index; }
    bool onKeyMove(KeyDirection direction, int focusedKey) override;
    bool onKeyEdge(KeyDirection direction) override;
    bool onKeyPage(int step) override;
    // Glides `cells` cells on (negative: back), within the grid's ends; false when already at that end.
    bool glideBy(int cells);
    bool init() override;
    void update(float dt) override;

    ScrollGridLayout() = default;
    ~ScrollGridLayout() override;

private:
    void reportLayout();
    void reportScrollBar();
    void moveOffsetBy(engine::Vec2 delta);
    // After a drag (or a touch that found the grid gliding): glide to the page the fling points at.
    void alignAfterTouch(bool withFling);
    engine::Vec2 toLocal(engine::Vec2 parentPoint) const;
    engine::Vec2 toParent(engine::Vec2 worldPoint) const;
    engine::Rect cellRect(int r, int c) const;
    float axisOf(engine::Vec2 v) const { return _horizontal ? v.x : v.y; }

    ScrollGridLayoutDelegate* _delegate = nullptr;
    int _row = 0;
    int _col = 0;
    int _keyPreferredCell = -1;
    float _visibleRows = 1;
    float _visibleCols = 1;
    engine::Vec2 _origin;
    float _cellWidth = 0;
    float _cellHeight = 0;
    float _spacingX = 0;
    float _spacingY = 0;
    bool _scrollEnabled = true;
    bool _horizontal = true;

    engine::Vec2 _offset;
    engine::Vec2 _targetOffset;
    bool _aligning = false;
    bool _touching = false;
    bool _dragging = false;
    engine::Vec2 _touchStart;
    engine::Vec2 _offsetAtTouchStart;
    int _pressedCell = -1;
    bool _cellDragged = false;
    float _sinceLastMove = 0; // seconds the finger has rested since its last move
    engine::RefPtr<TouchGestureDetector> _gesture;
    std::vector<engine::Vec2> _centres;

    bool _barEnabled = false;
    float _barStart = 0;
    float _barLength = 0;
    float _barPosition = 0;
    float _barSize = 0;

    static float s_dragStartDistance;
    static float s_cellDragDistance;
};
