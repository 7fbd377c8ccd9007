// The ice temple (drifting icebergs, stalagmites whose reflection turns with the camera, the
// spires' hidden pieces), the lava shrine (the cracked glowing floor, the lava creature and its
// falls) and the ruins (a tornado crossing the sky, a dust devil wandering the floor, clouds, the
// face in the rock and the sun's flare).
#include "stage/bgnd2.h"

#include "assets/section.h"
#include "effects/yzu_weather.h"
#include "effects/blood.h"
#include "effects/yzu_moves.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_lava.h"
#include "effects/zyp_waterfall.h"
#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "pfx/fx.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RwTexture.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/qx_transl.h"
#include "render/uvscrollgcn.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/morph.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cmath>

namespace {

// Sets up three arenas and runs their moving scenery. Each start function places parts and props,
// then starts processes and fills their data blocks with the objects they drive; the processes
// look at these blocks later, so the filling has to be done before their first run. Most of the
// motion is texture scrolling or a velocity set once, and the processes only correct it: they wrap
// icebergs, turn a reflection, or change the tornado's course. The tornado and dust devil
// processes check after their sleeps that both of their objects still exist, and end when one is
// gone.
constexpr u8 kPlaced = QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;

// Returns null when the arena or the part is missing, so a caller that keeps the result has to
// check it. The first pair of speeds drives one texture layer, the optional second pair another.
uv_scroll_data* scroll_part(u32 part, f32 u1, f32 v1, f32 u2 = 0.0f, f32 v2 = 0.0f) {
    return bgnd_obj && bgnd_part(part) ? start_sobj_uv_scroll(bgnd_obj, part, u1, v1, u2, v2)
                                       : nullptr;
}

void start_walls_of(s32 bgnd) {
    for (const wall_hider_set& set : wall_hider_sets)
        if (set.bgnd == bgnd) start_hide_walls(set);
}

// Render flags set on the first part of a prop.
void first_part_flags(qxobj* o, u8 set) {
    if (qxsobj* s = prop_first_part(o)) s->render_flags |= set;
}

void prop_sort_bias(qxobj* o, f32 bias) {
    if (qxsobj* s = prop_first_part(o)) s->sort_bias = bias;
}

// Ice temple.
constexpr u32 kStalagmiteFirst = 21;

// Ruins: the face breathes between its two shapes; the dust devil rises from the ground (init
// and begin), spins while it wanders (loop) and sinks back (end).
const morph_key face_keys[] = {{0, 0, 1, 0.0f}, {90, 0, 1, 1.0f}, {150, 0, 1, 0.6f}, {180, 0, 1, 0.0f}};
const morph_key ddevil_init_keys[] = {{0, 0, 0, 0.0f}, {2, 0, 0, 0.0f}};
// The key at 41 repeats the weight of the one at 40, so the risen shape is held for a frame before
// the script ends.
const morph_key ddevil_begin_keys[] = {{0, 0, 1, 0.0f}, {40, 0, 1, 1.0f}, {41, 0, 1, 1.0f}};
// Starts at weight 0 between shapes 1 and 2, which is shape 1, just where the begin script left
// the top. The change of script therefore does not show.
const morph_key ddevil_top_loop_keys[] = {{0, 1, 2, 0.0f}, {30, 1, 2, 1.0f}};
const morph_key ddevil_end_keys[] = {{0, 0, 1, 1.0f}, {40, 0, 1, 0.0f}, {41, 0, 1, 0.0f}};

// The low sun over the broken west wall; its flare rings run from it through the screen centre
// (shared art 0x1005A to 0x1005D: glow, ring, hexagon, streak).
const lens_row templeruin_lens_data[] = {
    {1.0f, 0x1005A},  {0.8f, 0x1005D},   {0.55f, 0x1005B}, {0.3f, 0x1005C},
    {-0.2f, 0x1005B}, {-0.45f, 0x1005C}, {-0.7f, 0x1005B}, {0.0f, 0},
};

} // namespace

// Speeds have to be positive: p_iceberg_control brings a berg back only after it has passed the +x
// side.
const iceberg_row iceberg_table[NUM_ICEBERGS] = {
    {10, 0.03f}, {11, 0.03f}, {12, 0.01f}, {13, 0.01f}, {14, 0.02f}, {15, 0.01f}, {16, 0.01f}};

