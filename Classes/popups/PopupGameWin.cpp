/*
 * Shows the card for a won level or challenge: it counts the score up, fills three stars and then
 * has any won items presented. The setup calls and prepareAwards only store their data, so they
 * belong before show(), which writes the texts, slides the card in and starts a chain of timers.
 * That chain runs from the enabling timer to the counting tick and ends in
 * finishScoreCountingEffect(), which a tap can also reach early. With awards waiting, the buttons
 * stay off until the award card reports its dismissal or fails to open.
 */
#include "popups/PopupGameWin.h"

#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/GameUIProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

using namespace engine;

namespace {
// Set once at start-up by whoever provides the award card; the one piece of shared state here.
PopupGameWin::AwardPopupOpener g_awardOpener = nullptr;

// Fractions of the screen width measured from the screen centre, the two y values below included.
// On a 640-wide screen the outer stars sit 140 units to each side.
const float kStarX[3] = {-0.21875f, 0, 0.21875f};
constexpr float kStarY = 0.2625f;
constexpr float kThresholdY = 0.13125f;
// Seconds between counting ticks. A phase lasts kTicksPerPhase of them, plus one closing tick that
// draws no number.
constexpr float kCountInterval = 0.03f;

void playSound(const std::string& name) {
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx(name);
    }
}

std::string intText(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// The returned pointer is borrowed: the parent keeps the label alive once it is added. Null means
// the label could not be created, so callers test the pointer before each use.
LabelBMFont* addLabel(Node* parent, const std::string& text, const std::string& font, Vec2 anchor,
                      Vec2 position, float scale, int z) {
    RefPtr<LabelBMFont> label = LabelBMFont::create(text, font, 0, TextAlignment::Center);
    if (!label) {
        return nullptr;
    }
    label->setAnchorPoint(anchor);
    label->setScale(scale);
    label->setPosition(position);
    parent->addChild(label, z);
    return label.get();
}
} // namespace

// The opener has to create the card, show it and return its node. While it is null,
// onSchedulePopupAward() gives the buttons back instead.
void PopupGameWin::setAwardPopupOpener(AwardPopupOpener opener) {
    g_awardOpener = opener;
}

PopupGameWin::AwardPopupOpener PopupGameWin::getAwardPopupOpener() {
    return g_awardOpener;
}

RefPtr<PopupGameWin> PopupGameWin::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupGameWin> popup(new PopupGameWin());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

bool PopupGameWin::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener,
                   {"map_popup_win.plist", "map_popup_win_bg.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre();
    // Both offsets are scaled by the width, so the layout keeps its proportions whatever the
    // screen height. At width 640, (0.265625, -0.3125) lands 170 right of the centre and 200 below
    // it.
    auto at = [&](float x, float y) { return c + Vec2(x * w, y * w); };

    _background = addSprite("popup_win_bg", c, 0);
    if (RefPtr<AnimSprite> pig = AnimSprite::createWithSpriteFrameName("popup_win_pig")) {
        pig->setPosition(at(-0.35f, 0.509375f));
        pig->setScale(artScale());
        addChild(pig, 2);
        _pig = pig.get();
    }
    _titleLabel = addLabel(this, "", "font_popup_title.fnt", Vec2(0.5f, 0.5f), at(0.0375f, 0.4875f),
                           Utils::getAdaptFontScale(0.9f), 1);
    if (_titleLabel) {
        _titleLabel->setRotation(-2.4f);
    }
    for (int i = 0; i < 3; ++i) {
        // Stars fill from the bottom up.
        if (RefPtr<GameUIProgressBar> star =
                GameUIProgressBar::createWithFrameNames(false, "popup_star_inner", "popup_star_outer")) {
            star->setPosition(at(kStarX[i], kStarY));
            star->setScale(artScale());
            star->setProgress(0);
            addChild(star, 4);
            _stars[i] = star.get();
        }
        _thresholdLabels[i] = addLabel(this, "0", "font_medium_yellow.fnt", Vec2(0.5f, 0.5f),
                                       at(kStarX[i], kThresholdY), Utils::getAdaptFontScale(0.6f), 3);
        if (_thresholdLabels[i]) {
            _thresholdLabels[i]->setOpacity(160);
        }
    }
    if (Sprite* caption = addSprite("popup_label_score", at(-0.36875f, 0.021875f), 5)) {
        caption->setAnchorPoint(Vec2(0, 0.5f));
    }
    if (Sprite* caption = addSprite("popup_label_highscore", at(-0.365625f, -0.1f), 5)) {
        caption->setAnchorPoint(Vec2(0, 0.5f));
    }
    // Anchored at the right edge, so the number grows to the left while it counts up and its last
    // digit stays in place.
    _scoreLabel = addLabel(this, "0", "font_popup_text.fnt", Vec2(1, 0.5f), at(0.365625f, 0.021875f),
                           Utils::getAdaptFontScale(0.9f), 5);
    _bestLabel = addLabel(this, "0", "font_popup_text.fnt", Vec2(1, 0.5f), at(0.365625f, -0.1f),
                          Utils::getAdaptFontScale(0.65f), 5);

    createButton(KCommandReplay, "button_replay_w", at(0.265625f, -0.3125f), 7);
    createButton(KCommandNext, "button_next_w", at(0, -0.496875f), 7);
    createButton(KCommandLevels, "button_level_w", at(0, -0.3125f), 7);
    createButton(KCommandHome, "button_home_w", at(-0.265625f, -0.3125f), 7);

    attachToScene(kTag);
    return true;
}

