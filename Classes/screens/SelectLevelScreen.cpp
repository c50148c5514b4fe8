/*
 * Runs the quest selection, a paged list of stages and then the levels of the chosen one, and
 * hands the pick to GameData before the game screen opens. init builds both grids hidden, and a
 * 0.2 second timer then reads the entry arguments and picks the list to open. From there
 * gotoModeWithAnim does the switching: it refills the arriving grid, sets the active buttons and
 * trades touch input between the grids. _curStage and _curLevel tie the steps together: taps and
 * page scrolls write them, while the level refill, the dots and the start button read them.
 */
#include "screens/SelectLevelScreen.h"

#include "anim/AnimBody.h"
#include "anim/AnimButton.h"
#include "anim/AnimSprite.h"
#include "app/AudioController.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "data/GameLevelInfo.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "level/BubbleGroupProfile.h"
#include "playfield/BubbleGroup.h"
#include "popups/PopupMessageBox.h"
#include "screens/LevelItem.h"
#include "screens/StageItem.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace engine;

namespace {

// The size of this frame is also the cell size for the whole stage grid, so a stage picture of
// another size does not change the layout.
const char* const kStageFrameFirst = "stage_item_1_on";
const char* const kLevelFrame = "level_item_frame";
const char* const kLevelPlate = "level_label_bg_1";
// A timer is cancelled by the key it was scheduled with, so scheduleHideOtherGrid has to use one
// name for both calls.
const char* const kHideGridTimer = "onScheduleHideOtherGrid";
const char* const kEntryTimer = "onScheduleItemEntry";
const char* const kNextLevelTimer = "onScheduleNextLevel";
// The grids take touches before the screen itself.
constexpr int kGridTouchPriority = 1;
constexpr int kMaxLevelsForDots = SelectLevelScreen::kDotCount;
// The tile frame's window, in the frame picture's units: its border is 14 wide (with a little air, 18),
// and the band for the stars and best score reaches 70 up from its bottom (72 with air).
constexpr float kTileFrameInset = 18;
// Both values are in picture units, so populateLevelItems multiplies them by the art scale before
// mixing them with screen lengths.
constexpr float kTileBandTop = 72;

// The box the bubbles of a miniature cover, from its grid origin (y grows upwards, rows go down). A
// miniature's odd rows are shifted, so a full odd row reaches half a cell further right.
Rect miniatureExtent(const BubbleGroupProfile& group) {
    const float r = BubbleGroup::KBubbleRadius;
    const float rowHeight = r * BubbleGroup::KRowHeightFactor;
    // The column count is a divisor below, hence the lower bound of 1. A group with no bubbles
    // gives a rectangle of zero size, which the caller tests for before it divides.
    const int cols = std::max(1, group.getCol());
    const auto cells = group.getBubbles();
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].first <= 0) {
            continue;
        }
        // With 8 columns, index 9 is x 1, y 1. That row is odd, so the centre is at r + r + 2r =
        // 4r and the bubble spans 3r to 5r.
        const int x = static_cast<int>(i) % cols, y = static_cast<int>(i) / cols;
        const float cx = (y % 2 == 1 ? r : 0) + r + 2 * r * static_cast<float>(x);
        const float cy = -rowHeight / 2 - rowHeight * static_cast<float>(y);
        // The first bubble sets the bounds outright. Comparing it with the initial zeros would
        // stretch the box to the origin, and a group with empty left columns would come out too
        // wide.
        minX = any ? std::min(minX, cx - r) : cx - r;
        maxX = any ? std::max(maxX, cx + r) : cx + r;
        minY = any ? std::min(minY, cy - r) : cy - r;
        maxY = any ? std::max(maxY, cy + r) : cy + r;
        any = true;
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

std::string format(const char* pattern, int n) {
    // Text beyond 95 characters is cut off, and the pattern must hold a single int conversion such
    // as %d.
    char text[96];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

Size frameSize(const char* name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    // An unknown frame gives a zero size and a log line, so the layout goes on with an empty cell.
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name);
        return Size();
    }
    return frame->getOriginalSize() * Utils::getArtScale();
}

// Falls back to an empty sprite for an unknown frame name, which is why callers use the result
// without a null check.
RefPtr<Sprite> spriteOf(const std::string& name) {
    auto sprite = Sprite::createWithSpriteFrameName(name);
    if (!sprite) {
        sprite = Sprite::create();
    }
    return sprite;
}
} // namespace

