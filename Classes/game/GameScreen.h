// GameScreen — the layer that plays one quest level: status machine, aiming, shot resolution, score, popups.
#pragma once

#include "app/ScreenLayer.h"
#include "engine/base/Geometry.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/GameUIListener.h"
#include "playfield/BubbleGroup.h"
#include "playfield/GameScreenHooks.h"
#include "popups/PopupEventDelegate.h"
#include "rules/GameIds.h"
#include "rules/LevelRun.h"
#include "rules/ShotResolver.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Scene;
}
class AnimBody;
class BounceBubble;
class Bumper;
class BumperGroup;
class Cannon;
class Drum;
class GameLevelInfo;
class GameLevelProfile;
class GameUILayer;
class GridBubble;
class LevelEnding;
class NextBubble;
class ScoreBucket;
class ShootPath;

// Scene tags of the game's own children.
inline constexpr int KGameTagShootBubble = 1000;
inline constexpr int KGameTagPowerClearEffect = 2000;
// A caption across the screen: a combo, an item used, the target met.
inline constexpr int KGameTagScreenCaption = 3000;

class GameScreen : public ScreenLayer,
                   public GameScreenHooks,
                   public PopupEventDelegate,
                   public GameUIListener {
public:
    // What the current touch drives.
    enum class TouchTarget { None, Drum, Cannon, ShootPath, Screen };

    // A new scene holding a new game screen (z 0, tag 3); null when the level cannot be played.
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<GameScreen> create(engine::Scene* scene);
    bool init(engine::Scene* scene);
    // The screen that is playing, or null when none is (nothing is created behind the caller's back).
    static GameScreen* instance() { return _instance; }
    static engine::Scene* getScene() { return _scene; }
    // Registers the scene factories of the game's two screen ids; the host calls it once.
    static void registerScreens();
    // The text of a level to play instead of the playing level's file (a designer's file); read anew for
    // every play, so a replay starts from the beginning. Empty goes back to the level files.
    static void setLevelTextOverride(const std::string& text);
    // The host's request: -1 exits, 2 back to the level selection, others through gotoScreen.
    static void switchBetweenScreenDirect(int direct);
    void switchBetweenScreen(int direct) override;
    void goBackToSelectLevelScreen();
    bool startChallengeQuest() override;
    void onNativeStartChallenge();

    GameLevelProfile* getProfile() const { return _profile.get(); }
    BubbleGroup* getBubbleGroup() override { return _bubbleGroup.get(); }
    BumperGroup* getBumperGroup() override { return _bumperGroup.get(); }
    ScoreBucket* getBucket() override { return _bucket.get(); }
    Cannon* getCannon() override { return _cannon.get(); }
    ShootPath* getShootPath() const { return _shootPath.get(); }
    NextBubble* getNextBubble() const { return _nextBubble.get(); }
    Drum* getDrum() const { return _drum.get(); }
    GameUILayer* getUILayer() const { return _uiLayer.get(); }
    engine::LayerColor* getDimLayer() const { return _dimLayer.get(); }
    // The level's numbers: status, target, score, power, combos, bonus shots, the challenge's round.
    const LevelRun& getRun() const { return _run; }
    int getStatus() const { return _run.status(); }
    int getNextStatus() const { return _run.nextStatus(); }
    int getChallengeCount() const { return _run.round(); }
    int getScore() const { return _run.score(); }
    int getPower() const { return _run.power(); }
    int getPowerThreshold() const { return _run.powerThreshold(); }
    int getPowerLevel() const { return _run.powerLevel(); }
    int getComboCount() const { return _run.comboCount(); }
    int getAwardShotCount() const { return _run.awardShotCount(); }
    bool isTargetReached() const { return _run.isTargetReached(); }
    bool isAllCleared() const { return _run.isAllCleared(); }
    // Where the running shot stands (0: none), as ShotStage numbers it.
    int getHitStep() const { return idOf(_shotPlay.stage()); }
    int getActivePopupTag() const { return _activePopupTag; }
    TouchTarget getTouchTarget() const { return _touchTarget; }
    const std::vector<std::pair<int, int>>& getAwardItems() const { return _awardItems; }
    const std::vector<engine::RefPtr<BounceBubble>>& getBounceBubbles() const { return _bounceBubbles; }
    // The playing mode of the level record.
    PlayMode getPlayingMode() const;
    int getTheme() const { return _theme; }
    // The theme (1 to 4: pictures and music) a game of that level plays in.
    static int themeOf(const GameLevelInfo* level);
    // The wait after the level is decided, which a tap or Enter hurries.
    LevelEnding* getEnding() const { return _ending.get(); }

    // Stops (pause) or restarts (resume) every timer, action and touch of the screen and its children.
    void pause();
    void resume();

    // ---- status ---------------------------------------------------------------------------------
    void setStatus(int major, int minor);
    void onScheduleStatusNext();
    void onScheduleStartTarget();
    bool hasRemainShootBubble() const;
    // kind 0: the grid was cleared (value 1); kind 1: the score is now `value`.
    bool checkLevelTargetOnCondition(int kind, int value);

    // ---- touches and shooting -------------------------------------------------------------------
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void update(float dt) override;
    // The barrel's limits in degrees, for fingers and keys alike.
    static constexpr float kMinAimAngle = 30;
    static constexpr float kMaxAimAngle = 150;
    // touchY at least 130 world units and the angle within the barrel's limits.
    static bool validateAimAngle(float angle, float touchY);
    void startCannonAimAlongTouchPosition(engine::Vec2 p);
    void rotateCannonAlongPosition(engine::Vec2 p);
    void recordTouchSmoothPoint(engine::Vec2 p);
    // The mean of the smoothing window ((0, 0) when empty).
    engine::Vec2 getSmoothTouchPoint() const;
    void resetTouchVars();
    bool shootBubbleAlongDirection(engine::Vec2 dir);
    bool shootBubbleAlongPosition(engine::Vec2 p);
    void createReadyBubble(bool advance);
    int getBubbleTypeFromProfile(int t);
    void validateShootBubble();
    // The rectangle bubble centres fly in: the screen narrowed to the play field's walls.
    engine::Rect getPlayRect() const;

    // ---- keyboard and gamepad (GameScreenControls.cpp) -------------------------------------------
    // Keys and pads play through the same rules as a finger: the same aim limits, aim line and shoot
    // modes, and nothing happens while a popup is over the game or the HUD is off.
    // Degrees a second the barrel turns at full rate; the fine step is a fraction of it.
    static constexpr float kKeyAimSpeed = 90;
    // Turns the barrel while held: -1 full speed left, 1 full speed right, 0 stops.
    void setKeyAim(float rate);
    float getKeyAim() const { return _keyAimRate; }
    // Fires along the aimed angle, as a finger's release (direct mode) or the confirm button would; true
    // when a bubble left the cannon.
    bool keyShoot();
    // Swaps the loaded bubble with the next, as the HUD's switch button; true when it swapped.
    bool keySwap();
    // Pauses as the HUD's pause button does, or resumes when the pause popup is up with nothing over it.
    bool keyPause();
    // The window lost the player's attention: the pause the back key brings, while the level is live.
    void pauseOnFocusLoss();
    // Playing, not paused, no popup over the game and the HUD live.
    bool acceptsKeys() const;
    // I or Y: opens the item fan with a tap on its corner arrow, so the HUD decides as it would for a
    // finger; an open fan shuts. Nothing while a popup is over the game. True when the fan opened or shut.
    bool keyItems();
    // Escape or B over an open fan (nothing else over the game): shuts it; true when it did.
    bool keyCloseItems();
    // The item fan is open: the direction keys walk its items and Enter uses one, the cannon keeps still.
    bool isItemPanelOpen() const;

    // ---- play-field callbacks -------------------------------------------------------------------
    void onShootBubbleHitGroup(bool placed, int type, Cell cell, Cell hit) override;
    void onCannonReloadReady() override;
    void onBounceBubbleHitBumper(BounceBubble* bubble, Bumper* bumper) override;
    void onBounceBubbleFallBucket(BounceBubble* bubble, int points) override;
    bool onDrumShown() override;
    BounceBubble* createBounceBubble(int type, engine::Vec2 pos, engine::Vec2 velocity,
                                     float bumperDisableDuration, int splitCount);

    // ---- shot resolution ------------------------------------------------------------------------
    void onScheduleBubbleHitGroup();

    // ---- score, power and combos ----------------------------------------------------------------
    void setScore(int value, int mode);
    void updateScore(int delta);
    static int calScoreOnBubbleEliminate(int n) { return ShotResolver::scoreOf(n); }
    void setPower(int value);
    void setPowerLevel(int level);
    Bumper* awardPowerLevel(int index);
    void updatePowerOnBubbleEliminate(int count);
    void playPowerComboEffect(int combo, engine::Vec2 position);
    void onScheduleAwardShoot();
    void playScoringTextEffect(int style, int value, float scale, engine::Vec2 position);
    void playScreenTextEffect(const std::string& text, int style, float hold, float scale,
                              engine::Vec2 position);

    // ---- commands and popups --------------------------------------------------------------------
    int onMenuCommand(int command) override;
    int onPopupEventMenuCommand(engine::Node* popup, int command) override;
    void onPopupEventDismiss(engine::Node* popup) override;
    void showHideActivePopupByTag(int tag, bool show);
    // The shop (command 17), opened on the card of item `focusType` when it is above 0.
    void openShop(int focusType);
    bool hasAward(int rank, int completeCount);
    bool checkAward(int completeCount, const std::vector<std::pair<int, int>>& items);
    int getAwardPowerItemCount(int count, int completeCount) const;
    void sendGameBeginReport();
    void sendGameWinReport();
    void sendGameLoseReport();
    void sendUseReport(int itemType);
    // The level's name in reports: "challengeMode" or "stage_level" counted from 1.
    std::string getReportLevelName() const;

    // ---- power items (GameScreenItems.cpp) ------------------------------------------------------
    // Uses item `type` from the stock; 1 when it was used and charged, 0 when refused.
    int usePowerItem(int type);
    // A level whose item guide is off lets every item be used without counting.
    bool isPowerItemUnlimited() const;
    // Charges one use: free uses of this level first, then the owned (and saved) stock.
    void updatePowerItemCount(bool unlimited, int type);
    void playUsePowerItemEffect(int type);
    void playPowerItemTextEffect(int type);
    void playUseSuperAimEffect();
    void playUseCapsuleEffect();
    // Every item's free uses back to 0, so none carry over from one level to the next.
    static void resetPowerItemFreeCounts();
    // The stock may have grown while the shop was open: the panel's badges and the refraction aim
    // line follow it.
    void refreshPowerItemStock();

    // ---- guides (GameScreenGuide.cpp) ------------------------------------------------------------
    // Takes the level's guide for the event (trigger, value), when one is waiting, into a hidden guide
    // popup; true when one was prepared. Never while another guide popup is up.
    bool checkGuide(int trigger, int value);
    // As checkGuide, and shows it.
    bool checkGuideAndShow(int trigger, int value);
    // Shows the guide prepared earlier, if any.
    void showGuide();
    void showChallengeGuide();
    // Turns the barrel to the open guide step's spot when the game would aim there (at once when
    // `immediate`, else smoothly); true when it turned.
    bool aimAtGuideAction(bool immediate);

    // ---- effects --------------------------------------------------------------------------------
    void playGameLayerShakeEffect(bool strong);
    void playLevelTargetCompleteEffect();
    void onScheduleFireworkEffect();
    void playLevelBubbleAllClearEffect();
    void onScheduleLevelBubbleAllClearEffect();
    void playCurseBubbleBurstEffect(engine::Vec2 pos);
    void playThunderBubbleBurstEffect(engine::Vec2 pos);
    void playPowerClearBubbleBurstEffect(engine::Vec2 pos, float radius);
    void playBubbleBombOutEffect(engine::Vec2 pos);
    void playHitSoundEffect(int n);
    // "pig_1" to "pig_8": the sound of a falling bubble's n-th bumper hit (the eighth and later share one).
    static std::string getHitSoundName(int n);

    void onEnterTransitionDidFinish() override;
    void cleanup() override;

    GameScreen();
    ~GameScreen() override;

    // Effect radius of a power clear and shake radius of a landing shot: eight bubble radii.
    static constexpr float KEffectRadius = ShotResolver::kEffectRadius;

private:
    void initGameLevelProfile();
    void createThemeBgAndFitToScreen(float w, float h);
    void createBubbleGroup(GameLevelProfile* profile, bool reinit);
    void setupLevelBubbles();
    void setupBumpers();
    void scheduleStatusNext(float delay);
    // The player can no longer aim, shoot or press the HUD: the level is decided or over.
    void lockPlayerControls();
    void endOfShot(const BubbleList& falls);
    // The step a shot is at is played: its events in order, then its wait or its end.
    void playShotSteps();
    // One event of a shot; `bubble` is the one at the event's cell before the step began.
    void playShotEvent(const ShotEvent& e, GridBubble* bubble, BubbleList& falls);
    // The power clear lets the next of its frozen bubbles go, with a zap of its light.
    void letPowerClearBubbleGo();
    void fadePowerClearEffect();
    // Every bubble of the event falls into the bumpers; the ones that fell.
    BubbleList dropHangingBubbles(const ShotEvent& fall);
    void winLevel();
    void loseLevel();
    void releaseAssets();
    // Every play-field piece forgets the screen (it is leaving).
    void takeHooksBack();
    // The screen is no longer the one playing: the instance, the HUD's listener and every play-field
    // piece forget it.
    void stopBeingTheScreen();
    void aimAlong(engine::Vec2 p, bool fromTouchBegin);
    void stepKeyAim(float dt);
    // An open item panel takes a key, as it takes a tap, to close itself; true when it did.
    bool closeItemPanelForKey();
    void drumAppear(bool animated, bool autoHide);
    bool drumAllowedInPlay() const;
    void scheduleHitStep(float delay);

    // ---- challenge rounds (GameScreenChallenge.cpp) ----------------------------------------------
    // Minor 3: the round was cleared, the player is told; minor 5: the next round is built and begins.
    void setChallengeRoundStatus(int minor);
    void startNextChallengeRound();

    // ---- guides (GameScreenGuide.cpp) ------------------------------------------------------------
    // The guide popup closed: play resumes when the guide paused it.
    void onGuideDismiss(engine::Node* popup);

    static GameScreen* _instance;
    static engine::Scene* _scene;

    engine::RefPtr<GameUILayer> _uiLayer;
    engine::RefPtr<engine::LayerColor> _dimLayer;
    engine::RefPtr<LevelEnding> _ending;
    engine::RefPtr<BubbleGroup> _bubbleGroup;
    engine::RefPtr<BumperGroup> _bumperGroup;
    engine::RefPtr<Cannon> _cannon;
    engine::RefPtr<ShootPath> _shootPath;
    engine::RefPtr<NextBubble> _nextBubble;
    engine::RefPtr<ScoreBucket> _bucket;
    engine::RefPtr<Drum> _drum;
    engine::RefPtr<engine::SpriteBatchNode> _bounceBatch;
    std::vector<engine::RefPtr<BounceBubble>> _bounceBubbles;
    engine::RefPtr<GameLevelProfile> _profile;
    LevelRun _run;
    std::vector<std::pair<int, int>> _awardItems;
    bool _hasFirstAward = false;
    TouchTarget _touchTarget = TouchTarget::None;
    int _activePopupTag = -1;
    // The running shot, and the power clear's frozen bubbles still to let go.
    ShotPlay _shotPlay;
    BubbleList _hitRemoval;
    std::vector<engine::Vec2> _touchPoints;
    engine::Vec2 _lastTouchPoint;
    engine::RefPtr<AnimBody> _shakeBody;
    std::vector<engine::Vec2> _fireworkPoints;
    float _keyAimRate = 0;
    bool _challengeGuidePending = true;
    bool _assetsReleased = false;
    int _theme = 1;
    // The record being played, captured at build time (the store keeps it alive).
    GameLevelInfo* _levelInfo = nullptr;
    std::string _profileName;
};