// The three legs are 30, about 14.4 and 83 units long. p_tornado_move divides by these lengths, so
// two neighbouring points must not coincide.
const RwV3d tornado_path_pts[4] = {{-50, 64, -45}, {-20, 64, -45}, {-8, 64, -37}, {75, 64, -37}};

// The velocity is set when the devil is placed and stays on while it rises and sinks, so it
// travels further than the wander alone. In the first row 300 ticks at 0.015 make 4.5 units on x
// and on z, in the second 180 at 0.02 make 3.6 along -z.
const ddevil_location ddevil_locations[2] = {
    {{18.96f, 1.0f, 2.99f}, 3.0f * kQxPi / 2.0f, {0.015f, 0.0f, 0.015f}, 300},
    {{19.45f, 1.0f, 19.71f}, 3.0f * kQxPi / 2.0f, {0.0f, 0.0f, -0.02f}, 180},
};

// Seen from the origin, the line to this point crosses the plane x = -11 at y 2.46 and z 2.90.
// That is inside the second rectangle below, so from there the flare is out.
const RwV3d templeruin_sun_pos = {-250, 56, 66};
// The broken west wall's two standing columns and the face's rock, as rectangles on planes of
// constant x facing the floor, stand between the floor and the sun: the flare goes out behind
// them.
const flare_obstruction temple_flare_obstructions[3] = {
    {0, -11.0f, {-11.0f, -1.0f, -6.3f}, {-11.0f, 7.5f, -1.9f}},
    {0, -11.0f, {-11.0f, -1.0f, 1.9f}, {-11.0f, 7.5f, 6.3f}},
    {0, -26.6f, {-26.6f, 1.0f, -7.0f}, {-26.6f, 15.0f, 7.0f}},
};

// As in the other scripts, the number is one less than the count of keys. The bottom of the dust
// devil has no loop script: it keeps its risen shape while the top plays.
const morph_script face_script = {3, face_keys};
const morph_script ddevil_init_top_script = {1, ddevil_init_keys};
const morph_script ddevil_init_bottom_script = {1, ddevil_init_keys};
const morph_script ddevil_top_begin_script = {2, ddevil_begin_keys};
const morph_script ddevil_bottom_begin_script = {2, ddevil_begin_keys};
const morph_script ddevil_top_loop_script = {1, ddevil_top_loop_keys};
const morph_script ddevil_top_end_script = {2, ddevil_end_keys};
const morph_script ddevil_bottom_end_script = {2, ddevil_end_keys};

// ---- arena 6 ----

f32 p_iceberg_control() {
    auto* d = reinterpret_cast<qxpdata_icebergs*>(apdata);
    if (!d) return -1.0f;
    // The part's own velocity does the drifting and this only wraps it. From -150 to 100 takes
    // about 8300 ticks at 0.03 and 25000 at 0.01. y and z stay, so each berg keeps its lane.
    for (qxsobj* s : d->iceberg)
        if (s && s->pos.x > 100.0f) s->pos.x = -150.0f;
    return 1.0f;
}

// Runs once, to stop the second layer's own scrolling, and then hands the process to
// p_ice_stalagmite_control, which sets that layer's offset directly. Left running, the speed would
// shift the reflection even with the camera at rest.
f32 p_ice_stalagmite_control_pre() {
    auto* d = reinterpret_cast<qxpdata_stalagmites*>(apdata);
    if (!d) return -1.0f;
    for (uv_scroll_data* s : d->scroll)
        if (s) s->u_speed_2 = 0.0f;
    jump_sleep(p_ice_stalagmite_control, 1.0f);
    return 1.0f;
}

// Turns the +z direction by the camera's yaw and reads the angle back, which brings a yaw of
// several turns into a single turn. A camera looking along +z gives 0, as does a missing camera.
f32 stalagmite_heading() {
    auto* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item));
    if (!cam) return 0.0f;
    const RwV3d ahead = {0.0f, 0.0f, 1.0f};
    RwV3d view;
    rotate_xz(&view, &ahead, cam->ang.y);
    return gxMathArcTanYX(view.x, view.z);
}

