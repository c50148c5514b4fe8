// Keys and controller buttons in the game's terms: which do what, held aim with its fine step and the
// stick's dead zone, menu steps from keys, d-pad and stick, repeats, the full-screen keys, and letting go
// when the window loses focus.
#include "host/desktop/DesktopControls.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = PlayerInput::Kind;

// The event is zeroed first, so whatever is not set here reads as 0. Modifiers travel in the event
// itself: a test that wants Shift or Alt held must pass them in mod.
SDL_Event key(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event button(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// Travel runs from -1 to 1 and is scaled to SDL's axis range, so 0.5 becomes 16383. It must stay
// within those limits, as 1.5 would give 49150, which does not fit a Sint16.
SDL_Event stick(float travel, SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_LEFTX) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(travel * 32767);
    return e;
}

// Only the inputs of one kind (a direction key also aims, an aim key also steps through menus).
std::vector<PlayerInput> only(const std::vector<PlayerInput>& in, Kind kind) {
    std::vector<PlayerInput> out;
    for (const PlayerInput& i : in) {
        if (i.kind == kind) {
            out.push_back(i);
        }
    }
    return out;
}

// Hands over one event and returns just the inputs that event caused. It also expects no window
// command, so the full-screen keys have to go to handle() directly.
std::vector<PlayerInput> feed(DesktopControls& c, const SDL_Event& e) {
    std::vector<PlayerInput> out;
    EXPECT_EQ(c.handle(e, out), DesktopControls::WindowCommand::None);
    return out;
}

// SDL's key map (which key a scancode names) exists once its video part is up.
class DesktopControlsTest : public ::testing::Test {
protected:
    // A failed assertion here makes the test body be skipped, so no test runs without the key map.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

} // namespace

TEST_F(DesktopControlsTest, EachKeyAndButtonDoesItsOneThing) {
    struct Case {
        SDL_Event press;
        Kind kind;
        int id = 0;      // the direction of a menu step
        float value = 0; // the way a page turns
    };
    // Directions are 0 left, 1 right, 2 up and 3 down; pages turn back with -1 and on with 1.
    // Fields left out of a row are 0 and are checked as such.
    const Case cases[] = {
        {key(SDL_SCANCODE_SPACE, true), Kind::Press},
        {key(SDL_SCANCODE_RETURN, true), Kind::Press},
        {key(SDL_SCANCODE_KP_ENTER, true), Kind::Press},
        {key(SDL_SCANCODE_TAB, true), Kind::Swap},
        {key(SDL_SCANCODE_P, true), Kind::Pause},
        {key(SDL_SCANCODE_I, true), Kind::Items},
        {key(SDL_SCANCODE_ESCAPE, true), Kind::Back},
        {key(SDL_SCANCODE_UP, true), Kind::Navigate, 2},
        {key(SDL_SCANCODE_W, true), Kind::Navigate, 2},
        {key(SDL_SCANCODE_DOWN, true), Kind::Navigate, 3},
        {key(SDL_SCANCODE_S, true), Kind::Navigate, 3},
        {key(SDL_SCANCODE_PAGEUP, true), Kind::Page, 0, -1},
        {key(SDL_SCANCODE_PAGEDOWN, true), Kind::Page, 0, 1},
        {button(SDL_CONTROLLER_BUTTON_A, true), Kind::Press},
        {button(SDL_CONTROLLER_BUTTON_X, true), Kind::Swap},
        {button(SDL_CONTROLLER_BUTTON_Y, true), Kind::Items},
        {button(SDL_CONTROLLER_BUTTON_START, true), Kind::Pause},
        {button(SDL_CONTROLLER_BUTTON_B, true), Kind::Back},
        {button(SDL_CONTROLLER_BUTTON_DPAD_UP, true), Kind::Navigate, 2},
        {button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), Kind::Navigate, 3},
        {button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true), Kind::Page, 0, -1},
        {button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), Kind::Page, 0, 1},
    };
    for (const Case& c : cases) {
        // New controls for each row, so a key still held from the row before cannot change the
        // result.
        DesktopControls controls;
        std::vector<PlayerInput> in = feed(controls, c.press);
        ASSERT_EQ(in.size(), 1u) << c.press.type;
        EXPECT_EQ(in[0].kind, c.kind) << c.press.type;
        EXPECT_EQ(in[0].id, c.id) << c.press.type;
        EXPECT_EQ(in[0].value, c.value) << c.press.type;
    }
    // The aim keys and the d-pad's sides also step through menus, each press once.
    const std::pair<SDL_Event, int> sides[] = {
        {key(SDL_SCANCODE_LEFT, true), 0},
        {key(SDL_SCANCODE_A, true), 0},
        {key(SDL_SCANCODE_RIGHT, true), 1},
        {key(SDL_SCANCODE_D, true), 1},
        {button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), 0},
        {button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), 1},
    };
    for (const auto& [press, dir] : sides) {
        DesktopControls controls;
        // One press gives two inputs here, a menu step and an aim change, so each kind is counted
        // on its own.
        std::vector<PlayerInput> in = feed(controls, press);
        ASSERT_EQ(only(in, Kind::Navigate).size(), 1u) << press.type;
        EXPECT_EQ(only(in, Kind::Navigate)[0].id, dir) << press.type;
        EXPECT_EQ(only(in, Kind::Aim).size(), 1u) << press.type;
    }
    DesktopControls controls;
    // A held key repeating, a release and an unmapped key do nothing, but a held direction walks on.
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_SPACE, true, KMOD_NONE, true)).empty());
    EXPECT_EQ(only(feed(controls, key(SDL_SCANCODE_DOWN, true, KMOD_NONE, true)), Kind::Navigate).size(), 1u);
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_DOWN, false)).empty());
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_SPACE, false)).empty());
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_Q, true)).empty());
    EXPECT_TRUE(feed(controls, button(SDL_CONTROLLER_BUTTON_A, false)).empty());
}

