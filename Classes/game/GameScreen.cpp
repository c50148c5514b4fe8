// GameScreen — building the level, the status machine, touches and aiming, falling bubbles.
#include "game/GameScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/ScreenRatio.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/GameUILayer.h"
#include "level/GameLevelProfile.h"
#include "playfield/BounceBubble.h"
#include "playfield/BubbleType.h"
#include "playfield/Bumper.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/Drum.h"
#include "playfield/GridBubble.h"
#include "playfield/NextBubble.h"
#include "playfield/ScoreBucket.h"
#include "playfield/ShootBubble.h"
#include "playfield/ShootPath.h"
#include "popups/PopupChallengeWin.h"
#include "popups/PopupGameFail.h"
#include "popups/PopupGamePause.h"
#include "popups/PopupGameWin.h"
#include "popups/PopupLevelNotice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

GameScreen* GameScreen::_instance = nullptr;
engine::Scene* GameScreen::_scene = nullptr;

namespace {

std::string& levelTextOverride() {
    static std::string text;
    return text;
}

constexpr float kRadius = BubbleGroup::KBubbleRadius;
constexpr float kPlayWidth = BubbleGroup::KPlayFieldWidth;
// The screen width the play field's frame is drawn around.
constexpr float kPhoneWidth = 480;

std::string themeName(const char* pattern, int theme) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, theme);
    return buf;
}

float W() {
    return Utils::getScreenAdaptSize();
}

float H() {
    return Utils::getScreenBounds().size.height;
}

// Where the grid hangs from: just under the beam across the top of the screen.
float gridTopY() {
    float topFrameHeight = 0;
    if (auto* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName("theme_front_top")) {
        topFrameHeight = frame->getOriginalSize().height;
    }
    return H() - 0.9111f * topFrameHeight;
}

engine::Vec2 normalise(engine::Vec2 v) {
    float len = v.length();
    return len > 0 ? v / len : engine::Vec2(0, 0);
}

} // namespace

GameScreen::GameScreen() = default;

GameScreen::~GameScreen() {
    if (_instance == this) {
        _instance = nullptr;
        _scene = nullptr;
    }
    if (GameScreenHooks::instance() == this) {
        GameScreenHooks::setInstance(nullptr);
    }
    if (GameUIListener::instance() == this) {
        GameUIListener::setInstance(nullptr);
    }
}

engine::RefPtr<engine::Scene> GameScreen::scene() {
    auto s = engine::Scene::create();
    if (!s) {
        return nullptr;
    }
    auto layer = create(s.get());
    if (!layer) {
        return nullptr;
    }
    s->addChild(layer.get(), 0, KScreenTagGame);
    return s;
}

engine::RefPtr<GameScreen> GameScreen::create(engine::Scene* scene) {
    engine::RefPtr<GameScreen> screen(new GameScreen());
    if (!screen->init(scene)) {
        return nullptr;
    }
    return screen;
}

void GameScreen::registerScreens() {
    auto factory = [](int) -> engine::RefPtr<engine::Scene> {
        auto s = scene();
        if (!s) {
            // The level cannot be played: go back to where the player chose it rather than show nothing.
            ELOG_ERROR("the game screen could not be built; back to the level selection");
            if (ScreenFlow::hasScreen(KScreenIdSelectLevel)) {
                return ScreenFlow::createScene(KScreenIdSelectLevel, 0);
            }
            if (ScreenFlow::hasScreen(KScreenIdMainMenu)) {
                return ScreenFlow::createScene(KScreenIdMainMenu, 0);
            }
        }
        return s;
    };
    ScreenFlow::registerScreen(KScreenIdGameLevel, factory);
    ScreenFlow::registerScreen(KScreenIdGame, factory);
}

PlayMode GameScreen::getPlayingMode() const {
    return _levelInfo ? static_cast<PlayMode>(_levelInfo->getMode()) : PlayMode::Quest;
}

// ---- building -----------------------------------------------------------------------------------

