// GameScreen — power items used during play: what each one does, how the stock is charged, and the
// texts and fireworks that confirm a use.
#include "game/GameScreen.h"

#include "app/Utils.h"
#include "data/GameData.h"
#include "data/PowerItemInfo.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "game/GameUIPowerItemPanel.h"
#include "game/ScreenUnits.h"
#include "level/GameLevelProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/Cannon.h"
#include "playfield/NextBubble.h"
#include "playfield/ShootPath.h"

#include <algorithm>

namespace {

using screenunits::H;
using screenunits::W;

// Shots the extra and capsule items add, and free aim uses the super aim gives for a level.
constexpr int kExtraShots = 10;
constexpr int kCapsuleShots = 8;
constexpr int kSuperAimFreeUses = 3;

} // namespace

bool GameScreen::isPowerItemUnlimited() const {
    // A level that turns its item guide off lets the player try every item freely.
    return _profile && _profile->isGuideOptionDisabled(5);
}

int GameScreen::usePowerItem(int type) {
    if (type < 1) {
        return 0;
    }
    PowerItemInfo* info = GameData::instance()->getPowerItemInfo(type);
    if (!info) {
        return 0;
    }
    const bool unlimited = isPowerItemUnlimited();
    if (!unlimited && info->getTotalCount() <= 0) {
        ELOG("Power Item is not enough!");
        if (_uiLayer) {
            _uiLayer->expandCollapsePowerItemPanel(false);
        }
        // A "+" item tapped in the panel: the shop opens on its card, which says how to earn it. Only
        // while the cannon waits in play, so the shop never opens over a shot being resolved.
        const bool inPanel = _uiLayer && _uiLayer->getPowerItemPannel() &&
                             _uiLayer->getPowerItemPannel()->getItemIdxByType(type) >= 0;
        if (inPanel && _run.major() == KGameStatusPlay && _cannon && _cannon->isEnable() && _scene &&
            !_scene->getChildByTag(KGameTagPopupShop)) {
            openShop(type);
        }
        return 0;
    }
    const bool challenge = getPlayingMode() == PlayMode::DailyChallenge;
    switch (static_cast<PowerItem>(type)) {
    case PowerItem::Rainbow:
    case PowerItem::Bomb:
        if (!_cannon || !_nextBubble || !_profile) {
            return 0;
        }
        _nextBubble->pushBubble(_cannon->getShootBubble());
        _cannon->setShootBubble(type == idOf(PowerItem::Rainbow) ? BubbleType::Rainbow : BubbleType::Bomb);
        if (_profile->getRemainBubbleCount() <= 1) {
            // The shot given up is the level's last: nothing is drawn from the level after it.
            _nextBubble->setLastBubbleEmptyFlag();
        }
        if (_shootPath && _cannon->isSuperAimEnable()) {
            // A full path already on show now ends in the new bubble.
            _shootPath->setShootBubble(_cannon->getShootBubble());
        }
        break;
    case PowerItem::Extra:
        if (!_profile) {
            return 0;
        }
        _profile->addExtraShootBubble(kExtraShots);
        if (_nextBubble) {
            _nextBubble->setBubbleCount(std::max(0, _profile->getRemainBubbleCount()));
        }
        createReadyBubble(false);
        break;
    case PowerItem::Capsule:
        if (!challenge && _profile) {
            _profile->addExtraShootBubble(kCapsuleShots);
            if (_nextBubble) {
                _nextBubble->setBubbleCountWithAnim(std::max(0, _profile->getRemainBubbleCount()));
                if (_nextBubble->isEmpty()) {
                    createReadyBubble(false);
                }
            }
        }
        break;
    case PowerItem::SuperAim:
        if (!challenge) {
            if (PowerItemInfo* aim = GameData::instance()->getPowerItemInfo(PowerItem::Aim)) {
                aim->setFreeCount(kSuperAimFreeUses);
            }
            if (_uiLayer) {
                _uiLayer->refreshPowerItemUI(idOf(PowerItem::Aim));
            }
        }
        break;
    case PowerItem::Aim: {
        if (!_cannon || _cannon->isSuperAimEnable()) {
            return 0;
        }
        _cannon->enableSuperAim(true);
        const float angle = _cannon->getBarrelAngle();
        if (_cannon->getShootBubble() > 0 && validateAimAngle(angle, 130) && _shootPath && _bubbleGroup) {
            // Show the whole flight at once along where the barrel points, without waiting for a touch.
            _cannon->showHideAimLine(false);
            _shootPath->createPath(Utils::angleToDir(angle), getPlayRect(), _bubbleGroup.get());
            _shootPath->setShootBubble(_cannon->getShootBubble());
            _shootPath->updateAimDots(true, true);
        }
        break;
    }
    case PowerItem::Bless:
        if (!_bubbleGroup) {
            return 0;
        }
        _bubbleGroup->replaceCurseBubbleWithThunderBubble();
        break;
    case PowerItem::Drum:
    case PowerItem::AdvanceAim:
    default:
        // The drum and the refraction aim work while owned; nothing to use here.
        return 0;
    }
    updatePowerItemCount(unlimited, type);
    playUsePowerItemEffect(type);
    sendUseReport(type);
    return 1;
}

