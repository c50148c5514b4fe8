// GameScreenChallenge — the daily challenge's rounds: a cleared grid is answered with the next one.
#include "game/GameScreen.h"

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "level/GameLevelProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/Cannon.h"
#include "playfield/NextBubble.h"
#include "playfield/ShootPath.h"
#include "popups/PopupMessageBox.h"

#include <algorithm>
#include <string>

namespace {

// Shots a cleared round adds to the run: 20 for the first, two fewer for each later one, never under 6,
// so a player who banks shots early still meets the end of a run.
int roundRewardShots(int clearedRound) {
    return std::max(6, 20 - 2 * (std::max(1, clearedRound) - 1));
}

std::string roundClearedText(int clearedRound) {
    return "本轮挑战成功！\n奖励" + std::to_string(roundRewardShots(clearedRound)) +
           "个泡泡！\n下一轮就要开始啦！";
}

} // namespace

void GameScreen::setChallengeRoundStatus(int minor) {
    if (minor == KGameStatusRoundCleared) {
        // The run stands still while the player reads the box; its OK brings the next round.
        pause();
        if (_dimLayer) {
            _dimLayer->setVisible(true);
        }
        if (auto box = PopupMessageBox::create(
                _scene, idOf(PopupZ::MessageBox), roundClearedText(_run.round()),
                PopupMessageBox::kDirectReplayChallenge, PopupMessageBox::kModeNextRound, this)) {
            box->show();
        }
    } else if (minor == KGameStatusRoundNext) {
        startNextChallengeRound();
    }
}

void GameScreen::startNextChallengeRound() {
    resume();
    if (_dimLayer) {
        _dimLayer->setVisible(false);
    }
    if (_cannon) {
        _cannon->setEnable(true);
    }
    if (_shootPath) {
        _shootPath->setEnable(true);
        _shootPath->updateAimDots(false, false);
    }
    _run.resetRound();
    _shotPlay = ShotPlay();
    if (!_profile || !_bubbleGroup || !_profile->advanceCurGroup()) {
        ELOG_WARN("challenge: no bubble group for round %d", _run.round() + 1);
        return;
    }
    _profile->processBubbleGroups(1, _run.advanceRound());

    // The run's removed lines are its result: the rebuilt grid goes on counting from them.
    const int removedLines = _bubbleGroup->getRemoveLineCount();
    createBubbleGroup(_profile.get(), true);
    _bubbleGroup->setRemoveLineCount(removedLines);
    setupLevelBubbles();
    const float w = Utils::getScreenAdaptSize();
    const float h = Utils::getScreenBounds().size.height;
    _bubbleGroup->setOrigin(
        engine::Vec2((w - BubbleGroup::KPlayFieldWidth) / 2, h + _bubbleGroup->getContentHeight()));
    _bubbleGroup->fitToView();

    const int mode = idOf(getPlayingMode());
    if (_uiLayer) {
        _uiLayer->setLevel(0, 0, mode, _run.round());
        _uiLayer->setLevelTarget(_run.targetKind(), _run.targetCondition(), mode, removedLines);
        _uiLayer->setupBubbleProgress(_bubbleGroup->getContentRowCount());
    }

    const bool hadShots = hasRemainShootBubble();
    _profile->addExtraShootBubble(roundRewardShots(_run.round() - 1));
    if (_nextBubble) {
        _nextBubble->setBubbleCount(std::max(0, _profile->getRemainBubbleCount()));
    }
    if (!hadShots) {
        createReadyBubble(false);
    }
    validateShootBubble();
    if (_nextBubble && _nextBubble->isEmpty()) {
        _nextBubble->appendBubble(getBubbleTypeFromProfile(_profile->getNextShootBubble()));
    }
    // The new round starts like a level, only without the level notice.
    setStatus(KGameStatusReady, 0);
}
