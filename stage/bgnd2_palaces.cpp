// The ghost house with its floating ghosts and hail, the two palaces (the soul core; the grounds
// with their sky, lightning and torches) and the lost tomb with its breakable statues.
#include "stage/bgnd2.h"

#include "effects/zyp_torch.h"
#include "effects/yzu_weather.h"
#include "effects/zyp_souls.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "assets/section.h"
#include "pfx/fx.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/qx_transl.h"
#include "render/uvscrollgcn.h"
#include "rig/morph.h"
#include "sound/sound_tables.h"
#include "stage/bgnd.h"

#include <cmath>

namespace {

// Dresses four arenas by part number: the start functions give the parts their texture scrolls,
// sort biases, render flags and fire, then start the effects and processes that carry on alone. A
// process gets its data filled in by the start function through the pointer that start_bgnd_proc
// hands back. The rising ghost is held through a qxitem handle that is looked up again after each
// sleep, so it may go away in mid-rise. The entrance arena loads its sky before the lightning
// processes, since they are handed its pointer.
constexpr u32 kFire = 0x10000; // the shared animated fire, 0x1/0
constexpr u32 kGhostOid = 0x3038;
constexpr s32 kCruinsBgnd = 2;
constexpr s32 kHailSound = 1388;

// Morph keys: every ghost, soul core and the like has two morph targets and sways between them.
// The ghosts drift and stretch slowly (played back and forth); the third one breathes in a
// closed loop.
const morph_key cr_ghost_keys1[] = {{0, 0, 1, 0.0f}, {70, 0, 1, 0.7f}, {120, 0, 1, 1.0f}};
const morph_key cr_ghost_keys2[] = {
    {0, 0, 1, 0.0f}, {50, 0, 1, 1.0f}, {100, 0, 1, 0.0f}};
// The soul core pulses quickly.
const morph_key yp_soulcore_keys[] = {{0, 0, 1, 0.0f}, {24, 0, 1, 1.0f}};

} // namespace

// The first number is one less than the count of keys: 2 for three keys, 1 for two. Keep it in
// step when adding a key.
const morph_script cr_ghost_script1 = {2, cr_ghost_keys1};
const morph_script cr_ghost_script2 = {2, cr_ghost_keys2};
const morph_script yp_soulcore_script = {1, yp_soulcore_keys};

// Row order matters: start_yrvanentrance uses the index to stagger start frame and speed. The last
// column is the billboard choice.
const ye_torch_row ye_torch_data[6] = {
    {0x14, kFire, "ye_fire_a", 1}, {0x15, kFire, "ye_fire_b", 1}, {0x16, kFire, "ye_fire_a", 1},
    {0x17, kFire, "ye_fire_b", 1}, {0x18, kFire, "ye_fire_a", 0}, {0x19, kFire, "ye_fire_b", 0},
};

namespace {

void scroll_part(u32 part, f32 u1, f32 v1, f32 u2 = 0.0f, f32 v2 = 0.0f) {
    if (bgnd_obj && bgnd_part(part)) start_sobj_uv_scroll(bgnd_obj, part, u1, v1, u2, v2);
}

void start_walls_of(s32 bgnd) {
    for (const wall_hider_set& set : wall_hider_sets)
        if (set.bgnd == bgnd) start_hide_walls(set);
}

// A part drawn through the translucency sort with a fade zone (type 1, view test) around it.
void fade_part(u32 part, f32 bias) {
    fade_bgnd_sobj(bgnd_part(part), bias, 1.5f);
}

qxobj* place_ghost(u32 entry, RwV3d pos, f32 yaw, u8 flags, const morph_script* script,
                   u32 value) {
    // Entry 2 loads 0xFC0002. The morph value is 2 for the script that ends on another shape than
    // it began, and 0 for the one that closes on itself.
    qxobj* ghost = place_bgnd_prop(0xFC0000 | entry, kGhostOid, true, pos, yaw, flags, 1);
    if (ghost) obj_start_morph(ghost, 0, script, value);
    return ghost;
}

// Sleeps the ticks one at a time; false as soon as the ghost is gone.
bool ghost_wait(const qxpdata_ghost_rise* d, s32 ticks) {
    // One long sleep would notice a vanished ghost only at its end; this way the caller hears of
    // it within a tick.
    for (s32 i = 0; i < ticks; ++i) {
        qxproc_sleep(1.0f);
        if (!qxitem_get(&d->ghost)) return false;
    }
    return true;
}

// The ghost at height i of the 360 steps of its rise, or 0 when it is gone.
bool ghost_at(const qxpdata_ghost_rise* d, s32 i) {
    auto* ghost = reinterpret_cast<qxobj*>(qxitem_get(&d->ghost));
    if (!ghost) return false;
    // A quarter sine: -3 at i = 0, about 1.24 at 180 and 3 at 360, so the rise starts fast and
    // slows towards the top. No dirty flag is set here, so the ghost needs QXOBJ_POS_ALWAYS.
    ghost->pos.y = 6.0f * std::sin(kQxPi * 0.5f * static_cast<f32>(i) / 360.0f) - 3.0f;
    return true;
}

} // namespace

