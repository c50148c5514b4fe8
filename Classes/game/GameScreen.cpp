// GameScreen — building the level, entering and leaving, screen switches, falling bubbles and the effects
// of the states (the status machine: GameScreenStatus.cpp; touches and shots: GameScreenTouch.cpp).
#include "game/GameScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/Comfort.h"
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
#include "game/LevelEnding.h"
#include "game/ScreenUnits.h"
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

// Builds and runs the screen on which one level is played. init() loads the level's profile,
// starts the run and sets up the HUD, grid, cannon and bumpers; play itself is scheduled once the
// scene transition has finished. The pieces report back through hooks, and the statics and the HUD
// point at the screen without owning it, so every way out ends in stopBeingTheScreen(). Falling
// bubbles are tracked in _bounceBubbles, and the landing of the last one decides whether the run
// goes on, is won or is lost. The level to play passes from screen to screen through GameData.
GameScreen* GameScreen::_instance = nullptr;
// Plain pointer, like _instance, and set and cleared together with it, so neither may be used once
// the screen has been released.
engine::Scene* GameScreen::_scene = nullptr;

namespace {

// A static inside a function is built on the first call, so it is ready whenever a caller sets or
// reads it.
std::string& levelTextOverride() {
    static std::string text;
    return text;
}

constexpr float kRadius = BubbleGroup::KBubbleRadius;
constexpr float kPlayWidth = BubbleGroup::KPlayFieldWidth;
// The screen width the play field's frame is drawn around.
constexpr float kPhoneWidth = 480;

// Theme 1 turns "map_theme%.2d_back.plist" into "map_theme01_back.plist" and "bg_theme_%d" into
// "bg_theme_1". Results over 63 characters are cut off.
std::string themeName(const char* pattern, int theme) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, theme);
    return buf;
}

using screenunits::H;
using screenunits::W;

// Where the grid hangs from: just under the beam across the top of the screen.
float gridTopY() {
    // Stays 0 when the frame isn't loaded, which puts the grid's top at the screen's edge. The
    // theme's front atlas must therefore be in the cache before the grid or the posts are placed.
    float topFrameHeight = 0;
    if (auto* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName("theme_front_top")) {
        topFrameHeight = frame->getOriginalSize().height;
    }
    // Slightly less than the full height of the beam, so the grid's top edge tucks in under it: a
    // beam 100 high puts the top 91.11 below the screen's edge.
    return H() - 0.9111f * topFrameHeight;
}

} // namespace

GameScreen::GameScreen() = default;

void GameScreen::takeHooksBack() {
    // A piece that outlives the screen (a bubble held in some list) must not tell a screen that is gone.
    for (const auto& child : getChildren()) {
        // Shots aren't kept in a list of their own here, so they are picked out of the children by
        // type.
        if (auto* shot = dynamic_cast<ShootBubble*>(child.get())) {
            shot->setHooks(nullptr);
        }
    }
    for (const auto& bubble : _bounceBubbles) {
        bubble->setHooks(nullptr);
    }
    // Each piece may be missing: init() carries on without one that could not be created.
    if (_cannon) {
        _cannon->setHooks(nullptr);
    }
    if (_nextBubble) {
        _nextBubble->setHooks(nullptr);
    }
    if (_drum) {
        _drum->setHooks(nullptr);
    }
    if (_bucket) {
        _bucket->setHooks(nullptr);
    }
}

// Repeats what releaseAssets() did on a normal exit, which changes nothing the second time, and
// covers a screen that is destroyed without ever being cleaned up.
GameScreen::~GameScreen() {
    stopBeingTheScreen();
}

