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
constexpr int kPandoraBomb = 1;
constexpr int kPandoraThunder = 2;

} // namespace

bool ShotResolver::isTrigger(int type) {
    return type == BubbleType::Thunder || type == BubbleType::PowerClear || type == BubbleType::Pandora ||
           type == BubbleType::ChainThunder;
}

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
    for (int c = (shot.type == BubbleType::Rainbow ? BubbleType::Red : shot.type); c <= shot.type; ++c) {
        const CellList group = grid.connected(c, shot.at.x, shot.at.y);
        if (group.size() < 3) {
            continue;
        }
        for (const Cell& b : group) {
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

CellList ShotResolver::blastOf(const Grid& grid, Cell at) {
    CellList list{at};
    for (const Cell& n : grid.occupiedNeighbours(at.x, at.y)) {
        list.push_back(n);
    }
    return list;
}

int ShotResolver::powerClearColour(const Grid& grid, const Shot& shot, const Random& random) {
    if (!shot.placed) {
        const CellList around = grid.occupiedNeighbours(shot.at.x, shot.at.y);
        if (around.empty()) {
            return 0;
        }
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
    if (targets.empty()) {
        return targets;
    }
    // A rainbow or a bomb matches no one colour: it clears every bubble in range, stones and the shot
    // itself included, so nothing is left of it in the grid.
    if (colour < 0 && !contains(targets, shot.at)) {
        targets.push_back(shot.at);
    }
    if (!contains(targets, trigger)) {
        targets.push_back(trigger);
    }
    return targets;
}

Cell ShotResolver::chainNext(const Grid& grid, int row, int visibleRows) {
    return grid.closestActive(BubbleType::ChainThunder, row, 0, -3, visibleRows);
}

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
        if (ignoreShield || content.shield <= 0) {
            grid.clear(c.x, c.y);
        } else {
            grid.setShield(c.x, c.y, content.shield - 1);
        }
    }
}

std::vector<ShotEvent> ShotResolver::resolve(Grid& grid, const Shot& first, const Random& random,
                                             int visibleRows) {
    std::vector<ShotEvent> events;
    Shot shot = first;
    for (;;) {
        if (shot.placed) {
            if (!grid.inGrid(shot.at)) {
                return events;
            }
            grid.set(shot.at.x, shot.at.y, {shot.type, 0, true});
            events.push_back({ShotEvent::Kind::Lands, shot.at, {}, shot.type});
        } else if (!grid.isOccupied(shot.at.x, shot.at.y)) {
            return events;
        }
        if (grid.getType(shot.hit.x, shot.hit.y) == BubbleType::Curse) {
            events.push_back({ShotEvent::Kind::CurseHit, shot.hit, {}, 0});
            return events;
        }

        CellList removed;
        bool falls = false;  // the shot ends with what hangs falling
        bool scored = false; // its removal scores
        bool powered = true; // its removal feeds the power meter
        int chainRow = -1;   // a lit chain goes on from this row
        Cell pandora;
        int pandoraStep = -1;

        const Cell trigger = findTrigger(grid, shot);
        const int triggerType = trigger.isValid() ? grid.getType(trigger.x, trigger.y) : 0;
        if (triggerType == BubbleType::Thunder) {
            removed = grid.occupiedAtRow(trigger.y);
            removeCells(grid, removed, true);
            events.push_back({ShotEvent::Kind::Thunder, trigger, removed, 0});
            falls = scored = true;
        } else if (triggerType == BubbleType::PowerClear) {
            const int colour = powerClearColour(grid, shot, random);
            CellList targets = powerClearTargets(grid, shot, trigger, colour);
            if (!targets.empty()) {
                removed = targets;
                removeCells(grid, removed, true);
                events.push_back({ShotEvent::Kind::PowerClear, trigger, removed, colour});
                falls = true;
            }
        } else if (triggerType == BubbleType::Pandora) {
            pandoraStep = drawPandora(random);
            pandora = trigger;
            powered = false;
            const int into = pandoraStep == kPandoraBomb      ? BubbleType::Bomb
                             : pandoraStep == kPandoraThunder ? BubbleType::Thunder
                             : pandoraStep > kPandoraThunder  ? BubbleType::PowerClear
                                                              : 0;
            if (into > 0) {
                grid.setType(pandora.x, pandora.y, into);
            }
        } else if (triggerType == BubbleType::ChainThunder && grid.get(trigger.x, trigger.y).active) {
            removed = grid.occupiedAtRow(trigger.y);
            removeCells(grid, removed, true);
            events.push_back({ShotEvent::Kind::ChainThunder, trigger, removed, 0});
            falls = scored = true;
            chainRow = trigger.y;
        }

        const bool handled = !removed.empty() || pandoraStep >= 0;
        if (!handled) {
            if (shot.type == BubbleType::Bomb) {
                removed = blastOf(grid, shot.at);
                removeCells(grid, removed, true);
                events.push_back({ShotEvent::Kind::Bomb, shot.at, removed, 0});
                falls = scored = true;
            } else {
                removed = matchedSet(grid, shot);
                if (!removed.empty()) {
                    removeCells(grid, removed, false);
                    events.push_back({ShotEvent::Kind::Burst, shot.at, removed, 0});
                    falls = scored = true;
                }
            }
        }
        const int count = static_cast<int>(removed.size());
        if (scored && count > 0) {
            events.push_back({ShotEvent::Kind::Score, shot.at, {}, scoreOf(count)});
        }
        if (powered) {
            events.push_back({ShotEvent::Kind::Power, shot.at, {}, count});
        }

        // The chain runs on through every lit chain thunder it reaches, a row each.
        for (Cell next = chainRow >= 0 ? chainNext(grid, chainRow, visibleRows) : Cell{}; next.isValid();
             next = chainNext(grid, next.y, visibleRows)) {
            CellList row = grid.occupiedAtRow(next.y);
            removeCells(grid, row, true);
            events.push_back({ShotEvent::Kind::ChainThunder, next, row, 0});
            events.push_back({ShotEvent::Kind::Score, next, {}, scoreOf(static_cast<int>(row.size()))});
        }

        if (pandoraStep == kPandoraColour) {
            CellList changed = blastOf(grid, pandora);
            const int colour = drawPandoraColour(random);
            for (const Cell& c : changed) {
                grid.setType(c.x, c.y, colour);
            }
            events.push_back({ShotEvent::Kind::Pandora, pandora, changed, colour});
            return events;
        }
        if (pandoraStep >= 0) {
            events.push_back(
                {ShotEvent::Kind::Pandora, pandora, {pandora}, grid.getType(pandora.x, pandora.y)});
            // The changed pandora goes off where it stands, as a shot of its new kind.
            shot = Shot{false, grid.getType(pandora.x, pandora.y), pandora, {}};
            continue;
        }
        if (falls) {
            bool allCleared = false;
            CellList fall = fallsOf(grid, allCleared);
            for (const Cell& c : fall) {
                grid.clear(c.x, c.y);
            }
            events.push_back({ShotEvent::Kind::Falls, {}, fall, allCleared ? 1 : 0});
        }
        return events;
    }
}
