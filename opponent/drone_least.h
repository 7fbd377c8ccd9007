#pragma once
// A trace of the opponent's hand-overs, so that the order of its decision chain can be seen.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

struct DroneAI;

// The routines handed over, in order.
inline constexpr u32 DRONE_TRACE_MAX = 64;
extern qxproc_code drone_handoffs[DRONE_TRACE_MAX];
extern u32 drone_handoff_count;
void drone_least_clear_trace();
void drone_least_record_handoff(qxproc_code routine);

