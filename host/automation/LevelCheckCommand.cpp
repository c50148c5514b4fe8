// LevelCheckCommand — warnings first, then the bot plays each level in headless copies of the game, several
// at once, each playing a run of seeds one after another (--autoplay --seeds).
#include "LevelCheckCommand.h"

#include "LevelChecker.h"
#include "engine/base/Log.h"
#include "engine/base/OutsideFile.h"
#include "level/GameLevelProfile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Checks level files one after another and gives an exit status. runLevelCheck prints the warnings
// for a file, then playSeeds starts this same executable several times as headless children, each
// with its own run of seeds and its own output folder. parseBotSummary turns the lines they leave
// there into games, summariseBotGames reduces those to percentiles, star shares and suggested
// thresholds, and printFigures writes them out. The children talk back only through their output
// files, so the summary line's format binds both sides.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A game that takes longer than this (wall clock) is stopped and counted as lost: the checker never hangs.
constexpr auto kGameWallLimit = std::chrono::seconds(300);
// Games one copy of the game plays at least, where the seeds allow: starting a process costs about as
// much as a game.
constexpr int kGamesPerCopy = 4;
// Suggested thresholds are whole hundreds, as the shipped levels write them.
constexpr int kThresholdStep = 100;

// Expects the scores in ascending order; with none it gives 0.
int percentileOf(const std::vector<int>& sorted, int percent) {
    if (sorted.empty()) {
        return 0;
    }
    // Nearest rank: the smallest score that at least `percent` % of the games reach or stay below.
    const std::size_t n = sorted.size();
    // For 25 games, 10 % is 2.5, rounded up to rank 3: the third lowest score. Ranks count from 1,
    // hence the clamp to 1..n and the - 1 on the next line.
    std::size_t rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(n)));
    return sorted[std::clamp<std::size_t>(rank, 1, n) - 1];
}

// Integer division drops the remainder: 3120 becomes 3100, and anything under 100 becomes 0.
int roundDown(int score) {
    return score / kThresholdStep * kThresholdStep;
}

// Tests the highest threshold first, so the three must ascend. With 1000, 3000 and 6000, a score
// of 3000 gives 2: reaching a threshold is enough.
int rankOf(int score, const int t[3]) {
    return score >= t[2] ? 3 : score >= t[1] ? 2 : score >= t[0] ? 1 : 0;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return static_cast<bool>(in) || in.eof();
}

// One child process still to be waited for. first and count are kept because they name its output
// folder and tell which seeds it owes a result for.
struct Running {
    pid_t pid;
    int first, count; // its seeds
    std::chrono::steady_clock::time_point started;
};

// Starts one headless copy of the game playing seeds first .. first + count - 1 of `level` with the bot;
// its output goes to files in `dir`.
bool startGames(const DesktopOptions& o, const std::string& level, int first, int count, const fs::path& dir,
                pid_t& pid) {
    // The first seed names the folder; the runs of one level do not overlap, so no two copies
    // write to the same files.
    const fs::path files = dir / ("games" + std::to_string(first));
    std::error_code ec;
    fs::create_directories(files, ec);
    std::vector<std::string> args = {"fizzlark",
                                     "--headless",
                                     "--report-url",
                                     "",
                                     "--log-level",
                                     "error",
                                     "--level-file",
                                     level,
                                     "--autoplay",
                                     "--seeds",
                                     std::to_string(first) + "-" + std::to_string(first + count - 1),
                                     "--bot",
                                     o.bot};
    if (!o.assetDir.empty()) {
        args.insert(args.end(), {"--assets", o.assetDir});
    }
    if (o.sizeGiven) {
        args.insert(args.end(), {"--size", std::to_string(o.width) + "x" + std::to_string(o.height)});
    }
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not grow or change from here until the
    // spawn.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (files / "out.txt").string(), err = (files / "err.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Input comes from /dev/null, so a child cannot take what is typed at the checker's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The running executable itself, whatever its name or install place.
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // True says only that the process was created. A game that fails after that shows up later, as
    // seeds without a summary line.
    return rc == 0;
}