void GameScreen::stopBeingTheScreen() {
    // Another screen may have registered itself before this one goes; its pointers must stay. The
    // listener below is checked for the same reason.
    if (_instance == this) {
        _instance = nullptr;
        _scene = nullptr;
    }
    takeHooksBack();
    if (_uiLayer) {
        // The HUD may outlive the screen in its scene: it must not read a run that is gone.
        _uiLayer->setLevelRun(nullptr);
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
    // The layer gets the scene before it is added to it, because init() puts the HUD, the dim
    // layer and the ending straight into the scene.
    auto layer = create(s.get());
    if (!layer) {
        return nullptr;
    }
    s->addChild(layer.get(), 0, KScreenTagGame);
    return s;
}

engine::RefPtr<GameScreen> GameScreen::create(engine::Scene* scene) {
    engine::RefPtr<GameScreen> screen(new GameScreen());
    // On failure the local reference is the last one, so the half-built screen is destroyed here
    // and the caller gets an empty pointer.
    if (!screen->init(scene)) {
        return nullptr;
    }
    return screen;
}

void GameScreen::registerScreens() {
    // One factory serves both screen ids and ignores its argument: what is played depends on the
    // level held by GameData, not on the id.
    auto factory = [](int) -> engine::RefPtr<engine::Scene> {
        auto s = scene();
        if (!s) {
            // The level cannot be played: go back to where the player chose it rather than show nothing.
            ELOG_ERROR("the game screen could not be built; back to the level selection");
            // Checks that a screen is registered before asking for it. If neither fallback is, the
            // empty scene is returned to ScreenFlow.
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

// Without a level record the screen behaves as a quest level.
PlayMode GameScreen::getPlayingMode() const {
    return _levelInfo ? static_cast<PlayMode>(_levelInfo->getMode()) : PlayMode::Quest;
}

int GameScreen::themeOf(const GameLevelInfo* level) {
    if (!level || static_cast<PlayMode>(level->getMode()) == PlayMode::DailyChallenge) {
        return 1;
    }
    // Main levels count from 0 and there are four themes: main level 2 gets theme 3, and main
    // level 6 is held at theme 4.
    return std::clamp(level->getMainLevel() + 1, 1, 4);
}

// ---- building -----------------------------------------------------------------------------------

bool GameScreen::init(engine::Scene* scene) {
    if (!scene || !engine::Layer::init()) {
        return false;
    }
    _levelInfo = GameData::instance()->getPlayingLevelInfo();
    _theme = themeOf(_levelInfo);
    // Free item uses were a gift to the last level only; this one earns its own at the start of play.
    resetPowerItemFreeCounts();

    // Loaded before the screen registers itself anywhere or adds anything to the scene, so a level
    // that can't be read leaves nothing behind to undo.
    initGameLevelProfile();
    if (!_profile) {
        // A missing level file must not start an empty level.
        ELOG_ERROR("the level \"%s\" cannot be read; the game screen is not built", _profileName.c_str());
        return false;
    }
    // Comes before the HUD is given the run and before the target is read back from it further
    // down.
    _run.start(_profile->getTarget(), _profile->getTargetCondition());

    auto* frames = engine::SpriteFrameCache::getInstance();
    // The atlases must be loaded before the pieces are built: the background, the posts and
    // gridTopY() look up their frames by name. Anything added here also belongs in the list in
    // releaseAssets().
    frames->addSpriteFramesWithFile("map_game_element_effects.plist");
    frames->addSpriteFramesWithFile("map_game_elements.plist");
    frames->addSpriteFramesWithFile(themeName("map_theme%.2d_back.plist", _theme));
    frames->addSpriteFramesWithFile(themeName("map_theme%.2d_front.plist", _theme));

    // From here on the screen can be found from outside, although its pieces don't exist yet; code
    // called during the rest of init() must expect null members.
    _instance = this;
    _scene = scene;
    GameUIListener::setInstance(this);

    const float w = W();
    const float h = H();
    const PlayMode mode = getPlayingMode();

    _uiLayer = GameUILayer::create(scene);
    if (_uiLayer) {
        // Added to the scene rather than to this layer, which sits at 0: the dim layer at 2
        // darkens the game but not the HUD at 3.
        scene->addChild(_uiLayer.get(), 3);
        // The HUD keeps a pointer to a member of this screen; stopBeingTheScreen() takes it back.
        _uiLayer->setLevelRun(&_run);
    }
    _dimLayer = engine::LayerColor::create(engine::Color4B{0, 0, 0, 96}, w, h);
    scene->addChild(_dimLayer.get(), 2);
    _dimLayer->setVisible(false);
    // Over the result popups and the notice, so its cue shows above them; it takes no touches.
    _ending = LevelEnding::create();
    if (_ending) {
        scene->addChild(_ending.get(), 55);
    }

    createThemeBgAndFitToScreen(w, h);

    // The panel enlarges itself on wide (3:4) screens, so its offset past the left edge scales with W too.
    _nextBubble = NextBubble::create(_theme, engine::Vec2(-0.138f * w, 0.206f * w));
    if (_nextBubble) {
        _nextBubble->setHooks(this);
        addChild(_nextBubble.get(), 6);
    }
    _cannon = Cannon::create(Utils::getScreenBounds());
    if (_cannon) {
        _cannon->setHooks(this);
        _cannon->setPosition(w / 2, 0.15625f * w);
        addChild(_cannon.get(), 2);
    }
    // Must match the position given to the cannon above, or the aiming path would start beside the
    // barrel. On a screen 480 wide both are at (240, 75).
    engine::Vec2 cannonPos(w / 2, 0.15625f * w);
    _shootPath = ShootPath::create(this, cannonPos, 4.104f, 400, 4);
    if (_shootPath) {
        addChild(_shootPath.get(), 1);
    }

    // The grid has to exist before setupLevelBubbles() can fill it. False asks for a new grid
    // instead of reusing one.
    createBubbleGroup(_profile.get(), false);
    setupLevelBubbles();

    _drum = Drum::create();
    if (_drum) {
        _drum->setHooks(this);
        _drum->setPosition(w - 0.078f * w, 0.297f * w);
        addChild(_drum.get(), 7);
    }
    _bucket = ScoreBucket::create(this, 9, 12, 11);
    if (_bucket) {
        _bucket->setHooks(this);
        addChild(_bucket.get(), 9);
    }
    _bumperGroup = BumperGroup::create();
    if (_bumperGroup) {
        addChild(_bumperGroup.get(), 8);
    }
    // Falling bubbles are drawn through this batch. If it can't be created, createBounceBubble()
    // adds them to the layer itself at the same depth.
    _bounceBatch = engine::SpriteBatchNode::create("map_game_elements.pvr.ccz", 100);
    if (_bounceBatch) {
        addChild(_bounceBatch.get(), 10);
    }

    setupBumpers();
    createReadyBubble(false);

    if (_uiLayer) {
        int mainLevel = _levelInfo ? _levelInfo->getMainLevel() : 0;
        int subLevel = _levelInfo ? _levelInfo->getSubLevel() : 0;
        // The HUD is filled only now because it needs the row count of the finished grid as well
        // as the run's target.
        _uiLayer->setLevel(mainLevel, subLevel, idOf(mode), _run.round());
        _uiLayer->setLevelTarget(_run.targetKind(), _run.targetCondition(), idOf(mode),
                                 _bubbleGroup ? _bubbleGroup->getRemoveLineCount() : 0);
        _uiLayer->setScoreScale(_profile->getScoreScale1(), _profile->getScoreScale2(),
                                _profile->getScoreScale3());
    }
    setScore(0, idOf(mode));
    setPowerLevel(0);
    setPower(0);
    if (_uiLayer) {
        // The stored setting and the HUD number their modes differently: setting 1 is shown as 2,
        // anything else as 0.
        _uiLayer->updateShootModeUI(GameData::instance()->getSettingShootMode() == 1 ? 2 : 0);
    }

    // The panel, the drum and the bumpers start out hidden without an animation, so nothing
    // flashes up while the scene fades in.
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
        // Reads the other way round from the panel above: here the disabled option is what
        // switches something on, the unlimited item counts.
        if (_profile->isGuideOptionDisabled(5)) {
            _uiLayer->setPowerItemCountUnlimited();
        }
    }
    if (_bumperGroup) {
        _bumperGroup->setVisible(false);
    }

    _hitRemoval.clear();
    _shakeBody = nullptr;
    _nextScreen = -1;
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    _activePopupTag = -1;
    _touchTarget = TouchTarget::None;
    _shotPlay = ShotPlay();

    AudioController::instace()->playBgMusic(themeName("bg_theme_%d", _theme), true);

    if (_bubbleGroup) {
        // Centres the play field between the posts and starts the grid one whole content height
        // above the screen's top edge. On a 600 wide screen, a field 480 wide would begin at x 60.
        _bubbleGroup->setOrigin(engine::Vec2((w - kPlayWidth) / 2, h + _bubbleGroup->getContentHeight()));
    }
    if (_cannon) {
        // The barrel points straight up and takes no input until the cannon is enabled.
        _cannon->rotateBarrel(90);
        _cannon->setEnable(false);
    }
    return true;
}

// Takes effect the next time a screen is built; the level already in play keeps its profile. An
// empty text goes back to the level files.
void GameScreen::setLevelTextOverride(const std::string& text) {
    levelTextOverride() = text;
}

void GameScreen::initGameLevelProfile() {
    _profileName = _levelInfo ? _levelInfo->getProfile() : std::string("Test Level");
    ELOG("Play Level: %s", _profileName.c_str());
    // The override wins over the file, but the name stays that of the chosen level, so log lines
    // don't show which text was played.
    if (!levelTextOverride().empty()) {
        _profile = GameLevelProfile::createWithContent(levelTextOverride());
        // Text that parses but holds no group would give a level without a grid. Dropping the
        // profile makes init() fail as it does for an unreadable file.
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
            // The largest of the three factors covers the screen both ways and never shrinks the
            // art: 600 x 1000 art on a 480 x 1120 screen gives max(1, 0.8, 1.12) = 1.12. The size
            // check above keeps a missing picture from dividing by zero.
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
    // Compares the two aspect ratios by cross-multiplying. The extra 0.1% keeps a screen of
    // exactly 10:17 from counting as taller because of rounding.
    const bool tallerThanPhones = h * tallest.designWidth > w * tallest.designHeight * 1.001f;
    const float postReach = gridTopY();
    auto placePost = [&](AnimSprite* post, float x, float scaleY) {
        post->setPosition(x, 0);
        const float height = post->getContentSize().height;
        // Posts are stretched only where they stand inside the screen's edges or the screen is
        // very tall. The larger scale wins, so a post never gets shorter: art 800 high with the
        // beam at 1000 is scaled to 1.25.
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
        // Anchored at its right edge, mirroring the left post. On a screen 600 wide the inset is
        // 60, so the posts' outer edges stand at 60 and 540, 480 apart.
        right->setAnchorPoint({1, 0});
        // Grows evenly with the screen height ratio: 1 at ratio 0 and 1.184 at ratio 1.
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
    // A profile with no current group creates nothing and leaves an existing grid as it is.
    if (!group) {
        return;
    }
    const float top = gridTopY();
    const int ratio = Utils::getScreenRatioProfile();
    // Screen ratio profiles 2 and 3 have room for one more row. The half row is part of the height
    // in both cases.
    const float rows = (ratio == 2 || ratio == 3) ? 10.5f : 9.5f;
    const float bottom = top - rows * kRadius * BubbleGroup::KRowHeightFactor;
    // Reusing the node keeps its place among the children and every pointer to it. A reinit
    // without a grid falls through and creates one.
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
    // Must come before the loop, so that all cells of the group are mapped under the same setting.
    Utils::setupBubbleMapping(group->isRandomColorMapping());
    // Keeps a profile with 0 columns from dividing by zero below.
    const int cols = std::max(1, group->getCol());
    const auto& cells = group->getBubbles();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        int t = Utils::randomMapBubbleType(cells[i].first);
        // An empty cell is skipped but still counts in the index, so the cells after it keep their
        // places.
        if (t <= 0) {
            continue;
        }
        // Cells are listed row by row from the first row: with 11 columns, index 13 lands at x 2,
        // y 1.
        int x = static_cast<int>(i) % cols;
        int y = static_cast<int>(i) / cols;
        GridBubble* b = _bubbleGroup->setBubble(t, x, y);
        if (!b) {
            continue;
        }
        // The cell's second value is its shield; 0 leaves the bubble without one.
        if (cells[i].second > 0) {
            _bubbleGroup->setShield(x, y, cells[i].second);
        }
        if (BubbleType::hasLayoutOverlay(t)) {
            Utils::configBubbleEffect(b->getOverlayEffect(), t);
        }
    }
    // These passes work on the bubbles already placed, so they have to wait until the whole grid
    // is filled.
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
    // The order fixes the numbers by which bumpers are set: 0 to 3 run from left to right across
    // the upper row, 4 and 5 form the lower pair. On a screen 480 wide, number 0 is at (60, 240).
    const engine::Vec2 places[6] = {{c - 0.375f * w, 0.5f * w},    {c - 0.156f * w, 0.4375f * w},
                                    {c + 0.156f * w, 0.4375f * w}, {c + 0.375f * w, 0.5f * w},
                                    {c - 0.25f * w, 0.1875f * w},  {c + 0.25f * w, 0.1875f * w}};
    for (const auto& p : places) {
        _bumperGroup->createBumperPlaceHolder(p);
    }
    // Follows the placeholders, which the indexes refer to. _profile isn't checked because init()
    // has already returned if it is empty.
    for (const auto& [index, type] : _profile->getPowerScaleStart()) {
        _bumperGroup->setBumper(index, type, false);
    }
}

// ---- entering and leaving -----------------------------------------------------------------------

void GameScreen::onEnterTransitionDidFinish() {
    ScreenLayer::onEnterTransitionDidFinish();
    // The screen may be cleaned up before its transition ends. Going on would load an atlas that
    // nobody releases and start a level that has been left.
    if (_assetsReleased) {
        return;
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "map_game_element_effects_power_clear.plist");
    // Half a second of rest after the transition before the level's start sequence begins.
    scheduleOnce(
        "startTarget", [this](float) { onScheduleStartTarget(); }, 0.5f);
}

void GameScreen::cleanup() {
    // Leaving the stage for good (not a pause): the music and the level's atlases go with it.
    releaseAssets();
    ScreenLayer::cleanup();
}

void GameScreen::releaseAssets() {
    // Runs once per screen. A second pass could stop the music or drop the atlases that the next
    // screen has loaded since.
    if (_assetsReleased) {
        return;
    }
    _assetsReleased = true;
    setTouchEnabled(false);
    AudioController::instace()->stopBgMusic();
    auto* frames = engine::SpriteFrameCache::getInstance();
    auto* textures = engine::TextureCache::getInstance();
    // Has to name every atlas loaded by init() and onEnterTransitionDidFinish(). The last one may
    // not have been loaded if the transition was cut short.
    const std::string atlases[] = {
        "map_game_element_effects", "map_game_elements", themeName("map_theme%.2d_back", _theme),
        themeName("map_theme%.2d_front", _theme), "map_game_element_effects_power_clear"};
    for (const auto& a : atlases) {
        // Frames and texture are cached separately, so both must go; removing the frames alone
        // would keep the texture in memory.
        frames->removeSpriteFramesFromFile(a + ".plist");
        textures->removeTextureForKey(a + ".pvr.ccz");
    }
    stopBeingTheScreen();
}

void GameScreen::pause() {
    // The exit handling without leaving the scene: the layer's touches and every child's timers, actions
    // and updates stop with it.
    engine::Layer::onExit();
}

// The counterpart of pause(). It calls the engine layer's version directly, so none of this
// class's own entry steps run again.
void GameScreen::resume() {
    engine::Layer::onEnter();
}

// ---- screen switching ---------------------------------------------------------------------------

void GameScreen::switchBetweenScreenDirect(int direct) {
    // Leaving the app has to work even with no game screen alive; any other direction is ignored
    // then.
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
    // Handled apart because the level selection needs to know which level the player came from,
    // while the other screens get the argument 0.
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
    // The last part marks the arrival as coming from a game. Without a level record it returns to
    // the first level.
    gotoScreen(KScreenIdSelectLevel, ScreenFlow::packLevelArg(mainLevel, subLevel, KLevelArgFromGame));
}

bool GameScreen::startChallengeQuest() {
    ELOG("gameScreen startChallengeQuest");
    onNativeStartChallenge();
    return true;
}

void GameScreen::onNativeStartChallenge() {
    // Must be set before the switch: the new screen reads its level from GameData while it is
    // being built.
    GameData::instance()->setPlayingLevelInfo(GameData::instance()->getCMChallengeLevelInfo());
    AudioController::instace()->playSfx("start_game");
    gotoScreen(KScreenIdGame, 0);
}

// ---- falling bubbles ----------------------------------------------------------------------------

BounceBubble* GameScreen::createBounceBubble(int type, engine::Vec2 pos, engine::Vec2 velocity,
                                             float bumperDisableDuration, int splitCount) {
    auto bubble = BounceBubble::create(type, kRadius, velocity, engine::Vec2(0, -300));
    if (!bubble) {
        return nullptr;
    }
    bubble->setHooks(this);
    Utils::configBubbleEffect(bubble->getOverlayEffect(), type);
    // The list holds its own reference and is also the count of bubbles still falling: the level
    // can't be decided until it is empty. Every falling bubble therefore has to be created here.
    _bounceBubbles.push_back(bubble);
    if (_bounceBatch) {
        _bounceBatch->addChild(bubble.get());
    } else {
        addChild(bubble.get(), 10);
    }
    bubble->setPosition(pos);
    bubble->setBumperDisableDuration(bumperDisableDuration);
    bubble->setSplitCount(splitCount);
    // The pointer is borrowed. The list and the parent node own the bubble, and it leaves the list
    // when it lands in a bucket.
    return bubble.get();
}

std::string GameScreen::getHitSoundName(int n) {
    // Hits 1 to 8 have a sound each; anything outside is held at the nearest end, so 0 plays
    // "pig_1" and 12 plays "pig_8".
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
    // The new bubble gets a split count of 0, so it can't split again, and the old one uses up one
    // of its own. Without these limits two bumpers could multiply bubbles endlessly. The new one
    // also ignores bumpers for its first 0.5, or it would hit the one it has just come from.
    if (bumper->getType() == BumperType::Split && bubble->getSplitCount() > 0) {
        createBounceBubble(bubble->getType(), bubble->getPosition(),
                           Utils::createRandomUnitVector(15, 165) * 270, 0.5f, 0);
        bubble->setSplitCount(bubble->getSplitCount() - 1);
    }
    playHitSoundEffect(n);
}

void GameScreen::onBounceBubbleFallBucket(BounceBubble* bubble, int points) {
    // Scored before anything is decided, so the points of the last bubble can still reach a score
    // target.
    updateScore(points);
    auto it = std::find_if(_bounceBubbles.begin(), _bounceBubbles.end(),
                           [bubble](const engine::RefPtr<BounceBubble>& b) { return b.get() == bubble; });
    // A bubble that is not in the list has been handled already; its landing must not decide the
    // level a second time.
    if (it == _bounceBubbles.end()) {
        return;
    }
    _bounceBubbles.erase(it);
    // With others still falling the outcome is open; the last one to land goes on to the decision.
    if (!_bounceBubbles.empty()) {
        return;
    }
    const bool remain = hasRemainShootBubble();
    // A shot in flight can still clear bubbles or bring more down, so it holds back the end just
    // as remaining shots do.
    const bool inAir = getChildByTag(KGameTagShootBubble) != nullptr;
    const int major = _run.major();
    // The level has already been decided. A late bubble still scores, but it can't turn a loss
    // into a win.
    if (major == KGameStatusOver) {
        return;
    }
    if (!remain && !inAir && _run.isTargetReached()) {
        if (getPlayingMode() == PlayMode::DailyChallenge) {
            // A status is one number, the major and the minor part joined. The next status is
            // stored first because the timer set on the next line moves to it half a second later.
            _run.setNextStatus(KGameStatusChallengeRound | KGameStatusRoundCleared);
            scheduleStatusNext(0.5f);
        } else {
            setStatus(KGameStatusOver, KGameStatusOverWin);
        }
    } else if (!remain && !inAir && _profile->getTarget() == KGameQuestTargetScore) {
        // Reached only when the target was missed, since the branch above takes every run that met
        // it.
        setStatus(KGameStatusOver, KGameStatusOverScoreMissed);
    } else if (!remain && !inAir && getPlayingMode() == PlayMode::DailyChallenge) {
        // The last shot of a challenge run cleared the grid: the run ends like one out of shots.
        setStatus(KGameStatusOver, KGameStatusOverWin);
    } else if (!remain && !inAir && major == KGameStatusSettle) {
        // Nothing above decided a level whose target the cleared grid does not meet (a challenge file
        // played as a quest level): decide it as the bonus shots' end does, rather than wait for ever.
        setStatus(KGameStatusOver, _run.isTargetReached() ? KGameStatusOverWin : KGameStatusOverScoreMissed);
    } else if (remain && _run.status() == (KGameStatusSettle | KGameStatusSettleWait)) {
        // Only the wait for falls settles: a bonus bubble landing between bonus shots must not start them
        // over (their count and points would restart from the first).
        setStatus(KGameStatusSettle, KGameStatusSettleDone);
    }
}

// True tells the drum that its appearance has been dealt with, false that it should announce
// itself again. A guide shown now or no matching guide gives true; a guide that matches but can't
// be shown yet gives false.
bool GameScreen::onDrumShown() {
    const int value = _run.isAllCleared() ? 1 : 0;
    if (checkGuideAndShow(4, value)) {
        return true;
    }
    // Still worth hearing again only while a guide about the drum waits for a moment without a popup.
    return !_profile || !_profile->findValidGuide(4, value);
}

bool GameScreen::drumAllowedInPlay() const {
    PowerItemInfo* drum = GameData::instance()->getPowerItemInfo(PowerItem::Drum);
    // Looks at the owned count alone, so free uses of this level don't bring the drum out. A
    // missing stock entry counts as none owned.
    return !_profile->isGuideOptionDisabled(2) && drum && drum->getCount() >= 1;
}

void GameScreen::drumAppear(bool animated, bool autoHide) {
    if (_drum) {
        _drum->show(animated, autoHide);
    }
}

// ---- effects of the states ----------------------------------------------------------------------

void GameScreen::playGameLayerShakeEffect(bool strong) {
    if (Comfort::reduceMotion()) {
        return;
    }
    // One body is created on the first shake and reused, so a new shake replaces the one in
    // progress instead of adding to it.
    if (!_shakeBody) {
        _shakeBody = AnimBody::create();
        _shakeBody->attach(this, false);
    }
    const float w = W();
    // Both variants start below the resting place and end at (0, 0), so the layer can't stay
    // displaced. On a screen 480 wide the strong one starts 45 down and takes 3 seconds, the weak
    // one 30 down and 0.8.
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
    // Points left over from an earlier run of the effect are dropped, so there are always five
    // bursts.
    _fireworkPoints.clear();
    for (int i = 0; i < 5; ++i) {
        // Spreads the five around the centre: on a screen 480 wide they stand at x 90, 165, 240,
        // 315 and 390.
        _fireworkPoints.emplace_back(centre.x + static_cast<float>(i - 2) * 0.15625f * w, centre.y);
    }
    schedule(
        "firework", [this](float) { onScheduleFireworkEffect(); }, 1.2f);
    AudioController::instace()->playSfx("win_popup_star3");
}

void GameScreen::onScheduleFireworkEffect() {
    // The timer repeats, so it is taken down and set again to change its interval. The first burst
    // comes after 1.2 seconds and the others 0.25 apart, the fifth at 2.2. After the last point it
    // isn't set again, which ends the effect.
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
    // A level can keep the drum away with this option; the clearing effect plays either way. The
    // drum doesn't hide by itself here.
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
        // The particle node takes itself off the layer when it is done, so no pointer to it is
        // kept.
        particles->setAutoRemoveOnFinish(true);
        Utils::adaptParticleScale(particles.get());
        particles->setPosition(0, h - 0.15625f * w);
        addChild(particles.get(), 100);
    }
    if (auto text = AnimText::create("全部消除！", "font_large_effect.fnt")) {
        text->setScale(Utils::getAdaptFontScale(1));
        text->setAnchorPoint({0.5f, 0.5f});
        // Measured after the scale is set, since the path below needs the width as it appears on
        // the screen.
        float tw = text->getContentSize().width * text->getScale();
        addChild(text.get(), 100);
        // The text is anchored at its middle, so starting at -tw and ending at w + tw puts it
        // fully outside the screen at both ends. The run takes 3 seconds, the same as the delay
        // before it is destroyed; change one and the other must follow.
        text->playAnim()->move(engine::Vec2(-tw, h - 0.125f * w), engine::Vec2(w + tw, h - 0.125f * w), 3,
                               AnimBody::Linear, engine::Vec2(0, 0), AnimBody::Hold);
        text->destroyAfterDelay(3);
    }
    AudioController::instace()->playSfx("level_complete_bubble_fall");
    playGameLayerShakeEffect(true);
}