GameUIProgressBar* PopupGameWin::getStar(int index) const {
    return index >= 0 && index < 3 ? _stars[index] : nullptr;
}

LabelBMFont* PopupGameWin::getThresholdLabel(int index) const {
    return index >= 0 && index < 3 ? _thresholdLabels[index] : nullptr;
}

// Both numbers are zero-based, and show() adds one to each: (0, 1) reads as 1-2 in the title.
void PopupGameWin::setupLevel(int mainLevel, int subLevel) {
    _mainLevel = mainLevel;
    _subLevel = subLevel;
}

void PopupGameWin::setupChallenge() {
    _challenge = true;
    // A hidden button is never hit, and giving the buttons back after the awards leaves it hidden.
    if (AnimButton* next = getButtonById(KCommandNext)) {
        next->setVisible(false);
    }
}

// The three thresholds are expected in ascending order, since phases are tested from the top one
// down and each counts on from the threshold below it.
void PopupGameWin::setupScore(int bestScore, int score, int scoreScale1, int scoreScale2, int scoreScale3) {
    _bestScore = bestScore;
    _score = score;
    _scoreScale[0] = scoreScale1;
    _scoreScale[1] = scoreScale2;
    _scoreScale[2] = scoreScale3;
    computePhaseCount();
}

void PopupGameWin::computePhaseCount() {
    // The comparisons are strict, so a score exactly on a threshold ends in that threshold's
    // phase. With 1000, 2000 and 3000, a score of 2000 gives 2 phases, 2001 gives 3 and 3001 gives
    // 4.
    _phaseCount = _score > _scoreScale[2] ? 4 : _score > _scoreScale[1] ? 3 : _score > _scoreScale[0] ? 2 : 1;
}

// Phases are 1-based. Phase 4 has no threshold of its own, so it gets the score as its upper end.
int PopupGameWin::thresholdOf(int phase) const {
    return phase >= 1 && phase <= 3 ? _scoreScale[phase - 1] : _score;
}

void PopupGameWin::setButtonsLive(bool live) {
    Utils::setAllButtonsVisible(live, getButtons());
}

// Call it before the counting ends, because finishScoreCountingEffect() looks at the list once to
// decide whether to open the card. An empty list leaves the buttons as they are.
void PopupGameWin::prepareAwards(const AwardList& awards, bool alreadyStored) {
    _awards = awards;
    _awardsStored = alreadyStored;
    if (!_awards.empty()) {
        setButtonsLive(false);
    }
}

void PopupGameWin::show() {
    if (_dismissed) {
        return;
    }
    char title[64];
    if (_challenge) {
        std::snprintf(title, sizeof title, "%s", "挑战成功");
    } else {
        std::snprintf(title, sizeof title, "%d-%d成功", _mainLevel + 1, _subLevel + 1);
    }
    if (_titleLabel) {
        _titleLabel->setString(title);
    }
    for (int i = 0; i < 3; ++i) {
        if (_thresholdLabels[i]) {
            _thresholdLabels[i]->setString(intText(_scoreScale[i]));
        }
    }
    if (_bestLabel) {
        _bestLabel->setString(intText(_bestScore));
    }
    if (_scoreLabel) {
        _scoreLabel->setString("0");
    }
    // Winning level 1-2 opens the challenge mode; the menu points the way to it the first time only.
    if (!_challenge && _mainLevel == 0 && _subLevel == 1 && !GameData::instance()->getActiveChallenge()) {
        GameData::instance()->setActiveChallengeGuide(true);
        GameData::instance()->setActiveChallenge(true);
    }

    // The flag stays off for 1 s, longer than the 0.5 s slide below. Dropping a pending timer
    // first keeps a repeated show() from enabling early.
    _touchEnabledFlag = false;
    unschedule("enable");
    scheduleOnce(
        "enable", [this](float) { onScheduleEnable(); }, 1.0f);

    setVisible(true);
    // The start offset is the drawn height of the background, or the whole screen height when the
    // background is absent.
    const float h = _background ? _background->getContentSize().height * artScale() : screenHeight();
    stopAllActions();
    setPosition(getPositionX(), -h);
    // EaseBackOut runs slightly past the target and settles back, so the card seems to bounce into
    // place.
    runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(getPositionX(), 0))));
}

