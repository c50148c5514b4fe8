// Cannon — the launcher at the bottom centre: the turning barrel, the loaded bubble and the short aim line.
#pragma once

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteBatchNode.h"
#include "playfield/AnimBubble.h"

#include <vector>

class GameScreenHooks;

class Cannon : public engine::Node {
public:
    // The game screen that owns it, handed over when it is made (null: nobody to tell); not owned.
    void setHooks(GameScreenHooks* hooks) { _hooks = hooks; }

    // `rect` is the screen the play field is centred in. Null when a cannon frame is missing.
    static engine::RefPtr<Cannon> create(engine::Rect rect);
    bool init(engine::Rect rect);

    void setEnable(bool enable) { _enable = enable; }
    // Enabled and not in the middle of a reload.
    bool isEnable() const { return _enable && !_reloading; }
    bool isReloading() const { return _reloading; }

    // Angles in degrees, 90 straight up, growing counter-clockwise.
    // Turns the barrel at once.
    void rotateBarrel(float angle);
    // Sets the target; the per-frame update eases the barrel towards it.
    void rotateBarrelSmoothly(float angle);
    float getBarrelAngle() const { return _barrelAngle; }
    float getTargetAngle() const { return _targetAngle; }
    // Shows the barrel at `angle` and lays the aim line along it.
    void setBarrelRotationEx(float angle);

    // The loaded bubble shows `type` (with its decoration) and the aim dots take its colour.
    void setShootBubble(int type);
    int getShootBubble() const;
    // A loaded colour no longer on the grid is replaced by one that is.
    void validateBubble(const std::vector<int>& stats);
    void setShootBubbleVisible(bool visible);
    void showHideShootBubble(bool show) { setShootBubbleVisible(show); }
    AnimBubble* getShootBubbleSprite() const { return _shootBubble.get(); }

    // Shows the aim line with a wave running along it every 2.5 s, or hides it and stops the wave.
    void showHideAimLine(bool show);
    bool isAimLineShown() const;
    // 0: a straight line; 1 or more: dots beyond a wall line are mirrored back once.
    void setAimLineLevel(int level);
    int getAimLineLevel() const { return _aimLineLevel; }
    // Aim dot positions in the cannon's space (tests look at them).
    std::vector<engine::Vec2> getAimDotPositions() const;
    const std::vector<engine::RefPtr<AnimSprite>>& getAimDots() const { return _dots; }
    void enableSuperAim(bool enable) { _superAim = enable; }
    bool isSuperAimEnable() const { return _superAim; }

    // The barrel recoils and smokes, the loaded bubble and the aim line go.
    void playShootBubbleEffect();
    // The next bubble slides up the barrel; 0.5 s later the cannon is ready and tells the game screen.
    void playReloadBubbleEffect();

    // The hub at the barrel's pivot is a knob: p (world point) within it.
    bool hitTestMagicSwitch(engine::Vec2 p) const;
    // A short pulse and click of the knob.
    void playTouchMagicSwitchEffect();
    AnimSprite* getSwitchKnob() const { return _hub.get(); }

    void update(float dt) override;

    Cannon() = default;

private:
    GameScreenHooks* _hooks = nullptr;
    void relayoutAimDotAlongAngle(float angle);
    void configShootBubbleDecoEffect();
    void playAimLineWave();

    engine::RefPtr<engine::Node> _barrelNode;
    engine::RefPtr<AnimBubble> _shootBubble;
    engine::RefPtr<engine::SpriteBatchNode> _aimDots;
    std::vector<engine::RefPtr<AnimSprite>> _dots;
    engine::RefPtr<AnimSprite> _hub;
    float _barrelAngle = 90;
    float _targetAngle = 90;
    bool _enable = true;
    bool _reloading = false;
    int _aimLineLevel = 0;
    bool _superAim = false;
    engine::Rect _rect;
    engine::RefPtr<AnimBody> _barrelAnim;
};
