// GameScreen — the status machine: the level's intro, play, settling, its end, and the win and the loss.
#include "game/GameScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/ScreenRatio.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "level/GameLevelProfile.h"
#include "playfield/BounceBubble.h"
#include "playfield/BubbleType.h"
#include "playfield/Bumper.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/Drum.h"
#include "playfield/GridBubble.h"
#include "playfield/NextBubble.h"
#include "playfield/ScoreBucket.h"
#include "playfield/ShootBubble.h"
#include "playfield/ShootPath.h"
#include "popups/PopupChallengeWin.h"
#include "popups/PopupGameFail.h"
#include "popups/PopupGamePause.h"
#include "popups/PopupGameWin.h"
#include "popups/PopupLevelNotice.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- status machine -----------------------------------------------------------------------------

void GameScreen::lockPlayerControls() {
    // The cannon, the aim path and the HUD are tested separately, so a missing one does not keep
    // the others unlocked. Settle and Over both come through here, which means the lock is applied
    // repeatedly in one level.
    if (_cannon) {
        _cannon->setEnable(false);
        _cannon->showHideAimLine(false);
    }
    if (_shootPath) {
        _shootPath->setEnable(false);
        _shootPath->updateAimDots(false, false);
    }
    if (_uiLayer) {
        _uiLayer->setEnable(false, false);
    }
}

// Enters the status stored by _run.setNextStatus after a delay. Callers store that status first;
// if none is stored when the timer fires, nothing happens.
void GameScreen::scheduleStatusNext(float delay) {
    scheduleOnce(
        "statusNext", [this](float) { onScheduleStatusNext(); }, delay);
}

void GameScreen::onScheduleStatusNext() {
    unschedule("statusNext");
    if (_run.nextStatus() > 0) {
        // Taken before setStatus runs, because the new status may store a follower of its own.
        // SettleDone, for example, stores SettleAward, and taking the value afterwards would pick
        // up the wrong one.
        const int next = _run.takeNextStatus();
        setStatus(majorOf(next), minorOf(next));
    }
}

void GameScreen::onScheduleStartTarget() {
    setStatus(KGameStatusStart, 0);
}

// A missing profile counts as no bubbles left.
bool GameScreen::hasRemainShootBubble() const {
    return _profile && _profile->getRemainBubbleCount() > 0;
}

bool GameScreen::checkLevelTargetOnCondition(int kind, int value) {
    return _profile && _run.checkTarget(kind, value);
}

