/*
 * Builds and runs the display laid over the game: score, target and level along the top, a score
 * bar with three stars, a column for grid progress, three buttons and a fan of items. The setters
 * push values in, and clicks go out as command numbers through GameUIListener, so the layer
 * doesn't change the game by itself. setScoreScale has to precede setScore, and
 * setupBubbleProgress has to precede setBubbleProgress, because the later call measures against
 * what the earlier one stored. Falling bumpers use parallel arrays of sprites, bumpers and timers,
 * and update() runs just while one of those timers is counting.
 */
#include "game/GameUILayer.h"

#include "app/AudioController.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "game/GameUIListener.h"
#include "playfield/Bumper.h"
#include "popups/PopupMessageBox.h"
#include "rules/LevelRun.h"

#include <algorithm>
#include <climits>
#include <cstdio>

using namespace engine;

namespace {
const char* const kAtlasPlist = "map_game_elements_ui.plist";
const char* const kAtlasTexture = "map_game_elements_ui.pvr.ccz";
const char* const kDigitFont = "font_ui_digit.fnt";
const char* const kStarFrames[] = {"ui_score_bar_star1", "ui_score_bar_star2", "ui_score_bar_star3"};
// Playing modes the HUD tells apart.
constexpr int kModeDailyChallenge = 1;
constexpr int kModeHostChallenge = 2;
// A score target; every other target shows the clear-all text.
constexpr int kTargetScore = 1;
// The exit question's identity among message boxes.
constexpr int kExitBoxId = 1;
constexpr int kPausePopupTag = 100;
// A drop sprite gives way to its bumper a little after the 1.2 s fall, once the bounce has settled.
constexpr float kDropFall = 1.2f;
constexpr float kDropHold = 1.3f;
constexpr float kLossRise = 30;

// Every message box in the scene, in the scene's order (more than one can be up at once).
std::vector<PopupMessageBox*> messageBoxesIn(Node* scene) {
    std::vector<PopupMessageBox*> boxes;
    if (!scene) {
        return boxes;
    }
    for (const RefPtr<Node>& child : scene->getChildren()) {
        // The tag alone doesn't prove the type, so the cast filters out any other node that
        // carries it. A null scene gives an empty list.
        if (child->getTag() == PopupMessageBox::kTag) {
            if (auto* box = dynamic_cast<PopupMessageBox*>(child.get())) {
                boxes.push_back(box);
            }
        }
    }
    return boxes;
}

std::string fmtInt(int n) {
    // Sixteen characters are enough for the longest 32-bit value, -2147483648, which takes 11 plus
    // the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// A frame that is missing is logged by the lookup; an empty sprite takes its place so the HUD still
// builds and every later call has something to work on.
RefPtr<AnimSprite> animSprite(const std::string& frame, float scale = 1) {
    auto sprite = AnimSprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        sprite = createNode<AnimSprite>();
    }
    sprite->setScale(scale);
    return sprite;
}

RefPtr<Sprite> sprite(const std::string& frame, float scale = 1) {
    auto s = Sprite::createWithSpriteFrameName(frame);
    if (!s) {
        s = Sprite::create();
    }
    s->setScale(scale);
    return s;
}

void showFrame(Sprite* target, const std::string& frame) {
    // When the lookup fails, the target keeps the picture it had.
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(frame)) {
        target->setDisplayFrame(f);
    } else {
        ELOG_ERROR("Invalid spriteFrameName: %s", frame.c_str());
    }
}

void playSfx(const char* name) {
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx(name);
    }
}

// Where a bumper stands, in the HUD's space (the bumper field may sit in a moved or shaken layer).
Vec2 bumperPosition(const Bumper* bumper, const Node* hud) {
    const Node* parent = bumper->getParent();
    // Going through world space keeps the result right when the two parents have different
    // offsets. A bumper without a parent has its own position taken as the world position.
    const Vec2 world = parent ? parent->convertToWorldSpace(bumper->getPosition()) : bumper->getPosition();
    return hud->convertToNodeSpace(world);
}
} // namespace

float GameUILayer::getArtScale() {
    return Utils::getArtScale();
}

