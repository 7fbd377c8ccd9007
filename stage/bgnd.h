#pragma once
// The arenas: the arena table with its obstacles and light lists, loading an arena, the loaded
// arena's globals (the screen change resets what it owns) and the arena light routines.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "render/light.h"

struct qxobj;
struct qx_file_info;

inline constexpr s32 NO_BGND = 25;
inline constexpr s32 NUM_BGNDS = 25;
inline constexpr u32 OID_BGND = 0x1004;
// Section slots of the arena section: 14, and 17 for the vault's.
inline constexpr u32 BGND_SECTION_SLOT = 14;
inline constexpr u32 VAULT_SECTION_SLOT = 17;
inline constexpr u32 STRENGTH_TEST_BGND = 16;

// Row flags.
inline constexpr u32 BGND_SHADOWS = 0x1;
inline constexpr u32 BGND_REFLECTIONS = 0x8;

// A breakable obstacle: a vertical cylinder on the floor standing for a sub-object of the arena
// model. Tables end with a record whose part id is 0.
struct bgnd_obstacle {
    u32 part_id;
    u32 live; // 1 standing, 0 broken
    f32 x;
    f32 z;
    f32 radius;
    f32 height;
};

// Called when a shape touches a live obstacle: 1 when it broke.
using bgnd_obstacle_callback = s32 (*)(u32 part_id, const RwV3d* offset, s32 break_flag);

struct bgnd_data;
using bgnd_start_function = void (*)(const bgnd_data* row);

struct bgnd_data {
    const char* names[5];        // English, Spanish, German, French, Italian (Latin-1); 0: never shown
    const qx_file_info* section; // 0: no section to load
    u32 model;                   // art id
    f32 near_clip;
    f32 far_clip;
    s32 music_bank; // sound-bank indices, -1 none
    s32 ambience_bank;
    s32 footstep_bank;
    bgnd_start_function start;
    const light_def* const* bgnd_lights; // null-terminated, or 0
    const light_def* const* char_lights;
    u32 flags;
    f32 shadow_strength;
    RwV3d shadow_angles; // radians about X, Y, Z
    f32 radius;
    u32 collision_data; // art id of the boundary polygon; 0 for a circle of the radius
    f32 collision_scale; // 0 means 1.0
    bgnd_obstacle* obstacles;
    bgnd_obstacle_callback obstacle_callback;
    u8 dust[4]; // R, G, B, A
};

extern const bgnd_data bgnd_table[NUM_BGNDS];
extern bgnd_obstacle ice_spire_data[];
extern bgnd_obstacle lost_tomb_obstacle_data[];
extern bgnd_obstacle uzgrath_lair_obstacle_data[];
s32 ice_spire_collision(u32 part_id, const RwV3d* offset, s32 break_flag);
s32 lost_tomb_statue_collision(u32 part_id, const RwV3d* offset, s32 break_flag);
s32 uzgrath_lair_break_column(u32 part_id, const RwV3d* offset, s32 break_flag);

// The arena rotation of the fight set-up, ended by -1 (the fight set-up keeps the position in it,
// current_bgnd_offset).
inline constexpr s32 NUM_BGND_CYCLE = 18;
extern const s32 bgnd_cycle_tbl[NUM_BGND_CYCLE];

// The arena the callers load next; NO_BGND when none was chosen.
extern s32 current_bgnd;
// The loaded arena's row and object (0 when its model was not found).
extern const bgnd_data* bgnd_table_global;
extern qxobj* bgnd_obj;
// The arena's flags: 0x1 the fighters cast shadows, 0x8 the floor reflects.
extern u32 bgnd_flags;
extern f32 arena_radius;
// The arena's sky object (0: none), the far clip plane used while it is drawn, and the carrier of
// the one arena ambient light that lights the sky (0 in other arenas).
extern qxobj* bgnd_sky_obj;
extern f32 bgnd_sky_clip_distance;
extern qxobj* yrvanent_bgnd_amb_light;
// The portal arena's lights, published by their light routines for its lightning.
extern qxitem portal_direct_light_obj_item;
extern qxitem portal_char_direct_light_obj_item;
extern RpLight* portal_direct_light_ptr;
extern RpLight* portal_char_direct_light_ptr;
// Arena 11's rotating outer scenery, which two of its lights follow.
extern qxitem seabeast_outer_bgnd_obj;

// Loads arena n (16 while the strength test runs); must run in a process with its own stack, as
// the section read sleeps. Always 1.
s32 load_background(s32 n);
// The near and far clip planes of arena id (0..24): 1, or 0 for another id (nothing written).
s32 bgnd_clip_planes(s32 id, f32* near_clip, f32* far_clip);
// The name of the current ladder rung's arena in the game's language (English for a language
// outside the five).
const char* get_bgnd_name();

// The light lists (the arena table names them).
extern const light_def* const acidbath_bgnd_lights[];
extern const light_def* const acidbath_char_lights[];
extern const light_def* const canvass_bgnd_lights[];
extern const light_def* const canvass_plyr_lights[];
extern const light_def* const cruins_bgnd_lights[];
extern const light_def* const default_lights[];
extern const light_def* const dragonfly_lights[];
extern const light_def* const drumarena_bgnd_lights[];
extern const light_def* const drumarena_char_lights[];
extern const light_def* const fortress_char_lights[];
extern const light_def* const icepalace_char_lights[];
extern const light_def* const holmnvar_bgnd_lights[];
extern const light_def* const holmnvar_char_lights[];
extern const light_def* const ladder_bgnd_lights[];
extern const light_def* const lost_tomb_char_lights[];
extern const light_def* const portal_bgnd_lights[];
extern const light_def* const portal_char_lights[];
extern const light_def* const seabeast_bgnd_lights[];
extern const light_def* const seabeast_char_lights[];
extern const light_def* const yrvanentrance_bgnd_lights[];
extern const light_def* const yrvanentrance_plyr_lights[];
extern const light_def* const yrvan_palace_bgnd_lights[];
extern const light_def* const yrvan_palace_plyr_lights[];
extern const light_def* const lava_char_lights[];
extern const light_def* const templeruins_lights[];
extern const light_def* const hagvorn_bgnd_lights[];
extern const light_def* const hagvorn_char_lights[];
extern const light_def* const lirvask_bgnd_lights[];
extern const light_def* const lirvask_char_lights[];
extern const light_def* const journey_map_lights[];
extern const light_def* const coffin_lights[];
extern const light_def* const journey_trial_lights[];
extern const light_def* const studio_char_lights[];
extern const light_def* const hol_bgnd_lights[];
extern const light_def* const ship_char_lights[];
extern const light_def* const uzgrath_lair_lights[];
extern const light_def* const uzgrath_lair_char_lights[];

// Light routines: the process code of light records, run with light_obj and light_pdata set.
f32 p_save_ambient_light_ptr();
f32 p_portal_direct_light_send_pointer();
f32 p_portal_char_direct_light_send_pointer();
f32 p_track_cam_ang_y_light();
f32 p_track_cam_ang_xy_light();
f32 p_yrvanpalace_osc_light();
f32 sb_sync_lt_to_bgnd();
f32 sb_sync_lt_to_char();
