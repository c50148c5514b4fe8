// ParticleSystem — reading the particle file, the gravity-mode simulation and the quads it draws.
#include "engine/scene/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Plist.h"
#include "engine/resources/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {
// More particles than this in one system is a damaged file, not an effect.
constexpr int kMaxParticlesCap = 10000;
// Reads an emitter's settings from a plist dictionary and simulates it frame by frame: update
// emits, ages and moves particles, and draw turns the living ones into textured quads. Randomness
// comes from random11, whose state each system takes from a shared seed sequence at
// initialisation, so the order of creation and of random calls shapes the result.
// initWithDictionary schedules update itself, and it runs once the node is running. When emission
// has stopped and the last particle is gone, a system set to do so leaves its parent.
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Hands out a reference so that callers can advance or reset the shared value in place.
std::uint64_t& seedSequence() {
    static std::uint64_t next = 0x9E3779B97F4A7C15ull;
    return next;
}

// A finite real from the file, or the fallback.
float real(const Plist& d, const char* key, float fallback = 0) {
    // A NaN also fails the comparison below, so it too becomes the fallback.
    double v = d.getReal(key, fallback);
    // Beyond float's range a value would come out infinite and poison every particle it touches.
    return std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : fallback;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
std::uint8_t toByte(float v) {
    // Clamping first keeps the product within 0 to 255, so the cast cannot wrap. An input of 0.5
    // gives 127.5, which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255));
}
} // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    Plist dict = Plist::load(plistFile);
    if (!dict.isDict()) {
        ELOG_ERROR("ParticleSystem: cannot read %s", plistFile.c_str());
        return nullptr;
    }
    return createWithDictionary(dict, plistFile);
}

RefPtr<ParticleSystem> ParticleSystem::createWithDictionary(const Plist& dict, const std::string& what) {
    RefPtr<ParticleSystem> p(new ParticleSystem());
    if (!p->initWithDictionary(dict, what)) {
        return nullptr;
    }
    return p;
}

void ParticleSystem::resetSeedSequenceForTesting() {
    seedSequence() = 0x9E3779B97F4A7C15ull;
}