// Construction and setup are separate steps; if setup fails, the RefPtr drops the half-built layer
// and the caller gets null.
RefPtr<GameUILayer> GameUILayer::create(Scene* scene) {
    RefPtr<GameUILayer> layer(new GameUILayer());
    if (!layer->initWithScene(scene)) {
        return nullptr;
    }
    return layer;
}

GameUILayer::~GameUILayer() = default;

bool GameUILayer::initWithScene(Scene* scene) {
    if (!Layer::init()) {
        return false;
    }
    _gameScene = scene;
    loadAtlas();
    const GameLevelInfo* playing = GameData::instance()->getPlayingLevelInfo();
    const int mode = playing ? playing->getMode() : 0;

    if (!buildTopBar(mode)) {
        return false;
    }
    buildButtons();

    _itemPanel = GameUIPowerItemPanel::create();
    if (!_itemPanel) {
        return false;
    }
    const Rect bounds = Utils::getScreenBounds();
    _itemPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _itemPanel->setPosition(bounds.size.width, 0);
    addChild(_itemPanel, 100);
    // The fan offers the three items a player picks during play; the others act at the level start.
    const int panelItems[] = {2, 3, 4};
    // Slot 0 gets item 2, slot 1 item 3 and slot 2 item 4. The array needs at least kSlotCount
    // entries, so the two must change together.
    for (int slot = 0; slot < GameUIPowerItemPanel::kSlotCount; ++slot) {
        _itemPanel->setPowerItem(slot, GameData::instance()->getPowerItemInfo(panelItems[slot]));
    }

    // The daily challenge has no star thresholds on show; setScore leaves the bar and stars alone
    // in the same mode.
    if (mode == kModeDailyChallenge) {
        _scoreBar->setVisible(false);
        for (auto& star : _stars) {
            star->setVisible(false);
        }
    }

    // No real star count equals -1, so the first setProgressAndStar call sets the star frames even
    // for a score that earns none.
    _shownStars = -1;
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    _touchedButton = -1;
    for (int i = 0; i < kDropSpriteCount; ++i) {
        _dropSprites[i]->setVisible(false);
        _dropBumpers[i] = nullptr;
        // A negative timer marks the place holder as idle, which is how update() and
        // playPowerLevelupEffect read it.
        _dropTimers[i] = -1;
    }
    // The mode comes before setEnable, which consults it to decide whether to touch the confirm
    // button.
    updateShootModeUI(0);
    // The layer starts disabled but without blocking touches; setEnable(true, ...) is needed
    // before a release triggers anything.
    setEnable(false, false);
    _itemPanel->showHidePanel(false, false);
    return true;
}

