// fuzz_text_utils — the text rules every reader of level files and stored strings stands on: splitting,
// trimming, prefix and case tests, replacing, and the lenient number readers.
//
// Input: a text, then optionally a NUL and a separator, then optionally a NUL and a replacement.
#include "FuzzSupport.h"

#include "app/Utils.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i ? sep : "") + parts[i];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    const std::vector<std::string> fields =
        Utils::componentsSeparatedByString(fuzzsupport::asText(data, size), std::string(1, '\0'));
    const std::string text = fields[0];
    const std::string sep = fields.size() > 1 ? fields[1] : "|";
    const std::string replacement = fields.size() > 2 ? fields[2] : "$$";

    // Splitting loses nothing: the parts joined again are the text.
    check(join(Utils::componentsSeparatedByString(text, sep), sep.empty() ? "" : sep) == text);
    std::vector<std::string> lines = Utils::splitLines(text);
    check(join(lines, "\n") ==
          (!text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text));
    for (const std::string& word : Utils::componentsSeparatedBySpace(text)) {
        check(!word.empty());
        for (char c : word) {
            check(!std::isspace(static_cast<unsigned char>(c)));
        }
    }

    std::string trimmed = text;
    Utils::stringByTrimmingWhiteSpace(trimmed);
    check(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    std::string tabless = Utils::stringByTrimmingTab(trimmed);
    check(tabless.size() <= trimmed.size());
    for (std::string line : lines) {
        if (Utils::prepareLine(line)) {
            check(!line.empty());
        }
    }
    check(Utils::hasPrefix(text, text.substr(0, text.size() / 2)));
    check(Utils::caseInsensitiveStringCompare(text, text));
    (void)Utils::caseInsensitiveStringCompare(text, sep);

    std::string replaced = text;
    Utils::stringByReplacingOccurrencesOfString(replaced, sep, replacement);
    if (!sep.empty() && replacement.find(sep) == std::string::npos) {
        check(replaced.find(sep) == std::string::npos || sep.size() > 1);
    }
    std::string broken = text;
    Utils::processTextLineBreak(broken);

    const int n = Utils::readInt(text);
    check(Utils::readInt(Utils::int2str(n)) == n);
    check(std::isfinite(Utils::readFloat(text)));
    const engine::Vec2 v = Utils::parseVector(text);
    check(std::isfinite(v.x) && std::isfinite(v.y));
    return 0;
}
