// ShootBubble — the bubble in flight: follows its copy of the shot's path, slows a little, and lands.
#pragma once

#include "playfield/BaseBubble.h"
#include "playfield/ShootPath.h"

class GameScreenHooks;

class ShootBubble : public BaseBubble {
public:
    // The game screen that owns it, handed over when it is made (null: nobody to tell); not owned.
    void setHooks(GameScreenHooks* hooks) { _hooks = hooks; }

    static engine::RefPtr<ShootBubble> create(int type);

    // Starts the flight from `from` along a copy of `path` at `speed` units per second.
    void shoot(engine::Vec2 from, const ShootPath* path, float speed);

    float getSpeed() const { return _speed; }
    float getInitialSpeed() const { return _initialSpeed; }
    float getMinSpeed() const { return _minSpeed; }
    float getTravelled() const { return _travelled; }
    const ShootPath* getPath() const { return _path.get(); }

    // Moves along the path; on landing it leaves its parent and reports the cells to the game screen.
    void update(float dt) override;

    ShootBubble() = default;

private:
    GameScreenHooks* _hooks = nullptr;
    engine::RefPtr<ShootPath> _path;
    float _initialSpeed = 0;
    float _speed = 0;
    float _minSpeed = 0;
    float _travelled = 0;
};
