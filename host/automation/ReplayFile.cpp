// ReplayFile — the replay's lines, written and read strictly: a replay either reads whole or says where not.
#include "ReplayFile.h"

#include "app/PlayerInput.h"
#include "engine/base/OutsideFile.h"

#include <algorithm>
#include <cstdio>

#ifndef FIZZLARK_BUILD_COMMIT
#define FIZZLARK_BUILD_COMMIT ""
#endif

namespace {

constexpr const char* kMagic = "fizzlark-replay";

// Every kind of input a replay may hold: the player's, and the bot's aims and commands.
bool knownKind(const std::string& k) {
    return k == "aimAt" || k == "command" ||
           std::any_of(std::begin(kPlayerInputNames), std::end(kPlayerInputNames),
                       [&k](const auto& named) { return k == named.second; });
}

// The numbers of a line, read strictly: a replay that does not hold what it should is not guessed at.
bool whole(const nlohmann::json& j, const char* name, long& out) {
    if (!j.contains(name) || !j[name].is_number_integer()) {
        return false;
    }
    out = j[name].get<long>();
    return true;
}

bool decimal(const nlohmann::json& j, const char* name, float& out) {
    if (!j.contains(name)) {
        return true; // absent: 0
    }
    if (!j[name].is_number()) {
        return false;
    }
    out = j[name].get<float>();
    return true;
}

bool text(const nlohmann::json& j, const char* name, std::string& out) {
    if (!j.contains(name) || !j[name].is_string()) {
        return false;
    }
    out = j[name].get<std::string>();
    return true;
}

} // namespace

