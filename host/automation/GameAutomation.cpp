// GameAutomation — the game's side of the desktop automation and the designer's direct-play options.
#include "GameAutomation.h"

#include "app/ScreenFlow.h"
#include "app/StoryProgress.h"
#include "app/Utils.h"
#include "data/GameData.h"
#include "engine/base/OutsideFile.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameScreen.h"
#include "game/GameUILayer.h"
#include "game/GameUIPowerItemPanel.h"
#include "game/LevelEnding.h"
#include "host/automation/ScriptRunner.h"
#include "jni/GameApp.h"
#include "level/GameLevelProfile.h"
#include "playfield/BubbleGroup.h"
#include "playfield/Bumper.h"
#include "playfield/BumperGroup.h"
#include "playfield/Cannon.h"
#include "playfield/GridBubble.h"
#include "playfield/NextBubble.h"
#include "screens/SelectLevelScreen.h"
#include "screens/StoryScreen.h"

#include <cstdlib>

namespace {

// Answers the questions scripts and the bot put to the game, and turns the direct-play options
// into a first screen. prepare comes first: it sets the level or story through overrides on
// GameScreen, GameApp and GameData, and creates the bot. hooks then wraps the static dump and
// condition, and the bot if there is one, into callbacks for the host. The helpers in the unnamed
// namespace read live game objects, and dump and condition share the same screen and status names,
// so a name seen in a dump can be waited for in a script.
const char* screenName(engine::Scene* scene) {
    if (!scene) {
        return "none";
    }
    // The type is tested as well as the tag, so some other node under the same tag falls through
    // to the later tests.
    if (dynamic_cast<GameScreen*>(scene->getChildByTag(KScreenTagGame))) {
        return "game";
    }
    if (scene->getChildByTag(KScreenTagMainMenu)) {
        return "menu";
    }
    if (scene->getChildByTag(KScreenTagSelectLevel)) {
        return "select";
    }
    // The story screen is found by its type among the scene's direct children, not by a tag, so
    // nesting it deeper would turn the answer into "other".
    for (const auto& child : scene->getChildren()) {
        if (dynamic_cast<StoryScreen*>(child.get())) {
            return "story";
        }
    }
    return "other";
}

// Takes a status with its low byte already masked off; with the minor part left in, the switch
// would fall to "none". Scripts spell these strings in `status=`, so changing one breaks them.
const char* majorName(int major) {
    switch (major) {
    case KGameStatusStart:
        return "start";
    case KGameStatusReady:
        return "ready";
    case KGameStatusPrepare:
        return "prepare";
    case KGameStatusPlay:
        return "play";
    case KGameStatusSettle:
        return "settle";
    case KGameStatusOver:
        return "over";
    case KGameStatusChallengeRound:
        return "round";
    default:
        return "none";
    }
}

// The popups the game uses, by scene tag.
const int kPopupTags[] = {100, 101, 102, 104, 105, 108, 109, 110, 112, 114, 115, 10000};

nlohmann::json playerData() {
    GameData* data = GameData::instance();
    nlohmann::json j;
    j["settings"] = {
        {"music", data->getSettingMusic()},           {"sfx", data->getSettingSfx()},
        {"shootMode", data->getSettingShootMode()},   {"musicVolume", data->getSettingMusicVolume()},
        {"sfxVolume", data->getSettingSfxVolume()},   {"reduceMotion", data->getSettingReduceMotion()},
        {"challengeCount", data->getChallengeCount()}};
    nlohmann::json records = nlohmann::json::array();
    for (const auto& r : data->getQuestLevels()) {
        // Levels count from 0 in the records and from 1 in the text, as --level spells them: main
        // 1, sub 2 becomes "2-3".
        records.push_back(
            {{"level", std::to_string(r->getMainLevel() + 1) + "-" + std::to_string(r->getSubLevel() + 1)},
             {"status", r->getStatus()},
             {"bestScore", r->getBestScore()},
             {"bestRank", r->getBestRank()},
             {"completeCount", r->getLevelCompleteCount()}});
    }
    j["records"] = records;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : data->getAllPowerItems()) {
        items.push_back(
            {{"type", item->getType()}, {"count", item->getCount()}, {"free", item->getFreeCount()}});
    }
    j["items"] = items;
    nlohmann::json stories = nlohmann::json::array();
    for (int story = 1; story <= StoryProgress::kStoryCount; ++story) {
        stories.push_back(StoryProgress::isSeen(story));
    }
    j["storiesSeen"] = stories;
    j["currentLevel"] = std::to_string(data->getCurQuestLevelMain() + 1) + "-" +
                        std::to_string(data->getCurQuestLevelSub() + 1);
    return j;
}

