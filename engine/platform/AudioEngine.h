// AudioEngine — background music and sound effects over SDL_mixer; silent but working without a device,
// and on SDL's dummy driver silent without decoding or mixing anything. The mix is summed in floating
// point and goes through a limiter, so however many sounds play at once the speaker never clips.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Stops everything, frees sounds and closes the device; the next getInstance() opens it anew.
    static void end();

    // Lockstep: the mix follows the game's clock instead of the sound card's, one buffer at a time, so a
    // recording of it (SDL's disk driver) is the same for the same game, however fast the game runs.
    // Set before the engine opens.
    static void setLockstep(bool on);
    // The game's clock after a step, in seconds. In lockstep it waits until the mix has caught up with it;
    // otherwise (or with no engine open) it does nothing.
    static void advanceClock(double seconds);

    // Paths are asset names ("music/bg_menu.mp3"), resolved through FileUtils.
    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music is playing and not paused.
    bool isBackgroundMusicPlaying();
    // Linear gain of the music, 0..1 (applies to the track playing too).
    void setMusicVolume(float gain);
    float getMusicVolume() const;

    void preloadEffect(const std::string& path);
    // Returns the effect id (channel + 1), 0 when nothing could play. `gain` (0..1) is this sound's own
    // level in the mix.
    unsigned int playEffect(const std::string& path, bool loop = false, float gain = 1.f);
    // Linear gain of every effect, 0..1 (applies to those playing too).
    void setEffectsVolume(float gain);
    float getEffectsVolume() const;
    // Whether the effect's channel still holds it (paused counts as playing), and whether it is paused.
    bool isEffectPlaying(unsigned int id);
    bool isEffectPaused(unsigned int id);
    void stopEffect(unsigned int id);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void unloadEffect(const std::string& path);
    // Bytes the decoded effects take in memory now.
    std::size_t getEffectBytes() const;

    // Whether a real device (or the dummy driver) is open; sounds are still accepted when not.
    bool isDeviceOpen() const;
    // True on SDL's dummy driver: sounds are looked up and their state kept, but none is decoded or mixed.
    bool isSilent() const;

    ~AudioEngine();

private:
    AudioEngine();
    void setEffectPaused(unsigned int id, bool paused);
    void setAllEffectsPaused(bool paused);
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
