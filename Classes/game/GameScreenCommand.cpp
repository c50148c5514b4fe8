// GameScreen — menu commands from the HUD and the popups, popup closing, guides, awards and reports.
#include "game/GameScreen.h"

#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "level/GameLevelProfile.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/Drum.h"
#include "playfield/NextBubble.h"
#include "playfield/ShootPath.h"
#include "popups/PopupMessageBox.h"
#include "popups/PopupSetting.h"
#include "popups/PopupShop.h"

#include <cmath>
#include <cstdio>

namespace {

const char* const kQuitQuestion = "确定退出本次挑战吗？";
const char* const kLeaveLevelQuestion = "确定退出本关吗？";

} // namespace

// Popup commands take the same route as HUD commands; the sending node makes no difference.
int GameScreen::onPopupEventMenuCommand(engine::Node*, int command) {
    return onMenuCommand(command);
}

// Returns 1 when a command is taken and 0 when it is refused; keyShoot, keySwap and keyPause
// compare the result with 1. The flag bits are tested first because the switch below matches bare
// commands.
int GameScreen::onMenuCommand(int command) {
    if (command & idOf(GameCommandFlag::GuideShown)) {
        // Of the commands a guide step sends when it shows, only its aim-only action does something.
        if (command != idOf(GameCommand::GuideAim, GameCommandFlag::GuideShown)) {
            return 0;
        }
        // Passing false lets the barrel ease towards the spot, since no shot follows. The command
        // counts as taken even if the aim was not possible.
        aimAtGuideAction(false);
        return 1;
    }
    // The flag is taken off and the bare command is run through this method again. The inner
    // result is dropped, so the caller gets 1 even when that command was refused.
    if (command & idOf(GameCommandFlag::AfterItemPanel)) {
        int n = command - idOf(GameCommandFlag::AfterItemPanel);
        if (isUseItemCommand(n) && _uiLayer) {
            _uiLayer->expandCollapsePowerItemPanel(false);
        }
        // The aim must be immediate here because ShootConfirm fires along the barrel's present
        // angle. If aiming fails, n stays GuideAim and no shot is requested.
        if (n == idOf(GameCommand::GuideAim) && aimAtGuideAction(true)) {
            // The guide step's aim-and-shoot: the barrel is on the spot, fire.
            n = idOf(GameCommand::ShootConfirm);
        }
        onMenuCommand(n);
        return 1;
    }
    const PlayMode mode = getPlayingMode();
    const bool daily = mode == PlayMode::DailyChallenge;
    // A challenge run that has ended (its result is up) has nothing left to quit.
    const bool runOver = daily && _run.major() == KGameStatusOver;
    switch (static_cast<GameCommand>(command)) {
    case GameCommand::Pause:
        if (_run.major() == KGameStatusPlay) {
            setStatus(KGameStatusPlay, KGameStatusPlayPause);
            return 1;
        }
        return 0;
    case GameCommand::Home:
        // A level whose result is up has nothing left to leave: home at once, as the levels button goes.
        if (_run.major() == KGameStatusOver) {
            switchBetweenScreen(KScreenIdMainMenu);
        } else if (auto box = PopupMessageBox::create(
                       _scene, idOf(PopupZ::MessageBox), daily ? kQuitQuestion : kLeaveLevelQuestion,
                       KScreenIdMainMenu, PopupMessageBox::kModeQuestion, this)) {
            box->show();
        }
        return 1;
    case GameCommand::Levels:
        if (_run.major() == KGameStatusOver) {
            switchBetweenScreen(KScreenIdSelectLevel);
        } else if (auto box = PopupMessageBox::create(
                       _scene, idOf(PopupZ::MessageBox), daily ? kQuitQuestion : kLeaveLevelQuestion,
                       KScreenIdSelectLevel, PopupMessageBox::kModeQuestion, this)) {
            box->show();
        }
        return 1;
    case GameCommand::Replay:
        // This branch also takes the non-daily game with a null _levelInfo, so it must stay ahead
        // of the next one, which dereferences the record.
        if (mode == PlayMode::HostChallenge || (!daily && !_levelInfo)) {
            // The same level again as it was started: a challenge from the host (not quest level 1-1,
            // which its record's stage and level would name), or a designer's file without a record.
            gotoScreen(KScreenIdGame, 0);
        } else if (!daily) {
            gotoScreen(KScreenIdGameLevel,
                       ScreenFlow::packLevelArg(_levelInfo->getMainLevel(), _levelInfo->getSubLevel(),
                                                KLevelArgSelect));
        } else if (GameData::instance()->getChallengeCount() > 1) {
            if (auto box = PopupMessageBox::create(_scene, idOf(PopupZ::MessageBox), "每天只能挑战2次哦！",
                                                   -1, PopupMessageBox::kModeNotice, nullptr)) {
                box->show();
            }
        } else if (runOver) {
            // Straight to the next run, which uses up one of the day's plays as the question's OK would.
            auto* data = GameData::instance();
            // The play is counted before the screen changes. A count of 1 becomes 2 here, so the
            // next Replay meets the limit above.
            data->setChallengeCount(data->getChallengeCount() + 1);
            data->setChallengeGuideCount(data->getChallengeGuideCount() + 1);
            switchBetweenScreen(KScreenIdGame);
        } else if (auto box = PopupMessageBox::create(_scene, idOf(PopupZ::MessageBox), kQuitQuestion,
                                                      KScreenIdGame, PopupMessageBox::kModeQuestion, this)) {
            box->show();
        }
        return 1;
    case GameCommand::NextLevel: {
        // A challenge from the host is not part of the quest: there is no next level to go on to.
        if (mode == PlayMode::HostChallenge) {
            return 0;
        }
        auto* data = GameData::instance();
        // Advance first: the argument below is packed from the current quest level, which must
        // already be the new one.
        data->advanceQuestLevel();
        gotoScreen(KScreenIdSelectLevel,
                   ScreenFlow::packLevelArg(data->getCurQuestLevelMain(), data->getCurQuestLevelSub(),
                                            KLevelArgNextLevel));
        return 1;
    }
    case GameCommand::Settings:
        if (auto popup = PopupSetting::create(_scene, idOf(PopupZ::Setting), this)) {
            popup->show();
        }
        // The popup underneath is hidden, not closed; onPopupEventDismiss shows it again when the
        // settings close. A tag of -1 means there is none.
        if (_activePopupTag != -1) {
            showHideActivePopupByTag(_activePopupTag, false);
        }
        return 1;
    case GameCommand::Resume:
        // Pausing changes the minor status and leaves the major at Play, so a paused game passes
        // this check, while one that is over is refused.
        if (_run.major() != KGameStatusPlay) {
            return 0;
        }
        setStatus(KGameStatusPlay, KGameStatusPlayResume);
        return 1;
    case GameCommand::Shop:
        openShop(0);
        return 1;
    case GameCommand::ToggleMusic: {
        auto* data = GameData::instance();
        bool on = !data->getSettingMusic();
        data->setSettingMusic(on);
        if (on) {
            // The longest name fits: 9 characters of prefix, up to 11 for a 32-bit int with its
            // sign, and the terminator make 21 of the 24.
            char name[24];
            std::snprintf(name, sizeof name, "bg_theme_%d", _theme);
            AudioController::instace()->playBgMusic(name, true);
        } else {
            AudioController::instace()->stopBgMusic();
        }
        return 1;
    }
    case GameCommand::ToggleSfx: {
        auto* data = GameData::instance();
        data->setSettingSfx(!data->getSettingSfx());
        return 1;
    }
    case GameCommand::ShootOnRelease:
    case GameCommand::ShootOnConfirm: {
        // The stored setting is 0 for release and 1 for confirm. The HUD call below uses its own
        // values, 0 and 2, so the two must not be mixed.
        int m = command == idOf(GameCommand::ShootOnRelease) ? 0 : 1;
        auto* data = GameData::instance();
        if (m == data->getSettingShootMode()) {
            return 0;
        }
        if (_uiLayer) {
            _uiLayer->updateShootModeUI(m == 1 ? 2 : 0);
        }
        data->setSettingShootMode(m);
        return 1;
    }
    case GameCommand::SwitchBubble:
        // A disabled path blocks the swap, yet the command still returns 1. A caller that needs to
        // know must test the path itself, as keySwap does.
        if (_shootPath && _shootPath->isEnable() && _cannon && _nextBubble) {
            _nextBubble->switchBubble(_cannon->getShootBubble());
            // Said under the button: just above it stands a bumper pig once the power meter adds one.
            engine::Vec2 p = _uiLayer ? _uiLayer->getSwitchBubbleButtonPos() : engine::Vec2(0, 0);
            playScreenTextEffect("交换泡泡！", 1, 1, Utils::getAdaptFontScale(0.6f),
                                 p - engine::Vec2(0, 0.1f * Utils::getScreenAdaptSize()));
        }
        return 1;
    case GameCommand::ShootConfirm:
        if (_cannon && _cannon->isEnable()) {
            // This is where the barrel points now, not the angle it may be easing towards. Callers
            // wanting an exact shot turn it first, as keyShoot does with rotateBarrel.
            float angle = _cannon->getBarrelAngle();
            return shootBubbleAlongDirection(Utils::angleToDir(angle)) ? 1 : 0;
        }
        return 0;
    case GameCommand::BeatDrum:
        if (_drum && _drum->isBeatable()) {
            _drum->beat();
            if (_bumperGroup) {
                _bumperGroup->shakeBumpers();
            }
            return 1;
        }
        return 0;
    case GameCommand::ExpandItems:
        if (_uiLayer) {
            _uiLayer->expandCollapsePowerItemPanel(true);
        }
        return 1;
    case GameCommand::NextChallengeRound:
        // The round-cleared box closed: the next round of the daily challenge.
        if (!daily || _run.status() != (KGameStatusChallengeRound | KGameStatusRoundCleared)) {
            return 0;
        }
        setStatus(KGameStatusChallengeRound, KGameStatusRoundNext);
        return 1;
    case GameCommand::GuideAim:
        // Without one of the flags handled at the top, the guide's aim has no action of its own.
        break;
    }
    if (isUseItemCommand(command)) {
        // The low byte of an item command is the item type: one ending in 0x03 uses type 3. The
        // result is 1 if the item was used and 0 if not.
        return usePowerItem(command & 0xFF);
    }
    return 0;
}

