// Which button a direction key goes to: straight ahead before off to the side, nothing behind or beside,
// rows and columns judged by their overlap, ties to the earlier button; world y grows upwards.
#include "anim/KeyFocus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Case {
    const char* what;
    Rect from;
    KeyDirection direction;
    // Order matters: a result is a position in this list, and equal choices are settled by it.
    std::vector<Rect> candidates;
    // Index into candidates, or -1 when none of them lies that way.
    int expected;
};

} // namespace

TEST(KeyFocus, DirectionGoesToTheNearestButtonThatWay) {
    // It covers x 100 to 140 and y 100 to 120; the rows below are laid out around these spans.
    const Rect button(100, 100, 40, 20); // centre (120, 110)
    // Overlap is measured on the edges, not the centres. In the second row the candidate at y 112
    // to 132 shares 8 units with the button, so it counts as in the row and its gap of 60 beats
    // the other's 120. In the tie, the centres (80, 210) and (160, 210) are both 40 aside and 100
    // up, so index 0 wins.
    const Case cases[] = {
        {"the one in the same row beats a nearer one off to the side",
         button,
         KeyDirection::Right,
         {Rect(160, 150, 40, 20), Rect(200, 100, 40, 20)},
         1},
        {"slightly off the row still counts as the row when the two overlap",
         button,
         KeyDirection::Right,
         {Rect(260, 100, 40, 20), Rect(200, 112, 40, 20)},
         1},
        {"nothing to the right",
         button,
         KeyDirection::Right,
         {Rect(20, 100, 40, 20), Rect(100, 200, 40, 20)},
         -1},
        {"up means larger y", button, KeyDirection::Up, {Rect(100, 20, 40, 20), Rect(100, 200, 40, 20)}, 1},
        {"down means smaller y",
         button,
         KeyDirection::Down,
         {Rect(100, 20, 40, 20), Rect(100, 200, 40, 20)},
         0},
        {"more beside than ahead is another direction's",
         button,
         KeyDirection::Left,
         {Rect(40, 300, 40, 20)},
         -1},
        {"the nearest in the column first, however wide the one behind it",
         button,
         KeyDirection::Down,
         {Rect(130, 60, 40, 20), Rect(0, -200, 480, 200)},
         0},
        {"a wide tile below is straight down, before a nearer button beside the column",
         button,
         KeyDirection::Down,
         {Rect(200, 40, 40, 20), Rect(0, -120, 480, 120)},
         1},
        {"a button on the same spot is not a step", button, KeyDirection::Right, {button}, -1},
        {"equal choices: the earlier one",
         button,
         KeyDirection::Up,
         {Rect(60, 200, 40, 20), Rect(140, 200, 40, 20)},
         0},
    };
    for (const Case& c : cases) {
        // A mismatch does not stop the loop, so the text names the row that failed.
        EXPECT_EQ(KeyFocus::chooseInDirection(c.from, c.direction, c.candidates), c.expected) << c.what;
    }
}
