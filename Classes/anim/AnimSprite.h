// AnimSprite — an atlas sprite with frame sequences and a queue of animation bodies.
#pragma once

#include "anim/Animated.h"
#include "engine/scene/Sprite.h"

#include <string>
#include <vector>

class AnimSprite : public Animated<engine::Sprite> {
public:
    // Logs "Invalid spriteFrameName: %s" and gives null when the frame cache has no such frame.
    static engine::RefPtr<AnimSprite> createWithSpriteFrameName(const std::string& name);
    // Null frame gives null.
    static engine::RefPtr<AnimSprite> createWithSpriteFrame(engine::SpriteFrame* frame);

    // Frames are named prefix + "_01", "_02", ...; nothing is shown until a sequence plays.
    void setupSpriteSequence(const std::string& prefix, int frameCount);
    void playSequence(float interval, bool loop);
    // One time per frame, by frame index.
    void playSequenceWithVariantInterval(const std::vector<float>& intervals, bool loop);
    // Back to the first frame, shown at once.
    void restartSequence();
    // Keeps the current frame.
    void stopSequence() { _frameTimer = -1; }
    bool isSequencePlaying() const { return _frameTimer >= 0; }
    int getCurFrame() const { return _curFrame; }

    void update(float dt) override;

    AnimSprite() = default;

private:
    void showSequenceFrame();

    std::string _sequenceName;
    int _curFrame = 0;
    int _frameCount = 0;
    float _interval = 0;
    std::vector<float> _intervals;
    bool _loop = false;
    float _frameTimer = -1;
};
