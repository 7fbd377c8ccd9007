#pragma once
// The keyboard as controller ports 0 and 1. Keys are taken by position (a US layout's names);
// sticks go to full deflection (127); opposite directions held together cancel.
//
//   port 0                         port 1
//   W A S D   control pad          arrow keys               control pad
//   T F G H   main stick           Home Delete End PgDown   main stick (up left down right)
//   J         A                    keypad 1                 A
//   K         B                    keypad 2                 B
//   U         X                    keypad 4                 X
//   I         Y                    keypad 5                 Y
//   O         Z                    keypad 6                 Z
//   Q         L                    keypad 7                 L
//   E         R                    keypad 9                 R
//   Space     START                Return / keypad Enter    START
//
// Triggers read 255 while L or R is held. The keyboard has no rumble motor.
#include "platform/pad/PadPort.h"

namespace pad {

// Reads port 0 or 1 from a key-state array indexed by SDL scancode (nkeys entries).
// Returns false for other ports.
bool keyboard_read(int port, const u8* keys, int nkeys, PortState* out);
// The same from SDL's current keyboard state; false when no video system (no window) runs.
bool keyboard_read_live(int port, PortState* out);
bool keyboard_available();

} // namespace pad
