/*
 * Runs a lesson step by step as a popup over the game. init() builds the card, the highlight
 * circle and the pointer out of sight, setGuideProfile() must then supply the steps, and show()
 * slides the card in and schedules showGuide(). showGuide() clears the last step's visuals, places
 * the card, and starts either a marked spot or the hand demonstration. Taps and successful shots
 * meet in clickItem(), which reports the step, then shows the next one or dismisses the popup. The
 * hand runs on three timers that schedule each other, while update() turns the cannon after it.
 */
#include "popups/PopupGuide.h"

#include "anim/AnimSprite.h"
#include "anim/AnimText.h"
#include "app/AudioController.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TouchDispatcher.h"
#include "game/GameScreen.h"
#include "level/GuideContentProfile.h"
#include "level/GuideProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/Cannon.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

// Stays silent when there is no audio controller.
void playSound(const char* name) {
    if (AudioController* audio = AudioController::instace()) {
        audio->playSfx(name);
    }
}

// Hands back a null reference when the sprite could not be made, so callers test it before use.
RefPtr<AnimSprite> makeSprite(const char* frame, float scale) {
    RefPtr<AnimSprite> sprite = AnimSprite::createWithSpriteFrameName(frame);
    if (sprite) {
        sprite->setScale(scale);
    }
    return sprite;
}

} // namespace

// Null when init() fails; the half-built popup is then released with the local reference.
RefPtr<PopupGuide> PopupGuide::create(Scene* scene, int zOrder, PopupEventDelegate* listener,
                                      BubbleGroup* group) {
    RefPtr<PopupGuide> popup(new PopupGuide());
    if (!popup->init(scene, zOrder, listener, group)) {
        return nullptr;
    }
    return popup;
}

// Each picture may be missing: its member then stays null, which is why later code tests every
// piece before using it. The members are plain pointers, so they rely on the node tree to keep the
// children alive once the local references are gone.
bool PopupGuide::init(Scene* scene, int zOrder, PopupEventDelegate* listener, BubbleGroup* group) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_guide_elements.plist"})) {
        return false;
    }
    _group = group;
    const float w = screenWidth();
    const float k = artScale();

    if (RefPtr<AnimSprite> panel = makeSprite("guide_panel", k)) {
        // One screen width left of the left edge, the same place from which show() starts the
        // slide.
        panel->setPosition(Vec2(-w, screenHeight() / 2));
        addChild(panel, 0);
        _panel = panel.get();
        // Offsets inside the panel are measured in screen widths; the panel itself is drawn larger on
        // wide screens, so they shrink by its scale.
        if (RefPtr<AnimText> label =
                AnimText::create("", "font_guide.fnt", 0, TextAlignment::Center, Vec2())) {
            label->setAnchorPoint(Vec2(0.5f, 0.5f));
            label->setScale(Utils::getAdaptFontScale(0.6f) / k);
            // With w = 1000 and an art scale of 2 this gives x = 308 inside the panel, which the
            // panel's own scale turns back into 616 on the screen.
            label->setPosition(Vec2(0.616f * w / k, 0.16f * w / k));
            panel->addChild(label, 1);
            _label = label.get();
        }
        // The icon starts on the empty bubble when the game's bubble atlas is loaded; a step gives it
        // its real frame.
        SpriteFrame* blank = SpriteFrameCache::getInstance()->spriteFrameByName("bubble_none");
        // Without the blank frame a bare sprite is made, so that showGuide() still has a node to
        // give a frame to.
        RefPtr<AnimSprite> icon = blank ? AnimSprite::createWithSpriteFrame(blank) : createNode<AnimSprite>();
        if (icon) {
            icon->setVisible(false);
            panel->addChild(icon, 2);
            _infoIcon = icon.get();
            // The icon stands on the panel's top edge; a round socket behind it ties it to the panel, so it
            // never reads as a bubble of the grid behind.
            if (RefPtr<Sprite> socket = Sprite::createWithSpriteFrameName("guide_info_socket")) {
                icon->addChild(socket, -1);
                _infoSocket = socket.get();
            }
        }
        if (RefPtr<AnimSprite> next = AnimSprite::createWithSpriteFrameName("guide_next")) {
            // Kept because each step restarts the mark's bobbing from this place.
            _nextMarkPlace = Vec2(0.85f * w / k, 0.07f * w / k);
            next->setPosition(_nextMarkPlace);
            panel->addChild(next, 3);
            _nextMark = next.get();
        }
    }
    // The button carries the id that clickItem() accepts, so the circle and the panel complete a
    // step through the same path.
    if (AnimButton* circle = createButton(kCircleId, "guide_highlight_circle", Vec2(), 3)) {
        circle->setVisible(false);
        _circle = circle;
    }
    if (RefPtr<AnimSprite> pointer = makeSprite("guide_highlight_pointer", k)) {
        // Anchored at the middle of its bottom edge, so its position is the marked point and the
        // picture rises from there; getPointedSpot() counts on this.
        pointer->setAnchorPoint(Vec2(0.5f, 0));
        pointer->setVisible(false);
        addChild(pointer, 4);
        _pointer = pointer.get();
    }
    attachToScene(kTag);
    return true;
}