TEST_F(DesktopControlsTest, FullScreenKeysGoToTheWindowNotTheGame) {
    DesktopControls controls;
    // Shared by both calls and checked once at the end, so neither key may leave an input for the
    // game.
    std::vector<PlayerInput> out;
    EXPECT_EQ(controls.handle(key(SDL_SCANCODE_F11, true), out),
              DesktopControls::WindowCommand::ToggleFullscreen);
    EXPECT_EQ(controls.handle(key(SDL_SCANCODE_RETURN, true, KMOD_LALT), out),
              DesktopControls::WindowCommand::ToggleFullscreen);
    EXPECT_TRUE(out.empty()) << "Alt+Enter does not also shoot";
}

TEST_F(DesktopControlsTest, HeldAimAddsUpAndIsLetGoOnFocusLoss) {
    DesktopControls controls;
    // Feeds one event, expects exactly one aim change and returns its rate. The -99 stands for no
    // change: no expected rate equals it, so the comparison fails too, without reading from an
    // empty vector.
    auto rateAfter = [&](const SDL_Event& e) {
        std::vector<PlayerInput> in = only(feed(controls, e), Kind::Aim);
        EXPECT_EQ(in.size(), 1u) << "one aim change per change of what is held";
        return in.empty() ? -99.0f : in.back().value;
    };
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LEFT, true)), -1);
    // Pressing Shift alone changes the rate, because Left is still held.
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT)), -DesktopControls::kFineRate);
    // Right with Left held: the two cancel; D is the same key as Right.
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_D, true, KMOD_LSHIFT)), 0);
    // With Left gone only D is held, so the aim turns right, still at the fine rate.
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LEFT, false, KMOD_LSHIFT)), DesktopControls::kFineRate);
    EXPECT_TRUE(only(feed(controls, key(SDL_SCANCODE_D, true, KMOD_LSHIFT, true)), Kind::Aim).empty())
        << "repeats change nothing";
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LSHIFT, false)), 1);
    // The stick and the d-pad add to the keys, never beyond full speed.
    EXPECT_TRUE(only(feed(controls, stick(1)), Kind::Aim).empty()) << "already at full speed";
    // D, the stick and the d-pad now sum to 1. Before this press D and the stick made 2, cut to 1,
    // so the rate is unchanged and nothing is sent.
    EXPECT_TRUE(only(feed(controls, button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)), Kind::Aim).empty())
        << "1 + 1 - 1";
    // Centring the stick leaves D at 1 and the d-pad at -1, which cancel.
    EXPECT_EQ(rateAfter(stick(0)), 0);
    std::vector<PlayerInput> out;
    // D and the d-pad are still held here, but an input goes out only when the rate changes.
    controls.releaseAll(out);
    EXPECT_TRUE(out.empty()) << "the sum was already 0";
    EXPECT_EQ(controls.getAimRate(), 0);
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_A, true)), -1);
    // This time the rate was -1, so a single aim of 0 must follow, or the game would go on
    // turning.
    controls.releaseAll(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Aim);
    EXPECT_EQ(out[0].value, 0);
}

