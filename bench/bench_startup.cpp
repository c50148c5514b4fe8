// Start-up of the real executable, as a player or a script meets it: a headless run from exec to its
// exit after the first step, and a window from exec to its first frame on screen (needs a display; under
// a virtual one: `Xvfb :63 & DISPLAY=:63 build/bench/bench_startup`). Each iteration is one fresh process
// with a fresh data folder, timed by the wall clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A private folder for one run's player data and script.
fs::path freshFolder() {
    char pattern[] = "/tmp/fizzlark-startup-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? fs::path(dir) : fs::path();
}

// Starts the game with the arguments; its stderr goes to `errFd` (or nowhere when -1). 0 on failure.
pid_t spawnGame(const std::vector<std::string>& args, int errFd) {
    std::vector<char*> argv;
    std::string exe = FIZZLARK_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// exec to exit of `fizzlark --headless` whose script quits at the first step: what every scripted or bot
// run pays before it plays. Arg 0 starts on the first screen, 1 straight in level 4-10 (as bot runs do).
void BM_HeadlessStartup(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        fs::path dir = freshFolder();
        std::ofstream(dir / "quit.txt") << "quit\n";
        const auto start = Clock::now();
        std::vector<std::string> args = {"--headless",
                                         "--data-dir",
                                         dir.string(),
                                         "--report-url",
                                         "",
                                         "--script",
                                         (dir / "quit.txt").string()};
        if (state.range(0) == 1) {
            args.insert(args.end(), {"--level", "4-10"});
        }
        pid_t pid = spawnGame(args, -1);
        int status = 0;
        if (pid == 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the headless run failed");
            fs::remove_all(dir);
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_HeadlessStartup)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// exec to the first frame presented in a 720 x 1280 window (the splash on white), read from the log line
// the renderer writes then; the window is closed right after.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run it under Xvfb with DISPLAY set)");
        return;
    }
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        fs::path dir = freshFolder();
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const auto start = Clock::now();
        pid_t pid =
            spawnGame({"--size", "720x1280", "--data-dir", dir.string(), "--report-url", ""}, pipeFds[1]);
        close(pipeFds[1]);
        std::string seen;
        bool shown = false;
        char buf[4096];
        for (ssize_t n; pid != 0 && !shown && (n = read(pipeFds[0], buf, sizeof buf)) > 0;) {
            seen.append(buf, static_cast<std::size_t>(n));
            shown = seen.find("first frame on screen") != std::string::npos;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (pid != 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        close(pipeFds[0]);
        fs::remove_all(dir);
        if (!shown) {
            state.SkipWithError("the window never showed a frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
