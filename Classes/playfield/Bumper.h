// Bumper — one round "pig" place of the bumper field: its kind, hit faces and the drum's shake.
#pragma once

#include "anim/AnimBody.h"
#include "engine/scene/Sprite.h"

#include <string>

class BounceBubble;

// Bumper kinds; an empty place (None) is hidden and never hit.
namespace BumperType {
enum : int { None = 0, Normal = 1, Double = 2, Split = 3 };
}

class Bumper : public engine::Sprite {
public:
    // Null when the kind's frame is missing from the atlas.
    static engine::RefPtr<Bumper> create(int type, float radius);
    bool initBumper(int type, float radius);

    // Also shows the kind's frame.
    void setType(int type);
    int getType() const { return _type; }
    // Position and the rest point a shake circles.
    void setPos(engine::Vec2 p);
    engine::Vec2 getRestPos() const { return _restPos; }
    float getRadius() const { return _radius; }
    bool isShaking() const { return _shakeElapsed >= 0; }
    AnimBody* getAnim() const { return _anim.get(); }

    // A falling bubble bounced off: the hit face for 1.2 s and a quick pulse.
    void onBubbleHit(BounceBubble* bubble);
    // The drum's beat: circles the rest point five times a second on a radius shrinking to nothing.
    void shake(float amplitude, float duration);

    void update(float dt) override;

    Bumper() = default;

private:
    void showFrame(const std::string& name);
    std::string baseFrameName() const;

    int _type = BumperType::None;
    float _radius = 0;
    engine::RefPtr<AnimBody> _anim;
    engine::Vec2 _restPos;
    float _shakeAmplitude = 0;
    float _shakeDuration = 0;
    float _shakeStartAngle = 0;
    float _shakeDirection = 1;
    float _shakeElapsed = -1;
    // Time the hit or drum face has shown; -1 while the plain face shows.
    float _frameElapsed = -1;
    float _frameHold = 0;
};
