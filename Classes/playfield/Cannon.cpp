/*
 * Builds the cannon from its sprites, turns the barrel, lays out the aim dots and plays the shot
 * and reload effects. Angle changes go through setBarrelRotationEx, which moves the dots along
 * with the barrel, either at once or step by step from update towards _targetAngle. A shot hides
 * the bubble and the aim line; the reload slides the bubble back in and, half a second later,
 * shows the line again and tells the hooks. update unschedules itself once the barrel is at rest,
 * so whatever starts a turn or a recoil has to schedule it again.
 */
#include "playfield/Cannon.h"

#include "app/AudioController.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BubbleType.h"
#include "playfield/GameScreenHooks.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
const char* const kWaveTimer = "aimLineWave";
const char* const kReloadTimer = "reloadReady";
// Aim dots per screen-ratio profile (3:4, 2:3, 10:16, 10:17): taller screens get a longer line.
constexpr int kAimDotCounts[] = {10, 10, 12, 13};
constexpr float kAimDotGap = 35.91f;
// Marks the bomb's flare on the shoot bubble, so the next type change can find and remove it.
constexpr int kDecoTag = 100;
// The permanent advanced-aim item: owning it shows the aim line's first wall bounce.
// While a scene shows the level selection (tag 2) a finished reload stays quiet.
constexpr int kLevelSelectionTag = 2;
constexpr float kEaseRate = 16;
// In degrees. Easing covers a share of the remaining gap each frame and would keep creeping
// towards the target; within this distance update jumps to it and can stop.
constexpr float kAngleSnap = 0.5f;
} // namespace

RefPtr<Cannon> Cannon::create(Rect rect) {
    RefPtr<Cannon> cannon(new Cannon());
    if (!cannon->init(rect)) {
        return nullptr;
    }
    return cannon;
}

bool Cannon::init(Rect rect) {
    _rect = rect;
    const float a = Utils::getScreenAdaptSize();

    RefPtr<AnimSprite> base = AnimSprite::createWithSpriteFrameName("cannon_01_off");
    RefPtr<AnimSprite> barrel = AnimSprite::createWithSpriteFrameName("cannon_02");
    RefPtr<AnimSprite> barrelFront = AnimSprite::createWithSpriteFrameName("cannon_03");
    _hub = AnimSprite::createWithSpriteFrameName("cannon_04");
    _shootBubble = AnimBubble::create(0);
    SpriteFrame* dotFrame = SpriteFrameCache::getInstance()->spriteFrameByName("line_dot_white");
    if (!dotFrame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", "line_dot_white");
    }
    // One missing frame fails the whole cannon before any child is added, and create then returns
    // null.
    if (!base || !barrel || !barrelFront || !_hub || !_shootBubble || !dotFrame) {
        return false;
    }

    addChild(base, 0);
    _barrelNode = Node::create();
    addChild(_barrelNode, 1);
    _barrelNode->addChild(barrel, 0);
    // The bubble is a child of the barrel node, so it turns with the barrel, drawn over its back
    // part (0) and under its front part (2). The hub belongs to the cannon itself and does not
    // turn along.
    _shootBubble->setPosition(0, 0.0625f * a);
    _barrelNode->addChild(_shootBubble, 1);
    _barrelNode->addChild(barrelFront, 2);
    addChild(_hub, 3);

    _aimDots = SpriteBatchNode::createWithTexture(dotFrame->getTexture(), 16);
    addChild(_aimDots, 2);
    // Clamped because kAimDotCounts has four entries.
    const int profile = std::clamp(Utils::getScreenRatioProfile(), 0, 3);
    for (int i = 0; i < kAimDotCounts[profile]; ++i) {
        RefPtr<AnimSprite> dot = AnimSprite::createWithSpriteFrame(dotFrame);
        dot->setScale(0.5f);
        _aimDots->addChild(dot, 0);
        _dots.push_back(dot);
    }

    _barrelAnim = AnimBody::create();
    _barrelAnim->attach(_barrelNode, false);

    _enable = true;
    _reloading = false;
    _superAim = false;
    _shootBubble->setVisible(false);
    _aimDots->setVisible(false);
    const PowerItemInfo* aim = GameData::instance()->getPowerItemInfo(PowerItem::AdvanceAim);
    _aimLineLevel = aim && aim->getCount() >= 1 ? 1 : 0;
    // Points straight up. It comes last because it also places the dots, which needs _dots,
    // _barrelAnim and _aimLineLevel to be set.
    rotateBarrel(90);
    return true;
}

void Cannon::rotateBarrel(float angle) {
    _targetAngle = angle;
    setBarrelRotationEx(angle);
}

