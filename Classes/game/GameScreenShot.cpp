// GameScreen — what a landed shot does: the curse, the special bubbles, matches, bombs, falls, and the
// end-of-shot decision.
#include "game/GameScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/Comfort.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "game/GameUILayer.h"
#include "game/ScreenUnits.h"
#include "level/GameLevelProfile.h"
#include "playfield/BubbleType.h"
#include "playfield/Cannon.h"
#include "playfield/Drum.h"
#include "playfield/GridBubble.h"
#include "playfield/ShootPath.h"
#include "rules/ShotResolver.h"

#include <algorithm>
#include <cstdio>

namespace {

using screenunits::W;

// The shot's rules draw from the game's own generator, in the order the steps come.
int drawForRules(int lo, int hi) {
    return Utils::randomIntInRange(lo, hi);
}

} // namespace

Cell GameScreen::cellOf(const GridBubble* b) {
    return b ? Cell{b->getGridX(), b->getGridY()} : Cell{};
}

void GameScreen::scheduleHitStep(float delay) {
    scheduleOnce(
        "bubbleHitGroup", [this](float) { onScheduleBubbleHitGroup(); }, delay);
}

void GameScreen::onShootBubbleHitGroup(bool placed, int type, Cell cell, Cell hitCell) {
    _hitStep = 0;
    _hitRemoval.clear();
    _hitChain = nullptr;
    _hitPandora = nullptr;
    unschedule("bubbleHitGroup");
    if (!_bubbleGroup) {
        return;
    }
    const int gx = cell.x;
    const int gy = cell.y;
    engine::RefPtr<GridBubble> shot(placed ? _bubbleGroup->setBubble(type, gx, gy)
                                           : _bubbleGroup->getBubble(gx, gy));
    if (!shot) {
        // A landing outside the grid places nothing; the turn still ends normally.
        ELOG_WARN("a shot landed outside the grid at (%d, %d)", gx, gy);
        endOfShot({});
        return;
    }
    if (placed && BubbleType::hasLayoutOverlay(type)) {
        Utils::configBubbleEffect(shot->getOverlayEffect(), type);
    }

    const Grid& grid = _bubbleGroup->getGrid();
    const Shot landing{placed, type, cell, hitCell};
    GridBubble* hit = _bubbleGroup->getBubble(landing.hit.x, landing.hit.y);
    if (hit && hit->getType() == BubbleType::Curse) {
        playCurseBubbleBurstEffect(hit->getWorldPos());
        _hitStep = 10;
        scheduleHitStep(1.5f);
        return;
    }

    float delay = 0;
    const Cell triggerCell = ShotResolver::findTrigger(grid, landing);
    engine::RefPtr<GridBubble> trigger(_bubbleGroup->getBubble(triggerCell.x, triggerCell.y));

    if (trigger) {
        const engine::Vec2 tpos = trigger->getWorldPos();
        switch (trigger->getType()) {
        case BubbleType::Thunder: {
            BubbleList row = _bubbleGroup->getBubblesAtRow(trigger->getGridY());
            _bubbleGroup->removeBubbles(row);
            playThunderBubbleBurstEffect(tpos);
            _hitRemoval = row;
            _hitStep = 2;
            delay = 0.4f;
            break;
        }
        case BubbleType::PowerClear: {
            const int colour = ShotResolver::powerClearColour(grid, landing, drawForRules);
            BubbleList targets =
                _bubbleGroup->bubblesAt(ShotResolver::powerClearTargets(grid, landing, triggerCell, colour));
            if (targets.empty()) {
                break;
            }
            _bubbleGroup->removeBubblesOrShieldWithEffect(targets, true, -1);
            for (const auto& b : targets) {
                b->pauseSchedulerAndActions();
            }
            playPowerClearBubbleBurstEffect(tpos, KEffectRadius);
            _hitRemoval = targets;
            if (GameData::getFeatureDrumAppearMode() == 1 && drumAllowedInPlay()) {
                drumAppear(true, true);
            }
            _hitStep = 13;
            delay = 0.8f;
            break;
        }
        case BubbleType::Pandora: {
            _hitStep = 20 + ShotResolver::drawPandora(drawForRules);
            const char* text = "变身！";
            if (_hitStep == 21) {
                trigger->updateTypeWithPopEffect(BubbleType::Bomb, 0);
                text = "变身！炸弹！";
            } else if (_hitStep == 22) {
                trigger->updateTypeWithPopEffect(BubbleType::Thunder, 0);
                Utils::configBubbleEffect(trigger->getOverlayEffect(), BubbleType::Thunder);
                text = "变身！闪电！";
            } else if (_hitStep == 23) {
                trigger->updateTypeWithPopEffect(BubbleType::PowerClear, 0);
                Utils::configBubbleEffect(trigger->getOverlayEffect(), BubbleType::PowerClear);
                text = "变身！超能！";
            }
            _hitPandora = trigger;
            playScreenTextEffect(text, 1, 1, Utils::getAdaptFontScale(0.6f),
                                 tpos + engine::Vec2(0, 0.125f * W()));
            delay = _hitStep == 20 ? 0.5f : 0.8f;
            break;
        }
        case BubbleType::ChainThunder: {
            if (!trigger->isActive()) {
                break;
            }
            const int row = trigger->getGridY();
            BubbleList list = _bubbleGroup->getBubblesAtRow(row);
            _bubbleGroup->removeBubbles(list);
            playThunderBubbleBurstEffect(tpos);
            const Cell nextCell = ShotResolver::chainNext(grid, row, _bubbleGroup->getVisibleRowCount());
            GridBubble* next = _bubbleGroup->getBubble(nextCell.x, nextCell.y);
            _hitRemoval = list;
            if (next) {
                _hitChain = next;
                _hitStep = 3;
                delay = 0.3f;
            } else {
                _hitStep = 2;
                delay = 0.4f;
            }
            break;
        }
        default:
            break;
        }
    }

    if (_hitStep == 0) {
        if (type == BubbleType::Bomb) {
            BubbleList list = _bubbleGroup->bubblesAt(ShotResolver::blastOf(grid, landing.at));
            _bubbleGroup->bombOutBubbles(list);
            playBubbleBombOutEffect(shot->getWorldPos());
            _hitRemoval = list;
            _hitStep = 2;
            delay = 0.4f;
        } else {
            BubbleList list = _bubbleGroup->bubblesAt(ShotResolver::matchedSet(grid, landing));
            if (!list.empty()) {
                int removed = _bubbleGroup->removeBubblesOrShieldWithEffect(list, false, -1);
                AudioController::instace()->playSfx(
                    removed < static_cast<int>(list.size()) ? "bubble_remove_shield" : "bubble_pop");
                _hitRemoval = list;
                _hitStep = 2;
                delay = 0.31f;
            }
        }
    }

    const int count = static_cast<int>(_hitRemoval.size());
    if (_hitStep == 2 || _hitStep == 3) {
        int points = calScoreOnBubbleEliminate(count);
        if (count > 0 && points > 0) {
            updateScore(points);
            playScoringTextEffect(0, points, Utils::getAdaptFontScale(0.8f), shot->getWorldPos());
        }
    }
    if (_hitStep < 20 || _hitStep > 23) {
        updatePowerOnBubbleEliminate(count);
    }
    if (_hitStep == 0 || _hitStep == 20) {
        shot->playAttachEffect();
        float direction = _shootPath ? static_cast<float>(_shootPath->getLastTwoPointsDirectionInX()) : 0.0f;
        _bubbleGroup->shakeBubbles(_bubbleGroup->getBubblesInRange(shot->getPosition(), KEffectRadius),
                                   shot->getPosition(), direction);
        AudioController::instace()->playSfx("bubble_attach");
        if (_hitStep == 0) {
            _hitStep = 1;
            delay = 0.4f;
        }
    }
    scheduleHitStep(delay);
}

