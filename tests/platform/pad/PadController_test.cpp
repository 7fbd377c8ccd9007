/*
 * Checks live controllers by attaching SDL virtual joysticks and looking at what PADRead and
 * SIProbe make of them. A test changes a device through the fixture and then reads a frame, and
 * the change shows up in that frame's records. The cases cover port assignment, button and axis
 * mapping, rumble, scripts taking over the ports, and recording. The fixture numbers its devices
 * by their place in its own lists, which can differ from the pad port once a device has been
 * detached.
 */
#include "platform/pad/PAD.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/SI.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// SDL's virtual joysticks stand in for controllers being plugged in and pulled out.
namespace {

// Keeps the low and high motor strengths of each rumble call in order, so tests can count the
// calls as well as read the values.
struct RumbleLog {
    std::vector<std::pair<Uint16, Uint16>> calls;
};

// SDL hands back the userdata pointer set in attach, which is the fixture's log. Returning 0
// reports success.
int on_rumble(void* user, Uint16 lo, Uint16 hi) {
    static_cast<RumbleLog*>(user)->calls.emplace_back(lo, hi);
    return 0;
}

class PadController : public ::testing::Test {
protected:
    // SDL's controller subsystem has to be running before the host is told to use controllers, and
    // that comes before PADInit, which looks for those already plugged in.
    void SetUp() override {
        pad_test_reset();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        pad_host_set_controllers_enabled(true);
        PADInit();
    }
    // Undoes SetUp in reverse. The pad code is reset while the devices and the log that their
    // rumble callback writes to still exist, and SDL is closed last.
    void TearDown() override {
        pad_test_reset();
        while (!ids_.empty()) detach(0);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Plugs a controller in; returns its index in ids_.
    size_t attach(bool rumble = true) {
        // Describes a device with one axis and one button per SDL controller value, so axis() and
        // button() can use those values directly as raw indices.
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "virtual pad";
        // Without the callback SDL sees a device that can't rumble, which the tests use for the
        // wireless case.
        if (rumble) {
            d.Rumble = on_rumble;
            d.userdata = &rumble_;
        }
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        // A device index shifts when other joysticks come and go, but the instance id stays with
        // the device, so the id is what is kept.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        joys_.push_back(SDL_JoystickOpen(index));
        ids_.push_back(id);
        // A virtual trigger rests at the bottom of the raw range.
        axis(ids_.size() - 1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        axis(ids_.size() - 1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        return ids_.size() - 1;
    }
    // Pulls device k out and drops it from both lists, so later devices move down one place: after
    // detach(0) the former device 1 is device 0.
    void detach(size_t k) {
        SDL_JoystickClose(joys_[k]);
        // Detaching takes the current device index, which has to be looked up from the stored
        // instance id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == ids_[k]) SDL_JoystickDetachVirtual(i);
        }
        joys_.erase(joys_.begin() + long(k));
        ids_.erase(ids_.begin() + long(k));
    }
    void button(size_t k, SDL_GameControllerButton b, bool down) {
        // This only stores the new state in the virtual device. SDL delivers it at its next
        // joystick update, so a test has to read a frame before it can see the change.
        SDL_JoystickSetVirtualButton(joys_[k], b, down ? 1 : 0);
    }
    void axis(size_t k, SDL_GameControllerAxis a, Sint16 v) {
        SDL_JoystickSetVirtualAxis(joys_[k], a, v);
    }
    struct Frame {
        PADStatus port[PAD_MAX_CONTROLLERS];
    };
    Frame read() {
        Frame f{};
        PADRead(f.port);
        return f;
    }

    RumbleLog rumble_;
    // joys_ and ids_ run in parallel: entry k of both is the same device, so they must be added to
    // and erased from together.
    std::vector<SDL_Joystick*> joys_;
    std::vector<SDL_JoystickID> ids_;
};

} // namespace

TEST_F(PadController, PlugPullAndPlugAgain) {
    EXPECT_EQ(read().port[0].err, PAD_ERR_NO_CONTROLLER);
    attach();
    Frame f = read();
    EXPECT_EQ(f.port[0].err, PAD_ERR_NONE);
    EXPECT_EQ(f.port[1].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(SIProbe(0), SI_TYPE_STANDARD_PAD);
    detach(0);
    EXPECT_EQ(read().port[0].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(SIProbe(0), SI_TYPE_NO_RESPONSE);
    attach();
    EXPECT_EQ(read().port[0].err, PAD_ERR_NONE);
}

// A pull leaves a gap and doesn't move the other controllers. Newcomers fill gaps from the lowest
// port, so the two plugged later land on ports 0 and 2.
TEST_F(PadController, PortsFollowPlugOrderAndKeepTheirPort) {
    attach();
    attach();
    Frame f = read();
    EXPECT_EQ(f.port[0].err, PAD_ERR_NONE);
    EXPECT_EQ(f.port[1].err, PAD_ERR_NONE);
    // Pressed before the pull, because detach(0) moves this device down to place 0 in the
    // fixture's lists.
    button(1, SDL_CONTROLLER_BUTTON_B, true);
    detach(0);
    f = read();
    EXPECT_EQ(f.port[0].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(f.port[1].buttons, PAD_BUTTON_B); // the second controller stays on port 1
    attach();
    attach();
    f = read();
    EXPECT_EQ(f.port[0].err, PAD_ERR_NONE); // the lowest free port first
    EXPECT_EQ(f.port[1].buttons, PAD_BUTTON_B);
    EXPECT_EQ(f.port[2].err, PAD_ERR_NONE);
    EXPECT_EQ(f.port[3].err, PAD_ERR_NO_CONTROLLER);
}

TEST_F(PadController, ButtonsSticksAndTriggers) {
    attach();
    // Lets the host pick up the new controller before the first button goes down.
    read();
    struct Case {
        SDL_GameControllerButton button;
        u16 want;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
        {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_X},
        {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_Y},
        {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_START},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_TRIGGER_Z},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_TRIGGER_L},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_RIGHT},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DOWN},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_BUTTON_L2}, // switch 0, for the player codes
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        button(0, c.button, true);
        // Pressing and releasing one button at a time makes the comparison exact, so a stray extra
        // bit fails as well.
        EXPECT_EQ(read().port[0].buttons, c.want);
        button(0, c.button, false);
        EXPECT_EQ(read().port[0].buttons, 0);
    }

