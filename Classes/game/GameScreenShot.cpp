// GameScreen — a landed shot played out: the rules decide it step by step (ShotPlay), the screen shows
// each event (pops, blasts, the specials' light, the falls, the score and the power) and waits as each step
// asks; then the end-of-shot decision.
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

// All waits of a shot share one timer key, so a new landing can cancel whatever step is still
// pending.
void GameScreen::scheduleHitStep(float delay) {
    scheduleOnce(
        "bubbleHitGroup", [this](float) { onScheduleBubbleHitGroup(); }, delay);
}

// Entry point for a landed shot. It drops what the previous shot left behind, stores the new one
// in _shotPlay and plays it until the first wait or the end.
void GameScreen::onShootBubbleHitGroup(bool placed, int type, Cell cell, Cell hitCell) {
    _shotPlay = ShotPlay();
    _hitRemoval.clear();
    // A step still waiting from the previous shot would otherwise fire in the middle of this one
    // and advance its rules too early.
    unschedule("bubbleHitGroup");
    if (!_bubbleGroup) {
        return;
    }
    _shotPlay = ShotPlay(Shot{placed, type, cell, hitCell});
    playShotSteps();
}

// Continues the shot after a wait. _shotPlay has kept its stage, so the loop picks up with the
// step that follows the one that asked for the pause.
void GameScreen::onScheduleBubbleHitGroup() {
    unschedule("bubbleHitGroup");
    if (!_bubbleGroup) {
        return;
    }
    playShotSteps();
}

// Steps without a wait run one after another in the same call. The loop leaves in three ways: the
// level is lost, the shot is over, or a timer has been set to come back here.
void GameScreen::playShotSteps() {
    for (;;) {
        // Read before next() moves the stage on; the warning below needs the stage in which this
        // step was decided.
        const ShotStage before = _shotPlay.stage();
        // Each step is decided on the grid as it stands now; the rules' own copy is thrown away, and the
        // events change the grid's cells the same way, each cell before its bubble shows it.
        Grid grid = _bubbleGroup->getGrid();
        const ShotStep step = _shotPlay.next(grid, drawForRules, _bubbleGroup->getVisibleRowCount());
        // The bubbles the events name, taken before this step removes any of them.
        std::vector<engine::RefPtr<GridBubble>> named;
        // Entry i belongs to event i and may be null when the cell holds no bubble. The counted
        // references keep bubbles alive through removal, so a Score event can still read the
        // position of a bubble that an earlier event in the step popped.
        named.reserve(step.events.size());
        for (const ShotEvent& e : step.events) {
            named.emplace_back(_bubbleGroup->getBubble(e.cell.x, e.cell.y));
        }
        // Belongs to this step alone: what the closing step drops is what endOfShot receives.
        BubbleList falls;
        bool lost = false;
        for (std::size_t i = 0; i < step.events.size(); ++i) {
            const ShotEvent& e = step.events[i];
            lost = lost || e.kind == ShotEvent::Kind::Lost;
            playShotEvent(e, named[i].get(), falls);
        }
        // The Lost event has already set the Over status, so endOfShot is skipped; it would enable
        // the cannon again and work out another status. The remaining events of the step have been
        // played by now.
        if (lost) {
            return;
        }
        // Checked before the wait, so a step that ends the shot closes it at once, whatever delay
        // it carries.
        if (step.over) {
            if (step.events.empty() && (before == ShotStage::Land || before == ShotStage::Resolve)) {
                // A landing outside the grid places nothing; the turn still ends normally.
                ELOG_WARN("a shot landed outside the grid at (%d, %d)", _shotPlay.shot().at.x,
                          _shotPlay.shot().at.y);
            }
            endOfShot(falls);
            return;
        }
        if (step.wait > 0) {
            scheduleHitStep(step.wait);
            return;
        }
    }
}

