/*
 * Checks keyboard_read, which turns an array of key states into the state of port 0 or 1. The
 * tests fill the array by hand, indexed by SDL scancode, so no window or key event is involved.
 * One table holds single keys against the default map, and the other tests cover combined keys,
 * ports without a map and arrays shorter than the map.
 */
#include "platform/pad/PadKeyboard.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a full-size array with just the given keys held and returns the state read from it. It
// expects the read to succeed, so it suits only ports 0 and 1.
pad::PortState read_keys(int port, std::initializer_list<SDL_Scancode> held) {
    std::vector<u8> keys(SDL_NUM_SCANCODES, 0);
    for (SDL_Scancode k : held) keys[k] = 1;
    pad::PortState p;
    EXPECT_TRUE(pad::keyboard_read(port, keys.data(), int(keys.size()), &p));
    return p;
}

} // namespace

TEST(PadKeyboard, DefaultMapOfBothPorts) {
    struct Case {
        int port;
        SDL_Scancode key;
        u16 buttons;
        s8 stick_x, stick_y;
    };
    // Stick keys push to full deflection, with up and right positive. The two rows that hold the
    // other port's key expect a connected port with no input, which shows that the maps don't
    // overlap on those keys.
    const Case cases[] = {
        {0, SDL_SCANCODE_W, PAD_BUTTON_UP, 0, 0},
        {0, SDL_SCANCODE_A, PAD_BUTTON_LEFT, 0, 0},
        {0, SDL_SCANCODE_S, PAD_BUTTON_DOWN, 0, 0},
        {0, SDL_SCANCODE_D, PAD_BUTTON_RIGHT, 0, 0},
        {0, SDL_SCANCODE_T, 0, 0, 127},
        {0, SDL_SCANCODE_F, 0, -127, 0},
        {0, SDL_SCANCODE_G, 0, 0, -127},
        {0, SDL_SCANCODE_H, 0, 127, 0},
        {0, SDL_SCANCODE_J, PAD_BUTTON_A, 0, 0},
        {0, SDL_SCANCODE_K, PAD_BUTTON_B, 0, 0},
        {0, SDL_SCANCODE_U, PAD_BUTTON_X, 0, 0},
        {0, SDL_SCANCODE_I, PAD_BUTTON_Y, 0, 0},
        {0, SDL_SCANCODE_O, PAD_TRIGGER_Z, 0, 0},
        {0, SDL_SCANCODE_Q, PAD_TRIGGER_L, 0, 0},
        {0, SDL_SCANCODE_E, PAD_TRIGGER_R, 0, 0},
        {0, SDL_SCANCODE_SPACE, PAD_BUTTON_START, 0, 0},
        {0, SDL_SCANCODE_R, PAD_BUTTON_L2, 0, 0},
        {0, SDL_SCANCODE_UP, 0, 0, 0}, // port 1's key
        {1, SDL_SCANCODE_UP, PAD_BUTTON_UP, 0, 0},
        {1, SDL_SCANCODE_LEFT, PAD_BUTTON_LEFT, 0, 0},
        {1, SDL_SCANCODE_DOWN, PAD_BUTTON_DOWN, 0, 0},
        {1, SDL_SCANCODE_RIGHT, PAD_BUTTON_RIGHT, 0, 0},
        {1, SDL_SCANCODE_HOME, 0, 0, 127},
        {1, SDL_SCANCODE_DELETE, 0, -127, 0},
        {1, SDL_SCANCODE_END, 0, 0, -127},
        {1, SDL_SCANCODE_PAGEDOWN, 0, 127, 0},
        {1, SDL_SCANCODE_KP_1, PAD_BUTTON_A, 0, 0},
        {1, SDL_SCANCODE_KP_2, PAD_BUTTON_B, 0, 0},
        {1, SDL_SCANCODE_KP_4, PAD_BUTTON_X, 0, 0},
        {1, SDL_SCANCODE_KP_5, PAD_BUTTON_Y, 0, 0},
        {1, SDL_SCANCODE_KP_6, PAD_TRIGGER_Z, 0, 0},
        {1, SDL_SCANCODE_KP_7, PAD_TRIGGER_L, 0, 0},
        {1, SDL_SCANCODE_KP_9, PAD_TRIGGER_R, 0, 0},
        {1, SDL_SCANCODE_RETURN, PAD_BUTTON_START, 0, 0},
        {1, SDL_SCANCODE_KP_ENTER, PAD_BUTTON_START, 0, 0},
        {1, SDL_SCANCODE_KP_8, PAD_BUTTON_L2, 0, 0},
        {1, SDL_SCANCODE_W, 0, 0, 0}, // port 0's key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "port " << c.port << " key " << c.key);
        const pad::PortState p = read_keys(c.port, {c.key});
        EXPECT_EQ(p.status.err, PAD_ERR_NONE);
        EXPECT_EQ(p.status.buttons, c.buttons);
        EXPECT_EQ(p.status.stick_x, c.stick_x);
        EXPECT_EQ(p.status.stick_y, c.stick_y);
        EXPECT_EQ(p.status.cstick_x, 0);
        EXPECT_EQ(p.status.cstick_y, 0);
        // A key is either up or down, so a trigger key gives the click and the full analog value
        // of 255 together.
        EXPECT_EQ(p.status.trigger_l, (c.buttons & PAD_TRIGGER_L) ? 255 : 0);
        EXPECT_EQ(p.status.trigger_r, (c.buttons & PAD_TRIGGER_R) ? 255 : 0);
        EXPECT_TRUE(p.no_motor);
    }
}

