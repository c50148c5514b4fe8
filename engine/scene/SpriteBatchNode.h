// SpriteBatchNode — a parent for many sprites of one texture, which the renderer draws in one call.
#pragma once

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

class SpriteBatchNode : public Node {
public:
    // The batch over a texture key (as TextureCache::addImage takes it); null when the texture is missing.
    // The capacity is a hint for how many children to expect.
    static RefPtr<SpriteBatchNode> create(const std::string& textureKey, unsigned int capacity = 29);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture* texture, unsigned int capacity = 29);

    bool initWithTexture(Texture* texture, unsigned int capacity);
    Texture* getTexture() const { return _texture.get(); }
    unsigned int getCapacity() const { return _capacity; }

    using Node::addChild;
    // Takes only Sprites that show the batch's texture; anything else is refused with a log line, since
    // it would break the batch into separate draws.
    void addChild(Node* child, int zOrder, int tag) override;

    SpriteBatchNode() = default;

private:
    RefPtr<Texture> _texture;
    unsigned int _capacity = 0;
};

} // namespace engine
