// The still screen: with reduce motion on, a bomb, a thunder or a power clear does not shake the field
// and the thunder's bolt does not flicker; with it off the field shakes as it always did.
#include "GameScreenTestFixture.h"

#include "anim/AnimSprite.h"

namespace {

const char* const kRows = "1 1 2 2 3 3 4 4 5 5 6\n"
                          "0 0 0 0 0 0 0 0 0 0 0\n";

} // namespace

TEST_F(GameScreenTest, AStillScreenNeitherShakesNorFlickers) {
    for (bool still : {false, true}) {
        SCOPED_TRACE(still ? "reduce motion" : "full motion");
        GameData::instance()->setSettingReduceMotion(still);
        buildAndPlay(makeLevel(kRows, "", 1, 100, 5));
        const engine::Vec2 rest = screen->getPosition();
        const std::size_t childrenBefore = screen->getChildren().size();
        screen->playThunderBubbleBurstEffect(engine::Vec2(240, 500));
        screen->playBubbleBombOutEffect(engine::Vec2(240, 500));
        float moved = 0;
        bool flickered = false;
        for (int i = 0; i < 30; ++i) {
            world->step();
            moved = std::max(moved, (screen->getPosition() - rest).length());
            for (engine::Node* child : screen->getChildren()) {
                if (auto* bolt = dynamic_cast<AnimSprite*>(child); bolt && bolt->isSequencePlaying()) {
                    flickered = true;
                }
            }
        }
        EXPECT_GT(screen->getChildren().size(), childrenBefore) << "the burst still shows";
        EXPECT_EQ(moved > 1.f, !still);
        EXPECT_EQ(flickered, !still);
    }
}
