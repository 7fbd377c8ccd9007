/*
 * Runs body effects on fighters: bones scaled over time, a jump along an arc followed by a hop,
 * and a skin swap with a light that darkens in ten steps. The stretch and the jump are coroutines
 * that sleep inside their loops, so after each sleep they fetch their data and object again and
 * quit if either is gone. The charring light instead returns after each run and keeps its progress
 * in its record and in a step timer shared by both players. It lasts as long as the fighter's
 * frozen flag, which char_player sets and p_charred_light watches.
 */
#include "effects/zyp_body.h"

#include "assets/section.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpLight.h"
#include "render/highlight_skin.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "stage/cam.h"

#include <algorithm>

RwRGBAReal charred_color_array[CHARRED_STEPS] = {};
const light_def plyr_charred_light = {LIGHT_DIRECTIONAL, p_charred_light_pointer, 0x20, {0.5f, 0.5f, 0.8f, 0.01f}};
RpLight* charred_light_ptr = nullptr;

namespace {

f32 g_charred_step_timer = 0.0f; // one for both players' lights

template <class T>
T* my_pdata() {
    return reinterpret_cast<T*>(apdata);
}

qxobj* obj_of(const qxitem* item) {
    // The cast is unchecked, so the item must hold a qxobj or be empty.
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

template <class T>
T* start_body_proc(u32 pid, qxproc_code code, qxproc** proc_out = nullptr) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(pid, PRIORITY_BODY_FX, code, sizeof(T), &data);
    if (proc_out) *proc_out = p;
    // Null if either the process or its data is missing, so callers test just one pointer.
    return p && data ? reinterpret_cast<T*>(data) : nullptr;
}

} // namespace

// ---- the bone stretcher

qxproc* start_bone_stretcher(qxobj* obj, const bone_stretch* list, s32 ticks) {
    if (!obj || !list) return nullptr;
    qxproc* p = nullptr;
    bone_stretcher_pdata* d = start_body_proc<bone_stretcher_pdata>(PID_BONE_STRETCHER, p_bone_stretcher, &p);
    if (!d) return nullptr;
    qxitem_set(&d->obj, &obj->header);
    d->ticks = ticks;
    d->list = list;
    return p;
}

f32 p_bone_stretcher() {
    bone_stretcher_pdata* d = my_pdata<bone_stretcher_pdata>();
    if (!d || !obj_of(&d->obj)) return -1.0f;
    auto each_bone = [d](auto&& f) {
        qxobj* o = obj_of(&d->obj);
        // Bones are looked up from the object on each call, not kept across a sleep.
        if (!o || !o->bones) return;
        for (const bone_stretch* e = d->list; e->bone >= 0; ++e)
            if (e->bone < o->num_bones) f(o->bones[e->bone], *e);
    };
    each_bone([](qxbone& b, const bone_stretch&) { b.vis_flags |= BONE_SCALED; });
    // The end is inclusive: at speed 1, 10 ticks grow the bones 11 times, for t from 0 to 10.
    for (f32 t = 0.0f; t <= f32(d->ticks); t += game_speed) {
        each_bone([](qxbone& b, const bone_stretch& e) {
            f32* s[3] = {&b.scale.x, &b.scale.y, &b.scale.z};
            const f32 g[3] = {e.growth.x, e.growth.y, e.growth.z};
            for (s32 i = 0; i < 3; ++i) {
                *s[i] += game_speed * g[i];
                // Shrinking stops just above zero, since a zero scale would flatten the bone and a
                // negative one would turn it inside out.
                if (*s[i] <= 0.0f) *s[i] = BONE_STRETCH_FLOOR;
            }
        });
        qxproc_sleep(1.0f);
        d = my_pdata<bone_stretcher_pdata>();
        if (!d || !obj_of(&d->obj)) return -1.0f;
    }
    // The bones keep their final scale and their flag; nothing here restores them.
    return -1.0f;
}

// ---- the jump arc

