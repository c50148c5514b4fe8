/*
 * Builds a card with two text lines and a start button and slides it up into view. Creation lays
 * the labels out empty; the texts come from the guide profile and are copied in when the card is
 * shown. The profile should therefore be set before show, or gotoPage called again after a change.
 * The start button's click ends in dismissal.
 */
#include "popups/PopupChallengeGuide.h"

#include "anim/AnimText.h"
#include "app/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Scene.h"
#include "level/GuideContentProfile.h"
#include "level/GuideProfile.h"

using namespace engine;

RefPtr<PopupChallengeGuide> PopupChallengeGuide::create(Scene* scene, int zOrder,
                                                        PopupEventDelegate* listener) {
    RefPtr<PopupChallengeGuide> popup(new PopupChallengeGuide());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

bool PopupChallengeGuide::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_challenge_guide_elements.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre() - Vec2(0, 0.03125f * w);
    addSprite("challenge_guide_bg", c, 0);
    addSprite("challenge_guide_top", c + Vec2(0, 0.346875f * w), 1);
    // Each row holds a height offset and font scale plus the address of the member to fill, so one
    // loop builds both labels. At a width of 640 the title sits 57.6 above c. A label that can't
    // be made leaves its member null, which gotoPage checks for.
    const struct {
        float dy, scale;
        AnimText** label;
    } labels[] = {{0.09f, 0.8f, &_title}, {-0.11f, 0.55f, &_text}};
    for (const auto& l : labels) {
        if (RefPtr<AnimText> label =
                AnimText::create("", "font_challenge_mode_desp.fnt", 0, TextAlignment::Center, Vec2())) {
            // The explanation may run to two lines: it grows upwards from its place, clear of the
            // start button below it.
            label->setAnchorPoint(Vec2(0.5f, l.label == &_text ? 0.0f : 0.5f));
            label->setScale(Utils::getAdaptFontScale(l.scale));
            label->setPosition(c + Vec2(0, l.dy * w));
            addChild(label, 2);
            *l.label = label.get();
        }
    }
    createButton(kStartButtonId, "challenge_guide_start", c + Vec2(0, -0.22f * w), 3);
    attachToScene(kTag);
    return true;
}

void PopupChallengeGuide::setGuideProfile(GuideProfile* profile) {
    _profile = profile;
}

void PopupChallengeGuide::show() {
    if (_dismissed) {
        return;
    }
    setVisible(true);
    // Ends a slide still running from an earlier show, which would otherwise fight the new one
    // over the position.
    stopAllActions();
    const float x = getPositionX();
    setPosition(Vec2(x, -screenHeight()));
    // The ease carries the card slightly past 0 before it settles there.
    runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(x, 0))));
    gotoPage();
}

void PopupChallengeGuide::gotoPage() {
    AnimText* labels[] = {_title, _text};
    for (int i = 0; i < 2; ++i) {
        // Without a profile or step the label is cleared, so no text of an earlier profile stays
        // behind.
        GuideContentProfile* step = _profile ? _profile->getContent(i) : nullptr;
        if (labels[i]) {
            labels[i]->setString(step ? step->getInfoText() : std::string());
        }
    }
}

void PopupChallengeGuide::clickItem(int id) {
    if (id == kStartButtonId) {
        dismiss();
    }
}
