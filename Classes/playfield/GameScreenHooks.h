// GameScreenHooks — what the play-field objects ask of and report to the game screen that owns them.
#pragma once

#include "engine/base/Geometry.h"
#include "rules/Grid.h"

class BounceBubble;
class BubbleGroup;
class Bumper;
class BumperGroup;
class Cannon;
class ScoreBucket;

// The game screen implements this and hands itself to each play-field object it makes (setHooks); tests
// hand a fake. The screen takes itself back from them when it goes, so a bubble still in flight after the
// screen has gone tells nobody.
class GameScreenHooks {
public:
    virtual ~GameScreenHooks() = default;

    // ---- Launcher and falling bubbles ---------------------------------------------------------
    // A shot has landed: `placed` true for a real shot of `type`, in `cell`, against the bubble in `hit`
    // (no cell when it reached the ceiling).
    virtual void onShootBubbleHitGroup(bool placed, int type, Cell cell, Cell hit) = 0;
    // The cannon has finished its reload and can aim again.
    virtual void onCannonReloadReady() = 0;
    // Every bumper hit of a falling bubble (sounds, split copies).
    virtual void onBounceBubbleHitBumper(BounceBubble* bubble, Bumper* bumper) = 0;
    // A bucket caught a falling bubble worth `points` (bucket value plus its bumper points).
    virtual void onBounceBubbleFallBucket(BounceBubble* bubble, int points) = 0;
    // The drum has slid into view; after an animated show it is told again every 0.45 s while the drum
    // stays, until it answers true: the news has served (nothing more waits for the drum).
    virtual bool onDrumShown() = 0;

    // The play-field pieces the objects work against; any of them may be null.
    virtual BubbleGroup* getBubbleGroup() = 0;
    virtual BumperGroup* getBumperGroup() = 0;
    virtual ScoreBucket* getBucket() = 0;
    virtual Cannon* getCannon() = 0;

    // ---- Grid ---------------------------------------------------------------------------------
    // (the grid's own callbacks go here)
};
