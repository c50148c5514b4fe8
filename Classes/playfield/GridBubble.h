// GridBubble — the picture of a cell of the grid: shield, blinking, removal effects, delayed type changes.
// Its BubbleGroup changes the cell and then has the bubble show it, so the bubble never holds the cell.
#pragma once

#include "playfield/BaseBubble.h"

class AnimBody;
class AnimSprite;
class BubbleGroup;

class GridBubble : public BaseBubble {
public:
    static engine::RefPtr<GridBubble> create(int type, BubbleGroup* group);

    using BaseBubble::init;
    bool init(int type, BubbleGroup* group);

    // Stores the cell and puts the sprite on the cell's centre within the grid.
    void setGridPos(int x, int y);
    int getGridX() const { return _gridX; }
    int getGridY() const { return _gridY; }
    // Position plus the grid's origin. A bubble that has left its grid keeps the origin it last had.
    engine::Vec2 getWorldPos() const;
    // The grid it belongs to; null once it has been detached from it (or the grid is gone).
    BubbleGroup* getGroup() const { return _group; }

    // The animated overlay child (z 2), created on first call as an empty sprite centred on the bubble.
    AnimSprite* getOverlayEffect();
    // The overlay if one exists, without creating it.
    AnimSprite* peekOverlayEffect() const { return _overlay.get(); }

    int getShield() const { return _shield; }
    // Whether it has started its way out of the grid (its cell is already empty).
    bool isRemoved() const { return _removed; }

    // A short bump when a shot lands on it.
    void playAttachEffect();
    // A springy nudge up and sideways (direction -1 left, 1 right, 0 straight up) back onto its cell.
    void shake(float strength, float direction);

    int getPendingType() const { return _pendingType; }

    // Blinking between active (normal) and inactive (grey, overlay hidden), told to the grid at each turn;
    // both durations > 0 make it toggle for ever, otherwise the state just holds. The first toggle comes
    // after firstDuration when it is > 0 (a phase within the rhythm), else after the current state's
    // duration.
    void setActive(bool active, float activeDuration, float inactiveDuration, float firstDuration = -1);
    bool isActive() const { return _active; }

    AnimBody* getAnim() const { return _anim.get(); }

    void update(float dt) override;

    // The grid forgets the bubble (it is going away or the bubble left it); keeps its last origin.
    void detachFromGroup();

    GridBubble();
    ~GridBubble() override;

private:
    // What the grid has it show once the cell has changed.
    friend class BubbleGroup;
    using BaseBubble::setType;
    // Hits it can still absorb. n >= 1 adds the shield sprite if missing; n < 1 fades an existing one out.
    void setShield(int n);
    void removeShieldWithEffect();
    // The ways out; only the first of them acts. destroy detaches now, the effects detach once they have
    // played.
    void destroy();
    // A pop after `delay` seconds (<= 0: now).
    void destroyWithPopEffect(float delay);
    // Scorched black, then fades out.
    void destroyWithBombEffect();
    // Changes the type with a pulse, now (delay <= 0) or once after `delay` seconds; an earlier pending
    // change is cancelled.
    void updateTypeWithPopEffect(int type, float delay);

    void markRemoved();
    // Marks the bubble going (false when it already was); a body at rest (`atRest`) is attached afresh
    // for the leaving animation.
    bool startLeaving(bool& atRest);
    // Plays its leaving animation, then leaves the grid and its parent `seconds` from now.
    void leaveAfter(float seconds);
    void applyActiveState();
    void armBlink(float delay);
    void applyPendingType();
    void startBody();
    engine::Vec2 cellPosition() const;

    int _gridX = 0, _gridY = 0;
    int _shield = 0;
    engine::RefPtr<AnimSprite> _shieldSprite; // also a child while it shows
    BubbleGroup* _group = nullptr;            // not owned; cleared by the grid before it goes
    engine::Vec2 _lastGroupOrigin;
    bool _removed = false;
    int _pendingType = 0;
    engine::RefPtr<AnimBody> _anim;
    engine::RefPtr<AnimSprite> _overlay; // also a child
    bool _active = true;
    float _activeDuration = 0, _inactiveDuration = 0;
};
