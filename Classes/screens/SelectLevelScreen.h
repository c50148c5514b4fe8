// SelectLevelScreen — where the player picks a quest level: a paged stage list and a paged level list.
#pragma once

#include "anim/KeyFocusSource.h"
#include "app/ScreenLayer.h"
#include "popups/PopupEventDelegate.h"
#include "screens/ScrollGridLayout.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Scene;
class Sprite;
class SpriteFrame;
} // namespace engine
class AnimButton;
class AnimSprite;
class BubbleGroupProfile;

class SelectLevelScreen : public ScreenOf<SelectLevelScreen, KScreenIdSelectLevel, KScreenTagSelectLevel>,
                          public ScrollGridLayoutDelegate,
                          public PopupEventDelegate,
                          public KeyFocusSource {
public:
    enum { KModeNone = 0, KModeStage = 1, KModeLevel = 2 };
    enum { KButtonClose = 1, KButtonStart = 2 };
    static constexpr int kStageCount = 4;
    static constexpr int kLevelCount = 10;
    static constexpr int kDotCount = 20;

    bool init() override;
    // Out of line: its members hold types this header only names.
    SelectLevelScreen();
    ~SelectLevelScreen() override;

    // The level to open on (from the loading screen when the switch argument carries a flag). A level
    // that was just unlocked is announced; a just-unlocked first level of a stage opens the stage list.
    void setEntryHighlightItem(int mainLevel, int subLevel, int arg) override;
    // The level selection leaves with a plain argument (a story keeps its own); -1 leaves the application.
    void gotoScreen(int id, int arg = 0) override;

    void gotoModeWithAnim(int mode, bool animated, int index);
    void populateStageItems();
    void populateLevelItems();
    // The miniatures of a stage's levels from its preview file (one bubble group per level); empty when
    // the file is missing or holds no group.
    static std::vector<engine::RefPtr<BubbleGroupProfile>> parseLevelPreviewProfile(int stage);
    void updateIndicator(bool visible, int current, int count);
    void startEntry();
    void startItemEntry();

    void clickItem(int id) override;
    void touchItem(int id);

    void onGridLayoutUpdated(ScrollGridLayout* layer, const std::vector<engine::Vec2>& centres) override;
    void onGridItemClicked(ScrollGridLayout* layer, int index) override;
    void onPopupEventDismiss(engine::Node* layer) override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onKeyBackClicked() override;
    // The close and start buttons of the mode shown (the grids offer their tiles themselves).
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;
    // Escape goes back one screen as the close button does: from a stage's levels to the stages, from
    // the stages to the main menu.
    std::optional<engine::Vec2> getKeyClosePoint() const override { return tapPointOf(_closeButton); }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    int getMode() const { return _mode; }
    int getCurStage() const { return _curStage; }
    int getCurLevel() const { return _curLevel; }
    int getEntryStage() const { return _entryStage; }
    int getEntryLevel() const { return _entryLevel; }
    bool isJustUnlocked() const { return _justUnlocked; }
    ScrollGridLayout* getStageGrid() const { return _stageGrid; }
    ScrollGridLayout* getLevelGrid() const { return _levelGrid; }
    AnimButton* getCloseButton() const { return _closeButton; }
    AnimButton* getStartButton() const { return _startButton; }
    engine::Sprite* getDot(int i) const { return i >= 0 && i < kDotCount ? _dots[i] : nullptr; }
    const std::vector<AnimButton*>& getActiveButtons() const { return _activeButtons; }
    // The cached miniatures of a stage (read when its levels were first shown).
    const std::vector<engine::RefPtr<BubbleGroupProfile>>& getPreviews(int stage) const;

private:
    float fadeDurationTo(int id) const override;
    void onExitRequested() override;
    void loadAtlas(const std::string& plist);
    void releaseAtlases();
    void scheduleHideOtherGrid(int mode);
    AnimButton* makeButton(int id, const std::string& frame, engine::Vec2 position);

    int _mode = KModeNone;
    int _curStage = 0;
    int _curLevel = 0;
    int _entryStage = -1;
    int _entryLevel = -1;
    int _entryFlags = 0;
    bool _nextLevelFlag = false;
    bool _justUnlocked = false;

    ScrollGridLayout* _stageGrid = nullptr;
    ScrollGridLayout* _levelGrid = nullptr;
    std::array<engine::Sprite*, kDotCount> _dots{};
    AnimButton* _closeButton = nullptr;
    AnimButton* _startButton = nullptr;
    AnimSprite* _deco1 = nullptr;
    AnimSprite* _deco2 = nullptr;
    std::vector<AnimButton*> _activeButtons;
    std::array<engine::RefPtr<engine::SpriteFrame>, kStageCount> _stagePictures;
    std::array<std::vector<engine::RefPtr<BubbleGroupProfile>>, kStageCount> _previews;
    int _dotsLaidOut = -1;
    bool _populating = false;
    std::vector<std::string> _atlases;
};