f32 p_ice_stalagmite_control() {
    auto* d = reinterpret_cast<qxpdata_stalagmites*>(apdata);
    if (!d) return -1.0f;
    const f32 h = stalagmite_heading();
    for (uv_scroll_data* s : d->scroll) {
        if (!s || !s->geometry) continue;
        const RwTexCoords* uv = s->geometry->texCoords[0];
        const f32 u0 = uv && s->geometry->numVertices > 0 ? uv[0].u : 0.0f;
        // One full turn of the camera moves the reflection by one texture width. Taking off the
        // first vertex's u cancels the place where each stalagmite's mapping begins, so they all
        // agree: with h a quarter turn and u0 0.1 the offset is 0.5 - 0.25 - 0.1 = 0.15, and that
        // vertex lands on 0.25.
        s->matrix_2.pos.x = 0.5f - h / (2.0f * kQxPi) - u0;
    }
    return 1.0f;
}

// This and icepalace_floor_effects_large are stored as void pointers in start_icepalace, so their
// signatures have to stay as the callers of those hooks expect.
void icepalace_floor_effects_small() {
    pelm_function(13);
    pelm_function(14);
}

void icepalace_floor_effects_large() {
    pelm_function(15);
}

void start_icepalace(const bgnd_data*) {
    set_bgnd_fog(0.6f, 0.6f, 0.9f, 1.0f, 0.1f, 0.0f, 1);
    bgnd_sky_clip_distance = 800.0f;
    bgnd_sky_obj = load_model(0x1000002, 0x3031);

    set_part_sort_bias(20, -50.0f);
    set_part_sort_bias(2, 750.0f);
    scroll_part(2, 0.0f, -0.006f);
    set_part_sort_bias(6, 500.0f);
    scroll_part(6, 0.0f, 0.0005f);
    set_part_sort_bias(7, 250.0f);
    scroll_part(7, 0.0f, 0.001f);
    set_part_sort_bias(5, 250.0f);
    scroll_part(5, 0.0f, -0.004f);
    scroll_part(19, 0.0f, 0.006f);
    scroll_part(17, 0.002f, 0.0f);
    scroll_part(1, 0.00025f, 0.00075f);
    scroll_part(9, 0.0f, 0.0015f);

    qxhdr* data = nullptr;
    start_bgnd_proc(PROC_ICEBERG_CONTROL, p_iceberg_control, sizeof(qxpdata_icebergs), &data);
    if (auto* d = reinterpret_cast<qxpdata_icebergs*>(data)) {
        for (s32 i = 0; i < NUM_ICEBERGS; ++i) {
            qxsobj* s = bgnd_part(iceberg_table[i].part_id);
            // A missing part leaves its slot alone, and p_iceberg_control skips a slot that is
            // null.
            if (!s) continue;
            s->vel = {iceberg_table[i].speed, 0.0f, 0.0f};
            s->motion_flags |= QXOBJ_VELOCITY;
            d->iceberg[i] = s;
        }
    }

    data = nullptr;
    start_bgnd_proc(PROC_ICE_STALAGMITE_CONTROL, p_ice_stalagmite_control_pre,
                    sizeof(qxpdata_stalagmites), &data);
    auto* stalagmites = reinterpret_cast<qxpdata_stalagmites*>(data);
    for (u32 i = 0; i < NUM_STALAGMITES; ++i) {
        const u32 part = kStalagmiteFirst + i;
        qxsobj* s = bgnd_part(part);
        if (!s) continue;
        s->motion_flags |= QXSOBJ_BACKFACE_CULL;
        s->sort_bias = -10.0f;
        // The 0.03 is only a starting value for the second layer: p_ice_stalagmite_control_pre
        // sets it to 0 on its first run. It reaches the scroll through the slot filled on the next
        // line.
        uv_scroll_data* scroll = scroll_part(part, 0.0f, 0.0f, 0.03f, 0.0f);
        if (stalagmites) stalagmites->scroll[i] = scroll;
    }

    // These six and the six of the next loop start out hidden; only this group also has its back
    // faces culled.
    for (u32 part = 41; part <= 46; ++part)
        if (qxsobj* s = bgnd_part(part)) {
            s->motion_flags |= QXSOBJ_BACKFACE_CULL;
            s->sort_bias = -10.0f;
            hide_sobj(s);
        }
    for (u32 part = 31; part <= 36; ++part)
        if (qxsobj* s = bgnd_part(part)) {
            s->sort_bias = -10.0f;
            hide_sobj(s);
        }
    // Each of these parts needs its atomic for both the translucent list and the danger zone, so
    // one without it is passed over whole.
    for (u32 part = 47; part <= 52; ++part) {
        qxsobj* s = bgnd_part(part);
        if (!s || !s->atomic) continue;
        InsertTranslAtomic(s->atomic);
        s->sort_bias = 1000.0f;
        add_bgnd_danger_zone(s->atomic, 1, 1, 1.25f);
    }

    start_qxpfx_snow();
    start_pfx_ice_waterfall();
    small_ground_fx = reinterpret_cast<void*>(&icepalace_floor_effects_small);
    large_ground_fx = reinterpret_cast<void*>(&icepalace_floor_effects_large);
}

