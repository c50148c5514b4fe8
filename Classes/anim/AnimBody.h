// AnimBody — the game's own tween timeline: move, zoom, rotate and fade channels driving one node.
#pragma once

#include "anim/EaseMotionEffect.h"
#include "anim/HelperItemWithAlpha.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

#include <vector>

class AnimBody : public engine::Ref {
public:
    // Channel bits (setDelay takes exactly one of them, or a negative number for all four).
    enum { KChannelMove = 1, KChannelZoom = 2, KChannelRotate = 4, KChannelFade = 8 };
    // Ease types, as EaseMotionEffect evaluates them.
    enum {
        Linear = EaseMotionEffect::Linear,
        Bilinear = EaseMotionEffect::Bilinear,
        OutElastic = EaseMotionEffect::OutElastic,
        OutBounce = EaseMotionEffect::OutBounce,
        OutBack = EaseMotionEffect::OutBack,
        PingPong = EaseMotionEffect::PingPong,
        Chase = EaseMotionEffect::Chase,
        InBack = EaseMotionEffect::InBack,
    };
    // What a channel does when its time is up (1 acts as Once too).
    enum { Once = 0, Loop = 2, Hold = 8, HideAtEnd = 16 };
    // Zoom axes; any other value scales neither.
    enum { KZoomAxisXY = -1, KZoomAxisX = 0, KZoomAxisY = 1 };

    static engine::RefPtr<AnimBody> create();

    // Binds the body to a node and takes its scale, position and rotation as the resting values; with
    // alpha items, remembers every sprite and label under it for fades. A null node detaches and resets.
    void attach(engine::Node* node, bool withAlphaItems);
    engine::Node* getNode() const { return _node; }
    // Every sprite and label of the subtree, depth first, the node itself first. The node itself is
    // not held by its item.
    static std::vector<engine::RefPtr<HelperItemWithAlpha>> findItemsWithAlpha(engine::Node* node);
    const std::vector<engine::RefPtr<HelperItemWithAlpha>>& getAlphaItems() const { return _alphaItems; }
    bool hasAlphaItems() const { return _hasAlphaItems; }

    // Each starts (or restarts) one channel and puts the node on `from` at once; the others run on.
    void move(engine::Vec2 from, engine::Vec2 to, float duration, int ease, engine::Vec2 easeParam,
              int endMode);
    void zoom(int axis, float from, float to, float duration, int ease, float easeParam, int endMode);
    void rotate(float from, float to, float duration, int ease, float easeParam, int endMode);
    // Opacity factors; values above 1 keep the node opaque for a while. Nothing without alpha items.
    void fade(float from, float to, float duration, int ease, float easeParam, int endMode);
    // Time a channel (1, 2, 4 or 8; negative: all four) waits before it starts; other values are ignored.
    void setDelay(int channel, float seconds);

    // Advances every running channel; false once nothing runs any more (the owner stops calling).
    bool Update(float dt);
    bool isAnimating() const;
    // The state of the first of move, zoom, rotate, fade named in the mask.
    bool isAnimating(int mask) const;
    // elapsed / duration of the first channel named in the mask (negative infinity when it is idle).
    float getAnimProgress(int mask) const;
    // Every channel idle; ease types and end modes stay.
    void clearAnimation();
    // Resting scale and alpha 1, ease types and end modes 0, channels idle; the node is left as it is.
    void reset();

    void setPos(engine::Vec2 p);
    // A factor on top of the attached scale.
    void setScale(float s);
    // Makes `s` the base that zoom factors multiply.
    void setAbsoluteScale(engine::Vec2 s);
    void setRotation(float degrees);
    // Resting opacity factor, applied at once (alpha items only).
    void setAlpha(float a);
    // Sets every item to its own opacity times `a` without changing the resting value.
    void setAlphaEx(float a);

    engine::Vec2 getAnimPos() const { return _animPos; }
    float getCurAngle() const { return _curAngle; }
    engine::Vec2 getPos() const { return _pos; }
    float getScale() const { return _scale; }
    float getAlpha() const { return _alpha; }
    int getChannels() const { return _channels; }

private:
    AnimBody() = default;

    // One channel's run: V is what it animates, P its ease parameter. A new run keeps the channel's delay.
    template <class V, class P> struct Channel {
        float elapsed = -1, duration = 0;
        int ease = 0;
        V from{}, to{};
        P easeParam{};
        int endMode = 0;
        float delay = 0;
        void start(V f, V t, float seconds, int e, P param, int mode) {
            from = f;
            to = t;
            duration = seconds;
            ease = e;
            easeParam = param;
            endMode = mode;
            elapsed = 0;
        }
    };
    using MoveChannel = Channel<engine::Vec2, engine::Vec2>;
    // Rotate and fade share the shape.
    using ScalarChannel = Channel<float, float>;
    struct ZoomChannel : ScalarChannel {
        int axis = KZoomAxisXY;
    };

    void applyZoom(int axis, float factor);
    bool advanceMove(float dt);
    bool advanceZoom(float dt);
    bool advanceRotate(float dt);
    bool advanceFade(float dt);

    engine::Node* _node = nullptr;
    engine::Vec2 _baseScaleXY{1, 1};
    std::vector<engine::RefPtr<HelperItemWithAlpha>> _alphaItems;
    bool _hasAlphaItems = false;
    engine::Vec2 _pos;
    float _scale = 1;
    float _curAngle = 0;
    float _alpha = 1;
    int _channels = 0;
    engine::Vec2 _animPos;
    float _animScale = 1, _animAngle = 0, _animAlpha = 1;
    MoveChannel _move;
    ZoomChannel _zoom;
    ScalarChannel _rotate;
    ScalarChannel _fade;
};