TEST_F(DesktopControlsTest, TheStickHasADeadZoneAndFineControlNearIt) {
    struct Case {
        float travel, rate;
    };
    // The numbers fit a dead zone of 0.25 with the rest stretched to 0..1 and squared: 0.625 gives
    // 0.375 / 0.75 = 0.5, then 0.25. Travel beyond 1 is held at full rate, and the sign is kept.
    const Case cases[] = {
        {0, 0}, {0.2f, 0}, {-0.25f, 0}, {1, 1}, {-1, -1}, {0.625f, 0.25f}, {-0.625f, -0.25f}, {3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DesktopControls::stickToRate(c.travel), c.rate, 1e-5f) << c.travel;
    }
}

TEST_F(DesktopControlsTest, AStickPushStepsOnceUntilItComesBack) {
    DesktopControls controls;
    // Returns the directions of the menu steps alone, since the same stick motion can also change
    // the aim.
    auto steps = [&](float travel, SDL_GameControllerAxis axis) {
        std::vector<int> dirs;
        for (const PlayerInput& in : only(feed(controls, stick(travel, axis)), Kind::Navigate)) {
            dirs.push_back(in.id);
        }
        return dirs;
    };
    const auto x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;
    // A step needs a push somewhere above 0.5, and the stick is ready again only somewhere below
    // 0.45. The gap between the two keeps a stick trembling near one threshold from stepping
    // repeatedly.
    EXPECT_TRUE(steps(0.5f, x).empty()) << "not pushed far enough";
    EXPECT_EQ(steps(0.7f, x), std::vector<int>{1});
    EXPECT_TRUE(steps(1.0f, x).empty()) << "held: no second step";
    EXPECT_TRUE(steps(0.45f, x).empty()) << "still out of the release travel";
    EXPECT_TRUE(steps(0.8f, x).empty()) << "never came back";
    EXPECT_TRUE(steps(0.2f, x).empty());
    EXPECT_EQ(steps(0.8f, x), std::vector<int>{1}) << "back and pushed again";
    // No event near the centre comes between 0.8 and -0.9, yet the change of side counts as a new
    // push.
    EXPECT_EQ(steps(-0.9f, x), std::vector<int>{0}) << "straight over to the other side";
    // SDL's Y runs downwards.
    EXPECT_EQ(steps(-0.9f, y), std::vector<int>{2});
    EXPECT_TRUE(steps(0, y).empty());
    EXPECT_EQ(steps(0.9f, y), std::vector<int>{3});
    std::vector<PlayerInput> out;
    controls.releaseAll(out);
    // The stick was already at 0.9 before releaseAll, so without the re-arming this event would
    // count as held and give no step.
    EXPECT_EQ(steps(0.9f, y), std::vector<int>{3}) << "letting go on focus loss re-arms the stick";
}
