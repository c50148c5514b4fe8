// ScriptRunner — commands that take time (wait, tap, drag, until) span several steps; the rest are instant.
#include "ScriptRunner.h"

#include "engine/base/Log.h"
#include "engine/base/OutsideFile.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace {

// A tap holds the finger down for two steps, so the game sees a begin and an end on different frames.
constexpr double kTapHold = 2.0 / 60.0;

// Stops at the first word that is not a number. The entries of out from there on are not usable,
// so callers test the result before looking at any value.
bool readNumbers(std::istringstream& in, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        if (!(in >> out[i])) {
            return false;
        }
    }
    return true;
}

// Coordinates are floats in the game: a number beyond float's range would be a touch at infinity.
bool fitFloats(const double* v, int n) {
    for (int i = 0; i < n; ++i) {
        // The comparison is negated so that a NaN, which compares false with everything, is
        // refused as well; a plain > test would let it through.
        if (!(std::fabs(v[i]) <= std::numeric_limits<float>::max())) {
            return false;
        }
    }
    return true;
}

// Tests by extracting a word, so it uses up input and has to come last in each check. Trailing
// blanks pass, since >> skips them.
bool nothingLeft(std::istringstream& in) {
    std::string rest;
    return !(in >> rest);
}

} // namespace

// A file that cannot be read returns before parse, so the commands already loaded stay as they
// were.
bool ScriptRunner::load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!engine::readOutsideFile(path, kMaxBytes, text, why)) {
        error = "cannot read script " + path + ": " + why;
        return false;
    }
    return parse(text, error);
}

// Reads the whole script before any of it runs, so a mistake in the last line is reported before
// the first touch is sent. _pc and _finished are set only when every line was accepted; after
// false the runner is not ready to step.
bool ScriptRunner::parse(const std::string& text, std::string& error) {
    _commands.clear();
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        // getline removes only the \n. In a file with CRLF endings the \r would otherwise end up
        // in the error text, which quotes the line.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        std::istringstream in(raw);
        std::string word;
        // Blank lines and comment lines are skipped but already counted, so reported numbers match
        // the file. A # is a comment only at the start: "wait 1 # pause" is refused because words
        // are left over.
        if (!(in >> word) || word[0] == '#') {
            continue;
        }
        Command c{};
        c.line = lineNo;
        double v[5];
        bool ok = true;
        if (word == "wait") {
            c.kind = Command::Kind::Wait;
            ok = readNumbers(in, v, 1) && v[0] >= 0 && nothingLeft(in);
            c.seconds = v[0];
        } else if (word == "tap") {
            c.kind = Command::Kind::Tap;
            ok = readNumbers(in, v, 2) && fitFloats(v, 2) && nothingLeft(in);
            c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        } else if (word == "drag") {
            c.kind = Command::Kind::Drag;
            // Only the four coordinates must fit a float; the fifth number is the duration, which
            // stays a double.
            ok = readNumbers(in, v, 5) && fitFloats(v, 4) && v[4] >= 0 && nothingLeft(in);
            c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
            c.b = {static_cast<float>(v[2]), static_cast<float>(v[3])};
            c.seconds = v[4];
        } else if (word == "back") {
            c.kind = Command::Kind::Back;
            ok = nothingLeft(in);
        } else if (word == "quit") {
            c.kind = Command::Kind::Quit;
            ok = nothingLeft(in);
        } else if (word == "screenshot" || word == "dump") {
            c.kind = word == "dump" ? Command::Kind::Dump : Command::Kind::Screenshot;
            // The name is a single word, so a path with a space in it leaves a second word and the
            // line is refused.
            ok = static_cast<bool>(in >> c.text) && nothingLeft(in);
        } else if (word == "key" || word == "pad") {
            c.kind = word == "key" ? Command::Kind::Key : Command::Kind::Pad;
            ok = static_cast<bool>(in >> c.text);
            if (ok && c.kind == Command::Kind::Pad && (c.text == "connect" || c.text == "disconnect")) {
                // These have no release. A non-zero press makes runPress send one call and finish,
                // instead of holding and letting go.
                c.press = 1;
                ok = nothingLeft(in);
            } else if (ok && c.kind == Command::Kind::Pad && c.text == "axis") {
                std::string axis;
                c.press = 1;
                ok = static_cast<bool>(in >> axis) && readNumbers(in, v, 1) && v[0] >= -1 && v[0] <= 1 &&
                     nothingLeft(in);
                // The axis name is folded into the text and its position travels in seconds: "pad
                // axis foo -0.5" becomes text "axis foo" with seconds -0.5, which runPress hands
                // to the pad hook.
                c.text += " " + axis;
                c.seconds = v[0];
            } else if (ok) {
                std::string how;
                if (in >> how) {
                    ok = (how == "down" || how == "up") && nothingLeft(in);
                    // 1 sends only the down and 2 only the up, so a script can hold a key across
                    // other commands. Without either word runPress does the full press and
                    // release.
                    c.press = how == "down" ? 1 : 2;
                }
            }
        } else if (word == "click") {
            c.kind = Command::Kind::Click;
            ok = readNumbers(in, v, 2) && fitFloats(v, 2) && nothingLeft(in);
            c.a = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        } else if (word == "resize") {
            c.kind = Command::Kind::Resize;
            // The limits are tested before rounding, and both ends are allowed. Rounding gives
            // whole numbers, 799.6 becoming 800, so the cast back to int in step loses nothing.
            ok = readNumbers(in, v, 2) && v[0] >= 64 && v[1] >= 64 && v[0] <= 8192 && v[1] <= 8192 &&
                 nothingLeft(in);
            c.a = {static_cast<float>(std::lround(v[0])), static_cast<float>(std::lround(v[1]))};
        } else if (word == "fullscreen" || word == "minimize") {
            c.kind = word == "fullscreen" ? Command::Kind::Fullscreen : Command::Kind::Minimize;
            ok = nothingLeft(in);
        } else if (word == "until") {
            c.kind = Command::Kind::Until;
            // Only the shape of the line is checked here; whether the condition names are known
            // comes out when step asks the hook.
            ok = static_cast<bool>(in >> c.text) && readNumbers(in, v, 1) && v[0] >= 0 && nothingLeft(in);
            c.seconds = v[0];
        } else {
            ok = false;
        }
        if (!ok) {
            error = "script line " + std::to_string(lineNo) + " cannot be read: " + raw;
            return false;
        }
        _commands.push_back(c);
    }
    _pc = 0;
    _finished = _commands.empty();
    return true;
}

