// AudioEngine — SDL_mixer's music stream for the background track and its channels for effects; decoded
// sounds are cached by asset name until unloaded or the engine ends. On SDL's dummy driver (headless
// runs, tests) nobody hears anything, so nothing is decoded or mixed: a silent mixer keeps the same state.
//
// The device is opened in 32-bit float: SDL adds the sounds up without clamping, and the limiter, run
// after the mix, brings the sum under the ceiling before anything is converted for the speaker.
//
// Decoded effects are held as 16-bit samples (what their files were made from), mono when every channel
// is the same: a quarter of the float stereo chunk SDL_mixer would hold. SDL_mixer still plays them on its
// channels (volumes, pauses, loops and halts as before): it plays a stand-in of the effect's length over
// silence, and an effect registered on the channel writes the samples into the mix's buffer, converted to
// float as SDL converts 16-bit samples. A decoder that gives whole 16-bit values mixes the same to the
// bit (mpg123 and WAV here); one that gives finer floats differs by at most half a 16-bit step a
// sample, under -96 dBFS.
//
// Lockstep (recording the mix): after each buffer the audio thread parks until the game's clock has passed
// the mix. SDL holds the device lock while the audio thread is inside the mix, so in lockstep every mixer
// call of the game is handed to the parked audio thread and run there, between two buffers.
#include "engine/platform/AudioEngine.h"

#include "engine/base/Log.h"
#include "engine/platform/AudioBackendLog.h"
#include "engine/platform/AudioLimiter.h"
#include "engine/resources/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace engine {

namespace {

// Enough channels that a burst of pops and a firework do not cut each other off.
constexpr int kEffectChannels = 32;
constexpr int kRate = 44100;
// The longest effect held in 16 bits; a longer one stays in the mixer's own float chunk. Its stand-ins
// play over one shared silence of this length, memory the system hands out as zero pages that are only
// read, never written, so it costs next to nothing.
constexpr int kHeldSeconds = 4;

std::unique_ptr<AudioEngine>& instanceSlot() {
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}

bool& lockstepWanted() {
    static bool on = false;
    return on;
}

int mixerVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
}

// The hand-over between the game's thread and the parked audio thread (see the top of the file).
struct Lockstep {
    std::mutex m;
    std::condition_variable cv;
    bool active = false; // the audio thread parks after each buffer
    bool parked = false;
    bool stop = false;
    long long mixed = 0; // frames mixed since the device opened
    long long game = 0;  // frames of the game's clock since its first step with the device open
    double clockStart = -1;
    std::function<void()>* job = nullptr;
    bool jobDone = false;
};

// The mixer's state without the sound: which track plays or is paused, which channel holds which looping
// effect. A one-shot effect is over as soon as it starts, so its channel is free again at once; a track
// never ends by itself.
struct SilentMixer {
    struct Channel {
        std::string path;
        bool paused = false;
    };
    std::unordered_set<std::string> found; // sound names whose file exists
    bool musicPlaying = false, musicPaused = false;
    std::array<std::optional<Channel>, kEffectChannels> channels;

    // Effect id of the first channel not held by a looping effect, 0 when every one is.
    unsigned int play(const std::string& path, bool loop) {
        for (std::size_t ch = 0; ch < channels.size(); ++ch) {
            if (!channels[ch]) {
                if (loop) {
                    channels[ch] = Channel{path};
                }
                return static_cast<unsigned int>(ch) + 1;
            }
        }
        return 0;
    }
    std::optional<Channel>* channel(unsigned int id) {
        return id == 0 || id > channels.size() ? nullptr : &channels[id - 1];
    }
};

// A decoded effect: SDL_mixer's float chunk, or its samples held in 16 bits and played through `stand`.
struct Effect {
    Mix_Chunk* chunk = nullptr; // the float chunk, when the samples are not held in 16 bits
    Mix_Chunk stand{};          // what the channel plays for a held effect: silence of its length
    std::vector<std::int16_t> samples;
    int channels = 0; // samples a frame in `samples`: 1, or the device's count
    std::size_t frames = 0;

    Mix_Chunk* played() { return chunk ? chunk : &stand; }
    std::size_t bytes() const { return chunk ? chunk->alen : samples.size() * sizeof(std::int16_t); }
};

