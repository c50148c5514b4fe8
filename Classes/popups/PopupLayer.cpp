/*
 * Runs the shared life of a popup: load its atlases, join a scene hidden, show, turn touches into
 * button clicks, report the dismissal and give the atlases back. A subclass calls initPopup()
 * first, then adds its sprites and buttons, then calls attachToScene(). Touches and key targets
 * both work from _buttons, whose order is the hit-test order, and _pressedIndex carries the
 * pressed entry from touch begin to touch end. A click passes through clickItem() to the listener.
 * Once dismiss() has set _dismissed, touches and keys do nothing more.
 */
#include "popups/PopupLayer.h"

#include "app/Utils.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

using namespace engine;

namespace {

// The textures of an atlas are asked for by this name (the file on disk is its PNG).
std::string textureKeyOf(const std::string& plist) {
    // ".plist" is 6 characters long, so "map_setting_elements.plist" gives
    // "map_setting_elements.pvr.ccz"; a name without that ending is kept whole.
    const std::string base =
        plist.size() > 6 && plist.ends_with(".plist") ? plist.substr(0, plist.size() - 6) : plist;
    return base + ".pvr.ccz";
}
} // namespace

PopupLayer::~PopupLayer() {
    // A popup that never joined a running scene still gives its atlas loads back, unless the engine
    // has already been torn down around it.
    if (Director::peekInstance()) {
        releaseAtlases();
    }
}

bool PopupLayer::initPopup(Scene* scene, int zOrder, int priority, PopupEventDelegate* listener,
                           const std::vector<std::string>& atlases) {
    if (!Layer::init()) {
        return false;
    }
    _scene = scene;
    _popupZOrder = zOrder;
    _listener = listener;
    for (const std::string& plist : atlases) {
        // Only atlases that loaded are remembered, so a failed one is not released later. A
        // failure does not stop the build either: the helpers below return null for a frame that
        // is missing.
        if (SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist)) {
            _atlases.push_back(plist);
        } else {
            ELOG_ERROR("popup atlas not loaded: %s", plist.c_str());
        }
    }
    setTouchPriority(priority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void PopupLayer::attachToScene(int tag) {
    // Hidden before it is added, so nothing is drawn until show(). Without a scene the popup only
    // takes its tag and has no parent.
    setVisible(false);
    if (_scene) {
        _scene->addChild(this, _popupZOrder, tag);
    } else {
        setTag(tag);
    }
}

Vec2 PopupLayer::screenCentre() const {
    const Rect b = Utils::getScreenBounds();
    return Vec2(b.getMidX(), b.getMidY());
}

float PopupLayer::screenWidth() const {
    return Utils::getScreenAdaptSize();
}

float PopupLayer::artScale() const {
    return Utils::getArtScale();
}

float PopupLayer::screenHeight() const {
    return Utils::getScreenBounds().size.height;
}

Sprite* PopupLayer::addSprite(const std::string& frame, Vec2 position, int z, Node* parent) {
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        return nullptr;
    }
    sprite->setPosition(position);
    sprite->setScale(artScale());
    (parent ? parent : this)->addChild(sprite, z);
    // The parent's child list keeps the sprite alive, so the returned pointer is good only while
    // the sprite stays there.
    return sprite.get();
}

AnimButton* PopupLayer::createButton(int id, const std::string& frame, Vec2 position, int z, Node* parent) {
    RefPtr<Sprite> content = Sprite::createWithSpriteFrameName(frame);
    if (!content) {
        return nullptr;
    }
    RefPtr<AnimButton> button = AnimButton::create();
    button->setContent(id, content);
    button->setPosition(position);
    button->setScale(artScale());
    button->resizeHitRect(artScale());
    (parent ? parent : this)->addChild(button, z);
    // The list holds its own reference: taking a button out of the tree does not take it off the
    // list, removeButtonFromList() does.
    _buttons.push_back(button);
    return button.get();
}

void PopupLayer::appendButton(AnimButton* button) {
    if (button) {
        _buttons.emplace_back(button);
    }
}

void PopupLayer::removeButtonFromList(AnimButton* button) {
    std::erase_if(_buttons, [button](const RefPtr<AnimButton>& b) { return b.get() == button; });
}

std::vector<AnimButton*> PopupLayer::getButtons() const {
    std::vector<AnimButton*> out;
    out.reserve(_buttons.size());
    for (const auto& b : _buttons) {
        out.push_back(b.get());
    }
    return out;
}

AnimButton* PopupLayer::getButtonById(int id) const {
    // With duplicate ids the first in the list wins.
    for (const auto& b : _buttons) {
        if (b->getId() == id) {
            return b.get();
        }
    }
    return nullptr;
}