// ---- arena 14 ----

void start_lavashrine(const bgnd_data*) {
    set_bgnd_fog(0.25f, 0.12f, 0.08f, 1.0f, 1.0f, -100.0f, 1);
    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    set_background_color(190, 100, 12, 255);

    if (ani_texture_control* c = part_wiff(1, 0x1020000, "ls_crack_ph")) {
        // The floor scrolls along u without end, so its coordinates leave the range 0 to 1. Each
        // frame of the animation is a texture of its own and needs wrapping set, or the cracks
        // would break up whenever that frame came round.
        for (s32 i = 0; i < c->frame_count && i < ANI_TEXTURE_MAX_FRAMES; ++i)
            if (c->textures[i]) {
                RwTextureSetAddressingU(c->textures[i], rwTEXTUREADDRESSWRAP);
                RwTextureSetAddressingV(c->textures[i], rwTEXTUREADDRESSWRAP);
            }
        set_ani_texture_framerate(c, 0.6f);
    }
    scroll_part(1, 0.004f, 0.0f);
    // The floor part is drawn from both sides.
    if (qxsobj* s = bgnd_part(1)) s->motion_flags &= static_cast<u8>(~QXSOBJ_BACKFACE_CULL);

    // For this part and the next two groups the second layer runs at 0.4 of the first layer's
    // speed, 0.001 against 0.0025 here. Keep the ratio when changing a speed, so the flows go on
    // matching.
    scroll_part(3, 0.0f, 0.0025f, 0.0f, 0.001f);
    for (u32 part : {4u, 15u}) scroll_part(part, 0.0f, 0.00375f, 0.0f, 0.0015f);
    for (u32 part : {16u, 21u, 17u}) scroll_part(part, 0.0f, 0.005f, 0.0f, 0.002f);
    set_part_sort_bias(2, 10.0f);
    scroll_part(2, 0.0f, 0.005f);
    for (u32 part : {8u, 22u}) {
        set_part_sort_bias(part, 0.0f);
        scroll_part(part, 0.0f, 0.005f);
    }
    start_walls_of(14);
    for (u32 part = 9; part <= 13; ++part) scroll_part(part, 0.0f, 0.0035f);

    // Both processes share one id and neither gets a data block, so any state they keep has to
    // live elsewhere.
    start_bgnd_proc(PROC_LAVA_EFFECTS, p_lava_embryo_ctrl, 0, nullptr);
    start_bgnd_proc(PROC_LAVA_EFFECTS, p_lava_barf_and_falls_ctrl, 0, nullptr);
    start_pfx_smoke_lavashrine();
    start_pfx_falling_rock_lavashrine();
    start_pfx_fire_jet_lavashrine();
    start_lava_bubble_sounds();
}

// ---- arena 15 ----