// Plays the checked seeds of `level` and reads each game's summary; a game that could not run gives
// nothing, one stopped for taking too long counts as lost.
std::vector<BotGame> playSeeds(const DesktopOptions& o, const std::string& level, std::string& failure) {
    std::vector<BotGame> games;
    std::error_code ec;
    // The process id keeps two checkers running at once apart. The folder is cleared first, so
    // leftovers cannot be read as this level's results.
    const fs::path dir = fs::temp_directory_path(ec) / ("fizzlark-check-" + std::to_string(getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // 25 seeds need 7 copies, if there are that many cores; perCopy is then 31 / 7 = 4, giving six
    // runs of 4 and one of 1. On 2 cores it is 13 and 12. Both divisions round up so that no seed
    // is left over.
    const int copies = std::clamp((o.checkSeeds + kGamesPerCopy - 1) / kGamesPerCopy, 1, cores);
    const int perCopy = (o.checkSeeds + copies - 1) / copies;
    std::vector<Running> running;
    const long end = o.firstSeed + o.checkSeeds;
    long next = o.firstSeed;
    // Goes on until all seeds are handed out and all children collected. The inner loop refills
    // free places; the 5 ms sleep keeps the polling from taking up a core.
    while (next < end || !running.empty()) {
        while (next < end && static_cast<int>(running.size()) < copies) {
            const int count = static_cast<int>(std::min<long>(perCopy, end - next));
            pid_t pid = 0;
            if (!startGames(o, level, static_cast<int>(next), count, dir, pid)) {
                failure = "the game could not be started for the bot";
                // Stops handing out seeds but does not return: copies already running are still
                // waited for and their games counted.
                next = end;
                break;
            }
            running.push_back({pid, static_cast<int>(next), count, std::chrono::steady_clock::now()});
            next += count;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            // WNOHANG returns 0 while the child still runs. The exit status is not looked at; the
            // summary lines decide what was played.
            pid_t done = waitpid(it->pid, &status, WNOHANG);
            const bool late =
                done == 0 && std::chrono::steady_clock::now() - it->started > kGameWallLimit * it->count;
            if (done == 0 && !late) {
                ++it;
                continue;
            }
            if (late) {
                kill(it->pid, SIGKILL);
                // This wait blocks, but only until the kill takes effect, and it keeps the stopped
                // child from staying behind as a zombie.
                waitpid(it->pid, &status, 0);
            }
            const fs::path files = dir / ("games" + std::to_string(it->first));
            std::string out;
            readText((files / "out.txt").string(), out);
            // One flag for each seed of this copy, indexed from its first: in a run starting at 5,
            // seed 7 is flag 2. Lines with a seed outside the run, or one already seen, are passed
            // over, so a game counts at most once.
            std::vector<bool> played(static_cast<std::size_t>(it->count), false);
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);) {
                BotGame game;
                if (parseBotSummary(line, game) && game.seed >= it->first &&
                    game.seed < it->first + it->count &&
                    !played[static_cast<std::size_t>(game.seed - it->first)]) {
                    played[static_cast<std::size_t>(game.seed - it->first)] = true;
                    games.push_back(game);
                }
            }
            // Seeds without a result are treated by cause: after a timeout they are lost games
            // with score 0, otherwise they are left out of the figures and reported as a failure.
            // Only the first failure is kept, with the first line of that copy's error output.
            for (int k = 0; k < it->count; ++k) {
                if (played[static_cast<std::size_t>(k)]) {
                    continue;
                }
                if (late) {
                    // The game that ran out of time, and those after it in its copy's run.
                    games.push_back({false, 0, it->first + k});
                } else if (failure.empty()) {
                    std::string err;
                    readText((files / "err.txt").string(), err);
                    failure = "seed " + std::to_string(it->first + k) + " gave no result" +
                              (err.empty() ? std::string() : ": " + err.substr(0, err.find('\n')));
                }
            }
            it = running.erase(it);
        }
    }
    fs::remove_all(dir, ec);
    return games;
}

