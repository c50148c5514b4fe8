/*
 * Builds a sprite from a bubble type in two steps: init readies the Sprite, then setType looks up
 * the frame, so a missing frame ends as a null result from create.
 */
#include "playfield/BaseBubble.h"

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"

using namespace engine;

RefPtr<BaseBubble> BaseBubble::create(int type) {
    RefPtr<BaseBubble> bubble(new BaseBubble());
    if (!bubble->init(type)) {
        return nullptr;
    }
    return bubble;
}

bool BaseBubble::init(int type) {
    if (!Sprite::init()) {
        return false;
    }
    setType(type);
    // Without its picture the bubble could not join the grid's batch, nor be seen.
    return displayFrame() != nullptr;
}

void BaseBubble::setType(int type) {
    // Stored before the lookup, so after a failed one getType already gives the new type.
    _type = type;
    const std::string name = Utils::getBubbleFrameName(type);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name.c_str());
        return;
    }
    setDisplayFrame(frame);
}
