// The vector helpers of the launcher and the falling bubbles, and the bumper picture names.
#include "app/Utils.h"

#include "anim/AnimBody.h"
#include "anim/AnimText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using engine::Vec2;

namespace {
// Converts between angles in degrees and direction vectors, maps bumper types to picture names,
// and runs a pool of score labels. createScoreLabelPool fills the pool with hidden labels,
// takeScoreLabel picks one or refuses, and playScoreLabel shows it and starts its rise and fade.
// Picking reserves nothing: a label counts as taken once playScoreLabel makes it visible.
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
} // namespace

// t is not clamped, so values outside 0..1 extrapolate past a or b.
Vec2 Utils::lerpVector(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

Vec2 Utils::angleToDir(float degrees) {
    const float r = degrees * kDegToRad;
    return Vec2(std::cos(r), std::sin(r));
}

// A zero vector gives 0. The clamp keeps rounding in v.x / len from pushing acos outside its
// domain, which would give NaN. Example: (0, -2) has an unsigned angle of 90 and returns -90.
float Utils::dirToAngle(Vec2 v) {
    const float len = v.length();
    if (len <= 0) {
        return 0;
    }
    // The unsigned angle to +x, so that a vector pointing straight left reads 180, never -180.
    const float unsignedAngle = std::acos(std::clamp(v.x / len, -1.0f, 1.0f)) / kDegToRad;
    return v.y < 0 ? -unsignedAngle : unsignedAngle;
}

// n may have any length but zero, which returns v unchanged. Example: v (3, -4) with n (0, 2)
// gives unit (0, 1), dot -4, and the result (3, 4).
Vec2 Utils::reflectVector(Vec2 v, Vec2 n) {
    const float len = n.length();
    if (len <= 0) {
        return v;
    }
    const Vec2 unit = n / len;
    return v - unit * (2 * v.dot(unit));
}

Vec2 Utils::createRandomUnitVector(float fromDegrees, float toDegrees) {
    return angleToDir(randomFloatInRange(fromDegrees, toDegrees));
}

std::string Utils::getBumperFrameName(int type) {
    switch (type) {
    case 1:
        return "bumper_normal";
    case 2:
        return "bumper_double";
    case 3:
        return "bumper_split";
    default:
        return "bumper_none";
    }
}

std::string Utils::getBumperUIFrameName(int type) {
    switch (type) {
    case 1:
        return "ui_power_bar_pig_normal";
    case 2:
        return "ui_power_bar_pig_double";
    case 3:
        return "ui_power_bar_pig_split";
    default:
        return "bumper_none";
    }
}

// The scan goes on after finding a hidden label, because one visible label still below half
// progress refuses the whole request.
AnimText* Utils::takeScoreLabel(const std::vector<engine::RefPtr<AnimText>>& pool) {
    AnimText* hidden = nullptr;
    for (const engine::RefPtr<AnimText>& label : pool) {
        if (!label->isVisible()) {
            if (!hidden) {
                hidden = label.get();
            }
        } else if (AnimBody* body = label->getCurrentAnim(); body && body->getAnimProgress(8) < 0.5f) {
            return nullptr;
        }
    }
    return hidden;
}

// Labels that fail to create are skipped, so the pool can hold fewer than count.
std::vector<engine::RefPtr<AnimText>> Utils::createScoreLabelPool(engine::Node* parent, int z, int count) {
    std::vector<engine::RefPtr<AnimText>> pool;
    for (int i = 0; i < count; ++i) {
        engine::RefPtr<AnimText> label = AnimText::create("", "font_medium_yellow.fnt");
        if (!label) {
            continue;
        }
        label->setScale(getAdaptFontScale(0.7f));
        label->setAnchorPoint(engine::Vec2(0.5f, 0));
        label->setVisible(false);
        parent->addChild(label.get(), z);
        pool.push_back(label);
    }
    return pool;
}

void Utils::playScoreLabel(AnimText* label, const std::string& text, float scale, engine::Vec2 from) {
    const float a = getScreenAdaptSize();
    label->setString(text);
    label->setScale(getAdaptFontScale(0.7f) * scale);
    label->setVisible(true);
    AnimBody* body = label->playAnim();
    // Cleared before the new move and fade are added, since a pooled label is reused.
    body->clearAnimation();
    body->move(from, from + engine::Vec2(0, kScoreLabelRise * a), 0.8f, AnimBody::Linear, engine::Vec2(),
               AnimBody::Hold);
    body->fade(2, 0, 0.8f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
}
