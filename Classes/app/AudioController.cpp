// AudioController — sound names to asset paths, the game's mix, and the settings gate in front of the
// engine's audio.
#include "app/AudioController.h"

#include "data/GameData.h"
#include "engine/platform/AudioEngine.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {
engine::RefPtr<AudioController> gInstance;

// The music sits under the effects: every tune is mastered to the same loudness (-16 LUFS), and played
// 10 dB down it is about -26 LUFS in the mix, under the effects' -16 to -23.
constexpr float kMusicDb = -10.f;

// Each effect's level, in dB, from its measured loudness (the loudest 400 ms, which the sound test
// prints) and its part in the game: what comes by the dozen (hits, buckets, score ticks) sits lowest,
// the moments of a level (bombs, thunder, stars) highest. The names without a digit cover "pig_%d".
struct EffectLevel {
    const char* name;
    float db;
};
constexpr EffectLevel kEffectLevels[] = {
    {"button_click", -4.f},
    {"start_game", -9.f},
    {"bubble_attach", -6.5f},
    {"bubble_pop", -6.f},
    {"bubble_drop_bucket", -13.f},
    {"bubble_curse_burst", -8.5f},
    {"bubble_thunder_burst", -4.f},
    {"bubble_remove_shield", -11.5f},
    {"bubble_power_clear_start", -9.f},
    {"bubble_power_clear_zap_01", -12.f},
    {"bubble_power_clear_zap_02", -9.f},
    {"bomb_explode", -4.5f},
    {"cannon_shoot_1", -7.5f},
    {"drum_tap", -9.f},
    {"level_complete_bubble_fall", -10.5f},
    {"level_complete_firework", -4.5f},
    {"pig_fall", -11.f},
    {"pig_", -10.5f},
    {"win_popup_score", -10.5f},
    {"win_popup_star1", -8.f},
    {"win_popup_star2", -7.5f},
    {"win_popup_star3", -8.5f},
    {"purchase_success", -11.f},
};

float fromDb(float db) {
    return std::pow(10.f, db / 20.f);
}
} // namespace

float AudioController::getEffectGain(const std::string& name) {
    for (const EffectLevel& level : kEffectLevels) {
        const std::size_t n = std::strlen(level.name);
        const bool numbered = level.name[n - 1] == '_';
        if (numbered ? name.compare(0, n, level.name) == 0 && name.size() > n &&
                           std::isdigit(static_cast<unsigned char>(name[n]))
                     : name == level.name) {
            return fromDb(level.db);
        }
    }
    return fromDb(-9.f);
}

float AudioController::getMusicGain() {
    return fromDb(kMusicDb);
}

float AudioController::getVolumeGain(int percent) {
    // 3 dB a step of 10 %: each step sounds about as big as the last, and 10 % is still heard.
    return percent <= 0 ? 0.f : fromDb(-3.f * (100.f - static_cast<float>(std::min(percent, 100))) / 10.f);
}

void AudioController::applyVolumes() {
    const GameData* data = GameData::instance();
    const float music = getMusicGain() * getVolumeGain(data->getSettingMusicVolume());
    const float effects = getVolumeGain(data->getSettingSfxVolume());
    // Asked before every sound, so a changed setting is heard at once; the engine is told only of changes.
    if (audio()->getMusicVolume() != music) {
        audio()->setMusicVolume(music);
    }
    if (audio()->getEffectsVolume() != effects) {
        audio()->setEffectsVolume(effects);
    }
}

void AudioController::stepVolumes(int direction) {
    GameData* data = GameData::instance();
    data->setSettingMusicVolume(data->getSettingMusicVolume() + 10 * direction);
    data->setSettingSfxVolume(data->getSettingSfxVolume() + 10 * direction);
    applyVolumes();
}

void AudioController::toggleMute() {
    const GameData* data = GameData::instance();
    setAllSound(!(data->getSettingMusic() || data->getSettingSfx()));
}

