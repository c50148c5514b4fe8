/*
 * Keeps a set of bumper places in one sprite batch and picks, changes, shakes and labels them.
 * Places have to be created first, since the other methods work on what createBumperPlaceHolder
 * stored: _places holds the bumpers, and _labelPools runs parallel to it, so one index serves
 * both. _bumpers is a list of plain pointers into _places for the kinds above None; setBumper
 * rebuilds it, while counting, shaking and the search for the strongest bumper read it.
 */
#include "playfield/BumperGroup.h"

#include "app/Utils.h"

#include <cmath>

using namespace engine;

namespace {
constexpr float kPlaceRadius = 27;
constexpr int kLabelsPerPlace = 2;

} // namespace

RefPtr<BumperGroup> BumperGroup::create() {
    return createNode<BumperGroup>();
}

bool BumperGroup::init() {
    _placeHolders = SpriteBatchNode::create("map_game_elements.pvr.ccz", 10);
    if (!_placeHolders) {
        return false;
    }
    addChild(_placeHolders, 0);
    return true;
}

Bumper* BumperGroup::createBumperPlaceHolder(Vec2 p) {
    RefPtr<Bumper> place = Bumper::create(BumperType::None, kPlaceRadius);
    if (!place) {
        return nullptr;
    }
    place->setPos(p);
    place->setVisible(false);
    _placeHolders->addChild(place, 0);
    _places.push_back(place);

    // Pushed together with the place, after the early return, so _labelPools[i] belongs to
    // _places[i]. Growing one list without the other would pair bumpers with the wrong labels.
    _labelPools.push_back(Utils::createScoreLabelPool(this, 1, kLabelsPerPlace));
    return place;
}