bool GameScreen::init(engine::Scene* scene) {
    if (!scene || !engine::Layer::init()) {
        return false;
    }
    _levelInfo = GameData::instance()->getPlayingLevelInfo();
    _theme =
        getPlayingMode() == PlayMode::DailyChallenge ? 1 : (_levelInfo ? _levelInfo->getMainLevel() + 1 : 1);
    _theme = std::clamp(_theme, 1, 4);
    // Free item uses were a gift to the last level only; this one earns its own at the start of play.
    resetPowerItemFreeCounts();

    initGameLevelProfile();
    if (!_profile) {
        // A missing level file must not start an empty level.
        ELOG_ERROR("the level \"%s\" cannot be read; the game screen is not built", _profileName.c_str());
        return false;
    }

    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("map_game_element_effects.plist");
    frames->addSpriteFramesWithFile("map_game_elements.plist");
    frames->addSpriteFramesWithFile(themeName("map_theme%.2d_back.plist", _theme));
    frames->addSpriteFramesWithFile(themeName("map_theme%.2d_front.plist", _theme));

    _instance = this;
    _scene = scene;
    GameScreenHooks::setInstance(this);
    GameUIListener::setInstance(this);

    const float w = W();
    const float h = H();
    const PlayMode mode = getPlayingMode();

    _uiLayer = GameUILayer::create(scene);
    if (_uiLayer) {
        scene->addChild(_uiLayer.get(), 3);
    }
    _dimLayer = engine::LayerColor::create(engine::Color4B{0, 0, 0, 96}, w, h);
    scene->addChild(_dimLayer.get(), 2);
    _dimLayer->setVisible(false);

    createThemeBgAndFitToScreen(w, h);

    // The panel enlarges itself on wide (3:4) screens, so its offset past the left edge scales with W too.
    _nextBubble = NextBubble::create(_theme, engine::Vec2(-0.138f * w, 0.206f * w));
    if (_nextBubble) {
        addChild(_nextBubble.get(), 6);
    }
    _cannon = Cannon::create(Utils::getScreenBounds());
    if (_cannon) {
        _cannon->setPosition(w / 2, 0.15625f * w);
        addChild(_cannon.get(), 2);
    }
    engine::Vec2 cannonPos(w / 2, 0.15625f * w);
    _shootPath = ShootPath::create(this, cannonPos, 4.104f, 400, 4);
    if (_shootPath) {
        addChild(_shootPath.get(), 1);
    }

    createBubbleGroup(_profile.get(), false);
    setupLevelBubbles();

    _drum = Drum::create();
    if (_drum) {
        _drum->setPosition(w - 0.078f * w, 0.297f * w);
        addChild(_drum.get(), 7);
    }
    _bucket = ScoreBucket::create(this, 9, 12, 11);
    if (_bucket) {
        addChild(_bucket.get(), 9);
    }
    _bumperGroup = BumperGroup::create();
    if (_bumperGroup) {
        addChild(_bumperGroup.get(), 8);
    }
    _bounceBatch = engine::SpriteBatchNode::create("map_game_elements.pvr.ccz", 100);
    if (_bounceBatch) {
        addChild(_bounceBatch.get(), 10);
    }

    setupBumpers();
    createReadyBubble(false);

    if (_uiLayer) {
        int mainLevel = _levelInfo ? _levelInfo->getMainLevel() : 0;
        int subLevel = _levelInfo ? _levelInfo->getSubLevel() : 0;
        _uiLayer->setLevel(mainLevel, subLevel, idOf(mode), _challengeCount);
        _uiLayer->setLevelTarget(_profile->getTarget(), _profile->getTargetCondition(), idOf(mode),
                                 _bubbleGroup ? _bubbleGroup->getRemoveLineCount() : 0);
        _uiLayer->setScoreScale(_profile->getScoreScale1(), _profile->getScoreScale2(),
                                _profile->getScoreScale3());
    }
    setScore(0, idOf(mode));
    setPowerLevel(0);
    setPower(0);
    if (_uiLayer) {
        _uiLayer->updateShootModeUI(GameData::instance()->getSettingShootMode() == 1 ? 2 : 0);
    }

    _targetReached = false;
    _allCleared = false;
    _comboCount = 0;
    if (_nextBubble) {
        _nextBubble->hide(false);
    }
    if (_drum) {
        _drum->hide(false);
    }
    if (_uiLayer) {
        _uiLayer->setupBubbleProgress(_bubbleGroup ? _bubbleGroup->getContentRowCount() : 0);
        _uiLayer->showHidePowerItemPanel(!_profile->isGuideOptionDisabled(3));
        _uiLayer->setEnable(false, true);
        if (_profile->isGuideOptionDisabled(5)) {
            _uiLayer->setPowerItemCountUnlimited();
        }
    }
    if (_bumperGroup) {
        _bumperGroup->setVisible(false);
    }

    _nextStatus = 0;
    _hitRemoval.clear();
    _hitChain = nullptr;
    _hitPandora = nullptr;
    _shakeBody = nullptr;
    _nextScreen = -1;
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    _activePopupTag = -1;
    _touchTarget = TouchTarget::None;
    _hitStep = 0;
    _guideShotCount = 0;

    AudioController::instace()->playBgMusic(themeName("bg_theme_%d", _theme), true);

    if (_bubbleGroup) {
        _bubbleGroup->setOrigin(engine::Vec2((w - kPlayWidth) / 2, h + _bubbleGroup->getContentHeight()));
    }
    if (_cannon) {
        _cannon->rotateBarrel(90);
        _cannon->setEnable(false);
    }
    return true;
}

void GameScreen::setLevelTextOverride(const std::string& text) {
    levelTextOverride() = text;
}

void GameScreen::initGameLevelProfile() {
    _profileName = _levelInfo ? _levelInfo->getProfile() : std::string("Test Level");
    ELOG("Play Level: %s", _profileName.c_str());
    if (!levelTextOverride().empty()) {
        _profile = GameLevelProfile::createWithContent(levelTextOverride());
        if (_profile && _profile->getGroupCount() == 0) {
            ELOG_ERROR("the level to play defines no bubble group");
            _profile = nullptr;
        }
        return;
    }
    _profile = GameLevelProfile::createWithFileName(_profileName);
}

void GameScreen::createThemeBgAndFitToScreen(float w, float h) {
    if (auto back = AnimSprite::createWithSpriteFrameName("theme_back")) {
        back->setAnchorPoint({0.5f, 0.5f});
        back->setPosition(w / 2, h / 2);
        // The scenery is drawn for the 3:4 tablets and a little taller: on the tallest phones (21:9) it is
        // enlarged to reach the top and bottom edges.
        const engine::Size art = back->getContentSize();
        if (art.width > 0 && art.height > 0) {
            back->setScale(std::max({1.0f, w / art.width, h / art.height}));
        }
        addChild(back.get(), 0);
    }
    // The side posts are the walls shots turn at: they stand beside the play field, which keeps its width
    // on every screen, as they do on a phone 480 wide. On wider screens (3:4 tablets) the strips outside
    // them are scenery; standing at the screen edges they would leave the turns at invisible walls. Out
    // there they are no longer behind the HUD's side columns, so they also reach up to the top beam. So
    // they do on phones taller than 10:17 (20:9 and up), where their art would stop well below the HUD.
    const float postInset = std::max(0.0f, (w - kPhoneWidth) / 2);
    const ScreenRatioProfileInfo tallest = screenRatioProfileInfo(KScreenRatioProfile10v17);
    const bool tallerThanPhones = h * tallest.designWidth > w * tallest.designHeight * 1.001f;
    const float postReach = gridTopY();
    auto placePost = [&](AnimSprite* post, float x, float scaleY) {
        post->setPosition(x, 0);
        const float height = post->getContentSize().height;
        if ((postInset > 0 || tallerThanPhones) && height > 0) {
            scaleY = std::max(scaleY, postReach / height);
        }
        post->setScaleY(scaleY);
        addChild(post, 5);
    };
    if (auto left = AnimSprite::createWithSpriteFrameName("theme_front_left")) {
        left->setAnchorPoint({0, 0});
        placePost(left.get(), postInset, 1);
    }
    if (auto right = AnimSprite::createWithSpriteFrameName("theme_front_right")) {
        right->setAnchorPoint({1, 0});
        placePost(right.get(), w - postInset, 1 + (1.184f - 1) * Utils::getScreenHeightRatio());
    }
    if (auto top = AnimSprite::createWithSpriteFrameName("theme_front_top")) {
        top->setAnchorPoint({0.5f, 1});
        top->setPosition(w / 2, h);
        addChild(top.get(), 5);
    }
}

