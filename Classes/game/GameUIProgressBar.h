// GameUIProgressBar — a bar that fills from 0 to 1 inside its frame, horizontally or from the bottom up.
#pragma once

#include "anim/AnimBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

#include <string>

class GameUIProgressBar : public engine::Node {
public:
    // `inner` is the fill the bar reveals, `outer` the frame drawn over it; both are centred on the bar,
    // whose position is its centre and whose size is the frame's. Null when either sprite is missing.
    static engine::RefPtr<GameUIProgressBar> create(bool horizontal, engine::Sprite* inner,
                                                    engine::Sprite* outer);
    // The same from two frame names of the loaded atlases (a missing one is logged and gives null).
    static engine::RefPtr<GameUIProgressBar> createWithFrameNames(bool horizontal, const std::string& inner,
                                                                  const std::string& outer);
    bool initBar(bool horizontal, engine::Sprite* inner, engine::Sprite* outer);

    // 0 empty .. 1 full; values outside are clamped.
    void setProgress(float fraction);
    float getProgress() const;
    bool isHorizontal() const { return _horizontal; }
    engine::ProgressTimer* getTimer() const { return _timer.get(); }
    engine::Sprite* getFrameSprite() const { return _frameSprite.get(); }

    // The bar's animation body, created and attached on first use; the bar drives it every frame.
    AnimBody* playAnim();
    // Clears the body's animations and stops driving it.
    void stopAnim();
    AnimBody* getAnim() const { return _anim.get(); }

    void update(float dt) override;

    GameUIProgressBar() = default;

private:
    engine::RefPtr<engine::ProgressTimer> _timer;
    engine::RefPtr<engine::Sprite> _frameSprite;
    bool _horizontal = true;
    engine::RefPtr<AnimBody> _anim;
};
