/*
 * Moves one loose bubble frame by frame until it drops below the screen and leaves the tree. Each
 * update first offers it to the bucket; if it isn't caught, the side walls and then the bumpers
 * may turn its speed, after which gravity and speed give the next position. A bumper contact goes
 * from testAndApplyBumper, which changes the speed, to hitBumper, which scores it, tells the game
 * screen and feeds the glow. The hit count drives both points and glow, so it is raised before
 * either is worked out.
 */
#include "playfield/BounceBubble.h"

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "playfield/BubbleType.h"
#include "playfield/Bumper.h"
#include "playfield/BumperGroup.h"
#include "playfield/GameScreenHooks.h"
#include "playfield/ScoreBucket.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {
// Contact starts at 0.9 of the two radii added and ends at 1.1, so a bubble at the edge of a
// bumper doesn't hit it again at once: radii 20 and 30 hit at 45 or nearer and part at 55 or
// farther.
constexpr float kHitReach = 0.9f;
constexpr float kClearReach = 1.1f;
constexpr float kRestitutionStep = 0.9f;
constexpr float kMinRestitution = 0.5f;
constexpr int kMaxHitScore = 400;

RefPtr<AnimSprite> centredOn(Sprite* parent, const char* frame, int z) {
    RefPtr<AnimSprite> sprite = AnimSprite::createWithSpriteFrameName(frame);
    if (sprite) {
        const Size s = parent->getContentSize();
        sprite->setPosition(s.width / 2, s.height / 2);
        parent->addChild(sprite, z);
    }
    return sprite;
}
} // namespace

BounceBubble::BounceBubble() = default;
BounceBubble::~BounceBubble() = default;

RefPtr<BounceBubble> BounceBubble::create(int type, float radius, Vec2 speed, Vec2 gravity) {
    RefPtr<BounceBubble> bubble(new BounceBubble());
    if (!bubble->init(type, radius, speed, gravity)) {
        return nullptr;
    }
    return bubble;
}

bool BounceBubble::init(int type, float radius, Vec2 speed, Vec2 gravity) {
    if (!BaseBubble::init(type)) {
        return false;
    }
    _radius = radius;
    _speed = speed;
    _gravity = gravity;
    scheduleUpdate();
    return true;
}

void BounceBubble::setHooks(GameScreenHooks* hooks) {
    _hooks = hooks;
    _bumperGroup = hooks ? hooks->getBumperGroup() : nullptr;
    _bucket = hooks ? hooks->getBucket() : nullptr;
}

void BounceBubble::setBumperGroup(BumperGroup* group) {
    _bumperGroup = group;
    // The last bumper belongs to the old group, which may be freed once this bubble lets go of it.
    _lastBumper = nullptr;
}

void BounceBubble::setBucket(ScoreBucket* bucket) {
    _bucket = bucket;
}

AnimSprite* BounceBubble::getOverlayEffect() {
    if (!_overlay) {
        _overlay = centredOn(this, "bubble_none", 3);
    }
    return _overlay.get();
}

int BounceBubble::calHitBumperScore(const Bumper* bumper) const {
    if (!bumper) {
        return 0;
    }
    float base = 50;
    switch (_type) {
    case BubbleType::CoinGold:
        base = 200;
        break;
    case BubbleType::CoinSilver:
        base = 150;
        break;
    case BubbleType::CoinDiamond:
        base = 300;
        break;
    default:
        break;
    }
    // Doubling in floating point reaches the cap long before it could overflow.
    const float doubled = std::ldexp(base, std::max(_hitBumperCount - 1, 0));
    // A plain bubble scores 50, 100, 200, then 400 from a count of four on; silver goes 150, 300,
    // 400. The cap comes before the Double bumper's factor, so that one can pay 800.
    const int s = static_cast<int>(std::min(doubled, static_cast<float>(kMaxHitScore)));
    switch (bumper->getType()) {
    case BumperType::Normal:
        return s;
    case BumperType::Double:
        return 2 * s;
    default:
        return 0;
    }
}

void BounceBubble::hitBumper(Bumper* bumper) {
    if (!bumper) {
        return;
    }
    // The game screen's reaction may drop its hold on this bubble; finish the hit first.
    RefPtr<BounceBubble> keep(this);
    RefPtr<Bumper> keepBumper(bumper);
    _lastBumper = bumper;
    // A shaking bumper gives an even chance of a lucky hit, which counts as two: a plain bubble
    // going from count 1 to 3 jumps from 50 points to 200.
    const bool lucky = bumper->isShaking() && Utils::randomFloatInRange(0, 1) < 0.5f;
    _hitBumperCount += lucky ? 2 : 1;
    const int s = calHitBumperScore(bumper);
    _hitBumperScore += s;

    // The label is settled before the hooks run, so nothing they change alters it; the -1 of a
    // lucky hit wins over a Split bumper's count.
    int labelValue = s;
    if (lucky) {
        labelValue = -1;
    } else if (bumper->getType() == BumperType::Split) {
        labelValue = _splitCount;
    }

    if (_hooks) {
        _hooks->onBounceBubbleHitBumper(this, bumper);
    }
    updateGlow();
    bumper->onBubbleHit(this);
    if (_bumperGroup) {
        _bumperGroup->playHitBumperLegendEffect(bumper, labelValue);
    }
}