// Loads the first step at once because show() needs its text and height before showGuide() runs.
// Nothing is redrawn here. With a null profile there is no content, and show() then makes the
// popup visible without starting a step.
void PopupGuide::setGuideProfile(GuideProfile* profile) {
    _profile = profile;
    _step = 0;
    _content = profile ? profile->getContent(0) : nullptr;
}

// On a screen 800 high, 0.25 gives 200, 1 gives 800, -100 gives 700 and 300 stays 300. Negative
// values are screen units, not fractions: -0.25 gives 799.75.
float PopupGuide::mapGuideCoorToScreen(float v, bool horizontal) const {
    const float s = horizontal ? screenWidth() : screenHeight();
    if (v >= 0 && v <= 1) {
        v *= s;
    }
    if (v < 0) {
        v += s;
    }
    return v;
}

// The zero point when there is no current step.
Vec2 PopupGuide::getActionPoint() const {
    return _content ? Utils::mapGuideActionPosToScreen(_content->getActionPos(), _group.get()) : Vec2();
}

// Both coordinates are in screen widths, so the hand's path keeps its shape whatever the screen's
// height: for w = 1000 it is (500, 600).
Vec2 PopupGuide::getHandHome() const {
    const float w = screenWidth();
    return Vec2(w / 2, 0.6f * w);
}

Rect PopupGuide::getPointedSpot(Vec2 p) const {
    const float w = screenWidth();
    // The bubble itself, about a cell across.
    const float half = kPointedRadius * w;
    // For w = 1000 this is a square of 90 centred on the point. A pointer drawn 100 high then
    // stretches the box up to p.y + 130, its height plus the bob, while the bottom stays at p.y -
    // 45.
    Rect spot(p.x - half, p.y - half, 2 * half, 2 * half);
    if (_pointer) {
        // The pointer stands on the spot and bobs up by 0.03 W.
        const Size s = _pointer->getContentSize();
        // The 0.03 W must match the pointer's move in showGuide(), or the card could cover the top
        // of the bob.
        const float top = p.y + s.height * _pointer->getScaleY() + 0.03f * w;
        const float side = s.width * _pointer->getScaleX() / 2;
        spot = spot.unionWith(Rect(p.x - side, p.y, 2 * side, top - p.y));
    }
    return spot;
}

Rect PopupGuide::getRingBox(Vec2 p) const {
    float half = 0;
    if (_circle && _circle->getContent()) {
        const Size s = _circle->getContent()->getContentSize();
        // Worked out from the picture's size and not from the circle's present state, so the box
        // can be asked for before the circle is placed. The scale must match the one showGuide()
        // sets. A 100 by 80 picture at art scale 1 gives 90, and 98 with the stand-off.
        half = std::max(s.width, s.height) * kCircleScale * artScale() / 2;
    }
    // The keys' focus corners stand a few units off the circle and breathe out a few more.
    half += kRingStandOff;
    return Rect(p.x - half, p.y - half, 2 * half, 2 * half);
}