drunken_jump_arc_pdata* start_drunken_jump_arc(s32 arc_ticks, s32 hop_ticks) {
    if (!plyr_obj || !his_obj) return nullptr;
    drunken_jump_arc_pdata* d = start_body_proc<drunken_jump_arc_pdata>(PID_DRUNKEN_JUMP_ARC, p_drunken_jump_arc);
    if (!d) return nullptr;
    qxitem_set(&d->obj, &plyr_obj->header);
    d->start = plyr_obj->pos;
    // The opponent's place is taken once, so the arc does not follow him if he moves.
    d->end = {his_obj->pos.x, 0.2f, his_obj->pos.z};
    d->arc_ticks = arc_ticks;
    d->hop_ticks = hop_ticks;
    return d;
}

RwV3d drunken_jump_arc_point(const drunken_jump_arc_pdata* d, f32 t) {
    RwV3d delta;
    v3_sub_v3(&delta, &d->end, &d->start);
    scale_v3(&delta, &delta, 1.1f);
    // Counts below 1 are treated as 1, which keeps the division for the step vector valid.
    const f32 a = f32(d->arc_ticks > 0 ? d->arc_ticks : 1);
    const f32 h = 0.5f * length_v3(&delta);
    RwV3d v;
    scale_v3(&v, &delta, 1.0f / a);
    const f32 s = length_v3(&v);
    // The term h * h - (h - s * t)^2 is zero at both ends and peaks at h * h halfway. For a
    // stretched distance of 4 over 40 ticks, h is 2 and s is 0.1: the lift is 0 at t = 0, 4 at t =
    // 20 and 0 again at t = 40.
    return {d->start.x + v.x * t, d->start.y + v.y * t + h * h - (h - s * t) * (h - s * t), d->start.z + v.z * t};
}

f32 p_drunken_jump_arc() {
    drunken_jump_arc_pdata* d = my_pdata<drunken_jump_arc_pdata>();
    qxobj* o = d ? obj_of(&d->obj) : nullptr;
    if (!o) return -1.0f;
    o->motion_flags |= QXOBJ_POS_ALWAYS;
    const f32 a = f32(d->arc_ticks);
    // Steps of the game speed, the last one clamped, so x and z end exactly a tenth beyond the
    // opponent's point at any speed.
    for (f32 t = 0.0f; t < a;) {
        // While the game stands still the arc holds its place and merely sleeps.
        if (game_speed > 0.0f) {
            t = std::min(a, t + game_speed);
            const RwV3d p = drunken_jump_arc_point(d, t);
            o->pos = p;
        }
        qxproc_sleep(1.0f);
        d = my_pdata<drunken_jump_arc_pdata>();
        o = d ? obj_of(&d->obj) : nullptr;
        if (!o) return -1.0f;
    }
    o->motion_flags |= QXOBJ_VELOCITY;
    // Half the gravity times the hop's ticks brings the speed to zero midway. With 20 ticks it
    // starts at 0.06, is 0 after 10 and reaches -0.06 at the end.
    o->vel.y = 0.5f * DRUNKEN_HOP_GRAVITY * f32(d->hop_ticks);
    for (f32 hop = 0.0f; hop < f32(d->hop_ticks); hop += game_speed) {
        qxproc_sleep(1.0f);
        d = my_pdata<drunken_jump_arc_pdata>();
        o = d ? obj_of(&d->obj) : nullptr;
        if (!o) return -1.0f;
        o->vel.y -= DRUNKEN_HOP_GRAVITY * game_speed;
    }
    // The velocity flag stays set, so the speed itself must be cleared or the fighter would go on
    // sinking.
    o->vel = {0.0f, 0.0f, 0.0f};
    return -1.0f;
}

// ---- charring

void fill_charred_color_array() {
    for (u32 i = 0; i < CHARRED_STEPS; ++i) {
        const f32 u = f32(i) / 9.0f, k = 1.0f - u;
        // The steps run from 0.5, 0.5, 0.8 with alpha 0.01, equal to the light's starting colour,
        // down to 0.02 in each channel. The last alpha would be 1.01 and is capped at 1.
        const f32 rg = std::max(0.02f, 0.5f * k);
        charred_color_array[i] = {rg, rg, std::max(0.02f, 0.8f * k), std::min(1.0f, 0.01f + u)};
    }
}