// Horizontal places and offsets are shares of the adapted width W, while heights count down from
// the top edge H. With W = 640 the three plates start from x1 = 30, x2 = 210 and x3 = 390, and
// their middle lies 32 below the top.
bool GameUILayer::buildTopBar(int mode) {
    const float W = Utils::getScreenAdaptSize();
    const float H = Utils::getScreenBounds().size.height;
    const float topY = H - 0.05f * W;
    const float x1 = 0.046875f * W;
    const float x2 = x1 + 0.28125f * W;
    const float x3 = x2 + 0.28125f * W;
    const float k = getArtScale();

    std::array<RefPtr<Sprite>, 3> backgrounds;
    const float lefts[] = {x1, x2, x3};
    for (int i = 0; i < 3; ++i) {
        backgrounds[i] = sprite("ui_top_item_bg", k);
        backgrounds[i]->setAnchorPoint(Vec2(0, 0.5f));
        backgrounds[i]->setPosition(lefts[i] + 0.0094f * W, topY);
        addChild(backgrounds[i], 0);
    }

    auto scoreIcon = sprite("ui_top_item_score", k);
    scoreIcon->setPosition(x1, topY);
    addChild(scoreIcon, 2);
    auto targetIcon = sprite("ui_top_item_target", k);
    targetIcon->setPosition(x2, topY);
    addChild(targetIcon, 2);
    auto levelIcon = sprite("ui_top_item_level", k);
    levelIcon->setAnchorPoint(Vec2(0, 0.5f));
    levelIcon->setPosition(x3 - 0.05f * W, topY);
    addChild(levelIcon, 2);
    // Plate and icon are kept as a pair so that host challenges can hide them together, along with
    // the level number.
    _levelItem = {backgrounds[2], levelIcon};

    // Score and target numbers are right-aligned against the end of their plate, slightly squat.
    auto makeNumber = [&](float x) {
        auto label = LabelBMFont::create("0", kDigitFont);
        // The label is null if its font can't be loaded; the bar is still built, and the setters
        // test for null before writing.
        if (label) {
            label->setScaleX(Utils::getAdaptFontScale(0.53f));
            label->setScaleY(Utils::getAdaptFontScale(0.55f));
            label->setAnchorPoint(Vec2(1, 0.5f));
            label->setPosition(x + 0.2094f * W, topY - 0.00625f * W);
            addChild(label, 1);
        }
        return label;
    };
    _scoreLabel = makeNumber(x1);
    _targetLabel = makeNumber(x2);
    // The clear-all picture shares its place with the target number; setLevelTarget shows one and
    // hides the other.
    _targetText = sprite("ui_top_item_target_text", k);
    _targetText->setAnchorPoint(Vec2(1, 0.5f));
    _targetText->setPosition(x2 + 0.20625f * W, topY - 0.00156f * W);
    addChild(_targetText, 1);

    _levelLabel = LabelBMFont::create("", kDigitFont);
    if (_levelLabel) {
        _levelLabel->setScale(Utils::getAdaptFontScale(0.6f));
        _levelLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _levelLabel->setPosition(x3 + 0.128f * W, topY - 0.0094f * W);
        addChild(_levelLabel, 1);
    }
    if (mode == kModeHostChallenge) {
        for (auto& part : _levelItem) {
            part->setVisible(false);
        }
        if (_levelLabel) {
            _levelLabel->setVisible(false);
        }
    }

    // Score bar down the left edge, stars placed once the thresholds are known.
    auto outer = sprite("ui_score_bar_outer_v");
    _scoreBar = GameUIProgressBar::create(false, sprite("ui_score_bar_inner_v"), outer);
    // Without the bar there is nothing to place the stars by or to fill, so the whole setup is
    // given up.
    if (!_scoreBar) {
        return false;
    }
    _scoreBar->setScale(k);
    // Half the frame's scaled width is used as x, so the bar's left side lies on the screen edge.
    _scoreBar->setPosition(k * outer->getContentSize().width / 2, H - 0.338f * W);
    addChild(_scoreBar, 0);
    const char* greyStars[] = {"ui_score_bar_star1_g", "ui_score_bar_star2_g", "ui_score_bar_star3_g"};
    for (int i = 0; i < 3; ++i) {
        _stars[i] = animSprite(greyStars[i], k);
        _stars[i]->setPosition(_scoreBar->getPosition());
        addChild(_stars[i], 2);
    }

    // Grid progress column on the right edge, its marker climbing as the grid shrinks.
    _progressBar = sprite("ui_progress_bar_bg", k);
    // Anchored at its foot, so the column's position is also the marker's starting point in
    // setBubbleProgress.
    _progressBar->setAnchorPoint(Vec2(0.5f, 0));
    _progressBar->setPosition(W - 0.42f * k * _progressBar->getContentSize().width, H - 0.47f * W);
    addChild(_progressBar, 0);
    _progressMarker = animSprite("ui_progress_bar_legend", k);
    _progressMarker->setPosition(_progressBar->getPosition());
    addChild(_progressMarker, 1);

    for (auto& drop : _dropSprites) {
        // A placeholder frame: the real one is set from the bumper's type when a drop begins, and
        // initWithScene hides these sprites until then.
        drop = animSprite("bubble_none");
        addChild(drop, 3);
    }
    return true;
}

