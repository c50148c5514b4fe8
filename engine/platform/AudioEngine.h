// AudioEngine — background music and sound effects over SDL_mixer; silent but working without a device,
// and on SDL's dummy driver silent without decoding or mixing anything.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Stops everything, frees sounds and closes the device; the next getInstance() opens it anew.
    static void end();

    // Paths are asset names ("music/bg_menu.mp3"), resolved through FileUtils.
    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music is playing and not paused.
    bool isBackgroundMusicPlaying();

    void preloadEffect(const std::string& path);
    // Returns the effect id (channel + 1), 0 when nothing could play.
    unsigned int playEffect(const std::string& path, bool loop = false);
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
