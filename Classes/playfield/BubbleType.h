// BubbleType — the bubble numbers shared by level files, the grid, the launcher and the scoring.
#pragma once

struct BubbleType {
    static constexpr int None = 0;
    static constexpr int Red = 1;
    static constexpr int Yellow = 2;
    static constexpr int Green = 3;
    static constexpr int Blue = 4;
    static constexpr int Purple = 5;
    static constexpr int Orange = 6;
    static constexpr int Rainbow = 7;
    static constexpr int Stone = 100;
    static constexpr int Thunder = 101;
    static constexpr int Curse = 102;
    static constexpr int Bomb = 103;
    static constexpr int PowerClear = 104;
    static constexpr int CoinGold = 105;
    static constexpr int CoinSilver = 106;
    static constexpr int CoinDiamond = 107;
    static constexpr int Pandora = 108;
    static constexpr int ChainThunder = 109;

    // The six plain colours: only they count in colour statistics and take the level's colour mapping.
    static constexpr bool isColor(int type) { return type >= Red && type <= Orange; }
    // Types whose animated overlay is built when they are placed in the grid. The diamond coin has no
    // base picture at all: its sparkle is the whole bubble, so without it a diamond would be an
    // invisible bubble that still stops shots.
    static constexpr bool hasLayoutOverlay(int type) {
        return type == Thunder || type == PowerClear || type == CoinDiamond || type == Pandora ||
               type == ChainThunder;
    }
};
