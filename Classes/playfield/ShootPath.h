// ShootPath — a shot's predicted flight: wall bounces, the landing cell, and the long aim line with ghosts.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "playfield/AnimBubble.h"
#include "playfield/HelperShootPathInterpolatePoint.h"

#include <vector>

class BubbleGroup;

class ShootPath : public engine::Node {
public:
    // End types of a path.
    enum { KEndNone = 1, KEndBelow = 2, KEndGrid = 3 };

    // Samples every `step` units from `origin`, maxSteps points (the long aim line's reach; an upward
    // path goes on to the grid's top); the two ghost bubbles go on `layer` at z (none without a layer).
    // Null when the aim-dot frame is missing.
    static engine::RefPtr<ShootPath> create(engine::Node* layer, engine::Vec2 origin, float step,
                                            int maxSteps, int z);
    bool init(engine::Node* layer, engine::Vec2 origin, float step, int maxSteps, int z);

    // Computes the path along a unit direction, turning at the sides of wallRect, until it sticks to
    // the grid (its last point is then the landing cell's centre), leaves wallRect downwards, or runs
    // out of samples (only without a grid or when not going up: an upward path always reaches the
    // ceiling row). It never ends inside an occupied cell.
    void createPath(engine::Vec2 direction, engine::Rect wallRect, BubbleGroup* grid);
    // The point `distance` along the path (samples are `step` apart).
    HelperShootPathInterpolatePoint interpolateOnPath(float distance) const;
    // Lays the dots and ghosts along the path, or hides them. The second flag has no effect.
    void updateAimDots(bool show, bool unused = true);
    // The landing ghost shows `type` and the dots its colour.
    void setShootBubble(int type);
    // -1 when the last segment runs right, 1 when it runs left, 0 when its x change is under 1.
    int getLastTwoPointsDirectionInX() const;
    // The path data alone, without dots or ghosts (what a flying bubble follows).
    engine::RefPtr<ShootPath> clone() const;

    void setEnable(bool enable) { _enable = enable; }
    bool isEnable() const { return _enable; }

    engine::Vec2 getOrigin() const { return _origin; }
    void setOrigin(engine::Vec2 p) { _origin = p; }
    float getStep() const { return _step; }
    int getMaxSteps() const { return _maxSteps; }
    const std::vector<engine::Vec2>& getPoints() const { return _points; }
    int getEndType() const { return _endType; }
    engine::Vec2 getEndPoint() const { return _endPoint; }
    int getHitBubbleIdx() const { return _hitBubbleIdx; }
    AnimBubble* getAttachPreview() const { return _attachPreview.get(); }
    AnimBubble* getHitPreview() const { return _hitPreview.get(); }
    const std::vector<engine::RefPtr<engine::Sprite>>& getDots() const { return _dots; }

    ShootPath() = default;

private:
    engine::Vec2 _origin;
    float _step = 0;
    int _maxSteps = 0;
    bool _enable = true;
    std::vector<engine::Vec2> _points;
    int _endType = KEndNone;
    engine::Vec2 _endPoint;
    int _hitBubbleIdx = -1;
    engine::RefPtr<AnimBubble> _attachPreview, _hitPreview;
    engine::RefPtr<engine::SpriteBatchNode> _dotBatch;
    std::vector<engine::RefPtr<engine::Sprite>> _dots;
    float _dotSpacing = 41.04f;
};
