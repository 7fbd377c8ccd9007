#pragma once
// Arena dressing: the processes arena code starts, the wall hider that hides the walls between
// the camera and the fighters, the shared start-function steps and the arenas' start functions.
// Morph scripts of arena props use the morph records of rig/morph.h.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpMaterial.h"

struct bgnd_data;
struct danger_zone;
struct qxsobj;

// The processes arena code starts; every start function takes its id, priority and stack kind
// from here.
enum class bgnd_stack : u8 { tiny, big, anim };
struct bgnd_proc_kind {
    u32 pid;
    s32 priority;
    bgnd_stack stack;
};
inline constexpr bgnd_proc_kind PROC_HIDE_WALLS = {0x8107, 27, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_LVK_PEOPLE_CONTROL = {0x3027, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_HGV_PEASENT_CONTROL = {0x3025, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_MODESELECT_POINT_LIGHT = {0x203D, 27, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_CRUINS_GHOST_CONTROL = {0x3022, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_YE_LIGHTNING = {0x204A, 14, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_PEASENT_CONTROL = {0x301D, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_ANIMATE_DRUMMER = {0x5002, 10, bgnd_stack::anim};
inline constexpr bgnd_proc_kind PROC_ICEBERG_CONTROL = {0x3020, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_ICE_STALAGMITE_CONTROL = {0x601A, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_LAVA_EFFECTS = {0x2021, 14, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_DDEVIL_CONTROL = {0x3014, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_TORNADO_MOVE = {0x3013, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_LENS_FLARE = {0x3011, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_PORTAL_HEAD = {0x300D, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_PORTAL_LIGHTNING = {0x3009, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_PORTAL_BOAT = {0x300A, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_MOVE_MOUNTAINS = {0x3005, 14, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_WAVE_FIRE = {0x3010, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_DRAGONFLY_BIRD = {0x301F, 28, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_BELLY_SCROLL_UV = {0x4001, 14, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_BUDDAH_VOMIT_CTRL = {0x2035, 14, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_ACIDBATH_SOUNDS = {0x2047, 27, bgnd_stack::big};
inline constexpr bgnd_proc_kind PROC_SHIP_MOTION_CTRL = {0x8101, 14, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_SEABEAST_MOTION_CTRL = {0x2023, 14, bgnd_stack::tiny};
inline constexpr bgnd_proc_kind PROC_ANIMATE_PROP = {0x5002, 10, bgnd_stack::anim};
inline constexpr bgnd_proc_kind PROC_LIGHT_ROUTINE = {0x5009, 34, bgnd_stack::tiny};

// A process of the kind (tiny or big stack; animation processes are made by the rig) with a
// cleared data record of `size` bytes; 0 when none could be made.
qxproc* start_bgnd_proc(const bgnd_proc_kind& kind, qxproc_code code, u32 size, qxhdr** data);

// A wall segment the wall hider controls.
struct wall_hider_row {
    u32 part_id;
    RwV3d normal; // in the floor plane, away from the centre
    f32 threshold;
    s32 hidden;
};

struct qxpdata_hide_walls {
    qxhdr header;
    wall_hider_row* table;
    f32 dist2; // nothing is hidden while the camera is nearer the centre
    s32 count;
};

// An arena's wall-hider table with its squared distance.
struct wall_hider_set {
    s32 bgnd;
    wall_hider_row* rows;
    f32 dist2;
    s32 count;
};

extern wall_hider_row lt_wall_hider_table[4];
extern wall_hider_row ye_wall_hider_table[15];
extern wall_hider_row drum_wall_hider_table[7];
extern wall_hider_row ls_wall_hider_table[7];
extern wall_hider_row ruins_wall_hider_table[4];
extern wall_hider_row portal_wall_hider_table[8];
extern wall_hider_row df_wall_hider_table[16];
extern wall_hider_row hide_objects_table[27];
extern const wall_hider_set wall_hider_sets[8];

f32 p_hide_walls();
// Starts the wall hider over one of the sets above; 0 when the process could not be made.
qxproc* start_hide_walls(const wall_hider_set& set);
s32 is_torch_hidden();
s32 is_drum_hidden();

// Start-function steps.
RpMaterial* material_set_texture(RpMaterial* material, void* texture);
// An apply_to_qxlist routine over sub-objects: draws the sub-object behind the others.
s32 push_walls_back(qxhdr* sobj, u32 instance);
// A danger zone on the atomic with its radius scaled by factor; 0 when the zone is refused.
danger_zone* add_bgnd_danger_zone(RpAtomic* atomic, s32 type, s32 view_test, f32 factor);

// The start functions the arena table names.
void start_acidbath(const bgnd_data* row);
void start_canvass_training(const bgnd_data* row);
void start_cruins(const bgnd_data* row);
void start_dragonfly(const bgnd_data* row);
void start_drumarena(const bgnd_data* row);
void start_fortress(const bgnd_data* row);
void start_icepalace(const bgnd_data* row);
void start_holmvar_palace(const bgnd_data* row);
void start_ladder(const bgnd_data* row);
void start_lost_tomb(const bgnd_data* row);
void start_portal(const bgnd_data* row);
void start_seabeast(const bgnd_data* row);
void start_yrvanentrance(const bgnd_data* row);
void start_yrvanpalace(const bgnd_data* row);
void start_lavashrine(const bgnd_data* row);
void start_templeruins(const bgnd_data* row);
void start_hagvorn(const bgnd_data* row);
void start_lirvask(const bgnd_data* row);
void start_journey_map(const bgnd_data* row);
void start_journey_generic(const bgnd_data* row);
void start_hol(const bgnd_data* row);
void start_ship(const bgnd_data* row);
void start_uzgrath_lair(const bgnd_data* row);
