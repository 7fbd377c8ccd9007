#pragma once
// The engine's own effects: the everyday template table and its builders, the value-table
// generators, the fireball explosion, the diamond sparkle, the arena fire, smoke and lava
// ambience with the sea creature's rocking and the lava morphs, the fighting-style signs, lens
// flares, freezing, wall cracks and sky lightning.
#include "pfx/qx_particle.h"
#include "render/ani_texture.h"
#include "render/light.h"
#include "rig/morph.h"

inline constexpr s32 PFX_TABLE_ROWS = 14;
extern const pfx_template pfx_table[PFX_TABLE_ROWS];

// Builders of the rows.
void qxpfx_spawnupdate_template(pfx_instance* inst);
void qxpfx_spawnupdate_test_fountain(pfx_instance* inst);
void qxpfx_build_holmvar_lava_smoke(pfx_instance* inst);
void pfx_build_fireball_particles(pfx_instance* inst);
void pfx_build_fireball_explosion(pfx_instance* inst);
void pfx_build_fireball_smoke(pfx_instance* inst);
void qxpfx_spawnupdate_hgv_diamond(pfx_instance* inst);

// Value profiles over a particle's life, written into a registered table of the kind's type:
// kind 1 floats scaled by the template's global size, kind 0 colours of the template's red, green
// and blue with the alpha scaled by its alpha; other kinds write nothing. Positions are fractions
// of the table; a zero span steps from low to high at its start.
void qxpfx_generate_linear_table_data(const pfx_template* tmpl, pfx_reg_table* table,
                                      s32 descending, s32 kind, f32 low, f32 high, f32 start,
                                      f32 length);
void qxpfx_generate_band_table_data(const pfx_template* tmpl, pfx_reg_table* table,
                                    s32 inverted, s32 kind, f32 low, f32 high, f32 rise_start,
                                    f32 rise_length, f32 fall_start, f32 fall_length);

// The fireball explosion (normally row 10); the record or null.
pfx* make_fireball_explosion(const RwV3d* position, const RwV3d* velocity,
                             const pfx_template* tmpl);
f32 pfx_fireball_explode_proc();

// The strength-test diamond's sparkle, on obj when given; the process or 0.
qxproc* start_hgv_diamond_sparkle(qxobj* obj);
f32 pfx_hgv_sparkle_proc();
f32 pfx_hgv_sparkle_die_immediate_proc();

// ---- arena fire, smoke and lava ----

extern const RwV3d center[6];
extern const RwV3d modesel_small_fire_center[8];

// The per-size settings the small and medium routines set before the shared ones run.
extern f32 fire_smoke_y_vel;
extern f32 fire_embers_spawn_box_size;
extern f32 fire_smoke_spawn_box_size;
extern f32 fire_smoke_particle_size;
extern s32 fire_smoke_spawn_interval;

void start_holmvar_lava_smoke();
void start_holmvar_fire_embers();
void start_modeselect_small_fire_embers();
void start_holmvar_fire_smoke();
void start_modeselect_small_fire_smoke();

// The shared routines return the sleep (-1.0 once the emitter object is gone).
f32 pfx_fire_embers_run();
f32 pfx_fire_smoke_run();
f32 pfx_small_fire_embers_proc();
f32 pfx_med_fire_embers_proc();
f32 pfx_small_fire_smoke_proc();
f32 pfx_med_fire_smoke_proc();
f32 pfx_holmvar_lava_smoke_proc();

// The sea creature: the head follows the body's pitch and roll 30 ticks later.
struct seabeast_angles {
    f32 pitch;
    f32 roll;
};
inline constexpr s32 SEABEAST_HISTORY = 50;
inline constexpr s32 SEABEAST_LAG = 30;
extern seabeast_angles ang_data[SEABEAST_HISTORY];
struct qxpdata_seabeast {
    qxhdr header;
    qxitem body;
    qxitem head;
};
f32 p_seabeast_motion_ctrl(); // a coroutine; its data a qxpdata_seabeast

// The lava arena's morph scripts and their processes (on bgnd_obj).
extern const morph_script lava_embryo_init_script;
extern const morph_script lava_embryo_still_script;
extern const morph_script lava_embryo_pulse_script;
extern const morph_script lava_embryo_wiggle_script;
extern const morph_script lava_embryo_return_script;
extern const morph_script lava_barf_script;
extern const morph_script lava_fall_script;
f32 p_lava_barf_and_falls_ctrl();
f32 p_lava_embryo_ctrl(); // a coroutine

// ---- fighting-style signs ----

struct screen_obj;

inline constexpr u32 PID_FSTYLE_SIGN = 0x3003; // + the player
inline constexpr s32 PRIORITY_FSTYLE_SIGN = 28;
inline constexpr u32 PID_CLEAR_FSTYLE_SIGN = 0x207A;
inline constexpr u32 OID_FSTYLE_SIGN = 0x3002;
inline constexpr u32 OID_GALDRETH_SIGN = 0x2084;
inline constexpr u32 ART_GALDRETH_SIGN = 0x10049;
inline constexpr s32 GALDRETH_SIGN_WIDTH = 157;
inline constexpr u32 OID_SKEWER = 0x2052; // + the player
inline constexpr u32 ART_SKEWER = 0x10047;
inline constexpr u32 ART_SKEWER_TIP = 0x10048;
inline constexpr s32 FSTYLE_SIGN_Y = 32;
inline constexpr s32 FSTYLE_SIGN_STEP = 30;
// Each player's three style sections: slots 4 to 6 (player 1), 10 to 12 (player 2).
inline s32 fstyle_sign_slot(s32 player, s32 index) {
    return (player ? 10 : 4) + index;
}