void GameScreen::createBubbleGroup(GameLevelProfile* profile, bool reinit) {
    BubbleGroupProfile* group = profile ? profile->getCurGroup() : nullptr;
    if (!group) {
        return;
    }
    const float top = gridTopY();
    const int ratio = Utils::getScreenRatioProfile();
    const float rows = (ratio == 2 || ratio == 3) ? 10.5f : 9.5f;
    const float bottom = top - rows * kRadius * BubbleGroup::KRowHeightFactor;
    if (reinit && _bubbleGroup) {
        _bubbleGroup->reInit(group->getRow(), group->getCol(), group->isFirstLineHalfAlign(), kRadius, top,
                             bottom, "map_game_elements.pvr.ccz", true);
        return;
    }
    _bubbleGroup = BubbleGroup::create(group->getRow(), group->getCol(), group->isFirstLineHalfAlign(),
                                       kRadius, top, bottom, "map_game_elements.pvr.ccz", true);
    if (_bubbleGroup) {
        addChild(_bubbleGroup.get(), 3);
    }
}

void GameScreen::setupLevelBubbles() {
    BubbleGroupProfile* group = _profile ? _profile->getCurGroup() : nullptr;
    if (!group || !_bubbleGroup) {
        return;
    }
    Utils::setupBubbleMapping(group->isRandomColorMapping());
    const int cols = std::max(1, group->getCol());
    const auto& cells = group->getBubbles();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        int t = Utils::randomMapBubbleType(cells[i].first);
        if (t <= 0) {
            continue;
        }
        int x = static_cast<int>(i) % cols;
        int y = static_cast<int>(i) / cols;
        GridBubble* b = _bubbleGroup->setBubble(t, x, y);
        if (!b) {
            continue;
        }
        if (cells[i].second > 0) {
            b->setShield(cells[i].second);
        }
        if (BubbleType::hasLayoutOverlay(t)) {
            Utils::configBubbleEffect(b->getOverlayEffect(), t);
        }
    }
    if (group->getRandomMode() == 2) {
        _bubbleGroup->processBubblesWithRulesOfNotDrop(group->getPickType());
        _bubbleGroup->processSpecialTypeBubblesWithLayout(group->getPickType());
    }
}

void GameScreen::setupBumpers() {
    if (!_bumperGroup) {
        return;
    }
    const float w = W();
    const float c = w / 2;
    const engine::Vec2 places[6] = {{c - 0.375f * w, 0.5f * w},    {c - 0.156f * w, 0.4375f * w},
                                    {c + 0.156f * w, 0.4375f * w}, {c + 0.375f * w, 0.5f * w},
                                    {c - 0.25f * w, 0.1875f * w},  {c + 0.25f * w, 0.1875f * w}};
    for (const auto& p : places) {
        _bumperGroup->createBumperPlaceHolder(p);
    }
    for (const auto& [index, type] : _profile->getPowerScaleStart()) {
        _bumperGroup->setBumper(index, type, false);
    }
}

// ---- entering and leaving -----------------------------------------------------------------------

void GameScreen::onEnterTransitionDidFinish() {
    ScreenLayer::onEnterTransitionDidFinish();
    if (_assetsReleased) {
        return;
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "map_game_element_effects_power_clear.plist");
    scheduleOnce(
        "startTarget", [this](float) { onScheduleStartTarget(); }, 0.5f);
}

void GameScreen::cleanup() {
    // Leaving the stage for good (not a pause): the music and the level's atlases go with it.
    releaseAssets();
    ScreenLayer::cleanup();
}

void GameScreen::releaseAssets() {
    if (_assetsReleased) {
        return;
    }
    _assetsReleased = true;
    setTouchEnabled(false);
    AudioController::instace()->stopBgMusic();
    auto* frames = engine::SpriteFrameCache::getInstance();
    auto* textures = engine::TextureCache::getInstance();
    const std::string atlases[] = {
        "map_game_element_effects", "map_game_elements", themeName("map_theme%.2d_back", _theme),
        themeName("map_theme%.2d_front", _theme), "map_game_element_effects_power_clear"};
    for (const auto& a : atlases) {
        frames->removeSpriteFramesFromFile(a + ".plist");
        textures->removeTextureForKey(a + ".pvr.ccz");
    }
    if (_instance == this) {
        _instance = nullptr;
        _scene = nullptr;
    }
    if (GameScreenHooks::instance() == this) {
        GameScreenHooks::setInstance(nullptr);
    }
    if (GameUIListener::instance() == this) {
        GameUIListener::setInstance(nullptr);
    }
}

void GameScreen::pause() {
    // The exit handling without leaving the scene: the layer's touches and every child's timers, actions
    // and updates stop with it.
    engine::Layer::onExit();
}

void GameScreen::resume() {
    engine::Layer::onEnter();
}

// ---- screen switching ---------------------------------------------------------------------------

void GameScreen::switchBetweenScreenDirect(int direct) {
    if (direct == KScreenIdExit) {
        Utils::exitApp();
        return;
    }
    if (GameScreen* screen = instance()) {
        screen->switchBetweenScreen(direct);
    }
}

