// AudioEngine — SDL_mixer's music stream for the background track and its channels for effects; decoded
// sounds are cached by asset name until unloaded or the engine ends.
#include "engine/platform/AudioEngine.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unordered_map>

namespace engine {

namespace {

// Enough channels that a burst of pops and a firework do not cut each other off.
constexpr int kEffectChannels = 32;

std::unique_ptr<AudioEngine>& instanceSlot() {
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}

} // namespace

struct AudioEngine::Impl {
    bool sdlAudio = false;
    bool open = false;
    bool mixInit = false;
    std::unordered_map<std::string, Mix_Music*> music;
    std::unordered_map<std::string, Mix_Chunk*> chunks;

    void start() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ELOG_WARN("AudioEngine: no audio (%s); sounds are silent", SDL_GetError());
            return;
        }
        sdlAudio = true;
        // Missing decoders only limit which files load; WAV always works.
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        mixInit = true;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            ELOG_WARN("AudioEngine: cannot open the audio device (%s); sounds are silent", Mix_GetError());
            return;
        }
        open = true;
        Mix_AllocateChannels(kEffectChannels);
        // The mixer stamps a paused channel with the tick count and reads a zero stamp as "not paused", so
        // a pause in the first millisecond after start-up would not hold. Start-up waits that millisecond
        // out.
        while (SDL_GetTicks() == 0) {
            SDL_Delay(1);
        }
    }

    void shutdown() {
        if (open) {
            Mix_HaltMusic();
            Mix_HaltChannel(-1);
        }
        for (auto& [path, m] : music) {
            Mix_FreeMusic(m);
        }
        music.clear();
        for (auto& [path, c] : chunks) {
            Mix_FreeChunk(c);
        }
        chunks.clear();
        if (open) {
            Mix_CloseAudio();
            open = false;
        }
        if (mixInit) {
            Mix_Quit();
            mixInit = false;
        }
        if (sdlAudio) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sdlAudio = false;
        }
    }

    // Full path of an asset name, "" (logged) when it cannot be one.
    static std::string resolve(const std::string& path) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        if (full.empty()) {
            ELOG_ERROR("AudioEngine: refused sound name %s", path.c_str());
        }
        return full;
    }

    Mix_Music* musicFor(const std::string& path) {
        if (!open) {
            return nullptr;
        }
        if (auto it = music.find(path); it != music.end()) {
            return it->second;
        }
        std::string full = resolve(path);
        if (full.empty()) {
            return nullptr;
        }
        Mix_Music* m = Mix_LoadMUS(full.c_str());
        if (!m) {
            ELOG_ERROR("AudioEngine: cannot load music %s: %s", full.c_str(), Mix_GetError());
            return nullptr;
        }
        music[path] = m;
        return m;
    }

    Mix_Chunk* chunkFor(const std::string& path) {
        if (!open) {
            return nullptr;
        }
        if (auto it = chunks.find(path); it != chunks.end()) {
            return it->second;
        }
        std::string full = resolve(path);
        if (full.empty()) {
            return nullptr;
        }
        SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
        if (!rw) {
            ELOG_ERROR("AudioEngine: cannot load effect %s: %s", full.c_str(), SDL_GetError());
            return nullptr;
        }
        // The stream is closed here rather than by SDL_mixer, whose 2.6 loader leaks it on some bad files.
        Mix_Chunk* c = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
        if (!c) {
            ELOG_ERROR("AudioEngine: cannot load effect %s: %s", full.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks[path] = c;
        return c;
    }

    // Channel of an effect id, -1 when the id names none.
    int channelOf(unsigned int id) const {
        if (!open || id == 0 || id > static_cast<unsigned int>(Mix_AllocateChannels(-1))) {
            return -1;
        }
        return static_cast<int>(id) - 1;
    }
};

AudioEngine::AudioEngine() : _impl(std::make_unique<Impl>()) {
    _impl->start();
}

AudioEngine::~AudioEngine() {
    _impl->shutdown();
}

AudioEngine* AudioEngine::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new AudioEngine());
    }
    return slot.get();
}

void AudioEngine::end() {
    instanceSlot().reset();
}

bool AudioEngine::isDeviceOpen() const {
    return _impl->open;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    _impl->musicFor(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (!_impl->open) {
        return;
    }
    // Halting first also ends any fade, which SDL_mixer would otherwise let finish before the new track.
    Mix_HaltMusic();
    Mix_Music* m = _impl->musicFor(path);
    if (!m) {
        return;
    }
    // SDL_mixer counts plays: -1 repeats for ever, 1 plays once.
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        ELOG_ERROR("AudioEngine: cannot play music %s: %s", path.c_str(), Mix_GetError());
    }
}

void AudioEngine::stopBackgroundMusic() {
    if (_impl->open) {
        Mix_HaltMusic();
    }
}

void AudioEngine::pauseBackgroundMusic() {
    if (_impl->open) {
        Mix_PauseMusic();
    }
}

void AudioEngine::resumeBackgroundMusic() {
    if (_impl->open) {
        Mix_ResumeMusic();
    }
}

bool AudioEngine::isBackgroundMusicPlaying() {
    // Mix_PlayingMusic stays true while paused, so the pause flag is asked as well.
    return _impl->open && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void AudioEngine::preloadEffect(const std::string& path) {
    _impl->chunkFor(path);
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* c = _impl->chunkFor(path);
    if (!c) {
        return 0;
    }
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy (a big burst, or headless runs outpacing real time): the effect is dropped.
        ELOG_DEBUG("AudioEngine: no free channel for %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    return static_cast<unsigned int>(channel) + 1;
}

void AudioEngine::stopEffect(unsigned int id) {
    if (int ch = _impl->channelOf(id); ch >= 0) {
        Mix_HaltChannel(ch);
    }
}

void AudioEngine::pauseEffect(unsigned int id) {
    if (int ch = _impl->channelOf(id); ch >= 0) {
        Mix_Pause(ch);
    }
}

void AudioEngine::resumeEffect(unsigned int id) {
    if (int ch = _impl->channelOf(id); ch >= 0) {
        Mix_Resume(ch);
    }
}

void AudioEngine::pauseAllEffects() {
    if (_impl->open) {
        Mix_Pause(-1);
    }
}

void AudioEngine::resumeAllEffects() {
    if (_impl->open) {
        Mix_Resume(-1);
    }
}

void AudioEngine::stopAllEffects() {
    if (_impl->open) {
        Mix_HaltChannel(-1);
    }
}

void AudioEngine::unloadEffect(const std::string& path) {
    auto it = _impl->chunks.find(path);
    if (it == _impl->chunks.end()) {
        return;
    }
    // A channel still mixing the sound would read freed memory: stop every one that holds it first.
    const int channels = Mix_AllocateChannels(-1);
    for (int ch = 0; ch < channels; ++ch) {
        if (Mix_GetChunk(ch) == it->second) {
            Mix_HaltChannel(ch);
        }
    }
    Mix_FreeChunk(it->second);
    _impl->chunks.erase(it);
}

} // namespace engine