SelectLevelScreen::SelectLevelScreen() = default;

// Covers a screen destroyed without onExit; after onExit the list is already empty and this does
// nothing.
SelectLevelScreen::~SelectLevelScreen() {
    releaseAtlases();
}

// A file is recorded only when the cache reports success, and releaseAtlases walks that record.
// Frames loaded without going through here would not be released with the screen.
void SelectLevelScreen::loadAtlas(const std::string& plist) {
    if (SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist)) {
        _atlases.push_back(plist);
    }
}

void SelectLevelScreen::releaseAtlases() {
    for (const std::string& plist : _atlases) {
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
        // The texture key is the plist name with its last six characters replaced:
        // map_level_bg.plist gives map_level_bg.pvr.ccz. A name with another ending would give a
        // wrong key.
        const std::string texture = plist.substr(0, plist.size() - 6) + ".pvr.ccz";
        TextureCache::getInstance()->removeTextureForKey(texture);
    }
    _atlases.clear();
}

// The layer holds the button as a child, and that keeps the returned raw pointer valid once the
// local reference ends. Picture and hit rectangle get the same art scale, so the touch area
// follows what is drawn. Depth 5 lies above the front top strip at 4 and below the bottom strip at
// 6.
AnimButton* SelectLevelScreen::makeButton(int id, const std::string& frame, Vec2 position) {
    auto button = AnimButton::create();
    auto picture = spriteOf(frame);
    const float k = Utils::getArtScale();
    picture->setScale(k);
    button->setContent(id, picture.get());
    button->resizeHitRect(k);
    button->setPosition(position);
    addChild(button, 5);
    return button.get();
}