void GameScreen::onScheduleBubbleHitGroup() {
    unschedule("bubbleHitGroup");
    if (!_bubbleGroup) {
        return;
    }
    switch (_hitStep) {
    case 10:
        if (_cannon) {
            _cannon->playReloadBubbleEffect();
        }
        setStatus(KGameStatusOver, KGameStatusOverCurse);
        return;
    case 13: {
        engine::Node* effect = getChildByTag(KGameTagPowerClearEffect);
        if (_hitRemoval.empty()) {
            _hitStep = 14;
            scheduleHitStep(0.5f);
            return;
        }
        engine::RefPtr<GridBubble> b = _hitRemoval.front();
        _hitRemoval.erase(_hitRemoval.begin());
        b->resumeSchedulerAndActions();
        if (BubbleType::isColor(b->getType())) {
            int n = Utils::randomIntInRange(2, 4);
            for (int i = 0; i < n; ++i) {
                createBounceBubble(b->getType(), b->getWorldPos(),
                                   Utils::createRandomUnitVector(15, 165) * 270, -1, 1);
            }
        }
        if (effect) {
            if (auto* large = dynamic_cast<AnimSprite*>(effect->getChildByTag(1))) {
                large->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.05f, 0.1f, AnimBody::PingPong, 0,
                                        AnimBody::Loop);
            }
            if (auto zap = AnimSprite::createWithSpriteFrameName("power_clear_line_01")) {
                zap->setAnchorPoint({0.5f, 0});
                zap->setupSpriteSequence("power_clear_line", 4);
                zap->playSequence(0.1f, true);
                zap->setScale(Utils::getAdaptFontScale(1.25f));
                zap->setRotation(Utils::randomFloatInRange(0, 360));
                effect->addChild(zap.get(), 2, 2);
                AnimBody* body = zap->playAnim();
                body->fade(1, 0, 0.2f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
                body->setDelay(AnimBody::KChannelFade, Utils::randomFloatInRange(0, 0.4f));
                zap->destroyAfterDelay(0.8f);
            }
        }
        char sound[40];
        std::snprintf(sound, sizeof sound, "bubble_power_clear_zap_%.2d", Utils::randomIntInRange(1, 3));
        AudioController::instace()->playSfx(sound);
        scheduleHitStep(0.3f);
        return;
    }
    case 14: {
        if (engine::Node* effect = getChildByTag(KGameTagPowerClearEffect)) {
            if (auto* small = dynamic_cast<AnimSprite*>(effect->getChildByTag(0))) {
                small->stopAnim();
                small->playAnim()->zoom(AnimBody::KZoomAxisXY, 3, 0, 0.4f, AnimBody::Linear, 0,
                                        AnimBody::HideAtEnd);
            }
            if (auto* large = dynamic_cast<AnimSprite*>(effect->getChildByTag(1))) {
                large->stopAnim();
                AnimBody* body = large->playAnim();
                body->zoom(AnimBody::KZoomAxisXY, 1.05f, 0.5f, 0.3f, AnimBody::Linear, 0, AnimBody::Hold);
                body->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
            }
            if (auto* light = dynamic_cast<AnimSprite*>(effect->getChildByTag(3))) {
                light->stopAnim();
                light->playAnim()->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
            }
        }
        _hitStep = 15;
        scheduleHitStep(0.5f);
        return;
    }
    case 15:
        removeChildByTag(KGameTagPowerClearEffect);
        _hitStep = 2;
        scheduleHitStep(0.01f);
        return;
    case 3: {
        engine::RefPtr<GridBubble> c = _hitChain;
        if (!c || c->isRemoved() || c->getType() != BubbleType::ChainThunder) {
            _hitStep = 2;
            scheduleHitStep(0.01f);
            return;
        }
        const int row = c->getGridY();
        const engine::Vec2 cpos = c->getWorldPos();
        BubbleList list = _bubbleGroup->getBubblesAtRow(row);
        _bubbleGroup->removeBubbles(list);
        playThunderBubbleBurstEffect(cpos);
        const Cell nextCell =
            ShotResolver::chainNext(_bubbleGroup->getGrid(), row, _bubbleGroup->getVisibleRowCount());
        GridBubble* next = _bubbleGroup->getBubble(nextCell.x, nextCell.y);
        _hitRemoval = list;
        if (next) {
            _hitChain = next;
            scheduleHitStep(0.3f);
        } else {
            _hitChain = nullptr;
            _hitStep = 2;
            scheduleHitStep(0.4f);
        }
        int points = calScoreOnBubbleEliminate(static_cast<int>(list.size()));
        updateScore(points);
        playScoringTextEffect(0, points, Utils::getAdaptFontScale(0.8f), cpos);
        return;
    }
    case 20: {
        engine::RefPtr<GridBubble> p = _hitPandora;
        _hitStep = 0;
        if (!p || p->isRemoved()) {
            scheduleHitStep(0.01f);
            return;
        }
        BubbleList list = _bubbleGroup->bubblesAt(
            ShotResolver::blastOf(_bubbleGroup->getGrid(), {p->getGridX(), p->getGridY()}));
        const int colour = ShotResolver::drawPandoraColour(drawForRules);
        _bubbleGroup->updateBubbleTypeWithEffect(list, colour, 0.15f);
        scheduleHitStep(static_cast<float>(list.size()) * 0.15f + 0.2f);
        return;
    }
    case 21:
    case 22:
    case 23: {
        engine::RefPtr<GridBubble> p = _hitPandora;
        if (!p || p->isRemoved()) {
            endOfShot({});
            return;
        }
        const int type = _hitStep == 21   ? BubbleType::Bomb
                         : _hitStep == 22 ? BubbleType::Thunder
                                          : BubbleType::PowerClear;
        onShootBubbleHitGroup(false, type, cellOf(p.get()), Cell{});
        return;
    }
    case 2:
        dropHangingBubbles();
        return;
    default:
        endOfShot({});
        return;
    }
}