// A focusType above 0 opens the shop on that item's card, as usePowerItem asks when the stock is
// empty; 0 opens it without a focus.
void GameScreen::openShop(int focusType) {
    if (auto popup = PopupShop::create(_scene, idOf(PopupZ::Shop), this)) {
        if (focusType > 0) {
            popup->focusItem(focusType);
        }
        popup->show();
    }
    if (_activePopupTag != -1) {
        showHideActivePopupByTag(_activePopupTag, false);
    }
}

// Only visibility changes. The popup stays in the scene under its tag, so the same tag can bring
// it back; a tag no longer found is ignored.
void GameScreen::showHideActivePopupByTag(int tag, bool show) {
    if (!_scene) {
        return;
    }
    if (engine::Node* popup = _scene->getChildByTag(tag)) {
        popup->setVisible(show);
    }
}

// Sorts closed popups by tag. The branches that return early leave the dim layer and
// _activePopupTag alone; only the remaining popups reach the cleanup at the end.
void GameScreen::onPopupEventDismiss(engine::Node* popup) {
    if (!popup || !_scene) {
        return;
    }
    const int tag = popup->getTag();
    if (tag == KGameTagPopupSetting || tag == KGameTagPopupShop) {
        if (tag == KGameTagPopupShop) {
            // The stock may have changed in the shop, so the HUD's items and the cannon's aim line
            // level are brought up to date.
            refreshPowerItemStock();
        }
        // The popup hidden when the settings or shop opened comes back, and its tag is kept so
        // that this can happen again.
        if (_activePopupTag != -1) {
            showHideActivePopupByTag(_activePopupTag, true);
        }
        return;
    }
    if (tag == KGameTagPopupGuide) {
        onGuideDismiss(popup);
        return;
    }
    if (tag == KGameTagPopupChallengeGuide) {
        return;
    }
    if (tag == KGameTagPopupLevelNotice) {
        // The level notice holds up the status sequence; closing it lets the next status follow
        // after a short delay.
        scheduleStatusNext(0.1f);
        return;
    }
    if (tag == KGameTagMessageBox) {
        auto* box = dynamic_cast<PopupMessageBox*>(popup);
        // Tested before the general case because this box leads to another round in the same
        // screen, so its direct value is not used as a screen id.
        if (box && box->getMode() == PopupMessageBox::kModeNextRound) {
            onMenuCommand(idOf(GameCommand::NextChallengeRound));
        } else if (box) {
            switchBetweenScreen(box->getDirect());
        }
        return;
    }
    if (_dimLayer && _dimLayer->isVisible()) {
        _dimLayer->setVisible(false);
    }
    _activePopupTag = -1;
}