bool SelectLevelScreen::init() {
    if (!ScreenLayer::init()) {
        return false;
    }
    GameData* data = GameData::instance();
    // These have to be loaded before the lookups and frameSize calls below, which find frames by
    // name in the cache.
    for (const char* plist : {"map_level_bg_deco.plist", "map_level_bg.plist", "map_level_elements.plist",
                              "map_game_elements.plist", "map_stage_item_1_on.plist"}) {
        loadAtlas(plist);
    }
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    _stagePictures[0] = frames->spriteFrameByName(kStageFrameFirst);
    // The lock state is read once here, so the pictures stay as chosen while the screen lives.
    // File names count from 1 and indexes from 0: an unlocked stage 1 loads
    // map_stage_item_2_on.plist and takes the frame stage_item_2_on.
    for (int stage = 1; stage < kStageCount; ++stage) {
        // The first stage is never shown locked.
        const char* state = data->isQuestStageLocked(stage) ? "off" : "on";
        char plist[64];
        char frame[64];
        std::snprintf(plist, sizeof plist, "map_stage_item_%d_%s.plist", stage + 1, state);
        std::snprintf(frame, sizeof frame, "stage_item_%d_%s", stage + 1, state);
        loadAtlas(plist);
        _stagePictures[static_cast<std::size_t>(stage)] = frames->spriteFrameByName(frame);
        if (!_stagePictures[static_cast<std::size_t>(stage)]) {
            ELOG_ERROR("Invalid spriteFrameName: %s", frame);
        }
    }

    const float W = Utils::getScreenAdaptSize();
    const float H = Utils::getScreenBounds().size.height;
    const float k = Utils::getArtScale();

    auto bg = spriteOf("bg");
    bg->setAnchorPoint(Vec2(0.5f, 0));
    bg->setPosition(W / 2, 0);
    // The height is fitted exactly, but the width is never reduced: for a picture 640 wide, W 800
    // gives a factor of 1.25, while W 600 gives 1 and the sides hang over. An empty sprite has no
    // height and skips the division.
    if (bg->getContentSize().height > 0) {
        bg->setScaleY(H / bg->getContentSize().height);
        bg->setScaleX(std::max(1.0f, W / bg->getContentSize().width));
    }
    addChild(bg, 0);
    auto top1 = spriteOf("bg_top_1");
    top1->setAnchorPoint(Vec2(0.5f, 1));
    top1->setPosition(W / 2, H + 0.0325f * W);
    top1->setScale(k);
    addChild(top1, 0);
    auto top2 = spriteOf("bg_top_2");
    top2->setAnchorPoint(Vec2(0.5f, 1));
    top2->setPosition(W / 2, H + 0.0325f * W);
    top2->setScale(k);
    addChild(top2, 4);
    auto bottom = spriteOf("bg_bottom");
    bottom->setAnchorPoint(Vec2(0.5f, 0));
    bottom->setPosition(W / 2, 0);
    bottom->setScale(k);
    addChild(bottom, 6);

    const Size stageCell = frameSize(kStageFrameFirst);
    auto stageGrid = ScrollGridLayout::create();
    stageGrid->setContentSize(Size(W, stageCell.height));
    stageGrid->setPosition(0, 0.12f * H);
    // Cell width and gap add up to W, so neighbouring pages lie one screen width apart. With W 640
    // and a cell 500 wide, the offset is 70 and the gap 140. The level grid below follows the same
    // scheme.
    stageGrid->initGrid(1, kStageCount, 1, 1, Vec2((W - stageCell.width) / 2, 0), stageCell.width,
                        stageCell.height, W - stageCell.width, 0, kGridTouchPriority);
    stageGrid->setScrollVar(true, true);
    stageGrid->setDelegate(this);
    addChild(stageGrid, 2);
    _stageGrid = stageGrid.get();

    const Size levelCell = frameSize(kLevelFrame);
    auto levelGrid = ScrollGridLayout::create();
    levelGrid->setContentSize(Size(W, levelCell.height));
    levelGrid->setPosition(0, 0.36875f * W);
    levelGrid->initGrid(1, kLevelCount, 1, 1, Vec2((W - levelCell.width) / 2, 0), levelCell.width,
                        levelCell.height, W - levelCell.width, 0, kGridTouchPriority);
    levelGrid->setScrollVar(true, true);
    levelGrid->setDelegate(this);
    addChild(levelGrid, 2);
    _levelGrid = levelGrid.get();

    // The dots get no position here; updateIndicator places them when the count differs from the
    // one last laid out.
    for (int i = 0; i < kDotCount; ++i) {
        auto dot = spriteOf("dot_off");
        dot->setScale(k);
        addChild(dot, 1);
        _dots[static_cast<std::size_t>(i)] = dot.get();
    }

    _closeButton = makeButton(KButtonClose, "ui_button_close", Vec2(W - 0.072f * W, H - 0.069f * W));
    _startButton = makeButton(KButtonStart, "button_start", Vec2(W / 2, 0.2f * H));

    if (auto deco = AnimSprite::createWithSpriteFrameName("deco_1")) {
        deco->setScale(0.7f * k);
        deco->setPosition(W - 0.094f * W, 0.12f * H + 0.828f * W);
        addChild(deco, 1);
        _deco1 = deco.get();
    }
    if (auto deco = AnimSprite::createWithSpriteFrameName("deco_1")) {
        deco->setScale(k);
        // Takes its height from the first decoration, or from the same formula if that one could
        // not be made.
        const float y = (_deco1 ? _deco1->getPositionY() : 0.12f * H + 0.828f * W) - 0.03125f * W;
        deco->setPosition(0.156f * W, y);
        // Behind the tiles: in front it would hide the bubbles of a level's miniature.
        addChild(deco, 1);
        _deco2 = deco.get();
    }

    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    // Has to follow the building above, because startEntry uses the grids, dots and start button
    // without null checks.
    startEntry();
    return true;
}

void SelectLevelScreen::onEnter() {
    ScreenLayer::onEnter();
    s_scene = dynamic_cast<Scene*>(getParent());
}

void SelectLevelScreen::onEnterTransitionDidFinish() {
    ScreenLayer::onEnterTransitionDidFinish();
}

void SelectLevelScreen::onExit() {
    ScreenLayer::onExit();
    leaveStage();
    // The tiles hold sprites of these atlases; they go from the cache now and with the tiles later.
    releaseAtlases();
}