void GameUILayer::buildButtons() {
    const float W = Utils::getScreenAdaptSize();
    const float H = Utils::getScreenBounds().size.height;
    // A button's hit rectangle is measured unscaled, so it grows with the art by hand.
    const float k = getArtScale();

    _pauseButton = AnimButton::create();
    _pauseButton->setScale(k);
    // The id given here is what clickItem later sends to the game, so the buttons need no
    // callbacks of their own.
    _pauseButton->setContent(kCommandPause, sprite("ui_button_pause"));
    _pauseButton->resizeHitRect(1.2f * k);
    _pauseButton->setPosition(W - 0.072f * W, H - 0.056f * W);
    addChild(_pauseButton, 0);

    _switchButton = AnimButton::create();
    _switchButton->setScale(0.9f * k);
    _switchButton->setContent(kCommandSwitchBubble, sprite("ui_switch_bubble"));
    _switchButton->resizeHitRect(1.3f * k);
    _switchButton->setPosition(0.2875f * W, 0.3125f * W);
    addChild(_switchButton, 0);

    _confirmButton = AnimButton::create();
    _confirmButton->setScale(k);
    _confirmButton->setContent(kCommandShootConfirm, sprite("ui_button_shoot_confirm"));
    _confirmButton->resizeHitRect(k);
    _confirmButton->setPosition(W - 0.125f * W, 0.656f * W);
    addChild(_confirmButton, 0);

    // Plain pointers for hit testing; the button members keep the objects alive. The index in this
    // list is what _touchedButton stores between press and release.
    _buttons = {_pauseButton.get(), _switchButton.get(), _confirmButton.get()};
}

void GameUILayer::loadAtlas() {
    // Both initWithScene and onEnter call this. The flag makes the second call do nothing, yet
    // lets the frames load again when the layer re-enters after onExit has released them.
    if (!_atlasLoaded) {
        _atlasLoaded = SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlasPlist);
    }
}

void GameUILayer::releaseAtlas() {
    if (_atlasLoaded) {
        _atlasLoaded = false;
        TextureCache::getInstance()->removeTextureForKey(kAtlasTexture);
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kAtlasPlist);
    }
}

void GameUILayer::onEnter() {
    Layer::onEnter();
    loadAtlas();
}

void GameUILayer::onExit() {
    // The exit question may outlive the HUD for a frame while the scene goes; it must not call back.
    for (PopupMessageBox* box : messageBoxesIn(_gameScene)) {
        // Boxes that answer to another listener keep it.
        if (box->getListener() == this) {
            box->setListener(nullptr);
        }
    }
    Layer::onExit();
    // Released after the base class has finished its exit, and balanced by the load in onEnter.
    releaseAtlas();
}

AnimSprite* GameUILayer::getStar(int i) const {
    return i >= 0 && i < 3 ? _stars[i].get() : nullptr;
}

AnimSprite* GameUILayer::getDropSprite(int i) const {
    return i >= 0 && i < kDropSpriteCount ? _dropSprites[i].get() : nullptr;
}

float GameUILayer::getDropTimer(int i) const {
    // An index out of range reads the same as an idle place holder.
    return i >= 0 && i < kDropSpriteCount ? _dropTimers[i] : -1;
}

bool GameUILayer::isLevelItemVisible() const {
    // A label that could not be created doesn't count against visibility; plate and icon decide
    // alone.
    return _levelItem[0]->isVisible() && _levelItem[1]->isVisible() &&
           (!_levelLabel || _levelLabel->isVisible());
}

// ---- Top bar ----------------------------------------------------------------------------------------

void GameUILayer::setLevel(int mainLevel, int subLevel, int mode, int challengeCount) {
    if (!_levelLabel) {
        return;
    }
    if (mode == kModeDailyChallenge) {
        _levelLabel->setString(fmtInt(challengeCount));
    } else {
        char text[32];
        // Level numbers are counted from zero inside the game, so main level 0 with sub level 4
        // reads "1-5". The daily challenge shows its challenge count instead.
        std::snprintf(text, sizeof text, "%d-%d", mainLevel + 1, subLevel + 1);
        _levelLabel->setString(text);
    }
}

