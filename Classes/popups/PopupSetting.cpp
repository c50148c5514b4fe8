/*
 * Builds the settings board and keeps what it shows equal to what GameData holds. A click takes
 * one of three routes in clickItem(): close dismisses, volume steps and the reduce-motion switch
 * are stored by changeComfortSetting(), and music, sound effects and shoot mode go to the
 * listener, after which the stored value is read back and drawn. The update methods only draw, so
 * they can be run again at will. They skip buttons they cannot find, which is why init() calls
 * them after everything is built. Two tab sprites are shared by the two shoot-mode buttons and
 * change places with the mode.
 */
#include "popups/PopupSetting.h"

#include "app/AudioController.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <string>

using namespace engine;

RefPtr<PopupSetting> PopupSetting::create(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    RefPtr<PopupSetting> popup(new PopupSetting());
    if (!popup->init(scene, zOrder, listener)) {
        return nullptr;
    }
    return popup;
}

bool PopupSetting::init(Scene* scene, int zOrder, PopupEventDelegate* listener) {
    // The main menu's pictures are the largest in memory; the settings let them go while they are up
    // (sprites already showing keep their own).
    TextureCache::getInstance()->removeTextureForKey("map_main_bg.pvr.ccz");
    TextureCache::getInstance()->removeTextureForKey("map_main_elements.pvr.ccz");
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("map_main_bg.plist");
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("map_main_elements.plist");

    if (!initPopup(scene, zOrder, kTouchPriority, listener, {"map_setting_elements.plist"})) {
        return false;
    }
    const float w = screenWidth();
    const Vec2 c = screenCentre();

    // Held in members because updateShootModeUI() moves the tabs between buttons; while a tab has
    // no parent, this reference keeps it alive.
    _tabOn = Sprite::createWithSpriteFrameName("setting_shoot_type_on");
    _tabOff = Sprite::createWithSpriteFrameName("setting_shoot_type_off");
    for (Sprite* tab : {_tabOn.get(), _tabOff.get()}) {
        if (tab) {
            tab->setAnchorPoint(Vec2(0.5f, 0));
            // The tab will be a child of a scaled button, so the offset is divided by the scale to
            // come out as -0.18 w on screen. With w = 768 and a scale of 1.6, -138.24 / 1.6 =
            // -86.4 local units.
            tab->setPosition(Vec2(0, -0.18f * w / artScale()));
        }
    }

    // The board reaches further down than up, for the still screen's row: its top stays where it was.
    if (Sprite* board = addSprite("setting_bg", c, 0)) {
        // 310 / 570 is about 0.544: on a picture 570 high, 310 lie below the popup centre and 260
        // above it.
        board->setAnchorPoint(Vec2(0.5f, 310.f / 570.f));
    }

    // The heights 0.097 here and 0.228 for the next switch come back in the volumes table below;
    // to move a sound row, change both places.
    if (AnimButton* b =
            createButton(KCommandMusic, "setting_button_tick", c + Vec2(0.347f * w, 0.097f * w), 1)) {
        b->resizeHitRect(1.2f);
    }
    if (AnimButton* b =
            createButton(KCommandSfx, "setting_button_tick", c + Vec2(0.347f * w, 0.228f * w), 1)) {
        b->resizeHitRect(1.2f);
    }

    _pictureRelease = addSprite("setting_shoot_type_2_0", c + Vec2(-0.206f * w, -0.238f * w), 3);
    _pictureConfirm = addSprite("setting_shoot_type_1_0", c + Vec2(0.206f * w, -0.238f * w), 3);

    // A mode button holds a tab at its foot and stands under its mode's picture: a tap on either picks
    // the mode, so its hit area spans both.
    // Hit rectangles are in screen units: sizes take the art scale.
    const float k = artScale();
    const Size tab = _tabOn ? _tabOn->getContentSize() : Size();
    // A missing picture counts as size zero, which shrinks the hit area instead of stopping the
    // build.
    const Size picture = _pictureRelease ? _pictureRelease->getContentSize() : Size();
    const float hitW = std::max(tab.width, picture.width) * k;
    const float hitBottom = -0.18f * w;
    // The area reaches up to the higher of the tab's top and the picture's top. With w = 480, k =
    // 1, a tab 60 high and a picture 100 high, the bottom is -86.4, the tops are -26.4 and 50, so
    // the area runs from -86.4 to 50 and is 136.4 high.
    const float hitTop = std::max(hitBottom + tab.height * k, picture.height * k / 2);
    const struct {
        int id;
        float x;
    } modes[] = {{KCommandShootModeRelease, -0.206f}, {KCommandShootModeConfirm, 0.206f}};
    for (const auto& m : modes) {
        RefPtr<AnimButton> button = AnimButton::create();
        // These buttons have no content sprite, so createButton() does not fit: id, scale and hit
        // area are set by hand, and the tab comes later as a child.
        button->setId(m.id);
        button->setEnable(true);
        button->setPosition(c + Vec2(m.x * w, -0.238f * w));
        button->setScale(k);
        button->setHitRect(Rect(-hitW / 2, hitBottom, hitW, hitTop - hitBottom));
        addChild(button, 2);
        // The hit test and getButtonById() know only listed buttons, so without this the mode
        // could not be tapped or redrawn.
        appendButton(button);
    }

    createButton(KCommandClose, "ui_button_close", c + Vec2(0.406f * w, 0.438f * w), 4);

    // Each sound row: its volume between a step down and a step up, left of its switch.
    const struct {
        float y;
        int down, up;
        // Points at the member to fill, so that one loop can build both rows and still leave each
        // label where updateVolumeUI() finds it.
        LabelBMFont** label;
    } volumes[] = {{0.228f, KCommandSfxVolumeDown, KCommandSfxVolumeUp, &_sfxVolume},
                   {0.097f, KCommandMusicVolumeDown, KCommandMusicVolumeUp, &_musicVolume}};
    for (const auto& v : volumes) {
        createButton(v.down, "setting_button_minus", c + Vec2(0.0f, v.y * w), 1);
        createButton(v.up, "setting_button_plus", c + Vec2(0.215f * w, v.y * w), 1);
        // The text is a placeholder until showStoredSettings() writes the stored volume.
        RefPtr<LabelBMFont> label =
            LabelBMFont::create("100%", "font_medium_black.fnt", 0, TextAlignment::Center);
        if (label) {
            label->setAnchorPoint(Vec2(0.5f, 0.5f));
            label->setScale(Utils::getAdaptFontScale(0.9f));
            // 0.1075 is half of 0.215, which centres the number between the two step buttons.
            label->setPosition(c + Vec2(0.1075f * w, v.y * w));
            addChild(label, 1);
            *v.label = label.get();
        }
    }
    // Below the shoot modes, the still screen's switch.
    if (AnimButton* b =
            createButton(KCommandReduceMotion, "setting_button_tick", c + Vec2(0.347f * w, -0.51f * w), 1)) {
        b->resizeHitRect(1.2f);
    }

    // Has to follow all the building above: it looks up the buttons and labels, and it gives each
    // mode button its first tab.
    showStoredSettings();

    attachToScene(kTag);
    return true;
}