void GameScreen::switchBetweenScreen(int direct) {
    if (direct == KScreenIdExit) {
        Utils::exitApp();
        return;
    }
    if (direct == KScreenIdSelectLevel) {
        goBackToSelectLevelScreen();
        return;
    }
    gotoScreen(direct, 0);
    if (direct == KScreenIdGame) {
        UserRecord::instance()->sendChallengeReport();
    }
}

void GameScreen::goBackToSelectLevelScreen() {
    int mainLevel = _levelInfo ? _levelInfo->getMainLevel() : 0;
    int subLevel = _levelInfo ? _levelInfo->getSubLevel() : 0;
    gotoScreen(KScreenIdSelectLevel, ScreenFlow::packLevelArg(mainLevel, subLevel, KLevelArgFromGame));
}

bool GameScreen::startChallengeQuest() {
    ELOG("gameScreen startChallengeQuest");
    onNativeStartChallenge();
    return true;
}

void GameScreen::onNativeStartChallenge() {
    GameData::instance()->setPlayingLevelInfo(GameData::instance()->getCMChallengeLevelInfo());
    AudioController::instace()->playSfx("start_game");
    gotoScreen(KScreenIdGame, 0);
}

// ---- status machine -----------------------------------------------------------------------------

void GameScreen::scheduleStatusNext(float delay) {
    scheduleOnce(
        "statusNext", [this](float) { onScheduleStatusNext(); }, delay);
}

void GameScreen::onScheduleStatusNext() {
    unschedule("statusNext");
    if (_nextStatus > 0) {
        int next = _nextStatus;
        _nextStatus = 0;
        setStatus(majorOf(next), minorOf(next));
    }
}

void GameScreen::onScheduleStartTarget() {
    setStatus(KGameStatusStart, 0);
}

bool GameScreen::hasRemainShootBubble() const {
    return _profile && _profile->getRemainBubbleCount() > 0;
}

bool GameScreen::checkLevelTargetOnCondition(int kind, int value) {
    if (!_profile || kind != _profile->getTarget()) {
        return false;
    }
    if (!_targetReached) {
        if (kind == KGameQuestTargetClearAll) {
            _targetReached = value != 0;
        } else if (kind == KGameQuestTargetScore) {
            _targetReached = value >= _profile->getTargetCondition();
        }
    }
    return _targetReached;
}

