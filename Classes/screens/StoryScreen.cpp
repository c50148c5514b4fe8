/*
 * Builds a comic strip as a tall node of panels and shows it through the screen by moving that
 * node up and down. initWithStory loads the atlas, lays the panels out invisible, then starts a
 * timer chain that fades them in and scrolls the strip along. A finger on the strip or a scroll
 * key stops that scrolling and sets _scrollTarget instead, which update eases the strip towards
 * until it arrives. Positions count upwards, so a larger strip y shows later panels. The atlas is
 * given back once, by onExit or else by the destructor.
 */
#include "screens/StoryScreen.h"

#include "anim/AnimButton.h"
#include "anim/TouchGestureDetector.h"
#include "app/ScreenFlow.h"
#include "app/Utils.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {
const char* const kRevealTimer = "onScheduleComicEffect";
const char* const kCloseFrame = "ui_button_close";
// Size of the close button's picture, so it can still be pressed if its frame were missing.
constexpr float kCloseSize = 52;
// The strip's colour behind and between the panels: the warm paper of a comic book.
constexpr Color4B kPaper{250, 238, 212, 255};
// A strip follows a flick this many times the finger's last speed per move.
constexpr float kFlingFactor = 10;
// Multiplied by the frame time to give the share of the remaining distance covered: at 60 frames a
// second the strip closes a third of the gap each frame under a finger, and a twelfth after
// release.
constexpr float kDragFollow = 20;
constexpr float kReleaseFollow = 5;

struct StoryArt {
    const char* atlas;
    const char* framePattern;
    int panels;
    std::array<float, 4> overlap; // panels 2 to 5
};

// The overlap entries start at panel 2, since panel 1 has nothing above it. The second story has
// four panels, so its last entry is only filler that comicOverlap never reads.
constexpr std::array<StoryArt, StoryScreen::kStoryCount> kStories = {{
    {"map_story_begin.plist", "story_begin_%.2d", 5, {36, 49, 45.5f, 65}},
    {"map_story_stage2.plist", "story_stage2_%.2d", 4, {56.5f, 58.5f, 42, 0}},
    {"map_story_stage3.plist", "story_stage3_%.2d", 5, {43, 37.5f, 39.5f, 33.5f}},
    {"map_story_end.plist", "story_end_%.2d", 5, {26, 54.5f, 27, 45}},
}};

const StoryArt* artOf(int story) {
    if (story < 1 || story > StoryScreen::kStoryCount) {
        return nullptr;
    }
    return &kStories[static_cast<std::size_t>(story - 1)];
}

} // namespace

RefPtr<Scene> StoryScreen::createScrene(int story, int returnArg) {
    auto scene = Scene::create();
    if (auto layer = create(story, returnArg)) {
        scene->addChild(layer, 0);
    }
    return scene;
}

RefPtr<StoryScreen> StoryScreen::create(int story, int returnArg) {
    RefPtr<StoryScreen> screen(new StoryScreen());
    if (!screen->initWithStory(story, returnArg)) {
        return nullptr;
    }
    return screen;
}

void StoryScreen::registerScreen() {
    for (int story = 1; story <= kStoryCount; ++story) {
        // The lambda copies story because it can run after this loop has ended; its arg becomes
        // the value the story hands back on closing.
        ScreenFlow::registerScreen(KScreenIdStory1 + story - 1,
                                   [story](int arg) { return createScrene(story, arg); });
    }
}

std::string StoryScreen::atlasOf(int story) {
    const StoryArt* art = artOf(story);
    return art ? art->atlas : "";
}

bool StoryScreen::loadResources(SpriteFrameCache* cache, int story) {
    const std::string atlas = atlasOf(story);
    return cache && !atlas.empty() && cache->addSpriteFramesWithFile(atlas);
}