// Appears at once, without the base class's swell from half size.
void PopupSetting::show() {
    if (!_dismissed) {
        setVisible(true);
    }
}

// Only the look changes: a faint switch still takes clicks, which is how it gets turned on again.
void PopupSetting::updateToggleOpacity(int id, bool on) {
    if (AnimButton* button = getButtonById(id)) {
        button->getAnim()->setAlpha(on ? 1.0f : 0.2f);
    }
}

void PopupSetting::showStoredSettings() {
    const GameData* data = GameData::instance();
    updateToggleOpacity(KCommandMusic, data->getSettingMusic());
    updateToggleOpacity(KCommandSfx, data->getSettingSfx());
    updateToggleOpacity(KCommandReduceMotion, data->getSettingReduceMotion());
    updateVolumeUI();
    updateShootModeUI(data->getSettingShootMode());
}

void PopupSetting::updateVolumeUI() {
    const GameData* data = GameData::instance();
    const struct {
        int volume, down, up;
        LabelBMFont* label;
    } rows[] = {
        {data->getSettingSfxVolume(), KCommandSfxVolumeDown, KCommandSfxVolumeUp, _sfxVolume},
        {data->getSettingMusicVolume(), KCommandMusicVolumeDown, KCommandMusicVolumeUp, _musicVolume}};
    for (const auto& r : rows) {
        if (r.label) {
            r.label->setString(std::to_string(r.volume) + "%");
        }
        if (AnimButton* down = getButtonById(r.down)) {
            // A step with nowhere to go is dimmed: minus at 0 and, below, plus at 100. At 50 both
            // are fully lit.
            down->getAnim()->setAlpha(r.volume > 0 ? 1.0f : 0.3f);
        }
        if (AnimButton* up = getButtonById(r.up)) {
            up->getAnim()->setAlpha(r.volume < 100 ? 1.0f : 0.3f);
        }
    }
}

