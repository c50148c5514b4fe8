// PopupMessageBox — the plain message or question every screen shows, with OK or OK and Cancel.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

#include <string>

class PopupMessageBox : public PopupLayer {
public:
    // Scene tag and touch priority: above every other popup.
    static constexpr int kTag = idOf(PopupTag::MessageBox);
    static constexpr int kTouchPriority = -10000;
    static constexpr int kButtonOk = 25;
    static constexpr int kButtonCancel = 26;
    // Mode 1 is a notice that reports nothing; mode 3 asks with OK and Cancel; mode 4 is a notice whose
    // closing moves the game on; other modes show OK alone and report it.
    static constexpr int kModeNotice = 1;
    static constexpr int kModeQuestion = 3;
    static constexpr int kModeNextRound = 4;
    // The question whether to replay the daily challenge, which uses up one of the day's plays.
    static constexpr int kDirectReplayChallenge = 4;

    // Every caller passes z 10000. `direct` is carried for the listener, which chooses where to go next.
    static engine::RefPtr<PopupMessageBox> create(engine::Scene* scene, int zOrder, const std::string& text,
                                                  int direct, int mode, PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, const std::string& text, int direct, int mode,
              PopupEventDelegate* listener);

    // An identity for the listener; -1 until set.
    void setPMBId(int id) { _pmbId = id; }
    int getPMBId() const { return _pmbId; }
    int getDirect() const { return _direct; }
    int getMode() const { return _mode; }
    const std::string& getText() const { return _text; }
    // The button that closed the box, -1 until one was clicked.
    int getClickedButton() const { return _clickedButton; }
    // Still up and not yet answered.
    bool isAwaitingAnswer() const { return !_clicked && !_dismissed; }

    // Only the first click counts; the box then shrinks and is dismissed.
    void clickItem(int id) override;

    // The button a player who backs out means: Cancel on a question, else the only button; null once
    // the box has its answer.
    AnimButton* getBackKeyButton() const;
    // The box of the scene while it is shown and waits for its answer, or null.
    static PopupMessageBox* findAwaitingAnswer(engine::Scene* scene);
    // The back key of a keyboard or pad over a waiting box: taps its back-key button as a finger
    // would. False when no box waits (the back key then goes to the screens as usual).
    static bool answerBackKey(engine::Scene* scene);
    // A question starts on Cancel, so that a key pressed twice never answers yes to it.
    int getKeyDefaultButtonId() const override { return _mode == kModeQuestion ? kButtonCancel : kButtonOk; }
    void collectKeyTargets(std::vector<KeyFocusTarget>& out) const override;

    PopupMessageBox() = default;

protected:
    // The listener hears of the closing unless the box was a mode-1 notice or was cancelled.
    void reportDismiss() override;

private:
    std::string _text;
    int _direct = 0;
    int _mode = 0;
    int _pmbId = -1;
    bool _clicked = false;
    int _clickedButton = -1;
};