void StoryScreen::removeResources(SpriteFrameCache* cache, int story) {
    const std::string atlas = atlasOf(story);
    if (!cache || atlas.empty()) {
        return;
    }
    cache->removeSpriteFramesFromFile(atlas);
    // The texture goes only with the last load of the atlas: another holder still draws from it.
    char first[48];
    // Panel 1's frame stands for the whole atlas: if it is still cached after the removal, the
    // texture is kept.
    std::snprintf(first, sizeof first, artOf(story)->framePattern, 1);
    if (!cache->spriteFrameByName(first)) {
        TextureCache::getInstance()->removeTextureForKey(atlas.substr(0, atlas.size() - 6) + ".pvr.ccz");
    }
}

float StoryScreen::comicOverlap(int story, int k) {
    const StoryArt* art = artOf(story);
    // Panel 1 and numbers outside the story overlap by nothing; the check also keeps k - 2 inside
    // the array. Panel 2 of story 1 reads entry 0, which is 36.
    if (!art || k < 2 || k > art->panels) {
        return 0;
    }
    return art->overlap[static_cast<std::size_t>(k - 2)];
}

int StoryScreen::comicPartCount(int story) {
    const StoryArt* art = artOf(story);
    return art ? art->panels : 1;
}

StoryScreen::~StoryScreen() {
    // A screen that was built but never shown still gives its atlas back.
    if (_resourcesLoaded) {
        removeResources(SpriteFrameCache::getInstance(), _story);
    }
}

bool StoryScreen::initWithStory(int story, int returnArg) {
    if (!ScreenLayer::init()) {
        return false;
    }
    _story = story;
    _returnArg = returnArg;
    _panelCount = loadComicPartCount();
    _gesture = TouchGestureDetector::create();
    // An unknown story isn't a failure: the screen opens with one blank panel and a working close
    // button.
    if (!artOf(story)) {
        ELOG_WARN("StoryScreen: there is no story %d", story);
    }
    _resourcesLoaded = loadResources(SpriteFrameCache::getInstance(), story);

    const Rect bounds = Utils::getScreenBounds();
    _screenSize = bounds.size;
    const float W = _screenSize.width;
    const float H = _screenSize.height;
    const float k = Utils::getArtScale();

    addChild(LayerColor::create(kPaper, W, H), -1);

    auto comic = Node::create();
    comic->setContentSize(Size(W, 0));
    comic->setPosition(0, H - comic->getContentSize().height);
    addChild(comic, 0);
    _comicLayer = comic.get();
    buildPanels();

    auto button = AnimButton::create();
    RefPtr<Sprite> picture;
    if (SpriteFrameCache::getInstance()->spriteFrameByName(kCloseFrame)) {
        picture = Sprite::createWithSpriteFrameName(kCloseFrame);
    } else {
        if (artOf(story)) {
            ELOG_ERROR("Invalid spriteFrameName: %s", kCloseFrame);
        }
        picture = Sprite::create();
    }
    picture->setScale(k);
    button->setContent(KButtonClose, picture.get());
    if (button->getLocalHitRect().size.width <= 0) {
        // Without its picture the button must still let the player out.
        button->setHitRect(Rect(-kCloseSize / 2, -kCloseSize / 2, kCloseSize, kCloseSize));
    }
    button->resizeHitRect(k);
    // The top-right spot (297, 458) of a 320 x 480 screen, carried over to this screen's width.
    button->setPosition(297.0f / 320.0f * W, H - (480.0f - 458.0f) / 320.0f * W);
    addChild(button, 2);
    _closeButton = button.get();
    _buttons = {_closeButton};

    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    startComic();
    return true;
}

