// SpriteFrameCache — the atlas reader: "{{x,y},{w,h}}" rectangles, trim offsets and the pixel scale.
#include "engine/resources/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/resources/Plist.h"
#include "engine/resources/TextureCache.h"

#include <cmath>

namespace engine {
// Turns atlas property lists into one shared table of named frames and counts the loads of each
// file. A load goes from the list to its texture, then through the entries, putting each usable
// frame into both the shared table and the file's own record. Removal counts down and at zero uses
// that record to find what to take out. Files are keyed by the path string as given, so a load and
// its removal must spell it alike.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return &cache;
}

void SpriteFrameCache::resetForTesting() {
    SpriteFrameCache* c = getInstance();
    c->_frames.clear();
    c->_files.clear();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    auto known = _files.find(plist);
    if (known != _files.end()) {
        // A repeat load only raises the count; the file is not read again, so frames removed by
        // name meanwhile do not return.
        ++known->second.loads;
        return true;
    }
    Plist root = Plist::load(plist);
    // An unreadable file gives a None value, whose get returns null, so it fails here too.
    const Plist* frames = root.get("frames");
    if (!frames || !frames->isDict()) {
        ELOG_ERROR("SpriteFrameCache: %s has no frames", plist.c_str());
        return false;
    }
    const Plist* meta = root.get("metadata");
    float scale = meta ? static_cast<float>(meta->getReal("scale", 1)) : 1;
    if (!(scale > 0) || !std::isfinite(scale)) {
        ELOG_WARN("SpriteFrameCache: %s has a bad scale, 1 used", plist.c_str());
        scale = 1;
    }
    // The texture sits beside the atlas; without a name it is the atlas's own name as a PNG.
    std::string dir;
    if (auto slash = plist.rfind('/'); slash != std::string::npos) {
        dir = plist.substr(0, slash + 1);
    }
    std::string texName = meta ? meta->getString("textureFileName") : "";
    if (texName.empty()) {
        // The base keeps its directory, so dir is not added: "ui/main.plist" gives "ui/main.png".
        std::string base =
            plist.size() > 6 && plist.ends_with(".plist") ? plist.substr(0, plist.size() - 6) : plist;
        texName = base + ".png";
    } else {
        texName = dir + texName;
    }
    Texture* texture = TextureCache::getInstance()->addImage(texName);
    if (!texture) {
        ELOG_ERROR("SpriteFrameCache: %s: texture %s is missing", plist.c_str(), texName.c_str());
        return false;
    }
    // The atlas's baked density: where the CPU fills the frame, the picture is kept at the frame's scale.
    texture->setDensity(scale);

    // Stored in _files only after the loop; the failures above leave no record, so a later call
    // tries again.
    FileEntry entry;
    entry.loads = 1;
    for (const auto& [name, f] : frames->members()) {
        float r[4], o[2] = {0, 0}, src[2];
        // r starts uninitialised, so its sizes may be tested only after parseNumbers has
        // succeeded.
        if (!f.isDict() || !Plist::parseNumbers(f.getString("frame"), r, 4) || r[2] <= 0 || r[3] <= 0) {
            ELOG_WARN("SpriteFrameCache: %s: frame %s has no usable rectangle, skipped", plist.c_str(),
                      name.c_str());
            continue;
        }
        if (f.getBool("rotated")) {
            ELOG_WARN("SpriteFrameCache: %s: frame %s is rotated, which the engine does not read; skipped",
                      plist.c_str(), name.c_str());
            continue;
        }
        if (f.get("offset") && !Plist::parseNumbers(f.getString("offset"), o, 2)) {
            ELOG_WARN("SpriteFrameCache: %s: frame %s has a bad offset, none used", plist.c_str(),
                      name.c_str());
            o[0] = o[1] = 0;
        }
        // A missing size reads as an empty string, fails to parse and falls back to the
        // rectangle's own size.
        if (!Plist::parseNumbers(f.getString("sourceSize"), src, 2) || src[0] <= 0 || src[1] <= 0) {
            src[0] = r[2];
            src[1] = r[3];
        }
        RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, Rect(r[0], r[1], r[2], r[3]),
                                                        Vec2(o[0], o[1]), Size(src[0], src[1]), scale);
        if (!frame) {
            continue;
        }
        frame->setOpaque(f.getBool("opaque"));
        // On a duplicate name the latest load wins; the earlier file's record still holds its own
        // frame.
        _frames[name] = frame;
        entry.frames.emplace_back(name, frame);
    }
    _files.emplace(plist, std::move(entry));
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _files.find(plist);
    if (it == _files.end()) {
        return;
    }
    if (--it->second.loads > 0) {
        return;
    }
    for (const auto& [name, frame] : it->second.frames) {
        auto f = _frames.find(name);
        // Compares the object, not just the name: if atlas B replaced A's "x", removing A leaves
        // B's "x" in place.
        if (f != _frames.end() && f->second.get() == frame.get()) {
            _frames.erase(f);
        }
    }
    _files.erase(it);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) {
        _frames[name] = frame;
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _frames.erase(name);
}

} // namespace engine
