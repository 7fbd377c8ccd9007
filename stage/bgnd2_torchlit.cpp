// The academy's yard, the fortress, the palace and the lair: flames started out of step,
// banners and water on morph scripts, slowly turning parts and the arenas' effects.
#include "stage/bgnd2_torchlit.h"

#include "assets/section.h"
#include "effects/zyp_dust.h"
#include "fight/collision.h"
#include "effects/zyp_waterfall.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/uvscrollgcn.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"

namespace {

constexpr u32 kFire = 0x10000; // the shared animated fire, 0x1/0

// Banners sway between their two targets; water swells back and forth.
const morph_key canvass_banner_keys[] = {
    {0, 0, 1, 0.0f}, {40, 0, 1, 0.8f}, {70, 0, 1, 0.4f}, {110, 0, 1, 1.0f}, {150, 0, 1, 0.0f}};
// Used for the academy's water and, through its script, for several parts of the sea temple, so a
// change to its timing shows in both arenas.
const morph_key seabeast_water_keys[] = {{0, 0, 1, 0.0f}, {90, 0, 1, 1.0f}};
const morph_key fortress_banner_keys[] = {{0, 0, 1, 0.0f}, {55, 0, 1, 1.0f}};
const morph_key holmvar_banner_keys[] = {
    {0, 0, 1, 0.0f}, {50, 0, 1, 0.6f}, {90, 0, 1, 1.0f}, {140, 0, 1, 0.0f}};

// The rate is a turn about the vertical axis per update, and its sign gives the direction. A part
// that is missing is left out.
void spin_part(u32 part, f32 rate) {
    if (qxsobj* s = bgnd_part(part)) {
        s->spin.y = rate;
        s->motion_flags |= QXOBJ_SPIN;
    }
}

void morph_part(u32 part, const morph_script* script, u32 value) {
    if (bgnd_obj && bgnd_part(part)) obj_start_morph(bgnd_obj, part, script, value);
}

} // namespace

const morph_script canvass_banner_script = {4, canvass_banner_keys};
const morph_script seabeast_water_script = {1, seabeast_water_keys};
const morph_script fortress_banner_script = {1, fortress_banner_keys};
const morph_script holmvar_banner_script = {3, holmvar_banner_keys};

const bgnd_flame_row cv_bgnd_data[4] = {{1, kFire, "ct_fire_ph_a"},
                                        {2, kFire, "ct_fire_ph_b"},
                                        {3, kFire, "ct_fire_ph_a"},
                                        {4, kFire, "ct_fire_ph_b"}};
// Parts 14 and 15 are absent from the run on purpose of use: start_fortress turns those two
// instead of setting them alight.
const bgnd_flame_row vf_bgnd_data[8] = {
    {10, kFire, "vf_fireD"}, {11, kFire, "vf_fireC"}, {12, kFire, "vf_fireB"},
    {13, kFire, "vf_fireA"}, {16, kFire, "vf_fireD"}, {17, kFire, "vf_fireC"},
    {18, kFire, "vf_fireA"}, {19, kFire, "vf_fireB"}};
const bgnd_flame_row hp_bgnd_data[6] = {
    {1, kFire, "hp_fire_ph_a"}, {2, kFire, "hp_fire_ph_b"}, {3, kFire, "hp_fire_ph_c"},
    {4, kFire, "hp_fire_ph_a"}, {5, kFire, "hp_fire_ph_b"}, {6, kFire, "hp_fire_ph_c"}};
// The rows carry no part number: row k belongs to part k + 1, so the order is part of the data.
// The start frames repeat as 0, 8, 4, 12, because all these torches play at one rate.
const lair_torch_row torch_info[11] = {
    {0, "ul_fire_ph_A"}, {8, "ul_fire_ph_B"}, {4, "ul_fire_ph_C"},  {12, "ul_fire_ph_A"},
    {0, "ul_fire_ph_B"}, {8, "ul_fire_ph_C"}, {4, "ul_fire_ph_A"},  {12, "ul_fire_ph_B"},
    {0, "ul_fire_ph_C"}, {8, "ul_fire_ph_A"}, {4, "ul_fire_ph_B"}};
// The closing zero ends the loop in start_holmvar_palace, so it has to stay last, and part 0
// cannot be listed.
const u32 holmvar_transl_data[12] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 0};

void start_staggered_flames(qxobj* obj, const bgnd_flame_row* rows, s32 n, f32 base_rate,
                            const bgnd_flame_style& style) {
    if (!obj || n <= 0) return;
    for (s32 i = 0; i < n; ++i) {
        qxsobj* s = obj_create_sobj_by_id(obj, rows[i].part_id);
        if (!s) continue;
        // Flags are only added, never cleared, so a style of zeros leaves the part as the model
        // defines it.
        auto apply = [&] {
            s->motion_flags |= style.motion_flags;
            s->render_flags |= style.render_flags;
        };
        if (!style.after) apply();
        ani_texture_control* c = replace_sobj_texture_with_wiff(s, rows[i].art, rows[i].texture);
        if (style.after) apply();
        if (!c) continue;
        // With 32 frames and four rows the step is 8 and the flames start on 0, 8, 16 and 24.
        // Dividing before multiplying keeps the last start below the frame count; with fewer
        // frames than rows, every flame starts on 0 and only the rates differ.
        set_ani_texture_frame(c, get_ani_texture_numframes(c) / n * i);
        set_ani_texture_framerate(c, base_rate + 0.05f * static_cast<f32>(i));
    }
}