void StoryScreen::buildPanels() {
    const float W = _screenSize.width;
    const float H = _screenSize.height;
    const float k = Utils::getArtScale();
    std::vector<RefPtr<Sprite>> panels; // panel 1 first while building
    std::vector<float> heights;
    float total = 0;
    // Two passes are needed: heights are measured from the top panel down, but positions count
    // from the strip's bottom, so the total has to be known first.
    for (int n = 1; n <= _panelCount; ++n) {
        const std::string frame = loadComicFrameName(n);
        RefPtr<Sprite> panel = frame.empty() ? nullptr : Sprite::createWithSpriteFrameName(frame);
        if (!panel) {
            panel = Sprite::create();
        }
        panel->setScale(k);
        panel->setAnchorPoint(Vec2(0.5f, 0));
        panel->setOpacity(0);
        panels.push_back(panel);
        heights.push_back(getComicHeight(panel.get(), n));
        total += heights.back();
    }
    _comicLayer->setContentSize(Size(W, total));
    // Each panel's bottom sits where the strip has grown to, so its top slides under the one above.
    float bottom = total;
    _panels.clear();
    for (int n = 1; n <= _panelCount; ++n) {
        Sprite* panel = panels[static_cast<std::size_t>(n - 1)].get();
        // With heights 500, 400 and 300 the total is 1200 and the bottoms land at 700, 300 and 0.
        // An overlapped panel's picture is taller than its height here, so its top reaches past
        // the bottom of the one above.
        bottom -= heights[static_cast<std::size_t>(n - 1)];
        panel->setPosition(W / 2, bottom);
        // A later panel lies under the one above it.
        _comicLayer->addChild(panel, _panelCount - n);
    }
    for (int n = _panelCount; n >= 1; --n) {
        _panels.push_back(panels[static_cast<std::size_t>(n - 1)].get());
    }
    // The strip starts with its top at the screen's top.
    _comicLayer->setPosition(0, H - total);
    _revealY = H - total;
    _scrollTarget = _comicLayer->getPosition();
}

std::string StoryScreen::loadComicFrameName(int k) const {
    const StoryArt* art = artOf(_story);
    if (!art) {
        return "";
    }
    char name[48];
    std::snprintf(name, sizeof name, art->framePattern, k);
    return name;
}

float StoryScreen::getComicHeight(const Node* panel, int k) const {
    if (!panel) {
        return 0;
    }
    // The overlap is part of the art, so it grows with the art on wider screens.
    const float h =
        panel->getContentSize().height * panel->getScaleY() - comicOverlap(_story, k) * Utils::getArtScale();
    return std::max(0.0f, h);
}

Sprite* StoryScreen::getPanel(int k) const {
    if (k < 1 || k > static_cast<int>(_panels.size())) {
        return nullptr;
    }
    return _panels[_panels.size() - static_cast<std::size_t>(k)];
}

float StoryScreen::getStripTopY() const {
    // A 2000 high strip on an 800 high screen gives -1200 here and an end of 0; a 500 high strip
    // gives 300 for both, so it can't scroll.
    return _screenSize.height - _comicLayer->getContentSize().height;
}

float StoryScreen::getStripEndY() const {
    // A strip shorter than the screen has one resting place: its top at the screen's top.
    return std::max(0.0f, getStripTopY());
}

void StoryScreen::startComic() {
    _nextPanel = 1;
    _stripHeight = 0;
    unschedule(kRevealTimer);
    scheduleOnce(
        kRevealTimer, [this](float) { onScheduleComicEffect(); }, kFirstPanelDelay);
}