// What a channel plays of a held effect, and how far it has got (only the audio thread moves it, while
// the channel plays; the game's thread sets it while the channel is free).
struct Voice {
    const Effect* effect = nullptr;
    std::size_t frame = 0;
};

} // namespace

struct AudioEngine::Impl {
    bool sdlAudio = false;
    bool open = false;
    bool mixInit = false;
    bool silent = false;
    SilentMixer quiet;
    std::unordered_map<std::string, Mix_Music*> music;
    std::unordered_map<std::string, std::unique_ptr<Effect>> effects;
    std::array<Voice, kEffectChannels> voices;
    void* silence = nullptr; // stand-ins' samples (see kHeldSeconds); null when effects stay float
    std::size_t silenceBytes = 0;
    float musicGain = 1.f, effectsGain = 1.f;
    int channels = 2;
    std::unique_ptr<AudioLimiter> limiter;
    // What the audio thread reads of the two above: the mix runs before they are known.
    std::atomic<AudioLimiter*> liveLimiter{nullptr};
    std::atomic<int> liveChannels{2};
    Lockstep ls;

    // The channel effect of a held effect: its next frames over the stand-in's silence.
    static void SDLCALL writeHeld(int channel, void* stream, int len, void* udata) {
        auto* self = static_cast<Impl*>(udata);
        Voice& v = self->voices[static_cast<std::size_t>(channel)];
        // Only over its own stand-in: a float chunk on the channel is mixed as it is.
        if (!v.effect || Mix_GetChunk(channel) != &v.effect->stand) {
            return;
        }
        const Effect& e = *v.effect;
        const auto out = static_cast<float*>(stream);
        const auto width = static_cast<std::size_t>(self->liveChannels.load());
        const std::size_t frames = static_cast<std::size_t>(len) / (sizeof(float) * width);
        // As SDL turns 16-bit samples into float: a power of two, so every value is exact.
        constexpr float kScale = 1.0f / 32768.0f;
        for (std::size_t i = 0; i < frames && v.frame + i < e.frames; ++i) {
            const std::int16_t* at = &e.samples[(v.frame + i) * static_cast<std::size_t>(e.channels)];
            for (std::size_t c = 0; c < width; ++c) {
                out[i * width + c] = static_cast<float>(e.channels == 1 ? at[0] : at[c]) * kScale;
            }
        }
        // SDL_mixer hands the channel its chunk in pieces that never cross the end, and a loop starts
        // again from the first frame.
        v.frame += frames;
        if (v.frame >= e.frames) {
            v.frame = 0;
        }
    }