f32 p_tornado_move() {
    auto* d = reinterpret_cast<qxpdata_tornado*>(apdata);
    auto tornado = [d] { return reinterpret_cast<qxobj*>(qxitem_get(&d->tornado)); };
    auto debris = [d] { return reinterpret_cast<qxobj*>(qxitem_get(&d->debris)); };
    // The two lambdas above only capture d; it is first dereferenced here, after its own null
    // test.
    if (!d || !tornado() || !debris()) return -1.0f;
    // Both are looked at after every sleep: the process ends as soon as either is gone.
    auto debris_on_bone = [&] {
        qxobj* t = tornado();
        qxobj* b = debris();
        if (!t || !b) return false;
        get_bone_world_pos(t, 6, &b->pos);
        b->motion_flags |= QXOBJ_POS_DIRTY;
        return true;
    };
    // Uses the tornado without checking it, so it may only be called while no sleep has passed
    // since the last check. The object is updated before debris_on_bone because the bone's world
    // position has to come from the new place.
    auto to_start = [&] {
        tornado()->pos = tornado_path_pts[0];
        tornado()->motion_flags |= QXOBJ_POS_DIRTY;
        update_qxobj(tornado());
        return debris_on_bone();
    };
    if (!to_start()) return -1.0f;
    for (;;) {
        unhide_obj(tornado());
        unhide_obj(debris());
        for (s32 k = 1; k <= 3; ++k) {
            const RwV3d& a = tornado_path_pts[k - 1];
            const RwV3d& b = tornado_path_pts[k];
            const RwV3d leg = {b.x - a.x, b.y - a.y, b.z - a.z};
            const f32 length = std::sqrt(leg.x * leg.x + leg.y * leg.y + leg.z * leg.z);
            tornado()->vel = {leg.x / length * TORNADO_SPEED, leg.y / length * TORNADO_SPEED,
                              leg.z / length * TORNADO_SPEED};
            // Cutting off the fraction ends a leg less than one tick's travel short of its point.
            // The next leg takes its direction from the table, not from where the tornado is, so
            // the small error stays until to_start puts it back on the first point.
            const s32 ticks = static_cast<s32>(length / TORNADO_SPEED);
            for (s32 i = 0; i < ticks; ++i) {
                if (!debris_on_bone()) return -1.0f;
                qxproc_sleep(1.0f);
                if (!tornado() || !debris()) return -1.0f;
            }
        }
        // Both are hidden before the move back to the first point, so the jump across the sky is
        // not seen.
        hide_obj(tornado());
        hide_obj(debris());
        if (!to_start()) return -1.0f;
        qxproc_sleep(TORNADO_HIDDEN_TICKS);
        if (!tornado() || !debris()) return -1.0f;
    }
}

// At or beyond the end frame. A script played back and forth never lands beyond its end (it
// turns there), so at a fractional rate its passing shows as the rate turning negative.
bool ddevil_reached_end(const morph_pdata* r, f32* last_rate) {
    // Compares the rate with the one seen at the previous call, so it has to be called every tick
    // and last_rate has to be filled in beforehand. With a rate of 0.7, for instance, the frame
    // may turn back from 29.4 without ever showing 30; the change of sign still tells.
    const bool turned = *last_rate > 0.0f && r->rate < 0.0f;
    *last_rate = r->rate;
    return r->frame >= r->hi_frame || turned;
}

