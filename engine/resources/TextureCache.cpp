// TextureCache — key resolution and the cache that keeps one texture object per file.
#include "engine/resources/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

void TextureCache::resetForTesting() {
    getInstance()->removeAllTextures();
}

std::string TextureCache::resolveKey(const std::string& key) {
    static const std::string kCompressed = ".pvr.ccz";
    if (key.size() > kCompressed.size() &&
        key.compare(key.size() - kCompressed.size(), kCompressed.size(), kCompressed) == 0) {
        return key.substr(0, key.size() - kCompressed.size()) + ".png";
    }
    return key;
}

Texture* TextureCache::addImage(const std::string& key) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(resolveKey(key));
    if (path.empty()) {
        ELOG_ERROR("TextureCache: refused texture name %s", key.c_str());
        return nullptr;
    }
    auto it = _textures.find(path);
    if (it != _textures.end()) {
        return it->second.get();
    }
    // A texture dropped from the cache but still shown by sprites comes back as the same object, so that
    // sprites and batch nodes made before and after agree on it.
    RefPtr<Texture> tex = Texture::findLive(path);
    if (!tex) {
        tex = Texture::createWithFile(path);
    }
    if (!tex) {
        ELOG_ERROR("TextureCache: cannot load texture %s", key.c_str());
        return nullptr;
    }
    Texture* raw = tex.get();
    _textures.emplace(path, std::move(tex));
    return raw;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    std::string path = FileUtils::getInstance()->fullPathForFilename(resolveKey(key));
    auto it = _textures.find(path);
    return it == _textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    _textures.erase(FileUtils::getInstance()->fullPathForFilename(resolveKey(key)));
}

void TextureCache::removeAllTextures() {
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        it = it->second->getReferenceCount() == 1 ? _textures.erase(it) : std::next(it);
    }
}

void TextureCache::reloadAll() {
    Texture::releaseAllDeviceTextures();
}

} // namespace engine
