#pragma once
// The quest map screen: the world of up to four map tiles that the map scripts build, the nodes
// of nearby trials with their numbers, the monk who walks to the current trial, the weather and
// thunder, the first visit's introduction flight, and the screen that shows the mission and runs
// the current trial's briefing before the fight.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qx_file_info;
struct pfx;
struct RpAtomic;

inline constexpr s32 JOURNEY_MAP_NODES = 10;
inline constexpr s32 JOURNEY_MAP_TILES = 11;
inline constexpr s32 JOURNEY_MAX_TILESETS = 4;
inline constexpr s32 JOURNEY_REGION_NAME_CHARS = 31;
inline constexpr s32 JOURNEY_NUMBER_PARTICLES = 50;
inline constexpr f32 JOURNEY_TILE_Z_START = 11480.0f;
// The distance the monk's walk covers per walk step (two walk cycles).
inline constexpr f32 JOURNEY_MONK_STEP = 54.975f;
inline constexpr f32 JOURNEY_MONK_LIFT = 29.5f;
inline constexpr f32 JOURNEY_DIGIT_SPACING = 42.0f;
inline constexpr f32 JOURNEY_CAMERA_HEIGHT = -647.0f;

inline constexpr u32 PID_JOURNEY_NUMBERS = 0x9004;
inline constexpr u32 PID_JOURNEY_SCENE = 0x900C; // the boat's rocking and the lightning
inline constexpr u32 PID_JOURNEY_THUNDER = 0x9012;
inline constexpr u32 PID_JOURNEY_SUBTITLES = 0x9017;

inline constexpr u32 OID_JOURNEY_INTRO = 0x9000;
inline constexpr u32 OID_JOURNEY_SUBTITLES = 0x9002;
inline constexpr u32 OID_JOURNEY_MONK = 0x9005;
inline constexpr u32 OID_JOURNEY_TEXTS = 0x900F;
inline constexpr u32 OID_JOURNEY_TILE = 0x9015;

inline constexpr u32 JOURNEY_SECTION = 0x2BD;
inline constexpr u32 JOURNEY_INTRO_SECTION = 0x2C8;
inline constexpr u32 JOURNEY_TILE_SECTION_BASE = 0x2C9;

// Clone flags of markers and map objects.
inline constexpr s32 MAP_CLONE_ON_GROUND = 0x01; // the source's world height added to y
inline constexpr s32 MAP_CLONE_SORT_FIRST = 0x02;
inline constexpr s32 MAP_CLONE_TURN_180 = 0x04;
inline constexpr s32 MAP_CLONE_SCROLL = 0x08;
inline constexpr s32 MAP_CLONE_TURN_45 = 0x10;

struct journey_map_node {
    s32 trial; // 0: not stored
    s32 marker;
    s32 marker_flags;
    RwV3d marker_place;
    RwV3d camera_place;
    RwV3d monk_start;
    s32 walk_steps;
};

struct journey_tile_row {
    const qx_file_info* file;
    u32 art_id;
};

extern const journey_tile_row tile_id_map[JOURNEY_MAP_TILES];
extern const s32 journey_generic_background_tunes[9];
// The map scripts' container and the stem of their files ("journey" names "journey_001.cmo").
struct journey_file_table;
extern const journey_file_table journey_map_scripts_file_table;

extern journey_map_node journey_map_nodes[JOURNEY_MAP_NODES];
extern f32 tile_z_offset;
extern s32 object_in_view;
extern s32 map_weather;
extern qxlist tileset_list;
extern qxitem current_tileset;
extern qxitem monk_item;
extern RwV3d monk_pos_1;
extern RwV3d monk_pos_2;
extern u32 tick_1;
extern u32 tick_2;
extern qxitem map_text_item[5];
extern qxitem journey_logo;
extern char completed_string[20];
extern pfx* trial_number_effect;

// The node of a trial in the loaded map, or 0 when the scripts did not store one.
const journey_map_node* journey_map_node_of(s32 trial);

// The map's world.
void init_journey_mode();
void load_journey_map();
void journey_load_tileset(s32 tile);
void journey_set_weather_effect(s32 weather);
void journey_set_region_name(const char* name);
void add_journey_trial_node(s32 trial, s32 marker, s32 flags, const RwV3d* marker_place,
                            const RwV3d* camera_place, const RwV3d* number_place,
                            const RwV3d* monk_stop, s32 walk_steps);
void add_journey_map_object(s32 sub_object, s32 flags, f32 x, f32 y, f32 z);
void add_journey_mini_map(s32 sub_object, s32 flags, f32 x, f32 y, f32 z);
// 1, or 0 when the sub-object or its clone cannot be made.
s32 clone_map_subobject(qxobj* obj, s32 sub_object, const RwV3d* place, s32 flags);
void journey_add_tile_z_offset(f32 dz);
s32 journey_get_background_tune();
RpAtomic* hide_an_atomic(RpAtomic* atomic, void* unused);
// Releases the map's own state; part of the quest mode's tear-down.
void journey_map_cleanup();

// The screen.
f32 p_journey_mode_map();
void show_journey_intro();
void initialize_camera_position(qxobj* intro);
// Sets the fight's opponent from the trial's set-up (the map's last step before the fight).
void journey_set_opponent();
f32 p_control_journey_monk();
f32 p_journey_rock_the_boat();
f32 p_create_lightning();
f32 p_journey_thunder();
f32 p_journey_intro_subtitle();
void prewake_journey_subtitle(struct qxproc* proc);
void init_trial_number_effect(struct pfx_instance* inst);
f32 update_trial_number_effect();
