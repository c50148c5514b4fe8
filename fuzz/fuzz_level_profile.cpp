// fuzz_level_profile — level text (a shipped level or a designer's --level-file) through the level reader
// and every query the game screen makes of the level it read.
#include "FuzzSupport.h"

#include "level/GameLevelProfile.h"

#include <cstdlib>

namespace {

// A broken promise of the reader is a find, as much as a crash is.
void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void walkGroup(BubbleGroupProfile* group) {
    check(group->getRow() >= 0 && group->getRow() <= BubbleGroupProfile::kMaxRows);
    check(group->getCol() >= 0 && group->getCol() <= BubbleGroupProfile::kMaxCols);
    // The game places cell i at (i % cols, i / cols): the cells must be exactly the grid, or none.
    const auto cells = group->getBubbles();
    check(cells.empty() || cells.size() == static_cast<std::size_t>(group->getRow()) * group->getCol());
    for (int type : group->getPickType()) {
        check(type >= 1 && type <= 6);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    engine::RefPtr<GameLevelProfile> level =
        GameLevelProfile::createWithContent(fuzzsupport::asText(data, size));
    check(level != nullptr);

    for (int score : {-1, 0, 1, 1000, 2147483647}) {
        int rank = level->scoreToRank(score);
        check(rank >= 0 && rank <= 3);
    }
    (void)level->getPowerScaleStart();
    (void)level->getPowerScaleSequence();
    (void)level->getFirstTimeAward();

    // The shot queue, as the launcher consumes it, past its end.
    check(static_cast<int>(level->getShootBubbles().size()) <= GameLevelProfile::kMaxShootBubbles);
    int shots = level->getRemainBubbleCount();
    for (int k = 0; k < shots + 2; ++k) {
        (void)level->getCurShootBubble();
        (void)level->getNextShootBubble();
        level->advanceShootBubble();
    }
    level->addExtraShootBubble(10);
    check(level->getCurShootBubble() == 0 || level->getRemainBubbleCount() < 1);

    // Every group in turn, then the random picks past the last one, each randomised as the game does.
    const int groups = level->getGroupCount();
    check(groups <= GameLevelProfile::kMaxGroups);
    for (int k = 0; k < groups + 3; ++k) {
        BubbleGroupProfile* group = level->getCurGroup();
        check((group == nullptr) == (groups == 0));
        if (group) {
            walkGroup(group);
        }
        level->processBubbleGroups(level->getMode(), 1);
        if (group) {
            walkGroup(group);
        }
        level->advanceCurGroup();
    }

    // Guides: every step of every guide, and each condition the game raises.
    for (const auto& guide : level->getGuides()) {
        for (int i = -1; i <= guide->getContentCount(); ++i) {
            if (GuideContentProfile* step = guide->getContent(i)) {
                (void)step->getInfoText();
                (void)step->getActionPos();
            }
        }
    }
    for (int option = -1; option < 8; ++option) {
        (void)level->isGuideOptionDisabled(option);
    }
    for (int type = 0; type < 12; ++type) {
        for (int param : {0, 1, 2, 5}) {
            level->triggerGuide(type, param);
        }
    }
    level->reset();
    return 0;
}