// True means the id was dealt with here, so clickItem() does not pass it on to the listener.
bool PopupSetting::changeComfortSetting(int id) {
    GameData* data = GameData::instance();
    switch (id) {
    case KCommandSfxVolumeDown:
    case KCommandSfxVolumeUp:
        // Each click moves ten points, from 40 to 50 or 30. No limit is applied here: at 100 the
        // setter is handed 110, and the row then shows whatever value is read back.
        data->setSettingSfxVolume(data->getSettingSfxVolume() + (id == KCommandSfxVolumeUp ? 10 : -10));
        break;
    case KCommandMusicVolumeDown:
    case KCommandMusicVolumeUp:
        data->setSettingMusicVolume(data->getSettingMusicVolume() + (id == KCommandMusicVolumeUp ? 10 : -10));
        break;
    case KCommandReduceMotion:
        data->setSettingReduceMotion(!data->getSettingReduceMotion());
        updateToggleOpacity(KCommandReduceMotion, data->getSettingReduceMotion());
        // Leaves early because no volume has changed, so neither the audio nor the rows need an
        // update.
        return true;
    default:
        return false;
    }
    // Heard at once: the music playing turns up or down, and the next effect plays at the new level.
    if (AudioController* audio = AudioController::instace()) {
        audio->applyVolumes();
    }
    updateVolumeUI();
    return true;
}

void PopupSetting::updateShootModeUI(int mode) {
    const float w = screenWidth();
    const Vec2 c = screenCentre();
    for (Sprite* tab : {_tabOn.get(), _tabOff.get()}) {
        if (tab && tab->getParent()) {
            // Both tabs come off before either is added, since a node can have only one parent.
            // Passing false skips the cleanup, as the tabs are used again right away.
            tab->removeFromParent(false);
        }
    }
    AnimButton* release = getButtonById(KCommandShootModeRelease);
    AnimButton* confirm = getButtonById(KCommandShootModeConfirm);
    // Mode 0 is release; any other value is drawn as confirm.
    const bool releaseMode = mode == 0;
    if (release && (releaseMode ? _tabOn : _tabOff)) {
        release->addChild(releaseMode ? _tabOn : _tabOff);
    }
    if (confirm && (releaseMode ? _tabOff : _tabOn)) {
        confirm->addChild(releaseMode ? _tabOff : _tabOn);
    }
    // The chosen mode's picture stands a little lower and fully lit; the other is faint.
    if (_pictureRelease) {
        // At w = 480 the chosen picture stands 114.24 below the centre and the other one 108, a
        // difference of 6.24.
        _pictureRelease->setPosition(c + Vec2(-0.206f * w, (releaseMode ? -0.238f : -0.225f) * w));
        _pictureRelease->setOpacity(releaseMode ? 255 : 50);
    }
    if (_pictureConfirm) {
        _pictureConfirm->setPosition(c + Vec2(0.206f * w, (releaseMode ? -0.225f : -0.238f) * w));
        _pictureConfirm->setOpacity(releaseMode ? 50 : 255);
    }
}

void PopupSetting::onPopupTouchBegan(Vec2 worldPoint) {
    _pressedIndex = buttonHitTest(worldPoint);
    if (_pressedIndex < 0) {
        return;
    }
    // getButtons() copies the list in its own order, so the hit index fits the copy too.
    const int id = getButtons()[static_cast<std::size_t>(_pressedIndex)]->getId();
    // The mode buttons get a click sound here in place of the press effect that touchItem() gives
    // the others.
    if (id == KCommandShootModeRelease || id == KCommandShootModeConfirm) {
        if (AudioController* audio = AudioController::instace()) {
            audio->playSfx("button_click");
        }
    } else {
        touchItem(id);
    }
}

void PopupSetting::clickItem(int id) {
    if (id == KCommandClose) {
        // Leaves at once, without the shrink of dismissWithEffect().
        dismiss();
        return;
    }
    if (changeComfortSetting(id)) {
        return;
    }
    if (_listener) {
        _listener->onPopupEventMenuCommand(this, id);
    }
    // The listener stores the settings (or refuses); show what was stored.
    const GameData* data = GameData::instance();
    // On a touch, onTouchEnded() holds a reference to the popup, so the members used here are
    // still valid if the listener has just removed it.
    switch (id) {
    case KCommandShootModeRelease:
    case KCommandShootModeConfirm:
        updateShootModeUI(data->getSettingShootMode());
        break;
    case KCommandMusic:
        updateToggleOpacity(KCommandMusic, data->getSettingMusic());
        break;
    case KCommandSfx:
        updateToggleOpacity(KCommandSfx, data->getSettingSfx());
        break;
    default:
        break;
    }
}
