// StoryProgress — when the four comic stories are told: each once, as the player's quest reaches it.
#pragma once

namespace engine {
class Scene;
}

// The opening is told the first time the player comes to the level selection, the two middle stories
// when stages 2 and 3 have opened, and the ending once 4-10 is won. A story is told over the level
// selection, a moment after it has settled on screen, and its close button comes back to the stage it
// opened. What was told is remembered in the player's store; a store from before the stories simply has
// no such keys, and a player who is further on is told only the story of where they are.
class StoryProgress {
public:
    static constexpr int kStoryCount = 4;
    // How long the level selection shows before a story takes over, so its entry is seen.
    static constexpr float kSettleSeconds = 1.0f;
    // How often a story that could not start yet (a question box open, the screen leaving) is tried.
    static constexpr float kRetrySeconds = 0.5f;

    // Hosts call this once at start to let the game tell its stories (off by default, so a host that
    // shows them its own way, or a test, is not interrupted); false turns it off again.
    static void enable(bool on);
    static bool isEnabled();

    // The story the player's progress has reached and not been told (1 to 4, the furthest), or 0.
    static int dueStory();
    static bool isSeen(int story);
    // Remembers the story as told, with every story before it.
    static void markSeen(int story);
    // The level selection's argument when a story closes: the stage list on the stage the story opens.
    static int returnArgOf(int story);

    // Called for every level selection scene built: arms the cue that tells the due story over it.
    static void attachCue(engine::Scene* scene);
    // The cue's check: tells the due story if the scene is the settled level selection. True when a
    // story was started (or none is due, so there is nothing more to wait for).
    static bool tellDueStory(engine::Scene* scene);
};