void StoryScreen::onScheduleComicEffect() {
    const int k = _nextPanel;
    Sprite* panel = getPanel(k);
    if (!panel) {
        return;
    }
    const float H = _screenSize.height;
    // The actions wait k - 1 seconds on top of the timer, so panels start 1.6 seconds apart rather
    // than 0.6: panel 1 fades in from 0.4, panel 2 from 0.4 + 0.6 + 1 = 2.0, panel 3 from 3.6. A
    // fade and its scroll last 1 second, so one scroll has ended before the next begins.
    const float delay = static_cast<float>(k - 1);
    _stripHeight += getComicHeight(panel, k);
    // _stripHeight adds up the shown panels but is held at one screen height. With H 800, 700 plus
    // a 300 panel makes 1000: the strip moves up 200 and the count returns to 800, so the
    // following panel scrolls by its full height.
    if (_stripHeight >= H) {
        _revealY = std::min(_revealY + (_stripHeight - H), getStripEndY());
        _stripHeight = H;
        // A finger on the strip has the say: the reveal scrolls only a strip that is left alone, and to
        // where the newest panel shows, wherever the player had scrolled.
        if (!isDragging()) {
            // unscheduleUpdate runs just before the move because update would otherwise keep
            // pulling the strip to the old _scrollTarget while MoveTo takes it to _revealY.
            _comicLayer->runAction(Sequence::create(
                {DelayTime::create(delay), CallFunc::create([this]() { unscheduleUpdate(); }),
                 MoveTo::create(kPanelFadeSeconds, Vec2(_comicLayer->getPositionX(), _revealY))}));
        }
    }
    panel->runAction(Sequence::create({DelayTime::create(delay), FadeIn::create(kPanelFadeSeconds)}));
    ++_nextPanel;
    if (_nextPanel <= _panelCount) {
        scheduleOnce(
            kRevealTimer, [this](float) { onScheduleComicEffect(); }, kPanelInterval);
    }
}

Vec2 StoryScreen::calComicTargetScrollPos(Vec2 base, Vec2 delta, bool dragging) const {
    const float y = base.y + delta.y;
    const float endY = getStripEndY();
    const float topY = getStripTopY();
    float target = y;
    // Past an end, the whole drag counts half: from a base at the end 0, a drag of 100 gives 50.
    // With dragging false the result is the end itself, which is what makes a release spring back.
    if (y > endY) {
        target = dragging ? base.y + 0.5f * delta.y : endY;
    } else if (y < topY) {
        target = dragging ? base.y + 0.5f * delta.y : topY;
    }
    return Vec2(base.x, target);
}

AnimButton* StoryScreen::buttonHitTest(Vec2 p) const {
    const int i = Utils::hitTestButtons(p, _buttons);
    return i >= 0 ? _buttons[static_cast<std::size_t>(i)] : nullptr;
}

AnimButton* StoryScreen::getButtonById(int id) const {
    for (AnimButton* button : _buttons) {
        if (button->getId() == id) {
            return button;
        }
    }
    return nullptr;
}

void StoryScreen::touchItem(int id) {
    if (AnimButton* button = getButtonById(id)) {
        button->click(1.3f, 0.2f);
    }
}

void StoryScreen::clickItem(int id) {
    if (id == KButtonClose) {
        gotoScreen(KScreenIdSelectLevel, _returnArg);
    }
}

float StoryScreen::fadeDurationTo(int id) const {
    return id == KScreenIdGameLevel ? 0.8f : 0.2f;
}

bool StoryScreen::onTouchBegan(Touch* touch) {
    // Claims a single finger; others are refused until endTouch or onExit frees the id.
    if (_touchId >= 0) {
        return false;
    }
    _touchId = touch->getId();
    const Vec2 p = touch->getLocation();
    if (AnimButton* button = buttonHitTest(p)) {
        _pressedItem = button;
        touchItem(button->getId());
        return true;
    }
    // The player takes the strip over from the reveal's scrolling.
    _comicLayer->stopAllActions();
    // The reveal's scroll moves the strip without changing _scrollTarget, so both values are taken
    // from where the strip is now; an old target would pull it back.
    _scrollStart = _scrollTarget = _comicLayer->getPosition();
    _touchStart = p;
    _pressedItem = _comicLayer;
    _sinceLastMove = 0;
    scheduleUpdate();
    _gesture->beginGesture(p);
    return true;
}

void StoryScreen::onTouchMoved(Touch* touch) {
    if (touch->getId() != _touchId || !isDragging()) {
        return;
    }
    // Measured from where the touch began, not from the last move, so the halving past an end
    // doesn't build up from move to move.
    _scrollTarget = calComicTargetScrollPos(_scrollStart, touch->getLocation() - _touchStart, true);
    _gesture->recordGesture(touch->getLocation());
    _sinceLastMove = 0;
}