int BumperGroup::getBumperPlaceHolderIdx(const Bumper* bumper) const {
    if (!bumper) {
        return -1;
    }
    for (std::size_t i = 0; i < _places.size(); ++i) {
        if (_places[i].get() == bumper) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Bumper* BumperGroup::getBumperPlaceHolder(int index) const {
    if (index < 0 || index >= getBumperPlaceHolderCount()) {
        return nullptr;
    }
    return _places[static_cast<std::size_t>(index)].get();
}

// The index counts candidates, which with onlyEmpty are not all the places: if places 0 and 2 of
// six are taken, index 1 means the second empty one, place 3. Type None empties the place, and the
// rebuild then hides it and drops it from _bumpers.
Bumper* BumperGroup::setBumper(int index, int type, bool onlyEmpty) {
    if (index >= getBumperPlaceHolderCount()) {
        return nullptr;
    }
    std::vector<Bumper*> candidates;
    for (const RefPtr<Bumper>& place : _places) {
        if (!onlyEmpty || place->getType() == BumperType::None) {
            candidates.push_back(place.get());
        }
    }
    if (candidates.empty()) {
        return nullptr;
    }
    Bumper* chosen = nullptr;
    if (index < 0) {
        chosen = candidates[static_cast<std::size_t>(
            Utils::randomIntInRange(0, static_cast<int>(candidates.size())))];
    } else if (static_cast<std::size_t>(index) < candidates.size()) {
        chosen = candidates[static_cast<std::size_t>(index)];
    } else {
        // Reached when the index is a valid place number but too few candidates remain, say index
        // 4 with three empty places.
        return nullptr;
    }
    chosen->setType(type);
    rebuildActiveList();
    return chosen;
}

void BumperGroup::rebuildActiveList() {
    _bumpers.clear();
    for (const RefPtr<Bumper>& place : _places) {
        if (place->getType() > BumperType::None) {
            place->setVisible(true);
            _bumpers.push_back(place.get());
        } else {
            // An emptied place must not go on showing the pig it lost.
            place->setVisible(false);
        }
    }
}

// A negative index picks among the active bumpers of fromType; a given index ignores fromType and
// refuses an empty place or one already of toType. No rebuild follows, so toType has to be above
// None for _bumpers and the visibility to stay right.
Bumper* BumperGroup::upgradeBumper(int index, int fromType, int toType) {
    if (index >= getBumperPlaceHolderCount()) {
        return nullptr;
    }
    if (index < 0) {
        std::vector<Bumper*> ofType;
        for (Bumper* bumper : _bumpers) {
            if (bumper->getType() == fromType) {
                ofType.push_back(bumper);
            }
        }
        if (ofType.empty()) {
            return nullptr;
        }
        Bumper* chosen =
            ofType[static_cast<std::size_t>(Utils::randomIntInRange(0, static_cast<int>(ofType.size())))];
        chosen->setType(toType);
        return chosen;
    }
    Bumper* place = _places[static_cast<std::size_t>(index)].get();
    if (place->getType() == BumperType::None || place->getType() == toType) {
        return nullptr;
    }
    place->setType(toType);
    return place;
}

bool BumperGroup::validateBumperUpgrade(int toType) const {
    // Stays None for a toType other than Split or Double, so the loop then looks for an empty
    // place.
    int below = BumperType::None;
    if (toType == BumperType::Split) {
        below = BumperType::Double;
    } else if (toType == BumperType::Double) {
        below = BumperType::Normal;
    }
    for (const RefPtr<Bumper>& place : _places) {
        if (place->getType() == below) {
            return true;
        }
    }
    return false;
}

int BumperGroup::getBumperCountOfType(int type) const {
    if (type < 0) {
        return static_cast<int>(_bumpers.size());
    }
    int n = 0;
    for (Bumper* bumper : _bumpers) {
        if (bumper->getType() == type) {
            ++n;
        }
    }
    return n;
}

Bumper* BumperGroup::getRandomStrongestBumper() const {
    for (int type : {BumperType::Split, BumperType::Double, BumperType::Normal}) {
        std::vector<Bumper*> ofType;
        for (Bumper* bumper : _bumpers) {
            if (bumper->getType() == type) {
                ofType.push_back(bumper);
            }
        }
        if (!ofType.empty()) {
            return ofType[static_cast<std::size_t>(
                Utils::randomIntInRange(0, static_cast<int>(ofType.size())))];
        }
    }
    return nullptr;
}

void BumperGroup::shakeBumpers() {
    const float a = Utils::getScreenAdaptSize();
    for (Bumper* bumper : _bumpers) {
        // Each bumper draws its own values, so they do not shake in step. With a screen size of
        // 640 the amplitude lies between 12 and 20.
        const float amplitude = Utils::randomFloatInRange(0.01875f * a, std::floor(0.03125f * a));
        const float duration = Utils::randomFloatInRange(0.7f, 1.0f);
        bumper->shake(amplitude, duration);
    }
}

void BumperGroup::playHitBumperLegendEffect(Bumper* bumper, int value) {
    const int index = getBumperPlaceHolderIdx(bumper);
    if (index < 0) {
        return;
    }
    AnimText* label = Utils::takeScoreLabel(_labelPools[static_cast<std::size_t>(index)]);
    if (!label) {
        return;
    }

    std::string text;
    float scale = 1;
    // The lucky hit is tested first and so wins over the kind: -1 on a Double shows YEAH!, not
    // X2!.
    if (value == -1) {
        text = "YEAH!";
        scale = 1.4f;
    } else if (bumper->getType() == BumperType::Double) {
        text = "X2!";
        scale = 1.2f;
    } else if (bumper->getType() != BumperType::Split) {
        text = std::to_string(value);
    } else if (value > 0) {
        text = "SPLIT";
        scale = 1.2f;
    } else {
        return;
    }

    const float a = Utils::getScreenAdaptSize();
    Utils::playScoreLabel(label, text, scale, bumper->getPosition() + Vec2(0, Utils::kScoreLabelRise * a));
    // Whichever parent the label had, it ends up under this node at order 1, above the bumper
    // batch at 0.
    if (label->getParent() != this) {
        label->removeFromParent(false);
        addChild(label, 1);
    } else {
        reorderChild(label, 1);
    }
}

const std::vector<RefPtr<AnimText>>& BumperGroup::getLabelPool(int index) const {
    // Static, so the reference returned for a bad index stays valid after the call.
    static const std::vector<RefPtr<AnimText>> kNone;
    if (index < 0 || static_cast<std::size_t>(index) >= _labelPools.size()) {
        return kNone;
    }
    return _labelPools[static_cast<std::size_t>(index)];
}
