// The ship on its stormy sea, and the sea temple carried by its beast and rowed by four
// oarsmen: a second scenery model and a sky rocked by a motion process, rain three fights in
// four.
#include "stage/bgnd2_sea.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/zyp_waterfall.h"
#include "effects/yzu_weather.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_ship.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "render/display.h"
#include "render/uvscrollgcn.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "sound/sound_tables.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"

extern const qx_file_info sec_seabeast_anims;

namespace {

// Section 1, entry 0, with the section in the upper half of the word. The model numbers below are
// packed alike: 0x1040004 is entry 4 of section 0x104.
constexpr u32 kFire = 0x10000;
constexpr s32 kShipBgnd = 23;
constexpr s32 kSeabeastBgnd = 11;

const morph_key ship_water_keys[] = {{0, 0, 1, 0.0f}, {60, 0, 1, 1.0f}, {120, 0, 1, 0.0f}};
const morph_key banner1_keys[] = {{0, 0, 1, 0.0f}, {45, 0, 1, 1.0f}, {90, 0, 1, 0.0f}};
// Starts and ends at 0.3, so a repeat joins without a jump. Four keys make three steps, the count
// given in its script.
const morph_key banner2_keys[] = {{0, 0, 1, 0.3f}, {35, 0, 1, 1.0f}, {80, 0, 1, 0.0f}, {100, 0, 1, 0.3f}};
const morph_key ribbon_keys[] = {{0, 0, 1, 0.0f}, {30, 0, 1, 1.0f}};

// A missing object or part is passed over silently, so callers need not check that a model has the
// part.
void set_bias(qxobj* obj, u32 part, f32 bias) {
    if (qxsobj* s = obj ? obj_create_sobj_by_id(obj, part) : nullptr) s->sort_bias = bias;
}

void no_backface_cull(qxobj* obj, u32 part) {
    if (qxsobj* s = obj ? obj_create_sobj_by_id(obj, part) : nullptr)
        s->render_flags &= static_cast<u8>(~QXSOBJ_BACKFACE_CULL);
}

void morph(qxobj* obj, u32 part, const morph_script* script, u32 value) {
    if (obj && obj_create_sobj_by_id(obj, part)) obj_start_morph(obj, part, script, value);
}

// Rain and its weather sound three fights in four, never in a demo fight.
void start_weather(s32 bgnd, s32 sound, s32 rain, s32 splash) {
    bgnd_sound_setup_row& row = bgnd_sound_setup_table[bgnd];
    // In a demo fight the random draw is skipped altogether. Otherwise a draw of 1, 2 or 3 out of
    // 0 to 3 brings rain.
    if (!demo_fight && randu0(4) != 0) {
        row.ambience = sound;
        start_qxpfx_rain(rain, splash);
    } else {
        // The sound table outlives the scene, so a dry fight has to write -1; otherwise the
        // ambience of an earlier rainy fight would remain in the row.
        row.ambience = -1;
    }
}

// An oarsman at row i rowing one tick after the one before; false when his model is missing.
bool start_oarsman(s32 i, const qxa_hdr* stroke) {
    qxobj* o = load_model(0x1040004, 0x2035);
    if (!o) return false;
    insert_fgnd_qxobj(o);
    const oarsman_row& row = oarsman_data_table[i];
    o->light_mask = 1;
    o->motion_flags |= QXOBJ_SCALE | QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    o->pos = row.pos;
    o->ang = row.ang;
    o->scale = row.scale;
    // Without a bone table no animation process is started. The oarsman then stays in the scene
    // unanimated, and the function still reports success.
    if (build_bones_tbl(o, oarsman_bones)) {
        qxpdata_anim* p = nullptr;
        if (qxproc* proc = create_qxproc_anim(PID_ANIM, p_animate2, &p); proc && p) {
            qxitem_set(&p->obj, &o->header);
            set_anim_script(p, stroke, 0);
            p->cur.rate = 0.5f;
            proc->timer = static_cast<f32>(i);
        }
    }
    obj_create_sobjs(o);
    if (RpAtomic* atomic = obj_get_1st_atomic(o)) {
        // The rowing pose reaches beyond the model's own sphere, so culling by that sphere could
        // drop a visible oarsman. The radius grows by 2.5, from 2 to 5 for instance, and the
        // centre is shifted. The morph target gets the same sphere because RenderWare can derive
        // an atomic's sphere from its geometry again.
        RwSphere sphere = atomic->boundingSphere;
        sphere.center.x -= 0.25f;
        sphere.center.y += 1.0f;
        sphere.center.z -= 0.25f;
        sphere.radius *= 2.5f;
        atomic->boundingSphere = sphere;
        if (RpGeometry* g = RpAtomicGetGeometry(atomic))
            if (g->numMorphTargets > 0) RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    }
    return true;
}

} // namespace

