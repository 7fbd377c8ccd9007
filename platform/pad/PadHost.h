#pragma once
// How the host sets up the controller ports, and the seams tests use.
//
// Without a script the game reads live sources: SDL game controllers (on by default) and the
// keyboard (on by default, only while a window exists; it reads the key state of the host's
// last SDL event pump). Headless runs turn both off, so a
// headless run without --input reads every port as "no controller" whatever is plugged into
// the machine.
#include "platform/os/OSTypes.h"

#include <string>
#include <string_view>

// --input FILE: the script owns all four ports from the next PADRead on (as its frame 0).
// A file that cannot be read or a malformed line is refused with a message on standard error
// naming the file and line; returns false.
bool pad_host_load_script(const char* path);
// --record-input FILE: writes what every later PADRead returns, in the script format.
bool pad_host_record_to(const char* path);
void pad_host_set_keyboard_enabled(bool on);
void pad_host_set_controllers_enabled(bool on);
// Closes the recording and lets go of the controllers (their motors stop).
void pad_host_shutdown();

// Test seams. pad_test_reset returns the library to its first state with both live sources off.
void pad_test_reset();
// The script from a string; on a malformed line false, with "<name>:<line>: <why>" in *error.
bool pad_test_set_script(std::string_view text, std::string* error = nullptr,
                         std::string_view name = "script");
u32 pad_test_last_motor_command(s32 chan);
u32 pad_test_motor_command_count(s32 chan);
u32 pad_test_reset_count(s32 chan);
u32 pad_test_sampling_rate();
u64 pad_test_read_count();
