// BubbleType — the bubble numbers shared by level files, the grid, the launcher and the scoring; they
// live with the game's other ids.
#pragma once

#include "rules/GameIds.h"
