// PopupChallengeWin — the end of a challenge run: rows cleared, the best so far and the bombs won.
#pragma once

#include "popups/PopupLayer.h"
#include "rules/GameIds.h"

class AnimSprite;
namespace engine {
class LabelBMFont;
}

class PopupChallengeWin : public PopupLayer {
public:
    static constexpr int kTag = idOf(PopupTag::ChallengeWin);
    static constexpr int kTouchPriority = -10;
    enum {
        KCommandHome = idOf(GameCommand::Home),
        KCommandReplay = idOf(GameCommand::Replay),
        KCommandShop = idOf(GameCommand::Shop),
    };

    static engine::RefPtr<PopupChallengeWin> create(engine::Scene* scene, int zOrder,
                                                    PopupEventDelegate* listener);
    bool init(engine::Scene* scene, int zOrder, PopupEventDelegate* listener);

    // Fills the labels; the bomb lights up when any were won. `bestRows` is the best before this run.
    void setInfo(int rows, int bestRows, int bombs);
    int getRows() const { return _rows; }
    int getBestRows() const { return _bestRows; }
    int getBombs() const { return _bombs; }
    // Slides in from below; takes taps at once.
    void show() override;

    AnimSprite* getBombPicture() const { return _bomb; }
    engine::LabelBMFont* getRowsLabel() const { return _rowsLabel; }
    engine::LabelBMFont* getBestRowsLabel() const { return _bestLabel; }
    engine::LabelBMFont* getBombsLabel() const { return _bombsLabel; }

    PopupChallengeWin() = default;

private:
    engine::LabelBMFont* addLabel(const std::string& text, engine::Vec2 position, float fontScale);

    engine::Sprite* _background = nullptr;
    AnimSprite* _bomb = nullptr;
    engine::LabelBMFont* _rowsLabel = nullptr;
    engine::LabelBMFont* _bestLabel = nullptr;
    engine::LabelBMFont* _bombsLabel = nullptr;
    int _rows = 0;
    int _bestRows = 0;
    int _bombs = 0;
};