void printFigures(const std::string& file, const DesktopOptions& o, const BotFigures& f) {
    std::printf("%s: bot (%s), %d games: %d won (%d%%); score p10 %d, p25 %d, p50 %d, p75 %d, p90 %d; "
                "games won with 1+ stars %d%%, 2+ %d%%, 3 %d%%\n",
                file.c_str(), o.bot.c_str(), f.games, f.wins, f.games ? f.wins * 100 / f.games : 0,
                f.percentile[0], f.percentile[1], f.percentile[2], f.percentile[3], f.percentile[4],
                f.starShare[0], f.starShare[1], f.starShare[2]);
    if (!f.lostSeeds.empty()) {
        // Copies finish in no fixed order, so the lost seeds are sorted before the first twelve
        // are listed.
        std::vector<long> seeds = f.lostSeeds;
        std::sort(seeds.begin(), seeds.end());
        std::string list;
        for (std::size_t k = 0; k < seeds.size() && k < 12; ++k) {
            list += (k ? ", " : "") + std::to_string(seeds[k]);
        }
        std::printf("%s: lost with --seed %s%s\n", file.c_str(), list.c_str(),
                    seeds.size() > 12 ? ", ..." : "");
    }
    // Returns before the suggested thresholds are read: without a win summariseBotGames never
    // works them out.
    if (f.wins == 0) {
        std::printf("%s: no win, so no star thresholds to suggest\n", file.c_str());
        return;
    }
    std::printf("%s: suggested ScoreScale=%d|%d|%d (3 stars for %d of the %d wins)\n", file.c_str(),
                f.suggested[0], f.suggested[1], f.suggested[2], f.suggestedThreeStarWins, f.wins);
}

} // namespace

