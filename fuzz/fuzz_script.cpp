// fuzz_script — an automation script (--script) through the script reader, then played for a minute of
// simulated time against hooks that accept everything.
#include "FuzzSupport.h"

#include "host/automation/ScriptRunner.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    ScriptRunner runner;
    std::string error;
    if (!runner.parse(fuzzsupport::asText(data, size), error)) {
        if (error.empty()) {
            std::abort(); // a refused script must say which line
        }
        return 0;
    }
    int touchesHeld = 0;
    ScriptRunner::Hooks hooks;
    auto finite = [](engine::Vec2 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            std::abort(); // the game would be handed a touch nowhere
        }
    };
    hooks.touchDown = [&](int, engine::Vec2 p) {
        finite(p);
        ++touchesHeld;
    };
    hooks.touchMove = [&](int, engine::Vec2 p) { finite(p); };
    hooks.touchUp = [&](int, engine::Vec2 p) {
        finite(p);
        --touchesHeld;
    };
    hooks.back = [] {};
    hooks.screenshot = [](const std::string& path) { return !path.empty(); };
    hooks.dump = [](const std::string& path) { return path.size() % 2 == 0; };
    hooks.condition = [](const std::string& c) -> std::optional<bool> {
        if (c == "never") {
            return false;
        }
        if (c.rfind("screen=", 0) == 0) {
            return true;
        }
        return std::nullopt;
    };
    for (int frame = 0; frame <= 3600 && !runner.isFinished(); ++frame) {
        runner.step(frame / 60.0, hooks);
    }
    if (touchesHeld < 0 || touchesHeld > 1) {
        std::abort(); // a finger lifted that was never down, or two held at once
    }
    return 0;
}