void GameUILayer::setLevelTarget(int target, int condition, int mode, int removedLines) {
    // The mode outranks the target: a daily challenge shows the lines removed so far, whatever
    // target is passed. Otherwise a score target shows its number and the rest show the clear-all
    // picture.
    if (mode == kModeDailyChallenge) {
        if (_targetLabel) {
            _targetLabel->setString(fmtInt(removedLines));
            _targetLabel->setVisible(true);
        }
        _targetText->setVisible(false);
    } else if (target == kTargetScore) {
        if (_targetLabel) {
            _targetLabel->setString(fmtInt(condition));
            _targetLabel->setVisible(true);
        }
        _targetText->setVisible(false);
    } else {
        if (_targetLabel) {
            _targetLabel->setVisible(false);
        }
        _targetText->setVisible(true);
    }
}

void GameUILayer::setScoreScale(int s1, int s2, int s3) {
    _scoreScale = {s1, s2, s3};
    const float W = Utils::getScreenAdaptSize();
    // The content size is unscaled, so it is multiplied by the bar's scale. The part taken off
    // leaves a margin, so the lowest and highest marks stay within the frame.
    const float h = _scoreBar->getContentSize().height * _scoreBar->getScaleY() - 0.03125f * W;
    const Vec2 barPos = _scoreBar->getPosition();
    const float y0 = barPos.y - h / 2;
    // The same thirds shape the fill in setProgressAndStar, so the bar reaches a star as its
    // threshold is met. With h = 300 and the bar centred at y = 500, y0 is 350 and the stars stand
    // at about 450, 550 and 650.
    const float shares[] = {0.333f, 0.667f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        _stars[i]->setPosition(barPos.x, y0 + shares[i] * h);
    }
}

void GameUILayer::setScore(int score, int mode) {
    if (_scoreLabel) {
        _scoreLabel->setString(fmtInt(score));
    }
    if (mode != kModeDailyChallenge) {
        setProgressAndStar(score);
    }
}

void GameUILayer::setProgressAndStar(int score) {
    const auto [s1, s2, s3] = _scoreScale;
    // Tested from the top threshold down, which relies on the three values ascending. With 100,
    // 200 and 400, a score of 250 gives n = 2.
    const int n = score >= s3 ? 3 : score >= s2 ? 2 : score >= s1 ? 1 : 0;
    // Frames, burst and sound belong to a change in the star count; without this test they would
    // start again with each score update.
    if (n != _shownStars) {
        _shownStars = n;
        const char* greyStars[] = {"ui_score_bar_star1_g", "ui_score_bar_star2_g", "ui_score_bar_star3_g"};
        for (int k = 1; k <= 3; ++k) {
            AnimSprite* star = _stars[k - 1].get();
            showFrame(star, k <= n ? kStarFrames[k - 1] : greyStars[k - 1]);
            // Stopping all three leaves the pulse to the highest star earned, which is started
            // just below.
            star->stopAnim();
        }
        if (n >= 1) {
            AnimSprite* star = _stars[n - 1].get();
            star->playAnim()->zoom(AnimBody::KZoomAxisXY, 1, 1.4f, 0.8f, AnimBody::PingPong, 0,
                                   AnimBody::Loop);
            if (auto burst = ParticleSystem::create("particle/win_star_explode.plist")) {
                burst->setPositionType(ParticleSystem::PositionType::Free);
                // No reference is kept to the burst, so it has to remove itself once it has played
                // out.
                burst->setAutoRemoveOnFinish(true);
                burst->setPosition(star->getPosition());
                addChild(burst, 3);
            }
            playSfx("win_popup_star1");
        }
    }
    // Each third of the bar covers one star's stretch; a stretch of no width counts as already full.
    auto share = [](int from, int to, int value) {
        return to > from ? static_cast<float>(value - from) / static_cast<float>(to - from) : 1.0f;
    };
    float fill = 1;
    switch (n) {
    case 0:
        fill = 0.333f * share(0, s1, score);
        break;
    case 1:
        fill = 0.333f + 0.333f * share(s1, s2, score);
        break;
    case 2:
        // Going on with thresholds 100, 200 and 400, a score of 250 is a quarter of the way from
        // 200 to 400, so the fill is 0.667 + 0.333 * 0.25, about 0.75.
        fill = 0.667f + 0.333f * share(s2, s3, score);
        break;
    default:
        fill = 1;
        break;
    }
    // A negative score would give a negative share, so the fill is held between 0 and 1.
    _scoreBar->setProgress(std::clamp(fill, 0.0f, 1.0f));
}

