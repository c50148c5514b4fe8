// GameScreen — score, the power meter and its bumpers, combos, bonus shots and the floating texts.
#include "game/GameScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimText.h"
#include "app/Utils.h"
#include "game/GameUILayer.h"
#include "game/LevelEnding.h"
#include "game/ScreenUnits.h"
#include "level/GameLevelProfile.h"
#include "playfield/Bumper.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/NextBubble.h"

#include <algorithm>
#include <cstdio>

namespace {

using screenunits::W;

} // namespace

// Stores an absolute score and leaves the target effect alone; updateScore is the path that reacts
// to reaching the target.
void GameScreen::setScore(int value, int mode) {
    _run.setScore(value);
    if (_uiLayer) {
        _uiLayer->setScore(value, mode);
    }
}

// Adds points through the run, which reports whether this addition reached the target. A delta of
// 0 still refreshes the HUD, which awardPowerLevel makes use of.
void GameScreen::updateScore(int delta) {
    const bool reachedNow = _run.addScore(delta);
    if (_uiLayer) {
        _uiLayer->setScore(_run.score(), idOf(getPlayingMode()));
    }
    if (reachedNow) {
        playLevelTargetCompleteEffect();
    }
}

void GameScreen::setPower(int value) {
    // The HUD reads the meter from the run.
    _run.setPower(value);
}

// The run takes the new level and its sequence first, because the meter check and the HUD step
// below depend on them.
void GameScreen::setPowerLevel(int level) {
    const auto seq = _profile->getPowerScaleSequence();
    _run.setPowerLevel(level, seq);
    if (!_run.hasPowerMeter()) {
        if (_uiLayer) {
            _uiLayer->setPowerStep(0);
        }
        return;
    }
    // The bar shows the first step at or after this level that the bumper field can still take.
    int step = 0;
    // A level outside the sequence leaves step at 0. If no entry validates, the last one tried
    // stays: with steps 1, 2, 3 and level 1, the loop tries 2, then 3, and shows 3 even when both
    // are refused.
    if (level >= 0 && level < static_cast<int>(seq.size())) {
        for (int i = level; i < static_cast<int>(seq.size()); ++i) {
            step = seq[i].second;
            if (_bumperGroup && _bumperGroup->validateBumperUpgrade(step)) {
                break;
            }
        }
    }
    if (_uiLayer) {
        _uiLayer->setPowerStep(step);
    }
}

// Carries out the step stored at this index and returns the bumper it placed or upgraded. Null
// means that nothing was given, and the caller then tries the next index.
Bumper* GameScreen::awardPowerLevel(int index) {
    const auto seq = _profile->getPowerScaleSequence();
    if (seq.empty()) {
        return nullptr;
    }
    if (index < 0 || index >= static_cast<int>(seq.size())) {
        updateScore(0);
        return nullptr;
    }
    if (!_bumperGroup) {
        return nullptr;
    }
    // Step 1 asks for a new bumper of level 1, step 2 raises a level 1 bumper to 2, and step 3
    // raises a level 2 bumper to 3. The -1 names no particular placeholder.
    switch (seq[index].second) {
    case 1:
        return _bumperGroup->setBumper(-1, 1, true);
    case 2:
        return _bumperGroup->upgradeBumper(-1, 1, 2);
    case 3:
        return _bumperGroup->upgradeBumper(-1, 2, 3);
    default:
        return nullptr;
    }
}

