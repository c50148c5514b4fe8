// SolverBot — candidate angles through the game's own path; each landing judged by playing the game's
// own shot rules on a copy of the grid.
#include "SolverBot.h"

#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "game/GameScreen.h"
#include "game/LevelEnding.h"
#include "level/GameLevelProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/BubbleType.h"
#include "playfield/Cannon.h"
#include "playfield/GridBubble.h"
#include "playfield/NextBubble.h"
#include "playfield/ShootPath.h"
#include "popups/PopupChallengeGuide.h"
#include "popups/PopupGuide.h"
#include "popups/PopupMessageBox.h"
#include "rules/ShotResolver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// The bot's own touch id, far from the mouse's and the script's.
constexpr int kBotTouchId = 77;
// Seconds the bot waits once the cannon is ready, so each shot can be seen in screenshots.
constexpr double kThinkSeconds = 0.25;
// Seconds the result popup is given to come into view before the run ends.
constexpr double kResultSeconds = 1.0;

// The bot's predictions never draw from the game's generator (that would change the game it plays);
// the only shots whose outcome is a draw, a pandora's, it judges without playing them out.
int noDraw(int lo, int) {
    return lo;
}

} // namespace

SolverBot::Moves SolverBot::directMoves() {
    Moves m;
    m.tap = [](engine::Vec2 p) {
        engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
        touches->touchBegan(kBotTouchId, p);
        touches->touchEnded(kBotTouchId, p);
    };
    m.aimAt = [](engine::Vec2 p) {
        if (GameScreen* screen = GameScreen::instance()) {
            screen->rotateCannonAlongPosition(p);
        }
    };
    m.command = [](int command) {
        GameScreen* screen = GameScreen::instance();
        return screen && screen->onMenuCommand(command) != 0;
    };
    return m;
}

double SolverBot::evaluateLanding(const BubbleGroup& grid, int x, int y, int type, int hitType) {
    if (hitType == BubbleType::Curse) {
        return -1000;
    }
    // Landings far below the content are no real aim.
    if (x < 0 || y < 0 || x >= grid.getColCount() ||
        y >= std::min(grid.getRowCount(), grid.getContentRowCount() + 3)) {
        return -10;
    }
    const Shot shot{true, type, {x, y}, {}};
    const Cell trigger = ShotResolver::findTrigger(grid.getGrid(), shot);
    if (trigger.isValid() && grid.getGrid().getType(trigger.x, trigger.y) == BubbleType::Pandora) {
        // A pandora's change is a draw among its four turns (a new colour, a bomb, a thunder, a power
        // clear): worth what each would do, on average. The first draw of the shot is the pandora's.
        double sum = 0;
        for (int turn = 0; turn < 4; ++turn) {
            bool first = true;
            sum += worthOf(grid, shot, [turn, first](int lo, int hi) mutable {
                const int v = first ? std::min(lo + turn, hi - 1) : lo;
                first = false;
                return v;
            });
        }
        return sum / 4;
    }
    return worthOf(grid, shot, noDraw);
}

double SolverBot::worthOf(const BubbleGroup& grid, const Shot& shot, const ShotResolver::Random& draw) {
    const int x = shot.at.x, y = shot.at.y, type = shot.type;
    Grid after = grid.getGrid();
    const int before = after.count() + 1;
    bool removes = false;
    int fell = 0;
    bool cleared = false;
    for (const ShotEvent& e : ShotResolver::resolve(after, shot, draw, grid.getVisibleRowCount())) {
        switch (e.kind) {
        case ShotEvent::Kind::Thunder:
        case ShotEvent::Kind::PowerClear:
        case ShotEvent::Kind::ChainThunder:
        case ShotEvent::Kind::Bomb:
        case ShotEvent::Kind::Burst:
            removes = true;
            break;
        case ShotEvent::Kind::Falls:
            fell = static_cast<int>(e.cells.size());
            cleared = e.value != 0;
            break;
        default:
            break;
        }
    }
    if (!removes) {
        int same = 0;
        for (const Cell& n : grid.getGrid().neighbourCells(x, y)) {
            same += grid.getGrid().getType(n.x, n.y) == type ? 1 : 0;
        }
        return 0.3 * same - 0.01 * y;
    }
    const int removed = before - after.count() - fell;
    return removed + 1.5 * fell + (cleared ? 100 : 0);
}

