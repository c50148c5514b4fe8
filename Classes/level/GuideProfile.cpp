// GuideProfile — parsing of a guide section and event matching.
#include "level/GuideProfile.h"

#include <algorithm>

#include "app/Utils.h"
#include "engine/base/Log.h"
#include "level/LevelDiagnostics.h"

engine::RefPtr<GuideProfile> GuideProfile::create() {
    return engine::RefPtr<GuideProfile>(new GuideProfile());
}

GuideContentProfile* GuideProfile::getContent(int i) const {
    if (i < 0 || i >= static_cast<int>(_allContent.size())) {
        return nullptr;
    }
    return _allContent[i].get();
}

bool GuideProfile::matches(int conditionType, int conditionParam) const {
    return !_triggered && _conditionType == conditionType &&
           (_conditionParam == 0 || _conditionParam == conditionParam);
}

int GuideProfile::parse(const std::vector<std::string>& lines, int start) {
    const int total = static_cast<int>(lines.size());
    int k = 0;
    while (start + k < total) {
        LevelDiagnostics::setLine(start + k + 1);
        std::string line = lines[start + k];
        ++k;
        if (!Utils::prepareLine(line)) {
            continue;
        }
        // "GuideCondition=" can't match a "GuideConditionParam=" line: the "=" is part of the key.
        if (Utils::hasPrefix(line, "GuideID=")) {
            _guideId = Utils::readInt(line.substr(8));
        } else if (Utils::hasPrefix(line, "GuideCondition=")) {
            _conditionType = Utils::readInt(line.substr(15));
        } else if (Utils::hasPrefix(line, "GuideConditionParam=")) {
            _conditionParam = Utils::readInt(line.substr(20));
        } else if (Utils::hasPrefix(line, "GuideResumeAction=")) {
            _resumeAction = Utils::readInt(line.substr(18));
        } else if (Utils::hasPrefix(line, "GuideContent=")) {
            int wanted = std::max(0, Utils::readInt(line.substr(13)));
            // Steps past the end of the file can't be read; steps past the cap are walked over unread,
            // so they are not mistaken for level lines.
            int available = std::min(wanted, total - (start + k));
            int kept = std::min(available, kMaxContentLines);
            if (kept < wanted) {
                ELOG_WARN("guide %d asks for %d steps; %d read", _guideId, wanted, kept);
            }
            // The step lines are taken as they come: a comment or blank line there is a step too.
            for (int j = 0; j < kept; ++j) {
                engine::RefPtr<GuideContentProfile> step = GuideContentProfile::create();
                step->parse(lines[start + k + j]);
                _allContent.push_back(step);
            }
            return k + available;
        }
    }
    return k;
}