// One round takes 1381 ticks: 300 low, 361 rising, 360 held high and 360 sinking. The function
// does not return between rounds; it sleeps inside ghost_wait and gives -1 only once its data or
// ghost is gone.
f32 p_cruins_ghost_control() {
    const auto* d = reinterpret_cast<const qxpdata_ghost_rise*>(apdata);
    // The ghost is looked at every tick: the process ends as soon as it is gone.
    if (!d || !qxitem_get(&d->ghost)) return -1.0f;
    for (;;) {
        if (!ghost_at(d, 0) || !ghost_wait(d, 300)) return -1.0f;
        for (s32 i = 0; i <= 360; ++i)
            if (!ghost_at(d, i) || !ghost_wait(d, 1)) return -1.0f;
        if (!ghost_wait(d, 360)) return -1.0f;
        for (s32 i = 360; i >= 1; --i)
            if (!ghost_at(d, i) || !ghost_wait(d, 1)) return -1.0f;
    }
}

void start_cruins(const bgnd_data*) {
    scroll_part(1, -0.001f, -0.001f);
    set_part_sort_bias(1, 1000.0f);
    scroll_part(2, 0.0f, 0.001f);
    set_part_sort_bias(2, 1500.0f);
    for (u32 part : {14u, 15u, 13u}) set_part_sort_bias(part, 1600.0f);
    set_part_sort_bias(12, 800.0f);
    set_part_sort_bias(11, 500.0f);
    set_part_sort_bias(10, 300.0f);
    set_part_sort_bias(18, 300.0f);
    set_part_sort_bias(16, -100.0f);
    scroll_part(16, 0.001f, 0.0f);
    set_part_sort_bias(17, -200.0f);

    // Only this ghost is moved by a process, hence QXOBJ_POS_ALWAYS. Its handle must be set before
    // that process first runs, which would otherwise find no ghost and end at once.
    if (qxobj* ghost = place_ghost(2, {0, 3, 18}, -kQxPi / 4, QXOBJ_ANG_ALWAYS | QXOBJ_POS_ALWAYS,
                                   &cr_ghost_script1, 2)) {
        qxhdr* data = nullptr;
        start_bgnd_proc(PROC_CRUINS_GHOST_CONTROL, p_cruins_ghost_control,
                        sizeof(qxpdata_ghost_rise), &data);
        if (data) qxitem_set(&reinterpret_cast<qxpdata_ghost_rise*>(data)->ghost, &ghost->header);
    }
    place_ghost(3, {-10, 4.5f, -21.5f}, 2.5416f, QXOBJ_ANG_ALWAYS, &cr_ghost_script1, 2);
    place_ghost(4, {10, 4.5f, -21.5f}, 1.78f, QXOBJ_ANG_ALWAYS, &cr_ghost_script2, 0);

    bgnd_sound_setup_row& sound = bgnd_sound_setup_table[kCruinsBgnd];
    // No hail in a demo fight, nor when randu0(4) gives 0. Both branches write the table row
    // because it outlives the arena: without the -1, the hail sound of an earlier visit would
    // remain.
    if (!demo_fight && randu0(4) != 0) {
        sound.ambience = kHailSound;
        start_qxpfx_hail();
    } else {
        sound.ambience = -1;
    }
}

void start_yrvanpalace(const bgnd_data*) {
    set_background_color(105, 112, 153, 255);
    set_bgnd_fog(0.41f, 0.44f, 0.6f, 1.0f, 1.0f, 0.2f, 1);
    if (bgnd_obj) {
        scroll_part(1, 0.004f, -0.003f, 0.004f, -0.005f);
        obj_start_morph(bgnd_obj, 1, &yp_soulcore_script, 2);
        if (bgnd_part(2)) obj_start_morph(bgnd_obj, 2, &yp_soulcore_script, 2);
    }
    set_part_sort_bias(2, 1000.0f);
    set_part_render_flags(2, QXSOBJ_NO_ZWRITE, 0);
    set_part_sort_bias(50, 100.0f);
    set_part_sort_bias(20, 0.0f);
    set_part_sort_bias(30, -1000.0f);
    for (u32 part = 3; part <= 6; ++part) part_wiff(part, kFire, "YP_fire_A");
    set_part_sort_bias(4, 1000.0f);
    set_part_sort_bias(5, 1000.0f);
    start_pfx_flying_soul();
    start_pfx_orbiting_soul();
}