const morph_script ship_water_script = {2, ship_water_keys};
const morph_script seabeast_banner1_script = {2, banner1_keys};
const morph_script seabeast_banner2_script = {3, banner2_keys};
const morph_script seabeast_ribbon_script = {1, ribbon_keys};

// One oarsman at each corner of a square, 12 units out on both axes. The yaws are in radians and
// close to odd multiples of a quarter of pi, so each stands on a diagonal: 0.78 is about 45
// degrees and 5.495 about 315.
const oarsman_row oarsman_data_table[4] = {
    {{12, 0.25f, 12}, {0, 0.78f, 0}, {1.3f, 1.3f, 1.3f}},
    {{-12, 0.25f, 12}, {0, 5.495f, 0}, {1.3f, 1.3f, 1.3f}},
    {{-12, 0.25f, -12}, {0, -2.35f, 0}, {1.3f, 1.3f, 1.3f}},
    {{12, 0.25f, -12}, {0, 2.35f, 0}, {1.3f, 1.3f, 1.3f}},
};
const s32 oarsman_bones[18] = {0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};
// All three rows name part 1, and each replaces a different texture on it. The texture name, not
// the part, tells these flames apart.
const bgnd_flame_row sb_outer_bgnd_data[3] = {
    {1, kFire, "sb_fire_ph_a"}, {1, kFire, "sb_fire_ph_b"}, {1, kFire, "sb_fire_ph_c"}};

void start_ship(const bgnd_data*) {
    fog_color_real[0] = 0.32f;
    fog_color_real[1] = 0.16f;
    fog_color_real[2] = 0.1f;
    fog_distance = -8.0f;
    turn_fog_on();

    bgnd_sky_obj = load_model(0x12A0001, 0x8220);
    if (bgnd_sky_obj) {
        insert_fgnd_qxobj(bgnd_sky_obj);
        bgnd_sky_clip_distance = 2000.0f;
    }
    qxobj* sea = load_model(0x12A0002, 0x8221);
    if (sea) {
        insert_fgnd_qxobj(sea);
        obj_start_morph(sea, 0, &ship_water_script, 0);
        obj_create_sobjs(sea);
        // Only the part that owns the first atomic scrolls. It is found by comparing atomics, so
        // its place in the part list does not matter, but the parts must have been created
        // beforehand.
        if (RpAtomic* first = obj_get_1st_atomic(sea))
            for (qxptr* n = first_qxptr(&sea->sobj_list); n; n = next_qxptr(n)) {
                auto* s = reinterpret_cast<qxsobj*>(n->object);
                if (s->atomic != first) continue;
                sobj_start_uv_scroll(sea, s, 0.001f, 0, 0, 0);
                break;
            }
    }

    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    set_part_render_flags(60, 0, QXSOBJ_BACKFACE_CULL);
    for (u32 part : {1u, 2u, 65u, 41u}) set_part_sort_bias(part, 100.0f);
    set_part_sort_bias(40, 1000.0f);
    for (u32 part : {25u, 26u, 27u}) set_part_sort_bias(part, -20.0f);

    for (u32 part : {50u, 51u}) fade_bgnd_sobj(bgnd_part(part), -50.0f, 1.5f);
    if (qxsobj* s = bgnd_part(70)) {
        fade_bgnd_sobj(s, -50.0f, 1.0f);
        s->render_flags &= static_cast<u8>(~QXSOBJ_BACKFACE_CULL);
    }

    qxhdr* data = nullptr;
    start_bgnd_proc(PROC_SHIP_MOTION_CTRL, p_ship_motion_ctrl, sizeof(qxpdata_ship_motion), &data);
    // The process gets its models only when the sea, the sky and scenery parts 1 and 2 are all
    // there. If one is missing, neither reference is set.
    if (auto* d = reinterpret_cast<qxpdata_ship_motion*>(data);
        d && sea && bgnd_sky_obj && bgnd_part(1) && bgnd_part(2)) {
        qxitem_set(&d->sea, &sea->header);
        qxitem_set(&d->sky, &bgnd_sky_obj->header);
    }

    start_weather(kShipBgnd, 1372, 80, 100);
    start_pfx_splash_ship();
}

