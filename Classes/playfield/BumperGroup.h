// BumperGroup — the six bumper places of the play field, their kinds, the drum shake and hit labels.
#pragma once

#include "anim/AnimText.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteBatchNode.h"
#include "playfield/Bumper.h"

#include <vector>

class BumperGroup : public engine::Node {
public:
    // Null when the play-field atlas texture is not loaded.
    static engine::RefPtr<BumperGroup> create();
    bool init() override;

    // Adds a hidden empty place (radius 27) at p, with its two labels; returns it.
    Bumper* createBumperPlaceHolder(engine::Vec2 p);
    int getBumperPlaceHolderCount() const { return static_cast<int>(_places.size()); }
    // Index of a place, -1 for null or a bumper of another group.
    int getBumperPlaceHolderIdx(const Bumper* bumper) const;
    Bumper* getBumperPlaceHolder(int index) const;

    // Puts `type` on place `index` (negative: a random candidate) among all places, or only the empty
    // ones with onlyEmpty; the active list is rebuilt. Null when nothing could be placed.
    Bumper* setBumper(int index, int type, bool onlyEmpty);
    // Turns a bumper of fromType (index < 0: a random one) or place `index` into toType; null when none
    // qualifies. The active list is kept as it is.
    Bumper* upgradeBumper(int index, int fromType, int toType);
    // Whether some place holds the kind one step below toType (an empty place for Normal).
    bool validateBumperUpgrade(int toType) const;

    // The active bumpers (kind above 0), in place order.
    const std::vector<Bumper*>& getBumpers() const { return _bumpers; }
    // Active bumpers of a kind; all of them for a negative kind.
    int getBumperCountOfType(int type) const;
    // A random Split bumper, else a random Double, else a random Normal, else null.
    Bumper* getRandomStrongestBumper() const;
    // The drum's effect: every active bumper shakes for a random while.
    void shakeBumpers();
    // The floating label over a hit bumper: "YEAH!" for a lucky hit (-1), "X2!" on a Double, the points
    // on a Normal, "SPLIT" on a Split that still splits (value > 0).
    void playHitBumperLegendEffect(Bumper* bumper, int value);

    // The two labels of a place (tests look at them).
    const std::vector<engine::RefPtr<AnimText>>& getLabelPool(int index) const;

    BumperGroup() = default;

private:
    void rebuildActiveList();

    engine::RefPtr<engine::SpriteBatchNode> _placeHolders;
    std::vector<engine::RefPtr<Bumper>> _places;
    std::vector<Bumper*> _bumpers;
    std::vector<std::vector<engine::RefPtr<AnimText>>> _labelPools;
};
