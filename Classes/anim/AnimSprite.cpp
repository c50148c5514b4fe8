/*
 * Builds atlas sprites and flips them through numbered frames while their animation bodies run.
 * Both play functions store their timing and go through restartSequence, which shows the first
 * frame and schedules the per-frame update. That update drives bodies and frames together and
 * unschedules itself once neither has work left. A negative _frameTimer means no sequence is
 * playing. The sequence name and frame count must be set before a play call.
 */
#include "anim/AnimSprite.h"

#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

RefPtr<AnimSprite> AnimSprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

RefPtr<AnimSprite> AnimSprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    RefPtr<AnimSprite> sprite(new AnimSprite());
    if (!sprite->initWithSpriteFrame(frame)) {
        return nullptr;
    }
    return sprite;
}

void AnimSprite::setupSpriteSequence(const std::string& prefix, int frameCount) {
    _sequenceName = prefix;
    _frameCount = frameCount;
}

void AnimSprite::playSequence(float interval, bool loop) {
    _interval = interval;
    // An empty list is what makes update use the single interval.
    _intervals.clear();
    _loop = loop;
    restartSequence();
}

void AnimSprite::playSequenceWithVariantInterval(const std::vector<float>& intervals, bool loop) {
    _interval = 0;
    _intervals = intervals;
    _loop = loop;
    restartSequence();
}

void AnimSprite::restartSequence() {
    _curFrame = 0;
    if (_frameCount <= 0) {
        // Nothing to show: a sequence without frames never plays.
        _frameTimer = -1;
        return;
    }
    _frameTimer = 0;
    showSequenceFrame();
    scheduleUpdate();
}

void AnimSprite::showSequenceFrame() {
    char suffix[16];
    // _curFrame counts from 0 and names from 1: index 0 gives "_01", index 99 gives "_100".
    std::snprintf(suffix, sizeof suffix, "_%.2d", _curFrame + 1);
    // A missing frame shows nothing, silently: sequences are checked when the art is built.
    setDisplayFrame(SpriteFrameCache::getInstance()->spriteFrameByName(_sequenceName + suffix));
}

void AnimSprite::update(float dt) {
    const bool animating = _anims.step(dt);

    if (_frameTimer >= 0) {
        _frameTimer += dt;
        float frameTime = _interval;
        if (!_intervals.empty()) {
            // A list shorter than the sequence keeps its last time for the remaining frames.
            frameTime =
                _intervals[std::min<std::size_t>(static_cast<std::size_t>(_curFrame), _intervals.size() - 1)];
        }
        // One call advances at most one frame and drops the leftover time: with 0.1 per frame, a
        // dt of 0.25 moves one frame and restarts the timer at 0.
        if (_frameTimer >= frameTime) {
            const int shown = _curFrame;
            _frameTimer = 0;
            ++_curFrame;
            if (_curFrame >= _frameCount) {
                if (_loop) {
                    _curFrame = 0;
                } else {
                    // Pulled back so that getCurFrame stays a valid index on the last frame.
                    _curFrame = _frameCount - 1;
                    _frameTimer = -1;
                }
            }
            if (_curFrame != shown) {
                showSequenceFrame();
            }
        }
    }

    // Bodies and frames share this update, so both must be finished.
    if (!animating && _frameTimer < 0) {
        unscheduleUpdate();
    }
}
