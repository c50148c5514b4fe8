/*
 * Runs the main menu: it builds the picture and its buttons, plays a timed entry, and turns button
 * presses and popup answers into commands. init makes everything, with the buttons still hidden;
 * when the screen transition ends, startEntry begins a timer that reveals the parts step by step
 * and at the end offers the daily award. Commands from popups and from the entry itself meet in
 * processMenuCommand. _menuTouchEnabled holds back touches and key focus until the award is dealt
 * with, and a dim layer in the scene darkens the menu behind popups.
 */
#include "screens/MainMenuScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimButton.h"
#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/HostBridge.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "data/UserRecord.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "popups/PopupLoginAward.h"
#include "popups/PopupMessageBox.h"
#include "popups/PopupSetting.h"

#include <algorithm>
#include <utility>

using namespace engine;

namespace {

const char* const kAtlases[] = {"map_main_bg.plist", "map_main_elements.plist"};
// The textures behind the two atlases, named separately because releaseResources drops textures
// and sprite frames from two different caches.
const char* const kTextures[] = {"map_main_bg.pvr.ccz", "map_main_elements.pvr.ccz"};
const char* const kEntryTimer = "onScheduleEntryStep";
const char* const kQuestTimer = "onScheduleQuestEffect";
constexpr std::uint8_t kDimOpacity = 160;
constexpr int kDimZ = 2;

// Falls back to an empty sprite when the frame is missing, so callers can use the result without a
// check.
RefPtr<Sprite> spriteOf(const char* name) {
    auto sprite = Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : Sprite::create();
}

// A part rises into place from `drop` below while it fades in.
void riseAndFadeIn(AnimBody* body, Vec2 place, float drop, float moveSeconds, float chase,
                   float fadeSeconds) {
    body->move(place - Vec2(0, drop), place, moveSeconds, AnimBody::Chase, Vec2(chase, 0), AnimBody::Hold);
    body->fade(0, 1, fadeSeconds, AnimBody::Linear, 0, AnimBody::Hold);
}
} // namespace

MainMenuScreen::MainMenuScreen() = default;

MainMenuScreen::~MainMenuScreen() {
    releaseResources();
}

// The id is the menu command the button stands for, and getButtonById finds it by that id. The
// button starts hidden; the entry steps show it when its turn comes. The parent keeps it alive,
// while _buttons holds a plain pointer for hit tests and key focus.
AnimButton* MainMenuScreen::makeButton(int id, const char* frame, Vec2 position, Node* parent, int z,
                                       float scale) {
    auto button = AnimButton::create();
    auto picture = spriteOf(frame);
    picture->setScale(scale);
    button->setContent(id, picture.get());
    // The hit rectangle follows what is drawn, however the button's parents scale it.
    button->resizeHitRect(Utils::getArtScale());
    button->setPosition(position);
    button->setVisible(false);
    parent->addChild(button, z);
    _buttons.push_back(button.get());
    return button.get();
}

