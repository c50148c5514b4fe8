// AnimBubble — a bubble used as a display piece (the loaded bubble, the next bubble, the aim ghosts).
#pragma once

#include "playfield/BaseBubble.h"

class AnimBody;

class AnimBubble : public BaseBubble {
public:
    static engine::RefPtr<AnimBubble> create(int type);

    // The body (created on first use, with alpha items) with the per-frame update restarted: start
    // channels on what it returns.
    AnimBody* playAnim();
    // The body without restarting the update; null before the first playAnim.
    AnimBody* getAnim() const { return _anim.get(); }
    // Stops the update and clears the body's channels.
    void stopAnim();

    void update(float dt) override;

    AnimBubble();
    ~AnimBubble() override;

private:
    engine::RefPtr<AnimBody> _anim;
};
