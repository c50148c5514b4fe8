// Stage — the one that stands now, and how the runtime makes one.
#include "engine/scene/Stage.h"

namespace engine {

namespace {
Stage::Maker gMaker = nullptr;
Stage* gCurrent = nullptr;
} // namespace

Stage* Stage::get() {
    if (!gCurrent && gMaker) {
        gCurrent = gMaker();
    }
    return gCurrent;
}

Stage* Stage::peek() {
    return gCurrent;
}

void Stage::setMaker(Maker make) {
    gMaker = make;
}

void Stage::setCurrent(Stage* stage) {
    gCurrent = stage;
}

} // namespace engine
