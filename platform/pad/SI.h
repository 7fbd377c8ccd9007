#pragma once
// The serial interface under the controller ports: what device answers on a port.
#include "platform/os/OSTypes.h"

constexpr u32 SI_TYPE_STANDARD_PAD = 0x09000000u; // standard controller, has a rumble motor
constexpr u32 SI_TYPE_WIRELESS_PAD = 0x8B100000u; // wireless controller, no motor
constexpr u32 SI_TYPE_NO_RESPONSE = 0x00000008u;  // nothing answers on the port

// Device type on the port (0 to 3); SI_TYPE_NO_RESPONSE for an empty or invalid port.
u32 SIProbe(s32 chan);
// Sampling interval request; the PC samples at each PADRead, so it is only recorded.
void SISetSamplingRate(u32 msec);