// Must run before the timer set in startEntry fires, since startItemEntry reads these fields at
// that moment. Indexes count from 0, and a negative one means no stage or level was named; the
// flags are stored even then.
void SelectLevelScreen::setEntryHighlightItem(int mainLevel, int subLevel, int arg) {
    _entryStage = mainLevel;
    _entryLevel = subLevel;
    _entryFlags = arg & (KLevelArgFromGame | KLevelArgNextLevel | KLevelArgSelect);
    _nextLevelFlag = (arg & KLevelArgNextLevel) != 0;
    if (mainLevel < 0 || subLevel < 0) {
        return;
    }
    GameLevelInfo* record = GameData::instance()->getQuestLevelInfo(mainLevel, subLevel);
    if (!record) {
        // An argument naming no level opens the stage list as if none was given.
        ELOG_WARN("SelectLevelScreen: no quest level %d-%d to highlight", mainLevel + 1, subLevel + 1);
        _entryStage = -1;
        _entryLevel = -1;
        return;
    }
    // Reading the flag also clears it, so an unlock is picked up once. Dropping the level for a
    // stage's first one makes startItemEntry take the branch that slides the stage list in at that
    // stage.
    if (record->getAndClearJustUnlockFlag()) {
        _justUnlocked = true;
        if (subLevel == 0) {
            // A new stage: its arrival is shown on the stage list.
            _entryLevel = -1;
        }
    }
}

void SelectLevelScreen::startEntry() {
    if (AudioController* audio = AudioController::instace()) {
        audio->playBgMusic("bg_menu", true);
    }
    // Both grids stay hidden and closed to touches until startItemEntry has chosen a mode.
    _stageGrid->setVisible(false);
    _stageGrid->disableTouchHandler();
    _levelGrid->setVisible(false);
    _levelGrid->disableTouchHandler();
    for (Sprite* dot : _dots) {
        dot->setVisible(false);
    }
    _startButton->setVisible(false);
    auto bob = [](AnimSprite* deco, float fadeSeconds, float range, float period) {
        if (!deco) {
            return;
        }
        AnimBody* body = deco->playAnim();
        body->fade(0, 1, fadeSeconds, AnimBody::Linear, 0, AnimBody::Hold);
        // The resting place is the middle of the swing: with range 4 the picture moves between 4
        // above and 4 below where init put it.
        const Vec2 p = deco->getPosition();
        body->move(p + Vec2(0, range), p - Vec2(0, range), period, AnimBody::PingPong, Vec2(),
                   AnimBody::Loop);
    };
    bob(_deco1, 0.2f, 4, 3.5f);
    bob(_deco2, 0.3f, 6, 2.7f);
    scheduleOnce(
        kEntryTimer, [this](float) { startItemEntry(); }, 0.2f);
}

// Turns the entry fields into the first list. The select flag outranks the rest and opens the
// stage list without a slide, as does an entry naming neither stage nor level. A stage alone
// slides the stage list in at that stage, and a level opens the level list.
void SelectLevelScreen::startItemEntry() {
    const int E = _entryStage;
    const int L = _entryLevel;
    if (_entryFlags & KLevelArgSelect) {
        gotoModeWithAnim(KModeStage, false, E);
    } else if (L < 0 && E < 0) {
        gotoModeWithAnim(KModeStage, false, -1);
    } else if (L < 0) {
        gotoModeWithAnim(KModeStage, true, E);
    } else {
        // Has to be set before gotoModeWithAnim, because populateLevelItems fills the grid for
        // _curStage. The clamp turns a negative stage into the first one.
        _curStage = std::clamp(E, 0, kStageCount - 1);
        // With L 3 the list opens at index 2 and scrolls to 3 a second later. Level 0 has no
        // predecessor in its stage and takes the plain branch. The start button is hidden during
        // the wait, while _curLevel still names the previous level.
        if (_nextLevelFlag && L > 0) {
            // The list shows the level just won, then slides on to the one it opened.
            gotoModeWithAnim(KModeLevel, true, L - 1);
            Utils::setAllButtonsVisible(false, {_startButton});
            scheduleOnce(
                kNextLevelTimer,
                [this, L](float) {
                    Utils::setAllButtonsVisible(true, {_startButton});
                    _startButton->playAnim()->fade(0.2f, 1, 0.3f, AnimBody::Linear, 0, AnimBody::Hold);
                    _levelGrid->scroll(L, true);
                },
                1.0f);
        } else {
            gotoModeWithAnim(KModeLevel, true, L);
        }
    }
}

