// InputPolicy — one switch over the player's inputs, so every host plays the same game from its keys.
#include "app/InputPolicy.h"

#include "app/AudioController.h"

#include "engine/runtime/Director.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "game/GameScreen.h"
#include "game/LevelEnding.h"
#include "popups/PopupGuide.h"
#include "popups/PopupMessageBox.h"
#include "popups/PopupSetting.h"

void InputPolicy::apply(const PlayerInput& in) {
    engine::Director* d = engine::Director::getInstance();
    engine::TouchDispatcher* touches = d->getTouchDispatcher();
    GameScreen* game = GameScreen::instance();
    // In a level's play the keys aim and shoot; everywhere else (the open item fan too) they find their
    // way round the buttons.
    const bool playKeys = game && game->acceptsKeys() && !game->isItemPanelOpen();
    switch (in.kind) {
    case PlayerInput::Kind::TouchBegan:
        // A finger (or the mouse) is back in charge: the focus goes until the next key.
        _focus.hide();
        touches->touchBegan(in.id, in.point);
        break;
    case PlayerInput::Kind::TouchMoved:
        touches->touchMoved(in.id, in.point);
        break;
    case PlayerInput::Kind::TouchEnded:
        touches->touchEnded(in.id, in.point);
        break;
    case PlayerInput::Kind::TouchesCancelled:
        touches->cancelAll();
        break;
    case PlayerInput::Kind::Back:
        // An open item fan takes the back key to shut itself, handing the keys back to the cannon.
        if (game && game->keyCloseItems()) {
            _focus.show();
            break;
        }
        // A box waiting for its answer takes the back key as "no" (or as its one button): the game opens
        // no second box, so without this a question opened by the back key could never be left by it.
        if (PopupMessageBox::answerBackKey(d->getRunningScene())) {
            break;
        }
        // A desktop player expects Escape to close what is on top (settings, shop) and to step back out
        // of the level selection and the story; only what has no such button (a level: pause; the main
        // menu: the quit question) keeps the game's own back rule, which a phone's back key always gets.
        if (_focus.close()) {
            break;
        }
        d->getKeypadDispatcher()->dispatchBackClicked();
        break;
    case PlayerInput::Kind::Aim:
        _aim = in.value;
        _aimedScreen = game;
        if (game) {
            game->setKeyAim(in.value);
        }
        if (in.value != 0) {
            _focus.show();
        }
        break;
    case PlayerInput::Kind::Shoot:
        _focus.show();
        if (game) {
            game->keyShoot();
        }
        break;
    case PlayerInput::Kind::Swap:
        _focus.show();
        if (game) {
            game->keySwap();
        }
        break;
    case PlayerInput::Kind::Pause:
        _focus.show();
        if (game) {
            game->keyPause();
        }
        break;
    case PlayerInput::Kind::Press:
        // In a level's ending Enter, Space or A hurries it, as a tap does, and then does what it always did.
        if (game && game->getEnding()) {
            game->getEnding()->hurry();
        }
        if (playKeys) {
            _focus.show();
            game->keyShoot();
        } else if (game && game->acceptsKeys() && game->isItemPanelOpen() && !_focus.isShown()) {
            // A fan the mouse opened: the first press shows which item the next one would spend.
            _focus.show();
        } else {
            _focus.press();
        }
        break;
    case PlayerInput::Kind::Navigate:
        // In play Left and Right aim (their Aim input does that); Up and Down have nothing to do there.
        if (playKeys) {
            _focus.show();
        } else if (in.id >= 0 && in.id <= 3) {
            static constexpr KeyDirection kDirections[] = {KeyDirection::Left, KeyDirection::Right,
                                                           KeyDirection::Up, KeyDirection::Down};
            _focus.move(kDirections[in.id]);
        }
        break;
    case PlayerInput::Kind::Page:
        if (playKeys) {
            _focus.show();
        } else if (in.value != 0) {
            _focus.page(in.value < 0 ? -1 : 1);
        }
        break;
    case PlayerInput::Kind::Items:
        if (game) {
            game->keyItems();
        }
        // Shown after the fan opened, the focus lands on its items at once.
        _focus.show();
        break;
    case PlayerInput::Kind::FocusLost:
        if (game) {
            game->pauseOnFocusLoss();
        }
        break;
    case PlayerInput::Kind::Background:
        // Fingers down when the game went away lift without acting.
        touches->cancelAll();
        break;
    case PlayerInput::Kind::Foreground:
        break;
    case PlayerInput::Kind::Volume:
        if (AudioController* audio = AudioController::instace()) {
            in.value == 0 ? audio->toggleMute() : audio->stepVolumes(in.value > 0 ? 1 : -1);
        }
        // The settings, when they are open, show what the keys changed.
        if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
            if (auto* settings = dynamic_cast<PopupSetting*>(scene->getChildByTag(PopupSetting::kTag))) {
                settings->showStoredSettings();
            }
        }
        break;
    }
}

std::optional<PlayerInput> InputPolicy::heldAimForNewScreen() const {
    GameScreen* game = GameScreen::instance();
    if (!game || game == _aimedScreen || _aim == 0) {
        return std::nullopt;
    }
    PlayerInput in;
    in.kind = PlayerInput::Kind::Aim;
    in.value = _aim;
    return in;
}

void InputPolicy::afterStep() {
    if (_focus.isShown()) {
        _focus.update();
    }
    // A lesson on screen speaks of the keys when the player is on them.
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        if (auto* guide = dynamic_cast<PopupGuide*>(scene->getChildByTag(PopupGuide::kTag))) {
            guide->setKeysPlayer(_focus.isShown());
        }
    }
}

nlohmann::json InputPolicy::focusState() const {
    nlohmann::json j = {{"shown", _focus.isShown()}};
    if (std::optional<KeyFocusTarget> t = _focus.getFocused(); t && _focus.isShown()) {
        j["rect"] = {t->rect.origin.x, t->rect.origin.y, t->rect.size.width, t->rect.size.height};
        j["point"] = {t->point.x, t->point.y};
    }
    return j;
}
