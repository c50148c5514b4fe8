// KeyFocusRing — the highlight a keyboard or gamepad player sees: four bright corners round the focused
// button, breathing gently, gliding from one button to the next.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

#include <array>

namespace engine {
class Sprite;
}

class KeyFocusRing : public engine::Node {
public:
    // The corners' atlas, loaded with the first ring and kept: the ring moves from scene to scene.
    static constexpr const char* kAtlas = "map_key_focus.plist";
    static constexpr const char* kCornerFrame = "key_focus_corner";
    // Seconds of one breath, and how far the corners stand off the button (design units at 480 wide).
    static constexpr float kBreathSeconds = 1.1f;
    static constexpr float kGap = 3.0f;
    static constexpr float kBreathDepth = 3.0f;
    // Each frame the ring closes this share of the way to its target per second (a quick glide).
    static constexpr float kGlideRate = 18.0f;

    static engine::RefPtr<KeyFocusRing> create();
    bool init() override;

    // Where the ring goes, in its parent's coordinates; `jump` places it there at once. The glide and the
    // breath run on the ring's per-frame update, which its owner schedules once the ring is in a scene.
    void setTargetRect(const engine::Rect& rect, bool jump);
    engine::Rect getTargetRect() const { return _target; }
    // Where it stands now (gliding towards the target).
    engine::Rect getShownRect() const { return _shown; }
    void update(float dt) override;

    KeyFocusRing() = default;

private:
    void placeCorners();

    std::array<engine::Sprite*, 4> _corners{};
    engine::Rect _target;
    engine::Rect _shown;
    float _breath = 0;
};