// A positive count is a hit: it adds one to the meter, or awards a bumper when the meter fills,
// and extends the combo. Zero or less is a miss: it costs the strongest bumper, the level, the
// meter and the combo.
void GameScreen::updatePowerOnBubbleEliminate(int count) {
    if (!_run.hasPowerMeter()) {
        return;
    }
    if (count > 0) {
        int p = _run.power() + 1;
        if (_run.hitFillsMeter()) {
            const int size = static_cast<int>(_profile->getPowerScaleSequence().size());
            Bumper* bumper = nullptr;
            int i = _run.powerLevel();
            // Levels that yield no bumper are skipped within the same hit. From level 1, if index
            // 1 gives null and index 2 gives a bumper, i ends at 3 and that becomes the new level.
            while (i < size) {
                bumper = awardPowerLevel(i);
                ++i;
                if (bumper) {
                    break;
                }
            }
            setPowerLevel(std::max(i, _run.powerLevel()));
            if (bumper && _uiLayer && _bumperGroup) {
                _uiLayer->playPowerLevelupEffect(_bumperGroup->getBumperPlaceHolderIdx(bumper), bumper, -1);
            }
            p = 0;
        }
        setPower(p);
        const int combo = _run.addCombo();
        // The first hit of a run shows no text. The zero position is a filler, since positive
        // combos use a fixed place on screen.
        if (combo > 1) {
            playPowerComboEffect(combo, engine::Vec2(0, 0));
        }
        return;
    }
    Bumper* lost = _bumperGroup ? _bumperGroup->getRandomStrongestBumper() : nullptr;
    int index = lost ? _bumperGroup->getBumperPlaceHolderIdx(lost) : -1;
    engine::Vec2 lostPos;
    if (lost && index >= 0) {
        // The position is copied and the loss effect started before setBumper changes the slot.
        // After that, lost is merely tested for null, so the bumper itself is not touched again.
        lostPos = lost->getPosition();
        if (_uiLayer) {
            _uiLayer->playPowerLossEffect(lost);
        }
        _bumperGroup->setBumper(index, 0, false);
    } else {
        // A bumper without a placeholder counts as no loss, which also suppresses the failure text
        // below.
        lost = nullptr;
    }
    setPowerLevel(0);
    setPower(0);
    if (lost) {
        playPowerComboEffect(-1, lostPos + engine::Vec2(0, -10));
    }
    _run.breakCombo();
}

void GameScreen::playPowerComboEffect(int combo, engine::Vec2 position) {
    const float w = W();
    const float h = Utils::getScreenBounds().size.height;
    // The combo count goes to a fixed spot: on a screen 320 wide that is x = 160 + 50 = 210, and
    // 60 below the top. The failure text uses the caller's position instead.
    if (combo >= 1) {
        char text[32];
        std::snprintf(text, sizeof text, "%d连击！", combo);
        playScreenTextEffect(text, 1, 0, Utils::getAdaptFontScale(0.9f),
                             engine::Vec2(w / 2 + 0.15625f * w, h - 0.1875f * w));
    } else {
        playScreenTextEffect("连击失败", 0, 0, Utils::getAdaptFontScale(0.9f), position);
    }
}

// Timer callback started by the SettleAward status every 0.25 seconds. One tick fires one leftover
// bubble, scores it and takes it off the stock, until the stock is empty and the timer stops
// itself.
void GameScreen::onScheduleAwardShoot() {
    const float w = W();
    if (hasRemainShootBubble() && _cannon) {
        int colour = Utils::randomIntInRange(1, 7);
        float angle = _cannon->getBarrelAngle() + Utils::randomFloatInRange(-10, 10);
        engine::Vec2 dir = Utils::angleToDir(angle);
        // The bubble starts a little ahead of the cannon, within 10 degrees of the barrel's angle,
        // at a speed between 405 and 540.
        createBounceBubble(colour, _cannon->getPosition() + dir * (0.1875f * w),
                           dir * (270 * Utils::randomFloatInRange(1.5f, 2)), 0.8f, 1);
        _cannon->playShootBubbleEffect();
        const int points = _run.fireAwardShot();
        updateScore(points);
        // The score text grows with the shot count and stops growing at 15. A count of 6 gives t =
        // 0.4 and a base scale of 0.7 + 0.5 * 0.4 = 0.9.
        float t = std::clamp(static_cast<float>(_run.awardShotCount()) / 15.0f, 0.0f, 1.0f);
        playScoringTextEffect(1, points, Utils::getAdaptFontScale(0.7f + (1.2f - 0.7f) * t),
                              _cannon->getPosition() + engine::Vec2(0, 0.25f * w));
    }
    // Runs even without a cannon, so the stock still drains and the timer can end.
    _profile->advanceShootBubble();
    if (_nextBubble) {
        _nextBubble->setBubbleCount(std::max(0, _profile->getRemainBubbleCount()));
    }
    if (!hasRemainShootBubble()) {
        unschedule("awardShoot");
        if (_nextBubble) {
            _nextBubble->clearAll();
        }
    }
}