void GameScreen::dropHangingBubbles() {
    bool clearsAll = false;
    BubbleList falls = _bubbleGroup->bubblesAt(ShotResolver::fallsOf(_bubbleGroup->getGrid(), clearsAll));
    if (clearsAll) {
        _run.setAllCleared();
    }
    for (const auto& b : falls) {
        const int type = b->getType();
        const engine::Vec2 pos = b->getWorldPos();
        float angle = Utils::randomIntInRange(0, 2) == 0 ? Utils::randomFloatInRange(10, 60)
                                                         : Utils::randomFloatInRange(120, 170);
        engine::Vec2 velocity = Utils::angleToDir(angle) * (270 * Utils::randomFloatInRange(0.75f, 1));
        createBounceBubble(type, pos, velocity, -1, 1);
    }
    _bubbleGroup->removeBubbles(falls);
    if (GameData::getFeatureDrumAppearMode() == 1 && drumAllowedInPlay() && falls.size() > 4) {
        drumAppear(true, true);
    }
    endOfShot(falls);
}

void GameScreen::endOfShot(const BubbleList& falls) {
    const bool fell = !falls.empty();
    if (_bubbleGroup) {
        _bubbleGroup->fitToView();
    }
    if (_uiLayer && _bubbleGroup) {
        _uiLayer->setBubbleProgress(_bubbleGroup->getContentRowCount());
        _uiLayer->setLevelTarget(_run.targetKind(), _run.targetCondition(), idOf(getPlayingMode()),
                                 _bubbleGroup->getRemoveLineCount());
    }
    validateShootBubble();
    if (_cannon) {
        _cannon->setEnable(true);
        _cannon->playReloadBubbleEffect();
    }
    if (_run.isAllCleared()) {
        scheduleOnce(
            "allClearEffect", [this](float) { onScheduleLevelBubbleAllClearEffect(); }, 0.1f);
    }
    const int next = _run.statusAfterShot(fell, hasRemainShootBubble());
    if (next != 0) {
        if (!_run.isAllCleared() && next == (KGameStatusSettle | KGameStatusSettleWait)) {
            ELOG("setStatus KGameQuestTargetScore");
        }
        setStatus(majorOf(next), minorOf(next));
    }
    _hitRemoval.clear();
    _hitChain = nullptr;
    _hitPandora = nullptr;
    _hitStep = 0;

    // Guides of trigger 3: the grid was cleared, or another shot made bubbles fall.
    if (_profile->hasGuide() && _run.major() != KGameStatusOver) {
        if (_run.isAllCleared()) {
            GuideProfile* g = _profile->findValidGuide(3, -1);
            if (g && g->getResumeAction() == 3) {
                checkGuideAndShow(3, -1);
            }
        } else if (fell) {
            const int shots = _run.addFallingShot();
            GuideProfile* g = _profile->findValidGuide(3, shots);
            if (g && g->getResumeAction() == 2) {
                checkGuideAndShow(3, shots);
            }
        }
    }
}