// A card shown again after its count has finished only gets its touches back; the count and the
// awards do not run twice.
void PopupGameWin::onScheduleEnable() {
    _touchEnabledFlag = true;
    if (_finished) {
        return;
    }
    // Set before the 0.8 s delay of the first tick, so a tap during that wait already skips the
    // count.
    _counting = true;
    computePhaseCount();
    _phase = 1;
    _tick = 0;
    schedule(
        "count", [this](float) { onScheduleCount(); }, kCountInterval, kRepeatForever, 0.8f);
}

void PopupGameWin::celebrateStar(int phase) {
    GameUIProgressBar* star = getStar(phase - 1);
    if (!star) {
        return;
    }
    // Ends the small pulse that the counting ticks may have left running on this star, so the
    // larger zoom starts alone.
    star->stopAnim();
    star->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.6f, 0.3f, AnimBody::PingPong, 0, AnimBody::Once);
    Utils::playFireworkEffect(this, star->getPosition(), 8);
    playSound("win_popup_star" + std::to_string(phase));
}

// Ticks 1 to kTicksPerPhase draw one step each. The tick after them closes the phase: it
// celebrates the star if its threshold was reached, then starts the next phase or finishes. Phases
// run one after another up to _phaseCount.
void PopupGameWin::onScheduleCount() {
    if (!_counting) {
        unschedule("count");
        return;
    }
    ++_tick;
    if (_tick > kTicksPerPhase) {
        if (_phase <= 3 && _score >= thresholdOf(_phase)) {
            celebrateStar(_phase);
        }
        _tick = 0;
        ++_phase;
        if (_phase > _phaseCount) {
            finishScoreCountingEffect();
            return;
        }
        // The count rests for half a second after the first star; phases 3 and 4 ask for no extra
        // delay.
        const float delay = _phase == 2 ? 0.5f : 0.0f;
        schedule(
            "count", [this](float) { onScheduleCount(); }, kCountInterval, kRepeatForever, delay);
        return;
    }

    // Phase p counts from the threshold below it up to its own threshold, or to the score when that
    // stops short; the last phase counts from the top threshold to the score.
    const std::int64_t from = _phase == 1 ? 0 : thresholdOf(_phase - 1);
    // Decides how far the star fills: to the top when the score reaches the threshold, otherwise
    // to half. With thresholds 1000, 2000 and 3000 and a score of 1500, star 1 fills completely,
    // while phase 2 counts from 1000 to 1500 and leaves star 2 at half.
    const bool full = _phase == 4 || _score >= thresholdOf(_phase);
    const std::int64_t to = _phase == 4 ? _score : std::min<std::int64_t>(_score, thresholdOf(_phase));
    // The last tick of a phase shows the exact end value; earlier ticks interpolate. Halfway from
    // 1000 to 1500 the label reads 1250 and the half-filling star stands at 0.25.
    std::int64_t value = to;
    if (_tick < kTicksPerPhase) {
        value = std::llround(static_cast<double>(from) +
                             static_cast<double>(to - from) * _tick / static_cast<double>(kTicksPerPhase));
    }
    if (_scoreLabel) {
        _scoreLabel->setString(std::to_string(value));
    }
    if (_phase <= 3) {
        if (GameUIProgressBar* star = getStar(_phase - 1)) {
            const float k = full ? 1.0f : 0.5f;
            // A phase with nothing to count (equal thresholds) is simply done.
            const double part =
                to != from ? static_cast<double>(value - from) / static_cast<double>(to - from) : 1.0;
            star->setProgress(std::clamp(k * static_cast<float>(part), 0.0f, 1.0f));
            // Pulses on every third tick, as restarting the 0.2 s zoom on each 0.03 s tick would
            // never let it play far.
            if (_tick % 3 == 0) {
                star->stopAnim();
                star->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.2f, 0.2f, AnimBody::PingPong, 0,
                                       AnimBody::Once);
            }
        }
    }
    if (_tick == 1) {
        playSound("win_popup_score");
    }
}