// Records the status in the run first, then acts on entering it. Some cases call setStatus again,
// such as Ready, which goes on to Prepare and possibly Play, so the status can already be a later
// one when the outer call returns. Work added after such a nested call would run in that later
// status.
void GameScreen::setStatus(int major, int minor) {
    _run.setStatus(major, minor);
    const PlayMode mode = getPlayingMode();
    switch (major) {
    case KGameStatusStart: {
        if (mode != PlayMode::DailyChallenge) {
            checkGuide(1, 0);
        }
        if (_cannon) {
            _cannon->setEnable(true);
        }
        if (_bubbleGroup) {
            _bubbleGroup->fitToView();
        }
        if (auto notice = PopupLevelNotice::create(_scene, idOf(PopupZ::LevelNotice), this)) {
            // A daily challenge announces its own kind of target in place of the one held by the
            // run.
            int type = mode == PlayMode::DailyChallenge ? KGameQuestTargetChallenge : _run.targetKind();
            notice->show(type, _run.targetCondition(), std::max(0, _profile->getRemainBubbleCount()));
        }
        // Stored without a timer: the level stays in Start until something takes this status.
        _run.setNextStatus(KGameStatusReady);
        break;
    }
    case KGameStatusReady: {
        if (_cannon) {
            _cannon->playReloadBubbleEffect();
        }
        if (_uiLayer) {
            _uiLayer->setEnable(true, false);
            _uiLayer->showHideSwitchBubbleButton(true);
        }
        if (_nextBubble) {
            _nextBubble->show(true);
        }
        // Mode 0 shows the drum from the beginning; in mode 1 the shots bring it in.
        if (GameData::getFeatureDrumAppearMode() == 0 && drumAllowedInPlay()) {
            drumAppear(true, false);
        }
        if (_bumperGroup) {
            _bumperGroup->setVisible(true);
            const auto& bumpers = _bumperGroup->getBumpers();
            for (std::size_t i = 0; i < bumpers.size(); ++i) {
                if (_uiLayer) {
                    // The bumpers light up one after another: the first three at 0.4, 0.6 and 0.8
                    // seconds.
                    _uiLayer->playPowerLevelupEffect(_bumperGroup->getBumperPlaceHolderIdx(bumpers[i]),
                                                     bumpers[i], 0.4f + 0.2f * static_cast<float>(i));
                }
            }
        }
        setStatus(KGameStatusPrepare, 0);
        break;
    }
    case KGameStatusPrepare: {
        auto* data = GameData::instance();
        PowerItemInfo* superAim = data->getPowerItemInfo(PowerItem::SuperAim);
        PowerItemInfo* capsule = data->getPowerItemInfo(PowerItem::Capsule);
        bool ownsSuperAim = superAim && superAim->getCount() >= 1;
        bool ownsCapsule = capsule && capsule->getCount() >= 1;
        // With neither item in stock there is nothing to wait for, so play begins within this same
        // call.
        if (!ownsSuperAim && !ownsCapsule) {
            setStatus(KGameStatusPlay, KGameStatusPlayBegin);
            break;
        }
        // The items are used at 0.5 seconds and play begins at 0.7, so both commands have been
        // issued before the guides and the begin report. What the player owns is decided now and
        // captured by value.
        scheduleOnce(
            "prepareItems",
            [this, ownsSuperAim, ownsCapsule](float) {
                if (ownsSuperAim) {
                    onMenuCommand(useItemCommand(PowerItem::SuperAim));
                }
                if (ownsCapsule) {
                    onMenuCommand(useItemCommand(PowerItem::Capsule));
                }
            },
            0.5f);
        _run.setNextStatus(KGameStatusPlay | KGameStatusPlayBegin);
        scheduleStatusNext(0.7f);
        break;
    }
    case KGameStatusPlay: {
        if (minor == KGameStatusPlayBegin) {
            if (mode == PlayMode::Quest) {
                showGuide();
            } else if (mode == PlayMode::DailyChallenge) {
                if (GameData::instance()->getChallengeGuideCount() <= 2 && _challengeGuidePending) {
                    showChallengeGuide();
                }
                // Cleared whether or not the guide was shown, so a later PlayBegin does not bring
                // it up unless the flag is set again.
                _challengeGuidePending = false;
            }
            sendGameBeginReport();
        } else if (minor == KGameStatusPlayPause) {
            pause();
            if (auto popup = PopupGamePause::create(_scene, idOf(PopupZ::Result), this)) {
                if (mode == PlayMode::Quest) {
                    popup->setupLevel(_levelInfo ? _levelInfo->getMainLevel() : 0,
                                      _levelInfo ? _levelInfo->getSubLevel() : 0);
                }
                popup->show();
            }
            // The dim layer goes with the popup, and the tag records which popup is the active
            // one.
            _dimLayer->setVisible(true);
            _activePopupTag = KGameTagPopupPause;
        } else if (minor == KGameStatusPlayResume) {
            resume();
        }
        break;
    }
    case KGameStatusSettle: {
        // The level is decided: the bonus shots leave by themselves, so no aim line stays up for them.
        lockPlayerControls();
        // SettleDone picks the way on: a daily challenge goes to its cleared round after 0.5
        // seconds, other modes go to the bonus shots after 0.6.
        if (minor == KGameStatusSettleDone) {
            if (mode == PlayMode::DailyChallenge) {
                _run.setNextStatus(KGameStatusChallengeRound | KGameStatusRoundCleared);
                scheduleStatusNext(0.5f);
            } else {
                _run.setNextStatus(KGameStatusSettle | KGameStatusSettleAward);
                scheduleStatusNext(0.6f);
            }
        } else if (minor == KGameStatusSettleAward) {
            // With no bubbles left there are no bonus shots, and the target decides between win
            // and loss at once. Otherwise onScheduleAwardShoot fires the stock one bubble at a
            // time.
            if (!hasRemainShootBubble()) {
                setStatus(KGameStatusOver,
                          _run.isTargetReached() ? KGameStatusOverWin : KGameStatusOverScoreMissed);
            } else {
                // The count drives the size of the bonus score text, so it has to start afresh
                // before the first shot.
                _run.resetAwardShots();
                schedule(
                    "awardShoot", [this](float) { onScheduleAwardShoot(); }, 0.25f);
            }
        }
        break;
    }
    case KGameStatusOver: {
        // Over is entered more than once for a finished level, first with the result and again to
        // show its popup, so this cleanup and the lock below run each time.
        auto* textures = engine::TextureCache::getInstance();
        for (const char* key :
             {"map_game_element_effects_power_clear.pvr.ccz", "map_power_items_panel.pvr.ccz",
              "map_game_elements_ui.pvr.ccz", "map_theme01_front.pvr.ccz", "map_theme01_back.pvr.ccz"}) {
            textures->removeTextureForKey(key);
        }
        lockPlayerControls();
        if (minor == KGameStatusOverWin) {
            winLevel();
        } else if (minor == KGameStatusOverShowWin || minor == KGameStatusOverShowChallenge ||
                   minor == KGameStatusOverShowFail) {
            int tag = minor == KGameStatusOverShowWin         ? KGameTagPopupWin
                      : minor == KGameStatusOverShowChallenge ? KGameTagPopupChallengeWin
                                                              : KGameTagPopupFail;
            // The popup was created earlier, by winLevel or loseLevel, and is found again on the
            // scene by its tag. The casts choose the matching show(); a node of another type is
            // simply made visible.
            engine::Node* popup = _scene ? _scene->getChildByTag(tag) : nullptr;
            if (auto* win = dynamic_cast<PopupGameWin*>(popup)) {
                win->show();
            } else if (auto* fail = dynamic_cast<PopupGameFail*>(popup)) {
                fail->show();
            } else if (auto* challenge = dynamic_cast<PopupChallengeWin*>(popup)) {
                challenge->show();
            } else if (popup) {
                popup->setVisible(true);
            }
            _dimLayer->setVisible(true);
            _activePopupTag = tag;
        } else if (minor == KGameStatusOverCurse || minor == KGameStatusOverNoShots ||
                   minor == KGameStatusOverScoreMissed) {
            loseLevel();
        }
        break;
    }
    case KGameStatusChallengeRound:
        setChallengeRoundStatus(minor);
        break;
    default:
        break;
    }
}

