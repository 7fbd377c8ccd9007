#pragma once
// Breakable arena scenery: the tomb's statues (arena 9) rock on their feet under a light hit and
// break under a hard one, throwing their top; the lair's columns (arena 24) break and throw the
// skull they carry. Each sequence is a tiny-stack process that moves sub-objects of bgnd_obj
// through their velocity and spin and starts the shard and dust bursts of effects/zyp_shards.h.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxsobj;

inline constexpr u32 PID_BREAKABLE_BREAK = 0x8102; // a break, the statue top's flight, the ice spire
inline constexpr u32 PID_BREAKABLE_WOBBLE = 0x8103;
inline constexpr u32 PID_BREAKABLE_FLIGHT = 0x8105; // the skull, the ice spire's top
inline constexpr s32 PRIORITY_BREAKABLE = 27;

// The pieces, by sub-object id from the base id n.
inline constexpr u32 STATUE_STANDING = 5; // rocks; hidden by the break
inline constexpr u32 STATUE_BASE = 1;     // where the break bursts
inline constexpr u32 STATUE_TOP = 2;      // hidden until the break, then flies
inline constexpr u32 COLUMN_TOP = 4;      // hidden when the skull lands
inline constexpr u32 COLUMN_SKULL = 8;

// The data of every breakable process; other callers that make these processes fill it alike.
struct breakable_pdata {
    qxhdr header;
    u32 id;         // the base piece's id
    RwV3d push;     // the hit's direction or the piece's launch velocity
    qxsobj* piece;  // the piece the process moves
    u32 spare;
    RwV3d centre;   // the column's centre (skull only)
};

inline constexpr u8 BREAKABLE_DUST_COLOUR[4] = {142, 135, 130, 255};

// The sub-object of bgnd_obj with the id while it is drawn, else 0.
qxsobj* drawn_bgnd_piece(u32 id);
// v scaled to unit length; a zero vector stays zero.
RwV3d breakable_unit(const RwV3d* v);

void break_uzgrath_lair_column(u32 n, const RwV3d* direction);
void wobble_lost_tomb_statue(u32 n, const RwV3d* direction);
void break_lost_tomb_statue(u32 n, const RwV3d* direction);

f32 p_break_uzgrath_lair_column();
f32 p_flip_skull();
f32 p_wobble_feet();
f32 p_break_statue();
f32 p_flip_statue_top();