Rect PopupGuide::getTextBoxAt(float panelY) const {
    if (!_label || !_panel) {
        return Rect();
    }
    Rect r = KeyFocusSource::worldRectOf(_label);
    // The label is measured where it stands now and shifted by the panel's difference in height:
    // with the panel at 400 and panelY at 500 the box goes up by 100. The label must already hold
    // the step's text.
    r.origin.y += panelY - _panel->getPositionY();
    return r;
}

// Returns the height of the panel's centre. A hand step keeps the level's place, since it marks no
// spot, and without a step the middle of the screen is used.
float PopupGuide::getPanelY() const {
    const float y = mapGuideCoorToScreen(_content ? _content->getInfoPosY() : 0.5f, false);
    if (!_panel || !_content || _content->getType() == kStepTypeHand) {
        return y;
    }
    const float w = screenWidth(), h = screenHeight();
    const float k = artScale();
    // The panel's extent round its centre, with the step's icon standing on its top edge.
    const Size size = _panel->getContentSize();
    const float below = size.height * k / 2;
    float above = below;
    if (!_content->getInfoIconName().empty() && _infoIcon) {
        // The icon's top, measured from the panel's bottom edge; taking off half the panel's
        // height gives its reach above the centre. For w = 1000, art scale 1, a panel 300 high and
        // an icon 100 high: below is 150, iconTop 418 and above 268.
        const float iconTop = 0.368f * w + _infoIcon->getContentSize().height * k / 2;
        above = std::max(above, iconTop - below);
    }
    const float gap = 0.01f * w;
    const Vec2 p = getActionPoint();
    const Rect pointed = getPointedSpot(p);
    const Rect ring = getRingBox(p);
    // The level's place holds while the card leaves the bubble and its pointer in sight and the circle
    // (with the keys' ring round it) keeps off the words.
    const bool clearOfSpot = y - below >= pointed.getMaxY() + gap || y + above <= pointed.getMinY() - gap;
    if (clearOfSpot && !getTextBoxAt(y).intersectsRect(ring)) {
        return y;
    }
    // Otherwise it goes clear of the whole circle: just below it, towards the cannon, where the grid has
    // least to show; just above it when below leaves the screen, still under the HUD bar along the top.
    const Rect spot = pointed.unionWith(ring);
    const float top = h - kHudBarHeight * w;
    // Both are heights for the panel's centre. With a gap of 10, above 268, below 150 and a spot
    // from 500 to 700, under is 222 and the card's bottom is at 72, so it fits. A spot starting at
    // 400 gives 122, whose bottom would be at -28, so over, at 860, is tried next.
    const float under = spot.getMinY() - gap - above;
    const float over = spot.getMaxY() + gap + below;
    if (under - below >= 0) {
        return under;
    }
    if (over + above <= top) {
        return over;
    }
    // With no room on either side the level's place is kept as nearly as the screen allows. The
    // inner max keeps the upper bound from falling under the lower one, which std::clamp requires;
    // a card too tall for the space rests on the bottom edge.
    return std::clamp(y, below, std::max(below, top - above));
}

// Gives an empty string without a step, so callers can pass the result straight to the label.
std::string PopupGuide::getStepText() const {
    if (!_content) {
        return "";
    }
    // The hand teaches the finger's drag; a player on the keys is told the keys too.
    if (_keysPlayer && _content->getType() == kStepTypeHand) {
        return _content->getInfoText() + "\n" + kKeysHint;
    }
    return _content->getInfoText();
}

// An unchanged value returns early, so this can be called repeatedly without resetting the label.
// Before the first step is on show the label is left alone, because showGuide() sets the text
// itself.
void PopupGuide::setKeysPlayer(bool keys) {
    if (keys == _keysPlayer) {
        return;
    }
    _keysPlayer = keys;
    if (_label && _stepShown) {
        _label->setString(getStepText());
    }
}

void PopupGuide::placePanel() {
    if (!_panel || !_content) {
        return;
    }
    // The slide from show() must be stopped first, or a move still in force could override the
    // position set here.
    _panel->stopAnim();
    _panel->setPosition(Vec2(screenWidth() / 2, getPanelY()));
}

