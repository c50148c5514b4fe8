// PopupGameWin — the won quest level: the score counted up star by star, the record, the awards.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

#include <utility>
#include <vector>

class AnimSprite;
class GameUIProgressBar;
namespace engine {
class LabelBMFont;
}

class PopupGameWin : public PopupLayer, public PopupEventDelegate {
public:
    static constexpr int kTag = idOf(PopupTag::Win);
    static constexpr int kTouchPriority = -101;
    // The award card opened over it, and the z order it gets.
    static constexpr int kAwardPopupTag = idOf(PopupTag::Award);
    static constexpr int kAwardPopupZOrder = 60;
    enum {
        KCommandHome = idOf(GameCommand::Home),
        KCommandLevels = idOf(GameCommand::Levels),
        KCommandReplay = idOf(GameCommand::Replay),
        KCommandNext = idOf(GameCommand::NextLevel),
    };
    // The keys start on the next level, the way on.
    int getKeyDefaultButtonId() const override { return KCommandNext; }
    // Ticks of the counting step in one phase.
    static constexpr int kTicksPerPhase = 25;

    using AwardList = std::vector<std::pair<int, int>>;
    // Opens the award card in `scene` at z with a copy of the list and the win popup as its listener,
    // shows it and returns it (it must take the award tag); null when it could not be opened. With
    // alreadyStored the items went to the stock with the win, and the card only shows them.
    using AwardPopupOpener = engine::Node* (*)(engine::Scene* scene, int zOrder, const AwardList& awards,
                                               bool alreadyStored, PopupEventDelegate* listener);
    // Where the award card comes from; until one is set, awards open nothing and the buttons come back.
    static void setAwardPopupOpener(AwardPopupOpener opener);
    static AwardPopupOpener getAwardPopupOpener();

    static engine::RefPtr<PopupGameWin> create(engine::Scene* scene, int zOrder,
                                               PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // Zero-based stage and level of the game won; before show().
    void setupLevel(int mainLevel, int subLevel);
    // A challenge the host started was won, not a quest level: the title names the challenge and there
    // is no next level to go on to; before show().
    void setupChallenge();
    bool isChallenge() const { return _challenge; }
    // The best score before this game, this game's score and the three star thresholds; before show().
    void setupScore(int bestScore, int score, int scoreScale1, int scoreScale2, int scoreScale3);
    // The awards earned; greys the buttons out until the award card closes.
    void prepareAwards(const AwardList& awards, bool alreadyStored = false);

    // Fills the texts, unlocks the challenge after level 1-2, slides in; counting starts 1 s later.
    void show() override;
    // Stops counting and puts score, stars, record and awards in their final state at once.
    void finishScoreCountingEffect();
    void playBreakRecordEffect();
    // Opens the award card (scheduled after counting when there are awards).
    void onSchedulePopupAward();
    // The award card closed: the buttons come back.
    void onPopupEventDismiss(engine::Node* layer) override;

    bool isTouchEnabledFlag() const { return _touchEnabledFlag; }
    bool isCounting() const { return _counting; }
    int getPhase() const { return _phase; }
    int getPhaseCount() const { return _phaseCount; }
    int getTick() const { return _tick; }
    const AwardList& getAwards() const { return _awards; }
    GameUIProgressBar* getStar(int index) const;
    engine::LabelBMFont* getScoreLabel() const { return _scoreLabel; }
    engine::LabelBMFont* getBestLabel() const { return _bestLabel; }
    engine::LabelBMFont* getTitleLabel() const { return _titleLabel; }
    engine::LabelBMFont* getThresholdLabel(int index) const;
    // The record badge, null until a record was broken.
    AnimSprite* getRecordBadge() const { return _recordBadge; }

    void onExit() override;

    PopupGameWin() = default;

protected:
    bool isTouchAccepted() const override { return _touchEnabledFlag; }
    // A tap while counting skips to the end and presses nothing.
    void onPopupTouchBegan(engine::Vec2 worldPoint) override;

private:
    void onScheduleEnable();
    void onScheduleCount();
    void celebrateStar(int phase);
    int thresholdOf(int phase) const;
    void computePhaseCount();
    void setButtonsLive(bool live);

    engine::Sprite* _background = nullptr;
    AnimSprite* _pig = nullptr;
    engine::LabelBMFont* _titleLabel = nullptr;
    GameUIProgressBar* _stars[3] = {nullptr, nullptr, nullptr};
    engine::LabelBMFont* _thresholdLabels[3] = {nullptr, nullptr, nullptr};
    engine::LabelBMFont* _scoreLabel = nullptr;
    engine::LabelBMFont* _bestLabel = nullptr;
    AnimSprite* _recordBadge = nullptr;

    int _mainLevel = 0;
    int _subLevel = 0;
    bool _challenge = false;
    int _bestScore = 0;
    int _score = 0;
    int _scoreScale[3] = {0, 0, 0};
    bool _touchEnabledFlag = false;
    bool _counting = false;
    bool _finished = false;
    int _phase = 1;
    int _phaseCount = 1;
    int _tick = 0;
    AwardList _awards;
    bool _awardsStored = false;
};