extern qxitem player_stances[2][3];
// The sign now on the screen per player, held weakly: a screen change frees the signs.
extern qxitem player_fstyle_sign[2];
screen_obj* fstyle_sign_shown(s32 player); // or null
extern qxitem p1_skewer_item, p1_skewer_tip_item, p2_skewer_item, p2_skewer_tip_item;
extern u32 f_p1_showing_galdredreth, f_p2_showing_galdredreth;
extern u32 f_p1_show_galdreth_off, f_p2_show_galdreth_off;

struct fstyle_sign_data {
    qxhdr header;
    s32 index;
    s32 player;
};

void load_fstyle_signs_async(s32 player, s32 fighter_id);
void load_fstyle_signs(s32 player, s32 fighter_id);
void show_fighting_style(s32 index, s32 player);
f32 fighting_style_sign_proc(); // a coroutine; its data a fstyle_sign_data
s32 can_i_do_galdreth_now(s32 player);
void update_skewer_positions(s32 player, u32 style);
void kill_fstyle_signs_for_plyr(s32 player);
void kill_all_fstyle_signs();
f32 p_clear_p1_fstyle_sign();
f32 p_clear_p2_fstyle_sign();
f32 p_clear_fstyle_signs();

// ---- lens flares ----

inline constexpr u32 PID_LENS_FLARE = 0x3011;
inline constexpr s32 PRIORITY_LENS_FLARE = 28;
inline constexpr u32 OID_LENS_SPRITE = 0x300D;
inline constexpr s32 LENS_MAX_SPRITES = 10;
inline constexpr f32 LENS_CONE = 0.6981300115585327f; // 40 degrees

// A row of an arena's lens table; a row with art 0 ends it.
struct lens_row {
    f32 distance; // along the centre-to-sun line, in half screens; negative: beyond the centre
    u32 art;
};
// A rectangle on a plane of constant x (axis 0), y (1) or z (any other).
struct flare_obstruction {
    s32 axis;
    f32 plane;
    RwV3d min, max;
};
struct flare_entry {
    screen_obj* obj;
    f32 distance;
    s32 half_height, half_width;
};
struct flare_state {
    flare_entry entries[LENS_MAX_SPRITES];
    s32 on_screen;
    s32 count;
};
extern RwV3d sun;
extern flare_state flare_data;

struct lensflare_data {
    qxhdr header;
    const RwV3d* sun;
    const lens_row* lens;
    const flare_obstruction* obstructions;
    s32 num_obstructions;
};

qxproc* start_lensflare(const RwV3d* sun_pos, const lens_row* lens,
                        const flare_obstruction* obstructions, s32 count);
f32 lensflare_proc();
f32 lensflare_proc2();
void update_flare_position(s32 index, f32 a, f32 b);
// 1 when the line from origin along dir crosses the rectangle in front of the origin.
s32 rayintersection(const RwV3d* origin, const RwV3d* dir, const flare_obstruction* o);

// ---- freezing, wall slams and lightning ----

inline constexpr u32 ART_ICE = 0x10014;
inline constexpr u32 PID_FREEZE_LIGHT = 0x2039; // + the player
inline constexpr s32 PRIORITY_FREEZE_LIGHT = 27;
inline constexpr u32 FREEZE_LIGHT_MASK = 0x20;
inline constexpr u32 ART_WALL_CRACK = 0x10004;
inline constexpr u32 OID_WALL_CRACK = 0x2054;
inline constexpr u32 ART_WALL_CRACK_ANIM = 0x10001;
inline constexpr u32 PID_WALL_SLAM = 0x203B;
inline constexpr s32 PRIORITY_WALL_SLAM = 27;
inline constexpr s32 SND_WALL_CRACK = 453;

extern const light_def plyr_freeze_light;

struct freeze_light_data {
    qxhdr header;
    qxitem light;
    qxitem obj;
    qxitem record;
};
struct wall_slam_data {
    qxhdr header;
    qxitem crack;
    ani_texture_control* texture;
    s32 alpha;
    s32 countdown;
};
// The data of a sky-lightning process: the arena's sky object and its flash part.
struct ye_lightning_data {
    qxhdr header;
    qxobj* sky;
    u32 part_id;
};
struct lightning_row {
    s32 level; // -1 ends the script
    s32 ticks;
};
inline constexpr s32 LIGHTNING_SCRIPTS = 7;
extern const lightning_row* const lightning_tbl[LIGHTNING_SCRIPTS];
extern const s32 thunder_sound_table[2];

void freeze_player();
void unfreeze_player();
f32 p_freeze_light(); // a coroutine; its data a freeze_light_data
void fx_wall_slam(qxobj* fighter);
f32 p_wall_slam_proc(); // a coroutine; its data a wall_slam_data
// alpha points to an s32 (0 to 255).
RpAtomic* set_atomic_material_alpha(RpAtomic* atomic, void* alpha);
RpMaterial* material_set_alpha(RpMaterial* material, void* alpha);
f32 p_ye_lightning_proc(); // a coroutine; its data a ye_lightning_data
