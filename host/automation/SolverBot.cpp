// SolverBot — candidate angles through the game's own path, a small grid copy to judge each landing.
#include "SolverBot.h"

#include "anim/AnimSprite.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "game/GameScreen.h"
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

// A copy of the grid's types, with the grid's own neighbour rule, that can be changed freely.
struct GridCopy {
    int cols = 0, rows = 0;
    bool halfAlign = false;
    std::vector<int> type;

    int& at(int x, int y) { return type[static_cast<std::size_t>(y * cols + x)]; }
    int get(int x, int y) const {
        return (x < 0 || y < 0 || x >= cols || y >= rows) ? 0 : type[static_cast<std::size_t>(y * cols + x)];
    }
    bool shifted(int row) const {
        const bool even = row % 2 == 0;
        return halfAlign ? even : !even;
    }
    // Neighbour cells in the grid's order (left, right, the two above, the two below), inside the grid.
    std::vector<std::pair<int, int>> neighbours(int x, int y) const {
        const int dx = shifted(y) ? 0 : -1;
        const std::pair<int, int> cand[6] = {{x - 1, y},          {x + 1, y},      {x + dx, y - 1},
                                             {x + dx + 1, y - 1}, {x + dx, y + 1}, {x + dx + 1, y + 1}};
        std::vector<std::pair<int, int>> out;
        for (const auto& c : cand) {
            if (c.first >= 0 && c.second >= 0 && c.first < cols && c.second < rows) {
                out.push_back(c);
            }
        }
        return out;
    }
    int count() const {
        return static_cast<int>(std::count_if(type.begin(), type.end(), [](int t) { return t > 0; }));
    }
    int rowCount(int y) const {
        int n = 0;
        for (int x = 0; x < cols; ++x) {
            n += get(x, y) > 0 ? 1 : 0;
        }
        return n;
    }
    // Bubbles no longer hanging from row 0.
    int countDisconnected() const {
        std::vector<char> seen(type.size(), 0);
        std::vector<std::pair<int, int>> stack;
        for (int x = 0; x < cols; ++x) {
            if (get(x, 0) > 0) {
                seen[static_cast<std::size_t>(x)] = 1;
                stack.emplace_back(x, 0);
            }
        }
        int anchored = static_cast<int>(stack.size());
        while (!stack.empty()) {
            auto [cx, cy] = stack.back();
            stack.pop_back();
            for (const auto& [nx, ny] : neighbours(cx, cy)) {
                std::size_t i = static_cast<std::size_t>(ny * cols + nx);
                if (!seen[i] && type[i] > 0) {
                    seen[i] = 1;
                    ++anchored;
                    stack.emplace_back(nx, ny);
                }
            }
        }
        return count() - anchored;
    }
    // The cells connected to (x, y) in colour c (rainbows join every colour).
    std::vector<std::pair<int, int>> connected(int c, int x, int y) const {
        std::vector<std::pair<int, int>> out;
        auto matches = [c](int t) { return t == c || t == BubbleType::Rainbow; };
        if (!matches(get(x, y))) {
            return out;
        }
        std::vector<char> seen(type.size(), 0);
        seen[static_cast<std::size_t>(y * cols + x)] = 1;
        out.emplace_back(x, y);
        for (std::size_t k = 0; k < out.size(); ++k) {
            for (const auto& [nx, ny] : neighbours(out[k].first, out[k].second)) {
                std::size_t i = static_cast<std::size_t>(ny * cols + nx);
                if (!seen[i] && matches(type[i])) {
                    seen[i] = 1;
                    out.emplace_back(nx, ny);
                }
            }
        }
        return out;
    }
};

GridCopy copyGrid(const BubbleGroup& grid, int extraRows) {
    GridCopy g;
    g.cols = grid.getColCount();
    g.rows = std::min(grid.getRowCount(), grid.getContentRowCount() + extraRows);
    g.halfAlign = grid.isFirstLineHalfAlign();
    g.type.assign(static_cast<std::size_t>(g.cols * g.rows), 0);
    for (int y = 0; y < g.rows; ++y) {
        for (int x = 0; x < g.cols; ++x) {
            if (GridBubble* b = grid.getBubble(x, y)) {
                g.at(x, y) = b->getType();
            }
        }
    }
    return g;
}

