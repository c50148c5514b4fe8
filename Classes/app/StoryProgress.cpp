// StoryProgress — the story cue on the level selection and the player's record of the stories told.
#include "app/StoryProgress.h"

#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "app/ScreenLayer.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <string>

namespace {
// The cue rides on the level selection's scene under its own tag, well clear of screens and popups.
constexpr int kCueTag = 20000;
const char* const kCueTimer = "storyCue";
// Popups sit on the scene under tags 100 and up, the question box at 10000.
constexpr int kFirstPopupTag = 100;
constexpr int kLastPopupTag = 10000;

bool s_enabled = false;

std::string seenKey(int story) {
    return "storySeen" + std::to_string(story);
}

bool isOpen(int stage, int level) {
    const GameLevelInfo* record = GameData::instance()->getQuestLevelInfo(stage, level);
    return record && record->getStatus() >= 1;
}

bool isReached(int story) {
    switch (story) {
    case 1:
        return true; // the player has come to the level selection: the quest begins
    case 2:
        return isOpen(1, 0);
    case 3:
        return isOpen(2, 0);
    case 4: {
        const GameLevelInfo* last = GameData::instance()->getQuestLevelInfo(
            GameData::kQuestStageCount - 1, GameData::kQuestLevelsPerStage - 1);
        return last && last->getStatus() == 2;
    }
    default:
        return false;
    }
}

bool hasOpenPopup(engine::Scene* scene) {
    for (const auto& child : scene->getChildren()) {
        if (child->getTag() >= kFirstPopupTag && child->getTag() <= kLastPopupTag && child->isVisible()) {
            return true;
        }
    }
    return false;
}
} // namespace

void StoryProgress::enable(bool on) {
    s_enabled = on;
    if (!on) {
        ScreenFlow::setSceneBuiltListener(nullptr);
        return;
    }
    ScreenFlow::setSceneBuiltListener([](int id, int, engine::Scene* scene) {
        if (id == KScreenIdSelectLevel) {
            attachCue(scene);
        }
    });
}

bool StoryProgress::isEnabled() {
    return s_enabled;
}

bool StoryProgress::isSeen(int story) {
    return HostBridge::getBool(seenKey(story), false);
}

void StoryProgress::markSeen(int story) {
    HostBridge::beginBatch();
    for (int s = 1; s <= story && s <= kStoryCount; ++s) {
        if (!isSeen(s)) {
            HostBridge::setBool(seenKey(s), true);
        }
    }
    HostBridge::commitBatch();
}

int StoryProgress::dueStory() {
    for (int story = kStoryCount; story >= 1; --story) {
        if (isReached(story)) {
            return isSeen(story) ? 0 : story;
        }
    }
    return 0;
}

int StoryProgress::returnArgOf(int story) {
    const int stage = story >= 1 && story <= kStoryCount ? story - 1 : 0;
    return ScreenFlow::packLevelArg(stage, 0, KLevelArgSelect);
}

void StoryProgress::attachCue(engine::Scene* scene) {
    if (!scene || scene->getChildByTag(kCueTag)) {
        return;
    }
    auto cue = engine::Node::create();
    engine::Node* node = cue.get();
    scene->addChild(cue.get(), 0, kCueTag);
    // The cue is the scene's child, so the scene is there for as long as its timer can fire.
    node->schedule(
        kCueTimer,
        [node](float) {
            if (tellDueStory(dynamic_cast<engine::Scene*>(node->getParent()))) {
                node->unschedule(kCueTimer);
            }
        },
        kRetrySeconds, engine::kRepeatForever, kSettleSeconds);
}

bool StoryProgress::tellDueStory(engine::Scene* scene) {
    if (!scene || engine::Director::getInstance()->getRunningScene() != scene) {
        return false; // still fading in (or out): only a settled screen hands over to a story
    }
    auto* layer = dynamic_cast<ScreenLayer*>(scene->getChildByTag(KScreenTagSelectLevel));
    if (!layer || layer->isSwitchRequested()) {
        return true; // the player is already on the way somewhere: the next visit tells it
    }
    if (hasOpenPopup(scene)) {
        return false; // never over a question the player is answering
    }
    const int story = dueStory();
    if (HostBridge::takeReadFailure()) {
        // The store could not say what was told: a story shown twice is worse than one shown later.
        ELOG_DEBUG("stories: the player's store could not be read; trying again");
        return false;
    }
    if (story == 0) {
        return true;
    }
    const int id = KScreenIdStory1 + story - 1;
    layer->gotoScreen(id, returnArgOf(story));
    if (layer->getNextScreen() == id) {
        ELOG("stories: telling story %d", story);
        markSeen(story);
    }
    return true;
}