// ---- effects of the shot ------------------------------------------------------------------------

void GameScreen::playCurseBubbleBurstEffect(engine::Vec2 pos) {
    if (auto s = AnimSprite::createWithSpriteFrameName("bubble_curse_burst")) {
        s->setPosition(pos);
        addChild(s.get(), 100);
        AnimBody* body = s->playAnim();
        body->zoom(AnimBody::KZoomAxisXY, 0.5f, 2, 1, AnimBody::Linear, 0, AnimBody::Hold);
        body->fade(1, 0, 1, AnimBody::Linear, 0, AnimBody::HideAtEnd);
        s->destroyAfterDelay(1.1f);
    }
    AudioController::instace()->playSfx("bubble_curse_burst");
}

void GameScreen::playThunderBubbleBurstEffect(engine::Vec2 pos) {
    for (int i = 0; i < 2; ++i) {
        auto s = AnimSprite::createWithSpriteFrameName("bubble_thunder_burst_01");
        if (!s) {
            break;
        }
        s->setupSpriteSequence("bubble_thunder_burst", 4);
        if (!Comfort::reduceMotion()) {
            s->playSequence(0.1f, true); // the flicker of the bolt
        }
        // Two halves from the burst point, so the flash runs along the row both ways.
        s->setFlipX(i == 0);
        s->setAnchorPoint(i == 0 ? engine::Vec2(0.9425f, 0.5f) : engine::Vec2(0.0575f, 0.5f));
        s->setPosition(pos);
        addChild(s.get(), 100);
        AnimBody* body = s->playAnim();
        body->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
        body->setDelay(AnimBody::KChannelFade, 0.4f);
        s->destroyAfterDelay(0.8f);
    }
    playGameLayerShakeEffect(false);
    AudioController::instace()->playSfx("bubble_thunder_burst");
}