// Hides the grid that slid away after 0.5 seconds, the length of the arriving slide. A new switch
// replaces the pending timer, and the mode test drops a callback whose mode is no longer shown;
// otherwise a quick return could hide the grid just brought back.
void SelectLevelScreen::scheduleHideOtherGrid(int mode) {
    unschedule(kHideGridTimer);
    scheduleOnce(
        kHideGridTimer,
        [this, mode](float) {
            if (_mode != mode) {
                return;
            }
            (mode == KModeStage ? _levelGrid : _stageGrid)->setVisible(false);
        },
        0.5f);
}

// A call for the mode already shown is ignored, even with another index. A negative index keeps
// the current stage in stage mode but means the first level in level mode. The arriving grid is
// refilled on each switch, so completion counts, ranks and scores are read anew from GameData.
void SelectLevelScreen::gotoModeWithAnim(int mode, bool animated, int index) {
    if (mode == _mode || (mode != KModeStage && mode != KModeLevel)) {
        return;
    }
    _mode = mode;
    // _pressedIndex points into _activeButtons, so it is reset together with that list.
    _pressedIndex = -1;
    _activeButtons.clear();
    const float H = Utils::getScreenBounds().size.height;
    if (mode == KModeStage) {
        populateStageItems();
        if (index >= 0) {
            _curStage = std::min(index, kStageCount - 1);
        }
        _stageGrid->setVisible(true);
        _stageGrid->setTouchEnabled(true);
        _levelGrid->disableTouchHandler();
        _startButton->setVisible(false);
        updateIndicator(true, _curStage, kStageCount);
        _activeButtons = {_closeButton};
        _stageGrid->scroll(_curStage, false);
        if (_justUnlocked) {
            ELOG("Unlock new stage!");
        }
    } else {
        populateLevelItems();
        _curLevel = index >= 0 ? std::min(index, kLevelCount - 1) : 0;
        _stageGrid->disableTouchHandler();
        _levelGrid->setVisible(true);
        _levelGrid->setTouchEnabled(true);
        _startButton->setVisible(true);
        updateIndicator(true, _curLevel, kLevelCount);
        _activeButtons = {_closeButton, _startButton};
        _levelGrid->scroll(_curLevel, false);
        if (_justUnlocked) {
            ELOG("Unlock new level");
        }
    }

    if (animated) {
        ScrollGridLayout* leaving = mode == KModeStage ? _levelGrid : _stageGrid;
        ScrollGridLayout* arriving = mode == KModeStage ? _stageGrid : _levelGrid;
        // Ends slides left over from an earlier switch, which would otherwise pull the grids
        // against the new moves.
        leaving->stopAllActions();
        arriving->stopAllActions();
        // Stages come and go through the top, levels through the bottom, so the two directions
        // mirror each other. EaseBackOut carries the arriving grid slightly past its target before
        // it settles.
        if (mode == KModeStage) {
            leaving->runAction(
                MoveTo::create(0.2f, Vec2(leaving->getPositionX(), -leaving->getContentSize().height)));
            arriving->setPosition(arriving->getPositionX(), H);
            arriving->runAction(
                EaseBackOut::create(MoveTo::create(0.5f, Vec2(arriving->getPositionX(), 0.12f * H))));
        } else {
            leaving->runAction(MoveTo::create(0.2f, Vec2(leaving->getPositionX(), H)));
            arriving->setPosition(arriving->getPositionX(), -arriving->getContentSize().height);
            arriving->runAction(
                EaseBackOut::create(MoveTo::create(0.5f, Vec2(arriving->getPositionX(), 0.3f * H))));
        }
        scheduleHideOtherGrid(mode);
    } else if (mode == KModeStage) {
        const auto& tiles = _stageGrid->getChildren();
        // Without a slide only the current tile is animated: it starts 15 units below its place
        // and rises while fading in. Its position is already final, because the refill above ran
        // the layout.
        if (_curStage >= 0 && static_cast<std::size_t>(_curStage) < tiles.size()) {
            if (auto* tile = dynamic_cast<StageItem*>(tiles[static_cast<std::size_t>(_curStage)].get())) {
                const Vec2 p = tile->getPosition();
                AnimBody* body = tile->playAnim();
                body->move(p - Vec2(0, 15), p, 0.4f, AnimBody::Chase, Vec2(1, 0), AnimBody::Hold);
                body->fade(0, 1, 0.3f, AnimBody::Linear, 0, AnimBody::Hold);
            }
        }
    }
}

