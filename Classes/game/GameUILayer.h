// GameUILayer — the game's head-up display: score and stars, target, level, grid progress and buttons.
#pragma once

#include "anim/AnimButton.h"
#include "anim/AnimSprite.h"
#include "anim/KeyFocusSource.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/GameUIPowerItemPanel.h"
#include "game/GameUIProgressBar.h"
#include "popups/PopupEventDelegate.h"
#include "rules/GameIds.h"

#include <array>
#include <vector>

class Bumper;
class LevelRun;

// For the keys, the HUD offers only the open item fan: everything else in play has a key of its own.
class GameUILayer : public engine::Layer, public PopupEventDelegate, public KeyFocusSource {
public:
    // Commands of the HUD's own buttons (the game screen's menu commands).
    static constexpr int kCommandPause = idOf(GameCommand::Pause);
    static constexpr int kCommandSwitchBubble = idOf(GameCommand::SwitchBubble);
    static constexpr int kCommandShootConfirm = idOf(GameCommand::ShootConfirm);
    // Served before the game screen (0) and after every popup (-10 and below).
    static constexpr int kTouchPriority = -3;
    static constexpr int kDropSpriteCount = 6;
    // touchedButton while the item panel owns the touch.
    static constexpr int kTouchedItemPanel = -100;

    // The HUD's pictures are drawn for a 480-wide screen; wider screens (768 on 3:4 tablets) show them
    // larger by this factor so that they keep their places and sizes relative to the layout and text.
    static float getArtScale();

    // Builds the HUD for the game scene, where it looks for popups; the caller adds it to the scene.
    static engine::RefPtr<GameUILayer> create(engine::Scene* scene);
    bool initWithScene(engine::Scene* scene);
    ~GameUILayer() override;

    // Daily challenge (mode 1): the round number; otherwise "stage-level", both counted from 1.
    void setLevel(int mainLevel, int subLevel, int mode, int challengeCount);
    // Daily challenge: removed lines; score target (1): the score to reach; otherwise the clear-all text.
    void setLevelTarget(int target, int condition, int mode, int removedLines);
    // The three star thresholds; places the stars along the score bar.
    void setScoreScale(int s1, int s2, int s3);
    // Shows the score; outside the daily challenge also the bar fill and the stars.
    void setScore(int score, int mode);
    void setProgressAndStar(int score);
    // Starts the grid progress count from `rows` content rows (none: column and marker hidden).
    void setupBubbleProgress(int rows);
    // The marker climbs as the grid shrinks; rows above the last value are ignored.
    void setBubbleProgress(int rows);
    // The level's run whose numbers the HUD reads (the game screen's own; null once the screen goes).
    void setLevelRun(const LevelRun* run) { _run = run; }
    // The bumper step the power meter's next fill brings; the game screen works it out from the bumpers.
    void setPowerStep(int step) { _powerStep = step; }
    // A new bumper on place holder `placeHolder` drops in from above the screen after `delay` seconds
    // (negative: at once); the real bumper shows once it has landed.
    void playPowerLevelupEffect(int placeHolder, Bumper* bumper, float delay);
    // A lost bumper's picture rises and fades where it stood.
    void playPowerLossEffect(Bumper* bumper);
    // A disabled HUD ignores taps on its buttons; with blockTouches it also keeps every touch from the
    // game screen below.
    void setEnable(bool enabled, bool blockTouches);
    // 0 no confirm button, 1 dimmed, 2 shown.
    void updateShootModeUI(int mode);
    void showHideSwitchBubbleButton(bool show);
    engine::Vec2 getSwitchBubbleButtonPos() const;
    void showHidePowerItemPanel(bool show);
    // Slides the panel open or shut, when it is shown at all.
    void expandCollapsePowerItemPanel(bool expand);
    void refreshPowerItemUI(int itemType);
    // An unlimited level: the panel's badges show 99 from now on.
    void setPowerItemCountUnlimited();
    GameUIPowerItemPanel* getPowerItemPannel() const { return _itemPanel.get(); }
    // Sends the command to the game screen; its answer (non-zero when carried out).
    int clickItem(int command);

    // ---- State, for the game screen and tests ---------------------------------------------------
    bool isEnable() const { return _enabled; }
    bool isBlockTouches() const { return _blockTouches; }
    int getShootModeUI() const { return _shootModeUI; }
    int getShownStars() const { return _shownStars; }
    // The power meter as the level's run has it; -1 for both in a level without one (or no run).
    int getPower() const;
    int getPowerThreshold() const;
    int getPowerStep() const { return _powerStep; }
    int getProgressTotal() const { return _progressTotal; }
    int getProgressCurrent() const { return _progressCurrent; }
    int getTouchedButton() const { return _touchedButton; }
    engine::LabelBMFont* getScoreLabel() const { return _scoreLabel.get(); }
    engine::LabelBMFont* getTargetLabel() const { return _targetLabel.get(); }
    engine::LabelBMFont* getLevelLabel() const { return _levelLabel.get(); }
    engine::Sprite* getTargetText() const { return _targetText.get(); }
    GameUIProgressBar* getScoreBar() const { return _scoreBar.get(); }
    AnimSprite* getStar(int i) const;
    engine::Sprite* getProgressColumn() const { return _progressBar.get(); }
    AnimSprite* getProgressMarker() const { return _progressMarker.get(); }
    AnimSprite* getDropSprite(int i) const;
    float getDropTimer(int i) const;
    AnimButton* getPauseButton() const { return _pauseButton.get(); }
    AnimButton* getSwitchButton() const { return _switchButton.get(); }
    AnimButton* getConfirmButton() const { return _confirmButton.get(); }
    // The level item of the top bar (background, icon, label), hidden for a host-started challenge.
    bool isLevelItemVisible() const;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void onKeyBackClicked() override;
    void onPopupEventDismiss(engine::Node* layer) override;
    // The open fan's items (none while it is shut or the HUD is off); an open fan takes every tap.
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;
    bool isKeyModal() const override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    GameUILayer() = default;

private:
    void loadAtlas();
    void releaseAtlas();
    bool buildTopBar(int mode);
    void buildButtons();
    void placeMarker(bool animate);

    engine::Scene* _gameScene = nullptr;
    bool _atlasLoaded = false;

    engine::RefPtr<engine::LabelBMFont> _scoreLabel, _targetLabel, _levelLabel;
    engine::RefPtr<engine::Sprite> _targetText;
    std::array<engine::RefPtr<engine::Sprite>, 2> _levelItem; // background, icon; the label is _levelLabel
    engine::RefPtr<GameUIProgressBar> _scoreBar;
    std::array<engine::RefPtr<AnimSprite>, 3> _stars;
    engine::RefPtr<engine::Sprite> _progressBar;
    engine::RefPtr<AnimSprite> _progressMarker;
    std::array<engine::RefPtr<AnimSprite>, kDropSpriteCount> _dropSprites;
    std::array<engine::RefPtr<Bumper>, kDropSpriteCount> _dropBumpers;
    std::array<float, kDropSpriteCount> _dropTimers{};
    engine::RefPtr<AnimButton> _pauseButton, _switchButton, _confirmButton;
    std::vector<AnimButton*> _buttons;
    engine::RefPtr<GameUIPowerItemPanel> _itemPanel;

    int _touchedButton = -1;
    bool _enabled = false;
    bool _blockTouches = false;
    int _shootModeUI = 0;
    std::array<int, 3> _scoreScale{};
    int _shownStars = -1;
    int _progressTotal = 0;
    int _progressCurrent = 0;
    const LevelRun* _run = nullptr; // not owned
    int _powerStep = 0;
};
