#pragma once
// Arena dressing: the processes arena code starts, the wall hider that hides the walls between
// the camera and the fighters, the shared start-function steps and the arenas' start functions.
// Morph scripts of arena props use the morph records of rig/morph.h.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "pfx/fx.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpMaterial.h"

struct ani_texture_control;
struct bgnd_data;
struct danger_zone;
struct qxa_hdr;
struct qxobj;
struct qxpdata_anim;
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
// The sub-object drawn through the translucency sort at the bias, with a fade zone (type 1,
// view test) of its radius times factor; nothing for a missing sub-object or atomic.
void fade_bgnd_sobj(qxsobj* sobj, f32 bias, f32 factor);

// Steps on the arena object's parts; a part (or an arena object) that is missing is skipped.
// The sub-object of the arena object with that part id, made when missing; 0 when there is none.
qxsobj* bgnd_part(u32 part_id);
// 1 when the arena object has the part's sub-object and its atomic is no longer drawn (a broken
// obstacle); 0 otherwise.
s32 bgnd_part_hidden(u32 part_id);
void set_part_sort_bias(u32 part_id, f32 bias);
// Sets and clears render flags (QXSOBJ_*) of the part.
void set_part_render_flags(u32 part_id, u8 set, u8 clear);
// The animated-texture block on the part's materials with that texture name; 0 when none took.
ani_texture_control* part_wiff(u32 part_id, u32 art, const char* texture);
// Fog of the given colour (0 to 1), density, distance and type, turned on.
void set_bgnd_fog(f32 r, f32 g, f32 b, f32 a, f32 density, f32 distance, s32 type);
// The live camera's far clip plane (nothing without a camera).
void set_bgnd_far_clip(f32 far_clip);
// A prop model at pos turned by yaw about Y, listed, its position and angles marked changed,
// with the motion flags and light mask given; 0 when the model is missing.
qxobj* place_bgnd_prop(u32 art, u32 oid, bool translucent, RwV3d pos, f32 yaw, u8 motion_flags,
                       u32 light_mask);

// The sub-object of a prop's first atomic, its sub-objects made; 0 when it has none.
qxsobj* prop_first_part(qxobj* obj);

// Animated onlookers: props whose skeletons carry tag ids 1 to 16, each played by an
// animation process of its own.
extern const s32 onlooker_bones[17];
// An onlooker model placed with light mask 1, its bones table built and an animation process
// (routine p_animate) playing anim from a random frame in [0, 20] (loop flag 0x20, low frame 0,
// rate 0.25). The player, or 0 when the model, its bones or the process failed.
qxpdata_anim* start_onlooker(u32 art, u32 oid, RwV3d pos, f32 yaw, const qxa_hdr* anim);
// When the player has 10 frames or fewer left: a cross-fade (loop flag 0x20, blend 0.025) to
// one of the n animations at random, rate 0.25. The index chosen, or -1 when nothing changed.
s32 onlooker_next_idle(qxpdata_anim* player, const qxa_hdr* const* anims, s32 n);
// The first n entries of bgnd_animations from `first` on.
void copy_bgnd_animations(const qxa_hdr** out, u32 first, u32 n);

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

// Quest, hall and mini-game scenes (rows 16, 17, 18, 20, 21).
struct journey_setup_row {
    u32 floor_texture; // art id for part 1 of the arena model, or 0
    u32 extra_model;   // or 0
    u32 wall_texture;  // for part 2, or 0
};
inline constexpr s32 NUM_JOURNEY_SETUPS = 11;
extern const journey_setup_row journey_generic_setup[NUM_JOURNEY_SETUPS];

struct hol_fire_row {
    u32 part_id;
    u32 art; // animated-texture block
    const char* texture;
};
inline constexpr s32 NUM_HOL_FIRES = 27;
extern const hol_fire_row hol_bgnd_data[NUM_HOL_FIRES];
// The hall's second model (its left part), 0 when missing.
extern qxobj* hol_left_bgnd_obj;

struct onlooker_place {
    f32 x, y, z, yaw;
};
extern const onlooker_place lvk_people_info[12];
extern const onlooker_place hgv_peasent_data_table[6];

struct lvk_torch_row {
    u32 part_id;
    s32 start_frame;
    const char* texture;
};
extern const lvk_torch_row lvk_torch_info[11];
extern const u32 hgv_crowd_tag_list[5];
extern const qxa_hdr* lvk_people_anims[3];
extern const qxa_hdr* hgv_peasent_anims[3];

// A crowd process's data: one weak reference per onlooker's animation player (empty where the
// onlooker failed).
struct qxpdata_crowd {
    qxhdr header;
    s32 count;
    qxitem players[12];
};
f32 p_lvk_people_control();
f32 p_hgv_peasent_control();

// Ghost house, palaces and tomb (rows 2, 9, 12, 13).
struct qxpdata_ghost_rise {
    qxhdr header;
    qxitem ghost; // the object and its instance number
};
f32 p_cruins_ghost_control();
struct ye_torch_row {
    u32 part_id;
    u32 art;
    const char* texture;
    u32 billboard;
};
extern const ye_torch_row ye_torch_data[6];