// Guides: GameScreenGuide.cpp.

// ---- first-completion awards --------------------------------------------------------------------

bool GameScreen::hasAward(int rank, int completeCount) {
    (void)rank;
    // The answer depends on completeCount and the profile's award list, not on rank. _profile must
    // be set. As a side effect, the awards found are added to _awardItems.
    return checkAward(completeCount, _profile->getFirstTimeAward());
}

// A completeCount of 1 takes the first factor and any other value the second. Halves round away
// from zero: 3 items at 0.5 give 2, while 1 item at 0.4 gives 0, which checkAward drops.
int GameScreen::getAwardPowerItemCount(int count, int completeCount) const {
    float f = completeCount == 1 ? _profile->getAwardRepeatFactor1() : _profile->getAwardRepeatFactor2();
    return static_cast<int>(std::lround(static_cast<double>(count) * f));
}

// Appends to _awardItems without clearing it, so each call adds its awards again. Returns true if
// at least one item remained after scaling.
bool GameScreen::checkAward(int completeCount, const std::vector<std::pair<int, int>>& items) {
    bool any = false;
    for (const auto& [type, count] : items) {
        int k = getAwardPowerItemCount(count, completeCount);
        if (k > 0) {
            _awardItems.emplace_back(type, k);
            any = true;
        }
    }
    return any;
}

