#pragma once
// The special moves' own effects before the effect library's are built, plainly minimal: the
// telekinetic power effect and the eye-laser beam are records with the timings and lengths the
// moves drive, shown as nothing; the ice slide, gun flash, clap and fan waves show nothing. Each
// start is counted for inspection.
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

// The eye laser's beam: from one object toward another, its length and end written by the move.
inline constexpr u32 PID_LASER_BEAM = 0x6022;
struct laser_beam_pdata {
    qxhdr header;
    qxitem from;
    qxitem to;
    s32 row;
    f32 width;
    f32 length;
    RwV3d end;
};
// The beam's process, or 0 when none can be made.
qxproc* start_qxpfx_laser_beam(s32 row, qxobj* from, qxobj* to, s32 a, s32 b, f32 width);
laser_beam_pdata* laser_beam_of(const qxitem* beam);
void destroy_laser_beam(qxitem* beam);

void start_qxpfx_attack_hexmor_gun(qxobj* obj, s32 bone);
void start_vostik_clap();
void start_seluvra_fan_waves(qxpdata_plyr* record, s32 side);

struct move_fx_calls {
    u32 hexmor_gun, vostik_clap, fan_waves, supermove, laser_beam;
};
extern move_fx_calls least_move_fx;
