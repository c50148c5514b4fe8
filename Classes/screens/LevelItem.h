// LevelItem — one level's tile in the level selection: frame, number, miniature, best score and stars.
#pragma once

#include "screens/SelectItem.h"

#include <utility>
#include <vector>

class BubbleGroup;

class LevelItem : public SelectItem {
public:
    static engine::RefPtr<LevelItem> create();

    // The tile's three pictures; any of them may be missing (that part is simply not drawn).
    void setSpriteFrames(engine::SpriteFrame* frame, engine::SpriteFrame* background,
                         engine::SpriteFrame* labelPlate);
    // Sets the content size, places the parts around the centre and (re)starts the per-frame update.
    void setSize(engine::Size size);
    // Shows "01" to "10" for the level of its stage.
    void setLevel(int mainLevel, int subLevel);
    // Stars for rank 1 to 3 and above; hidden below 1.
    void setRank(int rank);
    // The best score; hidden below 1.
    void setScore(int score);
    // The miniature of the level's bubbles drawn at `scale`, with the grid origin at `position` in the
    // tile's own coordinates. Only the first call builds one.
    void setBubbleLayout(int rows, int cols, engine::Vec2 position,
                         const std::vector<std::pair<int, int>>& bubbles, float scale);

    int getMainLevel() const { return _mainLevel; }
    int getSubLevel() const { return _subLevel; }
    engine::Sprite* getFrame() const { return _frame; }
    engine::Sprite* getBackground() const { return _background; }
    engine::Sprite* getLabelPlate() const { return _plate; }
    engine::Sprite* getStars() const { return _stars; }
    engine::LabelBMFont* getNumberLabel() const { return _number; }
    engine::LabelBMFont* getScoreLabel() const { return _score; }
    BubbleGroup* getBubbleLayout() const { return _layout; }

    bool init() override;

    LevelItem() = default;

private:
    void placeParts();

    engine::Sprite* _frame = nullptr;
    engine::Sprite* _background = nullptr;
    engine::Sprite* _plate = nullptr;
    engine::Sprite* _stars = nullptr;
    engine::LabelBMFont* _number = nullptr;
    engine::LabelBMFont* _score = nullptr;
    BubbleGroup* _layout = nullptr;
    int _mainLevel = 0;
    int _subLevel = 0;
};