// Updates the record, works out the awards, stores everything in one call and then prepares the
// result popup, which a later Over status shows. Daily challenges also arrive here from loseLevel,
// since they end with a result and not a failure.
void GameScreen::winLevel() {
    GameLevelInfo* record = _levelInfo;
    auto* data = GameData::instance();
    const bool daily = getPlayingMode() == PlayMode::DailyChallenge;
    int previousBest = 0;
    GameLevelInfo* unlocked = nullptr;
    if (record) {
        record->setStatus(2);
        record->increaseLevelCompleteCount();
        // Read before setBestScore can replace it, so the popup can compare the new score with the
        // old best.
        previousBest = record->getBestScore();
        if (record->setBestScore(_run.score())) {
            ELOG("New Record: %d", _run.score());
        }
        record->setBestRank(_profile->scoreToRank(_run.score()));
        if (static_cast<PlayMode>(record->getMode()) == PlayMode::Quest) {
            // The store opens the level after its current one: make sure that is the level just won.
            data->setCurQuestLevel(record->getMainLevel(), record->getSubLevel());
            unlocked = data->unlockNextQuestLevel();
        }
    }
    // What the win earns is known before anything is stored, so the record, the opened level and the
    // items go to the store as one batch: a game killed at any moment keeps the whole win or none of it.
    engine::RefPtr<PopupChallengeWin> challengePopup;
    const int lines = _bubbleGroup ? _bubbleGroup->getRemoveLineCount() : 0;
    // One bomb for every 80 removed lines, rounded down: 79 lines give none and 200 give 2.
    const int bombs = lines / 80;
    int previousLines = 0;
    if (daily) {
        challengePopup = PopupChallengeWin::create(_scene, idOf(PopupZ::Result), this);
        if (bombs > 0) {
            // Added before saveWin, so the bombs are stored in the same batch as the record.
            _awardItems.emplace_back(idOf(PowerItem::Bomb), bombs);
        }
        // Read before setBestRemoveCount, for the same comparison in the daily result.
        previousLines = record ? record->getBestRemoveCount() : 0;
        if (record) {
            ELOG("prev best count  = %d", previousLines);
            if (record->setBestRemoveCount(lines)) {
                ELOG("new Record = %d", lines);
            }
        }
    } else {
        // Comes after the rank and the completion count have been updated above, so this win is
        // already included. Without a record the level is treated as rank 0, completed once.
        _hasFirstAward =
            hasAward(record ? record->getBestRank() : 0, record ? record->getLevelCompleteCount() : 1);
    }
    // A designer's level file has no record: the player's stock is only given what the card is taken for.
    const bool storeAwards = record != nullptr || daily;
    data->saveWin(record, unlocked, storeAwards ? _awardItems : PopupGameWin::AwardList{});

    if (daily) {
        if (bombs > 0) {
            UserRecord::instance()->sendAwardReport(bombs);
        }
        if (challengePopup) {
            challengePopup->setInfo(lines, previousLines, bombs);
        }
        // The popup is already created and filled in; the short timer brings up the status that
        // shows it.
        _run.setNextStatus(KGameStatusOver | KGameStatusOverShowChallenge);
        scheduleStatusNext(0.1f);
    } else {
        if (auto popup = PopupGameWin::create(_scene, idOf(PopupZ::Result), this)) {
            popup->setupLevel(record ? record->getMainLevel() : 0, record ? record->getSubLevel() : 0);
            if (getPlayingMode() == PlayMode::HostChallenge) {
                popup->setupChallenge();
            }
            popup->setupScore(previousBest, _run.score(), _profile->getScoreScale1(),
                              _profile->getScoreScale2(), _profile->getScoreScale3());
            // The popup is told whether the items were really stored, so it works from the same
            // decision as saveWin.
            if (_hasFirstAward) {
                popup->prepareAwards(_awardItems, storeAwards);
            }
        }
        if (auto notice = PopupLevelNotice::create(_scene, idOf(PopupZ::LevelNotice), this)) {
            notice->show(_profile->getTarget() + 0x500, _profile->getTargetCondition(), 0);
        }
        // Stored without a timer, unlike the daily branch: the win popup stays back until
        // something takes this status.
        _run.setNextStatus(KGameStatusOver | KGameStatusOverShowWin);
    }
    sendGameWinReport();
}

// A daily challenge has no failure: it moves on to OverWin, where the removed lines decide the
// reward. Other modes get the fail popup.
void GameScreen::loseLevel() {
    ELOG("Game Fail!");
    if (getPlayingMode() == PlayMode::DailyChallenge) {
        setStatus(KGameStatusOver, KGameStatusOverWin);
    } else {
        // The result is not kept, because OverShowFail finds the popup again by its tag on the
        // scene 0.1 seconds later.
        PopupGameFail::create(_scene, idOf(PopupZ::Result), this);
        _run.setNextStatus(KGameStatusOver | KGameStatusOverShowFail);
        scheduleStatusNext(0.1f);
    }
    sendGameLoseReport();
}
