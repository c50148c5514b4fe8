// SpecialTally — a special gone from the grid was set off unless it hung from nothing on the step before.
#include "SpecialTally.h"

#include "rules/GameIds.h"
#include "rules/ShotResolver.h"

#include <algorithm>

void SpecialTally::see(const Grid& now) {
    const auto special = [](const Grid::Content& c) { return c.type >= BubbleType::Stone || c.shield > 0; };
    if (now.getRowCount() == _seen.getRowCount() && now.getColCount() == _seen.getColCount()) {
        // A shot's effects take bubbles out while they still hang; the drop that follows takes out what
        // no longer hangs (or everything, once the top row is nearly bare) on a later step of its own.
        bool clearsAll = false;
        CellList hanging;
        bool hangingKnown = false;
        for (int y = 0; y < now.getRowCount(); ++y) {
            for (int x = 0; x < now.getColCount(); ++x) {
                const Grid::Content was = _seen.get(x, y);
                if (!special(was)) {
                    continue;
                }
                const Grid::Content is = now.get(x, y);
                if (is.type == was.type && is.shield == was.shield) {
                    continue;
                }
                if (is.type > 0) {
                    // Changed in place: a pandora's turn, or a shield that took a hit.
                    ++_setOff;
                    continue;
                }
                if (!hangingKnown) {
                    hanging = ShotResolver::fallsOf(_seen, clearsAll);
                    hangingKnown = true;
                }
                const bool fell = std::find(hanging.begin(), hanging.end(), Cell{x, y}) != hanging.end();
                ++(fell ? _dropped : _setOff);
            }
        }
    }
    _seen = now;
}

std::string SpecialTally::field() const {
    return " specials=" + std::to_string(_setOff) + "/" + std::to_string(_dropped);
}
