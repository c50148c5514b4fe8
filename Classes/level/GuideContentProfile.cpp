// GuideContentProfile — parsing of one guide step line.
#include "level/GuideContentProfile.h"

#include <vector>

#include "app/Utils.h"

engine::RefPtr<GuideContentProfile> GuideContentProfile::create() {
    return engine::RefPtr<GuideContentProfile>(new GuideContentProfile());
}

namespace {
// Spaces first, then tabs, the way every guide text is cleaned.
std::string trimmed(std::string s) {
    Utils::stringByTrimmingWhiteSpace(s);
    return Utils::stringByTrimmingTab(s);
}
} // namespace

// Fields are told apart by position, so the text can't contain "|". "5|Aim here" sets the type and
// the text and leaves the rest alone.
void GuideContentProfile::parse(const std::string& line) {
    std::vector<std::string> fields = Utils::componentsSeparatedByString(line, "|");
    // Gives null for a field the line doesn't reach, which skips that field's block below.
    auto field = [&](size_t i) -> const std::string* { return i < fields.size() ? &fields[i] : nullptr; };
    if (auto* f = field(0)) {
        _type = Utils::readInt(*f);
    }
    if (auto* f = field(1)) {
        _infoText = trimmed(*f);
        Utils::processTextLineBreak(_infoText);
    }
    if (auto* f = field(2)) {
        _actionPos = Utils::parseVector(*f);
    }
    if (auto* f = field(3)) {
        _infoIconName = trimmed(*f);
        // Compared after trimming, so " NULL " also means no icon; otherwise the word itself would
        // be kept as an icon name.
        if (Utils::caseInsensitiveStringCompare(_infoIconName, "null")) {
            _infoIconName.clear();
        }
    }
    if (auto* f = field(4)) {
        _infoPosY = Utils::readFloat(*f);
    }
    if (auto* f = field(5)) {
        _actionId = Utils::readInt(*f);
    }
}