// ---- Grid progress ----------------------------------------------------------------------------------

void GameUILayer::setupBubbleProgress(int rows) {
    _progressTotal = rows;
    _progressBar->setVisible(rows > 0);
    _progressMarker->setVisible(rows > 0);
    // Any row count is below INT_MAX, so the call that follows passes the test for a falling count
    // and places the marker. With no rows, both sprites are hidden and that call returns at once.
    _progressCurrent = INT_MAX;
    setBubbleProgress(rows);
}

void GameUILayer::setBubbleProgress(int rows) {
    // Progress counts down: an equal or larger number of rows is ignored, so the marker doesn't
    // slip back when the grid grows. A new setupBubbleProgress is needed to start over.
    if (_progressTotal < 1 || rows >= _progressCurrent) {
        return;
    }
    const bool first = _progressCurrent >= _progressTotal;
    _progressCurrent = std::max(rows, 0);
    const Vec2 base = _progressBar->getPosition();
    const Vec2 top = base + Vec2(0, 0.8f * _progressBar->getContentSize().height * _progressBar->getScaleY());
    // The share of rows already gone: with 20 in total and 15 left, t is 0.25 and the marker
    // stands a quarter of the way up its range.
    const float t =
        static_cast<float>(_progressTotal - _progressCurrent) / static_cast<float>(_progressTotal);
    const Vec2 target = Utils::lerpVector(base, top, std::clamp(t, 0.0f, 1.0f));
    if (first) {
        _progressMarker->stopAnim();
        _progressMarker->getAnim()->setPos(target);
    } else {
        // The move starts from where the marker is now, so a step that arrives during an earlier
        // one carries on from there.
        _progressMarker->playAnim()->move(_progressMarker->getPosition(), target, 0.8f, AnimBody::OutElastic,
                                          Vec2(0.2f, 0), AnimBody::Hold);
    }
}

// ---- Power --------------------------------------------------------------------------------------------

int GameUILayer::getPower() const {
    // -1 stands for no run or no power meter, so a caller can tell that apart from a meter at
    // zero.
    return _run && _run->hasPowerMeter() ? _run->power() : -1;
}

int GameUILayer::getPowerThreshold() const {
    return _run && _run->hasPowerMeter() ? _run->powerThreshold() : -1;
}

// The real bumper is hidden while a sprite with its frame and scale falls into its place; update()
// swaps them back when the timer runs out. Without a bumper or a valid place holder nothing is
// changed.
void GameUILayer::playPowerLevelupEffect(int placeHolder, Bumper* bumper, float delay) {
    if (placeHolder < 0 || placeHolder >= kDropSpriteCount || !bumper) {
        ELOG_WARN("GameUILayer: no drop for place holder %d", placeHolder);
        return;
    }
    // A drop still waiting on this place holder hands its bumper over at once, so none stays hidden.
    Bumper* previous = _dropBumpers[placeHolder].get();
    if (previous && previous != bumper && _dropTimers[placeHolder] >= 0) {
        previous->setVisible(true);
    }

    AnimSprite* drop = _dropSprites[placeHolder].get();
    showFrame(drop, Utils::getBumperFrameName(bumper->getType()));
    drop->setScaleX(bumper->getScaleX());
    drop->setScaleY(bumper->getScaleY());
    _dropBumpers[placeHolder] = bumper;
    bumper->setVisible(false);

    const float H = Utils::getScreenBounds().size.height;
    const Vec2 to = bumperPosition(bumper, this);
    // The fall starts straight above the bumper and beyond the top edge, so the sprite enters from
    // out of view.
    const Vec2 from(to.x, H + drop->getContentSize().height);
    AnimBody* body = drop->playAnim();
    // The sprite is reused for later drops, so the tracks of its previous fall are cleared before
    // new ones are added.
    body->clearAnimation();
    body->move(from, to, kDropFall, AnimBody::OutBounce, Vec2(0.5f, 0), AnimBody::Hold);
    if (delay > 0) {
        body->setDelay(AnimBody::KChannelMove, delay);
    }
    drop->setVisible(true);
    playSfx("pig_fall");
    // The timer includes the wait: with a delay of 0.5 the fall ends at 1.7 s and the swap comes
    // at 1.8 s.
    _dropTimers[placeHolder] = delay > 0 ? delay + kDropHold : kDropHold;
    // update() stops itself once no drop is left, so it is scheduled again for each new one.
    scheduleUpdate();
}

