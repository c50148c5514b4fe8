// AnimButton — a tappable container with a command id, a hit rectangle and a click pulse.
#pragma once

#include "anim/AnimBody.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

class AnimButton : public engine::Node {
public:
    static engine::RefPtr<AnimButton> create();

    // Shows `node` as the only child, with a hit rectangle of its content size centred on the button,
    // and enables the button.
    void setContent(int id, engine::Node* node);
    engine::Node* getContent() const { return _content; }
    int getId() const { return _id; }
    void setId(int id) { _id = id; }
    void setEnable(bool enable) { _enable = enable; }
    bool isEnable() const { return _enable; }

    // Relative to the button's position.
    void setHitRect(engine::Rect rect) { _hitRect = rect; }
    // Scales the hit rectangle about its centre.
    void resizeHitRect(float factor);
    // The hit rectangle in world space, or (0, 0, 0, 0) while the button is hidden or disabled, so hit
    // tests never pick it.
    engine::Rect getHitRect() const;
    engine::Rect getLocalHitRect() const { return _hitRect; }

    // The press pulse: swells both axes to `scale` and back over `duration`, with the click sound.
    void click(float scale, float duration);

    // Its single body, made current, with the per-frame update restarted.
    AnimBody* playAnim();
    AnimBody* getAnim();
    void stopAnim();

    void update(float dt) override;

    AnimButton() = default;

private:
    int _id = 0;
    engine::RefPtr<AnimBody> _anim;
    engine::Rect _hitRect;
    engine::Node* _content = nullptr;
    bool _enable = false;
};