bool ParticleSystem::initWithDictionary(const Plist& d, const std::string& what) {
    if (!init() || !d.isDict()) {
        return false;
    }
    std::uint64_t& seq = seedSequence();
    _rng = seq;
    // Moves the shared seed on so that the next system starts from a different state. Creating
    // systems in the same order after a reset gives each the same state again.
    seq += 0x9E3779B97F4A7C15ull;

    std::int64_t maxParticles = d.getInt("maxParticles", 0);
    if (maxParticles < 0 || maxParticles > kMaxParticlesCap) {
        ELOG_WARN("ParticleSystem %s: maxParticles %lld out of range", what.c_str(),
                  static_cast<long long>(maxParticles));
        maxParticles = std::clamp<std::int64_t>(maxParticles, 0, kMaxParticlesCap);
    }
    _maxParticles = static_cast<int>(maxParticles);
    // A negative duration, the default, emits until stopSystem is called, because update tests the
    // limit only from 0 up.
    _duration = real(d, "duration", -1);
    _life = std::max(0.0f, real(d, "particleLifespan"));
    _lifeVar = real(d, "particleLifespanVariance");
    // This default rate just keeps the system full: 100 particles living 2 seconds need 50 a
    // second. A lifespan of 0 gives a rate of 0 instead of a division by zero.
    float defaultRate = _life > 0 ? static_cast<float>(_maxParticles) / _life : 0;
    _emissionRate = std::max(0.0f, real(d, "emissionRate", defaultRate));
    _angle = real(d, "angle");
    _angleVar = real(d, "angleVariance");
    _speed = real(d, "speed");
    _speedVar = real(d, "speedVariance");
    _gravity = Vec2(real(d, "gravityx"), real(d, "gravityy"));
    _radialAccel = real(d, "radialAcceleration");
    _radialAccelVar = real(d, "radialAccelVariance");
    _tangentialAccel = real(d, "tangentialAcceleration");
    _tangentialAccelVar = real(d, "tangentialAccelVariance");
    _posVar = Vec2(real(d, "sourcePositionVariancex"), real(d, "sourcePositionVariancey"));
    _startSize = real(d, "startParticleSize");
    _startSizeVar = real(d, "startParticleSizeVariance");
    // A negative finish size, the default, tells addParticle to keep the starting size for the
    // whole life.
    _endSize = real(d, "finishParticleSize", -1);
    _endSizeVar = real(d, "finishParticleSizeVariance");
    _startSpin = real(d, "rotationStart");
    _startSpinVar = real(d, "rotationStartVariance");
    _endSpin = real(d, "rotationEnd");
    _endSpinVar = real(d, "rotationEndVariance");
    static const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        std::string c = kChannels[i];
        _startColor[i] = real(d, ("startColor" + c).c_str());
        _startColorVar[i] = real(d, ("startColorVariance" + c).c_str());
        _endColor[i] = real(d, ("finishColor" + c).c_str());
        _endColorVar[i] = real(d, ("finishColorVariance" + c).c_str());
    }
    // Additive when asked by name, or by the (source alpha, one) blend factors older files carry.
    _blend = d.getBool("blendAdditive") || d.getInt("blendFuncDestination", 0) == 1 ? BlendMode::Additive
                                                                                    : BlendMode::Alpha;
    // Files may place the emitter; the game then moves only one axis of it.
    if (d.get("sourcePositionx") || d.get("sourcePositiony")) {
        // If the file gives only one axis, the other is set to 0 rather than left as it was.
        setPosition(real(d, "sourcePositionx"), real(d, "sourcePositiony"));
    }
    std::string tex = d.getString("textureFileName");
    if (tex.empty()) {
        // Not a failure: initialisation goes on, the simulation runs, and draw returns early for
        // want of a texture.
        ELOG_ERROR("ParticleSystem %s: no textureFileName; nothing will be drawn", what.c_str());
    } else {
        _texture = TextureCache::getInstance()->addImage(tex);
        if (!_texture) {
            ELOG_ERROR("ParticleSystem %s: texture %s is missing; nothing will be drawn", what.c_str(),
                       tex.c_str());
        }
    }
    if (const Plist* rect = d.get("textureRect"); rect && _texture) {
        float r[4];
        const Size px = _texture->getContentSizeInPixels();
        // The parse comes first, so r is read only when all four numbers were found. The rectangle
        // must be non-empty and lie wholly within the texture.
        if (Plist::parseNumbers(rect->asString(), r, 4) && r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 &&
            r[0] + r[2] <= px.width && r[1] + r[3] <= px.height) {
            // Turns pixels into fractions of the texture. In a 128 by 64 texture, a rectangle at
            // (32, 0) of 32 by 64 becomes x 0.25, y 0, width 0.25, height 1.
            _uv = Rect(r[0] / px.width, r[1] / px.height, r[2] / px.width, r[3] / px.height);
        } else {
            ELOG_WARN("ParticleSystem %s: textureRect \"%s\" is not inside its texture; the whole texture is "
                      "used",
                      what.c_str(), rect->asString().c_str());
        }
    }
    // Only the first 1024 places are set aside up front; a larger system grows the vector when it
    // needs to.
    _particles.reserve(static_cast<std::size_t>(std::min(_maxParticles, 1024)));
    scheduleUpdate();
    return true;
}

