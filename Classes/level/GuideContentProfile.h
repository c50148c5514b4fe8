// GuideContentProfile — one step of a guide: what to do, where it points and what it says.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class GuideContentProfile : public engine::Ref {
public:
    static engine::RefPtr<GuideContentProfile> create();
    // Reads "type|text|x,y|icon|panelY|actionId"; missing fields keep their defaults.
    void parse(const std::string& line);

    // 5: drag-and-release lesson with the animated hand; anything else: tap the marked spot.
    int getType() const { return _type; }
    engine::Vec2 getActionPos() const { return _actionPos; }
    // Line breaks already applied.
    const std::string& getInfoText() const { return _infoText; }
    // Empty when the step shows no icon.
    const std::string& getInfoIconName() const { return _infoIconName; }
    float getInfoPosY() const { return _infoPosY; }
    // The command sent when the step is done; 0 sends none.
    int getActionId() const { return _actionId; }

private:
    GuideContentProfile() = default;

    int _type = 0;
    engine::Vec2 _actionPos;
    std::string _infoText;
    std::string _infoIconName;
    float _infoPosY = 0;
    int _actionId = 0;
};