// Reached when the last phase closes or from a tap during the count. It writes the end state
// directly instead of relying on what the ticks have drawn, and _finished makes it run once.
void PopupGameWin::finishScoreCountingEffect() {
    if (_finished) {
        return;
    }
    _finished = true;
    _counting = false;
    unschedule("count");
    if (_scoreLabel) {
        _scoreLabel->setString(std::to_string(_score));
    }
    for (int k = 1; k <= 3; ++k) {
        GameUIProgressBar* star = getStar(k - 1);
        if (!star) {
            continue;
        }
        // Stars below the final phase are full, and the star of that phase is half full unless the
        // score equals its threshold. Later stars keep their progress of 0; with 4 phases all
        // three are full.
        if (k < _phaseCount) {
            star->setProgress(1);
        } else if (k == _phaseCount) {
            star->setProgress(_score == thresholdOf(k) ? 1.0f : 0.5f);
        }
    }
    // Equalling the old best is no record. A record delays the award card to 1.5 s, so the badge's
    // 1.2 s zoom can end before the card opens.
    const bool record = _score > _bestScore;
    if (record) {
        playBreakRecordEffect();
    }
    if (!_awards.empty()) {
        unschedule("award");
        scheduleOnce(
            "award", [this](float) { onSchedulePopupAward(); }, record ? 1.5f : 0.5f);
    }
}

void PopupGameWin::playBreakRecordEffect() {
    const float w = screenWidth();
    const Vec2 c = screenCentre();
    if (!_recordBadge) {
        RefPtr<AnimSprite> badge = AnimSprite::createWithSpriteFrameName("popup_win_record");
        if (badge) {
            badge->setPosition(c + Vec2(-0.3375f * w, 0.225f * w));
            badge->setRotation(-10);
            badge->setScale(artScale());
            addChild(badge, 6);
            _recordBadge = badge.get();
        }
    }
    if (_recordBadge) {
        _recordBadge->setVisible(true);
        AnimBody* body = _recordBadge->playAnim();
        body->zoom(AnimBody::KZoomAxisXY, 2.5f, 1, 1.2f, AnimBody::OutBounce, 0, AnimBody::Once);
        // Held at the end so that the badge is left fully opaque.
        body->fade(0, 1, 0.5f, AnimBody::Linear, 0, AnimBody::Hold);
    }
    if (RefPtr<ParticleSystem> petals = ParticleSystem::create("particle/win_flower_fall.plist")) {
        petals->setPosition(petals->getPositionX(), screenHeight());
        Utils::adaptParticleScale(petals);
        addChild(petals, 8);
    }
}

void PopupGameWin::onSchedulePopupAward() {
    unschedule("award");
    if (_awards.empty()) {
        return;
    }
    // This popup passes itself as the listener; the card's dismissal is what turns the buttons on
    // again.
    Node* card =
        g_awardOpener ? g_awardOpener(_scene, kAwardPopupZOrder, _awards, _awardsStored, this) : nullptr;
    if (!card) {
        // Never leave the player with dead buttons: without a card the awards stay as they were given.
        ELOG_WARN("award popup could not be opened; buttons given back");
        setButtonsLive(true);
    }
}

void PopupGameWin::onPopupEventDismiss(Node* layer) {
    // Other popups may report here too, so only the node found under the award tag counts. The
    // card must therefore be attached to the scene under kAwardPopupTag, or the buttons stay off.
    if (layer && _scene && layer == _scene->getChildByTag(kAwardPopupTag)) {
        setButtonsLive(true);
    }
}

void PopupGameWin::onPopupTouchBegan(Vec2 worldPoint) {
    if (_counting) {
        // The skipping tap is used up here: no button is marked as pressed and the base class
        // never sees it, so the same touch cannot also trigger a command.
        _pressedIndex = -1;
        finishScoreCountingEffect();
        playSound("button_click");
        return;
    }
    PopupLayer::onPopupTouchBegan(worldPoint);
}

void PopupGameWin::onExit() {
    // An award card still open must not call back into a popup that is gone.
    if (_scene) {
        if (auto* card = dynamic_cast<PopupLayer*>(_scene->getChildByTag(kAwardPopupTag))) {
            // The card may have been given another listener, which must be left in place.
            if (card->getListener() == this) {
                card->setListener(nullptr);
            }
        }
    }
    PopupLayer::onExit();
}