// Builds the "game" part of the dump. Parts whose object is missing are left out altogether
// (shotsLeft, target, cannon, next, grid, itemPanel), so a reader must test for the key first;
// bumpers is there even when empty.
nlohmann::json gameState(GameScreen* s) {
    nlohmann::json j;
    const int status = s->getStatus();
    // The high byte is the major phase and the low byte a step within it: 0x0305 would split into
    // 0x0300 and 5. The whole value is kept too, for an exact `status=` number.
    j["status"] = {{"value", status}, {"major", majorName(status & 0xFF00)}, {"minor", status & 0xFF}};
    j["score"] = s->getScore();
    j["power"] = s->getPower();
    j["powerThreshold"] = s->getPowerThreshold();
    j["powerLevel"] = s->getPowerLevel();
    j["combo"] = s->getComboCount();
    j["targetReached"] = s->isTargetReached();
    j["allCleared"] = s->isAllCleared();
    j["activePopup"] = s->getActivePopupTag();
    j["fallingBubbles"] = s->getBounceBubbles().size();
    if (GameLevelProfile* p = s->getProfile()) {
        j["shotsLeft"] = std::max(0, p->getRemainBubbleCount());
        j["target"] = {{"kind", p->getTarget()}, {"condition", p->getTargetCondition()}};
    }
    if (Cannon* c = s->getCannon()) {
        j["cannon"] = {{"type", c->getShootBubble()},
                       {"angle", c->getBarrelAngle()},
                       {"target", c->getTargetAngle()},
                       {"enabled", c->isEnable()}};
        j["cannonPos"] = {c->getPositionX(), c->getPositionY()};
    }
    if (NextBubble* n = s->getNextBubble()) {
        // 0 stands for an empty queue; a missing key means there is no NextBubble object at all.
        j["next"] = n->isEmpty() ? 0 : n->getQueue().front();
    }
    nlohmann::json cells = nlohmann::json::array();
    if (BubbleGroup* g = s->getBubbleGroup()) {
        for (const auto& b : g->findAllBubbles()) {
            engine::Vec2 w = b->getWorldPos();
            cells.push_back({{"x", b->getGridX()},
                             {"y", b->getGridY()},
                             {"type", b->getType()},
                             {"shield", b->getShield()},
                             {"pos", {w.x, w.y}}});
        }
        j["grid"] = {{"rows", g->getContentRowCount()},
                     {"cols", g->getColCount()},
                     {"removedLines", g->getRemoveLineCount()},
                     {"cells", cells}};
    }
    nlohmann::json bumpers = nlohmann::json::array();
    if (BumperGroup* bg = s->getBumperGroup()) {
        for (int i = 0; i < bg->getBumperPlaceHolderCount(); ++i) {
            // Empty places are skipped, so "place" carries the index: an entry's position in the
            // array does not tell where the bumper sits.
            if (Bumper* b = bg->getBumperPlaceHolder(i)) {
                bumpers.push_back({{"place", i}, {"type", b->getType()}});
            }
        }
    }
    j["bumpers"] = bumpers;
    if (GameUIPowerItemPanel* panel = s->getUILayer() ? s->getUILayer()->getPowerItemPannel() : nullptr) {
        nlohmann::json slots = nlohmann::json::array();
        for (int i = 0; i < GameUIPowerItemPanel::kSlotCount; ++i) {
            PowerItemInfo* item = panel->getItem(i);
            engine::LabelBMFont* badge = panel->getCountLabel(i);
            // An empty slot is still written, as type 0, so that the position in this array stays
            // the slot number.
            slots.push_back(
                {{"type", item ? item->getType() : 0}, {"badge", badge ? badge->getString() : ""}});
        }
        j["itemPanel"] = {{"visible", panel->isVisible()}, {"open", panel->isShown()}, {"slots", slots}};
    }
    return j;
}