// A second call while visible, or a call after dismissal, does nothing, so the game is not paused
// again and the slide does not restart.
void PopupGuide::show() {
    if (_dismissed || isVisible()) {
        return;
    }
    if (_profile && _profile->getResumeAction() > 0) {
        if (GameScreen* game = GameScreen::instance()) {
            game->pause();
        }
    }
    setVisible(true);
    if (!_content || !_panel) {
        return;
    }
    const float w = screenWidth();
    if (_label) {
        // The text goes in before getPanelY() is asked, because the card's height depends on the
        // box of its words.
        _label->setString(getStepText());
    }
    const float y = getPanelY();
    _panel->playAnim()->move(Vec2(-w, y), Vec2(w / 2, y), 0.5f, AnimBody::OutBack, Vec2(), AnimBody::Hold);
    // This is 0.1 s after the 0.5 s slide ends. Until the first step is shown _stepShown is false,
    // and touches complete nothing.
    scheduleOnce(
        "showStep", [this](float) { showGuide(_step); }, 0.6f);
}

// Returns the popup to a state with no step visuals, so a tap step does not inherit the hand or
// its timers, nor a hand step the circle and pointer. A press begun on the previous step is
// forgotten too.
void PopupGuide::clearStepVisuals() {
    removeHandItems();
    if (_circle) {
        _circle->stopAnim();
        _circle->setVisible(false);
    }
    if (_pointer) {
        _pointer->stopAnim();
        _pointer->setVisible(false);
    }
    if (_infoIcon) {
        _infoIcon->setVisible(false);
    }
    _pressedIndex = -1;
}

void PopupGuide::showGuide(int index) {
    if (_dismissed || !_profile || index < 0 || index >= _profile->getContentCount()) {
        return;
    }
    // showGuide() may be called directly before the slide is over; the timer left from show()
    // would then start the same step a second time.
    unschedule("showStep");
    clearStepVisuals();
    _step = index;
    _content = _profile->getContent(index);
    const Vec2 p = getActionPoint();
    const float w = screenWidth();
    const float k = artScale();

    // The words first: where the card goes depends on where they fall.
    if (_label) {
        _label->setString(getStepText());
    }
    placePanel();
    if (_nextMark) {
        _nextMark->playAnim()->move(_nextMarkPlace, _nextMarkPlace + Vec2(0, 0.01f * w / k), 0.5f,
                                    AnimBody::PingPong, Vec2(), AnimBody::Loop);
    }

    if (_content->getType() == kStepTypeHand) {
        createHandItems();
        // The first press comes 0.5 s after the step opens. Updates start now, but update() leaves
        // the cannon alone until the drag phase sets _handDown.
        scheduleOnce(
            "handPress", [this](float) { onScheduleHandPress(); }, 0.5f);
        scheduleUpdate();
    } else {
        const std::string& icon = _content->getInfoIconName();
        if (_infoIcon && !icon.empty()) {
            // When the frame is unknown the icon stays hidden, as clearStepVisuals() left it, and
            // the step goes on without it.
            if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(icon)) {
                _infoIcon->setDisplayFrame(frame);
                _infoIcon->setPosition(Vec2(0.813f * w / k, 0.368f * w / k));
                if (_infoSocket) {
                    const Size s = _infoIcon->getContentSize();
                    // Centred again on each step, because icons may differ in size.
                    _infoSocket->setPosition(Vec2(s.width / 2, s.height / 2));
                }
                _infoIcon->setVisible(true);
            } else {
                ELOG_ERROR("Invalid spriteFrameName: %s", icon.c_str());
            }
        }
        if (_circle) {
            _circle->setVisible(true);
            _circle->setPosition(p);
            _circle->stopAnim();
            const float s = kCircleScale * k;
            _circle->setScale(s);
            // The hit area grows with the ring so the whole highlighted spot can be tapped.
            if (Node* content = _circle->getContent()) {
                const Size size = content->getContentSize();
                // The rectangle is centred on the circle's own origin: a 100 by 100 picture at a
                // scale of 1.8 gives -90 to 90 both ways.
                _circle->setHitRect(
                    Rect(-size.width * s / 2, -size.height * s / 2, size.width * s, size.height * s));
            }
            AnimBody* body = _circle->playAnim();
            body->attach(_circle, true);
            body->fade(1, 0.4f, 1, AnimBody::PingPong, 0, AnimBody::Loop);
        }
        if (_pointer) {
            _pointer->setVisible(true);
            _pointer->playAnim()->move(p, p + Vec2(0, 0.03f * w), 1, AnimBody::PingPong, Vec2(),
                                       AnimBody::Loop);
        }
    }
    // Opens the popup to touches through isTouchAccepted(), and is set before the listener hears
    // of the step.
    _stepShown = true;
    if (_listener) {
        // The listener may dismiss the popup from inside this call; the extra reference keeps the
        // object alive until the method returns.
        RefPtr<PopupGuide> self(this);
        // Sent for action id 0 as well, unlike the report of a finished step in clickItem().
        _listener->onPopupEventMenuCommand(this, kCommandShown + _content->getActionId());
    }
}