void GameScreen::setStatus(int major, int minor) {
    _status = major | minor;
    const PlayMode mode = getPlayingMode();
    switch (major) {
    case KGameStatusStart: {
        if (mode != PlayMode::DailyChallenge) {
            checkGuide(1, 0);
        }
        if (_cannon) {
            _cannon->setEnable(true);
        }
        if (_bubbleGroup) {
            _bubbleGroup->fitToView();
        }
        if (auto notice = PopupLevelNotice::create(_scene, idOf(PopupZ::LevelNotice), this)) {
            int type = mode == PlayMode::DailyChallenge ? KGameQuestTargetChallenge : _profile->getTarget();
            notice->show(type, _profile->getTargetCondition(), std::max(0, _profile->getRemainBubbleCount()));
        }
        _nextStatus = KGameStatusReady;
        break;
    }
    case KGameStatusReady: {
        if (_cannon) {
            _cannon->playReloadBubbleEffect();
        }
        if (_uiLayer) {
            _uiLayer->setEnable(true, false);
            _uiLayer->showHideSwitchBubbleButton(true);
        }
        if (_nextBubble) {
            _nextBubble->show(true);
        }
        if (GameData::getFeatureDrumAppearMode() == 0 && drumAllowedInPlay()) {
            drumAppear(true, false);
        }
        if (_bumperGroup) {
            _bumperGroup->setVisible(true);
            const auto& bumpers = _bumperGroup->getBumpers();
            for (std::size_t i = 0; i < bumpers.size(); ++i) {
                if (_uiLayer) {
                    _uiLayer->playPowerLevelupEffect(_bumperGroup->getBumperPlaceHolderIdx(bumpers[i]),
                                                     bumpers[i], 0.4f + 0.2f * static_cast<float>(i));
                }
            }
        }
        setStatus(KGameStatusPrepare, 0);
        break;
    }
    case KGameStatusPrepare: {
        auto* data = GameData::instance();
        PowerItemInfo* superAim = data->getPowerItemInfo(PowerItem::SuperAim);
        PowerItemInfo* capsule = data->getPowerItemInfo(PowerItem::Capsule);
        bool ownsSuperAim = superAim && superAim->getCount() >= 1;
        bool ownsCapsule = capsule && capsule->getCount() >= 1;
        if (!ownsSuperAim && !ownsCapsule) {
            setStatus(KGameStatusPlay, KGameStatusPlayBegin);
            break;
        }
        scheduleOnce(
            "prepareItems",
            [this, ownsSuperAim, ownsCapsule](float) {
                if (ownsSuperAim) {
                    onMenuCommand(useItemCommand(PowerItem::SuperAim));
                }
                if (ownsCapsule) {
                    onMenuCommand(useItemCommand(PowerItem::Capsule));
                }
            },
            0.5f);
        _nextStatus = KGameStatusPlay | KGameStatusPlayBegin;
        scheduleStatusNext(0.7f);
        break;
    }
    case KGameStatusPlay: {
        if (minor == KGameStatusPlayBegin) {
            if (mode == PlayMode::Quest) {
                showGuide();
            } else if (mode == PlayMode::DailyChallenge) {
                if (GameData::instance()->getChallengeGuideCount() <= 2 && _challengeGuidePending) {
                    showChallengeGuide();
                }
                _challengeGuidePending = false;
            }
            sendGameBeginReport();
        } else if (minor == KGameStatusPlayPause) {
            pause();
            if (auto popup = PopupGamePause::create(_scene, idOf(PopupZ::Result), this)) {
                if (mode == PlayMode::Quest) {
                    popup->setupLevel(_levelInfo ? _levelInfo->getMainLevel() : 0,
                                      _levelInfo ? _levelInfo->getSubLevel() : 0);
                }
                popup->show();
            }
            _dimLayer->setVisible(true);
            _activePopupTag = KGameTagPopupPause;
        } else if (minor == KGameStatusPlayResume) {
            resume();
        }
        break;
    }
    case KGameStatusSettle: {
        if (_shootPath) {
            _shootPath->setEnable(false);
            _shootPath->updateAimDots(false, false);
        }
        if (_uiLayer) {
            _uiLayer->setEnable(false, false);
        }
        if (minor == KGameStatusSettleDone) {
            if (mode == PlayMode::DailyChallenge) {
                _nextStatus = KGameStatusChallengeRound | KGameStatusRoundCleared;
                scheduleStatusNext(0.5f);
            } else {
                _nextStatus = KGameStatusSettle | KGameStatusSettleAward;
                scheduleStatusNext(0.6f);
            }
        } else if (minor == KGameStatusSettleAward) {
            if (!hasRemainShootBubble()) {
                setStatus(KGameStatusOver, _targetReached ? KGameStatusOverWin : KGameStatusOverScoreMissed);
            } else {
                _awardShotCount = 0;
                schedule(
                    "awardShoot", [this](float) { onScheduleAwardShoot(); }, 0.25f);
            }
        }
        break;
    }
    case KGameStatusOver: {
        auto* textures = engine::TextureCache::getInstance();
        for (const char* key :
             {"map_game_element_effects_power_clear.pvr.ccz", "map_power_items_panel.pvr.ccz",
              "map_game_elements_ui.pvr.ccz", "map_theme01_front.pvr.ccz", "map_theme01_back.pvr.ccz"}) {
            textures->removeTextureForKey(key);
        }
        if (_cannon) {
            _cannon->setEnable(false);
            _cannon->showHideAimLine(false);
        }
        if (_shootPath) {
            _shootPath->setEnable(false);
            _shootPath->updateAimDots(false, false);
        }
        if (_uiLayer) {
            _uiLayer->setEnable(false, false);
        }
        if (minor == KGameStatusOverWin) {
            winLevel();
        } else if (minor == KGameStatusOverShowWin || minor == KGameStatusOverShowChallenge ||
                   minor == KGameStatusOverShowFail) {
            int tag = minor == KGameStatusOverShowWin         ? KGameTagPopupWin
                      : minor == KGameStatusOverShowChallenge ? KGameTagPopupChallengeWin
                                                              : KGameTagPopupFail;
            engine::Node* popup = _scene ? _scene->getChildByTag(tag) : nullptr;
            if (auto* win = dynamic_cast<PopupGameWin*>(popup)) {
                win->show();
            } else if (auto* fail = dynamic_cast<PopupGameFail*>(popup)) {
                fail->show();
            } else if (auto* challenge = dynamic_cast<PopupChallengeWin*>(popup)) {
                challenge->show();
            } else if (popup) {
                popup->setVisible(true);
            }
            _dimLayer->setVisible(true);
            _activePopupTag = tag;
        } else if (minor == KGameStatusOverCurse || minor == KGameStatusOverNoShots ||
                   minor == KGameStatusOverScoreMissed) {
            loseLevel();
        }
        break;
    }
    case KGameStatusChallengeRound:
        setChallengeRoundStatus(minor);
        break;
    default:
        break;
    }
}

void GameScreen::winLevel() {
    GameLevelInfo* record = _levelInfo;
    auto* data = GameData::instance();
    int previousBest = 0;
    if (record) {
        record->setStatus(2);
        record->increaseLevelCompleteCount();
        previousBest = record->getBestScore();
        if (record->setBestScore(_score)) {
            ELOG("New Record: %d", _score);
        }
        record->setBestRank(_profile->scoreToRank(_score));
        data->saveGameLevelInfo(record);
        if (static_cast<PlayMode>(record->getMode()) == PlayMode::Quest) {
            // The store opens the level after its current one: make sure that is the level just won.
            data->setCurQuestLevel(record->getMainLevel(), record->getSubLevel());
            if (GameLevelInfo* next = data->unlockNextQuestLevel()) {
                data->saveGameLevelInfo(next);
            }
        }
    }
    if (getPlayingMode() == PlayMode::DailyChallenge) {
        auto popup = PopupChallengeWin::create(_scene, idOf(PopupZ::Result), this);
        int lines = _bubbleGroup ? _bubbleGroup->getRemoveLineCount() : 0;
        int bombs = lines / 80;
        if (bombs > 0) {
            _awardItems.emplace_back(idOf(PowerItem::Bomb), bombs);
            Utils::saveAwardItems(_awardItems);
            UserRecord::instance()->sendAwardReport(bombs);
        }
        int previousLines = record ? record->getBestRemoveCount() : 0;
        if (record) {
            ELOG("prev best count  = %d", previousLines);
            if (record->setBestRemoveCount(lines)) {
                ELOG("new Record = %d", lines);
            }
            data->saveGameLevelInfo(record);
        }
        if (popup) {
            popup->setInfo(lines, previousLines, bombs);
        }
        _nextStatus = KGameStatusOver | KGameStatusOverShowChallenge;
        scheduleStatusNext(0.1f);
    } else {
        if (auto popup = PopupGameWin::create(_scene, idOf(PopupZ::Result), this)) {
            popup->setupLevel(record ? record->getMainLevel() : 0, record ? record->getSubLevel() : 0);
            if (getPlayingMode() == PlayMode::HostChallenge) {
                popup->setupChallenge();
            }
            popup->setupScore(previousBest, _score, _profile->getScoreScale1(), _profile->getScoreScale2(),
                              _profile->getScoreScale3());
            _hasFirstAward =
                hasAward(record ? record->getBestRank() : 0, record ? record->getLevelCompleteCount() : 1);
            if (_hasFirstAward) {
                popup->prepareAwards(_awardItems);
            }
        }
        if (auto notice = PopupLevelNotice::create(_scene, idOf(PopupZ::LevelNotice), this)) {
            notice->show(_profile->getTarget() + 0x500, _profile->getTargetCondition(), 0);
        }
        _nextStatus = KGameStatusOver | KGameStatusOverShowWin;
    }
    sendGameWinReport();
}

