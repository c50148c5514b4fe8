// MainMenuScreen — the title screen: sun, bird and logo arrive one after another; quest, challenge,
// settings and exit start from here.
#pragma once

#include "anim/KeyFocusSource.h"
#include "app/ScreenLayer.h"
#include "popups/PopupEventDelegate.h"

#include <array>
#include <vector>

namespace engine {
class LayerColor;
class Scene;
class Sprite;
} // namespace engine
class AnimButton;
class AnimSprite;

class MainMenuScreen : public ScreenOf<MainMenuScreen, KScreenIdMainMenu, KScreenTagMainMenu>,
                       public PopupEventDelegate,
                       public KeyFocusSource {
public:
    // Menu commands: the buttons' ids and what the settings popup sends.
    enum {
        KCommandExit = 1,
        KCommandSetting = 8,
        KCommandQuest = 11,
        KCommandLoginAward = 15,
        KCommandMoreGames = 16,
        KCommandChallenge = 18,
        KCommandCommunity = 21,
        KCommandRecommend = 22,
        KCommandMusic = 101,
        KCommandSfx = 102,
        KCommandShootModeRelease = 103,
        KCommandShootModeConfirm = 104,
    };
    static constexpr int kSunRayCount = 12;
    static constexpr int kSettingZ = 20;
    static constexpr int kLoginAwardZ = 30;
    static constexpr int kLoginAwardTag = 108;

    bool init() override;
    // Out of line: its members hold types this header only names.
    MainMenuScreen();
    ~MainMenuScreen() override;

    // The first request wins; -1 does nothing here (leaving the game goes through switchBetweenScreen).
    void gotoScreen(int id, int arg = 0) override;
    // -1 leaves the application; other values do nothing.
    void switchBetweenScreen(int direct) override;
    // The host's daily challenge start: the host's challenge record becomes the playing level.
    bool startChallengeQuest() override;
    void onNativeStartChallenge();
    void runMenuCommand(int command) override { processMenuCommand(command); }

    void processMenuCommand(int command);
    void clickItem(int id) override { processMenuCommand(id); }
    void startChallenge();

    int onPopupEventMenuCommand(engine::Node* layer, int command) override;
    void onPopupEventDismiss(engine::Node* layer) override;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onKeyBackClicked() override;
    // The shown buttons, while the menu takes touches.
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The timed arrival of the menu's parts.
    void startEntry();
    void onScheduleEntryStep();
    void onScheduleQuestEffect();

    bool isMenuTouchEnabled() const { return _menuTouchEnabled; }
    int getEntryStep() const { return _entryStep; }
    int getQuestEffectState() const { return _questEffectState; }
    // Quest, setting, exit, challenge.
    const std::vector<AnimButton*>& getButtons() const { return _buttons; }
    AnimButton* getButtonById(int id) const;
    engine::LayerColor* getDimLayer() const { return _dim.get(); }
    AnimSprite* getBird() const { return _bird; }
    AnimSprite* getLogo() const { return _logo; }
    engine::Sprite* getMascot() const { return _mascot; }
    engine::Sprite* getPointer() const { return _pointer; }
    engine::Sprite* getSunRay(int i) const { return i >= 0 && i < kSunRayCount ? _rays[i] : nullptr; }

private:
    float fadeDurationTo(int id) const override;
    AnimButton* makeButton(int id, const char* frame, engine::Vec2 position, engine::Node* parent, int z,
                           float scale);
    void showDim(bool on);
    void releaseResources();

    std::vector<AnimButton*> _buttons;
    bool _menuTouchEnabled = true;
    int _entryStep = 0;
    float _entryInterval = 0.4f;
    int _questEffectState = 1;
    engine::RefPtr<engine::LayerColor> _dim;
    std::array<engine::Sprite*, kSunRayCount> _rays{};
    AnimSprite* _bird = nullptr;
    AnimSprite* _logo = nullptr;
    AnimButton* _questButton = nullptr;
    engine::Sprite* _mascot = nullptr;
    engine::Sprite* _pointer = nullptr;
    bool _resourcesLoaded = false;
};
