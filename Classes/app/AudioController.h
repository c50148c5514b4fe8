// AudioController — the one way the game plays sound, obeying the player's music and sound settings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class AudioEngine;
}

class AudioController : public engine::Ref {
public:
    // The controller, created on first use; none when the engine has no audio engine. (Spelled so.)
    static AudioController* instace();
    static void resetForTesting();

    // "music/" + name + ".mp3", for music and effects alike.
    static std::string getSoundPath(const std::string& name);
    // The mix: an effect's own level and the music's, as linear gains (1: as the file is), and the gain
    // of one more of a sound already playing `alreadyPlaying` times.
    static float getEffectGain(const std::string& name);
    static float getMusicGain();
    static float getCrowdGain(int alreadyPlaying);
    // The player's volume setting (percent) as a gain: 0 silent, 100 as mixed.
    static float getVolumeGain(int percent);
    // Brings the engine's music and effect volumes to the mix and the player's settings (at once for
    // what is playing).
    void applyVolumes();
    // The volume keys: both volumes a step of 10 % up (1) or down (-1); and all sound off, or on again
    // (music and effects together, as the host's switch does).
    void stepVolumes(int direction);
    void toggleMute();
    void setAllSound(bool on);

    // Once, not looped; nothing with sound effects off. Resumed at once so it is heard while effects
    // are paused. While the game plays several steps a frame (a hurried ending) one sound starts at most
    // once every kHurriedSoundGap seconds of what the player sees.
    void playSfx(const std::string& name);
    static constexpr double kHurriedSoundGap = 0.1;
    // Nothing with music off (the current track plays on); otherwise the current track stops and this
    // one starts from its beginning.
    void playBgMusic(const std::string& name, bool loop);
    // Pauses the music; the track stays loaded.
    void stopBgMusic();
    void resumeBgMusic();
    // Preloading and unloading happen whatever the settings.
    void prereloadSfx(const std::string& name);
    void unloadSfx(const std::string& name);
    void prereloadBackGroundMusic(const std::string& name);
    // Shuts the engine's audio down (the application is exiting).
    void end();

private:
    AudioController() = default;
    bool init();
    static engine::AudioEngine* audio();

    // Which sound each effect channel played last, to count a sound's copies still playing.
    struct Voice {
        std::string name;
        unsigned int id = 0;
    };
    std::vector<Voice> _voices;
    // When each sound last started, in the director's shown time.
    std::map<std::string, double> _lastStart;
};
