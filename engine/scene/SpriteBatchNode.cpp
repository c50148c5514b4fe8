// SpriteBatchNode — the texture check on every child it is given.
#include "engine/scene/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Keeps a parent node to children of a single texture. Both factories end in initWithTexture,
// which holds the texture that addChild later compares with each sprite's own. Accepted sprites go
// on to Node::addChild, while refused ones leave the batch unchanged.
RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& textureKey, unsigned int capacity) {
    Texture* tex = TextureCache::getInstance()->addImage(textureKey);
    if (!tex) {
        ELOG_ERROR("SpriteBatchNode: no texture %s", textureKey.c_str());
        return nullptr;
    }
    return createWithTexture(tex, capacity);
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture* texture, unsigned int capacity) {
    RefPtr<SpriteBatchNode> b(new SpriteBatchNode());
    if (!b->initWithTexture(texture, capacity)) {
        return nullptr;
    }
    return b;
}

bool SpriteBatchNode::initWithTexture(Texture* texture, unsigned int capacity) {
    if (!texture || !init()) {
        return false;
    }
    _texture = texture;
    _capacity = capacity;
    // This only reserves room; the capacity is not a limit, and addChild never checks it.
    _children.reserve(capacity);
    return true;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        return;
    }
    // Classes derived from Sprite pass this cast, but a ProgressTimer, being a plain Node, does
    // not.
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        ELOG_ERROR("SpriteBatchNode: only sprites can be added, child refused");
        return;
    }
    // A sprite without a frame reports a null texture and is refused here too.
    if (sprite->getTexture() != _texture.get()) {
        ELOG_ERROR("SpriteBatchNode: the sprite's texture is not the batch's (%s), child refused",
                   _texture->getPath().c_str());
        return;
    }
    Node::addChild(child, zOrder, tag);
}

} // namespace engine