// Records the target and leaves the turning to update; rotateBarrel sets both angles, so nothing
// is left to ease.
void Cannon::rotateBarrelSmoothly(float angle) {
    _targetAngle = angle;
    scheduleUpdate();
}

void Cannon::setBarrelRotationEx(float angle) {
    _barrelAngle = angle;
    // The scene graph turns clockwise; the barrel's angles grow counter-clockwise from +x.
    _barrelNode->setRotation(90 - angle);
    _barrelAnim->setRotation(90 - angle);
    relayoutAimDotAlongAngle(angle);
}

void Cannon::relayoutAimDotAlongAngle(float angle) {
    // The wall lines are where the centre of a bubble touching the play field's walls runs.
    const float margin = (_rect.size.width - BubbleGroup::KPlayFieldWidth) / 2 + BubbleGroup::KBubbleRadius;
    const float left = -_rect.size.width / 2 + margin;
    const float right = _rect.size.width / 2 - margin;
    const Vec2 s = Utils::angleToDir(angle) * kAimDotGap;
    for (std::size_t i = 0; i < _dots.size(); ++i) {
        // Starts at the third gap, 107.73 from the origin, leaving the stretch nearest the cannon
        // free of dots.
        Vec2 p = s * static_cast<float>(3 + i);
        if (_aimLineLevel >= 1) {
            if (p.x < left) {
                p.x = 2 * left - p.x;
            } else if (p.x > right) {
                p.x = 2 * right - p.x;
            }
        }
        _dots[i]->setPosition(p);
        // A dot with an animation body has the body moved too, so that both agree on the position
        // while the wave plays.
        if (AnimBody* body = _dots[i]->getCurrentAnim()) {
            body->setPos(p);
        }
    }
}

std::vector<Vec2> Cannon::getAimDotPositions() const {
    std::vector<Vec2> out;
    for (const RefPtr<AnimSprite>& dot : _dots) {
        out.push_back(dot->getPosition());
    }
    return out;
}

void Cannon::setShootBubble(int type) {
    // The type has to be set before the decoration is configured, which reads it back through
    // getShootBubble. If the dot frame is missing, the bubble has still changed and the dots keep
    // their former look.
    _shootBubble->setType(type);
    configShootBubbleDecoEffect();
    const std::string name = Utils::getLineDotFrameName(type);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name.c_str());
        return;
    }
    for (const RefPtr<AnimSprite>& dot : _dots) {
        dot->setDisplayFrame(frame);
    }
}

int Cannon::getShootBubble() const {
    return _shootBubble->getType();
}

void Cannon::validateBubble(const std::vector<int>& stats) {
    const int type = getShootBubble();
    const int valid = Utils::validateBubbleFromStats(type, stats);
    if (valid != type) {
        setShootBubble(valid);
    }
}

void Cannon::setShootBubbleVisible(bool visible) {
    _shootBubble->setVisible(visible);
}

void Cannon::configShootBubbleDecoEffect() {
    // Removing first keeps flares from piling up when a bomb is set twice, and clears the flare
    // when another type follows.
    _shootBubble->removeChildByTag(kDecoTag, true);
    if (getShootBubble() != BubbleType::Bomb) {
        return;
    }
    RefPtr<ParticleSystem> flare = ParticleSystem::create("particle/bubble_bomb_flare.plist");
    if (!flare) {
        return;
    }
    const float a = Utils::getScreenAdaptSize();
    flare->setPositionType(ParticleSystem::PositionType::Free);
    Utils::adaptParticleScale(flare);
    flare->setPosition(0.094f * a, 0.075f * a);
    _shootBubble->addChild(flare, 0, kDecoTag);
}

bool Cannon::isAimLineShown() const {
    return _aimDots->isVisible();
}

void Cannon::showHideAimLine(bool show) {
    // Asking for the state already shown changes nothing, so a repeated call does not restart the
    // wave.
    if (show == _aimDots->isVisible()) {
        return;
    }
    _aimDots->setVisible(show);
    unschedule(kWaveTimer);
    if (show) {
        playAimLineWave();
        schedule(
            kWaveTimer, [this](float) { playAimLineWave(); }, 2.5f);
        return;
    }
    for (const RefPtr<AnimSprite>& dot : _dots) {
        dot->stopAnim();
        // The wave may be stopped halfway through a zoom, so the dots go back to the scale init
        // gave them.
        dot->setScale(0.5f);
    }
}

