// ReplaySession — a recorded run writes every input on its way into the game; a replayed run takes its
// inputs from the file at their steps and nothing from the player.
#include "ReplaySession.h"

#include "ReplayState.h"
#include "SaveTransfer.h"
#include "SolverBot.h"
#include "app/HostInterface.h"
#include "app/PlayerInput.h"
#include "data/UserRecord.h"
#include "engine/base/OutsideFile.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "level/GameLevelProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// The bot's touches, apart from the mouse's and the fingers'.
constexpr int kBotTouchId = 77;

long stepNow() {
    return static_cast<long>(engine::Director::getInstance()->getTotalFrames());
}

ReplayEvent toEvent(const PlayerInput& in) {
    ReplayEvent e;
    e.step = stepNow();
    for (const auto& [kind, name] : kPlayerInputNames) {
        if (kind == in.kind) {
            e.kind = name;
        }
    }
    e.id = in.id;
    e.x = in.point.x;
    e.y = in.point.y;
    e.value = in.value;
    return e;
}

bool toInput(const ReplayEvent& e, PlayerInput& in) {
    for (const auto& [kind, name] : kPlayerInputNames) {
        if (e.kind == name) {
            in.kind = kind;
            in.id = e.id;
            in.point = {e.x, e.y};
            in.value = e.value;
            return true;
        }
    }
    return false;
}

// Steps one shot of a level may take at most (a minute of aiming and flight), the shots a level may gain
// beyond its own (items and rewards), and the time around the level (its start, popups, the result).
constexpr long kStepsPerShot = 60L * 60;
constexpr long kSpareShots = 40;
constexpr long kStepsAroundALevel = 10L * 60 * 60;

// Scratch folders of replays whose process is gone: their data folder lock is free (or was never taken,
// and the folder is more than a minute old).
void removeStaleScratchFolders(const std::filesystem::path& temp) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code e;
        if (!name.starts_with("fizzlark-replay-") || !entry.is_directory(e) || entry.is_symlink(e)) {
            continue;
        }
        bool stale = false;
        const int fd = ::open((entry.path() / "fizzlark.lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
        } else {
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(entry.path(), e);
            stale = !e && age > std::chrono::minutes(1);
        }
        if (stale) {
            fs::remove_all(entry.path(), e);
        }
    }
}

std::string assetText(const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    bool ok = false;
    const std::string path = files->fullPathForFilename(GameLevelProfile::getLevelFilePath(name));
    std::vector<unsigned char> data =
        path.empty() ? std::vector<unsigned char>() : files->getFileData(path, &ok);
    return std::string(data.begin(), data.end());
}

} // namespace

ReplaySession::~ReplaySession() {
    if (!_scratchDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_scratchDir, ec);
    }
}

std::string ReplaySession::levelHash(const DesktopOptions& o) {
    if (!o.levelFile.empty()) {
        std::string text, why;
        engine::readOutsideFile(o.levelFile, GameLevelProfile::kMaxFileBytes, text, why);
        return replayHash(text);
    }
    if (o.level == "challenge") {
        return replayHash(assetText("ChallengeMode1-1"));
    }
    if (!o.level.empty()) {
        return replayHash(assetText("QuestMode" + o.level));
    }
    // From the menu any level may be played: all of them count.
    std::string all;
    for (int stage = 1; stage <= 4; ++stage) {
        for (int level = 1; level <= 10; ++level) {
            all += assetText("QuestMode" + std::to_string(stage) + "-" + std::to_string(level)) + "\n";
        }
    }
    return replayHash(all + assetText("ChallengeMode1-1") + "\n" + assetText("CMChallengeMode1-1"));
}

long ReplaySession::stepsTheLevelCanLast(const DesktopOptions& o, std::string& error) {
    std::string text;
    if (!o.levelFile.empty()) {
        std::string why;
        if (!engine::readOutsideFile(o.levelFile, GameLevelProfile::kMaxFileBytes, text, why)) {
            error = "its level file " + o.levelFile + " can't be read: " + why;
            return -1;
        }
    } else if (!o.level.empty() && o.level != "challenge") {
        text = assetText("QuestMode" + o.level);
    } else {
        // The menu leads to any level, and the challenge goes on round after round: a session's length.
        return ReplayFile::kMaxSteps;
    }
    engine::RefPtr<GameLevelProfile> profile = GameLevelProfile::createWithContent(text);
    const long shots = profile ? static_cast<long>(profile->getShootBubbles().size()) : 0;
    return std::min(ReplayFile::kMaxSteps, (shots + kSpareShots) * kStepsPerShot + kStepsAroundALevel);
}

