// The real executable, headless, driven by automation scripts: outcomes, pictures, dumps and bad input.
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

// Runs fizzlark headless with the script text; the data folder is private to the test.
RunResult runScript(const std::string& name, const std::string& script, const std::string& extra = "") {
    std::string dir = testsupport::makeTempDir(name);
    std::ofstream(dir + "/script.txt") << script;
    const char* exe = std::getenv("FIZZLARK_EXE");
    std::string cmd = std::string(exe ? exe : "./fizzlark") + " --headless --report-url '' --data-dir " +
                      dir + "/data --script " + dir + "/script.txt " + extra + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        r.output.append(buf, n);
    }
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace

TEST(DesktopScript, RunsToTheEndAndWritesPicturesAndDumps) {
    std::string dir = testsupport::makeTempDir("script-ok-out");
    RunResult r =
        runScript("script-ok", "# a comment\nwait 0.5\ntap 240 400\ndrag 100 100 300 300 0.25\nback\n"
                               "screenshot " +
                                   dir + "/shot.png\ndump " + dir + "/state.json\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/shot.png"));
    std::ifstream in(dir + "/state.json");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    // The script's own steps took at least the waited time.
    EXPECT_GE(j["time"].get<double>(), 0.75);
}

TEST(DesktopScript, BadLinesAndTimeoutsFailWithTheLineNamed) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.1\nfly 1 2\n", "script line 2"},
        {"tap 10\n", "script line 1"},
        // A coordinate beyond float's range would be a touch at infinity.
        {"wait 0.1\ndrag 0 0 1e39 10 0.5\n", "script line 2"},
        {"wait 0.1\nuntil no-such-condition 0.5\n", "script line 2"},
        // Either of two conditions: every part must be known, and neither holding times out.
        {"until screen=menu|no-such-condition 0.5\n", "unknown condition 'no-such-condition'"},
        {"until screen=menu| 0.5\n", "unknown condition ''"},
        {"until popup=100|popup=101 0.2\n", "until popup=100|popup=101 timed out"},
        // The player's devices: lines that cannot be read, and ones a headless run cannot do.
        {"key\n", "script line 1"},
        {"key Space sideways\n", "script line 1"},
        {"pad axis leftx 1.5\n", "script line 1"},
        {"resize 20 900\n", "script line 1"},
        {"click 10\n", "script line 1"},
        {"wait 0.1\nkey NoSuchKey\n", "unknown key 'NoSuchKey'"},
        {"pad a\n", "no game controller is connected"},
        {"wait 0.1\nresize 600 600\n", "resize needs a window"},
        {"fullscreen\n", "fullscreen needs a window"},
    };
    int i = 0;
    for (const Case& c : cases) {
        RunResult r = runScript("script-bad-" + std::to_string(i++), c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(DesktopScript, BadOptionsAreRefused) {
    const char* exe = std::getenv("FIZZLARK_EXE");
    std::string base = std::string(exe ? exe : "./fizzlark");
    EXPECT_EQ(WEXITSTATUS(std::system((base + " --size 12 >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((base + " --bogus >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((base + " --help >/dev/null 2>&1").c_str())), 0);
}
