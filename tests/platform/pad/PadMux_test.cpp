/*
 * Checks which device answers on each pad port as a window, the keyboard and a virtual controller
 * come and go. The fixture resets the pad layer around each test and holds SDL's game controller
 * subsystem open, while the second test starts video itself. After a device or setting changes,
 * the tests call PADRead first and only then look at errors or probe the port types.
 */
#include "platform/pad/PAD.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/SI.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

// The keyboard stands in for ports 0 and 1 where no controller is, and only while a video
// system (a window) runs.
namespace {

class PadMux : public ::testing::Test {
protected:
    void SetUp() override {
        pad_test_reset();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        pad_test_reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        // Video runs only in the test that starts it, and the check here also closes it when an
        // ASSERT ends that test early.
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void read(PADStatus (&s)[PAD_MAX_CONTROLLERS]) { PADRead(s); }
};

} // namespace

TEST_F(PadMux, KeyboardNeedsAWindow) {
    pad_host_set_keyboard_enabled(true);
    PADInit();
    PADStatus s[PAD_MAX_CONTROLLERS];
    read(s);
    EXPECT_EQ(s[0].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(s[1].err, PAD_ERR_NO_CONTROLLER);
}

TEST_F(PadMux, KeyboardFeedsPortsZeroAndOneUntilAControllerTakesOne) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    pad_host_set_keyboard_enabled(true);
    pad_host_set_controllers_enabled(true);
    PADInit();
    PADStatus s[PAD_MAX_CONTROLLERS];
    read(s);
    EXPECT_EQ(s[0].err, PAD_ERR_NONE);
    EXPECT_EQ(s[1].err, PAD_ERR_NONE);
    EXPECT_EQ(s[2].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(s[3].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(SIProbe(0), SI_TYPE_WIRELESS_PAD); // no motor in a keyboard
    EXPECT_EQ(SIProbe(2), SI_TYPE_NO_RESPONSE);

    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // A rumble callback gives the virtual device a motor, which is what tells it apart from the
    // keyboard in the SIProbe results below.
    d.Rumble = [](void*, Uint16, Uint16) { return 0; };
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0);
    read(s);
    EXPECT_EQ(SIProbe(0), SI_TYPE_STANDARD_PAD); // the controller took port 0
    EXPECT_EQ(SIProbe(1), SI_TYPE_WIRELESS_PAD);

    pad_host_set_keyboard_enabled(false);
    read(s);
    // Port 0 still answers because the controller feeds it; port 1 had only the keyboard.
    EXPECT_EQ(s[0].err, PAD_ERR_NONE);
    EXPECT_EQ(s[1].err, PAD_ERR_NO_CONTROLLER);
    pad_host_shutdown();
    SDL_JoystickDetachVirtual(index);
}