void SelectLevelScreen::populateStageItems() {
    _stageGrid->removeAllChildren();
    GameData* data = GameData::instance();
    const Size cell = frameSize(kStageFrameFirst);
    for (int stage = 0; stage < kStageCount; ++stage) {
        auto tile = StageItem::create();
        tile->setSize(cell);
        tile->setBg(_stagePictures[static_cast<std::size_t>(stage)].get());
        // A locked stage is given no completion count.
        if (!data->isQuestStageLocked(stage)) {
            tile->setLevelComplete(data->getCompleteQuestLevelCountInStage(stage), kLevelCount);
        }
        _stageGrid->addChild(tile);
    }
    // relayout is answered through onGridLayoutUpdated, which places the tiles; the flag stops
    // that call before it takes the grid's page as the current stage.
    _populating = true;
    _stageGrid->relayout();
    _populating = false;
}

void SelectLevelScreen::populateLevelItems() {
    _levelGrid->removeAllChildren();
    const int s = std::clamp(_curStage, 0, kStageCount - 1);
    // The backgrounds are kept in one atlas per stage, which must be in the cache before the
    // lookups below.
    loadAtlas(format("map_level_item_bg%d.plist", s + 1));
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    SpriteFrame* frame = frames->spriteFrameByName(kLevelFrame);
    SpriteFrame* on = frames->spriteFrameByName(format("level_item_bg%d_on", s + 1));
    SpriteFrame* off = frames->spriteFrameByName(format("level_item_bg%d_off", s + 1));
    SpriteFrame* plate = frames->spriteFrameByName(kLevelPlate);
    const Size cell = frameSize(kLevelFrame);

    auto& previews = _previews[static_cast<std::size_t>(s)];
    // Parsed on the first visit to a stage and then kept. An empty result does not count as parsed
    // and is read again next time.
    if (previews.empty()) {
        previews = parseLevelPreviewProfile(s);
    }
    const float W = Utils::getScreenAdaptSize();
    const float k = Utils::getArtScale();
    GameData* data = GameData::instance();
    for (int i = 0; i < kLevelCount; ++i) {
        GameLevelInfo* record = data->getQuestLevelInfo(s, i);
        // Status 0 gets the off background and is refused by clickItem; 2 is complete and the only
        // value that shows rank and score. A missing record counts as 0, so the branches that use
        // record are not reached with null.
        const int status = record ? record->getStatus() : 0;
        auto tile = LevelItem::create();
        tile->setSpriteFrames(frame, status != 0 ? on : off, plate);
        tile->setSize(cell);
        tile->setLevel(s, i);
        const bool complete = status == 2;
        tile->setRank(complete ? record->getBestRank() : -1);
        tile->setScore(complete ? record->getBestScore() : -1);
        // Previews are matched to levels by position in the list; a level past its end, or with
        // status 0, gets no miniature.
        if (status != 0 && static_cast<std::size_t>(i) < previews.size()) {
            const BubbleGroupProfile* profile = previews[static_cast<std::size_t>(i)].get();
            // The miniature is as wide as the whole play field, wider than the frame's window: it is
            // shrunk to sit inside the window, clear of the border and of the band at the bottom, and
            // centred across it; its top row stays where it was.
            const Rect extent = miniatureExtent(*profile);
            const float top = 0.738f * W;
            // Starting at 1 lets the miniature shrink but not grow beyond the art scale. With k 1,
            // a cell 236 wide leaves a window of 236 - 36 = 200, so bubbles 400 wide give 0.5.
            float fit = 1;
            if (extent.size.width > 0) {
                fit = std::min(fit, (cell.width - 2 * kTileFrameInset * k) / (extent.size.width * k));
            }
            if (extent.size.height > 0) {
                // Depth is measured from the grid origin, since that is the point pinned at top.
                // With W 500 and k 1, top is 369 and 369 - 72 = 297 remains; a lowest edge at -594
                // gives 0.5.
                fit = std::min(fit, (top - kTileBandTop * k) / (-extent.getMinY() * k));
            }
            const float scale = k * std::max(fit, 0.1f);
            // Centres the bubbles rather than the grid. For a cell 200 wide, an extent 300 wide
            // starting at 10 and a scale of 0.5, left is 25 - 5 = 20, and the bubbles run from 25
            // to 175.
            const float left = (cell.width - extent.size.width * scale) / 2 - extent.getMinX() * scale;
            tile->setBubbleLayout(profile->getRow(), profile->getCol(), Vec2(left, top),
                                  profile->getBubbles(), scale);
        }
        _levelGrid->addChild(tile);
    }
    _populating = true;
    _levelGrid->relayout();
    _populating = false;
}

