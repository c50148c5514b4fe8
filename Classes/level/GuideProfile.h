// GuideProfile — one guide of a level: the event that shows it and its steps.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "level/GuideContentProfile.h"

class GuideProfile : public engine::Ref {
public:
    // A guide never holds more steps than this, whatever its file says.
    static constexpr int kMaxContentLines = 64;

    static engine::RefPtr<GuideProfile> create();
    // Parses the section opened by the "GuideID=" line at index start; returns the lines used,
    // counting that line and the step lines.
    int parse(const std::vector<std::string>& lines, int start);

    int getGuideId() const { return _guideId; }
    // The event that shows the guide.
    int getConditionType() const { return _conditionType; }
    // The event parameter that must match; 0 matches any, -1 (no key given) only an event raised with -1.
    int getConditionParam() const { return _conditionParam; }
    // Above 0: play pauses while the guide shows.
    int getResumeAction() const { return _resumeAction; }
    const std::vector<engine::RefPtr<GuideContentProfile>>& getAllContent() const { return _allContent; }
    // Step i, or none past the end.
    GuideContentProfile* getContent(int i) const;
    int getContentCount() const { return static_cast<int>(_allContent.size()); }
    // Marks it shown; a shown guide is never found again.
    void trigger() { _triggered = true; }
    bool isTriggered() const { return _triggered; }
    // Whether an event (type, param) asks for this guide.
    bool matches(int conditionType, int conditionParam) const;

private:
    GuideProfile() = default;

    int _guideId = 0;
    int _conditionType = 0;
    int _conditionParam = -1;
    int _resumeAction = 0;
    std::vector<engine::RefPtr<GuideContentProfile>> _allContent;
    bool _triggered = false;
};