void start_yrvanentrance(const bgnd_data*) {
    set_bgnd_fog(0.0f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f, 1);
    bgnd_sky_clip_distance = 1600.0f;
    bgnd_sky_obj = load_model_transl(0x1050002, 0x3046);
    if (bgnd_sky_obj) obj_create_sobjs(bgnd_sky_obj);

    scroll_part(3, 0.0002f, 0.0f);
    set_part_sort_bias(3, 2000.0f);
    scroll_part(6, 0.005f, 0.005f);
    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    set_part_render_flags(5, QXSOBJ_NO_ZWRITE, 0);
    set_part_sort_bias(60, 1000.0f);
    set_part_sort_bias(61, 1000.0f);
    set_part_sort_bias(7, 1500.0f);
    set_part_sort_bias(80, 500.0f);
    set_part_sort_bias(70, -50.0f);

    for (u32 part : {41u, 42u}) {
        qxhdr* data = nullptr;
        start_bgnd_proc(PROC_YE_LIGHTNING, p_ye_lightning_proc, sizeof(ye_lightning_data), &data);
        if (auto* d = reinterpret_cast<ye_lightning_data*>(data)) {
            d->sky = bgnd_sky_obj;
            d->part_id = part;
        }
    }

    for (s32 i = 0; i < 6; ++i) {
        const ye_torch_row& row = ye_torch_data[i];
        ani_texture_control* c = part_wiff(row.part_id, row.art, row.texture);
        // Both cases name the billboard flag, either to set or to clear it, so the result does not
        // depend on what the part had before.
        set_part_render_flags(row.part_id, static_cast<u8>(QXSOBJ_NO_ZWRITE | (row.billboard ? QXSOBJ_BILLBOARD : 0)),
                              row.billboard ? 0 : QXSOBJ_BILLBOARD);
        set_part_sort_bias(row.part_id, -50.0f);
        if (c) {
            // The division comes first: for 16 frames the step is 5, so the first three torches
            // ask for frames 0, 5 and 10. Rates climb from 0.45 to 0.6, which lets the flames
            // drift apart.
            set_ani_texture_frame(c, get_ani_texture_numframes(c) / 3 * i);
            set_ani_texture_framerate(c, 0.45f + 0.03f * static_cast<f32>(i));
        }
    }
    for (u32 part = 26; part <= 30; ++part) {
        // Parts 26 to 29 are billboards, 30 is not. The bias of -51 keeps them from tying with the
        // torches at -50.
        set_part_render_flags(part, static_cast<u8>(QXSOBJ_NO_ZWRITE | (part < 30 ? QXSOBJ_BILLBOARD : 0)),
                              part < 30 ? 0 : QXSOBJ_BILLBOARD);
        set_part_sort_bias(part, -51.0f);
    }
    start_walls_of(12);
    for (u32 part : {90u, 100u, 105u, 110u}) fade_part(part, -50.0f);
    start_pfx_yrvan_entrance_flying_souls();
}

void start_lost_tomb(const bgnd_data* row) {
    scroll_part(10, -0.0025f, 0.0f);
    scroll_part(11, 0.0f, 0.0025f);
    scroll_part(12, 0.0025f, 0.0f);
    scroll_part(13, -0.0025f, 0.0f);
    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    if (qxsobj* s = bgnd_part(21)) {
        s->spin.z = 0.001f;
        s->motion_flags |= QXOBJ_SPIN;
        s->sort_bias = 500.0f;
    }
    scroll_part(30, -0.005f, 0.0f);
    for (u32 part : {25u, 26u}) {
        set_part_sort_bias(part, 200.0f);
        if (ani_texture_control* c = part_wiff(part, kFire, "lt_fire")) {
            set_ani_texture_framerate(c, 0.5f);
            set_ani_texture_frame(c, part == 25 ? 0 : 4);
        }
    }
    for (u32 part = 1; part <= 6; ++part) set_part_sort_bias(part, 1000.0f);
    set_part_sort_bias(20, 2000.0f);
    set_part_sort_bias(22, 500.0f);
    set_part_sort_bias(100, 80.0f);
    // Three pieces per statue, 50 to 52 up to 80 to 82: twelve parts that start out hidden.
    for (u32 statue : {50u, 60u, 70u, 80u})
        for (u32 piece = statue; piece < statue + 3; ++piece)
            if (qxsobj* s = bgnd_part(piece)) hide_sobj(s);
    start_pfx_torch_smoke();
    start_walls_of(9);
    // The row's own list wins; without a row or a list the built-in one is used. Either must end
    // with a part_id of 0, the only thing that stops the loop.
    const bgnd_obstacle* obstacles = row && row->obstacles ? row->obstacles : lost_tomb_obstacle_data;
    for (const bgnd_obstacle* o = obstacles; o->part_id; ++o) {
        // The part to tint is numbered 5 above the obstacle: part_id 50 would give 55. Without an
        // atomic there is nothing to colour.
        qxsobj* s = bgnd_part(o->part_id + 5);
        if (!s || !s->atomic) continue;
        RwRGBA grey = {0x60, 0x60, 0x60, 0xFF};
        // The arena model is prelit: the grey darkens its baked light.
        set_atomic_material_color_no_light(s->atomic, &grey);
        fade_part(o->part_id + 5, 0.0f);
    }
}
