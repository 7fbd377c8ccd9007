#pragma once
// What stands for the console's reset button on a PC: a key of the window's keyboard, a
// scripted press from the host, or a state a test sets.
#include "platform/os/OSTypes.h"

namespace os {
bool reset_button_down();
}  // namespace os

// Host: the key (an SDL scancode) that is the reset button; -1 for none (the default).
void OSResetButtonSetKey(int scancode);
// Host: one scripted press. The button reads down until it has been read once, then up again,
// so the reset watch sees a whole press and release however fast the frames run.
void OSResetButtonPressOnce();
// Test seam: the button reads as given until OSResetButtonTestRelease (key and presses ignored).
void OSResetButtonTestHold(BOOL down);
void OSResetButtonTestRelease();