void GameUILayer::playPowerLossEffect(Bumper* bumper) {
    if (!bumper) {
        return;
    }
    // A throwaway copy rises and fades, so the bumper itself isn't altered and several losses can
    // overlap. If the frame is missing, the effect is simply left out.
    auto ghost = AnimSprite::createWithSpriteFrameName(Utils::getBumperFrameName(bumper->getType()));
    if (!ghost) {
        return;
    }
    const Vec2 at = bumperPosition(bumper, this);
    ghost->setScaleX(bumper->getScaleX());
    ghost->setScaleY(bumper->getScaleY());
    ghost->setPosition(at);
    addChild(ghost, 3);
    AnimBody* body = ghost->playAnim();
    body->move(at, at + Vec2(0, kLossRise), 1.2f, AnimBody::Linear, Vec2(), AnimBody::Hold);
    body->fade(1, 0, 1.2f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    // Slightly longer than the 1.2 s of movement and fading, so the copy isn't removed before they
    // finish.
    ghost->destroyAfterDelay(1.3f);
}

void GameUILayer::update(float dt) {
    bool running = false;
    for (int i = 0; i < kDropSpriteCount; ++i) {
        if (_dropTimers[i] < 0) {
            continue;
        }
        _dropTimers[i] -= dt;
        if (_dropTimers[i] < 0) {
            // Back to the exact idle value. The bumper stays recorded, which is why
            // playPowerLevelupEffect also checks the timer before it treats a bumper as waiting.
            _dropTimers[i] = -1;
            _dropSprites[i]->setVisible(false);
            if (_dropBumpers[i]) {
                _dropBumpers[i]->setVisible(true);
            }
        } else {
            running = true;
        }
    }
    // Reached with no timer counting; the next drop schedules the update again.
    if (!running) {
        unscheduleUpdate();
    }
}

// ---- Buttons and panel ----------------------------------------------------------------------------

void GameUILayer::setEnable(bool enabled, bool blockTouches) {
    _enabled = enabled;
    _blockTouches = blockTouches;
    if (!enabled) {
        // Forgets a press in progress, so a release after enabling again can't trigger a button
        // pressed earlier.
        _touchedButton = -1;
    }
    _pauseButton->setEnable(enabled);
    _switchButton->setVisible(enabled);
    // Below mode 1 the confirm button belongs hidden, and enabling the layer must not bring it
    // back.
    if (_shootModeUI >= 1) {
        _confirmButton->setVisible(enabled);
    }
}

void GameUILayer::updateShootModeUI(int mode) {
    _shootModeUI = mode;
    if (mode < 1) {
        _confirmButton->setVisible(false);
        return;
    }
    _confirmButton->setVisible(true);
    // In mode 1 the button is faint at 0.2; from mode 2 up it is fully opaque.
    _confirmButton->getAnim()->setAlpha(mode == 1 ? 0.2f : 1.0f);
}

void GameUILayer::showHideSwitchBubbleButton(bool show) {
    _switchButton->setVisible(show);
}

Vec2 GameUILayer::getSwitchBubbleButtonPos() const {
    return _switchButton->getPosition();
}

void GameUILayer::showHidePowerItemPanel(bool show) {
    _itemPanel->setVisible(show);
}

void GameUILayer::expandCollapsePowerItemPanel(bool expand) {
    // A hidden panel isn't opened or closed. showHidePowerItemPanel controls the panel as a whole,
    // this call just its fan.
    if (_itemPanel->isVisible()) {
        _itemPanel->showHidePanel(expand, true);
    }
}

void GameUILayer::refreshPowerItemUI(int itemType) {
    _itemPanel->refreshPowerItemUI(itemType);
}

void GameUILayer::setPowerItemCountUnlimited() {
    _itemPanel->setPowerItemCountUnlimited();
}

int GameUILayer::clickItem(int command) {
    GameUIListener* game = GameUIListener::instance();
    // With no listener there is no game to act on the command, and 0 is returned.
    return game ? game->onMenuCommand(command) : 0;
}

// ---- Touches and the back key ---------------------------------------------------------------------

bool GameUILayer::onTouchBegan(Touch* touch) {
    _touchedButton = -1;
    // The touch is claimed while _touchedButton stays -1, so its release does nothing.
    if (!_enabled && _blockTouches) {
        return true;
    }
    // The panel is asked before the buttons, so its items win where the two overlap.
    if (_itemPanel->isVisible()) {
        if (_itemPanel->handleTouchBegin(touch)) {
            _touchedButton = kTouchedItemPanel;
            return true;
        }
        // An open fan takes the tap to close itself, and nothing underneath reacts to it.
        if (_itemPanel->isShown()) {
            _itemPanel->showHidePanel(false, true);
            playSfx("button_click");
            return true;
        }
    }
    const int hit = Utils::hitTestButtons(touch->getLocation(), _buttons);
    if (hit < 0) {
        // An unclaimed touch is left for the layers below, which is how taps beside the buttons
        // can reach the aiming code.
        return false;
    }
    _touchedButton = hit;
    _buttons[hit]->click(1.3f, 0.2f);
    return true;
}

void GameUILayer::onTouchEnded(Touch* touch) {
    // The press is copied and cleared first, so neither the early return nor a command that
    // changes this layer can leave a stale press behind.
    const int pressed = _touchedButton;
    _touchedButton = -1;
    if (!_enabled) {
        return;
    }
    if (pressed == kTouchedItemPanel) {
        _itemPanel->handleTouchEnd(touch);
    } else if (pressed >= 0 && Utils::hitTestButtons(touch->getLocation(), _buttons) == pressed) {
        clickItem(_buttons[pressed]->getId());
    }
}

void GameUILayer::onTouchCancelled(Touch*) {
    _touchedButton = -1;
}

void GameUILayer::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    // Item buttons are offered to key focus while the fan is open and really on show; a closed fan
    // adds nothing to the list.
    if (!_enabled || !_itemPanel || !_itemPanel->isShown() || !isShownInWorld(_itemPanel.get())) {
        return;
    }
    std::vector<AnimButton*> items;
    for (int slot = 0; slot < GameUIPowerItemPanel::kSlotCount; ++slot) {
        items.push_back(_itemPanel->getItemButton(slot));
    }
    appendButtons(items, out);
}