std::vector<RefPtr<BubbleGroupProfile>> SelectLevelScreen::parseLevelPreviewProfile(int stage) {
    std::vector<RefPtr<BubbleGroupProfile>> groups;
    const std::vector<std::string> lines =
        Utils::LoadResources(format("Quest Level Preview Stage %d", stage + 1));
    std::size_t i = 0;
    while (i < lines.size()) {
        std::string line = lines[i];
        if (!Utils::prepareLine(line)) {
            ++i;
            continue;
        }
        if (Utils::hasPrefix(line, "GroupID=")) {
            auto group = BubbleGroupProfile::create();
            // The result is added to i as the number of lines read, so 0 must not be accepted: the
            // walk would stay on the same line.
            const int used = group ? group->parse(lines, static_cast<int>(i)) : 0;
            // A group without rows or without its bubble lines would run on into the next one.
            if (used > 0 && group->getRow() > 0 && group->getCol() > 0 && !group->getBubbles().empty()) {
                groups.push_back(group);
                i += static_cast<std::size_t>(used);
                continue;
            }
            // A group that cannot be read is skipped as one line, so the walk always moves on.
            ELOG_WARN("level preview of stage %d: unreadable group at line %zu", stage + 1, i + 1);
        }
        // "TotalGroup=" and any line of another form: the count is not needed.
        ++i;
    }
    return groups;
}

void SelectLevelScreen::updateIndicator(bool visible, int current, int count) {
    count = std::clamp(count, 0, kMaxLevelsForDots);
    const float W = Utils::getScreenAdaptSize();
    const float H = Utils::getScreenBounds().size.height;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    SpriteFrame* onFrame = frames->spriteFrameByName("dot_on");
    SpriteFrame* offFrame = frames->spriteFrameByName("dot_off");
    const bool relay = count != _dotsLaidOut;
    for (int i = 0; i < kDotCount; ++i) {
        Sprite* dot = _dots[static_cast<std::size_t>(i)];
        const bool shown = visible && i < count;
        dot->setVisible(shown);
        if (!shown) {
            continue;
        }
        // If the frame is missing, the dot keeps the picture it has.
        if (SpriteFrame* f = i == current ? onFrame : offFrame) {
            dot->setDisplayFrame(f);
        }
        if (relay) {
            // Centres the row on the screen: five dots run from two steps left of the middle to
            // two steps right, four dots from one and a half to one and a half.
            const float step = 0.056f * W;
            dot->setPosition(W / 2 - step * static_cast<float>(count - 1) / 2 + step * static_cast<float>(i),
                             0.1f * H);
        }
    }
    _dotsLaidOut = count;
}

// Gives what has been parsed so far, so a stage whose levels were not opened yet has an empty
// list. The static list lets an index out of range return a reference that outlives the call.
const std::vector<RefPtr<BubbleGroupProfile>>& SelectLevelScreen::getPreviews(int stage) const {
    static const std::vector<RefPtr<BubbleGroupProfile>> none;
    if (stage < 0 || stage >= kStageCount) {
        return none;
    }
    return _previews[static_cast<std::size_t>(stage)];
}

void SelectLevelScreen::onGridLayoutUpdated(ScrollGridLayout* layer, const std::vector<Vec2>& centres) {
    const auto& children = layer->getChildren();
    // Tiles and centres are paired by index, up to the end of the shorter list.
    for (std::size_t i = 0; i < children.size() && i < centres.size(); ++i) {
        children[i]->setPosition(centres[i]);
    }
    if (_populating) {
        // A grid refilled from the start must not move the current stage or level back to the first.
        return;
    }
    const int page = layer->getTargetScrollGrid();
    const int count = static_cast<int>(children.size());
    // A grid's report counts only while its own mode is shown, so the one sliding away cannot
    // change the dots or the current page.
    if (layer == _stageGrid && _mode == KModeStage) {
        _curStage = std::clamp(page, 0, kStageCount - 1);
        updateIndicator(true, _curStage, count);
    } else if (layer == _levelGrid && _mode == KModeLevel) {
        _curLevel = std::clamp(page, 0, kLevelCount - 1);
        updateIndicator(true, _curLevel, count);
    }
}

