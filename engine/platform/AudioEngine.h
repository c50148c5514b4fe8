// AudioEngine — background music and sound effects over SDL_mixer; silent but working without a device.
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
    void stopEffect(unsigned int id);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void unloadEffect(const std::string& path);

    // Whether a real device (or the dummy driver) is open; sounds are still accepted when not.
    bool isDeviceOpen() const;

    ~AudioEngine();

private:
    AudioEngine();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