void GameScreen::playScoringTextEffect(int style, int value, float scale, engine::Vec2 position) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    auto text = AnimText::create(buf, "font_medium_yellow.fnt");
    if (!text) {
        return;
    }
    const float w = W();
    text->setScale(scale);
    text->setAnchorPoint({0.5f, 0});
    text->setPosition(position);
    addChild(text.get(), 100);
    AnimBody* body = text->playAnim();
    // Style 0 waits, then rises and fades until 1.0 second, just before its removal at 1.1. The
    // other style starts at once, rises twice as far and is gone by 0.6.
    if (style == 0) {
        body->move(position, position + engine::Vec2(0, 0.046875f * w), 0.5f, AnimBody::Linear, {},
                   AnimBody::Hold);
        body->setDelay(AnimBody::KChannelMove, 0.5f);
        body->fade(1, 0, 0.3f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
        body->setDelay(AnimBody::KChannelFade, 0.7f);
        text->destroyAfterDelay(1.1f);
    } else {
        body->move(position, position + engine::Vec2(0, 0.09375f * w), 0.5f, AnimBody::Linear, {},
                   AnimBody::Hold);
        // Starting at 2 delays the visible fade: the value does not drop below 1 until 0.25
        // seconds have passed.
        body->fade(2, 0, 0.5f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
        text->destroyAfterDelay(0.6f);
    }
}

void GameScreen::playScreenTextEffect(const std::string& str, int style, float hold, float scale,
                                      engine::Vec2 position) {
    auto text = AnimText::create(str, "font_large_effect.fnt");
    if (!text) {
        return;
    }
    const float w = W();
    text->setScale(scale);
    text->setAnchorPoint({0.5f, 0.5f});
    // Said where it happened (a bumper pig by the wall), the text still keeps all its letters on screen.
    const float half = text->getContentSize().width * scale / 2;
    // Text wider than the screen is left where it is, because the clamp's lower bound would then
    // exceed its upper one. With w = 320 and half = 40, x is kept between 40 and 280.
    if (2 * half < w) {
        position.x = std::clamp(position.x, half, w - half);
    }
    text->setPosition(position);
    addChild(text.get(), 100, KGameTagScreenCaption);
    if (_ending) {
        _ending->makeRoomFor(*text);
    }
    const engine::Vec2 risen = position + engine::Vec2(0, 0.046875f * w);
    if (style == 0) {
        AnimBody* body = text->playAnim();
        body->move(position, risen, 0.4f, AnimBody::Linear, {}, AnimBody::Hold);
        body->fade(1, 0, 0.4f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
        // The exit starts after 1 second and takes 0.4, so it is over before the removal at 1.5.
        body->setDelay(-1, 1);
        text->destroyAfterDelay(1.5f);
    } else if (style == 1) {
        text->playAnim()->zoom(AnimBody::KZoomAxisXY, 0.5f, 1, 0.5f, AnimBody::OutElastic, 0, AnimBody::Hold);
        // The exit has a body of its own, so the hold delays the rise and fade without delaying
        // the opening zoom.
        if (AnimBody* leave = text->attachAnim()) {
            leave->move(position, risen, 0.4f, AnimBody::Linear, {}, AnimBody::Hold);
            leave->fade(1, 0, 0.4f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
            leave->setDelay(-1, hold);
        }
        text->destroyAfterDelay(hold + 1);
    }
}