bool MainMenuScreen::init() {
    if (!ScreenLayer::init()) {
        return false;
    }
    GameData* data = GameData::instance();
    if (AudioController* audio = AudioController::instace()) {
        audio->prereloadSfx("start_game");
    }
    for (const char* plist : kAtlases) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    }
    // Marks the atlases as held, so that releaseResources gives them up once and only once.
    _resourcesLoaded = true;
    // The daily award is offered at the end of the entry; until the player has dealt with it the
    // buttons wait.
    _menuTouchEnabled = data->getAlreadyGotLoginAward();

    const float W = Utils::getScreenAdaptSize();
    const float H = Utils::getScreenBounds().size.height;
    const float k = Utils::getArtScale();

    auto bg = spriteOf("main_bg");
    bg->setPosition(W / 2, H / 2);
    // The picture is scaled evenly by the larger ratio, so it covers the screen without being
    // stretched, and never below 1. A 640 by 960 picture on 768 by 1024 gives ratios 1.2 and about
    // 1.07, so 1.2 is used. The size check keeps an empty fallback sprite from causing a division
    // by zero.
    if (bg->getContentSize().width > 0 && bg->getContentSize().height > 0) {
        bg->setScale(std::max({1.0f, W / bg->getContentSize().width, H / bg->getContentSize().height}));
    }
    addChild(bg, 0);
    auto sun = spriteOf("main_bg_sun");
    sun->setAnchorPoint(Vec2(0, 1));
    sun->setPosition(0, H);
    sun->setScale(k);
    addChild(sun, 2);
    for (int i = 0; i < kSunRayCount; ++i) {
        auto ray = spriteOf("main_bg_sun_ray");
        // Anchored at the top middle, so each ray turns about the shared point near the corner;
        // the rays start 30 degrees apart.
        ray->setAnchorPoint(Vec2(0.5f, 1));
        ray->setPosition(0.0625f * W, H - 0.0625f * W);
        ray->setRotation(static_cast<float>(i) * 30.0f);
        ray->setScale(k);
        addChild(ray, 1);
        _rays[static_cast<std::size_t>(i)] = ray.get();
    }

    if (auto bird = AnimSprite::createWithSpriteFrameName("main_bird")) {
        bird->setPosition(0.79f * W, 0.85f * H);
        bird->setScale(k);
        bird->setVisible(false);
        if (auto sparkle = ParticleSystem::create("particle/main_bird_star.plist")) {
            sparkle->setPositionType(ParticleSystem::PositionType::Free);
            // Inside the bird, whose own scale already enlarges what it holds.
            sparkle->setPosition(bird->getContentSize().width / 2 + 0.047f * W / k, 0.025f * W / k);
            Utils::adaptParticleScale(sparkle.get());
            // The bird's scale k applies to its children too, so dividing by k leaves the sparkle
            // at its own adapted size.
            sparkle->setScale(sparkle->getScale() / k);
            bird->addChild(sparkle, -1);
        }
        addChild(bird, 15);
        _bird = bird.get();
    }

    if (auto logo = AnimSprite::createWithSpriteFrameName("main_logo")) {
        logo->setAnchorPoint(Vec2(0.5f, 0));
        logo->setPosition(W / 2, 0.27f * H);
        logo->setScale(k);
        logo->setVisible(false);
        addChild(logo, 11);
        _logo = logo.get();
    }
    // The quest button rides on the logo and moves with it during the entry. The logo is already
    // scaled by k, so the offset is divided by k and the button's own scale is 1: with W 640 and k
    // 2 the offset is 76.8 inside the logo and 153.6 on screen. Without a logo the button goes
    // straight on the menu, at the same height and with scale k.
    Node* questParent = _logo ? static_cast<Node*>(_logo) : this;
    const Vec2 questPlace =
        _logo ? Vec2(_logo->getContentSize().width / 2, 0.24f * W / k) : Vec2(W / 2, 0.27f * H + 0.24f * W);
    _questButton =
        makeButton(KCommandQuest, "main_item_quest", questPlace, questParent, 12, _logo ? 1.0f : k);
    makeButton(KCommandSetting, "main_item_setting", Vec2(0.125f * W, 0.11f * W), this, 13, k);
    makeButton(KCommandExit, "main_item_exit", Vec2(0.875f * W, 0.11f * W), this, 13, k);
    AnimButton* challenge =
        makeButton(KCommandChallenge, "main_item_challenge", Vec2(W / 2, 0.19f * H), this, 13, k);
    if (auto mascot = Sprite::createWithSpriteFrameName("main_item_challenge_pig")) {
        // Hangs on the button's left edge, in the button's own coordinates (its centre is its origin).
        const Size s = challenge->getContent() ? challenge->getContent()->getContentSize() * k : Size();
        mascot->setAnchorPoint(Vec2(0.14f, 0.83f));
        mascot->setPosition(-s.width / 2, -s.height / 2 + 0.1f * W);
        mascot->setScale(k);
        challenge->addChild(mascot, 1);
        _mascot = mascot.get();
    }
    if (auto pointer = Sprite::createWithSpriteFrameName("main_pointer")) {
        pointer->setPosition(W / 2, 0.3f * H);
        pointer->setScale(k);
        pointer->setVisible(false);
        addChild(pointer, 13);
        _pointer = pointer.get();
    }

    // Only created here; it joins the scene in onEnter, because the menu has no parent yet while
    // init runs.
    _dim = LayerColor::create(Color4B{0, 0, 0, kDimOpacity}, W, H);
    _dim->setVisible(false);

    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void MainMenuScreen::onEnter() {
    ScreenLayer::onEnter();
    auto* scene = dynamic_cast<Scene*>(getParent());
    s_scene = scene;
    // The dim covers the whole menu, so it lives in the scene, under the popups.
    if (scene && _dim && !_dim->getParent()) {
        scene->addChild(_dim.get(), kDimZ);
    }
}