// Whether level text builds a grid; a seeded game still starts from its seed's first draw.
bool definesABubbleGroup(const std::string& text) {
    // Must be declared before the level is built. As a named local it outlives the temporary
    // profile of the next line and is destroyed only once the group count has been read.
    RandomDrawsUndone keep;
    return GameLevelProfile::createWithContent(text)->getGroupCount() > 0;
}
} // namespace

// Keeps its own copy of the options, so later changes to the caller's have no effect here.
GameAutomation::GameAutomation(const DesktopOptions& options) : _options(options) {}

// Writes stage and level only on success. For "4-10" the stage digit gives 3; the tail is read as
// 1, then 10, and gives 9.
bool GameAutomation::parseLevel(const std::string& text, int& stage, int& level) {
    // Only the canonical spelling: the name is echoed in result lines, replays and reports, where " 1-1" or
    // "1-01" would name the same level twice.
    const auto dash = text.find('-');
    // A dash at index 1 also guarantees two characters, so text[0] and substr(2) stay in range,
    // and a text without a dash fails here too. The stage is one digit, so more than nine stages
    // would need a different test.
    if (dash != 1 || text[0] < '1' || text[0] - '0' > GameData::kQuestStageCount) {
        return false;
    }
    const std::string tail = text.substr(2);
    int l = 0;
    for (char c : tail) {
        // A zero is refused only as the first digit: "01" fails while "10" passes.
        if (c < '0' || c > '9' || (l == 0 && c == '0')) {
            return false;
        }
        l = l * 10 + (c - '0');
        // Tested after each digit, not at the end, so a long row of digits is refused before l can
        // overflow.
        if (l > GameData::kQuestLevelsPerStage) {
            return false;
        }
    }
    // Catches an empty tail, as in "2-", where the loop never ran.
    if (l < 1) {
        return false;
    }
    stage = text[0] - '1';
    level = l - 1;
    return true;
}

// The text read here is dropped; prepare reads the level file again. Both use the same size limit,
// so they agree on a file that has not changed in between.
bool GameAutomation::checkHandedFiles(const DesktopOptions& options, std::string& error) {
    std::string text, why;
    if (!options.levelFile.empty()) {
        if (!engine::readOutsideFile(options.levelFile, GameLevelProfile::kMaxFileBytes, text, why)) {
            error = "--level-file: " + options.levelFile + " can't be used: " + why;
            return false;
        }
    }
    if (!options.scriptFile.empty()) {
        // Only whether it can be read: a line it can't take fails the run later, naming the line (exit 1).
        if (!engine::readOutsideFile(options.scriptFile, ScriptRunner::kMaxBytes, text, why)) {
            error = "--script: " + options.scriptFile + " can't be used: " + why;
            return false;
        }
    }
    return true;
}

