// BounceBubble — a bubble cut loose from the grid: falls, bounces off the sides and the bumpers, scores.
#pragma once

#include "anim/AnimSprite.h"
#include "playfield/BaseBubble.h"

#include <vector>

class Bumper;
class BumperGroup;
class ScoreBucket;

class GameScreenHooks;

class BounceBubble : public BaseBubble {
public:
    // The game screen that owns it, handed over when it is made: its bumpers and bucket are the ones the
    // bubble falls through, and it hears of every bumper hit. Not owned.
    void setHooks(GameScreenHooks* hooks);

    // Takes the bumper field and the buckets from the game screen and starts falling at once.
    static engine::RefPtr<BounceBubble> create(int type, float radius, engine::Vec2 speed,
                                               engine::Vec2 gravity);
    bool init(int type, float radius, engine::Vec2 speed, engine::Vec2 gravity);

    engine::Vec2 getSpeed() const { return _speed; }
    void setSpeed(engine::Vec2 v) { _speed = v; }
    float getRadius() const { return _radius; }
    void setGravity(engine::Vec2 g) { _gravity = g; }
    int getHitBumperCount() const { return _hitBumperCount; }
    int getHitBumperScore() const { return _hitBumperScore; }
    // While positive, bumpers are ignored (counting down); exactly 0 ignores them for good.
    void setBumperDisableDuration(float seconds) { _bumperDisableDuration = seconds; }
    float getBumperDisableDuration() const { return _bumperDisableDuration; }
    void setSplitCount(int n) { _splitCount = n; }
    int getSplitCount() const { return _splitCount; }
    bool isCollected() const { return _collected; }
    float getRestitution() const { return _restitution; }
    Bumper* getLastBumper() const { return _lastBumper; }
    int getGlowLevel() const { return _glowLevel; }
    AnimSprite* getGlowSprite() const { return _glowSprite.get(); }
    AnimSprite* getStarSprite() const { return _starSprite.get(); }
    // The overlay sprite for the type's animation (created on first call, centred, z 3).
    AnimSprite* getOverlayEffect();

    // Replace what the game screen gave at creation (tests and the benchmark build their own).
    void setBumperGroup(BumperGroup* group);
    void setBucket(ScoreBucket* bucket);

    // Points of a hit on `bumper`, with the hit count already raised: the coin kinds start higher, each hit
    // doubles up to 400, a Double bumper doubles again, a Split one gives nothing.
    int calHitBumperScore(const Bumper* bumper) const;
    // Counts and scores a hit, tells the game screen, grows the glow, and shows the bumper's label.
    void hitBumper(Bumper* bumper);
    // Bounces off the first bumper in reach (none until clear of the last one hit).
    void testAndApplyBumper(const std::vector<Bumper*>& bumpers);

    void update(float dt) override;

    BounceBubble();
    ~BounceBubble() override;

private:
    GameScreenHooks* _hooks = nullptr;
    void updateGlow();

    float _radius = 0;
    engine::Vec2 _speed, _gravity;
    engine::RefPtr<BumperGroup> _bumperGroup;
    engine::RefPtr<ScoreBucket> _bucket;
    // Not owned: places live as long as their group, which this bubble holds.
    Bumper* _lastBumper = nullptr;
    int _hitBumperCount = 0;
    int _hitBumperScore = 0;
    float _restitution = 1;
    float _bumperDisableDuration = -1;
    int _splitCount = 0;
    bool _collected = false;
    engine::RefPtr<AnimSprite> _glowSprite, _starSprite, _overlay;
    int _glowLevel = -1;
};