// The index moves even when the answer is false: after the last of three steps it stands at 3.
// _content keeps the finished step until showGuide() loads another.
bool PopupGuide::advanceGuide() {
    ++_step;
    return _profile && _step < _profile->getContentCount();
}

void PopupGuide::clickItem(int id) {
    if (id != kCircleId || _dismissed || !_content) {
        return;
    }
    RefPtr<PopupGuide> self(this);
    const int action = _content->getActionId();
    if (action > 0 && _listener) {
        // Reported before the index moves, so the listener still finds the finished step as the
        // current one.
        _listener->onPopupEventMenuCommand(this, kCommandDone + action);
        // The listener may have closed the guide in reply; going on would open another step or
        // dismiss it twice.
        if (_dismissed) {
            return;
        }
    }
    if (advanceGuide()) {
        showGuide(_step);
    } else {
        dismiss();
    }
}

// ---- touches ------------------------------------------------------------------------------------

void PopupGuide::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    if (!isReadyForKeys() || !_content) {
        return;
    }
    // The spot to tap comes first: it is what the step asks for.
    appendButtons(getButtons(), out, kCircleId);
    if (_panel && isShownInWorld(_panel)) {
        // A tap anywhere on the panel completes the step; the middle is as good as anywhere.
        const Rect box = _panel->boundingBox();
        KeyFocusTarget panel;
        panel.rect = worldRectOf(_panel);
        // The bounding box is in the popup's coordinates, while key targets are given in world
        // coordinates.
        panel.point = convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
        panel.key = kPanelKey;
        out.push_back(panel);
    }
}

// Returns true on every path, so touches that complete nothing are claimed as well. The panel is
// tested first, which lets a tap on it finish a hand step instead of starting a drag; after that
// come the drag and then the buttons.
bool PopupGuide::onTouchBegan(Touch* touch) {
    RefPtr<PopupGuide> self(this);
    _pressedIndex = -1;
    if (_dismissed || !isTouchAccepted() || !_content) {
        return true;
    }
    const Vec2 p = touch->getLocation();
    if (_panel && _panel->boundingBox().containsPoint(p)) {
        playSound("button_click");
        clickItem(kCircleId);
        return true;
    }
    if (_content->getType() == kStepTypeHand) {
        // From here on update() no longer turns the cannon after the demonstration hand, so the
        // two do not pull it different ways.
        _playerDragging = true;
        // A marker in place of a button index, by which the move and end handlers recognise an
        // aiming drag.
        _pressedIndex = kPressedDragging;
        if (GameScreen* game = GameScreen::instance()) {
            game->rotateCannonAlongPosition(p);
        }
        return true;
    }
    // The press is only remembered here; the release is left to PopupLayer::onTouchEnded().
    _pressedIndex = buttonHitTest(p);
    if (_pressedIndex >= 0) {
        playSound("button_click");
    }
    return true;
}

