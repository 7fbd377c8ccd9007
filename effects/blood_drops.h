#pragma once
// Blood off the body: chains of falling drops under drag and gravity, the splats their leaders
// leave on the floor (and the splats other effects make), the bloody footprints a fighter leaves
// once his blood has reached the floor, and gushers that pump drop chains out of a wound in
// heartbeats. Drops, splats and prints each keep one effect per art id, shared by both fighters.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;
struct qxhdr;

// ---- falling drops ----

struct bld_fall_pfx_parms {
    s32 capacity;
    s32 chain_length; // drops per chain
    f32 size;         // the effect's global size
    f32 alpha;        // 0 to 255
    f32 spacing;      // ticks between the drops of a chain
};
extern const bld_fall_pfx_parms standard_bld_fall_pfx_parms;
// The texture cell origin (u, v) in the 4 x 4 sheet of a chain's drop: later drops, smaller cells.
void bld_chain_cell_origin(s32 chain_length, s32 sequence, f32* uv);
extern const bld_fall_pfx_parms gusher0_bld_fall_pfx_parms;
extern const bld_fall_pfx_parms gusher1_bld_fall_pfx_parms;

// A drop: the effect's user bytes.
struct fall_drop {
    RwV3d velocity; // world units per tick
    f32 delay;
    u32 flags;      // BLD_FALL_SUCCESSOR in the low byte
    s32 sequence;   // 0 the leader
};
static_assert(sizeof(fall_drop) == 24);
inline constexpr u32 BLD_FALL_SUCCESSOR = 0x80; // its successor started, or none may be

struct splat_particle {
    s32 age; // ticks
    f32 target_size;
    f32 darkness_limit;
};
static_assert(sizeof(splat_particle) == 12);

struct print_particle {
    s32 age;
    f32 darkness_limit;
};
static_assert(sizeof(print_particle) == 8);

inline constexpr u32 PID_BLEED_FALL = 0x5015;
inline constexpr u32 PID_BLEED_SPLAT = 0x5016;
inline constexpr u32 PID_BLEED_PRINT = 0x5017;
inline constexpr s32 BLEED_SPLAT_CAPACITY = 128;
inline constexpr s32 BLEED_PRINT_CAPACITY = 32;

// The effects of each kind (bleed_fall_pfx_list, bleed_splat_pfx_list, bleed_print_pfx_list in
// effects/blood.h) are found by the art id in user word 2.

// Drops made; 0 below the drops' gore gate or when the effect cannot be made. With a matrix the
// position is in its frame, else in the world.
s32 spawn_bld_fall(const fall_drop* parent, s32 batches, const bld_fall_pfx_parms* parms,
                   const RwV3d* position, const RwMatrix* matrix, const RwV3d* velocity, u32 art_id,
                   qxpdata_plyr* record);
// One splat, unless the point is off the arena's floor, the effect is full, or (below the splats'
// gate) the art is one of the record's fighter's blood kinds. rgba: 4 bytes, or null for white.
void spawn_bld_splat(u32 art_id, qxpdata_plyr* record, const RwV3d* position, const u8* rgba,
                     s32 darkness_limit, f32 start_size, f32 target_size, f32 growth_rate);
// One footprint lying along the foot bone's look axis, turned by angle_offset.
void spawn_bld_print(u32 art_id, qxpdata_plyr* record, const RwV3d* position,
                     const RwMatrix* foot_matrix, f32 angle_offset);

f32 p_pfx_bleed_fall();
f32 p_pfx_bleed_splat();
f32 p_pfx_bleed_print();

// Landings since the last system reset (each fight): the even ones splat blood kind 8, the odd
// ones kind 9.
extern u32 bleed_fall_landings;
// The exec_tick_ctr of the last splat sound.
extern u32 last_splat_sound_tick;
inline constexpr s32 SPLAT_SOUND_FIRST = 436; // to 440

// ---- footprints ----

inline constexpr u32 PID_FOOT_PRINT = 0x5018;
inline constexpr s32 PRIORITY_FOOT_PRINT = 38;

struct foot_print_data {
    qxhdr header;
    qxitem obj;
    qxpdata_plyr* record;
    RwV3d last_left;
    RwV3d last_right;
};

extern const RwV3d left_foot_offset;  // in bone 10's frame
extern const RwV3d right_foot_offset; // in bone 11's frame

// The fighter's footprint process (its header), waiting; 0 when none could be made.
qxhdr* start_foot_print_proc(qxpdata_plyr* record, qxobj* obj);
f32 p_foot_print_wait();
f32 p_right_foot_print();
f32 p_left_foot_print();

// ---- gushers ----

// A pulse: drops thrown with these parameters after `wait` ticks; a row with null parameters
// ends the cycle, its wait the pause before the next.
struct gusher_pulse {
    const bld_fall_pfx_parms* parms;
    f32 speed_scale;
    f32 wait;
};
extern const gusher_pulse heart_beat[10];

struct gusher_data {
    qxhdr header;
    const gusher_pulse* table;
    qxpdata_plyr* record; // whose blood flows
    qxitem obj;
    s32 bone;
    RwV3d offset;    // bone frame
    RwV3d direction; // bone frame
    f32 greatest_speed;
    f32 least_speed;
    u32 art_id;
    const gusher_pulse* row;
};

inline constexpr u32 PID_GUSHER = 0x501B;
inline constexpr s32 PRIORITY_GUSHER = 39;

// The gusher's record; 0 below the gushers' gore gate, without a record, an object or a pulse,
// or when the process cannot be made.
gusher_data* start_gusher(const gusher_pulse* table, qxpdata_plyr* record, qxobj* obj, s32 bone,
                          const RwV3d* offset, const RwV3d* direction);
f32 p_gusher();