// ---- reports ------------------------------------------------------------------------------------

std::string GameScreen::getReportLevelName() const {
    if (getPlayingMode() == PlayMode::DailyChallenge) {
        return "challengeMode";
    }
    int mainLevel = _levelInfo ? _levelInfo->getMainLevel() : 0;
    int subLevel = _levelInfo ? _levelInfo->getSubLevel() : 0;
    // Levels are stored from 0 and reported from 1: main 0, sub 4 becomes "1_5". A game without a
    // level record reports "1_1".
    return std::to_string(mainLevel + 1) + "_" + std::to_string(subLevel + 1);
}

// The begin, win and lose reports share one layout of key=value pairs, each closed by a semicolon;
// they differ in act1id and actname.
void GameScreen::sendGameBeginReport() {
    UserRecord::instance()->sendReport(
        3, "act1id=10;act2id=0;actname=开始游戏;pdata=" + getReportLevelName() + ";");
}

void GameScreen::sendGameWinReport() {
    UserRecord::instance()->sendReport(
        3, "act1id=11;act2id=0;actname=游戏胜利;pdata=" + getReportLevelName() + ";");
}

void GameScreen::sendGameLoseReport() {
    UserRecord::instance()->sendReport(
        3, "act1id=12;act2id=0;actname=游戏失败;pdata=" + getReportLevelName() + ";");
}

void GameScreen::sendUseReport(int itemType) {
    // usePowerItem calls this after each successful use, but only these three types are reported;
    // the rest return silently.
    if (itemType != idOf(PowerItem::Rainbow) && itemType != idOf(PowerItem::Bomb) &&
        itemType != idOf(PowerItem::Aim)) {
        return;
    }
    PowerItemInfo* info = GameData::instance()->getPowerItemInfo(itemType);
    std::string name = info ? info->getName() : std::string();
    UserRecord::instance()->sendReport(3, "act1id=1;act2id=" + std::to_string(itemType) + ";actname=" + name +
                                              ";pdata=" + getReportLevelName() + ";");
}