void MainMenuScreen::onEnterTransitionDidFinish() {
    ScreenLayer::onEnterTransitionDidFinish();
    startEntry();
}

void MainMenuScreen::onExit() {
    ScreenLayer::onExit();
    leaveStage();
    if (AudioController* audio = AudioController::instace()) {
        audio->unloadSfx("start_game");
    }
    releaseResources();
}

// Called from both onExit and the destructor: the first covers the normal way out, the second a
// menu that is destroyed without ever being shown. The flag turns the later call into a no-op, so
// atlases another screen has loaded since are not taken away.
void MainMenuScreen::releaseResources() {
    if (!_resourcesLoaded) {
        return;
    }
    _resourcesLoaded = false;
    for (const char* texture : kTextures) {
        TextureCache::getInstance()->removeTextureForKey(texture);
    }
    for (const char* plist : kAtlases) {
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    }
}

void MainMenuScreen::startEntry() {
    if (AudioController* audio = AudioController::instace()) {
        audio->playBgMusic("bg_menu", true);
    }
    for (Sprite* ray : _rays) {
        // Old actions are stopped first so that a repeated entry does not add a second rotation.
        // One full turn takes 45 seconds, or 8 degrees a second.
        ray->stopAllActions();
        ray->runAction(RepeatForever::create(RotateBy::create(45, 360)));
    }
    if (_bird) {
        const float W = Utils::getScreenAdaptSize();
        const Vec2 place = _bird->getPosition();
        _bird->setVisible(true);
        AnimBody* fly = _bird->playAnim();
        // The bird flies in from the right while shrinking from 1.8 to 1; with W 640 it starts 200
        // units away. The flight ends at the place where the bobbing begins, so there is no jump
        // between the two.
        fly->move(place + Vec2(0.3125f * W, 0), place, 1.5f, AnimBody::OutBack, Vec2(5, 0), AnimBody::Hold);
        fly->zoom(AnimBody::KZoomAxisXY, 1.8f, 1, 1.5f, AnimBody::Linear, 0, AnimBody::Hold);
        if (AnimBody* bob = _bird->attachAnim()) {
            bob->move(place, place + Vec2(0, 0.025f * W), 2.5f, AnimBody::PingPong, Vec2(), AnimBody::Loop);
        }
    }
    // The first step comes after 0.4 seconds; each step then sets the number of the next one.
    _entryStep = 1;
    _entryInterval = 0.4f;
    schedule(
        kEntryTimer, [this](float) { onScheduleEntryStep(); }, _entryInterval);
}

