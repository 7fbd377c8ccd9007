#pragma once
// The engine's own effects: the everyday template table and its builders, the value-table
// generators, the fireball explosion, the diamond sparkle, and the arena fire, smoke and lava
// ambience with the sea creature's rocking and the lava morphs.
#include "pfx/qx_particle.h"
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
