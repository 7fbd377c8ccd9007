#pragma once
// Resetting the console, as far as a PC can: a restart or hot reset starts the program again
// from the beginning (the same executable with the same arguments, in place of this process);
// a reset into the system menu, or a shutdown, ends the program. Never returns, except while a
// test records requests.
#include "platform/os/OSTypes.h"

inline constexpr s32 OS_RESET_RESTART = 0;
inline constexpr s32 OS_RESET_HOTRESET = 1;
inline constexpr s32 OS_RESET_SHUTDOWN = 2;

void OSResetSystem(s32 reset, u32 resetCode, BOOL forceMenu);

// The reset button: TRUE while it is down (see ResetButton.h for what stands for it).
BOOL OSGetResetButtonState();

// Host: the command line to start again with. Without it a reset ends the program.
void OSResetSetArguments(int argc, const char* const* argv);
// Host: called once just before the program starts again or ends (closing the window and
// devices); not while a test records requests.
void OSResetSetHostShutdown(void (*shutdown)());

// Test seam: while recording, OSResetSystem only notes the request and returns.
struct OSResetRequest {
  s32 reset;
  u32 resetCode;
  BOOL forceMenu;
  u32 count;  // requests noted since recording began
};
void OSResetRecordRequests(bool on);
OSResetRequest OSResetLastRequest();
