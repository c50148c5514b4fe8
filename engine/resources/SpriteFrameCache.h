// SpriteFrameCache — sprite frames by name, fed from atlas property lists.
#pragma once

#include "engine/base/Ref.h"
#include "engine/resources/SpriteFrame.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Forgets every frame and every loaded atlas.
    static void resetForTesting();

    // Loads the frames of an atlas and its texture. Loads are counted: the frames stay until every load
    // of the file was matched by a removeSpriteFramesFromFile, so a popup that loads and releases an
    // atlas its screen also uses leaves the screen's frames alone. False when nothing could be loaded.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Undoes one load of the atlas; the last one removes its frames (sprites showing them keep them).
    void removeSpriteFramesFromFile(const std::string& plist);
    // A frame by name, or null, silently: callers that need it log.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    // Adds or replaces a named frame that belongs to no file.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    std::size_t getFrameCount() const { return _frames.size(); }
    bool isFileLoaded(const std::string& plist) const { return _files.count(plist) != 0; }

private:
    struct FileEntry {
        int loads = 0;
        // The frames the file gave, so that removing it leaves a same-named frame of another file alone.
        std::vector<std::pair<std::string, RefPtr<SpriteFrame>>> frames;
    };
    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    std::unordered_map<std::string, FileEntry> _files;
};

} // namespace engine