    // Keeps the samples of a float chunk in 16 bits, rounded to the nearest step; false when it is too
    // long to be held (see kHeldSeconds).
    bool hold(Mix_Chunk* c, Effect& e) const {
        if (!silence || c->alen > silenceBytes) {
            return false;
        }
        const auto* f = reinterpret_cast<const float*>(c->abuf);
        const auto width = static_cast<std::size_t>(channels);
        const std::size_t frames = c->alen / (sizeof(float) * width);
        bool mono = true;
        for (std::size_t i = 0; i < frames * width; ++i) {
            mono = mono && f[i] == f[i - i % width];
        }
        e.channels = mono ? 1 : channels;
        e.frames = frames;
        e.samples.resize(frames * static_cast<std::size_t>(e.channels));
        for (std::size_t i = 0; i < frames; ++i) {
            for (int ch = 0; ch < e.channels; ++ch) {
                const float v = f[i * width + static_cast<std::size_t>(ch)] * 32768.0f;
                e.samples[i * static_cast<std::size_t>(e.channels) + static_cast<std::size_t>(ch)] =
                    static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f));
            }
        }
        e.stand.allocated = 0;
        e.stand.abuf = static_cast<Uint8*>(silence);
        e.stand.alen = static_cast<Uint32>(frames * width * sizeof(float));
        e.stand.volume = MIX_MAX_VOLUME;
        return true;
    }

    // Starts an effect on a free channel; the channel, or -1 when every one is busy.
    int play(Effect& e, int loops) {
        if (e.chunk) {
            return Mix_PlayChannel(-1, e.chunk, loops);
        }
        const int ch = Mix_GroupAvailable(-1);
        if (ch < 0) {
            Mix_SetError("No free channels available");
            return -1;
        }
        // The channel is free, so the audio thread does not read its voice now. A channel's effects go
        // when its sound ends or is halted; one left by a start that failed goes first.
        voices[static_cast<std::size_t>(ch)] = Voice{&e, 0};
        Mix_UnregisterEffect(ch, &Impl::writeHeld);
        if (Mix_RegisterEffect(ch, &Impl::writeHeld, nullptr, this) == 0) {
            return -1;
        }
        return Mix_PlayChannel(ch, &e.stand, loops);
    }

    static void SDLCALL postMix(void* udata, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(udata);
        const auto frames =
            static_cast<std::size_t>(len) / (sizeof(float) * static_cast<std::size_t>(self->liveChannels));
        if (AudioLimiter* limiter = self->liveLimiter) {
            limiter->process(reinterpret_cast<float*>(stream), frames);
        }
        Lockstep& ls = self->ls;
        std::unique_lock<std::mutex> lk(ls.m);
        if (!ls.active) {
            return;
        }
        ls.mixed += static_cast<long long>(frames);
        ls.parked = true;
        ls.cv.notify_all();
        while (!ls.stop && ls.game <= ls.mixed) {
            if (ls.job != nullptr && !ls.jobDone) {
                std::function<void()>* job = ls.job;
                lk.unlock();
                (*job)();
                lk.lock();
                ls.jobDone = true;
                ls.cv.notify_all();
            } else {
                ls.cv.wait(lk);
            }
        }
        ls.parked = false;
    }

    // Runs a mixer call: at once, or in lockstep on the parked audio thread.
    template <class F> auto call(F&& f) -> decltype(f()) {
        if (!ls.active) {
            return f();
        }
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            std::function<void()> job = [&] { f(); };
            runParked(job);
        } else {
            R result{};
            std::function<void()> job = [&] { result = f(); };
            runParked(job);
            return result;
        }
    }

    void runParked(std::function<void()>& job) {
        std::unique_lock<std::mutex> lk(ls.m);
        if (!ls.cv.wait_for(lk, std::chrono::seconds(10), [&] { return ls.stop || ls.parked; })) {
            // The audio thread never came round (a device that does not call back): mix freely.
            ELOG_WARN("AudioEngine: the mix does not follow the game's clock; recording it freely");
            ls.stop = true;
            ls.cv.notify_all();
        }
        if (ls.stop) {
            lk.unlock();
            job();
            return;
        }
        ls.job = &job;
        ls.jobDone = false;
        ls.cv.notify_all();
        ls.cv.wait(lk, [&] { return ls.jobDone; });
        ls.job = nullptr;
    }

    void advanceClock(double seconds) {
        std::unique_lock<std::mutex> lk(ls.m);
        if (!ls.active || ls.stop) {
            return;
        }
        if (ls.clockStart < 0) {
            ls.clockStart = seconds;
        }
        ls.game = std::llround((seconds - ls.clockStart) * kRate);
        ls.cv.notify_all();
        ls.cv.wait(lk, [&] { return ls.stop || (ls.parked && ls.mixed >= ls.game); });
    }

    void start() {
        // With no sound card ALSA would print a screenful of its own on the terminal.
        routeAudioBackendMessages();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ELOG_WARN("AudioEngine: no audio (%s); sounds are silent", SDL_GetError());
            return;
        }
        sdlAudio = true;
        if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::strcmp(driver, "dummy") == 0) {
            // The dummy driver would mix at real-time pace on a thread of its own for nobody.
            silent = open = true;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sdlAudio = false;
            return;
        }
        // Missing decoders only limit which files load; WAV always works.
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        mixInit = true;
        // The hook is in before the device runs: in lockstep the recording's first buffer is the first one
        // counted, where a buffer mixed before would put the whole recording late by it (on a busy
        // machine, several). From its first buffer the audio thread parks, so the mixer is called through
        // call() from here on.
        ls.active = lockstepWanted();
        Mix_SetPostMix(&Impl::postMix, this);
        if (Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, 1024) != 0) {
            ELOG_WARN("AudioEngine: cannot open the audio device (%s); sounds are silent", Mix_GetError());
            Mix_SetPostMix(nullptr, nullptr);
            ls.active = false;
            return;
        }
        open = true;
        call([] { Mix_AllocateChannels(kEffectChannels); });
        int rate = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_F32SYS && channels > 0) {
            limiter = std::make_unique<AudioLimiter>(rate, channels);
            liveChannels = channels;
            liveLimiter = limiter.get();
            // Zero pages from the system (calloc of this size maps fresh memory): read, never written.
            silenceBytes = static_cast<std::size_t>(kHeldSeconds) * static_cast<std::size_t>(rate) *
                           static_cast<std::size_t>(channels) * sizeof(float);
            silence = std::calloc(silenceBytes, 1);
        } else {
            ELOG_WARN("AudioEngine: the mixer is not in float; the mix is not limited");
            {
                // Frames of another format can't be counted: the mix runs free, without the hook.
                std::lock_guard<std::mutex> lk(ls.m);
                ls.stop = true;
                ls.cv.notify_all();
            }
            Mix_SetPostMix(nullptr, nullptr);
        }
        // The mixer stamps a paused channel with the tick count and reads a zero stamp as "not paused", so
        // a pause in the first millisecond after start-up would not hold. Start-up waits that millisecond
        // out.
        while (SDL_GetTicks() == 0) {
            SDL_Delay(1);
        }
    }

    void shutdown() {
        if (silent) {
            quiet = SilentMixer();
            silent = open = false;
            return;
        }
        {
            // The audio thread parks no more: from here on the game calls the mixer directly.
            std::lock_guard<std::mutex> lk(ls.m);
            ls.stop = true;
            ls.cv.notify_all();
        }
        if (open) {
            Mix_SetPostMix(nullptr, nullptr);
            Mix_HaltMusic();
            Mix_HaltChannel(-1);
        }
        for (auto& [path, m] : music) {
            Mix_FreeMusic(m);
        }
        music.clear();
        for (auto& [path, e] : effects) {
            if (e->chunk) {
                Mix_FreeChunk(e->chunk);
            }
        }
        effects.clear();
        voices = {};
        if (open) {
            Mix_CloseAudio();
            open = false;
        }
        std::free(silence);
        silence = nullptr;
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

    // Whether a sound the silent mixer is asked for exists, logged as the real loaders would when not.
    bool silentFind(const std::string& path, const char* kind) {
        if (quiet.found.count(path) != 0) {
            return true;
        }
        std::string full = resolve(path);
        if (full.empty()) {
            return false;
        }
        if (!FileUtils::getInstance()->isFileExist(full)) {
            ELOG_ERROR("AudioEngine: cannot load %s %s: no such file", kind, full.c_str());
            return false;
        }
        quiet.found.insert(path);
        return true;
    }

    Mix_Music* musicFor(const std::string& path) {
        if (!open || silent) {
            return nullptr;
        }
        if (auto it = music.find(path); it != music.end()) {
            return it->second;
        }
        std::string full = resolve(path);
        if (full.empty()) {
            return nullptr;
        }
        Mix_Music* m = call([&] { return Mix_LoadMUS(full.c_str()); });
        if (!m) {
            ELOG_ERROR("AudioEngine: cannot load music %s: %s", full.c_str(), Mix_GetError());
            return nullptr;
        }
        music[path] = m;
        return m;
    }

    Effect* effectFor(const std::string& path) {
        if (!open || silent) {
            return nullptr;
        }
        if (auto it = effects.find(path); it != effects.end()) {
            return it->second.get();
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
        // Loading takes the device's lock (to read its format), so it is a mixer call like the others.
        Mix_Chunk* c = call([&] { return Mix_LoadWAV_RW(rw, 0); });
        SDL_RWclose(rw);
        if (!c) {
            ELOG_ERROR("AudioEngine: cannot load effect %s: %s", full.c_str(), Mix_GetError());
            return nullptr;
        }
        auto e = std::make_unique<Effect>();
        if (hold(c, *e)) {
            // Nothing plays the float chunk yet: it goes at once.
            call([&] { Mix_FreeChunk(c); });
            ELOG_DEBUG("AudioEngine: effect %s held in 16 bits, %s", path.c_str(),
                       e->channels == 1 ? "mono" : "as many channels as the device");
        } else {
            e->chunk = c;
        }
        return (effects[path] = std::move(e)).get();
    }

    // Channel of an effect id, -1 when the id names none.
    int channelOf(unsigned int id) const {
        if (!open || id == 0 || id > static_cast<unsigned int>(kEffectChannels)) {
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

void AudioEngine::setLockstep(bool on) {
    lockstepWanted() = on;
}

void AudioEngine::advanceClock(double seconds) {
    if (auto& slot = instanceSlot(); slot && slot->_impl->open && !slot->_impl->silent) {
        slot->_impl->advanceClock(seconds);
    }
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

bool AudioEngine::isSilent() const {
    return _impl->silent;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    if (_impl->silent) {
        _impl->silentFind(path, "music");
        return;
    }
    _impl->musicFor(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (_impl->silent) {
        SilentMixer& q = _impl->quiet;
        q.musicPlaying = _impl->silentFind(path, "music");
        q.musicPaused = false;
        ELOG_DEBUG("AudioEngine: music %s started (silent mixer)%s", path.c_str(), loop ? ", looping" : "");
        return;
    }
    if (!_impl->open) {
        return;
    }
    // Halting first also ends any fade, which SDL_mixer would otherwise let finish before the new track.
    _impl->call([] { Mix_HaltMusic(); });
    Mix_Music* m = _impl->musicFor(path);
    if (!m) {
        return;
    }
    // SDL_mixer counts plays: -1 repeats for ever, 1 plays once.
    if (_impl->call([&] { return Mix_PlayMusic(m, loop ? -1 : 1); }) != 0) {
        ELOG_ERROR("AudioEngine: cannot play music %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    ELOG_DEBUG("AudioEngine: music %s started%s", path.c_str(), loop ? ", looping" : "");
}

void AudioEngine::stopBackgroundMusic() {
    if (_impl->silent) {
        _impl->quiet.musicPlaying = _impl->quiet.musicPaused = false;
    } else if (_impl->open) {
        _impl->call([] { Mix_HaltMusic(); });
    }
}

void AudioEngine::pauseBackgroundMusic() {
    if (_impl->silent) {
        _impl->quiet.musicPaused = _impl->quiet.musicPlaying;
    } else if (_impl->open) {
        _impl->call([] { Mix_PauseMusic(); });
    }
}

void AudioEngine::resumeBackgroundMusic() {
    if (_impl->silent) {
        _impl->quiet.musicPaused = false;
    } else if (_impl->open) {
        _impl->call([] { Mix_ResumeMusic(); });
    }
}

bool AudioEngine::isBackgroundMusicPlaying() {
    if (_impl->silent) {
        return _impl->quiet.musicPlaying && !_impl->quiet.musicPaused;
    }
    // Mix_PlayingMusic stays true while paused, so the pause flag is asked as well.
    return _impl->open && _impl->call([] { return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; });
}

void AudioEngine::setMusicVolume(float gain) {
    _impl->musicGain = std::clamp(gain, 0.f, 1.f);
    if (_impl->open && !_impl->silent) {
        _impl->call([&] { Mix_VolumeMusic(mixerVolume(gain)); });
    }
}

float AudioEngine::getMusicVolume() const {
    return _impl->musicGain;
}

void AudioEngine::setEffectsVolume(float gain) {
    _impl->effectsGain = std::clamp(gain, 0.f, 1.f);
    if (_impl->open && !_impl->silent) {
        _impl->call([&] { Mix_MasterVolume(mixerVolume(gain)); });
    }
}

float AudioEngine::getEffectsVolume() const {
    return _impl->effectsGain;
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (_impl->silent) {
        _impl->silentFind(path, "effect");
        return;
    }
    _impl->effectFor(path);
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float gain) {
    if (_impl->silent) {
        const unsigned int id = _impl->silentFind(path, "effect") ? _impl->quiet.play(path, loop) : 0;
        ELOG_DEBUG("AudioEngine: effect %s as %u (silent mixer)", path.c_str(), id);
        return id;
    }
    Effect* e = _impl->effectFor(path);
    if (!e) {
        return 0;
    }
    // The level is the sound's own: every channel playing this sound plays it at the same one.
    int channel = _impl->call([&] {
        Mix_VolumeChunk(e->played(), mixerVolume(gain));
        return _impl->play(*e, loop ? -1 : 0);
    });
    if (channel < 0) {
        // Every channel busy (a big burst, or headless runs outpacing real time): the effect is dropped.
        ELOG_DEBUG("AudioEngine: no free channel for %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    ELOG_DEBUG("AudioEngine: effect %s on channel %d at gain %.2f%s", path.c_str(), channel, gain,
               loop ? ", looping" : "");
    return static_cast<unsigned int>(channel) + 1;
}

bool AudioEngine::isEffectPlaying(unsigned int id) {
    if (_impl->silent) {
        auto* ch = _impl->quiet.channel(id);
        return ch && ch->has_value();
    }
    int ch = _impl->channelOf(id);
    return ch >= 0 && _impl->call([&] { return Mix_Playing(ch) != 0; });
}

bool AudioEngine::isEffectPaused(unsigned int id) {
    if (_impl->silent) {
        auto* ch = _impl->quiet.channel(id);
        return ch && ch->has_value() && (*ch)->paused;
    }
    int ch = _impl->channelOf(id);
    return ch >= 0 && _impl->call([&] { return Mix_Playing(ch) != 0 && Mix_Paused(ch) != 0; });
}

void AudioEngine::stopEffect(unsigned int id) {
    if (_impl->silent) {
        if (auto* ch = _impl->quiet.channel(id)) {
            ch->reset();
        }
    } else if (int ch = _impl->channelOf(id); ch >= 0) {
        _impl->call([&] { Mix_HaltChannel(ch); });
    }
}

void AudioEngine::pauseEffect(unsigned int id) {
    setEffectPaused(id, true);
}

void AudioEngine::resumeEffect(unsigned int id) {
    setEffectPaused(id, false);
}

void AudioEngine::setEffectPaused(unsigned int id, bool paused) {
    if (_impl->silent) {
        if (auto* ch = _impl->quiet.channel(id); ch && ch->has_value()) {
            (*ch)->paused = paused;
        }
    } else if (int ch = _impl->channelOf(id); ch >= 0) {
        _impl->call([&] { paused ? Mix_Pause(ch) : Mix_Resume(ch); });
    }
}

void AudioEngine::pauseAllEffects() {
    setAllEffectsPaused(true);
}

void AudioEngine::resumeAllEffects() {
    setAllEffectsPaused(false);
}

void AudioEngine::setAllEffectsPaused(bool paused) {
    if (_impl->silent) {
        for (auto& ch : _impl->quiet.channels) {
            if (ch) {
                ch->paused = paused;
            }
        }
    } else if (_impl->open) {
        _impl->call([&] { paused ? Mix_Pause(-1) : Mix_Resume(-1); });
    }
}

void AudioEngine::stopAllEffects() {
    if (_impl->silent) {
        _impl->quiet.channels = {};
    } else if (_impl->open) {
        _impl->call([] { Mix_HaltChannel(-1); });
    }
}

void AudioEngine::unloadEffect(const std::string& path) {
    if (_impl->silent) {
        for (auto& ch : _impl->quiet.channels) {
            if (ch && ch->path == path) {
                ch.reset();
            }
        }
        _impl->quiet.found.erase(path);
        return;
    }
    auto it = _impl->effects.find(path);
    if (it == _impl->effects.end()) {
        return;
    }
    // A channel still mixing the sound would read freed memory: stop every one that holds it first.
    Effect* effect = it->second.get();
    _impl->call([&] {
        for (int ch = 0; ch < kEffectChannels; ++ch) {
            if (Mix_GetChunk(ch) == effect->played()) {
                Mix_HaltChannel(ch);
            }
            if (_impl->voices[static_cast<std::size_t>(ch)].effect == effect) {
                _impl->voices[static_cast<std::size_t>(ch)] = Voice{};
            }
        }
        if (effect->chunk) {
            Mix_FreeChunk(effect->chunk);
        }
    });
    _impl->effects.erase(it);
}

std::size_t AudioEngine::getEffectBytes() const {
    std::size_t total = 0;
    for (const auto& [path, e] : _impl->effects) {
        total += e->bytes();
    }
    return total;
}

} // namespace engine