TEST(PadKeyboard, OppositeDirectionsCancelOthersCombine) {
    // The d-pad and the stick cancel separately: A against D, and F against H. W and J have
    // nothing against them and stay.
    pad::PortState p = read_keys(0, {SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_SCANCODE_W,
                                     SDL_SCANCODE_F, SDL_SCANCODE_H, SDL_SCANCODE_J});
    EXPECT_EQ(p.status.buttons, PAD_BUTTON_UP | PAD_BUTTON_A);
    EXPECT_EQ(p.status.stick_x, 0);
    // Keys on different axes add up without scaling, so a diagonal is 127 on both axes and not a
    // shortened vector.
    p = read_keys(1, {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_HOME,
                      SDL_SCANCODE_PAGEDOWN});
    EXPECT_EQ(p.status.buttons, PAD_BUTTON_DOWN | PAD_BUTTON_LEFT);
    EXPECT_EQ(p.status.stick_x, 127);
    EXPECT_EQ(p.status.stick_y, 127);
}

TEST(PadKeyboard, OnlyPortsZeroAndOneAndShortStatesAreSafe) {
    // With each key held, a port that was read by mistake would return input and not look idle.
    std::vector<u8> keys(SDL_NUM_SCANCODES, 1);
    pad::PortState p;
    EXPECT_FALSE(pad::keyboard_read(2, keys.data(), int(keys.size()), &p));
    EXPECT_FALSE(pad::keyboard_read(-1, keys.data(), int(keys.size()), &p));
    EXPECT_FALSE(pad::keyboard_read(0, nullptr, 0, &p));
    // A key-state array shorter than the map reads the missing keys as released.
    ASSERT_TRUE(pad::keyboard_read(1, keys.data(), SDL_SCANCODE_RIGHT, &p));
    // The length stops just below RIGHT, scancode 79, so the arrows and the keypad keys, which lie
    // at 79 and above, count as released. RETURN is 40 and still in range, which gives START.
    // HOME, DELETE, END and PAGEDOWN, 74 to 78, are in range too, but they move the stick and add
    // no button.
    EXPECT_EQ(p.status.buttons, PAD_BUTTON_START);
}