    // At rest the raw trigger value is -32768, and it must read as 0 and not as a negative or
    // half-pressed value.
    Frame f = read();
    EXPECT_EQ(f.port[0].stick_x, 0);
    EXPECT_EQ(f.port[0].stick_y, 0);
    EXPECT_EQ(f.port[0].trigger_l, 0);
    EXPECT_EQ(f.port[0].trigger_r, 0);
    axis(0, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    axis(0, SDL_CONTROLLER_AXIS_LEFTY, -32768); // SDL's up
    axis(0, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    axis(0, SDL_CONTROLLER_AXIS_RIGHTY, 16384);
    axis(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0); // half way
    axis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // SDL's y axis grows downwards, so its sign is flipped: raw -32768 gives 127, and 16384 is
    // about 63.5 of 127 and gives -63. The ends are kept to 127 either way, never -128. A trigger
    // half way is 127.5 of 255, cut to 127; that doesn't click, while 255 does.
    f = read();
    EXPECT_EQ(f.port[0].stick_x, 127);
    EXPECT_EQ(f.port[0].stick_y, 127);
    EXPECT_EQ(f.port[0].cstick_x, -127);
    EXPECT_EQ(f.port[0].cstick_y, -63);
    EXPECT_EQ(f.port[0].trigger_l, 127);
    EXPECT_EQ(f.port[0].trigger_r, 255);
    EXPECT_EQ(f.port[0].buttons, PAD_TRIGGER_R); // a trigger pressed deep also clicks
    EXPECT_EQ(f.port[0].analog_a, 0);
    EXPECT_EQ(f.port[0].analog_b, 0);

    // Left and right cancel and up remains. The right trigger's axis hasn't been moved back, so
    // its click is still in the result.
    button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    button(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    button(0, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(read().port[0].buttons, PAD_TRIGGER_R | PAD_BUTTON_UP);
}

TEST_F(PadController, MotorDrivesTheControllersRumble) {
    attach();
    read();
    PADControlMotor(0, PAD_MOTOR_RUMBLE);
    ASSERT_EQ(rumble_.calls.size(), 1u);
    EXPECT_GT(rumble_.calls[0].first, 0);
    // A repeated command is counted but not passed on: after the stop below the port has three
    // commands and the device two calls.
    PADControlMotor(0, PAD_MOTOR_RUMBLE); // already on
    EXPECT_EQ(rumble_.calls.size(), 1u);
    PADControlMotor(0, PAD_MOTOR_STOP);
    ASSERT_EQ(rumble_.calls.size(), 2u);
    EXPECT_EQ(rumble_.calls[1], std::make_pair(Uint16(0), Uint16(0)));
    EXPECT_EQ(pad_test_motor_command_count(0), 3u);
    // The command is recorded for the port although there is no device to receive it.
    PADControlMotor(1, PAD_MOTOR_RUMBLE); // empty port
    EXPECT_EQ(rumble_.calls.size(), 2u);
    EXPECT_EQ(pad_test_last_motor_command(1), PAD_MOTOR_RUMBLE);

    PADControlMotor(0, PAD_MOTOR_RUMBLE);
    pad_host_shutdown(); // letting go stops the motor
    // The four calls are on, off, on and the stop that shutting down sends.
    ASSERT_EQ(rumble_.calls.size(), 4u);
    EXPECT_EQ(rumble_.calls[3], std::make_pair(Uint16(0), Uint16(0)));
}

TEST_F(PadController, ControllerWithoutMotorProbesAsWireless) {
    attach(false);
    read();
    EXPECT_EQ(SIProbe(0), SI_TYPE_WIRELESS_PAD);
}

TEST_F(PadController, ControllersPluggedBeforeInitAreFoundByInit) {
    // SetUp has already run PADInit with nothing attached, so the state is reset and the device
    // plugged in before a second init. No frame is read in between, so the probe shows what init
    // alone found.
    pad_test_reset();
    attach();
    pad_host_set_controllers_enabled(true);
    PADInit();
    EXPECT_EQ(SIProbe(0), SI_TYPE_STANDARD_PAD);
}

TEST_F(PadController, AScriptOwnsEveryPort) {
    attach();
    EXPECT_EQ(read().port[0].err, PAD_ERR_NONE);
    // Takes effect without another PADInit. The script names only port 1, so port 0 reads as empty
    // although a real controller sits there.
    ASSERT_TRUE(pad_test_set_script("0 1 X\n"));
    const Frame f = read();
    EXPECT_EQ(f.port[0].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(f.port[1].buttons, PAD_BUTTON_X);
    // While the script owns the ports, a motor command must not reach the controller behind port
    // 0.
    PADControlMotor(0, PAD_MOTOR_RUMBLE);
    EXPECT_TRUE(rumble_.calls.empty());
}

TEST_F(PadController, DisablingControllersEmptiesTheirPorts) {
    attach();
    read();
    // The device is still attached to SDL at this point; it is the host that gives it up.
    pad_host_set_controllers_enabled(false);
    EXPECT_EQ(read().port[0].err, PAD_ERR_NO_CONTROLLER);
}

// Seven frames are recorded: nothing plugged in, an idle controller, input, the same input held, a
// second controller, the first one pulled, and one unchanged. The replay has to match them without
// any device taking part.
TEST_F(PadController, LiveRecordingReplaysTheSameRecords) {
    const std::string rec =
        ::testing::TempDir() + "pad_live_" + std::to_string(getpid()) + ".pad";
    ASSERT_TRUE(pad_host_record_to(rec.c_str()));
    std::vector<Frame> live;
    live.push_back(read());
    attach();
    live.push_back(read());
    button(0, SDL_CONTROLLER_BUTTON_A, true);
    axis(0, SDL_CONTROLLER_AXIS_LEFTX, -20000);
    live.push_back(read());
    live.push_back(read());
    // This one has no motor and goes to port 1. The trigger moved next belongs to the first
    // controller, still at place 0.
    attach(false);
    axis(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
    live.push_back(read());
    detach(0);
    live.push_back(read());
    live.push_back(read());
    // Finishes the recording and lets go of the controllers before the file is loaded as a script.
    pad_host_shutdown();

    ASSERT_TRUE(pad_host_load_script(rec.c_str()));
    for (size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        const Frame f = read();
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) {
            const PADStatus& a = live[i].port[p];
            const PADStatus& b = f.port[p];
            EXPECT_EQ(a.err, b.err);
            EXPECT_EQ(a.buttons, b.buttons);
            EXPECT_EQ(a.stick_x, b.stick_x);
            EXPECT_EQ(a.stick_y, b.stick_y);
            EXPECT_EQ(a.trigger_l, b.trigger_l);
            EXPECT_EQ(a.trigger_r, b.trigger_r);
        }
    }
    // The missing motor was carried through the file: port 1 probes as wireless although the
    // controllers have been let go.
    EXPECT_EQ(SIProbe(1), SI_TYPE_WIRELESS_PAD);
    std::remove(rec.c_str());
}