void PopupGuide::onTouchMoved(Touch* touch) {
    if (_pressedIndex != kPressedDragging || _dismissed) {
        return;
    }
    if (GameScreen* game = GameScreen::instance()) {
        game->rotateCannonAlongPosition(touch->getLocation());
    }
}

void PopupGuide::onTouchEnded(Touch* touch) {
    if (_pressedIndex != kPressedDragging) {
        PopupLayer::onTouchEnded(touch);
        return;
    }
    // A successful shot can end in dismiss() through clickItem(), so the popup is held until the
    // method is done.
    RefPtr<PopupGuide> self(this);
    _pressedIndex = -1;
    GameScreen* game = GameScreen::instance();
    if (_dismissed || !game || !game->getCannon()) {
        return;
    }
    // A release the game itself would not shoot at (below the aiming line or too flat) fires nothing
    // and leaves the lesson open, so the player can try again.
    const Vec2 p = touch->getLocation();
    const float angle = Utils::dirToAngle(p - game->getCannon()->getPosition());
    if (!GameScreen::validateAimAngle(angle, p.y)) {
        return;
    }
    // The step completes only when a shot was really made; a refused one leaves the lesson open,
    // like a bad angle.
    if (game->shootBubbleAlongPosition(p)) {
        clickItem(kCircleId);
    }
}

void PopupGuide::onTouchCancelled(Touch* touch) {
    PopupLayer::onTouchCancelled(touch);
}

void PopupGuide::update(float) {
    // The hand is missing when its picture could not be made, and there is then nothing to follow.
    if (!_hand) {
        unscheduleUpdate();
        return;
    }
    if (!_handDown) {
        return;
    }
    // The ring has no move of its own during the drag; it is carried along by copying the hand's
    // position.
    if (_handCircle) {
        _handCircle->setPosition(_hand->getPosition());
    }
    if (!_playerDragging) {
        if (GameScreen* game = GameScreen::instance()) {
            game->rotateCannonAlongPosition(_hand->getPosition());
        }
    }
}

// ---- the hand demonstration ---------------------------------------------------------------------

void PopupGuide::createHandItems() {
    // Removes an earlier set first: the pointers are overwritten below, and the old nodes would
    // otherwise stay on the popup with nothing left to remove them.
    removeHandItems();
    const float w = screenWidth();
    const float k = artScale();
    // The arrows stand 0.18 W to either side of the middle, and the second is mirrored.
    const Vec2 arrowPlaces[2] = {Vec2(0.32f * w, 0.52f * w), Vec2(0.68f * w, 0.52f * w)};
    for (int i = 0; i < 2; ++i) {
        if (RefPtr<AnimSprite> arrow = makeSprite("guide_arrow", k)) {
            arrow->setPosition(arrowPlaces[i]);
            arrow->setFlipX(i == 1);
            arrow->setVisible(false);
            addChild(arrow, 3);
            _arrows[i] = arrow.get();
        }
    }
    if (RefPtr<AnimSprite> hand = makeSprite("guide_hand", k)) {
        // Makes the hand's position refer to a point 15.9% across and 82.4% up its picture; that
        // point, not the centre, meets the ring at home.
        hand->setAnchorPoint(Vec2(0.159f, 0.824f));
        hand->setPosition(getHandHome());
        hand->setVisible(false);
        addChild(hand, 4);
        _hand = hand.get();
    }
    if (RefPtr<AnimSprite> ring = makeSprite("guide_hand_circle", k)) {
        ring->setPosition(getHandHome());
        ring->setVisible(false);
        addChild(ring, 2);
        _handCircle = ring.get();
    }
}

void PopupGuide::removeHandItems() {
    // All three timers go, because each callback schedules the next: one left running would keep
    // the cycle alive into later steps.
    unschedule("handPress");
    unschedule("handDrag");
    unschedule("handRelease");
    unscheduleUpdate();
    _handDown = false;
    // Addresses of the members, so the loop can both remove the node and null the pointer that the
    // callbacks and update() test.
    AnimSprite** items[] = {&_arrows[0], &_arrows[1], &_hand, &_handCircle};
    for (AnimSprite** item : items) {
        if (*item) {
            (*item)->removeFromParent(true);
            *item = nullptr;
        }
    }
}

