// StoryScreen — one comic strip whose panels appear one after another; drag or flick it, close it to leave.
#pragma once

#include "anim/KeyFocusSource.h"
#include "app/ScreenLayer.h"
#include "engine/base/Geometry.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
class Sprite;
class SpriteFrameCache;
} // namespace engine
class AnimButton;
class TouchGestureDetector;

class StoryScreen : public ScreenLayer, public KeyFocusSource {
public:
    enum { KButtonClose = 1 };
    // The story each of the screen ids 5 to 8 shows is this id's offset plus one.
    static constexpr int kStoryCount = 4;
    static constexpr float kFirstPanelDelay = 0.4f;
    static constexpr float kPanelInterval = 0.6f;
    static constexpr float kPanelFadeSeconds = 1.0f;
    // How far one arrow press and one page key scroll the strip, in screen heights.
    static constexpr float kKeyScrollPanes = 0.35f;
    static constexpr float kPageScrollPanes = 0.9f;

    // A new scene holding a new story screen at z 0.
    static engine::RefPtr<engine::Scene> createScrene(int story, int returnArg);
    static engine::RefPtr<StoryScreen> create(int story, int returnArg);
    // Lets the loading screen build the four stories for their screen ids.
    static void registerScreen();

    // The atlas of a story, or "" for a number that is not a story.
    static std::string atlasOf(int story);
    // Adds the story's frames; false when the story has no atlas or it cannot be read.
    static bool loadResources(engine::SpriteFrameCache* cache, int story);
    // Drops the story's frames and their texture.
    static void removeResources(engine::SpriteFrameCache* cache, int story);
    // How far panel k (from 1) of a story slides under the panel above it, in 480-wide art units.
    static float comicOverlap(int story, int k);
    // The panel count of a story: 1 for a number that is not a story.
    static int comicPartCount(int story);

    ~StoryScreen() override;

    // The frame of panel k (from 1), or "" when the story has no frames.
    std::string loadComicFrameName(int k) const;
    int loadComicPartCount() const { return comicPartCount(_story); }
    // The height panel k adds to the strip: its drawn height less its overlap (never below 0).
    float getComicHeight(const engine::Node* panel, int k) const;

    // Restarts the reveal: the first panel comes 0.4 s later, each next one 0.6 s after that.
    void startComic();
    void onScheduleComicEffect();
    // Where the strip goes for a finger (or a fling) moved by `delta` from `base`: past either end it
    // follows at half the distance while dragging and springs back to that end once released.
    engine::Vec2 calComicTargetScrollPos(engine::Vec2 base, engine::Vec2 delta, bool dragging) const;

    AnimButton* buttonHitTest(engine::Vec2 p) const;
    AnimButton* getButtonById(int id) const;
    // The press pulse of a button.
    void touchItem(int id);
    // Id 1 leaves for the level selection with the argument the story was opened with.
    void clickItem(int id) override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void update(float dt) override;
    void onExit() override;

    // Keys: the close button is the one target; Up/Down and the page keys scroll the strip.
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;
    bool onKeyEdge(KeyDirection direction) override;
    bool onKeyPage(int step) override;
    // Escape leaves the story as its close button does.
    std::optional<engine::Vec2> getKeyClosePoint() const override { return tapPointOf(_closeButton); }
    // Scrolls the strip by `panes` screen heights (positive: on down the strip), stopping at its top and
    // at the newest panel shown.
    void scrollStripBy(float panes);

    engine::Node* getComicLayer() const { return _comicLayer; }
    AnimButton* getCloseButton() const { return _closeButton; }
    // The last panel first: panel k is at index panelCount - k.
    const std::vector<engine::Sprite*>& getPanels() const { return _panels; }
    engine::Sprite* getPanel(int k) const;
    int getStory() const { return _story; }
    int getPanelCount() const { return _panelCount; }
    int getReturnArg() const { return _returnArg; }
    int getNextPanel() const { return _nextPanel; }
    float getStripHeight() const { return _stripHeight; }
    engine::Vec2 getScrollTarget() const { return _scrollTarget; }
    bool isDragging() const { return _pressedItem != nullptr && _pressedItem == _comicLayer; }
    // The strip's resting positions: its top at the screen's top, and its bottom at the screen's bottom.
    float getStripTopY() const;
    float getStripEndY() const;

protected:
    float fadeDurationTo(int id) const override;

private:
    bool initWithStory(int story, int returnArg);
    void buildPanels();
    void endTouch(engine::Touch* touch, bool released);

    engine::Node* _comicLayer = nullptr;
    AnimButton* _closeButton = nullptr;
    engine::Size _screenSize;
    engine::Node* _pressedItem = nullptr;
    std::vector<AnimButton*> _buttons;
    std::vector<engine::Sprite*> _panels;
    int _story = 0;
    int _panelCount = 0;
    int _returnArg = 0;
    engine::Vec2 _touchStart, _scrollStart, _scrollTarget;
    engine::RefPtr<TouchGestureDetector> _gesture;
    int _nextPanel = 1;
    float _stripHeight = 0;
    // Where the reveal wants the strip: the newest panel's bottom at the screen's bottom.
    float _revealY = 0;
    // The one finger the screen follows (-1 none): a second finger is left alone.
    int _touchId = -1;
    // Time since the finger last moved: a finger that rested before lifting throws nothing.
    float _sinceLastMove = 0;
    bool _resourcesLoaded = false;
};
