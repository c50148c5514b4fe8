// LevelEnding — the wait between a level's deciding shot and its result: a tap hurries it, and a lone
// falling bubble never holds the result up for long.
#pragma once

#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Layer.h"

#include <utility>
#include <vector>

// Both only change how many of the game's fixed steps each shown frame plays (the director's pace), never
// the steps themselves: every bonus shot, bounce, drum beat and count is the one it would have been, and
// the score, the records and the result with it. The layer lives on the game screen's scene, ahead of
// every popup's touches, and takes none of them.
class LevelEnding : public engine::Layer {
public:
    // Steps each shown frame plays once the player has hurried the ending.
    static constexpr int kHurrySteps = 4;
    // The last falling bubble, the only thing the result still waits for, plays on at kLoneSteps steps a
    // frame after kLoneWait seconds of it alone on screen, and at kLoneRushSteps after kLoneRushWait: a
    // bubble caught bouncing between bumpers for a long while (ten seconds and more happen) still lands
    // within a second of what the player sees, in the bucket it would have.
    static constexpr float kLoneWait = 0.5f;
    static constexpr int kLoneSteps = 16;
    static constexpr float kLoneRushWait = 0.8f;
    static constexpr int kLoneRushSteps = 64;

    // The ending of the level the playing game screen shows (GameScreen::instance()).
    static engine::RefPtr<LevelEnding> create();
    bool init() override;

    // The level is decided and its result not yet in the player's hands: bonus shots, falls, the drum,
    // the notice and the result popup's count.
    bool isRunning() const;
    bool isHurried() const { return _hurried; }
    // The ending has been played to its end: the result is the player's.
    bool isOver() const { return _over; }
    // A tap (not one that beats the drum), Enter, Space or the pad's A during the ending: the rest of it
    // plays kHurrySteps steps a frame, with a small cue on screen. True when this call started the hurry.
    bool hurry();
    // Once the ending is over: the seconds of play it took and the seconds a player saw go by (0 before).
    double getPlayedSeconds() const { return _played; }
    double getShownSeconds() const { return _shown; }
    // The last falling bubble has been alone this long (seconds shown), 0 while it is not.
    float getLoneSeconds() const { return _lone; }
    // The longest the last falling bubble held the result up in this ending (seconds shown).
    float getLongestLoneSeconds() const { return _longestLone; }
    engine::LabelBMFont* getCue() const { return _cue.get(); }
    // A caption across the screen has just been put up (placed at its resting size): the cue keeps out
    // of the room it takes while it is up, stepping down under it for the rest of the ending.
    void makeRoomFor(engine::Node& caption);

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onExit() override;

private:
    bool isDecided() const;
    bool isResultReady() const;
    bool isLoneBubbleHolding() const;
    // A lesson is up (or the screen paused for one): it is read at the game's own pace.
    bool waitsForPlayer() const;
    bool beatsDrum(engine::Vec2 p) const;
    void applyPace();
    void finish();
    void reset();
    void showCue(bool shown);
    void placeCue();
    void dropGoneCaptions();

    bool _started = false;
    bool _over = false;
    bool _hurried = false;
    float _lone = 0;
    float _longestLone = 0; // the longest a last bubble held the result up, seconds shown
    double _playedFrom = 0, _shownFrom = 0;
    double _played = 0, _shown = 0;
    engine::RefPtr<engine::LabelBMFont> _cue; // a child of the game screen, where the captions are
    float _cueDrop = 0;                       // how far the cue has stepped down under captions this ending
    // The captions up now, each with the most of the field it covers while it is (the field's units).
    std::vector<std::pair<engine::RefPtr<engine::Node>, engine::Rect>> _captions;
};
