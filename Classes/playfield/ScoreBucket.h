// ScoreBucket — the five score buckets at the bottom that catch falling bubbles: 100, 500, 1000, 500, 100.
#pragma once

#include "anim/AnimSprite.h"
#include "anim/AnimText.h"
#include "engine/scene/Node.h"

#include <array>
#include <vector>

class BounceBubble;

class GameScreenHooks;

class ScoreBucket : public engine::Node {
public:
    // The game screen that owns it, handed over when it is made (null: nobody to tell); not owned.
    void setHooks(GameScreenHooks* hooks) { _hooks = hooks; }

    static constexpr int KSlotCount = 5;

    // The buckets' sprites go on `layer` (this node itself when null) at the three z orders, so that
    // falling bubbles drawn between backs and fronts seem to drop in. Null when a frame is missing.
    static engine::RefPtr<ScoreBucket> create(engine::Node* layer, int backZ, int frontZ, int glowZ);
    bool init(engine::Node* layer, int backZ, int frontZ, int glowZ);

    // Moving down and low enough to be inside the buckets.
    bool isFallingBucket(const BounceBubble* bubble) const;
    // Scores a caught bubble: its slot's value plus its bumper points go to the game screen; the bucket
    // squashes, glows and shows the points.
    void collectScore(BounceBubble* bubble);
    void playGlowAndScoreEffect(int slot, int points);

    // Bucket under a world x, clamped to the five slots.
    int getSlotAt(float x) const;
    static int getSlotValue(int slot);
    float getSlotX(int slot) const { return _slotX[static_cast<std::size_t>(slot)]; }
    AnimSprite* getBack(int slot) const { return _backs[static_cast<std::size_t>(slot)].get(); }
    AnimSprite* getFront(int slot) const { return _fronts[static_cast<std::size_t>(slot)].get(); }
    AnimSprite* getGlow(int slot) const { return _glows[static_cast<std::size_t>(slot)].get(); }
    const std::vector<engine::RefPtr<AnimText>>& getLabelPool(int slot) const {
        return _labelPools[static_cast<std::size_t>(slot)];
    }

    ScoreBucket() = default;

private:
    GameScreenHooks* _hooks = nullptr;
    // Not owned: the screen layer the sprites live on (it outlives the buckets' use of it).
    engine::Node* _layer = nullptr;
    int _backZ = 0, _frontZ = 0, _glowZ = 0;
    std::array<float, KSlotCount> _slotX{};
    std::array<engine::RefPtr<AnimSprite>, KSlotCount> _backs;
    std::array<engine::RefPtr<AnimSprite>, KSlotCount> _fronts;
    std::array<engine::RefPtr<AnimSprite>, KSlotCount> _glows;
    std::array<std::vector<engine::RefPtr<AnimText>>, KSlotCount> _labelPools;
};
