// TextureCache — textures by the names the game asks for; "X.pvr.ccz" and "X.png" are one PNG texture.
#pragma once

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops every cached texture (tests start from an empty cache).
    static void resetForTesting();

    // The texture for a key, loading it on first use; null when the file is missing or damaged (logged).
    Texture* addImage(const std::string& key);
    // The cached texture for a key, or null; never loads.
    Texture* getTextureForKey(const std::string& key) const;
    // Forgets a texture; sprites that show it keep it until they let it go.
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Forgets the textures nothing but the cache holds any more (a font page whose labels are gone, an
    // atlas a screen left behind), freeing their pixels; the director does it whenever a scene has gone.
    void removeUnusedTextures();
    // After the drawing context was lost: every texture is rebuilt (from its file) at its next draw.
    void reloadAll();
    std::size_t getTextureCount() const { return _textures.size(); }

    // The file name a key stands for: the compressed-texture names of the atlases map to their PNG.
    static std::string resolveKey(const std::string& key);

private:
    std::unordered_map<std::string, RefPtr<Texture>> _textures; // by full path
};

} // namespace engine