void Cannon::playAimLineWave() {
    for (std::size_t i = 0; i < _dots.size(); ++i) {
        AnimBody* body = _dots[i]->playAnim();
        body->clearAnimation();
        body->zoom(AnimBody::KZoomAxisXY, 1, 2.5f, 0.3f, AnimBody::PingPong, 0, AnimBody::Hold);
        // Each dot starts 0.15 s after the one before it, which makes the pulse travel outwards.
        // With 13 dots the last starts at 1.8 s, before the next wave is due at 2.5 s.
        body->setDelay(AnimBody::KChannelZoom, static_cast<float>(i) * 0.15f);
    }
}

void Cannon::setAimLineLevel(int level) {
    _aimLineLevel = level;
    for (const RefPtr<AnimSprite>& dot : _dots) {
        dot->setVisible(true);
    }
    // The level decides whether dots are mirrored at the walls, so they are placed anew for the
    // unchanged angle.
    relayoutAimDotAlongAngle(_barrelAngle);
}

void Cannon::playShootBubbleEffect() {
    setShootBubbleVisible(false);
    showHideAimLine(false);
    _barrelAnim->clearAnimation();
    _barrelAnim->zoom(AnimBody::KZoomAxisY, 0.8f, 1, 0.6f, AnimBody::OutElastic, 0, AnimBody::Hold);
    // The recoil is advanced by update, which may have unscheduled itself since the last turn;
    // without this call the barrel would not spring back.
    scheduleUpdate();

    if (RefPtr<ParticleSystem> smoke = ParticleSystem::create("particle/cannon_shoot.plist")) {
        smoke->setPositionType(ParticleSystem::PositionType::Free);
        smoke->setAutoRemoveOnFinish(true);
        Utils::adaptParticleScale(smoke);
        smoke->setPosition(0, 0.234f * Utils::getScreenAdaptSize());
        _barrelNode->addChild(smoke, 3);
    }
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx("cannon_shoot_1");
    }
}

void Cannon::playReloadBubbleEffect() {
    _reloading = true;
    const float a = Utils::getScreenAdaptSize();
    AnimBody* body = _shootBubble->playAnim();
    body->clearAnimation();
    body->move(Vec2(0, 2), Vec2(0, 0.0625f * a), 0.3f, AnimBody::OutBack, Vec2(0.0094f * a, 0),
               AnimBody::Hold);
    // The slide runs from 0.1 s to 0.4 s, so the bubble is in place before the 0.5 s timer reports
    // the cannon ready.
    body->setDelay(AnimBody::KChannelMove, 0.1f);
    setShootBubbleVisible(true);

    // A second reload within the half second restarts the wait, giving one ready call instead of
    // two.
    unschedule(kReloadTimer);
    scheduleOnce(
        kReloadTimer,
        [this](float) {
            _reloading = false;
            // A cannon that takes no more shots (the level is decided) keeps its aim line hidden.
            if (_enable) {
                showHideAimLine(true);
            }
            Director* director = Director::peekInstance();
            Scene* scene = director ? director->getRunningScene() : nullptr;
            // The aim line is already back at this point; the level selection holds back just the
            // hook.
            if (scene && scene->getChildByTag(kLevelSelectionTag)) {
                return;
            }
            if (_hooks) {
                _hooks->onCannonReloadReady();
            }
        },
        0.5f);
}

bool Cannon::hitTestMagicSwitch(Vec2 p) const {
    const Vec2 local = convertToNodeSpace(p) - _hub->getPosition();
    // Measured from the hub's centre, 0.6 of the width reaches a little past its edge: a hub 100
    // wide takes touches up to 60 away, not 50.
    const float reach = _hub->getContentSize().width * 0.6f;
    return local.length() <= reach;
}

void Cannon::playTouchMagicSwitchEffect() {
    AnimBody* body = _hub->playAnim();
    body->clearAnimation();
    body->zoom(AnimBody::KZoomAxisXY, 1, 1.3f, 0.25f, AnimBody::PingPong, 0, AnimBody::Once);
    body->rotate(0, 360, 0.25f, AnimBody::Linear, 0, AnimBody::Once);
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx("button_click");
    }
}

void Cannon::update(float dt) {
    const bool animating = _barrelAnim->Update(dt);
    if (std::fabs(_barrelAngle - _targetAngle) > kAngleSnap) {
        // The cap makes a frame longer than 1/16 s land on the target instead of overshooting it.
        // From 90 towards 60 with dt 0.025 the share is 0.4, so the barrel moves to 78.
        const float share = std::min(kEaseRate * dt, 1.0f);
        setBarrelRotationEx(_barrelAngle + (_targetAngle - _barrelAngle) * share);
    } else {
        if (_barrelAngle != _targetAngle) {
            setBarrelRotationEx(_targetAngle);
        }
        // Updates stop once the angle has settled and the recoil is over; stopping on the angle
        // alone would freeze a recoil in progress.
        if (!animating) {
            unscheduleUpdate();
        }
    }
}