// A level file wins over --level, and --autoplay is refused only when neither is given. Call it
// before hooks, which looks at the bot made here.
bool GameAutomation::prepare(std::string& error) {
    if (!_options.levelFile.empty()) {
        std::string text, why;
        if (!engine::readOutsideFile(_options.levelFile, GameLevelProfile::kMaxFileBytes, text, why)) {
            error = "--level-file: " + _options.levelFile + " can't be used: " + why;
            return false;
        }
        if (text.empty()) {
            error = "--level-file: " + _options.levelFile + " is empty";
            return false;
        }
        if (!definesABubbleGroup(text)) {
            error = "--level-file: " + _options.levelFile +
                    " defines no bubble group (a level needs a GroupID= section with its GroupBubbles= rows)";
            return false;
        }
        // The level's text is handed over directly, so no quest record has to exist for it.
        GameScreen::setLevelTextOverride(text);
        // No record: a designer's level leaves the player's progress alone.
        GameData::instance()->setPlayingLevelInfo(nullptr);
    } else if (_options.level == "challenge") {
        // The daily challenge, straight in: the day's play count is the menu's business, not the designer's.
        GameData::instance()->setPlayingLevelInfo(GameData::instance()->getChallengeLevelInfo(0, 0));
    } else if (!_options.level.empty()) {
        int stage = 0, level = 0;
        if (!parseLevel(_options.level, stage, level)) {
            error = "--level: '" + _options.level + "' is not a quest level (1-1 to 4-10) or \"challenge\"";
            return false;
        }
        // parseLevel has already brought both numbers into range and down to a count from 0: "2-3"
        // asks for (1, 2).
        GameData::instance()->setPlayingLevelInfo(GameData::instance()->getQuestLevelInfo(stage, level));
    } else if (_options.autoplay) {
        error = "--autoplay needs --level or --level-file";
        return false;
    }
    if (_options.story != 0) {
        // Both options would claim the one first-scene override, and the later call below would
        // win, so the pair is refused.
        if (!_options.level.empty() || !_options.levelFile.empty()) {
            error = "--story cannot be combined with --level or --level-file";
            return false;
        }
        // Shown as the player would see it, closing to its stage; the player's record of the stories
        // told is left alone.
        const int story = _options.story;
        // The story number is captured by value because the callback may run after this function
        // has returned.
        GameApp::setFirstSceneOverride(
            [story] { return StoryScreen::createScrene(story, StoryProgress::returnArgOf(story)); });
    }
    if (!_options.level.empty() || !_options.levelFile.empty()) {
        // A callback rather than a finished scene: GameScreen::scene() runs only when the callback
        // is called, by which time the level chosen above is in place. The return type is spelled
        // out so that both returns convert to the same pointer type.
        GameApp::setFirstSceneOverride([]() -> engine::RefPtr<engine::Scene> {
            auto scene = GameScreen::scene();
            if (!scene) {
                // The level could not be built: the usual first screen rather than an empty window.
                return ScreenFlow::createScene(KScreenIdSplash, 0);
            }
            return scene;
        });
    }
    // Made last, after every check has passed, so a refused start leaves no bot behind.
    if (_options.autoplay) {
        _bot = std::make_unique<SolverBot>();
        // Without --seed the bot gets 0, a fixed number, not one that changes from run to run.
        _bot->setSeed(_options.seed.value_or(0));
        _bot->setSkill(_options.bot == "casual" ? SolverBot::Skill::Casual : SolverBot::Skill::Perfect);
        _bot->setCheckPredictions(_options.checkPredictions);
        _bot->setHurryEnding(_options.hurryEnding);
        // The same order as above: when both are given, the file is what is played, so the file is
        // what the bot names.
        _bot->setLevelName(_options.levelFile.empty() ? _options.level : _options.levelFile);
    }
    return true;
}

// The callbacks hold a plain pointer to the bot and to this object, so the GameAutomation must
// outlive the host's use of them. Without a bot, afterStep and exitStatus stay empty and must be
// tested before being called.
GameHooks GameAutomation::hooks() {
    GameHooks h;
    h.dump = [] { return dump(); };
    h.condition = [](const std::string& c) { return condition(c); };
    if (_bot) {
        SolverBot* bot = _bot.get();
        // The bot is given the Director's total time, not the wall clock.
        h.afterStep = [bot] { bot->step(engine::Director::getInstance()->getTotalTime()); };
        h.exitStatus = [bot, this] {
            // A script, when there is one, decides when the run ends; the bot only plays.
            if (!_options.scriptFile.empty() || !bot->isFinished()) {
                // Negative means "carry on"; the host ends the run on 0 or more.
                return -1;
            }
            return bot->getExitStatus();
        };
    }
    return h;
}

std::string GameAutomation::getSummary() const {
    return _bot && _bot->isFinished() ? _bot->getSummary() : std::string();
}

// Static and independent of the bot, so it also serves a run that only has a script. "game" is
// there only while a GameScreen exists; "popups" and "player" are present in every dump.
nlohmann::json GameAutomation::dump() {
    nlohmann::json j;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    j["screen"] = screenName(scene);
    if (auto* select =
            scene ? dynamic_cast<SelectLevelScreen*>(scene->getChildByTag(KScreenTagSelectLevel)) : nullptr) {
        // Which of its two lists the level selection shows: the stages, or one stage's levels.
        j["selectMode"] = select->getMode() == SelectLevelScreen::KModeLevel ? "levels" : "stages";
    }
    nlohmann::json popups = nlohmann::json::array();
    if (scene) {
        for (int tag : kPopupTags) {
            if (engine::Node* p = scene->getChildByTag(tag)) {
                // A popup can be in the scene and hidden, so both facts are reported: being listed
                // is not the same as being shown.
                popups.push_back({{"tag", tag}, {"visible", p->isVisible()}});
            }
        }
    }
    j["popups"] = popups;
    if (GameScreen* s = GameScreen::instance()) {
        j["game"] = gameState(s);
    }
    j["player"] = playerData();
    return j;
}

