#pragma once
// Fighter 0's spear on its rope: the auxiliary weapon thrown at the opponent by a process that
// runs it through its stages (flight, hit or block, the way back), and the rope effect that
// waves from the thrower's hand to it. The pull hooks (finishing/pullhook.h) share the rope.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "rig/plyr.h"

struct qxobj;
struct pfx;

inline constexpr u32 PID_VZ_SPEAR = 0x5019;
inline constexpr s32 PRIORITY_VZ_SPEAR = 1;
inline constexpr u32 PID_VZ_ROPE = 0x501A;
// The spear's object id in its rest place and in flight or in the hand.
inline constexpr u32 OID_VZ_SPEAR_STOWED = 7956;
inline constexpr u32 OID_VZ_SPEAR_HELD = 7955;

inline constexpr u8 VZ_SPEAR_FINISHING = 0x40; // the finishing move's throw
inline constexpr u8 VZ_SPEAR_BLOCKED = 0x80;

// The record both the spear and the pull hook begin with; the rope routine reads only this.
struct vz_spear_pdata {
    qxhdr header;
    plyr_victim victim; // leads as in a fighter's record: the reaction dispatch reads it
    u8 spear_flags;
    qxpdata_plyr* owner_pdata;
    qxitem obj;     // the spear (or hook) object
    qxitem matcher; // the bone matcher holding the spear on the victim
    s32 zero[2];
    s32 victim_bone;
    s32 flash_count;
    qxitem rope; // the rope effect (pfx)
};

// The rope's user words.
inline constexpr s32 ROPE_WAVES = 2;     // integer
inline constexpr s32 ROPE_HAND_BONE = 3; // integer
inline constexpr s32 ROPE_NEXT_TICK = 4; // integer: the time_lived of the next advance
inline constexpr s32 ROPE_AMPLITUDE = 6;
inline constexpr s32 ROPE_PHASE = 7;
inline constexpr s32 ROPE_DECAY = 8;
inline constexpr s32 ROPE_SHAPE = 9;
inline constexpr s32 ROPE_SHAPE_GROWTH = 10;
inline constexpr s32 ROPE_OWNER = 14; // words 14 and 15: a weak reference to the record
inline constexpr s32 ROPE_CAPACITY = 100;

// Valid while the spear's process runs.
extern vz_spear_pdata* pdata_vz_spear;
extern qxobj* vz_spear_obj;

// The running fighter's throw at the opponent; its process, or 0.
qxproc* start_vezhrak_spear(s32 victim_bone);
// The spear of the fighter's record along velocity; its process, or 0 when the fighter has no
// spear ready or no process can be made.
qxproc* fire_vz_spear(qxpdata_plyr* record, const RwV3d* velocity, s32 victim_bone, s32 finishing);

f32 p_vz_spear0();
f32 p_vz_spear1();
f32 p_vz_spear2();
f32 p_vz_spear_blocked();
f32 p_vz_spear_retract();
f32 p_vz_spear3_pre();
f32 p_vz_spear3();
f32 p_vz_spear4();
f32 p_vz_spear_kill();
void vz_spear_prewake(qxproc* proc);
void vz_spear_postsleep(qxproc* proc);

// How a rope looks and first waves.
struct vz_rope_look {
    u32 texture_art; // from the owner's shared art section
    f32 size;
    f32 amplitude;
    f32 decay;
    f32 shape;
    s32 waves;
};
// A rope from the hand bone of the record's owner to obj, kept in the record; the effect, or
// null.
pfx* make_vz_rope(vz_spear_pdata* d, qxobj* obj, s32 hand_bone, const vz_rope_look& look);
f32 p_pfx_vz_spear();
