#include "playfield/ShootBubble.h"

#include "playfield/BubbleGroup.h"
#include "playfield/GameScreenHooks.h"

#include <algorithm>

using namespace engine;

namespace {
// The shot keeps this share of its launch speed once it has slowed down.
constexpr float kMinSpeedShare = 0.7f;
// The slow-down rate: 30 % of the speed is lost over about 1.11 s.
constexpr float kSlowDownRate = 0.9f;
} // namespace

RefPtr<ShootBubble> ShootBubble::create(int type) {
    RefPtr<ShootBubble> bubble(new ShootBubble());
    if (!bubble->init(type)) {
        return nullptr;
    }
    return bubble;
}

void ShootBubble::shoot(Vec2 from, const ShootPath* path, float speed) {
    _path = path ? path->clone() : nullptr;
    _initialSpeed = speed;
    _speed = speed;
    _minSpeed = kMinSpeedShare * speed;
    _travelled = 0;
    setPosition(from);
    scheduleUpdate();
}

void ShootBubble::update(float dt) {
    if (!_path) {
        unscheduleUpdate();
        return;
    }
    _travelled += dt * _speed;
    const HelperShootPathInterpolatePoint at = _path->interpolateOnPath(_travelled);
    setPosition(at.pointAlign);

    if (at.endType == ShootPath::KEndGrid) {
        // Leaving the parent may drop the last hold on this bubble; it must outlive the report.
        RefPtr<ShootBubble> keep(this);
        unscheduleUpdate();
        removeFromParent(true);
        GameScreenHooks* hooks = _hooks;
        BubbleGroup* grid = hooks ? hooks->getBubbleGroup() : nullptr;
        if (hooks && grid) {
            // The cell under where the bubble stopped, with the grid where it is now (it may have scrolled
            // on since the aim), and the bubble the path touched.
            const engine::Vec2 origin = grid->getOrigin();
            hooks->onShootBubbleHitGroup(
                true, _type,
                grid->getGrid().pointToCell({at.pointAlign.x, at.pointAlign.y}, {origin.x, origin.y}),
                grid->getGrid().fromIdx(at.hitGridFirstBubbleIdx));
        }
        return;
    }
    if (at.endType != 0) {
        // A path that ran out of samples or left the field downwards: the bubble rests at its end and
        // nothing is reported (aim limits keep real shots from it).
        unscheduleUpdate();
        return;
    }
    _speed = std::max(_speed - (_initialSpeed - _minSpeed) * dt * kSlowDownRate, _minSpeed);
}
