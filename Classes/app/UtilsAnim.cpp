// The animation helpers of Utils: floating text, fireworks, button dimming and hit tests.
#include "anim/AnimButton.h"
#include "anim/AnimText.h"
#include "app/Utils.h"
#include "engine/scene/ParticleSystem.h"

using namespace engine;

namespace {
// Particle files were tuned on a 320-unit-wide screen.
constexpr float kParticleDesignWidth = 320;
// How far the floating text rises, as a share of the screen width.
constexpr float kScreenTextRise = 0.046875f;
} // namespace

AnimText* Utils::playScreenTextEffect(const std::string& text, float scale, Vec2 position, Node* parent) {
    auto label = AnimText::create(text, "font_large_effect.fnt");
    if (!label) {
        return nullptr;
    }
    label->setScale(scale);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(position);
    if (parent) {
        parent->addChild(label, 10);
    }

    label->playAnim()->zoom(AnimBody::KZoomAxisXY, 0.5f, 1, 0.5f, AnimBody::OutElastic, 0, AnimBody::Hold);

    // The rise and fade wait behind the pop-up, then a further second before they start.
    AnimBody* leave = label->attachAnim();
    const Vec2 risen = position + Vec2(0, kScreenTextRise * getScreenAdaptSize());
    leave->move(position, risen, 0.4f, AnimBody::Linear, Vec2(), AnimBody::Hold);
    leave->fade(1, 0, 0.4f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    leave->setDelay(-1, 1);

    label->destroyAfterDelay(2);
    return label.get();
}

void Utils::playFireworkEffect(Node* parent, Vec2 position, int z) {
    auto particles = ParticleSystem::create("particle/win_star_explode.plist");
    if (!particles) {
        return;
    }
    particles->setPositionType(ParticleSystem::PositionType::Free);
    particles->setAutoRemoveOnFinish(true);
    particles->setPosition(position);
    adaptParticleScale(particles);
    if (parent) {
        parent->addChild(particles, z);
    }
}

void Utils::adaptParticleScale(ParticleSystem* particles) {
    if (particles) {
        particles->setScale(getScreenAdaptSize() / kParticleDesignWidth);
    }
}

void Utils::setAllButtonsVisible(bool enable, const std::vector<AnimButton*>& buttons) {
    for (AnimButton* button : buttons) {
        if (!button) {
            continue;
        }
        button->setEnable(enable);
        button->getAnim()->setAlpha(enable ? 1.0f : 0.2f);
    }
}

namespace {
// An empty rectangle (a hidden or disabled button's) holds no point, not even its own corner at the
// origin, which the inclusive edge test would otherwise report as a hit.
bool holds(const Rect& r, Vec2 p) {
    return r.size.width > 0 && r.size.height > 0 && r.containsPoint(p);
}
} // namespace

int Utils::hitTest(Vec2 point, const std::vector<Rect>& rects) {
    for (std::size_t i = rects.size(); i-- > 0;) {
        if (holds(rects[i], point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Utils::hitTestButtons(Vec2 point, const std::vector<AnimButton*>& buttons) {
    for (std::size_t i = buttons.size(); i-- > 0;) {
        if (buttons[i] && holds(buttons[i]->getHitRect(), point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Utils::isRectIntersect(const Rect& a, const Rect& b) {
    return a.intersectsRect(b);
}