// Ends the run: _finished stops step's loop for good, and callers return at once without moving on
// to the next command.
void ScriptRunner::fail(const Command& c, const std::string& why) {
    _failure = "script line " + std::to_string(c.line) + ": " + why;
    ELOG_ERROR("%s", _failure.c_str());
    _exitCode = 1;
    _finished = true;
}

// Returns true once the command is complete. False means either still holding or failed; fail has
// set _finished in the second case.
bool ScriptRunner::runPress(const Command& c, double t, const Hooks& hooks) {
    auto send = [&](bool down) -> std::string {
        switch (c.kind) {
        case Command::Kind::Key:
            return hooks.key ? hooks.key(c.text, down) : "keys need the game's event path";
        case Command::Kind::Click:
            return hooks.click ? hooks.click(c.a, down) : "clicks need the game's event path";
        default:
            return hooks.pad ? hooks.pad(c.text, down, static_cast<float>(c.seconds))
                             : "a game controller needs the game's event path";
        }
    };
    std::string error;
    bool done = true;
    if (c.press != 0) {
        error = send(c.press == 1);
    } else if (!_touchHeld) {
        // A press holds for two steps, as a tap does, so the game sees the down and the up apart.
        error = send(true);
        // The same flag serves tap and drag, as only one command runs at a time. A refused down
        // leaves it false, so no up follows.
        _touchHeld = error.empty();
        // The small tolerance absorbs rounding in the clock. With steps of 1/60 s the down goes
        // out at t = 0, t = 1/60 still holds, and the up goes out at t = 2/60 even if the
        // subtraction lands a hair below it.
        done = false;
    } else if (t + 1e-9 >= kTapHold) {
        error = send(false);
        _touchHeld = false;
    } else {
        done = false;
    }
    if (!error.empty()) {
        _touchHeld = false;
        fail(c, error);
        return false;
    }
    return done;
}

