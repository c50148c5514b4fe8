// ShotResolver — the rules of a landed shot, one decision a function, and the whole shot played on a grid.
#include "rules/ShotResolver.h"

#include "rules/GameIds.h"

#include <algorithm>

namespace {

bool contains(const CellList& list, Cell c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// What a pandora turns into, by the draw: a colour change of it and its neighbours, or a special.
constexpr int kPandoraColour = 0;
// These draws double as offsets from ShotStage::PandoraRecolour in resolveShot, so their values
// and the order of the pandora stages must change together.
constexpr int kPandoraBomb = 1;
constexpr int kPandoraThunder = 2;

} // namespace

bool ShotResolver::isTrigger(int type) {
    return type == BubbleType::Thunder || type == BubbleType::PowerClear || type == BubbleType::Pandora ||
           type == BubbleType::ChainThunder;
}

// A placed shot sets off the first trigger among its neighbours, in neighbour order, and never
// itself. A shot that is not placed looks at no neighbours: only a power clear or a thunder goes
// off, in its own cell. An invalid cell means no trigger.
Cell ShotResolver::findTrigger(const Grid& grid, const Shot& shot) {
    if (shot.placed) {
        for (const Cell& n : grid.occupiedNeighbours(shot.at.x, shot.at.y)) {
            if (isTrigger(grid.getType(n.x, n.y))) {
                return n;
            }
        }
        return {};
    }
    if (shot.type == BubbleType::PowerClear || shot.type == BubbleType::Thunder) {
        return shot.at;
    }
    return {};
}

CellList ShotResolver::matchedSet(const Grid& grid, const Shot& shot) {
    CellList list;
    if (shot.type < BubbleType::Red || shot.type > BubbleType::Rainbow) {
        return list;
    }
    // A plain colour makes one pass, while a rainbow tries every colour from Red up to its own
    // type and judges each group alone. With two reds and one blue beside it, the red group counts
    // 3 and bursts; the blue one counts 2 and stays.
    for (int c = (shot.type == BubbleType::Rainbow ? BubbleType::Red : shot.type); c <= shot.type; ++c) {
        const CellList group = grid.connected(c, shot.at.x, shot.at.y);
        if (group.size() < 3) {
            continue;
        }
        for (const Cell& b : group) {
            // Rainbows join every colour, so one cell can turn up in several groups. The shot's
            // own cell is in each of them and is held back here, to be added once at the end.
            if (!(b == shot.at) && !contains(list, b)) {
                list.push_back(b);
            }
        }
    }
    if (!list.empty()) {
        list.push_back(shot.at);
    }
    return list;
}

// The centre is listed without checking that it is occupied, so callers test that first. The list
// holds at most seven cells.
CellList ShotResolver::blastOf(const Grid& grid, Cell at) {
    CellList list{at};
    for (const Cell& n : grid.occupiedNeighbours(at.x, at.y)) {
        list.push_back(n);
    }
    return list;
}

// The result is a filter for powerClearTargets: above 0 one bubble type, -1 every bubble in range,
// 0 nothing at all. A shot that is not placed takes the type of a randomly drawn neighbour.
int ShotResolver::powerClearColour(const Grid& grid, const Shot& shot, const Random& random) {
    if (!shot.placed) {
        const CellList around = grid.occupiedNeighbours(shot.at.x, shot.at.y);
        if (around.empty()) {
            return 0;
        }
        // The draw is used directly as an index, so `random` has to stay below its second
        // argument.
        const Cell c = around[static_cast<std::size_t>(random(0, static_cast<int>(around.size())))];
        return grid.getType(c.x, c.y);
    }
    if (shot.type == BubbleType::Rainbow || shot.type == BubbleType::Bomb) {
        return -1;
    }
    return shot.type;
}

CellList ShotResolver::powerClearTargets(const Grid& grid, const Shot& shot, Cell trigger, int colour) {
    CellList targets;
    const GridPoint centre = grid.cellCentre(trigger.x, trigger.y);
    if (colour < 0) {
        targets = grid.inRange(centre, kEffectRadius);
    } else if (colour > 0) {
        targets = grid.inRangeOfType(colour, centre, kEffectRadius);
    }
    // This test comes before the trigger is added, so an empty list reliably tells resolveShot
    // that the power clear did nothing.
    if (targets.empty()) {
        return targets;
    }
    // A rainbow or a bomb matches no one colour: it clears every bubble in range, stones and the shot
    // itself included, so nothing is left of it in the grid.
    if (colour < 0 && !contains(targets, shot.at)) {
        targets.push_back(shot.at);
    }
    // A search for one colour does not pick up the power clear bubble itself, so it is added here
    // to be removed with the rest.
    if (!contains(targets, trigger)) {
        targets.push_back(trigger);
    }
    return targets;
}

// The search runs from the given row up to three rows above it: from row 8 it covers rows 8, 7, 6
// and 5. Callers empty the given row first, so the chain moves upwards with every step and must
// end.
Cell ShotResolver::chainNext(const Grid& grid, int row, int visibleRows) {
    return grid.closestActive(BubbleType::ChainThunder, row, 0, -3, visibleRows);
}

// Too few bubbles left in the top row bring down the whole grid, not just the hanging ones. The
// grid is only read here; the Falls stage does the clearing.
CellList ShotResolver::fallsOf(const Grid& grid, bool& allCleared) {
    allCleared = grid.countAtRow(0) < kClearTopRowCount;
    return allCleared ? grid.occupiedCells() : grid.hanging();
}

void ShotResolver::removeCells(Grid& grid, const CellList& cells, bool ignoreShield) {
    for (const Cell& c : cells) {
        const Grid::Content content = grid.get(c.x, c.y);
        if (content.type <= 0) {
            continue;
        }
        // A shield of 2 drops to 1 and the bubble stays. The caller's list is not shortened, so
        // such a bubble still counts in the events and the score built from it.
        if (ignoreShield || content.shield <= 0) {
            grid.clear(c.x, c.y);
        } else {
            grid.setShield(c.x, c.y, content.shield - 1);
        }
    }
}

// This runs the same steps as a paced play but ignores every step.wait, so the events come back in
// order at once and the grid is left in its final state.
std::vector<ShotEvent> ShotResolver::resolve(Grid& grid, const Shot& shot, const Random& random,
                                             int visibleRows) {
    std::vector<ShotEvent> events;
    ShotPlay play(shot);
    for (;;) {
        ShotStep step = play.next(grid, random, visibleRows);
        events.insert(events.end(), step.events.begin(), step.events.end());
        if (step.over) {
            return events;
        }
    }
}

// ---- a shot step by step -------------------------------------------------------------------------

ShotStep ShotPlay::next(Grid& grid, const Random& random, int visibleRows) {
    // Each call plays one stage and chooses the following one. The grid may change between calls,
    // which is why later stages check their cells again before acting.
    ShotStep step;
    switch (_stage) {
    case ShotStage::Land:
        if (!grid.inGrid(_shot.at)) {
            _stage = ShotStage::Idle;
            step.over = true;
            return step;
        }
        grid.set(_shot.at.x, _shot.at.y, {_shot.type, 0, true});
        step.events.push_back({ShotEvent::Kind::Lands, _shot.at, {}, _shot.type});
        _stage = ShotStage::Resolve;
        return step;
    case ShotStage::Resolve:
        return resolveShot(grid, random, visibleRows);
    case ShotStage::Curse:
        step.events.push_back({ShotEvent::Kind::Lost, _shot.hit, {}, 0});
        step.over = true;
        return step;
    case ShotStage::PowerClearZap:
        // One bubble of the power clear at a time; when none is left its light dies down.
        if (_zapsLeft > 0) {
            --_zapsLeft;
            step.events.push_back({ShotEvent::Kind::PowerClearZap, {}, {}, 0});
            step.wait = 0.3f;
        } else {
            _stage = ShotStage::PowerClearFade;
            step.wait = 0.5f;
        }
        return step;
    case ShotStage::PowerClearFade:
        step.events.push_back({ShotEvent::Kind::PowerClearFades, {}, {}, 0});
        _stage = ShotStage::PowerClearEnd;
        step.wait = 0.5f;
        return step;
    case ShotStage::PowerClearEnd:
        step.events.push_back({ShotEvent::Kind::PowerClearEnds, {}, {}, 0});
        _stage = ShotStage::Falls;
        step.wait = 0.01f;
        return step;
    case ShotStage::Chain:
        return chainStep(grid, visibleRows);
    case ShotStage::PandoraRecolour: {
        // Nothing is removed by a recolour, so no Falls stage follows; the next call finds Idle
        // and ends the play.
        _stage = ShotStage::Idle;
        if (!grid.isOccupied(_pandora.x, _pandora.y)) {
            step.wait = 0.01f;
            return step;
        }
        // The pandora and its neighbours all take the one drawn colour. With three neighbours that
        // is 4 cells, so the wait below is 4 * 0.15 + 0.2 = 0.8.
        const CellList changed = ShotResolver::blastOf(grid, _pandora);
        const int colour = ShotResolver::drawPandoraColour(random);
        for (const Cell& c : changed) {
            grid.setType(c.x, c.y, colour);
        }
        step.events.push_back({ShotEvent::Kind::Recolour, _pandora, changed, colour});
        // The colour runs through them one after another before the turn ends.
        step.wait = static_cast<float>(changed.size()) * 0.15f + 0.2f;
        return step;
    }
    case ShotStage::PandoraBomb:
    case ShotStage::PandoraThunder:
    case ShotStage::PandoraPowerClear: {
        if (!grid.isOccupied(_pandora.x, _pandora.y)) {
            _stage = ShotStage::Idle;
            step.over = true;
            return step;
        }
        // The changed pandora goes off where it stands, as a shot of its new kind.
        const int type = _stage == ShotStage::PandoraBomb      ? BubbleType::Bomb
                         : _stage == ShotStage::PandoraThunder ? BubbleType::Thunder
                                                               : BubbleType::PowerClear;
        // Not being placed makes findTrigger return the pandora's own cell for a thunder or power
        // clear, while a bomb finds no trigger and reaches the bomb branch. The invalid hit cell
        // reads as empty, so no curse can match.
        _shot = Shot{false, type, _pandora, {}};
        return resolveShot(grid, random, visibleRows);
    }
    case ShotStage::Falls: {
        bool allCleared = false;
        // The list is complete before any cell is cleared, because clearing changes what hangs.
        CellList fall = ShotResolver::fallsOf(grid, allCleared);
        for (const Cell& c : fall) {
            grid.clear(c.x, c.y);
        }
        step.events.push_back({ShotEvent::Kind::Falls, {}, fall, allCleared ? 1 : 0});
        step.over = true;
        return step;
    }
    case ShotStage::Settles:
    case ShotStage::Idle:
    default:
        step.over = true;
        return step;
    }
}

ShotStep ShotPlay::resolveShot(Grid& grid, const Random& random, int visibleRows) {
    ShotStep step;
    const Shot shot = _shot;
    // Idle is the default follow-up, so a branch that needs another stage has to set it.
    _stage = ShotStage::Idle;
    if (!grid.isOccupied(shot.at.x, shot.at.y)) {
        step.over = true;
        return step;
    }
    auto& events = step.events;
    // A curse is tested before triggers and matches, so hitting one suppresses both. A shot
    // without a hit cell reads type 0 here and passes.
    if (grid.getType(shot.hit.x, shot.hit.y) == BubbleType::Curse) {
        events.push_back({ShotEvent::Kind::CurseHit, shot.hit, {}, 0});
        _stage = ShotStage::Curse;
        step.wait = 1.5f;
        return step;
    }

    CellList removed;
    bool handled = false; // a special, or the shot's own kind, did something
    bool scored = false;  // its removal scores
    bool powered = true;  // its removal feeds the power meter

    // A trigger outranks the shot's own kind: a red landing beside a thunder clears the thunder's
    // row, and its own colour group is not even looked at.
    const Cell trigger = ShotResolver::findTrigger(grid, shot);
    const int triggerType = trigger.isValid() ? grid.getType(trigger.x, trigger.y) : 0;
    if (triggerType == BubbleType::Thunder) {
        removed = grid.occupiedAtRow(trigger.y);
        ShotResolver::removeCells(grid, removed, true);
        events.push_back({ShotEvent::Kind::Thunder, trigger, removed, 0});
        handled = scored = true;
        _stage = ShotStage::Falls;
        step.wait = 0.4f;
    } else if (triggerType == BubbleType::PowerClear) {
        const int colour = ShotResolver::powerClearColour(grid, shot, random);
        CellList targets = ShotResolver::powerClearTargets(grid, shot, trigger, colour);
        // With no targets `handled` stays false and the shot goes on to the ordinary match. A
        // power clear that works leaves `scored` false, so it feeds the meter but brings no Score
        // event.
        if (!targets.empty()) {
            removed = targets;
            ShotResolver::removeCells(grid, removed, true);
            events.push_back({ShotEvent::Kind::PowerClear, trigger, removed, colour});
            handled = true;
            _zapsLeft = static_cast<int>(removed.size());
            _stage = ShotStage::PowerClearZap;
            step.wait = 0.8f;
        }
    } else if (triggerType == BubbleType::Pandora) {
        const int draw = ShotResolver::drawPandora(random);
        _pandora = trigger;
        const int into = draw == kPandoraBomb      ? BubbleType::Bomb
                         : draw == kPandoraThunder ? BubbleType::Thunder
                         : draw > kPandoraThunder  ? BubbleType::PowerClear
                                                   : 0;
        // On a colour draw the pandora keeps its type until the PandoraRecolour stage changes it.
        if (into > 0) {
            grid.setType(trigger.x, trigger.y, into);
        }
        events.push_back({ShotEvent::Kind::Pandora, trigger, {trigger}, into});
        handled = true;
        // The change itself reports no power; a pandora that became a special reports its own when
        // it goes off in a later step.
        powered = false;
        _stage = static_cast<ShotStage>(idOf(ShotStage::PandoraRecolour) + draw);
        step.wait = draw == kPandoraColour ? 0.5f : 0.8f;
    } else if (triggerType == BubbleType::ChainThunder && grid.get(trigger.x, trigger.y).active) {
        removed = grid.occupiedAtRow(trigger.y);
        ShotResolver::removeCells(grid, removed, true);
        events.push_back({ShotEvent::Kind::ChainThunder, trigger, removed, 0});
        handled = scored = true;
        // Looked up after the removal, so chain thunders of the row just cleared cannot be chosen
        // again.
        _chain = ShotResolver::chainNext(grid, trigger.y, visibleRows);
        _stage = _chain.isValid() ? ShotStage::Chain : ShotStage::Falls;
        step.wait = _chain.isValid() ? 0.3f : 0.4f;
    }

    if (!handled) {
        if (shot.type == BubbleType::Bomb) {
            removed = ShotResolver::blastOf(grid, shot.at);
            ShotResolver::removeCells(grid, removed, true);
            events.push_back({ShotEvent::Kind::Bomb, shot.at, removed, 0});
            handled = scored = true;
            _stage = ShotStage::Falls;
            step.wait = 0.4f;
        } else {
            removed = ShotResolver::matchedSet(grid, shot);
            if (!removed.empty()) {
                // Only a colour match respects shields; thunder, bombs, power clears and chains
                // remove bubbles regardless.
                ShotResolver::removeCells(grid, removed, false);
                events.push_back({ShotEvent::Kind::Burst, shot.at, removed, 0});
                handled = scored = true;
                _stage = ShotStage::Falls;
                step.wait = 0.31f;
            }
        }
    }
    const int count = static_cast<int>(removed.size());
    if (scored && count > 0) {
        events.push_back({ShotEvent::Kind::Score, shot.at, {}, ShotResolver::scoreOf(count)});
    }
    // A shot that removed nothing still sends this event, with a count of 0.
    if (powered) {
        events.push_back({ShotEvent::Kind::Power, shot.at, {}, count});
    }
    // The shot's bubble stays in the grid in these cases. An unhandled shot goes to Settles rather
    // than Falls, since it took nothing away that could leave bubbles hanging.
    if (!handled || _stage == ShotStage::PandoraRecolour) {
        events.push_back({ShotEvent::Kind::Attach, shot.at, {}, 0});
        if (!handled) {
            _stage = ShotStage::Settles;
            step.wait = 0.4f;
        }
    }
    return step;
}

ShotStep ShotPlay::chainStep(Grid& grid, int visibleRows) {
    ShotStep step;
    const Cell c = _chain;
    if (grid.getType(c.x, c.y) != BubbleType::ChainThunder) {
        // The next one went some other way meanwhile: the chain stops here.
        _chain = {};
        _stage = ShotStage::Falls;
        step.wait = 0.01f;
        return step;
    }
    // The row is read before it is emptied, as both the event and the score need its cells.
    const CellList row = grid.occupiedAtRow(c.y);
    ShotResolver::removeCells(grid, row, true);
    step.events.push_back({ShotEvent::Kind::ChainThunder, c, row, 0});
    _chain = ShotResolver::chainNext(grid, c.y, visibleRows);
    // The stage is left at Chain while a next cell exists, so the following call returns here.
    // Each row scores separately, and only the first one, cleared in resolveShot, sends a Power
    // event.
    if (_chain.isValid()) {
        step.wait = 0.3f;
    } else {
        _stage = ShotStage::Falls;
        step.wait = 0.4f;
    }
    step.events.push_back(
        {ShotEvent::Kind::Score, c, {}, ShotResolver::scoreOf(static_cast<int>(row.size()))});
    return step;
}