std::optional<SolverBot::Choice> SolverBot::chooseShot(GameScreen* screen, bool allowSwap) {
    if (!screen || !screen->getBubbleGroup() || !screen->getShootPath() || !screen->getCannon()) {
        return std::nullopt;
    }
    BubbleGroup* grid = screen->getBubbleGroup();
    engine::RefPtr<ShootPath> path = screen->getShootPath()->clone();
    if (!path) {
        return std::nullopt;
    }
    const int shotType = screen->getCannon()->getShootBubble();
    int nextType = 0;
    if (NextBubble* next = screen->getNextBubble(); next && !next->isEmpty()) {
        nextType = next->getQueue().front();
    }
    const engine::Rect rect = screen->getPlayRect();

    // Angles that land in the same cell touching the same bubble are one landing: judge each once and aim
    // at the median of its angles, which is itself one of them and so lands there for sure.
    std::map<std::pair<int, int>, std::vector<float>> landings; // (cell index, hit index) -> angles
    for (float angle = 30.5f; angle <= 149.5f; angle += 0.5f) {
        path->createPath(Utils::angleToDir(angle), rect, grid);
        if (path->getEndType() != 3 || path->getPoints().empty()) {
            continue;
        }
        engine::Vec2 cell = grid->worldPointToGrid(path->getPoints().back());
        int idx = grid->gridToIdx(static_cast<int>(cell.x), static_cast<int>(cell.y));
        landings[std::make_pair(idx, path->getHitBubbleIdx())].push_back(angle);
    }
    std::optional<Choice> best;
    for (int pass = 0; pass < (allowSwap ? 2 : 1); ++pass) {
        const int t = pass == 0 ? shotType : nextType;
        if (t <= 0) {
            continue;
        }
        for (const auto& [key, angles] : landings) {
            engine::Vec2 cell = grid->idxToGrid(key.first);
            engine::Vec2 hitCell = grid->idxToGrid(key.second);
            GridBubble* hit = grid->getBubble(static_cast<int>(hitCell.x), static_cast<int>(hitCell.y));
            double v = evaluateLanding(*grid, static_cast<int>(cell.x), static_cast<int>(cell.y), t,
                                       hit ? hit->getType() : 0);
            if (pass == 1) {
                v -= 1.0; // a swap must be clearly better
            }
            if (!best || v > best->value) {
                best = Choice{angles[angles.size() / 2],
                              pass == 1,
                              v,
                              static_cast<int>(cell.x),
                              static_cast<int>(cell.y),
                              static_cast<int>(hitCell.x),
                              static_cast<int>(hitCell.y)};
            }
        }
    }
    return best;
}

void SolverBot::setSeed(long seed) {
    _seed = seed;
    _aimError.seed(static_cast<std::mt19937::result_type>(seed));
}

void SolverBot::finish(GameScreen* screen, const char* result, int status) {
    _finished = true;
    _exitStatus = status;
    int score = screen ? screen->getScore() : 0;
    int stars = (screen && screen->getProfile()) ? screen->getProfile()->scoreToRank(score) : 0;
    // The level's name (a file path, for --level-file) may be long: it goes in whole, around the numbers.
    char figures[160];
    std::snprintf(figures, sizeof figures, " score=%d stars=%d shots=%d seed=%ld%s", score, stars, _shots,
                  _seed, _skill == Skill::Casual ? " bot=casual" : "");
    _summary = std::string("result=") + result + " level=" + _levelName + figures + _specials.field();
    if (const LevelEnding* ending = screen ? screen->getEnding() : nullptr; _hurryEnding && ending) {
        std::fprintf(stderr, "ending: %.2f s of play shown in %.2f s%s\n", ending->getPlayedSeconds(),
                     ending->getShownSeconds(), ending->isHurried() ? ", hurried" : "");
    }
    if (_checkPredictions) {
        std::fprintf(stderr, "predictions: %d checked, %d by draw or light, %d differ%s%s\n",
                     _predictionsChecked, _predictionsUncertain, _predictionsDiffering,
                     _firstDifference.empty() ? "" : "; first: ", _firstDifference.c_str());
    }
}