// Turns one rule event into grid changes, effects and sound. The bubble may be null, in which case
// pos is the default vector; cases that work on the bubble itself test for it first.
void GameScreen::playShotEvent(const ShotEvent& e, GridBubble* bubble, BubbleList& falls) {
    const engine::Vec2 pos = bubble ? bubble->getWorldPos() : engine::Vec2();
    switch (e.kind) {
    case ShotEvent::Kind::Lands: {
        // The value is the bubble type to place. Types with an overlay also need their effect set
        // up, which is done on the bubble that setBubble returns.
        GridBubble* shot = _bubbleGroup->setBubble(e.value, e.cell.x, e.cell.y);
        if (shot && BubbleType::hasLayoutOverlay(e.value)) {
            Utils::configBubbleEffect(shot->getOverlayEffect(), e.value);
        }
        break;
    }
    case ShotEvent::Kind::CurseHit:
        playCurseBubbleBurstEffect(pos);
        break;
    case ShotEvent::Kind::Lost:
        if (_cannon) {
            _cannon->playReloadBubbleEffect();
        }
        // Entering Over here runs loseLevel before this call returns, and playShotSteps then stops
        // because it has noted the loss.
        setStatus(KGameStatusOver, KGameStatusOverCurse);
        break;
    case ShotEvent::Kind::Thunder:
    case ShotEvent::Kind::ChainThunder:
        _bubbleGroup->removeCells(e.cells);
        playThunderBubbleBurstEffect(pos);
        break;
    case ShotEvent::Kind::PowerClear: {
        BubbleList targets = _bubbleGroup->popCells(e.cells, true, -1).left;
        // Their cells are empty already; the bubbles hang frozen in the light and are let go one by one.
        for (const auto& b : targets) {
            b->pauseSchedulerAndActions();
        }
        playPowerClearBubbleBurstEffect(pos, KEffectRadius);
        // Kept in a member because the release spans several steps with waits between them;
        // letPowerClearBubbleGo takes one bubble from the front for each zap event.
        _hitRemoval = targets;
        // In drum mode 1 the drum is earned during play, here or by a large fall. Mode 0 brings it
        // in when the level gets ready.
        if (GameData::getFeatureDrumAppearMode() == 1 && drumAllowedInPlay()) {
            drumAppear(true, true);
        }
        break;
    }
    case ShotEvent::Kind::PowerClearZap:
        letPowerClearBubbleGo();
        break;
    case ShotEvent::Kind::PowerClearFades:
        fadePowerClearEffect();
        break;
    case ShotEvent::Kind::PowerClearEnds:
        removeChildByTag(KGameTagPowerClearEffect);
        break;
    case ShotEvent::Kind::Pandora: {
        const char* text = "变身！";
        // A bubble that turns into one of these three types changes on the grid and gets a caption
        // naming the type. Any other value leaves the grid alone and shows the plain caption.
        if (bubble && (e.value == BubbleType::Bomb || e.value == BubbleType::Thunder ||
                       e.value == BubbleType::PowerClear)) {
            _bubbleGroup->changeTypes({e.cell}, e.value, 0);
            // The overlay is set up after changeTypes, so it is applied to a bubble that already
            // has its new type. Bomb is left out.
            if (e.value != BubbleType::Bomb) {
                Utils::configBubbleEffect(bubble->getOverlayEffect(), e.value);
            }
            text = e.value == BubbleType::Bomb      ? "变身！炸弹！"
                   : e.value == BubbleType::Thunder ? "变身！闪电！"
                                                    : "变身！超能！";
        }
        // The caption sits above the bubble by an eighth of the screen width, 40 on a width of
        // 320, and holds for 1 second before it leaves.
        playScreenTextEffect(text, 1, 1, Utils::getAdaptFontScale(0.6f), pos + engine::Vec2(0, 0.125f * W()));
        break;
    }
    case ShotEvent::Kind::Recolour:
        _bubbleGroup->changeTypes(e.cells, e.value, 0.15f);
        break;
    case ShotEvent::Kind::Bomb:
        _bubbleGroup->blowCells(e.cells);
        playBubbleBombOutEffect(pos);
        break;
    case ShotEvent::Kind::Burst: {
        const BubbleGroup::Removal burst = _bubbleGroup->popCells(e.cells, false, -1);
        // One sound stands for the whole burst: a single shield that held is enough to replace the
        // pop with the shield sound.
        AudioController::instace()->playSfx(burst.shieldsHeld > 0 ? "bubble_remove_shield" : "bubble_pop");
        break;
    }
    case ShotEvent::Kind::Score:
        // A score of zero shows no floating text and does not touch the HUD.
        if (e.value > 0) {
            updateScore(e.value);
            playScoringTextEffect(0, e.value, Utils::getAdaptFontScale(0.8f), pos);
        }
        break;
    case ShotEvent::Kind::Power:
        // The value is the count that decides between hit and miss, so a value of 0 reaches the
        // branch that takes a bumper and breaks the combo.
        updatePowerOnBubbleEliminate(e.value);
        break;
    case ShotEvent::Kind::Attach:
        if (bubble) {
            bubble->playAttachEffect();
            // The last leg of the shot's path gives the sideways direction of the shake. Without a
            // path it is 0.
            const float direction =
                _shootPath ? static_cast<float>(_shootPath->getLastTwoPointsDirectionInX()) : 0.0f;
            _bubbleGroup->shakeBubbles(_bubbleGroup->getBubblesInRange(bubble->getPosition(), KEffectRadius),
                                       bubble->getPosition(), direction);
        }
        AudioController::instace()->playSfx("bubble_attach");
        break;
    case ShotEvent::Kind::Falls:
        // Assigned, not appended: a second Falls event in the same step would replace the first
        // list.
        falls = dropHangingBubbles(e);
        break;
    }
}