bool GameUILayer::isKeyModal() const {
    // An open fan takes the keys for itself, matching onTouchBegan, where it takes a tap outside
    // it as well.
    return _itemPanel && _itemPanel->isShown() && isShownInWorld(_itemPanel.get());
}

void GameUILayer::onKeyBackClicked() {
    if (!_gameScene) {
        return;
    }
    // One question at a time: not a second exit box, nor one over another box that waits for its answer
    // (a round won, leaving the level), which would then stack up with every press.
    for (PopupMessageBox* open : messageBoxesIn(_gameScene)) {
        if (open->getPMBId() == kExitBoxId || open->isAwaitingAnswer()) {
            return;
        }
    }
    auto box = PopupMessageBox::create(_gameScene, PopupMessageBox::kTag, "现在退出游戏吗？", -1,
                                       PopupMessageBox::kModeQuestion, this);
    if (box) {
        box->setPMBId(kExitBoxId);
        box->show();
    }
    // The game waits behind the question (refused unless it is being played).
    if (!_gameScene->getChildByTag(kPausePopupTag)) {
        clickItem(kCommandPause);
    }
}

void GameUILayer::onPopupEventDismiss(Node* layer) {
    // The cast lets dismissals of other popup kinds pass without effect.
    auto* box = dynamic_cast<PopupMessageBox*>(layer);
    if (!box) {
        return;
    }
    // The box carries the chosen destination, and it is handed to the game unchanged; this layer
    // makes no decision about it.
    const int direct = box->getDirect();
    ELOG("direct = %d", direct);
    if (GameUIListener* game = GameUIListener::instance()) {
        game->switchBetweenScreen(direct);
    }
}