bool ReplaySession::prepare(DesktopOptions& o, std::string& error) {
    if (!o.recordFile.empty()) {
        if (o.story > 0) {
            error = "--record: a replay starts at the menu or in a level, not in a story";
            return false;
        }
        _recording = true;
        _recordPath = o.recordFile;
        if (!o.seed) {
            // A replay replays one seed: a run without one gets one, written in the replay.
            o.seed = static_cast<long>(std::time(nullptr));
        }
        return true;
    }
    if (o.replayFile.empty()) {
        return true;
    }
    _replaying = true;
    auto refuse = [&](const std::string& why) {
        error = "--replay: " + o.replayFile + " can't be played: " + why;
        return false;
    };
    std::string why;
    if (!_player.load(o.replayFile, why) || !_player.checkBuild(why)) {
        return refuse(why);
    }
    if (!o.scriptFile.empty() || o.autoplay || !o.level.empty() || !o.levelFile.empty() ||
        !o.demoDir.empty()) {
        return refuse("the replay says which level was played and by whom; --script, --autoplay, --level, "
                      "--level-file and --demo don't go with it");
    }
    const ReplayHeader& h = _player.getFile().getHeader();
    o.level = h.level;
    o.levelFile = h.levelFile;
    o.seed = h.seed;
    o.width = h.width;
    o.height = h.height;
    o.sizeGiven = true;
    o.headless = o.replaySpeed <= 0;
    o.fullscreen = false;
    o.reportUrl = "";
    // The replay plays in a data folder of its own: the player's progress is neither used nor changed.
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        const char* tmpdir = std::getenv("TMPDIR");
        return refuse("no scratch folder can be made: the temporary folder" +
                      (tmpdir ? std::string(" TMPDIR=") + tmpdir : std::string()) + " is unusable (" +
                      ec.message() + ")");
    }
    removeStaleScratchFolders(temp);
    std::string pattern = (temp / "fizzlark-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return refuse("no scratch folder can be made in " + temp.string() + " (" + std::strerror(errno) +
                      ")");
    }
    _scratchDir = pattern;
    o.dataDir = _scratchDir;
    return true;
}

bool ReplaySession::start(HostInterface& host, const DesktopOptions& o, std::string& error) {
    if (_recording) {
        ReplayHeader& h = _header;
        h.build = ReplayFile::buildVersion();
        h.level = o.level;
        std::error_code ec;
        h.levelFile = o.levelFile.empty() ? "" : std::filesystem::absolute(o.levelFile, ec).string();
        h.levelHash = levelHash(o);
        h.seed = o.seed.value_or(0);
        h.hashEvery = ReplayFile::kHashEvery;
        const std::tm today = UserRecord::instance()->getTm();
        h.day = today.tm_yday;
        h.year = today.tm_year;
        h.bot = o.autoplay ? o.bot : "";
        SaveContent progress;
        std::string none;
        // A first start has no progress yet: the replay then starts fresh too.
        h.save = SaveTransfer::read(host, progress, none) ? SaveTransfer::toJson(progress)
                                                          : nlohmann::ordered_json();
        return _recorder.open(_recordPath, error);
    }
    if (!_replaying) {
        return true;
    }
    const ReplayHeader& h = _player.getFile().getHeader();
    std::string why;
    const long lasts = stepsTheLevelCanLast(o, why);
    if (lasts < 0 || !_player.checkLevel(levelHash(o), why)) {
        error = "--replay: " + o.replayFile + " can't be played: " + why;
        return false;
    }
    if (_player.getFile().getLastStep() > lasts) {
        error = "--replay: " + o.replayFile + " can't be played: it runs to step " +
                std::to_string(_player.getFile().getLastStep()) + ", past the " + std::to_string(lasts) +
                " steps its level can last, so it proves nothing";
        return false;
    }
    // The day it was played on: a new day would reset the day's counters differently.
    const int day = h.day, year = h.year;
    UserRecord::setClock([day, year] {
        std::tm t{};
        t.tm_yday = day;
        t.tm_year = year;
        return t;
    });
    if (!h.save.is_null()) {
        SaveContent progress;
        if (!SaveTransfer::fromJson(nlohmann::json::parse(h.save.dump()), progress, why) ||
            !SaveTransfer::write(host, progress, why)) {
            error = "--replay: " + o.replayFile + " can't be played: the progress it starts from " + why;
            return false;
        }
    }
    return true;
}