void reset_charred_light_timer() {
    g_charred_step_timer = 0.0f;
}

void char_player(f32 ticks) {
    fill_charred_color_array();
    // The skin comes from the opponent's art section, while the fighter who is charred is the
    // current one.
    RwTexture* charred = load_tga(get_shared_art_section_for_plyr_pdata(his_pdata), ART_CHARRED_SKIN);
    const bool first = plyr_pdata == p1_pdata;
    qxobj* obj = first ? p1_obj : p2_obj;
    qxpdata_plyr* r = first ? p1_pdata : p2_pdata;
    qxitem* light = first ? &p1_freeze_light_item : &p2_freeze_light_item;
    qxitem* proc = first ? &p1_freeze_proc_item : &p2_freeze_proc_item;
    const u32 pid = first ? PID_CHARRED_LIGHT_P1 : PID_CHARRED_LIGHT_P2;
    if (!obj || !r) return;

    // A missing texture costs just the skin swap; the freeze and the light still follow.
    if (charred) {
        for (RpClump* c : obj->clump)
            if (c) RpClumpForAllAtomics(c, swap_specular_texture_atomic_callback, charred);
        for (const qxitem* w : {&r->weapon1, &r->aux_weapon})
            if (qxobj* wo = obj_of(w))
                for (RpClump* c : wo->clump)
                    if (c) RpClumpForAllAtomics(c, swap_specular_texture_atomic_callback, charred);
    }
    // Set before the light's process is started, because p_charred_light removes the light as soon
    // as it finds this flag clear.
    r->plyr_flags |= PLYR_FLAG_FROZEN;

    qxobj* carrier = load_light(&plyr_charred_light, &freeze_light_list, nullptr);
    if (!carrier) return;
    qxitem_set(light, &carrier->header);
    qxproc* p = nullptr;
    charred_light_pdata* d = start_body_proc<charred_light_pdata>(pid, p_charred_light, &p);
    if (!d) return;
    qxitem_set(proc, &p->header);
    d->light = light;
    d->obj = obj;
    d->record = r;
    d->step = 0;
    d->ticks = ticks;
    // The same value as in plyr_charred_light. It is set last, so a fighter whose light could not
    // be started keeps his former mask.
    obj->light_mask = 0x20;
}

f32 p_charred_light_pointer() {
    // Runs once for the new light and hands its RpLight to p_charred_light, which needs it to set
    // the colour.
    if (light_pdata) charred_light_ptr = light_pdata->light;
    return -1.0f;
}

f32 p_charred_light() {
    charred_light_pdata* d = my_pdata<charred_light_pdata>();
    if (!d) return -1.0f;
    qxobj* carrier = obj_of(d->light);
    // Clearing the flag elsewhere is how the charring ends: the light is destroyed and its handle
    // emptied.
    if (!(d->record->plyr_flags & PLYR_FLAG_FROZEN)) {
        if (carrier) qxhdr_destroy(&carrier->header);
        qxitem_clear(d->light);
        return -1.0f;
    }
    if (camera_obj && carrier) {
        // The light turns with the camera, so it keeps shining from the viewer's side.
        carrier->ang.x = camera_obj->ang.x;
        carrier->ang.y = camera_obj->ang.y;
        carrier->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    if (charred_light_ptr && d->step < s32(CHARRED_STEPS)) {
        // With 100 ticks the limit is 10. At speed 1 the timer needs 11 runs to pass it, and the
        // twelfth sets the colour and restarts the count. After the tenth colour the light stays
        // dark.
        if (g_charred_step_timer > d->ticks / 10.0f) {
            g_charred_step_timer = 0.0f;
            RpLightSetColor(charred_light_ptr, &charred_color_array[d->step]);
            d->step += 1;
        } else {
            g_charred_step_timer += game_speed;
        }
    }
    return 1.0f;
}
