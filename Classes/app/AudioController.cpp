// AudioController — sound names to asset paths, and the settings gate in front of the engine's audio.
#include "app/AudioController.h"

#include "data/GameData.h"
#include "engine/platform/AudioEngine.h"

namespace {
// Turns a sound's short name into an asset path and hands it to the engine's audio, reading the
// player's settings from GameData afresh each time an effect or a track is about to start. Callers
// come in through instace(), and the one reference below is the only state kept here. Stopping,
// resuming, loading and unloading go straight to the engine without a look at the settings.
engine::RefPtr<AudioController> gInstance;
} // namespace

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
    unsigned int id = audio()->playEffect(getSoundPath(name), false);
    // Id 0 is taken to mean that no effect started, which leaves nothing to resume.
    if (id != 0) {
        audio()->resumeEffect(id);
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