void start_canvass_training(const bgnd_data*) {
    fog_color_real[0] = 0.57f;
    fog_color_real[1] = 0.53f;
    fog_color_real[2] = 0.45f;
    fog_distance = -30.0f;
    turn_fog_on();

    bgnd_sky_clip_distance = 700.0f;
    bgnd_sky_obj = load_model(0x10D0001, 0x2038);

    // Four flames at 0.25, 0.30, 0.35 and 0.40, their flags set before the textures are replaced.
    start_staggered_flames(bgnd_obj, cv_bgnd_data, 4, 0.25f,
                           {QXOBJ_ANG_ALWAYS, QXSOBJ_BILLBOARD, false});

    // The banner script returns to its starting value and is started with 0; the water script ends
    // at its far value and is started with 2.
    morph_part(5, &canvass_banner_script, 0);
    morph_part(6, &canvass_banner_script, 0);
    morph_part(7, &seabeast_water_script, 2);
    morph_part(8, &seabeast_water_script, 2);

    // From here the sort biases form a ladder: 1000 for these parts, 1100 for the flames, 1200 for
    // part 10, 1300 for the water, 2000 for part 12 and parts 21 to 30, and 3000 for part 9.
    // Layers depend on the gaps, so move a part only with its neighbours in mind.
    for (u32 part : {11u, 17u, 18u, 19u, 20u}) {
        set_part_sort_bias(part, 1000.0f);
        set_part_render_flags(part, 0, QXSOBJ_BACKFACE_CULL);
    }
    for (u32 part = 1; part <= 4; ++part) set_part_sort_bias(part, 1100.0f);
    set_part_sort_bias(10, 1200.0f);
    for (u32 part : {7u, 8u}) {
        set_part_sort_bias(part, 1300.0f);
        set_part_render_flags(part, 0, QXSOBJ_BACKFACE_CULL);
    }
    set_part_sort_bias(12, 2000.0f);
    for (u32 part = 21; part <= 30; ++part) set_part_sort_bias(part, 2000.0f);
    set_part_sort_bias(9, 3000.0f);

    start_pfx_dust_puff_canvas_proc();
    start_pfx_large_dust_puff_proc();
}

void start_fortress(const bgnd_data*) {
    for (u32 part : {4u, 3u}) {
        if (!bgnd_part(part)) continue;
        set_part_sort_bias(part, 2000.0f);
        start_sobj_uv_scroll(bgnd_obj, part, 0, 0.01f, 0, 0);
    }
    // Eight flames, from 0.45 for the first row up to 0.80 for the last.
    start_staggered_flames(bgnd_obj, vf_bgnd_data, 8, 0.45f,
                           {QXOBJ_ANG_ALWAYS, QXSOBJ_BILLBOARD, false});
    // Fixed at the speed of the start; the object update scales each tick's turn again.
    spin_part(14, -0.0002f * game_speed);
    // Turns the same way as part 14 but four and a half times as fast.
    spin_part(15, -0.0009f * game_speed);
    morph_part(35, &fortress_banner_script, 2);
    start_pfx_waterfall_mist();
}

void start_holmvar_palace(const bgnd_data*) {
    start_staggered_flames(bgnd_obj, hp_bgnd_data, 6, 0.25f, {0, QXSOBJ_BILLBOARD, true});
    // Both turning parts must exist for the rest of the scene to start. Without either one, the
    // smoke, embers, banner and sort biases are all left out, while the flames above are already
    // running.
    if (!bgnd_part(9) || !bgnd_part(10)) return;
    spin_part(9, -0.0003f);
    spin_part(10, 0.0007f);
    start_holmvar_fire_smoke();
    start_holmvar_fire_embers();
    start_holmvar_lava_smoke();
    morph_part(8, &holmvar_banner_script, 0);
    // Walks the list up to its closing zero, giving parts 11 to 21 the same bias.
    for (const u32* part = holmvar_transl_data; *part; ++part) set_part_sort_bias(*part, 50.0f);
}

void start_uzgrath_lair(const bgnd_data* row) {
    fog_color_real[0] = 0.17f;
    fog_color_real[1] = 0.14f;
    fog_color_real[2] = 0.11f;
    fog_distance = -35.0f;
    turn_fog_on();
    set_background_color(104, 94, 79, 255);
    if (bgnd_obj) obj_create_sobjs(bgnd_obj);

    for (s32 k = 0; k < 11; ++k) {
        // Table rows count from 0 and torch parts from 1, so row 10 lights part 11.
        const u32 part = static_cast<u32>(k) + 1;
        if (ani_texture_control* c = part_wiff(part, kFire, torch_info[k].texture)) {
            set_ani_texture_framerate(c, 0.5f);
            set_ani_texture_frame(c, torch_info[k].start_frame);
        }
        set_part_render_flags(part, QXSOBJ_BILLBOARD, 0);
    }
    set_part_render_flags(12, QXSOBJ_NO_ZWRITE, 0);

    // A scene row that brings its own obstacles wins; a null row or a row without a list falls
    // back to the lair's default columns. Either list must end with part 0, which stops the loop
    // below.
    const bgnd_obstacle* columns =
        row && row->obstacles ? row->obstacles : uzgrath_lair_obstacle_data;
    for (const bgnd_obstacle* o = columns; o->part_id; ++o)
        fade_bgnd_sobj(bgnd_part(o->part_id), -50.0f, 1.5f);
    // The wall sets of several arenas may share this table, so only those marked for arena 24 are
    // started.
    for (const wall_hider_set& set : wall_hider_sets)
        if (set.bgnd == 24) start_hide_walls(set);
}