void SolverBot::predict(GameScreen* screen, const Choice& choice) {
    BubbleGroup* group = screen->getBubbleGroup();
    Cannon* cannon = screen->getCannon();
    _predictionPending = false;
    if (!group || !cannon || choice.cellX < 0) {
        return;
    }
    const Shot shot{true, cannon->getShootBubble(), {choice.cellX, choice.cellY}, {choice.hitX, choice.hitY}};
    const Cell trigger = ShotResolver::findTrigger(group->getGrid(), shot);
    const int triggerType = trigger.isValid() ? group->getGrid().getType(trigger.x, trigger.y) : 0;
    _predicted = group->getGrid();
    bool uncertain = triggerType == BubbleType::Pandora || triggerType == BubbleType::ChainThunder;
    for (const ShotEvent& e : ShotResolver::resolve(_predicted, shot, noDraw, group->getVisibleRowCount())) {
        uncertain = uncertain || e.kind == ShotEvent::Kind::CurseHit || e.kind == ShotEvent::Kind::Pandora ||
                    e.kind == ShotEvent::Kind::ChainThunder;
    }
    if (uncertain) {
        ++_predictionsUncertain;
        return;
    }
    _predictionPending = true;
}

void SolverBot::checkPrediction(GameScreen* screen) {
    if (!_predictionPending || !screen->getBubbleGroup()) {
        return;
    }
    _predictionPending = false;
    ++_predictionsChecked;
    const Grid& now = screen->getBubbleGroup()->getGrid();
    for (int y = 0; y < now.getRowCount(); ++y) {
        for (int x = 0; x < now.getColCount(); ++x) {
            const Grid::Content a = now.get(x, y), p = _predicted.get(x, y);
            if (a.type != p.type || (a.type > 0 && a.shield != p.shield)) {
                ++_predictionsDiffering;
                if (_firstDifference.empty()) {
                    char text[120];
                    std::snprintf(text, sizeof text, "shot %d, cell (%d, %d): foretold %d, the game has %d",
                                  _shots, x, y, p.type, a.type);
                    _firstDifference = text;
                }
                return;
            }
        }
    }
}