// Counts of 2-3 give level 1, 4-5 level 2, 6-7 level 3, and 8 or more level 4. The bands are two
// hits wide, so even a lucky hit can't jump over level 3, where the star is made.
void BounceBubble::updateGlow() {
    if (_hitBumperCount <= 1) {
        return;
    }
    int level = 4;
    if (_hitBumperCount <= 3) {
        level = 1;
    } else if (_hitBumperCount <= 5) {
        level = 2;
    } else if (_hitBumperCount <= 7) {
        level = 3;
    }
    if (!_glowSprite) {
        _glowSprite = centredOn(this, "bubble_none", 1);
    }
    if (level == 3 && !_starSprite) {
        _starSprite = centredOn(this, "bounce_bubble_glow_star_01", 2);
        if (_starSprite) {
            _starSprite->setupSpriteSequence("bounce_bubble_glow_star", 3);
        }
    }
    if (level == 4 && _starSprite) {
        _starSprite->setVisible(false);
    }
    if (level == _glowLevel) {
        return;
    }
    // Stored before the frame is looked up, so a missing frame is logged once for its level and
    // not again on each hit.
    _glowLevel = level;
    if (_glowSprite) {
        char name[32];
        std::snprintf(name, sizeof name, "bounce_bubble_glow_%d", level);
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
            _glowSprite->setDisplayFrame(frame);
        } else {
            ELOG_ERROR("Invalid spriteFrameName: %s", name);
        }
        if (level == 4) {
            _glowSprite->playAnim()->rotate(0, 360, 1, AnimBody::Linear, 0, AnimBody::Loop);
        }
    }
    if (level >= 3 && _starSprite) {
        _starSprite->playSequence(0.2f, true);
    }
}

void BounceBubble::testAndApplyBumper(const std::vector<Bumper*>& bumpers) {
    const Vec2 p = getPosition();
    for (Bumper* bumper : bumpers) {
        const Vec2 at = bumper->getPosition();
        const float d = p.distance(at);
        if (!_lastBumper && d <= kHitReach * (_radius + bumper->getRadius())) {
            const Vec2 away = p - at;
            const Vec2 v = Utils::reflectVector(_speed, away);
            // The factor shrinks with each hit (0.9, 0.81, 0.729) down to 0.5, reached on the
            // seventh, and it multiplies a speed the earlier hits have already cut.
            _restitution = std::max(kRestitutionStep * _restitution, kMinRestitution);
            _speed = v * _restitution;
            hitBumper(bumper);
            return;
        }
        if (_lastBumper &&
            p.distance(_lastBumper->getPosition()) >= kClearReach * (_radius + _lastBumper->getRadius())) {
            _lastBumper = nullptr;
        }
    }
}

void BounceBubble::update(float dt) {
    // Catching or leaving may drop the last hold on this bubble; it must outlive this frame's work.
    RefPtr<BounceBubble> keep(this);
    const Rect screen = Utils::getScreenBounds();
    Vec2 p = getPosition();

    if (!_collected) {
        if (_bucket && _bucket->isFallingBucket(this)) {
            _bucket->collectScore(this);
            _collected = true;
        } else {
            // Only a bubble heading outward is turned, so one still over the edge in the next
            // frame isn't flipped back into the wall.
            if (p.x - _radius < screen.getMinX() && _speed.x <= 0) {
                _speed.x = std::fabs(_speed.x);
            } else if (p.x + _radius > screen.getMaxX() && _speed.x > 0) {
                _speed.x = -std::fabs(_speed.x);
            }
            if (_bumperDisableDuration > 0) {
                _bumperDisableDuration -= dt;
            }
            if (_bumperDisableDuration < 0 && _bumperGroup) {
                testAndApplyBumper(_bumperGroup->getBumpers());
            }
        }
    }

    p = getPosition();
    if (p.y + _radius < screen.getMinY()) {
        setVisible(false);
        unscheduleUpdate();
        removeFromParent(true);
        return;
    }

    // A collected bubble gets here too and falls on, with no more walls or bumpers. The move uses
    // the speed just updated.
    _speed += _gravity * dt;
    setPosition(p + _speed * dt);
}