// First phase of a cycle that lasts 0.6 + 1.6 + 0.8 = 3 s. _handDown stays false while the hand
// appears, so the cannon does not follow the approach.
void PopupGuide::onScheduleHandPress() {
    _handDown = false;
    const float w = screenWidth();
    const Vec2 home = getHandHome();
    if (_hand) {
        _hand->setVisible(true);
        AnimBody* body = _hand->playAnim();
        body->move(home - Vec2(0, 0.065f * w), home, 0.2f, AnimBody::Linear, Vec2(), AnimBody::Hold);
        body->zoom(AnimBody::KZoomAxisXY, 1.5f, 1, 0.2f, AnimBody::Linear, 0, AnimBody::Hold);
        body->fade(0, 1, 0.15f, AnimBody::Linear, 0, AnimBody::Hold);
    }
    if (_handCircle) {
        _handCircle->setPosition(home);
        _handCircle->setVisible(true);
        AnimBody* body = _handCircle->playAnim();
        body->fade(0, 1, 0.15f, AnimBody::Linear, 0, AnimBody::Hold);
        body->zoom(AnimBody::KZoomAxisXY, 1.8f, 1.2f, 0.15f, AnimBody::Linear, 0, AnimBody::Hold);
        // Holds the ring back until the hand's 0.2 s approach is over; with its 0.15 s animation
        // it is done by 0.38 s, before the drag starts at 0.6 s.
        body->setDelay(-1, 0.23f);
    }
    scheduleOnce(
        "handDrag", [this](float) { onScheduleHandDrag(); }, 0.6f);
}

void PopupGuide::onScheduleHandDrag() {
    // From now on update() carries the ring along and, unless the player has taken over, aims the
    // cannon at the hand.
    _handDown = true;
    const float w = screenWidth();
    const Vec2 home = getHandHome();
    for (AnimSprite* arrow : _arrows) {
        if (arrow) {
            arrow->setVisible(true);
            AnimBody* body = arrow->playAnim();
            body->setDelay(-1, 0);
            body->fade(0, 1, 0.15f, AnimBody::Linear, 0, AnimBody::Hold);
        }
    }
    if (_hand) {
        // For w = 1000 the hand swings between (500, 600) and (771, 483). The release phase starts
        // its own move from home again.
        _hand->playAnim()->move(home, home + Vec2(0.271f * w, -0.117f * w), 1.2f, AnimBody::PingPong, Vec2(),
                                AnimBody::Hold);
    }
    scheduleOnce(
        "handRelease", [this](float) { onScheduleHandRelease(); }, 1.6f);
}

void PopupGuide::onScheduleHandRelease() {
    // Cleared first, so that the hand's lift is not followed by the ring or the cannon.
    _handDown = false;
    const float w = screenWidth();
    const Vec2 home = getHandHome();
    for (AnimSprite* arrow : _arrows) {
        if (arrow) {
            arrow->playAnim()->fade(1, 0, 0.15f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
        }
    }
    if (_handCircle) {
        AnimBody* body = _handCircle->playAnim();
        // Takes off the 0.23 s delay set in the press phase, so the ring fades together with the
        // hand's lift.
        body->setDelay(-1, 0);
        body->zoom(AnimBody::KZoomAxisXY, 1.2f, 1.8f, 0.15f, AnimBody::Linear, 0, AnimBody::Hold);
        body->fade(1, 0, 0.15f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    }
    if (_hand) {
        AnimBody* body = _hand->playAnim();
        body->move(home, home - Vec2(0, 0.065f * w), 0.2f, AnimBody::Linear, Vec2(), AnimBody::HideAtEnd);
        body->zoom(AnimBody::KZoomAxisXY, 1, 1.5f, 0.2f, AnimBody::Linear, 0, AnimBody::Hold);
        body->fade(1, 0, 0.2f, AnimBody::Linear, 0, AnimBody::HideAtEnd);
    }
    // Starts the cycle over; it repeats until removeHandItems() drops the timers.
    scheduleOnce(
        "handPress", [this](float) { onScheduleHandPress(); }, 0.8f);
}
