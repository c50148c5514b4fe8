// PopupSetting — the settings popup: music and sound toggles with their volumes, the choice of shoot mode,
// and the screen kept still for those who need it.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

namespace engine {
class LabelBMFont;
}

class PopupSetting : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::Setting);
    static constexpr int kTouchPriority = -10;
    enum {
        KCommandClose = 1,
        KCommandMusic = idOf(GameCommand::ToggleMusic),
        KCommandSfx = idOf(GameCommand::ToggleSfx),
        // Shoot on release (mode 0), and aim then confirm (mode 1).
        KCommandShootModeRelease = idOf(GameCommand::ShootOnRelease),
        KCommandShootModeConfirm = idOf(GameCommand::ShootOnConfirm),
        // The popup's own settings, the same on every screen, so it stores them itself.
        KCommandSfxVolumeDown = 105,
        KCommandSfxVolumeUp = 106,
        KCommandMusicVolumeDown = 107,
        KCommandMusicVolumeUp = 108,
        KCommandReduceMotion = 109,
    };

    static engine::RefPtr<PopupSetting> create(engine::Scene* scene, int zOrder,
                                               PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // Only makes it visible.
    void show() override;
    // Close dismisses; every other id goes to the listener, which stores the setting, and the popup
    // then shows what the store holds.
    void clickItem(int id) override;
    // Puts the "on" tab on the button of `mode` and lights that mode's picture.
    void updateShootModeUI(int mode);
    // Shows every setting as the store holds it (after a change made outside the popup: the volume keys).
    void showStoredSettings();

    engine::Sprite* getOnTab() const { return _tabOn.get(); }
    engine::Sprite* getOffTab() const { return _tabOff.get(); }
    engine::Sprite* getReleasePicture() const { return _pictureRelease; }
    engine::Sprite* getConfirmPicture() const { return _pictureConfirm; }
    engine::LabelBMFont* getMusicVolumeLabel() const { return _musicVolume; }
    engine::LabelBMFont* getSfxVolumeLabel() const { return _sfxVolume; }

    PopupSetting() = default;

protected:
    int getKeyCloseButtonId() const override { return KCommandClose; }
    // The shoot-mode buttons only click; the others swell too.
    void onPopupTouchBegan(engine::Vec2 worldPoint) override;

private:
    void updateToggleOpacity(int id, bool on);
    // The volume rows: the value shown, and a step button faint where it can go no further.
    void updateVolumeUI();
    // Handles the popup's own settings; false for any other id.
    bool changeComfortSetting(int id);

    engine::RefPtr<engine::Sprite> _tabOn;
    engine::RefPtr<engine::Sprite> _tabOff;
    engine::Sprite* _pictureRelease = nullptr;
    engine::Sprite* _pictureConfirm = nullptr;
    engine::LabelBMFont* _musicVolume = nullptr;
    engine::LabelBMFont* _sfxVolume = nullptr;
};