// Releases the oldest frozen bubble of the power clear. With none left it returns before the zap
// and the sound, so surplus zap events do nothing.
void GameScreen::letPowerClearBubbleGo() {
    if (_hitRemoval.empty()) {
        return;
    }
    engine::Node* effect = getChildByTag(KGameTagPowerClearEffect);
    // This reference keeps the bubble alive once erase has dropped the one in the list.
    engine::RefPtr<GridBubble> b = _hitRemoval.front();
    _hitRemoval.erase(_hitRemoval.begin());
    b->resumeSchedulerAndActions();
    // Coloured bubbles scatter into a few bouncing ones of the same colour, sent off between 15
    // and 165 degrees at speed 270. Other types are let go without them.
    if (BubbleType::isColor(b->getType())) {
        int n = Utils::randomIntInRange(2, 4);
        for (int i = 0; i < n; ++i) {
            createBounceBubble(b->getType(), b->getWorldPos(), Utils::createRandomUnitVector(15, 165) * 270,
                               -1, 1);
        }
    }
    if (effect) {
        // Tag 1 is the large ball added by playPowerClearBubbleBurstEffect. Its opening zoom gives
        // way to a light pulse from the first zap on.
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
            // Order 2 puts the zaps above the large ball at 1 and below the light at 3. Several
            // may be present at once with the same tag, and they remove themselves.
            effect->addChild(zap.get(), 2, 2);
            AnimBody* body = zap->playAnim();
            body->fade(1, 0, 0.2f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
            // The latest start is 0.4 and the fade takes 0.2, so a zap is invisible by 0.6 and
            // removed at 0.8.
            body->setDelay(AnimBody::KChannelFade, Utils::randomFloatInRange(0, 0.4f));
            zap->destroyAfterDelay(0.8f);
        }
    }
    char sound[40];
    // The precision pads the number to two digits, so 2 becomes bubble_power_clear_zap_02.
    std::snprintf(sound, sizeof sound, "bubble_power_clear_zap_%.2d", Utils::randomIntInRange(1, 3));
    AudioController::instace()->playSfx(sound);
}