void ReplaySession::begin() {
    if (_recording && !_recorder.isStarted() && _app) {
        _header.width = _app->getGameShapeWidth();
        _header.height = _app->getGameShapeHeight();
        _recorder.start(_header);
    }
}

void ReplaySession::apply(const ReplayEvent& e, GameInputTarget& app) {
    static const SolverBot::Moves direct = SolverBot::directMoves();
    if (e.kind == "aimAt") {
        direct.aimAt({e.x, e.y});
    } else if (e.kind == "command") {
        direct.command(e.command);
    } else if (PlayerInput in; toInput(e, in)) {
        _injecting = true;
        app.applyInput(in);
        _injecting = false;
    }
}

GameHooks ReplaySession::wrap(GameHooks h, GameInputTarget& app, SolverBot* bot) {
    _app = &app;
    if (_recording) {
        h.input = [this](const PlayerInput& in) {
            begin();
            _recorder.input(toEvent(in));
            return true;
        };
        if (bot) {
            const SolverBot::Moves direct = SolverBot::directMoves();
            SolverBot::Moves moves;
            // The bot's touches go in as every touch does, and are recorded there.
            moves.tap = [&app](engine::Vec2 p) {
                PlayerInput in;
                in.id = kBotTouchId;
                in.point = p;
                in.kind = PlayerInput::Kind::TouchBegan;
                app.applyInput(in);
                in.kind = PlayerInput::Kind::TouchEnded;
                app.applyInput(in);
            };
            moves.aimAt = [this, direct](engine::Vec2 p) {
                begin();
                _recorder.input({stepNow(), "aimAt", 0, p.x, p.y, 0, 0});
                direct.aimAt(p);
            };
            moves.command = [this, direct](int command) {
                begin();
                _recorder.input({stepNow(), "command", 0, 0, 0, 0, command});
                return direct.command(command);
            };
            bot->setMoves(moves);
        }
        auto after = h.afterStep;
        // The state hash is taken right after the step, before the bot's moves of that step.
        h.afterStep = [this, after] {
            begin();
            _recorder.afterStep(stepNow());
            if (after) {
                after();
            }
        };
    }
    if (_replaying) {
        auto apply = [this, &app](const ReplayEvent& e) { this->apply(e, app); };
        h.input = [this](const PlayerInput&) { return _injecting; };
        h.beforeStep = [this, apply] { _player.inputsAt(stepNow(), apply); };
        h.afterStep = [this, apply] {
            _player.afterStep(stepNow());
            if (_verdict < 0) {
                _verdict = _player.verdict(stepNow(), apply);
            }
        };
        h.exitStatus = [this] { return _verdict; };
    }
    return h;
}

int ReplaySession::finish(int status) {
    if (_recording) {
        begin();
        _recorder.finish(stepNow());
        return status;
    }
    if (!_replaying) {
        return status;
    }
    if (_verdict < 0 && _app && stepNow() >= _player.getFile().getLastStep()) {
        // A replay that ends where it starts (or before any step): judged here.
        _verdict = _player.verdict(stepNow(), [this](const ReplayEvent& e) { apply(e, *_app); });
    }
    if (_verdict < 0) {
        // The game stopped before the replay's last step: that is a different run.
        _verdict = ReplayPlayer::kDiverged;
        std::fprintf(stderr,
                     "fizzlark: replay %s diverged at step %ld: the game ended before the replay did\n",
                     _player.getPath().c_str(), stepNow());
        return _verdict;
    }
    std::printf("%s\n", _player.getSummary().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "fizzlark: %s\n", _player.getMessage().c_str());
    return _verdict;
}