void MainMenuScreen::onScheduleEntryStep() {
    const float W = Utils::getScreenAdaptSize();
    // Schedules the timer again only when the interval really changes. The wait is 0.65 seconds
    // after the logo and 0.5 after the quest button, and the later steps keep that 0.5.
    auto setInterval = [this](float seconds) {
        if (seconds != _entryInterval) {
            _entryInterval = seconds;
            schedule(
                kEntryTimer, [this](float) { onScheduleEntryStep(); }, seconds);
        }
    };
    switch (_entryStep) {
    case 1:
        if (_logo) {
            _logo->setVisible(true);
            riseAndFadeIn(_logo->playAnim(), _logo->getPosition(), 0.0625f * W, 0.6f, 0.4f, 0.5f);
        }
        _entryStep = 2;
        setInterval(0.65f);
        break;
    case 2:
        _questButton->setVisible(true);
        _questButton->playAnim()->zoom(AnimBody::KZoomAxisY, 0, 1, 0.6f, AnimBody::OutElastic, 0,
                                       AnimBody::Hold);
        _entryStep = 3;
        setInterval(0.5f);
        break;
    case 3: {
        GameData* data = GameData::instance();
        // These three rise together; the quest button is left out because it had a step of its
        // own. A button that is not found is skipped.
        for (int id : {KCommandSetting, KCommandExit, KCommandChallenge}) {
            if (AnimButton* button = getButtonById(id)) {
                button->setVisible(true);
                riseAndFadeIn(button->playAnim(), button->getPosition(), 0.0625f * W, 0.5f, 0.5f, 0.3f);
            }
        }
        if (_mascot) {
            // One round takes 5 seconds: a swing to -15 degrees, the swing back to 0, and a rest
            // of 3. The mascot is shown only while the challenge is still locked.
            _mascot->runAction(RepeatForever::create(
                Sequence::create({EaseElasticIn::create(RotateTo::create(1, -15)),
                                  EaseElasticOut::create(RotateTo::create(1, 0)), DelayTime::create(3)})));
            if (data->getActiveChallenge()) {
                _mascot->setVisible(false);
            }
        }
        // The pointer and the message appear only while the challenge is open and its guide flag
        // is set; pressing the challenge button clears that flag.
        if (data->getActiveChallenge() && data->getActiveChallengeGuide()) {
            if (_pointer) {
                _pointer->setVisible(true);
                const Vec2 up(0, 0.03f * W);
                // The two moves cancel out, so the pointer does not drift however long it bobs.
                _pointer->runAction(RepeatForever::create(
                    Sequence::create({MoveBy::create(0.5f, up), MoveBy::create(0.5f, -up)})));
            }
            showMessage("挑战模式已解锁", 1, 2, nullptr, -1);
        }
        _entryStep = 4;
        break;
    }
    case 4:
        if (auto snow = ParticleSystem::create("particle/main_snow.plist")) {
            // Only the height is changed, to the top of the screen, so the snow falls from there;
            // z 16 draws it in front of the bird.
            snow->setPosition(snow->getPositionX(), Utils::getScreenBounds().size.height);
            Utils::adaptParticleScale(snow.get());
            addChild(snow, 16);
        }
        _entryStep = 5;
        break;
    case 5:
        _questEffectState = 1;
        scheduleOnce(
            kQuestTimer, [this](float) { onScheduleQuestEffect(); }, 0.1f);
        // Step 0 matches no case, so further ticks of the entry timer do nothing.
        _entryStep = 0;
        if (!GameData::instance()->getAlreadyGotLoginAward()) {
            processMenuCommand(KCommandLoginAward);
        }
        break;
    default:
        break;
    }
}

void MainMenuScreen::onScheduleQuestEffect() {
    float next;
    if (_questEffectState == 1) {
        _questButton->playAnim()->zoom(AnimBody::KZoomAxisXY, 0.8f, 1, 0.8f, AnimBody::OutElastic, 0,
                                       AnimBody::Hold);
        // The fireworks go into the button's own parent, so the button's position is valid there
        // whether that is the logo or the menu.
        Utils::playFireworkEffect(_questButton->getParent(), _questButton->getPosition(), 12);
        _questEffectState = 2;
        next = 0.9f;
    } else {
        _questButton->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.075f, 1.2f, AnimBody::PingPong, 0,
                                       AnimBody::Loop);
        _questEffectState = 1;
        next = Utils::randomFloatInRange(3, 5);
    }
    scheduleOnce(
        kQuestTimer, [this](float) { onScheduleQuestEffect(); }, next);
}

