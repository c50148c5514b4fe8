// ParticleSystem — a point emitter of textured particles read from a particle property list.
#pragma once

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Plist;

class ParticleSystem : public Node {
public:
    // Free: a particle stays where it was emitted when the emitter moves. Relative: particles move
    // with the emitter.
    enum class PositionType { Free, Relative };

    // The system of a particle file under the asset root; null when the file is missing or unreadable.
    // A missing texture is logged and the system runs without drawing.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    // The same from an already read dictionary; `what` names it in log lines.
    static RefPtr<ParticleSystem> createWithDictionary(const Plist& dict, const std::string& what);
    bool initWithDictionary(const Plist& dict, const std::string& what);

    void setPositionType(PositionType t) { _positionType = t; }
    PositionType getPositionType() const { return _positionType; }
    // When set, the system leaves its parent once it has stopped emitting and its last particle died.
    void setAutoRemoveOnFinish(bool on) { _autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    // Emitting (until the duration has passed or stopSystem).
    bool isActive() const { return _active; }
    // Stops emitting; living particles play out.
    void stopSystem();
    // Kills every particle and starts emitting again from the beginning.
    void resetSystem();
    std::size_t getParticleCount() const { return _particles.size(); }
    int getTotalParticles() const { return _maxParticles; }
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    float getEmissionRate() const { return _emissionRate; }
    Texture* getTexture() const { return _texture.get(); }
    // The part of the texture each particle shows, in texture coordinates: all of it unless the file
    // gives a "textureRect" (pixels, "{{x,y},{w,h}}"), so that systems can share one picture of shapes.
    Rect getTextureRect() const { return _uv; }
    BlendMode getBlendMode() const { return _blend; }
    // Restarts the private random sequence; two systems with one seed and one timeline match exactly.
    void setRandomSeed(std::uint64_t seed) { _rng = seed; }
    // Every new system takes the next seed of one engine-wide sequence, so that effects differ from each
    // other yet a whole run repeats; tests restart the sequence.
    static void resetSeedSequenceForTesting();

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // A particle's state, in the emitter's own units (before the node's scale).
    struct Particle {
        Vec2 pos, dir;
        float radialAccel = 0, tangentialAccel = 0;
        float r = 0, g = 0, b = 0, a = 0;
        float dr = 0, dg = 0, db = 0, da = 0;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float life = 0;
        // Free particles keep the emitter's world transform of the moment they were born.
        AffineTransform birth;
    };
    const std::vector<Particle>& getParticles() const { return _particles; }

    ParticleSystem() { _anchorPoint = Vec2(0.5f, 0.5f); }

private:
    float random11();
    void addParticle(const AffineTransform& world);

    std::uint64_t _rng = 0;
    std::vector<Particle> _particles;
    RefPtr<Texture> _texture;
    Rect _uv{0, 0, 1, 1};
    BlendMode _blend = BlendMode::Alpha;
    PositionType _positionType = PositionType::Free;
    bool _autoRemoveOnFinish = false;
    bool _active = true;
    float _elapsed = 0, _emitCounter = 0;

    int _maxParticles = 0;
    float _duration = -1, _emissionRate = 0;
    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0, _speed = 0, _speedVar = 0;
    Vec2 _gravity, _posVar;
    float _radialAccel = 0, _radialAccelVar = 0, _tangentialAccel = 0, _tangentialAccelVar = 0;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    float _startColor[4] = {}, _startColorVar[4] = {}, _endColor[4] = {}, _endColorVar[4] = {};
};

} // namespace engine