// Closes the light by finding its parts under the tags they were added with: 0 small ball, 1 large
// ball, 3 light. The parent node stays until the PowerClearEnds event removes it.
void GameScreen::fadePowerClearEffect() {
    engine::Node* effect = getChildByTag(KGameTagPowerClearEffect);
    if (!effect) {
        return;
    }
    if (auto* small = dynamic_cast<AnimSprite*>(effect->getChildByTag(0))) {
        // The ball has been pulsing in an endless loop, which has to stop before the closing zoom
        // takes over.
        small->stopAnim();
        small->playAnim()->zoom(AnimBody::KZoomAxisXY, 3, 0, 0.4f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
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

// Returns the bubbles that left the grid, which endOfShot uses to tell whether the shot made
// anything fall.
BubbleList GameScreen::dropHangingBubbles(const ShotEvent& fall) {
    // The cells empty first; the bubbles that left them fall as bouncing ones.
    BubbleList falls = _bubbleGroup->removeCells(fall.cells);
    // A nonzero value marks the grid as cleared. It is stored in the run because endOfShot reads
    // it there for the effect, the next status and the guides.
    if (fall.value != 0) {
        _run.setAllCleared();
    }
    for (const auto& b : falls) {
        const int type = b->getType();
        const engine::Vec2 pos = b->getWorldPos();
        // The angles leave out the middle, so bubbles fly to one side or the other and not
        // straight along the axis: 10 to 60 degrees, or 120 to 170. Speeds lie between 202.5 and
        // 270.
        float angle = Utils::randomIntInRange(0, 2) == 0 ? Utils::randomFloatInRange(10, 60)
                                                         : Utils::randomFloatInRange(120, 170);
        engine::Vec2 velocity = Utils::angleToDir(angle) * (270 * Utils::randomFloatInRange(0.75f, 1));
        createBounceBubble(type, pos, velocity, -1, 1);
    }
    // It takes at least five fallen bubbles to bring the drum in; four are not enough.
    if (GameData::getFeatureDrumAppearMode() == 1 && drumAllowedInPlay() && falls.size() > 4) {
        drumAppear(true, true);
    }
    return falls;
}

// Closes the turn: refits the grid, refreshes the HUD, readies the next bubble, then lets the run
// choose the next status. The falls are tested for emptiness alone.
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
    // Comes before the reload effect and before the remaining stock is asked for the status
    // decision.
    validateShootBubble();
    if (_cannon) {
        // Must stay ahead of setStatus below. Settle and Over lock the cannon again, and enabling
        // it after them would let the player shoot in a decided level.
        _cannon->setEnable(true);
        _cannon->playReloadBubbleEffect();
    }
    if (_run.isAllCleared()) {
        scheduleOnce(
            "allClearEffect", [this](float) { onScheduleLevelBubbleAllClearEffect(); }, 0.1f);
    }
    // Zero means that play goes on unchanged. Otherwise the value packs major and minor into one
    // number, which is split for setStatus.
    const int next = _run.statusAfterShot(fell, hasRemainShootBubble());
    if (next != 0) {
        if (!_run.isAllCleared() && next == (KGameStatusSettle | KGameStatusSettleWait)) {
            ELOG("setStatus KGameQuestTargetScore");
        }
        setStatus(majorOf(next), minorOf(next));
    }
    // The shot is finished: any bubbles still held are released and the rules go back to an empty
    // shot.
    _hitRemoval.clear();
    _shotPlay = ShotPlay();

    // Guides of trigger 3: the grid was cleared, or another shot made bubbles fall.
    if (_profile->hasGuide() && _run.major() != KGameStatusOver) {
        // A cleared grid looks for a guide with count -1 and resume action 3, and does not add to
        // the count of falling shots. Otherwise a shot with falls raises that count, and a guide
        // for exactly that count needs resume action 2.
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
        // Grows to four times its starting size while fading for 1 second; the sprite goes 0.1
        // seconds later.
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
        // With reduced motion the first frame stands still and simply fades out on the same
        // timing.
        if (!Comfort::reduceMotion()) {
            s->playSequence(0.1f, true); // the flicker of the bolt
        }
        // Two halves from the burst point, so the flash runs along the row both ways.
        s->setFlipX(i == 0);
        // The two anchors mirror each other, 0.9425 being 1 - 0.0575. The flipped and the plain
        // half therefore meet with the same point of the picture on pos.
        s->setAnchorPoint(i == 0 ? engine::Vec2(0.9425f, 0.5f) : engine::Vec2(0.0575f, 0.5f));
        s->setPosition(pos);
        addChild(s.get(), 100);
        AnimBody* body = s->playAnim();
        body->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
        // The flash stays at full strength for 0.4 seconds and fades for 0.3, which leaves 0.1
        // before removal.
        body->setDelay(AnimBody::KChannelFade, 0.4f);
        s->destroyAfterDelay(0.8f);
    }
    playGameLayerShakeEffect(false);
    AudioController::instace()->playSfx("bubble_thunder_burst");
}

// Builds the light under one tagged node, so the later events can find its parts and remove it as
// a whole. The radius argument is not used.
void GameScreen::playPowerClearBubbleBurstEffect(engine::Vec2 pos, float) {
    // An effect left from an earlier clear goes first; two nodes with the same tag would make the
    // lookups by tag ambiguous.
    removeChildByTag(KGameTagPowerClearEffect);
    auto node = engine::Node::create();
    node->setPosition(pos);
    addChild(node.get(), 100, KGameTagPowerClearEffect);
    const float s = Utils::getAdaptFontScale(1.25f);
    if (auto small = AnimSprite::createWithSpriteFrameName("power_clear_ball_small")) {
        small->setScale(s);
        node->addChild(small.get(), 0, 0);
        // Pulses without end until fadePowerClearEffect stops it or the node is removed.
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
        // Reduced motion drops the flicker but keeps the fade in, so the light still appears.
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
            // No reference is kept to the two systems, so they have to remove themselves when they
            // finish.
            p->setAutoRemoveOnFinish(true);
            Utils::adaptParticleScale(p.get());
            p->setPosition(pos);
            addChild(p.get(), 100);
        }
    }
    playGameLayerShakeEffect(false);
    AudioController::instace()->playSfx("bomb_explode");
}