AnimButton* MainMenuScreen::getButtonById(int id) const {
    for (AnimButton* button : _buttons) {
        if (button->getId() == id) {
            return button;
        }
    }
    return nullptr;
}

void MainMenuScreen::showDim(bool on) {
    if (_dim) {
        _dim->setVisible(on);
    }
}

// Carries out one command by its id, whether it comes from a popup or from the entry's last step.
// Commands that open a popup need the scene as its parent and pass this menu along to hear the
// answer; unknown ids are ignored.
void MainMenuScreen::processMenuCommand(int command) {
    GameData* data = GameData::instance();
    AudioController* audio = AudioController::instace();
    auto* scene = dynamic_cast<Scene*>(getParent());
    switch (command) {
    case KCommandExit:
        // The same question as the back key's, so the back key does not ask a second time.
        askToQuit(this);
        break;
    case KCommandSetting:
        if (scene) {
            if (auto popup = PopupSetting::create(scene, kSettingZ, this)) {
                popup->show();
                showDim(true);
            }
        }
        break;
    case KCommandQuest: {
        if (audio) {
            audio->playSfx("start_game");
        }
        // The result packs stage and level in one number, both counted from 0: 23 means stage 2,
        // level 3. A negative result means no such level, and the argument 0 then opens the
        // selection without a highlight.
        const int q = data->getFirstQuestLevelOfStatus(1);
        const int arg = q < 0 ? 0 : ScreenFlow::packLevelArg(q / 10, q % 10, KLevelArgSelect);
        gotoScreen(KScreenIdSelectLevel, arg);
        break;
    }
    case KCommandLoginAward:
        // A second request while the award popup is still in the scene is dropped, so two are not
        // stacked.
        if (scene && scene->getChildByTag(kLoginAwardTag)) {
            break;
        }
        if (auto popup = scene ? PopupLoginAward::create(scene, kLoginAwardZ, this) : nullptr) {
            popup->show();
            showDim(true);
        } else {
            // No gift today (or none could be built): the menu must not wait for one.
            _menuTouchEnabled = true;
        }
        break;
    case KCommandMoreGames:
        HostBridge::viewMoreGames();
        break;
    case KCommandChallenge:
        startChallenge();
        if (data->getActiveChallengeGuide()) {
            data->setActiveChallengeGuide(false);
        }
        break;
    case KCommandCommunity:
        HostBridge::launchGameCommunity();
        break;
    case KCommandRecommend:
        HostBridge::launchGameRecommend();
        break;
    case KCommandMusic: {
        const bool on = !data->getSettingMusic();
        data->setSettingMusic(on);
        if (audio) {
            // Changing the setting is not enough here: the menu's music is started or stopped at
            // once to match.
            if (on) {
                audio->playBgMusic("bg_menu", true);
            } else {
                audio->stopBgMusic();
            }
        }
        break;
    }
    case KCommandSfx:
        data->setSettingSfx(!data->getSettingSfx());
        break;
    case KCommandShootModeRelease:
    case KCommandShootModeConfirm: {
        // Release is stored as 0 and confirm as 1; choosing the mode already in use writes
        // nothing.
        const int mode = command == KCommandShootModeRelease ? 0 : 1;
        if (data->getSettingShootMode() != mode) {
            data->setSettingShootMode(mode);
        }
        break;
    }
    default:
        break;
    }
}