void AudioController::setAllSound(bool on) {
    GameData::instance()->setMusic(on);
    if (!on) {
        // Off means silent now, not from the next screen on.
        stopBgMusic();
    } else if (engine::Director::getInstance()->isAnimating()) {
        // Back on in the foreground: the track the switch paused goes on (in the background it waits
        // for the return to the front).
        resumeBgMusic();
    }
}

float AudioController::getCrowdGain(int alreadyPlaying) {
    // A burst of the same sound (a cascade's hits and buckets) grows in loudness as the square root of its
    // count instead of its count: from the third at once each new one is a little quieter.
    return alreadyPlaying < 2 ? 1.f : std::sqrt(2.f / static_cast<float>(alreadyPlaying + 1));
}

AudioController* AudioController::instace() {
    if (!gInstance) {
        engine::RefPtr<AudioController> controller(new AudioController());
        // A failed init leaves gInstance empty, so callers must expect null and the next call
        // tries again.
        if (!controller->init()) {
            return nullptr;
        }
        gInstance = controller;
    }
    return gInstance.get();
}

void AudioController::resetForTesting() {
    gInstance.reset();
}

bool AudioController::init() {
    return engine::AudioEngine::getInstance() != nullptr;
}

engine::AudioEngine* AudioController::audio() {
    // Not cached: after end() the engine opens anew only if a sound is asked for again.
    return engine::AudioEngine::getInstance();
}

std::string AudioController::getSoundPath(const std::string& name) {
    return "music/" + name + ".mp3";
}

void AudioController::playSfx(const std::string& name) {
    if (!GameData::instance()->getSettingSfx()) {
        return;
    }
    // Four or more steps a frame would start a cascade's hits and buckets four times as densely: the
    // limiter keeps that from clipping, but it would still hammer. Nothing of the game waits on a sound.
    const engine::Director* director = engine::Director::getInstance();
    const double now = director->getShownTime();
    if (auto last = _lastStart.find(name); director->getStepsPerFrame() > 1 && last != _lastStart.end() &&
                                           now - last->second < kHurriedSoundGap) {
        return;
    }
    _lastStart[name] = now;
    applyVolumes();
    int playing = 0;
    for (const Voice& v : _voices) {
        if (v.name == name && audio()->isEffectPlaying(v.id)) {
            ++playing;
        }
    }
    unsigned int id =
        audio()->playEffect(getSoundPath(name), false, getEffectGain(name) * getCrowdGain(playing));
    if (id != 0) {
        audio()->resumeEffect(id);
        // One entry a channel: the newest sound on it.
        if (id > _voices.size()) {
            _voices.resize(id);
        }
        _voices[id - 1] = Voice{name, id};
    }
}

void AudioController::playBgMusic(const std::string& name, bool loop) {
    if (!GameData::instance()->getSettingMusic()) {
        return;
    }
    if (audio()->isBackgroundMusicPlaying()) {
        audio()->stopBackgroundMusic();
    }
    std::string path = getSoundPath(name);
    applyVolumes();
    audio()->preloadBackgroundMusic(path);
    audio()->playBackgroundMusic(path, loop);
}

void AudioController::stopBgMusic() {
    // Pausing instead of stopping is what lets resumeBgMusic continue the same track.
    audio()->pauseBackgroundMusic();
}

void AudioController::resumeBgMusic() {
    audio()->resumeBackgroundMusic();
}

void AudioController::prereloadSfx(const std::string& name) {
    audio()->preloadEffect(getSoundPath(name));
}

void AudioController::unloadSfx(const std::string& name) {
    audio()->unloadEffect(getSoundPath(name));
}

void AudioController::prereloadBackGroundMusic(const std::string& name) {
    audio()->preloadBackgroundMusic(getSoundPath(name));
}

void AudioController::end() {
    engine::AudioEngine::end();
}
