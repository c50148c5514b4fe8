// GameRun — runs the real game executable headless (no usage reports, its own data folder) and keeps what it
// printed, what it logged and how it ended.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct GameRun {
    int status = -1; // the exit status; -1 when the game could not be run or did not exit
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The start of a command that runs the rest under a virtual X display with one screen of `screen` (e.g.
// "1024x900x24"). Tests run side by side, and xvfb-run's search for a free display from the same number
// lets two of them pick the same one; each test process starts its search at a number of its own.
inline std::string xvfbRun(const std::string& screen) {
    const int from = 100 + static_cast<int>(getpid() % 2000) * 4;
    return "xvfb-run -a -n " + std::to_string(from) + " -s \"-screen 0 " + screen + "\" ";
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    return lines;
}

// Runs a shell command line, its standard error going to `errPath`.
inline GameRun runCommand(const std::string& commandLine, const std::string& errPath) {
    GameRun r;
    const std::string cmd = commandLine + " 2>\"" + errPath + "\"";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) {
        return r;
    }
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe)) {
        r.out += buf.data();
    }
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = readFile(errPath);
    return r;
}

// Runs FIZZLARK_EXE with `args` in `dir` (data in dir/data, the log in dir/stderr.txt).
inline GameRun runGame(const std::string& dir, const std::string& args) {
    const char* exe = std::getenv("FIZZLARK_EXE");
    if (!exe) {
        return GameRun{};
    }
    return runCommand(std::string("\"") + exe + "\" --headless --report-url \"\" --data-dir \"" + dir +
                          "/data\" " + args,
                      dir + "/stderr.txt");
}

// A run that found every picture and sound it asked for, with nothing for the sanitizers to report.
inline void expectCleanRun(const GameRun& r) {
    EXPECT_EQ(r.err.find("Invalid spriteFrameName"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
}
