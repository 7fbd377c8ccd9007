#pragma once
// A fighter's footprint process before the bloody footprints exist, plainly minimal: the
// process waits for ever and prints nothing.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;
struct qxhdr;

inline constexpr u32 PID_FOOT_PRINT = 0x5018;
inline constexpr s32 PRIORITY_FOOT_PRINT = 38;

// The process (its header), or 0 when none could be made.
qxhdr* start_foot_print_proc(qxpdata_plyr* record, qxobj* obj);
f32 p_foot_print_wait();
