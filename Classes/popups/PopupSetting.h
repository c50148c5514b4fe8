// PopupSetting — the settings popup: music and sound toggles and the choice of shoot mode.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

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

    engine::Sprite* getOnTab() const { return _tabOn.get(); }
    engine::Sprite* getOffTab() const { return _tabOff.get(); }
    engine::Sprite* getReleasePicture() const { return _pictureRelease; }
    engine::Sprite* getConfirmPicture() const { return _pictureConfirm; }

    PopupSetting() = default;

protected:
    int getKeyCloseButtonId() const override { return KCommandClose; }
    // The shoot-mode buttons only click; the others swell too.
    void onPopupTouchBegan(engine::Vec2 worldPoint) override;

private:
    void updateToggleOpacity(int id, bool on);

    engine::RefPtr<engine::Sprite> _tabOn;
    engine::RefPtr<engine::Sprite> _tabOff;
    engine::Sprite* _pictureRelease = nullptr;
    engine::Sprite* _pictureConfirm = nullptr;
};
