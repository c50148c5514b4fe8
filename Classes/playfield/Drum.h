// Drum — the tappable bonus drum at the right edge: slides in and out, and beats to shake the bumpers.
#pragma once

#include "anim/AnimSprite.h"
#include "engine/scene/Node.h"

class GameScreenHooks;

class Drum : public engine::Node {
public:
    // The game screen that owns it, handed over when it is made (null: nobody to tell); not owned.
    void setHooks(GameScreenHooks* hooks) { _hooks = hooks; }

    // Null when a drum frame is missing from the atlas.
    static engine::RefPtr<Drum> create();
    bool init() override;

    // Slides (or puts) the drum into view and tells the game screen; with autoHide it slides out by
    // itself 10 s later. A new show cancels the previous one's timers.
    void show(bool animated, bool autoHide);
    // Slides (or puts) the drum out of view; a pending auto-hide is dropped.
    void hide(bool animated);
    // Shown and not sliding.
    bool isBeatable() const;
    // p in the parent's space: one drum wide, from half a drum below the node to 0.2 drums above its top.
    bool hitTest(engine::Vec2 p) const;
    // The beat: the drum pulses, the stick and the ring burst out, and the drum sounds.
    void beat();

    AnimSprite* getDrumSprite() const { return _drumSprite.get(); }
    AnimSprite* getTapSprite() const { return _tapSprite.get(); }
    AnimSprite* getCircleSprite() const { return _circleSprite.get(); }

    Drum() = default;

private:
    GameScreenHooks* _hooks = nullptr;
    engine::Vec2 outOfViewPos() const;

    engine::RefPtr<AnimSprite> _drumSprite;
    engine::RefPtr<AnimSprite> _tapSprite;
    engine::RefPtr<AnimSprite> _circleSprite;
};