// Drum arena (row 4).
struct peasent_row {
    u32 model; // 0: model 0xFE/2, else 0xFE/3
    u32 kind;  // 0 seated, 1 standing, 2 walking
    f32 x, y, z, yaw;
};
extern const peasent_row peasent_data_table[6];
struct drummer_row {
    u32 kind; // 1 the big drummer, 0 a small one
    f32 x, y, z, yaw;
};
extern const drummer_row drummer_data_table[3];
struct qxpdata_peasents {
    qxhdr header;
    struct {
        qxitem player; // empty when the onlooker failed
        s32 anim;      // index among the animations of its kind
        u32 kind;
    } onlooker[6];
};
extern const qxa_hdr* peasent_sit_anims[3];
extern const qxa_hdr* peasent_stand_anims[3];
extern const qxa_hdr* peasent_walk_anims[1];
extern const qxa_hdr* drum_ani_small_loop;
extern const qxa_hdr* drum_ani_big_loop;
extern const qxa_hdr* drum_ani_big_left;
extern const qxa_hdr* drum_ani_big_right;
// The big drummer's player and the drum (part 20) he strikes.
extern qxpdata_anim* drummer_pdata_anim;
extern const RwV3d drumarena_sun_pos;
f32 p_peasent_control();
f32 p_animate_drummer();
void drum_ani_to_end();
void drumarena_floor_effects_small();

// Ice temple, lava shrine and ruins (rows 6, 14, 15).
struct iceberg_row {
    u32 part_id;
    f32 speed; // along x, per tick
};
inline constexpr s32 NUM_ICEBERGS = 7;
inline constexpr u32 NUM_STALAGMITES = 6;
extern const iceberg_row iceberg_table[NUM_ICEBERGS];
struct qxpdata_icebergs {
    qxhdr header;
    qxsobj* iceberg[NUM_ICEBERGS]; // 0 where missing
};
struct uv_scroll_data;
struct qxpdata_stalagmites {
    qxhdr header;
    uv_scroll_data* scroll[NUM_STALAGMITES]; // parts 21 to 26, 0 where missing
};
f32 p_iceberg_control();
f32 p_ice_stalagmite_control_pre();
f32 p_ice_stalagmite_control();
// Ground contact in the ice temple: ground effects 13 and 14 (small), 15 (large).
void icepalace_floor_effects_small();
void icepalace_floor_effects_large();

inline constexpr f32 TORNADO_SPEED = 0.05f;
inline constexpr f32 TORNADO_HIDDEN_TICKS = 60.0f;
extern const RwV3d tornado_path_pts[4];
struct qxpdata_tornado {
    qxhdr header;
    qxitem tornado; // its debris cloud rides on bone 6
    qxitem debris;
};
f32 p_tornado_move();

struct ddevil_location {
    RwV3d pos;
    f32 yaw;
    RwV3d velocity;
    s32 wander_ticks;
};
extern const ddevil_location ddevil_locations[2];
struct morph_pdata;
struct morph_script;
struct qxpdata_ddevil {
    qxhdr header;
    qxitem top;
    qxitem bottom;
    morph_pdata* top_morph; // owned by their objects
    morph_pdata* bottom_morph;
};
f32 p_ddevil_control();
void start_templeruin_dust_devil();
extern const morph_script face_script;
extern const morph_script ddevil_init_top_script;
extern const morph_script ddevil_init_bottom_script;
extern const morph_script ddevil_top_begin_script;
extern const morph_script ddevil_bottom_begin_script;
extern const morph_script ddevil_top_loop_script;
extern const morph_script ddevil_top_end_script;
extern const morph_script ddevil_bottom_end_script;
extern const RwV3d templeruin_sun_pos;
extern const flare_obstruction temple_flare_obstructions[3];

// Portal and dragonfly (rows 10 and 3).
struct portal_lamp {
    u32 lamp; // the lamp's part id in the arena model
    f32 x, y, z;
};
inline constexpr s32 NUM_PORTAL_LAMPS = 8;
extern const portal_lamp portal_lamp_data[NUM_PORTAL_LAMPS];
// The head (parts 2 and 3) and the boat (part 1) with their two phase counters.
struct qxpdata_portal_swing {
    qxhdr header;
    qxsobj* part[2];
    s32 i, j;
};
struct qxpdata_portal_lightning {
    qxhdr header;
    qxitem bolt;
    ani_texture_control* texture; // owned by the bolt
    f32 x_range, z_base, z_range;
};
f32 p_portal_head();
f32 p_portal_boat();
// One strike per run; the next one 300 to 599 ticks later.
f32 p_portal_lightning();

struct mountain_row {
    u32 oid;
    u32 model;
    RwV3d pos, vel, ang;
    f32 wrap_step;
    f32 wrap_limit; // x beyond which the wrap step is added
};
inline constexpr s32 NUM_MOUNTAINS = 10;
extern const mountain_row mountain_data_table[NUM_MOUNTAINS];
extern const mountain_row dragonfly_sky_data;
struct dragonfly_torch_row {
    RwV3d pos;
    u32 fire_model;
    u32 smoke_model;
};
extern const dragonfly_torch_row dragonfly_torch[2];
struct qxpdata_mountains {
    qxhdr header;
    struct {
        qxitem obj;
        const mountain_row* row;
    } mountain[NUM_MOUNTAINS];
    qxitem wing_beat; // the dragonfly's animation player
};
struct qxpdata_wave_fire {
    qxhdr header;
    qxitem fire[2];
    qxitem wing_beat;
};
struct qxpdata_dragonfly_bird {
    qxhdr header;
    qxitem bird;
    f32 base_height;
    morph_pdata* morph; // owned by the bird
};
// The bird's pass sound has played: kept from one visit of the arena to the next.
extern s32 dragonfly_bird_sound_played;
extern const morph_script df_bird_fly1_script;
f32 p_move_mountains();
f32 p_wave_fire();
f32 p_dragonfly_bird();