// Each round picks one of two places and runs through rise, wander and sink, after which the next
// round may pick the same place again. The wait helper returns false as soon as the top or bottom
// is gone, and the process then ends.
f32 p_ddevil_control() {
    auto* d = reinterpret_cast<qxpdata_ddevil*>(apdata);
    if (!d) return -1.0f;
    auto alive = [d] { return qxitem_get(&d->top) && qxitem_get(&d->bottom); };
    auto wait = [&](auto done) {
        while (!done()) {
            // The objects are checked right after the sleep and before done() runs again, since
            // done() reads the top's morph data.
            qxproc_sleep(1.0f);
            if (!alive()) return false;
        }
        return true;
    };
    // Only the top is asked. The bottom plays keys of the same length at the same rate, so it
    // finishes along with it.
    auto stopped = [d] { return d->top_morph->rate == 0.0f; };
    while (alive()) {
        const ddevil_location& at = ddevil_locations[randu0(2)];
        auto* top = reinterpret_cast<qxobj*>(qxitem_get(&d->top));
        auto* bottom = reinterpret_cast<qxobj*>(qxitem_get(&d->bottom));
        bottom->pos = {at.pos.x, at.pos.y + 0.25f, at.pos.z};
        top->pos = at.pos;
        for (qxobj* o : {top, bottom}) {
            o->ang.y = at.yaw;
            o->vel = at.velocity;
            o->motion_flags |= kPlaced;
        }
        morph_set_script(d->bottom_morph, &ddevil_bottom_begin_script, 3);
        morph_set_script(d->top_morph, &ddevil_top_begin_script, 3);
        // stopped() takes a rate of 0 as the end, so the rate has to be nonzero before the wait
        // begins; otherwise the wait could be over at once.
        d->bottom_morph->rate = d->top_morph->rate = 1.0f;
        if (!wait(stopped)) return -1.0f;
        morph_set_script(d->top_morph, &ddevil_top_loop_script, 2);
        d->top_morph->rate = 1.0f;
        for (s32 i = 0; i < at.wander_ticks; ++i) {
            qxproc_sleep(1.0f);
            if (!alive()) return -1.0f;
        }
        f32 last_rate = d->top_morph->rate;
        // The loop takes about 60 ticks there and back at rate 1, and both wander times, 300 and
        // 180, are whole multiples of that. The wait for the end frame therefore adds roughly half
        // a round trip.
        if (!wait([&] { return ddevil_reached_end(d->top_morph, &last_rate); })) return -1.0f;
        morph_set_script(d->bottom_morph, &ddevil_bottom_end_script, 3);
        morph_set_script(d->top_morph, &ddevil_top_end_script, 3);
        d->bottom_morph->rate = d->top_morph->rate = 1.0f;
        if (!wait(stopped)) return -1.0f;
    }
    return -1.0f;
}

void start_templeruin_dust_devil() {
    constexpr u8 kLive = QXOBJ_ANG_ALWAYS | QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS;
    // Both are placed at the origin in their flat first shape; p_ddevil_control moves them to a
    // real location at the start of each round.
    qxobj* top = place_bgnd_prop(0x107000B, 0x3012, true, {0, 0, 0}, 0.0f, kLive, 0);
    qxobj* bottom = place_bgnd_prop(0x107000A, 0x3012, true, {0, 0, 0}, 0.0f, kLive, 0);
    morph_pdata* top_morph = nullptr;
    morph_pdata* bottom_morph = nullptr;
    if (top) {
        prop_sort_bias(top, 500.0f);
        top_morph = obj_start_morph(top, 0, &ddevil_init_top_script, 0);
        if (auto* s = prop_first_part(top))
            sobj_start_uv_scroll(top, s, -0.016f, 0.02f, 0.0f, 0.0f);
        first_part_flags(top, QXSOBJ_NO_ZWRITE);
    }
    if (bottom) {
        prop_sort_bias(bottom, 490.0f);
        bottom_morph = obj_start_morph(bottom, 0, &ddevil_init_bottom_script, 3);
        if (auto* s = prop_first_part(bottom))
            sobj_start_uv_scroll(bottom, s, -0.016f, 0.0f, 0.0f, 0.0f);
        first_part_flags(bottom, QXSOBJ_NO_ZWRITE);
    }
    // p_ddevil_control uses both morph pointers without testing them, so it is started only when
    // both props and both morphs were made.
    if (!top || !bottom || !top_morph || !bottom_morph) return;
    qxhdr* data = nullptr;
    start_bgnd_proc(PROC_DDEVIL_CONTROL, p_ddevil_control, sizeof(qxpdata_ddevil), &data);
    if (auto* d = reinterpret_cast<qxpdata_ddevil*>(data)) {
        qxitem_set(&d->top, &top->header);
        qxitem_set(&d->bottom, &bottom->header);
        d->top_morph = top_morph;
        d->bottom_morph = bottom_morph;
    }
}

namespace {

// A prop whose skeleton carries the tag ids of onlooker_bones, played by an animation process
// over arena animation `entry` when the arena has it (flags 0, the rate given).
void play_arena_animation(qxobj* o, u32 entry, f32 rate, f32 frame = 0.0f) {
    // A nonzero result from build_bones_tbl counts as failure here, and the prop then simply stays
    // still.
    if (!o || !build_bones_tbl(o, onlooker_bones)) return;
    const qxa_hdr* anim = nullptr;
    // anim starts as null, so an entry that was not copied is noticed before any process is made
    // for it.
    copy_bgnd_animations(&anim, entry, 1);
    if (!anim) return;
    qxpdata_anim* p = nullptr;
    if (!create_qxproc_anim(PID_ANIM, p_animate, &p) || !p) return;
    qxitem_set(&p->obj, &o->header);
    set_anim_script_frame(p, anim, 0, frame);
    p->cur.rate = rate;
}

} // namespace