float ParticleSystem::random11() {
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits, which a float holds exactly, are spread from -1 to just below 1: 0 gives -1
    // and 8388608 gives 0.
    return static_cast<float>(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

// Ends emission only. Particles already alive keep moving in update until their life runs out.
void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

// Drops the living particles and starts emitting again. The random state is not rewound, so the
// new run differs from the last.
void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

void ParticleSystem::addParticle(const AffineTransform& world) {
    Particle p;
    // Each random11 call advances the same state, so adding, dropping or moving one in this method
    // changes the values drawn after it.
    p.life = std::max(0.0f, _life + _lifeVar * random11());
    p.pos = Vec2(_posVar.x * random11(), _posVar.y * random11());
    float start[4], end[4];
    for (int i = 0; i < 4; ++i) {
        start[i] = clamp01(_startColor[i] + _startColorVar[i] * random11());
    }
    for (int i = 0; i < 4; ++i) {
        end[i] = clamp01(_endColor[i] + _endColorVar[i] * random11());
    }
    // Changes are stored per second and spread over the particle's life: red going from 1 to 0 in
    // 2 seconds gives -0.5. A life of 0 gives rates of 0, and update drops that particle in the
    // same step.
    float inv = p.life > 0 ? 1 / p.life : 0;
    p.r = start[0];
    p.g = start[1];
    p.b = start[2];
    p.a = start[3];
    p.dr = (end[0] - start[0]) * inv;
    p.dg = (end[1] - start[1]) * inv;
    p.db = (end[2] - start[2]) * inv;
    p.da = (end[3] - start[3]) * inv;
    float startSize = std::max(0.0f, _startSize + _startSizeVar * random11());
    // When the start size is kept, no random number is drawn for the end size.
    float endSize = _endSize < 0 ? startSize : std::max(0.0f, _endSize + _endSizeVar * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inv;
    float startSpin = _startSpin + _startSpinVar * random11();
    float endSpin = _endSpin + _endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    float a = (_angle + _angleVar * random11()) * kDegToRad;
    float speed = _speed + _speedVar * random11();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = _radialAccel + _radialAccelVar * random11();
    p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * random11();
    // In Free mode draw uses this stored transform, so the particle stays on its own path when the
    // emitter moves away. In other modes it is the identity and goes unused.
    p.birth = world;
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negated test so that a NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) {
        return;
    }
    if (_active && _emissionRate > 0) {
        float rate = 1.0f / _emissionRate;
        AffineTransform world =
            _positionType == PositionType::Free ? getNodeToWorldTransform() : AffineTransform();
        // A full system saves up no further time, which prevents a burst of overdue particles once
        // places come free.
        if (static_cast<int>(_particles.size()) < _maxParticles) {
            _emitCounter += dt;
        }
        // At 50 a second the spacing is 0.02, so a step of 0.05 from an empty counter emits two
        // particles and carries about 0.01 over to the next frame.
        while (static_cast<int>(_particles.size()) < _maxParticles && _emitCounter > rate) {
            addParticle(world);
            _emitCounter -= rate;
        }
    }
    if (_active) {
        _elapsed += dt;
        if (_duration >= 0 && _duration < _elapsed) {
            stopSystem();
        }
    }
    // Particles emitted above are stepped here too, so they age by the full dt in their first
    // frame.
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which saves shifting the rest. The index stays put
            // because the one moved in has not been stepped yet.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        float len = p.pos.length();
        // A particle exactly on the emitter's origin has no outward direction, so both radial and
        // tangential pull are zero and only gravity acts.
        Vec2 radial = len > 0 ? p.pos / len : Vec2();
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
        // Velocity is updated before position, so the move below already uses this step's
        // acceleration.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Checked after the loop, so the system leaves in the same frame in which its last particle
    // dies.
    if (!_active && _particles.empty() && _autoRemoveOnFinish && _parent) {
        // Leaving the parent may drop the last reference: hold one until this call is over.
        RefPtr<ParticleSystem> keep(this);
        unscheduleUpdate();
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!_texture || _particles.empty()) {
        return;
    }
    const float opacity = static_cast<float>(_opacity) / 255;
    for (const Particle& p : _particles) {
        if (p.size <= 0) {
            continue;
        }
        // Particle positions are relative to the emitter, so outside Free mode the current
        // transform carries the whole cloud along with the node.
        const AffineTransform& t = _positionType == PositionType::Free ? p.birth : nodeToWorld;
        float h = p.size / 2;
        // Clockwise spin, as node rotations go.
        float rad = -p.rotation * kDegToRad;
        // Half the size is folded into the sine and cosine, so corner takes plain signs. With size
        // 10 and no spin, cs is 5 and sn is 0, and the bottom-left corner is 5 left of and 5 below
        // the centre.
        float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
        auto corner = [&](float sx, float sy) {
            return t.apply(Vec2(p.pos.x + sx * cs - sy * sn, p.pos.y + sx * sn + sy * cs));
        };
        Quad q;
        q.bl = corner(-1, -1);
        q.br = corner(1, -1);
        q.tl = corner(-1, 1);
        q.tr = corner(1, 1);
        // The node's opacity scales alpha alone, and toByte clamps any channel that a long step
        // carried past its range.
        q.color = Color4B{toByte(p.r), toByte(p.g), toByte(p.b), toByte(p.a * opacity)};
        // Texture rows run downwards, so the quad's bottom corners take the larger vertical
        // coordinate.
        q.uvBl = {_uv.getMinX(), _uv.getMaxY()};
        q.uvBr = {_uv.getMaxX(), _uv.getMaxY()};
        q.uvTl = {_uv.getMinX(), _uv.getMinY()};
        q.uvTr = {_uv.getMaxX(), _uv.getMinY()};
        renderer.drawQuad(_texture, q, _blend);
    }
}

} // namespace engine
