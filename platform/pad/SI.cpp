/*
 * Forwards the serial interface calls to the shared port mux.
 */
#include "platform/pad/SI.h"

#include "platform/pad/PadMux.h"

u32 SIProbe(s32 chan) { return pad::mux().probe(chan); }

void SISetSamplingRate(u32 msec) { pad::mux().set_sampling_rate(msec); }
