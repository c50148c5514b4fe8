// StageItem — one stage's tile in the level selection: the stage picture and how many levels are won.
#pragma once

#include "screens/SelectItem.h"

#include <string>

class StageItem : public SelectItem {
public:
    static engine::RefPtr<StageItem> create();

    // Sets the content size, places the picture and the label, and (re)starts the per-frame update.
    void setSize(engine::Size size);
    void setBg(engine::SpriteFrame* frame);
    // Shows "done/total" on the tile.
    void setLevelComplete(int done, int total);
    // A stage tile shows no status of its own (locked stages come with their own picture).
    void setStatus(int) {}

    engine::Sprite* getPicture() const { return _picture; }
    engine::LabelBMFont* getProgressLabel() const { return _label; }

    bool init() override;

    StageItem() = default;

private:
    engine::Sprite* _picture = nullptr;
    engine::LabelBMFont* _label = nullptr;
};
