/*
 * Shows the result of a challenge round: rows cleared, the best so far and the bombs, over buttons
 * for home, shop and replay. Creation builds the card with zeros and the failed bomb picture,
 * setInfo then fills in the real numbers, and show slides the card up from below. Labels and
 * pictures that could not be made stay null, and the later steps check for that.
 */
#include "popups/PopupChallengeWin.h"

#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <cstdio>

using namespace engine;

namespace {
// The buffer holds any int with its sign, the row character and the terminator; 12 reads "12行".
std::string rowsText(int rows) {
    char text[32];
    std::snprintf(text, sizeof text, "%d行", rows);
    return text;
}
} // namespace

RefPtr<PopupChallengeWin> PopupChallengeWin::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupChallengeWin> popup(new PopupChallengeWin());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

// The label becomes a child of the popup, which keeps it alive; callers get a plain pointer for
// later text changes, or null when the font label can't be made.
LabelBMFont* PopupChallengeWin::addLabel(const std::string& text, Vec2 position, float fontScale) {
    RefPtr<LabelBMFont> label = LabelBMFont::create(text, "font_popup_text.fnt", 0, TextAlignment::Center);
    if (!label) {
        return nullptr;
    }
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setScale(Utils::getAdaptFontScale(fontScale));
    label->setPosition(position);
    addChild(label, 3);
    return label.get();
}

bool PopupChallengeWin::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_popup_challenge_win.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre();

    _background = addSprite("challenge_win_bg", c, 0);
    // Starts with the failed picture; setInfo swaps it once there are bombs to show.
    if (RefPtr<AnimSprite> bomb = AnimSprite::createWithSpriteFrameName("button_challenge_bomb_fail")) {
        bomb->setPosition(c + Vec2(0, 0.12f * w));
        bomb->setScale(artScale());
        addChild(bomb, 1);
        _bomb = bomb.get();
    }
    addSprite("challenge_award_bar", c, 2);
    addLabel("本次消除", c + Vec2(-0.2f * w, -0.13f * w), 0.9f);
    addLabel("历史最高", c + Vec2(-0.24f * w, -0.24f * w), 0.7f);
    _rowsLabel = addLabel(rowsText(0), c + Vec2(0.23f * w, -0.13f * w), 0.8f);
    _bestLabel = addLabel(rowsText(0), c + Vec2(0.23f * w, -0.24f * w), 0.6f);
    _bombsLabel = addLabel("0", c + Vec2(0.1f * w, 0.01f * w), 0.5f);

    createButton(KCommandHome, "button_challenge_home", c + Vec2(-0.28f * w, -0.38f * w), 3);
    createButton(KCommandShop, "button_challenge_shop", c + Vec2(0, -0.38f * w), 3);
    createButton(KCommandReplay, "button_challenge_replay", c + Vec2(0.28f * w, -0.38f * w), 3);

    attachToScene(kTag);
    return true;
}

// Can be called again at any time to refresh the texts. With 0 bombs the bomb picture is left as
// it is.
void PopupChallengeWin::setInfo(int rows, int bestRows, int bombs) {
    _rows = rows;
    _bestRows = bestRows;
    _bombs = bombs;
    if (_rowsLabel) {
        _rowsLabel->setString(rowsText(rows));
    }
    if (_bestLabel) {
        _bestLabel->setString(rowsText(bestRows));
    }
    if (_bombsLabel) {
        _bombsLabel->setString(std::to_string(bombs));
    }
    if (_bomb && bombs > 0) {
        // A missing frame is only logged, and the bomb keeps its current picture.
        if (SpriteFrame* frame =
                SpriteFrameCache::getInstance()->spriteFrameByName("button_challenge_bomb_win")) {
            _bomb->setDisplayFrame(frame);
        } else {
            ELOG_ERROR("Invalid spriteFrameName: %s", "button_challenge_bomb_win");
        }
    }
}

void PopupChallengeWin::show() {
    if (_dismissed) {
        return;
    }
    setVisible(true);
    // Starts one card height below the resting place. The content size is unscaled, so it is
    // multiplied by the art scale: 800 at 1.5 starts at -1200. Without a background the screen
    // height is used instead.
    const float h = _background ? _background->getContentSize().height * artScale() : screenHeight();
    // A slide left from an earlier show has to end before the position is reset, or both moves
    // would set it.
    stopAllActions();
    setPosition(getPositionX(), -h);
    runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(getPositionX(), 0))));
}