void PopupLayer::touchItem(int id) {
    if (AnimButton* button = getButtonById(id)) {
        button->click(1.15f, 0.2f);
    }
}

int PopupLayer::buttonHitTest(Vec2 worldPoint) const {
    std::vector<Rect> rects;
    rects.reserve(_buttons.size());
    for (const auto& b : _buttons) {
        // One rectangle per button in list order, so the index found is also the index into
        // _buttons.
        rects.push_back(b->getHitRect());
    }
    return Utils::hitTest(worldPoint, rects);
}

void PopupLayer::clickItem(int id) {
    if (_listener) {
        _listener->onPopupEventMenuCommand(this, id);
    }
}

bool PopupLayer::onTouchBegan(Touch* touch) {
    RefPtr<PopupLayer> self(this);
    // Cleared first, so a touch that is refused leaves no old press for its end to click.
    _pressedIndex = -1;
    if (!_dismissed && isTouchAccepted()) {
        onPopupTouchBegan(touch->getLocation());
    }
    // Claimed whatever it hit, so the screen below never sees a touch meant for the popup.
    return true;
}

void PopupLayer::onTouchEnded(Touch* touch) {
    // A click may make the listener (or the popup itself) remove the popup: keep it alive until done.
    RefPtr<PopupLayer> self(this);
    if (!_dismissed && isTouchAccepted()) {
        onPopupTouchEnded(touch->getLocation());
    }
    _pressedIndex = -1;
}

void PopupLayer::onTouchCancelled(Touch*) {
    _pressedIndex = -1;
}

bool PopupLayer::isReadyForKeys() const {
    // Visibility is tested here because the touch handlers do not look at it.
    return !_dismissed && isTouchAccepted() && isShownInWorld(this);
}

void PopupLayer::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    if (isReadyForKeys()) {
        appendButtons(getButtons(), out, getKeyDefaultButtonId());
    }
}

std::optional<Vec2> PopupLayer::getKeyClosePoint() const {
    if (getKeyCloseButtonId() < 0 || !isReadyForKeys()) {
        return std::nullopt;
    }
    return tapPointOf(getButtonById(getKeyCloseButtonId()));
}

void PopupLayer::onPopupTouchBegan(Vec2 worldPoint) {
    _pressedIndex = buttonHitTest(worldPoint);
    if (_pressedIndex >= 0) {
        touchItem(_buttons[static_cast<std::size_t>(_pressedIndex)]->getId());
    }
}

void PopupLayer::onPopupTouchEnded(Vec2 worldPoint) {
    // A press on index 2 released over index 3, or over nothing (-1), clicks nothing.
    if (_pressedIndex < 0 || buttonHitTest(worldPoint) != _pressedIndex) {
        return;
    }
    // The id is read and the press cleared before the click, since clickItem() may change the
    // button list or dismiss the popup.
    const int id = _buttons[static_cast<std::size_t>(_pressedIndex)]->getId();
    _pressedIndex = -1;
    clickItem(id);
}

void PopupLayer::show() {
    if (_dismissed) {
        return;
    }
    setVisible(true);
    // Earlier actions are stopped so that no other scaling works against this one. The back-out
    // easing goes a little past 1.0 before it settles there at 0.4 s.
    stopAllActions();
    setScale(0.5f);
    runAction(EaseBackOut::create(ScaleTo::create(0.4f, 1.0f)));
}

void PopupLayer::dismissWithEffect() {
    if (_dismissed) {
        return;
    }
    stopAllActions();
    runAction(ScaleTo::create(0.2f, 0.0f));
    // _dismissed stays false until this timer fires, so a direct dismiss() in the meantime still
    // goes through and cancels the timer.
    scheduleOnce(
        "dismiss", [this](float) { dismiss(); }, 0.2f);
}

void PopupLayer::reportDismiss() {
    if (_listener) {
        _listener->onPopupEventDismiss(this);
    }
}

void PopupLayer::dismiss() {
    if (_dismissed) {
        return;
    }
    // Set before the listener is told, so a dismiss() made from its callback returns at once.
    _dismissed = true;
    RefPtr<PopupLayer> self(this);
    unschedule("dismiss");
    // Reported while still in the scene, so a listener can find the popup by its tag; removal
    // comes after.
    reportDismiss();
    removeFromParent(true);
}

void PopupLayer::onExit() {
    Layer::onExit();
    releaseAtlases();
}

void PopupLayer::releaseAtlases() {
    if (_atlasesReleased) {
        return;
    }
    // Runs once, from onExit() or the destructor, whichever comes first. A popup put back into a
    // scene afterwards does not load its atlases again.
    _atlasesReleased = true;
    for (const std::string& plist : _atlases) {
        TextureCache::getInstance()->removeTextureForKey(textureKeyOf(plist));
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    }
}