// Lines that are not summaries give false, so the whole output can be fed through it. "result=win
// level=a b score=1200 seed=7" gives a win with 1200 points and seed 7.
bool parseBotSummary(const std::string& line, BotGame& game) {
    if (!line.starts_with("result=")) {
        return false;
    }
    // The level's name may hold spaces: the score is read from its own field, the last one of that name.
    const std::size_t at = line.rfind(" score=");
    if (at == std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const long score = std::strtol(line.c_str() + at + 7, &end, 10);
    // At least one digit is needed, and the number must end at a space or the line's end, so
    // "score=12x" is refused.
    if (end == line.c_str() + at + 7 || (*end != ' ' && *end != '\0')) {
        return false;
    }
    game.won = line.starts_with("result=win ");
    // The seed counts only when it follows the score, so a level name containing " seed=" cannot
    // supply it. Without one, game.seed keeps the value it came with.
    if (const std::size_t s = line.rfind(" seed="); s != std::string::npos && s > at) {
        game.seed = std::strtol(line.c_str() + s + 6, nullptr, 10);
    }
    // Fits the score into an int: below 0 becomes 0, and anything too large becomes the largest
    // int.
    game.score = static_cast<int>(std::clamp<long>(score, 0, 2147483647L));
    return true;
}

// Percentiles cover all games, lost ones included, while the suggested thresholds come from the
// wins alone. thresholds are the level's present ones and serve only for the star shares.
BotFigures summariseBotGames(const std::vector<BotGame>& games, const int thresholds[3], int targetScore) {
    BotFigures f;
    f.games = static_cast<int>(games.size());
    std::vector<int> all, wins;
    int stars[3] = {};
    for (const BotGame& g : games) {
        all.push_back(g.score);
        if (!g.won) {
            f.lostSeeds.push_back(g.seed);
        }
        if (g.won) {
            wins.push_back(g.score);
            // A win counts for every star it reaches, so a three-star win raises all three
            // counters and the shares read as "this many or more".
            for (int k = 0; k < rankOf(g.score, thresholds); ++k) {
                ++stars[k];
            }
        }
    }
    f.wins = static_cast<int>(wins.size());
    std::sort(all.begin(), all.end());
    std::sort(wins.begin(), wins.end());
    const int percents[5] = {10, 25, 50, 75, 90};
    for (int k = 0; k < 5; ++k) {
        f.percentile[k] = percentileOf(all, percents[k]);
    }
    for (int k = 0; k < 3; ++k) {
        // A share of all games, not of the wins: 10 such wins in 25 games make 40 %.
        f.starShare[k] = f.games ? stars[k] * 100 / f.games : 0;
    }
    if (wins.empty()) {
        return f;
    }
    // One star for every win (a score level: its target), two for about half the wins, three for the
    // best quarter.
    const int n = f.wins;
    // A target above the lowest win is lowered to it, so that each win still earns a star.
    int s1 = targetScore > 0 ? std::min(targetScore, wins.front()) : roundDown(wins.front());
    // Eight wins of 1250, 1900, 2300, 2750, 3120, 3480, 4010 and 4590 without a target give s1 =
    // 1200 and, from index 4, s2 = 3100. A quarter is 2 wins, so index 6 gives s3 = 4000, which
    // two wins reach.
    int s2 = roundDown(wins[static_cast<std::size_t>(n / 2)]);
    // At least one win, since n / 4.0 rounds to 0 for a single win and the index below would then
    // run past the end.
    int quarter = std::max(1, static_cast<int>(std::lround(n / 4.0)));
    int s3 = roundDown(wins[static_cast<std::size_t>(n - quarter)]);
    s1 = std::max(s1, 1);
    // When the wins lie close together the rounded values can coincide; this step and the next
    // keep them at least 100 apart and ascending, in this order because s3 builds on the final s2.
    s2 = std::max(s2, s1 + kThresholdStep);
    s3 = std::max(s3, s2 + kThresholdStep);
    f.suggested[0] = s1;
    f.suggested[1] = s2;
    f.suggested[2] = s3;
    // Counted against the final s3, which may have been pushed up, so the number can be below a
    // quarter, even 0.
    f.suggestedThreeStarWins =
        static_cast<int>(std::count_if(wins.begin(), wins.end(), [s3](int s) { return s >= s3; }));
    return f;
}

int runLevelCheck(const DesktopOptions& options) {
    // Only the checker's own lines reach the terminal; the game's reader is heard through the warnings.
    engine::log::setStderrEnabled(false);
    // 0: nothing to report, 1: warnings, 2: a file could not be read or its games failed. The
    // worst one stands, and a bad file does not stop the others from being checked.
    int status = 0;
    for (const std::string& file : options.checkLevels) {
        std::string text, why;
        if (!engine::readOutsideFile(file, GameLevelProfile::kMaxFileBytes, text, why) || text.empty()) {
            std::printf("%s: error: cannot read this level file: %s\n", file.c_str(),
                        why.empty() ? "it is empty" : why.c_str());
            status = 2;
            continue;
        }
        std::error_code ec;
        const std::string dir = fs::absolute(fs::path(file), ec).parent_path().string();
        const std::vector<LevelWarning> warnings = LevelChecker::check(text, dir);
        for (const LevelWarning& w : warnings) {
            std::printf("%s:%d: warning: %s\n", file.c_str(), w.line, w.message.c_str());
        }
        // Only a 0 is raised to 1, so warnings in a later file cannot hide an earlier 2.
        if (!warnings.empty() && status == 0) {
            status = 1;
        }
        // Sends the warnings out before the games start, which can take minutes.
        std::fflush(stdout);
        if (options.checkSeeds <= 0) {
            continue;
        }
        engine::RefPtr<GameLevelProfile> profile = GameLevelProfile::createWithContent(text);
        if (!profile || profile->getGroupCount() == 0) {
            // The game refuses such a level, so there is nothing for the bot to play.
            std::printf("%s: no bot games: the game does not play a level without a bubble group\n",
                        file.c_str());
            std::fflush(stdout);
            continue;
        }
        std::string failure;
        const std::string level = fs::absolute(fs::path(file), ec).string();
        std::vector<BotGame> games = playSeeds(options, level, failure);
        if (!failure.empty()) {
            std::printf("%s: error: %s\n", file.c_str(), failure.c_str());
            status = 2;
        }
        // Tested apart from the failure: if some seeds gave results and others did not, the error
        // and the figures of the games played are both printed.
        if (!games.empty()) {
            engine::RefPtr<GameLevelProfile> profile = GameLevelProfile::createWithContent(text);
            const int thresholds[3] = {profile ? profile->getScoreScale1() : 0,
                                       profile ? profile->getScoreScale2() : 0,
                                       profile ? profile->getScoreScale3() : 0};
            // Only a level of target kind 1 passes its condition on as a score; for the others 0
            // makes the first threshold follow the lowest win.
            const int target = profile && profile->getTarget() == 1 ? profile->getTargetCondition() : 0;
            printFigures(file, options, summariseBotGames(games, thresholds, target));
        }
        std::fflush(stdout);
    }
    // Every `continue` above stays inside the loop, so the log is switched back on whatever
    // happened to the files.
    engine::log::setStderrEnabled(true);
    return status;
}
