// GameIds — the game's named numbers: menu commands, popup tags and layers, power items, bubble types,
// play modes and the status of a level. They travel as plain ints (popups report a button's id, level
// files and the save hold numbers), so every enum here turns into its number with idOf().
#pragma once

// The number an id travels as.
template <typename E> constexpr int idOf(E e) {
    return static_cast<int>(e);
}

// ---- menu commands: what the HUD's buttons, the popups' buttons and the keys ask the game to do ------

enum class GameCommand : int {
    Pause = 3,     // the HUD's pause button, the back key
    Home = 4,      // to the main menu (asks first while a level is live)
    Levels = 5,    // to the level selection (asks first while a level is live)
    Replay = 6,    // the same level again; in the daily challenge, one more of the day's plays
    NextLevel = 7, // the win popup's "next"
    Settings = 8,  // the pause popup's settings
    Resume = 9,    // the pause popup's resume
    Shop = 17,     // the pause, fail and challenge result popups' shop
    ToggleMusic = 101,
    ToggleSfx = 102,
    ShootOnRelease = 103, // shoot mode 0: a finger's release fires
    ShootOnConfirm = 104, // shoot mode 1: aim, then the confirm button fires
    SwitchBubble = 201,   // swap the loaded bubble with the next
    ShootConfirm = 202,   // fire along the barrel
    BeatDrum = 203,
    ExpandItems = 204,        // open the power item panel
    GuideAim = 205,           // a guide step's aim action, only ever sent with a flag below
    NextChallengeRound = 206, // the round-cleared box closed
};

// Bits and ranges a command may carry on top of its number.
enum class GameCommandFlag : int {
    UseItem = 0x300,        // 0x300 | item type: use that power item
    GuideShown = 0x1000,    // a guide step came up (only GuideAim acts: it turns the barrel)
    AfterItemPanel = 0x2000 // the command of a guide step's done action: the item panel folds first
};

constexpr int idOf(GameCommand c, GameCommandFlag flag) {
    return idOf(flag) | idOf(c);
}

// ---- power items -----------------------------------------------------------------------------------

enum class PowerItem : int {
    Drum = 1,
    Rainbow = 2,
    Bomb = 3,
    Aim = 4,
    Extra = 5, // revival: ten more shots
    Bless = 6, // revival: curse bubbles turn to thunder
    Capsule = 7,
    AdvanceAim = 8, // the refraction aim line
    SuperAim = 9,   // three free precise aims a level
};

// The command that uses item `item`.
constexpr int useItemCommand(int item) {
    return idOf(GameCommandFlag::UseItem) | item;
}
constexpr int useItemCommand(PowerItem item) {
    return useItemCommand(idOf(item));
}
constexpr bool isUseItemCommand(int command) {
    return (command & ~0xFF) == idOf(GameCommandFlag::UseItem);
}

// ---- popups: the scene tags the game finds them by, and the layers they are shown on ---------------

enum class PopupTag : int {
    Pause = 100,
    Win = 101,
    Fail = 102,
    Setting = 104,
    Guide = 105,
    LoginAward = 108, // the main menu's daily login card
    LevelNotice = 109,
    Award = 110, // the first-win award card over the win popup
    Shop = 112,
    ChallengeWin = 114,
    ChallengeGuide = 115,
    MessageBox = 10000,
};

// The z order each of the game's popups is added at: a question is above everything, the settings above
// the pause popup they were opened from.
enum class PopupZ : int {
    Result = 10, // pause, win, fail and the challenge's result
    Shop = 20,
    Guide = 30,
    LevelNotice = 50,
    Setting = 104,
    MessageBox = 10000,
};

inline constexpr int KGameTagPopupPause = idOf(PopupTag::Pause);
inline constexpr int KGameTagPopupWin = idOf(PopupTag::Win);
inline constexpr int KGameTagPopupFail = idOf(PopupTag::Fail);
inline constexpr int KGameTagPopupSetting = idOf(PopupTag::Setting);
inline constexpr int KGameTagPopupGuide = idOf(PopupTag::Guide);
inline constexpr int KGameTagPopupLevelNotice = idOf(PopupTag::LevelNotice);
inline constexpr int KGameTagPopupShop = idOf(PopupTag::Shop);
inline constexpr int KGameTagPopupChallengeWin = idOf(PopupTag::ChallengeWin);
inline constexpr int KGameTagPopupChallengeGuide = idOf(PopupTag::ChallengeGuide);
inline constexpr int KGameTagMessageBox = idOf(PopupTag::MessageBox);

// ---- play modes of a level record --------------------------------------------------------------------

enum class PlayMode : int {
    Quest = 0,
    DailyChallenge = 1,
    HostChallenge = 2, // a challenge the host started: not part of the quest
};

// ---- bubble types: level files, the grid, the launcher and the scoring share these numbers ------------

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

// ---- the status of a level: a major part in bits 8-15, a minor part in bits 0-7 ----------------------

inline constexpr int KGameStatusStart = 0x100;
inline constexpr int KGameStatusPlay = 0x200;
inline constexpr int KGameStatusSettle = 0x300;
inline constexpr int KGameStatusOver = 0x500;
inline constexpr int KGameStatusPrepare = 0x600;
inline constexpr int KGameStatusReady = 0x700;
inline constexpr int KGameStatusChallengeRound = 0x800;

inline constexpr int KGameStatusPlayBegin = 1;
inline constexpr int KGameStatusPlayPause = 2;
inline constexpr int KGameStatusPlayResume = 4;
inline constexpr int KGameStatusSettleWait = 0;
inline constexpr int KGameStatusSettleDone = 16;
inline constexpr int KGameStatusSettleAward = 17;
inline constexpr int KGameStatusOverWin = 32;
inline constexpr int KGameStatusOverShowWin = 33;
inline constexpr int KGameStatusOverShowChallenge = 34;
inline constexpr int KGameStatusOverShowFail = 36;
inline constexpr int KGameStatusOverCurse = 48;
inline constexpr int KGameStatusOverNoShots = 49;
inline constexpr int KGameStatusOverScoreMissed = 50;
inline constexpr int KGameStatusRoundCleared = 3;
inline constexpr int KGameStatusRoundNext = 5;

constexpr int majorOf(int status) {
    return status & 0xFF00;
}
constexpr int minorOf(int status) {
    return status & 0x00FF;
}

// ---- level targets -------------------------------------------------------------------------------------

inline constexpr int KGameQuestTargetClearAll = 0;
inline constexpr int KGameQuestTargetScore = 1;
inline constexpr int KGameQuestTargetChallenge = 2;
