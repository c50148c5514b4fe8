/*
 * Builds a message with one or two buttons and tells the listener how it was closed. The mode
 * given to init() decides the buttons; clickItem() stores the first answer, shrinks the box and
 * dismisses it, and reportDismiss() uses the mode and the stored button to decide whether the
 * listener is called. _clicked and _dismissed together close the box to clicks, key focus and the
 * back key once it has its answer.
 */
#include "popups/PopupMessageBox.h"

#include "anim/KeyFocus.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

RefPtr<PopupMessageBox> PopupMessageBox::create(Scene* scene, int zOrder, const std::string& text, int direct,
                                                int mode, PopupEventDelegate* listener) {
    RefPtr<PopupMessageBox> box(new PopupMessageBox());
    if (!box->init(scene, zOrder, text, direct, mode, listener)) {
        return nullptr;
    }
    return box;
}

bool PopupMessageBox::init(Scene* scene, int zOrder, const std::string& text, int direct, int mode,
                           PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_popup_message_box.plist"})) {
        return false;
    }
    _text = text;
    _direct = direct;
    _mode = mode;
    const float w = screenWidth();
    // Every part is placed from this point, 20 units above the screen centre, so the layout moves
    // as one.
    const Vec2 c = screenCentre() + Vec2(0, 20);

    // The dim reaches well past the window so that the swell and shrink of the box never bare an edge.
    const Size win = Utils::getScreenBounds().size;
    RefPtr<LayerColor> dim = LayerColor::create(Color4B{0, 0, 0, 50}, win.width * 5, win.height * 5);
    // Leaves two window sizes on each side: for a width of 640 the dim runs from -1280 to 1920.
    // Shrunk to 0.25 about the centre it is still 1.25 windows wide.
    dim->setPosition(-win.width * 2, -win.height * 2);
    addChild(dim, -1);

    addSprite("popup_message_box_bg", c, 0);

    if (RefPtr<LabelBMFont> label =
            LabelBMFont::create(text, "font_popup_message.fnt", 0, TextAlignment::Center)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setScale(Utils::getAdaptFontScale(0.8f));
        label->setPosition(c + Vec2(0, -0.12f * w));
        addChild(label, 1);
    }

    if (mode == kModeQuestion) {
        if (AnimButton* ok =
                createButton(kButtonOk, "popup_message_box_ok", c + Vec2(-0.18f * w, -0.315f * w), 2)) {
            ok->setScale(0.9f * artScale());
        }
        if (AnimButton* cancel = createButton(kButtonCancel, "popup_message_box_cancel",
                                              c + Vec2(0.18f * w, -0.315f * w), 2)) {
            cancel->setScale(0.9f * artScale());
        }
    } else {
        createButton(kButtonOk, "popup_message_box_ok", c + Vec2(0, -0.32f * w), 2);
        // The cancel button is built but hidden and kept out of the button list, so it is never hit.
        if (AnimButton* cancel = createButton(kButtonCancel, "popup_message_box_cancel", c, 2)) {
            cancel->setVisible(false);
            // getBackKeyButton() relies on this: with Cancel out of the list, the lookup by id
            // finds none and falls through to OK.
            removeButtonFromList(cancel);
        }
    }

    attachToScene(kTag);
    return true;
}

void PopupMessageBox::clickItem(int id) {
    if (_clicked || _dismissed) {
        return;
    }
    _clicked = true;
    // Stored before the dismissal is scheduled, because reportDismiss() reads it to tell Cancel
    // from OK.
    _clickedButton = id;
    // An action still running on the box would compete with the shrink for its scale.
    stopAllActions();
    runAction(ScaleTo::create(0.2f, 0.25f));
    // The delay equals the length of the shrink, so the box goes when the movement ends; a change
    // to one needs the other.
    scheduleOnce(
        "dismiss", [this](float) { dismiss(); }, 0.2f);
}

void PopupMessageBox::reportDismiss() {
    if (!_listener || _mode == kModeNotice || _clickedButton == kButtonCancel) {
        return;
    }
    // The counters rise before the listener is called, so it already sees the new values when it
    // acts on the answer. Cancel has returned above and uses up nothing.
    if (_mode == kModeQuestion && _direct == kDirectReplayChallenge) {
        GameData* data = GameData::instance();
        data->setChallengeCount(data->getChallengeCount() + 1);
        data->setChallengeGuideCount(data->getChallengeGuideCount() + 1);
    }
    _listener->onPopupEventDismiss(this);
}

AnimButton* PopupMessageBox::getBackKeyButton() const {
    if (!isAwaitingAnswer()) {
        return nullptr;
    }
    // Cancel when it is offered (it is left out of the list on a notice), else the one button there is.
    AnimButton* cancel = getButtonById(kButtonCancel);
    return cancel ? cancel : getButtonById(kButtonOk);
}

PopupMessageBox* PopupMessageBox::findAwaitingAnswer(Scene* scene) {
    auto* box = scene ? dynamic_cast<PopupMessageBox*>(scene->getChildByTag(kTag)) : nullptr;
    // Stricter than isAwaitingAnswer() alone: a box not yet ready for keys gives null, and
    // answerBackKey() then returns false.
    return box && box->isAwaitingAnswer() && box->isReadyForKeys() ? box : nullptr;
}

bool PopupMessageBox::answerBackKey(Scene* scene) {
    PopupMessageBox* box = findAwaitingAnswer(scene);
    AnimButton* button = box ? box->getBackKeyButton() : nullptr;
    if (!button) {
        return false;
    }
    // The centre of the hit rectangle is sure to fall on the button, whatever its scale or place
    // in the box.
    const Rect hit = button->getHitRect();
    KeyFocus::tapAt(Vec2(hit.getMidX(), hit.getMidY()));
    return true;
}

void PopupMessageBox::collectKeyTargets(std::vector<KeyFocusTarget>& out) const {
    // An answered box adds nothing, so keys cannot reach its buttons during the 0.2 s shrink.
    if (isAwaitingAnswer()) {
        PopupLayer::collectKeyTargets(out);
    }
}