void GameScreen::loseLevel() {
    ELOG("Game Fail!");
    if (getPlayingMode() == PlayMode::DailyChallenge) {
        setStatus(KGameStatusOver, KGameStatusOverWin);
    } else {
        PopupGameFail::create(_scene, idOf(PopupZ::Result), this);
        _nextStatus = KGameStatusOver | KGameStatusOverShowFail;
        scheduleStatusNext(0.1f);
    }
    sendGameLoseReport();
}

// ---- touches and aiming -------------------------------------------------------------------------

bool GameScreen::validateAimAngle(float angle, float touchY) {
    return touchY >= 130 && angle >= kMinAimAngle && angle <= kMaxAimAngle;
}

engine::Rect GameScreen::getPlayRect() const {
    engine::Rect r = Utils::getScreenBounds();
    const float m = (r.size.width - kPlayWidth) / 2 + kRadius;
    return engine::Rect(r.origin.x + m, r.origin.y, r.size.width - 2 * m, r.size.height);
}

bool GameScreen::onTouchBegan(engine::Touch* touch) {
    const int major = majorOf(_status);
    if (major == KGameStatusReady || major == KGameStatusPrepare) {
        return false;
    }
    const engine::Vec2 p = touch->getLocation();
    resetTouchVars();
    if (_drum && _drum->isBeatable() && _drum->hitTest(p)) {
        onMenuCommand(idOf(GameCommand::BeatDrum));
        _touchTarget = TouchTarget::Drum;
        return true;
    }
    if (_cannon && _cannon->isEnable() && _cannon->hitTestMagicSwitch(p)) {
        _cannon->playTouchMagicSwitchEffect();
        _touchTarget = TouchTarget::Cannon;
        return true;
    }
    if (_cannon && _cannon->isEnable()) {
        startCannonAimAlongTouchPosition(p);
    } else {
        _lastTouchPoint = p;
        _touchTarget = TouchTarget::Screen;
    }
    return true;
}

void GameScreen::onTouchMoved(engine::Touch* touch) {
    _lastTouchPoint = touch->getLocation();
}

void GameScreen::onTouchEnded(engine::Touch* touch) {
    (void)touch;
    if (_touchTarget == TouchTarget::ShootPath && _cannon) {
        engine::Vec2 smooth = getSmoothTouchPoint();
        engine::Vec2 dir = normalise(smooth - _cannon->getPosition());
        float angle = Utils::dirToAngle(dir);
        if (GameData::instance()->getSettingShootMode() == 0 && validateAimAngle(angle, smooth.y)) {
            _cannon->rotateBarrel(angle);
            shootBubbleAlongDirection(dir);
        }
    }
    resetTouchVars();
}

void GameScreen::onTouchCancelled(engine::Touch*) {
    resetTouchVars();
}

void GameScreen::resetTouchVars() {
    _touchTarget = TouchTarget::None;
    _touchPoints.clear();
}

void GameScreen::recordTouchSmoothPoint(engine::Vec2 p) {
    _touchPoints.push_back(p);
    if (_touchPoints.size() >= 6) {
        _touchPoints.erase(_touchPoints.begin());
    }
}

engine::Vec2 GameScreen::getSmoothTouchPoint() const {
    if (_touchPoints.empty()) {
        return engine::Vec2(0, 0);
    }
    engine::Vec2 sum(0, 0);
    for (const auto& p : _touchPoints) {
        sum = sum + p;
    }
    return sum * (1.0f / static_cast<float>(_touchPoints.size()));
}

void GameScreen::aimAlong(engine::Vec2 p, bool fromTouchBegin) {
    if (!_cannon) {
        return;
    }
    engine::Vec2 dir = normalise(p - _cannon->getPosition());
    float angle = Utils::dirToAngle(dir);
    const bool pathOn = _shootPath && _shootPath->isEnable();
    if (validateAimAngle(angle, p.y)) {
        _cannon->rotateBarrelSmoothly(angle);
        if (pathOn && _cannon->isSuperAimEnable()) {
            _cannon->showHideAimLine(false);
            _shootPath->createPath(dir, getPlayRect(), _bubbleGroup.get());
            _shootPath->setShootBubble(_cannon->getShootBubble());
            _shootPath->updateAimDots(true, true);
        } else {
            _cannon->showHideAimLine(true);
            if (_shootPath) {
                _shootPath->updateAimDots(false, false);
            }
        }
    } else {
        if (!fromTouchBegin) {
            _cannon->showHideAimLine(false);
        }
        if (_shootPath) {
            _shootPath->updateAimDots(false, false);
        }
    }
}

void GameScreen::startCannonAimAlongTouchPosition(engine::Vec2 p) {
    aimAlong(p, true);
    _lastTouchPoint = p;
    _touchPoints.push_back(p);
    if (_touchPoints.size() > 5) {
        _touchPoints.erase(_touchPoints.begin());
    }
    scheduleUpdate();
    _touchTarget = TouchTarget::ShootPath;
}

void GameScreen::rotateCannonAlongPosition(engine::Vec2 p) {
    if (!_cannon) {
        return;
    }
    engine::Vec2 dir = normalise(p - _cannon->getPosition());
    _cannon->rotateBarrel(Utils::dirToAngle(dir));
}

