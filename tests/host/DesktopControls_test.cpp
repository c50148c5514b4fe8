// Keys and controller buttons in the game's terms: which do what, held aim with its fine step and the
// stick's dead zone, repeats, the full-screen keys, and letting go when the window loses focus.
#include "host/desktop/DesktopControls.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = PlayerInput::Kind;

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

SDL_Event stick(float travel) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = static_cast<Sint16>(travel * 32767);
    return e;
}

std::vector<PlayerInput> feed(DesktopControls& c, const SDL_Event& e) {
    std::vector<PlayerInput> out;
    EXPECT_EQ(c.handle(e, out), DesktopControls::WindowCommand::None);
    return out;
}

// SDL's key map (which key a scancode names) exists once its video part is up.
class DesktopControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

} // namespace

TEST_F(DesktopControlsTest, EachKeyAndButtonDoesItsOneThing) {
    struct Case {
        SDL_Event press;
        Kind kind;
    };
    const Case cases[] = {
        {key(SDL_SCANCODE_SPACE, true), Kind::Shoot},
        {key(SDL_SCANCODE_RETURN, true), Kind::Shoot},
        {key(SDL_SCANCODE_KP_ENTER, true), Kind::Shoot},
        {key(SDL_SCANCODE_TAB, true), Kind::Swap},
        {key(SDL_SCANCODE_P, true), Kind::Pause},
        {key(SDL_SCANCODE_ESCAPE, true), Kind::Back},
        {button(SDL_CONTROLLER_BUTTON_A, true), Kind::Shoot},
        {button(SDL_CONTROLLER_BUTTON_X, true), Kind::Swap},
        {button(SDL_CONTROLLER_BUTTON_START, true), Kind::Pause},
        {button(SDL_CONTROLLER_BUTTON_B, true), Kind::Back},
    };
    for (const Case& c : cases) {
        DesktopControls controls;
        std::vector<PlayerInput> in = feed(controls, c.press);
        ASSERT_EQ(in.size(), 1u) << c.press.type;
        EXPECT_EQ(in[0].kind, c.kind) << c.press.type;
    }
    DesktopControls controls;
    // A held key repeating, a release and an unmapped key do nothing.
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_SPACE, true, KMOD_NONE, true)).empty());
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_SPACE, false)).empty());
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_Q, true)).empty());
    EXPECT_TRUE(feed(controls, button(SDL_CONTROLLER_BUTTON_A, false)).empty());
}

TEST_F(DesktopControlsTest, FullScreenKeysGoToTheWindowNotTheGame) {
    DesktopControls controls;
    std::vector<PlayerInput> out;
    EXPECT_EQ(controls.handle(key(SDL_SCANCODE_F11, true), out),
              DesktopControls::WindowCommand::ToggleFullscreen);
    EXPECT_EQ(controls.handle(key(SDL_SCANCODE_RETURN, true, KMOD_LALT), out),
              DesktopControls::WindowCommand::ToggleFullscreen);
    EXPECT_TRUE(out.empty()) << "Alt+Enter does not also shoot";
}

TEST_F(DesktopControlsTest, HeldAimAddsUpAndIsLetGoOnFocusLoss) {
    DesktopControls controls;
    auto rateAfter = [&](const SDL_Event& e) {
        std::vector<PlayerInput> in = feed(controls, e);
        EXPECT_EQ(in.size(), 1u) << "one aim change per change of what is held";
        return in.empty() ? -99.0f : in.back().value;
    };
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LEFT, true)), -1);
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT)), -DesktopControls::kFineRate);
    // Right with Left held: the two cancel; D is the same key as Right.
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_D, true, KMOD_LSHIFT)), 0);
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LEFT, false, KMOD_LSHIFT)), DesktopControls::kFineRate);
    EXPECT_TRUE(feed(controls, key(SDL_SCANCODE_D, true, KMOD_LSHIFT, true)).empty())
        << "repeats change nothing";
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_LSHIFT, false)), 1);
    // The stick and the d-pad add to the keys, never beyond full speed.
    EXPECT_TRUE(feed(controls, stick(1)).empty()) << "already at full speed";
    EXPECT_TRUE(feed(controls, button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)).empty()) << "1 + 1 - 1";
    EXPECT_EQ(rateAfter(stick(0)), 0);
    std::vector<PlayerInput> out;
    controls.releaseAll(out);
    EXPECT_TRUE(out.empty()) << "the sum was already 0";
    EXPECT_EQ(controls.getAimRate(), 0);
    EXPECT_EQ(rateAfter(key(SDL_SCANCODE_A, true)), -1);
    controls.releaseAll(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Aim);
    EXPECT_EQ(out[0].value, 0);
}

TEST_F(DesktopControlsTest, TheStickHasADeadZoneAndFineControlNearIt) {
    struct Case {
        float travel, rate;
    };
    const Case cases[] = {
        {0, 0}, {0.2f, 0}, {-0.25f, 0}, {1, 1}, {-1, -1}, {0.625f, 0.25f}, {-0.625f, -0.25f}, {3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DesktopControls::stickToRate(c.travel), c.rate, 1e-5f) << c.travel;
    }
}