// The touch, back, screenshot and dump hooks are called without a test and must be set; the others
// may be empty, and a command needing one then fails with a message.
void ScriptRunner::step(double now, const Hooks& hooks) {
    // Instant commands run back to back; a command that takes time returns until it is done.
    while (!_finished && _pc < _commands.size()) {
        const Command& c = _commands[_pc];
        if (!_started) {
            _started = true;
            _startedAt = now;
        }
        double t = now - _startedAt;
        bool done = true;
        switch (c.kind) {
        case Command::Kind::Wait:
            done = t + 1e-9 >= c.seconds;
            break;
        case Command::Kind::Tap:
            if (!_touchHeld) {
                hooks.touchDown(0, c.a);
                _touchHeld = true;
                done = false;
            } else if (t + 1e-9 >= kTapHold) {
                hooks.touchUp(0, c.a);
                _touchHeld = false;
            } else {
                done = false;
            }
            break;
        case Command::Kind::Drag:
            if (!_touchHeld) {
                hooks.touchDown(0, c.a);
                _touchHeld = true;
                done = false;
            } else {
                // A drag from x 100 to 300 over 0.5 s is at 200 when t = 0.25; a late step is
                // clamped to the end point. With zero seconds the finger goes down in one step and
                // moves and lifts in the next.
                double f = c.seconds > 0 ? std::min(1.0, t / c.seconds) : 1.0;
                engine::Vec2 p = c.a + (c.b - c.a) * static_cast<float>(f);
                hooks.touchMove(0, p);
                if (f >= 1.0) {
                    hooks.touchUp(0, c.b);
                    _touchHeld = false;
                } else {
                    done = false;
                }
            }
            break;
        case Command::Kind::Back:
            hooks.back();
            break;
        case Command::Kind::Screenshot:
            if (!hooks.screenshot(c.text)) {
                fail(c, "could not write screenshot " + c.text);
                return;
            }
            break;
        case Command::Kind::Dump:
            if (!hooks.dump(c.text)) {
                fail(c, "could not write dump " + c.text);
                return;
            }
            break;
        case Command::Kind::Until: {
            // A|B holds when either does; every part must be a condition the game knows.
            bool holds = false;
            // The <= lets a trailing bar produce an empty part, which is refused: "a|" gives "a",
            // then "" at from = 2. For "a|b" the last part sets from to 4, past the size of 3, and
            // the loop ends.
            for (std::size_t from = 0; from <= c.text.size();) {
                const std::size_t bar = std::min(c.text.find('|', from), c.text.size());
                const std::string part = c.text.substr(from, bar - from);
                const std::optional<bool> h =
                    hooks.condition && !part.empty() ? hooks.condition(part) : std::nullopt;
                if (!h) {
                    fail(c, "unknown condition '" + part + "'");
                    return;
                }
                // No early exit when a part holds, so a misspelt name later in the list is still
                // reported.
                holds = holds || *h;
                from = bar + 1;
            }
            if (!holds) {
                // The condition is tested before the time, so one that becomes true on the late
                // step still passes. With zero seconds it gets its first step and one more.
                if (t > c.seconds) {
                    fail(c, "until " + c.text + " timed out after " + std::to_string(c.seconds) + " s");
                    return;
                }
                done = false;
            }
            break;
        }
        case Command::Kind::Quit:
            // Commands after this one never run, and the exit code stays as it was.
            _finished = true;
            return;
        case Command::Kind::Key:
        case Command::Kind::Click:
        case Command::Kind::Pad:
            done = runPress(c, t, hooks);
            if (_finished) {
                return;
            }
            break;
        case Command::Kind::Resize:
        case Command::Kind::Fullscreen:
        case Command::Kind::Minimize: {
            std::string error;
            if (c.kind == Command::Kind::Resize) {
                error = hooks.resize ? hooks.resize(static_cast<int>(c.a.x), static_cast<int>(c.a.y))
                                     : "resizing needs a window";
            } else if (c.kind == Command::Kind::Fullscreen) {
                error = hooks.fullscreen ? hooks.fullscreen() : "full screen needs a window";
            } else {
                error = hooks.minimize ? hooks.minimize() : "minimising needs a window";
            }
            if (!error.empty()) {
                fail(c, error);
                return;
            }
            break;
        }
        }
        // _pc and _started are kept, so the next step resumes this command with t still measured
        // from its first step.
        if (!done) {
            return;
        }
        // The next command takes its own start time in this same call, so whatever follows a wait
        // begins in the step in which the wait ends.
        _started = false;
        ++_pc;
    }
    // Finishes in the same step as the last command, without needing another call.
    if (_pc >= _commands.size()) {
        _finished = true;
    }
}