bool isTrigger(int t) {
    return t == BubbleType::Thunder || t == BubbleType::PowerClear || t == BubbleType::Pandora ||
           t == BubbleType::ChainThunder;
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
    GridCopy g = copyGrid(grid, 3);
    if (x < 0 || y < 0 || x >= g.cols || y >= g.rows) {
        return -10;
    }
    g.at(x, y) = type;
    const int before = g.count();
    std::vector<std::pair<int, int>> removal;
    // The first special neighbour takes over the shot, as in the game.
    for (const auto& [nx, ny] : g.neighbours(x, y)) {
        int t = g.get(nx, ny);
        if (!isTrigger(t)) {
            continue;
        }
        if (t == BubbleType::Thunder || t == BubbleType::ChainThunder) {
            for (int cx = 0; cx < g.cols; ++cx) {
                if (g.get(cx, ny) > 0) {
                    removal.emplace_back(cx, ny);
                }
            }
        } else if (t == BubbleType::PowerClear) {
            // Roughly the bubbles of the shot's colour around it.
            removal.emplace_back(nx, ny);
            for (const auto& c : g.connected(type, x, y)) {
                removal.push_back(c);
            }
        } else {
            // A pandora's change is a gamble: worth a little, like a few bubbles.
            return 3;
        }
        break;
    }
    if (removal.empty()) {
        if (type == BubbleType::Bomb) {
            removal.emplace_back(x, y);
            for (const auto& n : g.neighbours(x, y)) {
                if (g.get(n.first, n.second) > 0) {
                    removal.push_back(n);
                }
            }
        } else if (type >= BubbleType::Red && type <= BubbleType::Rainbow) {
            for (int c = (type == BubbleType::Rainbow ? 1 : type); c <= std::min(type, 6); ++c) {
                auto group = g.connected(c, x, y);
                if (group.size() >= 3) {
                    removal.insert(removal.end(), group.begin(), group.end());
                }
            }
        }
    }
    if (removal.empty()) {
        int same = 0;
        for (const auto& [nx, ny] : g.neighbours(x, y)) {
            same += g.get(nx, ny) == type ? 1 : 0;
        }
        return 0.3 * same - 0.01 * y;
    }
    for (const auto& [cx, cy] : removal) {
        g.at(cx, cy) = 0;
    }
    const int removed = before - g.count();
    double value = removed;
    if (g.rowCount(0) < 5) {
        value += 1.5 * g.count() + 100;
    } else {
        value += 1.5 * g.countDisconnected();
    }
    return value;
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
                best = Choice{angles[angles.size() / 2], pass == 1, v, static_cast<int>(cell.x),
                              static_cast<int>(cell.y)};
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
    _summary = std::string("result=") + result + " level=" + _levelName + figures;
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
    engine::Scene* scene = GameScreen::getScene();
    const int status = screen->getStatus();
    const int major = status & 0xFF00;
    const int minor = status & 0xFF;
    if (major == KGameStatusOver) {
        const bool won = minor == KGameStatusOverShowWin || minor == KGameStatusOverShowChallenge;
        if (won || minor == KGameStatusOverShowFail) {
            // The result popup has been asked for: let it slide in before the verdict.
            if (_resultSince < 0) {
                _resultSince = now;
            } else if (now - _resultSince >= kResultSeconds) {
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
        _moves.command(201);
        return;
    }
    _moves.aimAt(cannon->getPosition() + Utils::angleToDir(choice->angle) * 100);
    if (_moves.command(202)) {
        ++_shots;
        _swappedThisTurn = false;
        ELOG_DEBUG("bot: shot %d at %.1f degrees into (%d, %d), worth %.1f", _shots, choice->angle,
                   choice->cellX, choice->cellY, choice->value);
    }
}