void SelectLevelScreen::onGridItemClicked(ScrollGridLayout* layer, int index) {
    if (layer == _stageGrid && _mode == KModeStage) {
        if (index < 0 || index >= kStageCount) {
            return;
        }
        _curStage = index;
        if (GameData::instance()->isQuestStageLocked(index)) {
            return;
        }
        if (AudioController* audio = AudioController::instace()) {
            audio->playSfx("button_click");
        }
        // With the select flag, the tapped stage opens at the level from the entry arguments; a
        // negative one becomes level 0 in gotoModeWithAnim.
        gotoModeWithAnim(KModeLevel, true, (_entryFlags & KLevelArgSelect) ? _entryLevel : 0);
    } else if (layer == _levelGrid && _mode == KModeLevel) {
        if (index < 0 || index >= kLevelCount) {
            return;
        }
        _curLevel = index;
        // A tapped level takes the same path as the start button, so the status check in clickItem
        // applies to both.
        clickItem(KButtonStart);
    }
}

void SelectLevelScreen::clickItem(int id) {
    if (id == KButtonStart) {
        GameData* data = GameData::instance();
        GameLevelInfo* record = data->getQuestLevelInfo(_curStage, _curLevel);
        if (!record || record->getStatus() == 0) {
            return;
        }
        // The call to gotoScreen below carries only a screen id; the chosen level travels through
        // GameData and has to be stored first.
        data->setCurQuestLevel(_curStage, _curLevel);
        data->setPlayingLevelInfo(record);
        if (AudioController* audio = AudioController::instace()) {
            audio->playSfx("start_game");
        }
        gotoScreen(KScreenIdGameLevel);
    } else if (id == KButtonClose) {
        if (_mode == KModeLevel) {
            // The index -1 keeps _curStage, so closing the levels returns to the stage they belong
            // to.
            gotoModeWithAnim(KModeStage, true, -1);
        } else {
            gotoScreen(KScreenIdMainMenu);
        }
    }
}

// Plays the press effect only; what the button does is decided in clickItem. An id outside the
// current mode's buttons has no effect.
void SelectLevelScreen::touchItem(int id) {
    for (AnimButton* button : _activeButtons) {
        if (button->getId() == id) {
            button->click(1.3f, 0.2f);
            return;
        }
    }
}

void SelectLevelScreen::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    appendButtons(_activeButtons, out);
}

bool SelectLevelScreen::onTouchBegan(Touch* touch) {
    _pressedIndex = Utils::hitTestButtons(touch->getLocation(), _activeButtons);
    if (_pressedIndex >= 0) {
        touchItem(_activeButtons[static_cast<std::size_t>(_pressedIndex)]->getId());
    }
    // The touch is claimed even when it hits no button.
    return true;
}

void SelectLevelScreen::onTouchEnded(Touch* touch) {
    clickReleasedButton(touch->getLocation(), _activeButtons);
}

void SelectLevelScreen::onKeyBackClicked() {
    askToQuit(this);
}

void SelectLevelScreen::onPopupEventDismiss(Node* layer) {
    // The target screen comes from the message box itself, so the dismissal of another kind of
    // popup changes nothing.
    if (auto* box = dynamic_cast<PopupMessageBox*>(layer)) {
        gotoScreen(box->getDirect());
    }
}

void SelectLevelScreen::gotoScreen(int id, int arg) {
    // A story told over the level selection comes back to the stage it opened; every other screen is
    // left with a plain argument.
    const bool story = id >= KScreenIdStory1 && id <= KScreenIdStory4;
    ScreenLayer::gotoScreen(id, story ? arg : 0);
}

float SelectLevelScreen::fadeDurationTo(int id) const {
    return id == KScreenIdGameLevel ? 0.8f : 0.2f;
}

void SelectLevelScreen::onExitRequested() {
    Utils::exitApp();
}