// Three answers: true, false for "not now", and nothing for an unknown condition, so a misspelt
// one can be told from one that has yet to come true. Without a running game the status, score and
// shot conditions are false, while aim holds.
std::optional<bool> GameAutomation::condition(const std::string& c) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    GameScreen* s = GameScreen::instance();
    auto value = [&c](std::size_t at) { return c.substr(at); };
    if (c.rfind("screen=", 0) == 0) {
        return value(7) == screenName(scene);
    }
    if (c.rfind("status=", 0) == 0) {
        if (!s) {
            return false;
        }
        std::string v = value(7);
        // A number is compared with the whole status, minor step included; a name only with the
        // major phase. Base 0 lets the number be written as the dump's decimal value or in hex
        // with 0x.
        if (!v.empty() && (std::isdigit(static_cast<unsigned char>(v[0])))) {
            return std::strtol(v.c_str(), nullptr, 0) == s->getStatus();
        }
        return v == majorName(s->getStatus() & 0xFF00);
    }
    if (c.rfind("minor=", 0) == 0) {
        return s && std::atoi(value(6).c_str()) == (s->getStatus() & 0xFF);
    }
    if (c.rfind("popup=", 0) == 0) {
        engine::Node* p = scene ? scene->getChildByTag(std::atoi(value(6).c_str())) : nullptr;
        return p && p->isVisible();
    }
    // Not the opposite of popup=: this one asks that the node be gone from the scene. A popup that
    // is present but hidden satisfies neither. With no scene it holds.
    if (c.rfind("nopopup=", 0) == 0) {
        return !(scene && scene->getChildByTag(std::atoi(value(8).c_str())));
    }
    if (c.rfind("score>=", 0) == 0) {
        return s && s->getScore() >= std::atoi(value(7).c_str());
    }
    if (c == "aim>=bot" || c == "aim<=bot") {
        // Whether the barrel has turned as far left (>=) or right (<=) as where the perfect bot would
        // shoot the bubble in the cannon now: lets a script aim with held keys. With no shot to take
        // it holds, so a script waiting on it goes on.
        const Cannon* cannon = s ? s->getCannon() : nullptr;
        if (!cannon || (s->getStatus() & 0xFF00) != KGameStatusPlay) {
            return true;
        }
        // A static call, so it works in a script's run without --autoplay.
        const std::optional<SolverBot::Choice> best = SolverBot::chooseShot(s, false);
        if (!best) {
            return true;
        }
        const float angle = cannon->getTargetAngle();
        // c[3] is the '<' or '>' of the condition. Larger angles lie further left: with the bot's
        // choice at 100 and the cannon's target at 95, aim<=bot holds and aim>=bot does not.
        return c[3] == '>' ? angle >= best->angle : angle <= best->angle;
    }
    if (c == "ending" || c == "hurried" || c == "ended") {
        // The level is decided and its result not yet in the player's hands (a tap now hurries it); it
        // has been hurried; its ending has played to the end.
        const LevelEnding* ending = s ? s->getEnding() : nullptr;
        // Tested on its own because the other two also require the ending to be running. "ending"
        // goes on holding after a hurry, while "hurried" needs both.
        if (c == "ended") {
            return ending && ending->isOver();
        }
        return ending && ending->isRunning() && (c == "ending" || ending->isHurried());
    }
    // Being in the play phase is not enough: the cannon must be enabled and no child may carry the
    // shoot-bubble tag, so a script that fires twice waits for the first bubble to be gone.
    if (c.rfind("shot=ready", 0) == 0) {
        // The cannon can take a shot now.
        return s && (s->getStatus() & 0xFF00) == KGameStatusPlay && s->getCannon() &&
               s->getCannon()->isEnable() && !s->getChildByTag(KGameTagShootBubble);
    }
    return std::nullopt;
}