void start_templeruins(const bgnd_data*) {
    if (bgnd_obj) bgnd_obj->light_mask = 0;
    set_bgnd_fog(0.42f, 0.43f, 0.43f, 1.0f, 1.0f, 25.0f, 1);
    bgnd_sky_clip_distance = 700.0f;
    bgnd_sky_obj = load_model_transl(0x1070004, 0x300C);

    qxobj* tornado = load_model_transl(0x1070002, 0x300E);
    qxobj* debris = load_model_transl(0x1070003, 0x300F);
    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    // The pair is set up only as a whole: p_tornado_move ends at once if either is missing, since
    // the debris is carried by one of the tornado's bones.
    if (tornado && debris) {
        constexpr u8 kMoving = QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS;
        for (qxobj* o : {tornado, debris}) {
            o->motion_flags |= kMoving;
            o->light_mask = 0;
            first_part_flags(o, static_cast<u8>(QXSOBJ_NEVER_CULLED | QXSOBJ_NO_ZWRITE));
            insert_fgnd_qxobj(o);
        }
        prop_sort_bias(tornado, 700.0f);
        prop_sort_bias(debris, 680.0f);
        play_arena_animation(tornado, 0, 0.5f);
        if (qxsobj* s = prop_first_part(tornado)) sobj_start_uv_scroll(tornado, s, -0.016f, 0.08f, 0, 0);
        if (qxsobj* s = prop_first_part(debris)) sobj_start_uv_scroll(debris, s, -0.012f, 0.0f, 0, 0);
        qxhdr* data = nullptr;
        start_bgnd_proc(PROC_TORNADO_MOVE, p_tornado_move, sizeof(qxpdata_tornado), &data);
        if (auto* d = reinterpret_cast<qxpdata_tornado*>(data)) {
            qxitem_set(&d->tornado, &tornado->header);
            qxitem_set(&d->debris, &debris->header);
        }
        // p_tornado_move shows them once they stand at the start of the path. Should that process
        // not have been made, they stay hidden instead of hanging in the sky.
        hide_obj(tornado);
        hide_obj(debris);
    }

    const struct {
        u32 entry;
        f32 bias;
    } clouds[3] = {{5, -400.0f}, {6, 1000.0f}, {8, 0.0f}};
    for (const auto& c : clouds) {
        qxobj* o = load_model(0x1070000 | c.entry, 0x3011);
        if (!o) continue;
        o->light_mask = 0;
        first_part_flags(o, QXSOBJ_NO_ZWRITE);
        insert_fgnd_qxobj(o);
        prop_sort_bias(o, c.bias);
        if (qxsobj* s = prop_first_part(o)) sobj_start_uv_scroll(o, s, -0.016f, 0.0f, 0, 0);
    }

    // Its x of -26.6 is also the plane of the third rectangle in temple_flare_obstructions; if the
    // prop is moved, check that rectangle too.
    if (qxobj* o = place_bgnd_prop(0x1070007, 0x3044, false, {-26.6f, 3.356f, 0.0f}, 0.0f, 0, 0)) {
        first_part_flags(o, QXSOBJ_NEVER_CULLED);
        prop_sort_bias(o, -3000.0f);
        play_arena_animation(o, 1, 1.0f);
        if (qxsobj* s = prop_first_part(o)) sobj_start_uv_scroll(o, s, -0.012f, 0.0f, 0, 0);
    }

    start_walls_of(15);

    if (qxobj* face = place_bgnd_prop(0x1070009, 0x3014, false, {0, 0, 0}, 0.0f, 0, 0)) {
        prop_sort_bias(face, 500.0f);
        obj_start_morph(face, 0, &face_script, 2);
    }

    start_templeruin_dust_devil();
    // The last argument is the number of rectangles and has to follow the size of
    // temple_flare_obstructions.
    start_lensflare(&templeruin_sun_pos, templeruin_lens_data, temple_flare_obstructions, 3);
}
