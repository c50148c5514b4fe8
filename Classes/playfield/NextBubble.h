// NextBubble — the panel beside the cannon with the bubble that comes next and the shots left.
#pragma once

#include "anim/AnimBody.h"
#include "anim/AnimText.h"
#include "engine/scene/Node.h"
#include "playfield/AnimBubble.h"

#include <deque>
#include <vector>

class GameScreenHooks;

class NextBubble : public engine::Node {
public:
    // The game screen that owns it, handed over when it is made (null: nobody to tell); not owned.
    void setHooks(GameScreenHooks* hooks) { _hooks = hooks; }

    // The panel of stage theme `theme` (frames "next_bubble_theme%.2d_b" / "_f"), shown at shownPos.
    static engine::RefPtr<NextBubble> create(int theme, engine::Vec2 shownPos);
    bool init(int theme, engine::Vec2 shownPos);

    // Queues a bubble (type 0 is ignored); when it is the first, it slides into the slot.
    void appendBubble(int type);
    // Puts a bubble back at the front of the queue (a shot the cannon gave up for an item); it slides
    // into the slot from the cannon's side. Type 0 is ignored.
    void pushBubble(int type);
    // Takes the first bubble (0 when empty); it leaves the slot and the next one, if any, slides in.
    int popBubble();
    // Swaps the first queued bubble with the cannon's loaded one (`type`); nothing when the queue is
    // empty or there is no cannon.
    void switchBubble(int type);
    bool isEmpty() const { return _queue.empty(); }
    const std::deque<int>& getQueue() const { return _queue; }
    // Colours no longer on the grid are replaced by ones that are.
    void validateBubbles(const std::vector<int>& stats);

    void setBubbleCount(int n);
    // The same with a pulse of the counter.
    void setBubbleCountWithAnim(int n);
    // Empty queue, both displays hidden, counter "0", flag cleared.
    void clearAll();
    // Marks the queued bubble as the last shot: no new one is drawn after it.
    void setLastBubbleEmptyFlag() { _lastBubbleEmpty = true; }
    // The flag, cleared by the asking.
    bool checkAndClearLastBubbleEmptyFlag();

    // Slides to the shown position (animated) or puts it there; either way visible.
    void show(bool animated);
    // Slides to the hidden position and hides at the end (animated), or hides there at once.
    void hide(bool animated);

    AnimBubble* getFrontBubble() const { return _frontBubble.get(); }
    AnimBubble* getMovingBubble() const { return _movingBubble.get(); }
    AnimText* getCountText() const { return _countText.get(); }
    engine::Vec2 getSlotPos() const { return _slotPos; }
    engine::Vec2 getShownPos() const { return _shownPos; }
    engine::Vec2 getHiddenPos() const { return _hiddenPos; }
    AnimBody* getAnim() const { return _anim.get(); }

    void update(float dt) override;

    NextBubble() = default;

private:
    GameScreenHooks* _hooks = nullptr;
    void slideFrontIn(int type, engine::Vec2 from);
    void sendMovingOut(int type);

    engine::RefPtr<AnimBubble> _frontBubble;
    engine::RefPtr<AnimBubble> _movingBubble;
    engine::RefPtr<AnimText> _countText;
    engine::Vec2 _slotPos, _enterPos, _swapInPos, _leavePos;
    int _theme = 1;
    std::deque<int> _queue;
    engine::Vec2 _shownPos, _hiddenPos;
    bool _lastBubbleEmpty = false;
    engine::RefPtr<AnimBody> _anim;
};