std::string replayHash(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string ReplayFile::buildVersion() {
    std::string v =
        "Fizzlark " FIZZLARK_VERSION_NAME " (version code " + std::to_string(FIZZLARK_VERSION_CODE);
    if (*FIZZLARK_BUILD_COMMIT) {
        v += ", commit " FIZZLARK_BUILD_COMMIT;
    }
    return v + ")";
}

std::string ReplayFile::headerLine(const ReplayHeader& h) {
    nlohmann::ordered_json j = {{"replay", kMagic},
                                {"formatVersion", kFormatVersion},
                                {"build", h.build},
                                {"level", h.level},
                                {"levelFile", h.levelFile},
                                {"levelHash", h.levelHash},
                                {"seed", h.seed},
                                {"size", {h.width, h.height}},
                                {"hashEvery", h.hashEvery},
                                {"calendar", {h.day, h.year}},
                                {"bot", h.bot},
                                {"save", h.save}};
    return j.dump() + "\n";
}

std::string ReplayFile::eventLine(const ReplayEvent& e) {
    nlohmann::ordered_json j = {{"step", e.step}, {"input", e.kind}};
    if (e.kind.starts_with("touch") && e.kind != "touchesCancelled") {
        j["id"] = e.id;
    }
    if (e.kind.starts_with("touch") || e.kind == "aimAt") {
        // Floats go out as doubles, which print exactly enough to come back as the same float.
        j["x"] = static_cast<double>(e.x);
        j["y"] = static_cast<double>(e.y);
    }
    if (e.kind == "aim") {
        j["value"] = static_cast<double>(e.value);
    }
    if (e.kind == "command") {
        j["command"] = e.command;
    }
    // What else an input carries says which way it went (a direction's id, a page's or a volume key's
    // value): kept whenever it is not the 0 a reader takes for a missing one, or every Up would come back
    // as Left.
    if (e.id != 0 && !j.contains("id")) {
        j["id"] = e.id;
    }
    if (e.value != 0 && !j.contains("value")) {
        j["value"] = static_cast<double>(e.value);
    }
    return j.dump() + "\n";
}

std::string ReplayFile::hashLine(long step, const std::string& hash) {
    return nlohmann::ordered_json({{"step", step}, {"hash", hash}}).dump() + "\n";
}

std::string ReplayFile::endLine(long step, const ReplayResult& r, const std::string& hash) {
    nlohmann::ordered_json j = {{"step", step},
                                {"end",
                                 {{"result", r.result},
                                  {"score", r.score},
                                  {"stars", r.stars},
                                  {"shots", r.shots},
                                  {"grid", r.gridHash}}},
                                {"hash", hash}};
    return j.dump() + "\n";
}

bool ReplayFile::read(const std::string& content, std::string& error) {
    // Every value is checked for its kind before it is read; an exception of the JSON library is a check
    // missed, and still only refuses the file.
    try {
        return readLines(content, error);
    } catch (const nlohmann::json::exception& e) {
        *this = ReplayFile();
        error = std::string("it holds JSON this game does not read (") + e.what() + ")";
        return false;
    }
}

bool ReplayFile::readLines(const std::string& content, std::string& error) {
    *this = ReplayFile();
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < content.size()) {
        std::size_t nl = content.find('\n', at);
        lines.push_back(content.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? content.size() : nl + 1;
    }
    if (lines.empty()) {
        error = "it is empty";
        return false;
    }
    // Nothing the game writes nests deeper than the progress in the first line; deeper is no replay, and
    // is refused before the parser or the printer walks it.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (engine::jsonNestingDepth(lines[n]) > kMaxLineDepth) {
            error = "line " + std::to_string(n + 1) + " nests deeper than a replay does";
            return false;
        }
    }
    const nlohmann::json head = nlohmann::json::parse(lines[0], nullptr, false);
    if (!head.is_object() || !head.contains("replay") || head["replay"] != kMagic) {
        error = "it is not a Fizzlark replay";
        return false;
    }
    long version = 0;
    if (!whole(head, "formatVersion", version) || version != kFormatVersion) {
        error = "it is of replay format " +
                (head.contains("formatVersion") ? head["formatVersion"].dump() : "?") +
                "; this game reads format " + std::to_string(kFormatVersion);
        return false;
    }
    ReplayHeader& h = _header;
    long every = 0, width = 0, height = 0, day = 0, year = 0;
    const bool sized = head.contains("size") && head["size"].is_array() && head["size"].size() == 2 &&
                       head["size"][0].is_number_integer() && head["size"][1].is_number_integer();
    const bool dated = head.contains("calendar") && head["calendar"].is_array() &&
                       head["calendar"].size() == 2 && head["calendar"][0].is_number_integer() &&
                       head["calendar"][1].is_number_integer();
    if (sized) {
        width = head["size"][0].get<long>();
        height = head["size"][1].get<long>();
    }
    if (dated) {
        day = head["calendar"][0].get<long>();
        year = head["calendar"][1].get<long>();
    }
    if (!text(head, "build", h.build) || !text(head, "level", h.level) ||
        !text(head, "levelFile", h.levelFile) || !text(head, "levelHash", h.levelHash) ||
        !whole(head, "seed", h.seed) || !whole(head, "hashEvery", every) || !text(head, "bot", h.bot) ||
        !sized || !dated || every < 1 || width < 64 || height < 64 || width > 8192 || height > 8192 ||
        !head.contains("save") || !(head["save"].is_object() || head["save"].is_null())) {
        error = "its first line does not say how the game started";
        return false;
    }
    h.hashEvery = static_cast<int>(every);
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);
    h.day = static_cast<int>(day);
    h.year = static_cast<int>(year);
    h.save = nlohmann::ordered_json::parse(head["save"].dump());

    long background = -1; // the step the game went to the background at, while it is there
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string where = "line " + std::to_string(n + 1);
        const nlohmann::json j = nlohmann::json::parse(lines[n], nullptr, false);
        if (j.is_discarded()) {
            if (n + 1 == lines.size() && !content.ends_with("\n")) {
                break; // the last line was being written when the recording stopped
            }
            error = where + " is damaged";
            return false;
        }
        if (_end) {
            error = where + " comes after the result";
            return false;
        }
        long step = 0;
        if (!j.is_object() || !whole(j, "step", step) || step < _lastStep) {
            error = where + " has no step, or one before the line above";
            return false;
        }
        if (step > kMaxSteps) {
            error = where + " is at step " + std::to_string(step) + ", past any game (" +
                    std::to_string(kMaxSteps) + " steps)";
            return false;
        }
        // A game in the background takes no steps: waiting there longer than a few seconds of steps is a
        // replay that would stand still, and proves nothing.
        if (background >= 0 && step - background > kMaxBackgroundSteps) {
            error = where + " comes " + std::to_string(step - background) +
                    " steps after the game went to the background with no return to the foreground";
            return false;
        }
        _lastStep = step;
        if (j.contains("input")) {
            ReplayEvent e;
            e.step = step;
            long id = 0, command = 0;
            if (!text(j, "input", e.kind) || !knownKind(e.kind) || !decimal(j, "x", e.x) ||
                !decimal(j, "y", e.y) || !decimal(j, "value", e.value) ||
                (j.contains("id") && !whole(j, "id", id)) ||
                (j.contains("command") && !whole(j, "command", command))) {
                error = where + " holds an input this game does not know";
                return false;
            }
            e.id = static_cast<int>(id);
            e.command = static_cast<int>(command);
            if (e.kind == "background" && background < 0) {
                background = step;
            } else if (e.kind == "foreground") {
                background = -1;
            }
            _events.push_back(e);
        } else if (j.contains("end")) {
            const nlohmann::json& r = j["end"];
            ReplayResult result;
            long score = 0, stars = 0, shots = 0;
            if (!r.is_object() || !text(r, "result", result.result) || !whole(r, "score", score) ||
                !whole(r, "stars", stars) || !whole(r, "shots", shots) || !text(r, "grid", result.gridHash) ||
                !text(j, "hash", _endHash)) {
                error = where + " holds a result this game cannot read";
                return false;
            }
            result.score = static_cast<int>(score);
            result.stars = static_cast<int>(stars);
            result.shots = static_cast<int>(shots);
            _end = result;
        } else {
            std::string hash;
            if (!text(j, "hash", hash)) {
                error = where + " is neither an input, a state hash nor the result";
                return false;
            }
            _hashes.emplace_back(step, hash);
        }
    }
    if (background >= 0) {
        error = "it ends with the game in the background (from step " + std::to_string(background) +
                "), where no step is ever taken";
        return false;
    }
    return true;
}