// Starts the daily challenge if it is unlocked and tries are left, and otherwise tells the player
// why not.
void MainMenuScreen::startChallenge() {
    GameData* data = GameData::instance();
    if (!data->getActiveChallenge()) {
        showMessage("通过1-2关后解锁", KScreenIdExit, PopupMessageBox::kModeNotice, nullptr, -1);
        return;
    }
    const int n = data->getChallengeCount();
    // The count is the number of tries already used: 0 and 1 still start a game, 2 brings the
    // notice.
    if (n > 1) {
        showMessage("每天只能挑战2次哦！", KScreenIdExit, PopupMessageBox::kModeNotice, nullptr, -1);
    } else if (GameLevelInfo* level = data->getChallengeLevelInfo(0, 0)) {
        data->setPlayingLevelInfo(level);
        if (AudioController* audio = AudioController::instace()) {
            audio->playSfx("start_game");
        }
        // A try is counted when the game starts, not when it ends; with no level to play, nothing
        // is counted.
        data->setChallengeCount(n + 1);
        data->setChallengeGuideCount(data->getChallengeGuideCount() + 1);
        gotoScreen(KScreenIdGame, 0);
    }
    if (UserRecord* record = UserRecord::instance()) {
        record->sendChallengeReport();
    }
}

bool MainMenuScreen::startChallengeQuest() {
    onNativeStartChallenge();
    return true;
}

// Starts the challenge held in GameData's CM record. Unlike startChallenge it neither checks nor
// raises the daily count, and without a record it stays on the menu.
void MainMenuScreen::onNativeStartChallenge() {
    GameData* data = GameData::instance();
    GameLevelInfo* level = data->getCMChallengeLevelInfo();
    if (!level) {
        ELOG_WARN("MainMenuScreen: no host challenge record");
        return;
    }
    ELOG("mode = %d", level->getMode());
    data->setPlayingLevelInfo(level);
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx("start_game");
    }
    ELOG("MainMenuScreen gotoScreen");
    gotoScreen(KScreenIdGame, 0);
}

int MainMenuScreen::onPopupEventMenuCommand(Node*, int command) {
    processMenuCommand(command);
    return 1;
}

// Closing a popup lifts the dim and opens the menu to touches, which is how the wait for the daily
// award ends. For the scene's message box, its direct value also goes to switchBetweenScreen.
void MainMenuScreen::onPopupEventDismiss(Node* layer) {
    showDim(false);
    _menuTouchEnabled = true;
    auto* scene = dynamic_cast<Scene*>(getParent());
    if (scene && layer && layer == scene->getChildByTag(PopupMessageBox::kTag)) {
        if (auto* box = dynamic_cast<PopupMessageBox*>(layer)) {
            switchBetweenScreen(box->getDirect());
        }
    }
}

void MainMenuScreen::gotoScreen(int id, int arg) {
    // The exit id is not a screen to switch to; quitting goes through switchBetweenScreen.
    if (id == KScreenIdExit) {
        return;
    }
    ScreenLayer::gotoScreen(id, arg);
}

void MainMenuScreen::switchBetweenScreen(int direct) {
    if (direct == KScreenIdExit) {
        Utils::exitApp();
    }
}

float MainMenuScreen::fadeDurationTo(int) const {
    return 1.2f;
}

void MainMenuScreen::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    // The same gate as for touches, so the keys cannot reach a button that a finger cannot.
    if (_menuTouchEnabled) {
        appendButtons(_buttons, out);
    }
}

bool MainMenuScreen::onTouchBegan(Touch* touch) {
    if (!_menuTouchEnabled) {
        return false;
    }
    // The index refers to _buttons, which is filled during init and keeps its order, so it still
    // names the same button at release. A negative index means no button was hit.
    _pressedIndex = Utils::hitTestButtons(touch->getLocation(), _buttons);
    if (_pressedIndex >= 0) {
        _buttons[static_cast<std::size_t>(_pressedIndex)]->click(1.3f, 0.2f);
    }
    // The touch is claimed even when it hits no button, so the menu also receives its end.
    return true;
}

void MainMenuScreen::onTouchEnded(Touch* touch) {
    clickReleasedButton(touch->getLocation(), _buttons);
}

void MainMenuScreen::onKeyBackClicked() {
    askToQuit(this);
}