void start_seabeast(const bgnd_data*) {
    // Cleared before loading, so that a failed load cannot leave a reference from an earlier scene
    // behind.
    qxitem_clear(&seabeast_outer_bgnd_obj);
    qxobj* outer = load_model(0x1040001, 0x2032);
    if (!outer) return;
    qxitem_set(&seabeast_outer_bgnd_obj, &outer->header);
    insert_fgnd_qxobj(outer);
    obj_create_sobjs(outer);
    set_bias(outer, 4, 100.0f);
    // Hidden here but kept, because the waterfall effect started at the very end takes this part.
    // It may be null.
    qxsobj* falls = obj_create_sobj_by_id(outer, 5);
    if (falls) hide_sobj(falls);
    set_bias(outer, 8, 750.0f);
    set_bias(outer, 30, 500.0f);
    set_bias(outer, 31, 750.0f);
    set_bias(outer, 32, 1000.0f);
    for (u32 part : {9u, 10u}) {
        set_bias(outer, part, 50.0f);
        no_backface_cull(outer, part);
    }
    if (obj_create_sobj_by_id(outer, 4)) start_sobj_uv_scroll(outer, 4, 0, 0.000625f, 0, 0);

    qxhdr* data = nullptr;
    start_bgnd_proc(PROC_SEABEAST_MOTION_CTRL, p_seabeast_motion_ctrl, sizeof(qxpdata_seabeast),
                    &data);
    bgnd_sky_obj = load_model(0x1040003, 0x2033);
    // The process data and the sky model are both needed before either reference is set. The outer
    // scenery goes in as the body and the sky model as the head.
    if (data && bgnd_sky_obj) {
        insert_fgnd_qxobj(bgnd_sky_obj);
        bgnd_sky_clip_distance = 2000.0f;
        auto* d = reinterpret_cast<qxpdata_seabeast*>(data);
        qxitem_set(&d->body, &outer->header);
        qxitem_set(&d->head, &bgnd_sky_obj->header);
    }

    morph(outer, 6, &seabeast_banner1_script, 0);
    morph(outer, 7, &seabeast_banner2_script, 0);
    morph(outer, 4, &seabeast_water_script, 2);
    morph(outer, 2, &seabeast_ribbon_script, 2);
    morph(outer, 9, &seabeast_water_script, 2);
    morph(outer, 10, &seabeast_water_script, 2);

    // The flames run at 0.45, 0.50 and 0.55. The empty style adds no flags, so the part keeps its
    // draw settings.
    start_staggered_flames(outer, sb_outer_bgnd_data, 3, 0.45f, {0, 0, false});

    load_bgnd_animations(&sec_seabeast_anims);
    const qxa_hdr* stroke = nullptr;
    copy_bgnd_animations(&stroke, OARSMAN_ANIM, 1);
    // Everything below depends on this check and on all four oarsmen loading, including the fading
    // parts, the weather and the waterfalls. Setup that must happen regardless belongs above it.
    if (!bgnd_animations[0]) return;
    for (s32 i = 0; i < 4; ++i)
        if (!start_oarsman(i, stroke)) return;

    // These are parts of the main scenery. The same numbers used earlier with the outer model
    // refer to different parts.
    for (u32 part = 1; part <= 8; ++part) fade_bgnd_sobj(bgnd_part(part), -50.0f, 1.5f);
    start_weather(kSeabeastBgnd, 1373, 120, 255);
    start_pfx_seabeast_waterfalls(falls);
}
