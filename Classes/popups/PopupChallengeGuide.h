// PopupChallengeGuide — the one-page explanation of the daily challenge, closed by its start button.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

class AnimText;
class GuideProfile;

class PopupChallengeGuide : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::ChallengeGuide);
    static constexpr int kTouchPriority = -115;
    static constexpr int kStartButtonId = 20;

    static engine::RefPtr<PopupChallengeGuide> create(engine::Scene* scene, int zOrder,
                                                      PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // Its first two steps give the title line and the explanation.
    void setGuideProfile(GuideProfile* profile);
    GuideProfile* getGuideProfile() const { return _profile.get(); }
    // Rises from below the screen and fills in the texts.
    void show() override;
    // The first label takes step 0's text and the second step 1's (empty when a step is missing).
    void gotoPage();
    // The start button closes the popup; other ids do nothing.
    void clickItem(int id) override;

    AnimText* getTitleLabel() const { return _title; }
    AnimText* getTextLabel() const { return _text; }

    PopupChallengeGuide() = default;

private:
    engine::RefPtr<GuideProfile> _profile;
    AnimText* _title = nullptr;
    AnimText* _text = nullptr;
};