void GameScreen::update(float dt) {
    if (_touchTarget == TouchTarget::ShootPath) {
        recordTouchSmoothPoint(_lastTouchPoint);
        aimAlong(getSmoothTouchPoint(), false);
    } else if (_keyAimRate != 0) {
        // A finger on the screen wins over held keys.
        stepKeyAim(dt);
    }
    bool shaking = false;
    if (_shakeBody) {
        shaking = _shakeBody->Update(dt);
    }
    if (_touchTarget != TouchTarget::ShootPath && _keyAimRate == 0 && !shaking) {
        unscheduleUpdate();
    }
}

// ---- shooting and the ready bubble --------------------------------------------------------------

bool GameScreen::shootBubbleAlongDirection(engine::Vec2 dir) {
    if (!_shootPath || !_shootPath->isEnable() || !_cannon || !_bubbleGroup) {
        return false;
    }
    _shootPath->createPath(dir, getPlayRect(), _bubbleGroup.get());
    auto bubble = ShootBubble::create(_cannon->getShootBubble());
    if (!bubble) {
        return false;
    }
    addChild(bubble.get(), 0, KGameTagShootBubble);
    bubble->shoot(_cannon->getPosition(), _shootPath.get(), 2.2f * W());
    _cannon->setEnable(false);
    _cannon->enableSuperAim(false);
    createReadyBubble(true);
    _shootPath->updateAimDots(false, false);
    _cannon->playShootBubbleEffect();
    return true;
}

bool GameScreen::shootBubbleAlongPosition(engine::Vec2 p) {
    if (!_cannon) {
        return false;
    }
    return shootBubbleAlongDirection(normalise(p - _cannon->getPosition()));
}

void GameScreen::createReadyBubble(bool advance) {
    if (!_cannon || !_nextBubble || !_profile) {
        return;
    }
    if (advance) {
        _cannon->setShootBubble(_nextBubble->popBubble());
        if (!_nextBubble->isEmpty()) {
            return;
        }
        if (_nextBubble->checkAndClearLastBubbleEmptyFlag()) {
            return;
        }
        _profile->advanceShootBubble();
        _nextBubble->appendBubble(getBubbleTypeFromProfile(_profile->getNextShootBubble()));
        _nextBubble->setBubbleCount(std::max(0, _profile->getRemainBubbleCount()));
        return;
    }
    int t = getBubbleTypeFromProfile(_profile->getCurShootBubble());
    if (_cannon->getShootBubble() == 0) {
        _cannon->setShootBubble(t);
        t = getBubbleTypeFromProfile(_profile->getNextShootBubble());
    }
    _nextBubble->clearAll();
    _nextBubble->appendBubble(t);
    _nextBubble->setBubbleCount(std::max(0, _profile->getRemainBubbleCount()));
}

int GameScreen::getBubbleTypeFromProfile(int t) {
    int m = Utils::randomMapBubbleType(t);
    if (m > 0) {
        return m;
    }
    if (m < 0) {
        return 0;
    }
    std::vector<int> stats = _bubbleGroup ? _bubbleGroup->getBubbleStats(10) : std::vector<int>(6, 0);
    return 1 + Utils::randomBubbleFromStats(stats, false);
}

void GameScreen::validateShootBubble() {
    if (!_bubbleGroup) {
        return;
    }
    std::vector<int> stats = _bubbleGroup->getBubbleStats(-1);
    if (_cannon) {
        _cannon->validateBubble(stats);
    }
    if (_nextBubble) {
        _nextBubble->validateBubbles(stats);
    }
}

void GameScreen::onCannonReloadReady() {
    if (_profile && checkGuideAndShow(2, _profile->getCurShootBubbleIdx())) {
        return;
    }
    if (_bubbleGroup && checkGuideAndShow(5, _bubbleGroup->getContentRowCount())) {
        return;
    }
    if (_touchTarget == TouchTarget::Screen && _cannon && _cannon->isEnable()) {
        startCannonAimAlongTouchPosition(_lastTouchPoint);
    }
}

// ---- falling bubbles ----------------------------------------------------------------------------

BounceBubble* GameScreen::createBounceBubble(int type, engine::Vec2 pos, engine::Vec2 velocity,
                                             float bumperDisableDuration, int splitCount) {
    auto bubble = BounceBubble::create(type, kRadius, velocity, engine::Vec2(0, -300));
    if (!bubble) {
        return nullptr;
    }
    Utils::configBubbleEffect(bubble->getOverlayEffect(), type);
    _bounceBubbles.push_back(bubble);
    if (_bounceBatch) {
        _bounceBatch->addChild(bubble.get());
    } else {
        addChild(bubble.get(), 10);
    }
    bubble->setPosition(pos);
    bubble->setBumperDisableDuration(bumperDisableDuration);
    bubble->setSplitCount(splitCount);
    return bubble.get();
}

std::string GameScreen::getHitSoundName(int n) {
    return "pig_" + std::to_string(std::clamp(n - 1, 0, 7) + 1);
}

void GameScreen::playHitSoundEffect(int n) {
    AudioController::instace()->playSfx(getHitSoundName(n));
}

void GameScreen::onBounceBubbleHitBumper(BounceBubble* bubble, Bumper* bumper) {
    if (!bubble || !bumper) {
        return;
    }
    int n = bubble->getHitBumperCount();
    if (bumper->getType() == BumperType::Split && bubble->getSplitCount() > 0) {
        createBounceBubble(bubble->getType(), bubble->getPosition(),
                           Utils::createRandomUnitVector(15, 165) * 270, 0.5f, 0);
        bubble->setSplitCount(bubble->getSplitCount() - 1);
    }
    playHitSoundEffect(n);
}

