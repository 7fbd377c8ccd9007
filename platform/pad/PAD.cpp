/*
 * Forwards each library call unchanged to the object that pad::mux() returns.
 */
#include "platform/pad/PAD.h"

#include "platform/pad/PadMux.h"

void PADInit() { pad::mux().init(); }

void PADRead(PADStatus status[PAD_MAX_CONTROLLERS]) { pad::mux().read(status); }

void PADReset(u32 mask) { pad::mux().reset(mask); }

void PADControlMotor(s32 chan, u32 command) { pad::mux().motor(chan, command); }
