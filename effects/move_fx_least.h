#pragma once
// The special moves' own effects before the effect library's are built, plainly minimal: the
// telekinetic power effect is a record with the timing the move drives, shown as nothing; the
// ice slide, clap and fan waves show nothing. Each start is counted for inspection.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"

struct qxobj;
struct qxpdata_plyr;

// The power effect of fighter 5 (a process that lives its remaining ticks).
inline constexpr u32 PID_ORBELTH_SUPERMOVE = 0x6021;
struct orbelth_supermove_pdata {
    qxhdr header;
    qxitem obj; // the fighter it is bound to
    s32 kind;
    f32 remaining; // ticks
};
qxproc* start_orbelth_supermove(s32 kind, qxobj* obj, s32 ticks);
// The live power effect bound to obj, or 0.
orbelth_supermove_pdata* orbelth_supermove_of(const qxobj* obj);

void start_vostik_clap();
void start_seluvra_fan_waves(qxpdata_plyr* record, s32 side);

struct move_fx_calls {
    u32 vostik_clap, fan_waves, supermove;
};
extern move_fx_calls least_move_fx;