void GameScreen::updatePowerItemCount(bool unlimited, int type) {
    PowerItemInfo* info = GameData::instance()->getPowerItemInfo(type);
    if (unlimited || !info || !info->isConsumable()) {
        return;
    }
    // Free uses of this level go first; they were never stored, so only owned ones are saved.
    if (info->getFreeCount() > 0) {
        info->setFreeCount(info->getFreeCount() - 1);
    } else {
        info->setCount(std::max(0, info->getCount() - 1));
        GameData::instance()->savePowerItemInfo(info);
    }
    if (_uiLayer) {
        _uiLayer->refreshPowerItemUI(type);
    }
}

void GameScreen::playUsePowerItemEffect(int type) {
    const bool challenge = getPlayingMode() == PlayMode::DailyChallenge;
    if (type == idOf(PowerItem::Capsule)) {
        if (!challenge) {
            playUseCapsuleEffect();
        }
    } else if (type == idOf(PowerItem::SuperAim)) {
        if (!challenge) {
            playUseSuperAimEffect();
        }
    } else {
        playPowerItemTextEffect(type);
    }
}

void GameScreen::playPowerItemTextEffect(int type) {
    PowerItemInfo* info = GameData::instance()->getPowerItemInfo(type);
    if (!info) {
        return;
    }
    playScreenTextEffect("使用 " + info->getName() + "！", 1, 1, Utils::getAdaptFontScale(0.9f),
                         engine::Vec2(W() / 2, 0.55f * H()));
}

void GameScreen::playUseCapsuleEffect() {
    const float w = W();
    if (_uiLayer) {
        Utils::playFireworkEffect(_uiLayer.get(), engine::Vec2(0.117f * w, 0.25f * w), 100);
    }
    engine::Vec2 base = _nextBubble ? _nextBubble->getPosition() : engine::Vec2(0, 0);
    playScreenTextEffect("泡泡+8", 1, 2, Utils::getAdaptFontScale(0.6f),
                         base + engine::Vec2(0.286f * w, 0.247f * w));
}

void GameScreen::playUseSuperAimEffect() {
    const float w = W();
    if (_uiLayer) {
        Utils::playFireworkEffect(_uiLayer.get(), engine::Vec2(0.922f * w, 0.078f * w), 100);
    }
    playScreenTextEffect("瞄准+3", 1, 2, Utils::getAdaptFontScale(0.6f), engine::Vec2(0.86f * w, 0.203f * w));
}

void GameScreen::resetPowerItemFreeCounts() {
    for (const auto& info : GameData::instance()->getAllPowerItems()) {
        if (info) {
            info->setFreeCount(0);
        }
    }
}

void GameScreen::refreshPowerItemStock() {
    if (_uiLayer) {
        for (PowerItem type : {PowerItem::Rainbow, PowerItem::Bomb, PowerItem::Aim}) {
            _uiLayer->refreshPowerItemUI(idOf(type));
        }
    }
    PowerItemInfo* refraction = GameData::instance()->getPowerItemInfo(PowerItem::AdvanceAim);
    if (_cannon && refraction && refraction->getCount() >= 1 && _cannon->getAimLineLevel() < 1) {
        _cannon->setAimLineLevel(1);
    }
}