void StoryScreen::onTouchEnded(Touch* touch) {
    endTouch(touch, true);
}

void StoryScreen::onTouchCancelled(Touch* touch) {
    // A lost touch presses nothing; a strip pulled past an end still springs back.
    endTouch(touch, false);
}

void StoryScreen::endTouch(Touch* touch, bool released) {
    if (touch->getId() != _touchId) {
        return;
    }
    // Cleared before anything else, so the state is already free when clickItem starts leaving the
    // screen.
    _touchId = -1;
    Node* pressed = _pressedItem;
    _pressedItem = nullptr;
    if (pressed && pressed != _comicLayer) {
        AnimButton* button = static_cast<AnimButton*>(pressed);
        if (released && buttonHitTest(touch->getLocation()) == button) {
            clickItem(button->getId());
        }
        return;
    }
    if (pressed == _comicLayer) {
        const bool thrown = released && _sinceLastMove < TouchGestureDetector::kRestBeforeLift;
        const Vec2 fling = thrown ? _gesture->getFlyGestureIntense() * kFlingFactor : Vec2();
        // Starts from the strip's actual position, not the target it was still trailing. A gesture
        // value of 12 upward throws it 120 further, cut off at the ends; with no throw it stays
        // put or returns to the end it was pulled past.
        _scrollTarget = calComicTargetScrollPos(_comicLayer->getPosition(), fling, false);
        _gesture->reset();
        scheduleUpdate();
    }
}

void StoryScreen::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    appendButtons(_buttons, out);
}

bool StoryScreen::onKeyEdge(KeyDirection direction) {
    if (direction != KeyDirection::Up && direction != KeyDirection::Down) {
        return false;
    }
    scrollStripBy(direction == KeyDirection::Down ? kKeyScrollPanes : -kKeyScrollPanes);
    return true;
}

bool StoryScreen::onKeyPage(int step) {
    scrollStripBy(static_cast<float>(step) * kPageScrollPanes);
    return true;
}

void StoryScreen::scrollStripBy(float panes) {
    if (isDragging() || !_comicLayer) {
        return; // the finger has the strip
    }
    // Like a finger taking the strip, the keys stop the reveal's own scrolling.
    _comicLayer->stopAllActions();
    // Each press counts from where the strip is at that moment, so quick presses don't add up to
    // the full sum of their steps.
    _scrollTarget =
        calComicTargetScrollPos(_comicLayer->getPosition(), Vec2(0, panes * _screenSize.height), false);
    // Keys read on only as far as the panels have come: below them the strip is still blank.
    _scrollTarget.y = std::min(_scrollTarget.y, std::max(_revealY, getStripTopY()));
    scheduleUpdate();
}

void StoryScreen::update(float dt) {
    const bool dragging = isDragging();
    if (dragging) {
        _sinceLastMove += dt;
    }
    float y = _comicLayer->getPositionY();
    const float target = _scrollTarget.y;
    // A held finger keeps update running even when the strip has arrived, since _sinceLastMove
    // must go on counting.
    if (!dragging && y == target) {
        unscheduleUpdate();
        return;
    }
    // Easing alone would only creep closer; the snap lets y equal the target so that the check
    // above can stop the updates.
    if (std::fabs(target - y) <= 1) {
        y = target;
    } else {
        // The cap of 1 stops a long frame from overshooting: 0.1 seconds times 20 would be 2,
        // twice the gap.
        const float t = std::min(1.0f, dt * (dragging ? kDragFollow : kReleaseFollow));
        y += (target - y) * t;
    }
    _comicLayer->setPositionY(y);
}

void StoryScreen::onExit() {
    ScreenLayer::onExit();
    setTouchEnabled(false);
    _touchId = -1;
    _pressedItem = nullptr;
    if (_resourcesLoaded) {
        removeResources(SpriteFrameCache::getInstance(), _story);
        // Keeps the destructor from giving the atlas back a second time.
        _resourcesLoaded = false;
    }
}
