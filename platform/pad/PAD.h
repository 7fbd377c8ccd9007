#pragma once
// The controller library: four ports, each read once per frame into a status record, and a
// rumble motor per port. Sources (controllers, keyboard, input scripts) are the host's; see
// platform/pad/PadHost.h for how the host picks them.
#include "platform/os/OSTypes.h"

constexpr int PAD_MAX_CONTROLLERS = 4;

// Digital buttons of a status record.
constexpr u16 PAD_BUTTON_LEFT = 0x0001;
constexpr u16 PAD_BUTTON_RIGHT = 0x0002;
constexpr u16 PAD_BUTTON_DOWN = 0x0004;
constexpr u16 PAD_BUTTON_UP = 0x0008;
constexpr u16 PAD_TRIGGER_Z = 0x0010;
constexpr u16 PAD_TRIGGER_R = 0x0020;
constexpr u16 PAD_TRIGGER_L = 0x0040;
constexpr u16 PAD_BUTTON_A = 0x0100;
constexpr u16 PAD_BUTTON_B = 0x0200;
constexpr u16 PAD_BUTTON_X = 0x0400;
constexpr u16 PAD_BUTTON_Y = 0x0800;
constexpr u16 PAD_BUTTON_START = 0x1000;
// The PC's own button for switch 0, which the console pad drives from none: a key per player
// and the controller's Back button, so that every player-code symbol can be entered.
constexpr u16 PAD_BUTTON_L2 = 0x2000;

// Error byte of a status record; any other nonzero value means "not ready yet".
constexpr s8 PAD_ERR_NONE = 0;
constexpr s8 PAD_ERR_NO_CONTROLLER = -1;
constexpr s8 PAD_ERR_NOT_READY = -2;
constexpr s8 PAD_ERR_TRANSFER = -3;

// Channel masks for PADReset.
constexpr u32 PAD_CHAN0_BIT = 0x80000000u;
constexpr u32 PAD_CHAN1_BIT = 0x40000000u;
constexpr u32 PAD_CHAN2_BIT = 0x20000000u;
constexpr u32 PAD_CHAN3_BIT = 0x10000000u;

// Motor commands for PADControlMotor.
constexpr u32 PAD_MOTOR_STOP = 0;
constexpr u32 PAD_MOTOR_RUMBLE = 1;

// One port's reading. Sticks are signed with right and up positive (centred = 0). When err is
// not PAD_ERR_NONE every other field is 0.
struct PADStatus {
    u16 buttons;
    s8 stick_x;
    s8 stick_y;
    s8 cstick_x;
    s8 cstick_y;
    u8 trigger_l;
    u8 trigger_r;
    u8 analog_a;
    u8 analog_b;
    s8 err;
};

// Starts the library; later calls do nothing more.
void PADInit();
// Fills status[0..3] with the latest reading of each port. One call is one frame of input.
void PADRead(PADStatus status[PAD_MAX_CONTROLLERS]);
// Asks the ports in the channel mask to be found again (newly plugged controllers appear).
void PADReset(u32 mask);
// PAD_MOTOR_RUMBLE starts the port's motor, any other command stops it.
void PADControlMotor(s32 chan, u32 command);