void SolverBot::step(double now) {
    if (_finished) {
        return;
    }
    GameScreen* screen = GameScreen::instance();
    if (now > _timeLimit) {
        finish(screen, "stuck", 4);
        return;
    }
    if (!screen) {
        return;
    }
    if (BubbleGroup* group = screen->getBubbleGroup()) {
        _specials.see(group->getGrid());
    }
    engine::Scene* scene = GameScreen::getScene();
    const int status = screen->getStatus();
    const int major = status & 0xFF00;
    const int minor = status & 0xFF;
    if (_hurryEnding && !_hurried && screen->getEnding() && screen->getEnding()->isRunning()) {
        // Away from the drum and every button: the tap only hurries.
        _hurried = true;
        const engine::Rect b = Utils::getScreenBounds();
        _moves.tap(engine::Vec2(b.getMidX(), b.getMidY()));
    }
    if (major == KGameStatusOver) {
        const bool won = minor == KGameStatusOverShowWin || minor == KGameStatusOverShowChallenge;
        if (won || minor == KGameStatusOverShowFail) {
            // The result popup has been asked for: let it slide in before the verdict.
            // A hurried ending is watched to its end, so that its figures say what the player saw.
            const LevelEnding* ending = screen->getEnding();
            const bool watching = _hurryEnding && ending && ending->isRunning();
            if (_resultSince < 0) {
                _resultSince = now;
            } else if (now - _resultSince >= kResultSeconds && !watching) {
                finish(screen, won ? "win" : "lose", won ? 0 : 3);
            }
        }
        return;
    }
    // The level notice waits for a tap before play begins.
    if (scene && scene->getChildByTag(KGameTagPopupLevelNotice)) {
        if (now - _lastTap > 0.5) {
            _lastTap = now;
            engine::Rect b = Utils::getScreenBounds();
            _moves.tap(engine::Vec2(b.size.width / 2, b.size.height / 2));
        }
        return;
    }
    // A lesson on show is read and closed on its panel (a hand step would take a tap elsewhere for a
    // shot); the challenge's explanation closes on its start button.
    auto* guide = scene ? dynamic_cast<PopupGuide*>(scene->getChildByTag(KGameTagPopupGuide)) : nullptr;
    auto* challengeGuide =
        scene ? dynamic_cast<PopupChallengeGuide*>(scene->getChildByTag(KGameTagPopupChallengeGuide))
              : nullptr;
    if ((guide && guide->isVisible()) || challengeGuide) {
        if (now - _lastTap > 0.5) {
            _lastTap = now;
            if (guide && guide->isVisible() && guide->isStepShown() && guide->getPanel()) {
                const engine::Rect r = guide->getPanel()->boundingBox();
                _moves.tap(engine::Vec2(r.getMidX(), r.getMidY()));
            } else if (challengeGuide) {
                const engine::Rect r =
                    challengeGuide->getButtonById(PopupChallengeGuide::kStartButtonId)
                        ? challengeGuide->getButtonById(PopupChallengeGuide::kStartButtonId)->getHitRect()
                        : engine::Rect();
                _moves.tap(engine::Vec2(r.getMidX(), r.getMidY()));
            }
        }
        return;
    }
    // A challenge round won: the box's OK starts the next round.
    if (major == KGameStatusChallengeRound) {
        auto* box =
            scene ? dynamic_cast<PopupMessageBox*>(scene->getChildByTag(PopupMessageBox::kTag)) : nullptr;
        if (box && box->isVisible() && box->getClickedButton() < 0 && now - _lastTap > 0.5) {
            if (AnimButton* ok = box->getButtonById(PopupMessageBox::kButtonOk)) {
                _lastTap = now;
                const engine::Rect r = ok->getHitRect();
                _moves.tap(engine::Vec2(r.getMidX(), r.getMidY()));
            }
        }
        return;
    }
    Cannon* cannon = screen->getCannon();
    ShootPath* path = screen->getShootPath();
    const bool ready = major == KGameStatusPlay && minor != KGameStatusPlayPause && cannon &&
                       cannon->isEnable() && path && path->isEnable() &&
                       !screen->getChildByTag(KGameTagShootBubble) && screen->getActivePopupTag() == -1 &&
                       cannon->getShootBubble() > 0;
    if (!ready) {
        _readySince = -1;
        return;
    }
    if (_readySince < 0) {
        _readySince = now;
    }
    if (now - _readySince < kThinkSeconds) {
        return;
    }
    _readySince = -1;
    if (_checkPredictions) {
        checkPrediction(screen);
    }
    std::optional<Choice> choice = chooseShot(screen, _skill == Skill::Perfect);
    if (!choice) {
        // Nothing lands (should not happen in a real grid): shoot straight up.
        choice = Choice{};
    }
    if (_skill == Skill::Casual) {
        std::normal_distribution<float> error(0.0f, kCasualAimErrorDegrees);
        // Kept inside the angles the cannon accepts, so a stray aim is still a shot.
        choice->angle = std::clamp(choice->angle + error(_aimError), 30.5f, 149.5f);
    }
    if (choice->swap && !_swappedThisTurn) {
        _swappedThisTurn = true;
        _moves.command(idOf(GameCommand::SwitchBubble));
        return;
    }
    _moves.aimAt(cannon->getPosition() + Utils::angleToDir(choice->angle) * 100);
    if (_checkPredictions && _skill == Skill::Perfect) {
        predict(screen, *choice);
    }
    if (_moves.command(idOf(GameCommand::ShootConfirm))) {
        ++_shots;
        _swappedThisTurn = false;
        ELOG_DEBUG("bot: shot %d at %.1f degrees into (%d, %d), worth %.1f", _shots, choice->angle,
                   choice->cellX, choice->cellY, choice->value);
    }
}