void GameScreen::playPowerClearBubbleBurstEffect(engine::Vec2 pos, float) {
    removeChildByTag(KGameTagPowerClearEffect);
    auto node = engine::Node::create();
    node->setPosition(pos);
    addChild(node.get(), 100, KGameTagPowerClearEffect);
    const float s = Utils::getAdaptFontScale(1.25f);
    if (auto small = AnimSprite::createWithSpriteFrameName("power_clear_ball_small")) {
        small->setScale(s);
        node->addChild(small.get(), 0, 0);
        small->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.5f, 0.15f, AnimBody::PingPong, 0, AnimBody::Loop);
    }
    if (auto large = AnimSprite::createWithSpriteFrameName("power_clear_ball_large")) {
        large->setScale(2 * s);
        node->addChild(large.get(), 1, 1);
        large->playAnim()->zoom(AnimBody::KZoomAxisXY, 0.3f, 1, 0.5f, AnimBody::OutElastic, 0,
                                AnimBody::Hold);
    }
    if (auto light = AnimSprite::createWithSpriteFrameName("power_clear_lighting_01")) {
        light->setupSpriteSequence("power_clear_lighting", 4);
        if (!Comfort::reduceMotion()) {
            light->playSequence(0.1f, true);
        }
        light->setScale(s);
        node->addChild(light.get(), 3, 3);
        light->playAnim()->fade(0, 1, 0.4f, AnimBody::Linear, 0, AnimBody::Hold);
    }
    playGameLayerShakeEffect(false);
    AudioController::instace()->playSfx("bubble_power_clear_start");
}

void GameScreen::playBubbleBombOutEffect(engine::Vec2 pos) {
    for (const char* file :
         {"particle/bubble_bomb_explode_01_embed.plist", "particle/bubble_bomb_explode_02_embed.plist"}) {
        if (auto p = engine::ParticleSystem::create(file)) {
            p->setPositionType(engine::ParticleSystem::PositionType::Free);
            p->setAutoRemoveOnFinish(true);
            Utils::adaptParticleScale(p.get());
            p->setPosition(pos);
            addChild(p.get(), 100);
        }
    }
    playGameLayerShakeEffect(false);
    AudioController::instace()->playSfx("bomb_explode");
}