void GameScreen::onBounceBubbleFallBucket(BounceBubble* bubble, int points) {
    updateScore(points);
    auto it = std::find_if(_bounceBubbles.begin(), _bounceBubbles.end(),
                           [bubble](const engine::RefPtr<BounceBubble>& b) { return b.get() == bubble; });
    if (it == _bounceBubbles.end()) {
        return;
    }
    _bounceBubbles.erase(it);
    if (!_bounceBubbles.empty()) {
        return;
    }
    const bool remain = hasRemainShootBubble();
    const bool inAir = getChildByTag(KGameTagShootBubble) != nullptr;
    const int major = majorOf(_status);
    if (major == KGameStatusOver) {
        return;
    }
    if (!remain && !inAir && _targetReached) {
        if (getPlayingMode() == PlayMode::DailyChallenge) {
            _nextStatus = KGameStatusChallengeRound | KGameStatusRoundCleared;
            scheduleStatusNext(0.5f);
        } else {
            setStatus(KGameStatusOver, KGameStatusOverWin);
        }
    } else if (!remain && !inAir && _profile->getTarget() == KGameQuestTargetScore) {
        setStatus(KGameStatusOver, KGameStatusOverScoreMissed);
    } else if (!remain && !inAir && getPlayingMode() == PlayMode::DailyChallenge) {
        // The last shot of a challenge run cleared the grid: the run ends like one out of shots.
        setStatus(KGameStatusOver, KGameStatusOverWin);
    } else if (!remain && !inAir && major == KGameStatusSettle) {
        // Nothing above decided a level whose target the cleared grid does not meet (a challenge file
        // played as a quest level): decide it as the bonus shots' end does, rather than wait for ever.
        setStatus(KGameStatusOver, _targetReached ? KGameStatusOverWin : KGameStatusOverScoreMissed);
    } else if (remain && _status == (KGameStatusSettle | KGameStatusSettleWait)) {
        // Only the wait for falls settles: a bonus bubble landing between bonus shots must not start them
        // over (their count and points would restart from the first).
        setStatus(KGameStatusSettle, KGameStatusSettleDone);
    }
}

bool GameScreen::onDrumShown() {
    const int value = _allCleared ? 1 : 0;
    if (checkGuideAndShow(4, value)) {
        return true;
    }
    // Still worth hearing again only while a guide about the drum waits for a moment without a popup.
    return !_profile || !_profile->findValidGuide(4, value);
}

bool GameScreen::drumAllowedInPlay() const {
    PowerItemInfo* drum = GameData::instance()->getPowerItemInfo(PowerItem::Drum);
    return !_profile->isGuideOptionDisabled(2) && drum && drum->getCount() >= 1;
}

void GameScreen::drumAppear(bool animated, bool autoHide) {
    if (_drum) {
        _drum->show(animated, autoHide);
    }
}

// ---- effects of the states ----------------------------------------------------------------------

void GameScreen::playGameLayerShakeEffect(bool strong) {
    if (!_shakeBody) {
        _shakeBody = AnimBody::create();
        _shakeBody->attach(this, false);
    }
    const float w = W();
    if (strong) {
        _shakeBody->move(engine::Vec2(0, -0.09375f * w), engine::Vec2(0, 0), 3, AnimBody::OutElastic,
                         engine::Vec2(0.05f, 0), AnimBody::Hold);
    } else {
        _shakeBody->move(engine::Vec2(0, -0.0625f * w), engine::Vec2(0, 0), 0.8f, AnimBody::OutElastic,
                         engine::Vec2(0.2f, 0), AnimBody::Hold);
    }
    scheduleUpdate();
}

void GameScreen::playLevelTargetCompleteEffect() {
    const float w = W();
    const engine::Vec2 centre(w / 2, H() / 2);
    playScreenTextEffect("目标达成！", 1, 3, Utils::getAdaptFontScale(1.1f), centre);
    _fireworkPoints.clear();
    for (int i = 0; i < 5; ++i) {
        _fireworkPoints.emplace_back(centre.x + static_cast<float>(i - 2) * 0.15625f * w, centre.y);
    }
    schedule(
        "firework", [this](float) { onScheduleFireworkEffect(); }, 1.2f);
    AudioController::instace()->playSfx("win_popup_star3");
}

void GameScreen::onScheduleFireworkEffect() {
    unschedule("firework");
    if (_fireworkPoints.empty()) {
        return;
    }
    Utils::playFireworkEffect(this, _fireworkPoints.front(), 100);
    AudioController::instace()->playSfx("level_complete_firework");
    _fireworkPoints.erase(_fireworkPoints.begin());
    if (!_fireworkPoints.empty()) {
        schedule(
            "firework", [this](float) { onScheduleFireworkEffect(); }, 0.25f);
    }
}

void GameScreen::onScheduleLevelBubbleAllClearEffect() {
    if (!_profile->isGuideOptionDisabled(1)) {
        drumAppear(true, false);
    }
    playLevelBubbleAllClearEffect();
}

void GameScreen::playLevelBubbleAllClearEffect() {
    const float w = W();
    const float h = H();
    if (auto particles = engine::ParticleSystem::create("particle/game_complete_bubble_fall.plist")) {
        particles->setPositionType(engine::ParticleSystem::PositionType::Free);
        particles->setAutoRemoveOnFinish(true);
        Utils::adaptParticleScale(particles.get());
        particles->setPosition(0, h - 0.15625f * w);
        addChild(particles.get(), 100);
    }
    if (auto text = AnimText::create("全部消除！", "font_large_effect.fnt")) {
        text->setScale(Utils::getAdaptFontScale(1));
        text->setAnchorPoint({0.5f, 0.5f});
        float tw = text->getContentSize().width * text->getScale();
        addChild(text.get(), 100);
        text->playAnim()->move(engine::Vec2(-tw, h - 0.125f * w), engine::Vec2(w + tw, h - 0.125f * w), 3,
                               AnimBody::Linear, engine::Vec2(0, 0), AnimBody::Hold);
        text->destroyAfterDelay(3);
    }
    AudioController::instace()->playSfx("level_complete_bubble_fall");
    playGameLayerShakeEffect(true);
}
