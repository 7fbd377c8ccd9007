// The acid bath: its dressing (the fires, the swaying belly, the props the camera keeps clear
// of), the statues' acid hazard and the bubbling ambience.
#include "stage/bgnd2_acid.h"

#include "effects/zol_smoke.h"
#include "effects/zyp_vomit.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "fight/pwrbar.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "opponent/ai.h"
#include "pfx/fx.h"
#include "render/ani_texture.h"
#include "render/uvscrollgcn.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"

#include <cmath>

// Builds the acid arena and leaves it to three processes: one sways the belly texture, one checks
// the fighters against the statues' trigger spots, one plays the ambience. When a fighter stands
// on a spot the controller starts a stream, and b_buddah_barfing, b_buddah_splatting and the row's
// live then carry its state between controller and effects. A new stream needs both flags at 0, so
// streams do not overlap. These globals outlive a visit, so start_acidbath resets them before the
// controller starts.
buddah_row buddah_positions[NUM_BUDDAHS] = {
    {{-6.359f, 2.598f, -14.513f}, {-3.92f, 0, -9}, {-5.35f, 0, -11.75f}, 0.59f, 0},
    {{6.359f, 2.598f, -14.513f}, {3.92f, 0, -9}, {5.35f, 0, -11.75f}, 5.78f, 0},
    {{-6.359f, 2.598f, 14.513f}, {-3.92f, 0, 9}, {-5.35f, 0, 11.75f}, 2.64f, 0},
    {{6.359f, 2.598f, 14.513f}, {3.92f, 0, 9}, {5.35f, 0, 11.75f}, 3.73f, 0},
};
s32 b_buddah_barfing = 0;
s32 b_buddah_splatting = 0;
qxitem buddah_barf_item = {};
const s32 ab_sobj_offset_list[12] = {12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 26, -1};

namespace {

constexpr u32 kFire = 0x10000;
constexpr s32 kAnyTextureSlot = 18;
constexpr u32 kBarfOid = 0x2043;
constexpr u32 kBarfPid = 0x2032;
constexpr f32 kDegree = 0.0174533f;
constexpr f32 kHalfPi = 1.5707963f;

struct qxpdata_belly {
    qxhdr header;
    qxitem scroll; // the scroll of part 4
};

f32 dist(const RwV3d& a, const RwV3d& b) {
    const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The stream at statue `row`; the effect, or 0 when none could be made.
pfx* start_stream(s32 row) {
    pfx* e = nullptr;
    create_pfx(kBarfOid, kBarfPid, pfx_buddah_barf_proc, &e, &pfx_table[6]);
    if (!e) return nullptr;
    qxobj* at = reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj));
    if (!at) at = pfx_bind_to_new_obj(e, kBarfOid);
    if (at) {
        at->pos = buddah_positions[row].emitter;
        at->motion_flags |= QXOBJ_POS_DIRTY;
    }
    buddah_positions[row].live = 1;
    e->user[BARF_ROW_WORD].i = row;
    e->user[BARF_CLOCK_WORD].f = BUDDAH_STREAM_CLOCK;
    e->user[BARF_POOL_WORD].f = 0.0f;
    e->sort_bias = -50.0f;
    qxitem_set(&buddah_barf_item, &e->header);
    // Both flags rise together, so there is no gap between the stream's end and its splash in
    // which a second stream could start.
    b_buddah_barfing = 1;
    b_buddah_splatting = 1;
    snd_req(1266);
    snd_req_delay(1267, 30);
    return e;
}

// A stream whose effect has gone without clearing its state (destroyed early, or its splash
// never made) must not block the statues, or keep burning a fighter, for the rest of the visit.
void clear_stuck_stream() {
    if (!b_buddah_barfing && !b_buddah_splatting) return;
    // While either effect still resolves, the state is left to it. The flags do not tell which
    // statue was running, so the reset covers every row.
    if (qxitem_get(&buddah_barf_item) || qxitem_get(&buddah_splat_item)) return;
    b_buddah_barfing = 0;
    b_buddah_splatting = 0;
    for (buddah_row& row : buddah_positions) row.live = 0;
}

} // namespace

// Swings two angles between about -90 and +90 degrees, one degree a tick, and uses their sines as
// scroll speeds of up to 0.07 on u and v. They start at +90 and -45: after 135 ticks b has reached
// +90 while a has come down to -45, so the belly drifts along a curve instead of to and fro on one
// line.
f32 p_belly_scroll_uv() {
    auto* d = reinterpret_cast<qxpdata_belly*>(apdata);
    uv_scroll_data* scroll = bgnd_obj ? start_sobj_uv_scroll(bgnd_obj, 4, 0.01f, 0.0f, 0, 0) : nullptr;
    if (!d || !scroll) return -1.0f;
    qxitem_set(&d->scroll, &scroll->header);
    f32 a = kHalfPi, a_step = -kDegree;
    f32 b = -kHalfPi / 2, b_step = kDegree;
    for (;;) {
        // The scroll may be gone after a sleep, so its item is resolved anew each tick and the
        // process ends rather than use an old pointer.
        d = reinterpret_cast<qxpdata_belly*>(apdata);
        scroll = d ? reinterpret_cast<uv_scroll_data*>(qxitem_get(&d->scroll)) : nullptr;
        if (!scroll) qxproc_die();
        scroll->u_speed_1 = 0.07f * std::sin(a);
        scroll->v_speed_1 = 0.07f * std::sin(b);
        b += b_step;
        a += a_step;
        for (auto [value, step] : {std::pair{&a, &a_step}, std::pair{&b, &b_step}}) {
            if (*value > kHalfPi) *step = -kDegree;
            if (*value < -kHalfPi) *step = kDegree;
        }
        qxproc_sleep(1.0f);
    }
}

// Runs every 3 ticks during a fight. Stuck state is cleared first, so a lost stream does not hold
// back a new one in the same pass. A fighter who spends 180 ticks on the running statue's spots
// goes through about 60 passes, which cost 60 times 0.005, or 0.3.
f32 p_buddah_vomit_ctrl() {
    if (!fight_on) return 5.0f;
    if (!p1_obj || !p2_obj) return 3.0f;
    clear_stuck_stream();
    qxobj* const fighters[2] = {p1_obj, p2_obj};
    RwV3d at[2];
    bool burned[2] = {false, false};
    for (s32 p = 0; p < 2; ++p) {
        at[p] = fighters[p]->pos;
        // The spots lie at height 0; flattening the fighters makes a jump above a spot count like
        // standing on it.
        at[p].y = 0.0f;
    }
    for (s32 row = 0; row < NUM_BUDDAHS; ++row) {
        const buddah_row& statue = buddah_positions[row];
        for (s32 p = 0; p < 2; ++p) {
            const bool inside = dist(at[p], statue.point_a) < BUDDAH_TRIGGER_RADIUS ||
                                dist(at[p], statue.point_b) < BUDDAH_TRIGGER_RADIUS;
            if (inside && !b_buddah_barfing && !b_buddah_splatting) {
                // Once made, the stream raises the flags at once: later rows cannot start another
                // in this pass, and a second fighter checked after this one on the same statue is
                // already burned. The one who set it off is burned from the next pass on.
                start_stream(row);
                start_buddah_acid_smoke(p1_obj);
                start_buddah_acid_smoke(p2_obj);
            } else if (inside && b_buddah_barfing && statue.live == 1) {
                if (p == 0)
                    adjust_p1_life(-BUDDAH_BURN);
                else
                    adjust_p2_life(-BUDDAH_BURN);
                burned[p] = true;
            }
            // Unlike the burn, this notice goes on through the splash, and it is measured from
            // point_a alone.
            if ((b_buddah_barfing || b_buddah_splatting) &&
                dist(at[p], statue.point_a) < BUDDAH_WARNING_RADIUS)
                drone_ai_notify_bgnd_vomit_collision(fighters[p]);
        }
    }
    // 0 stands for no stream, 1 for a fighter burned in this pass, 2 for a stream that did not
    // reach him.
    for (s32 p = 0; p < 2; ++p)
        update_buddah_acid_smoke_status(fighters[p], b_buddah_barfing ? (burned[p] ? 1 : 2) : 0);
    return 3.0f;
}

f32 p_acidbath_sounds_pre() {
    if (!fight_on) return 5.0f;
    // The process goes on as p_acidbath_sounds, which does not look at fight_on again.
    jump_sleep_bigstack(p_acidbath_sounds, 0.0f);
    return 0.0f;
}

f32 p_acidbath_sounds() {
    if (randu0(500) == 1) snd_req(1265);
    const qxobj* cam = reinterpret_cast<const qxobj*>(qxitem_get(&camera_item));
    const RwV3d centre = {0, 0, 0};
    const f32 volume = cam ? dist(cam->pos, centre) / 12.0f : 1.0f;
    switch (randu0(3)) {
    case 0:
        snd_req_vol(1262, volume);
        return 45.0f;
    case 1:
        snd_req_vol(1263, volume);
        return 60.0f;
    default:
        snd_req_vol(1264, volume);
        return 60.0f;
    }
}

void start_acidbath(const bgnd_data*) {
    set_bgnd_fog(0.46f, 0.19f, 0.09f, 1.0f, 1.0f, 65.0f, 1);
    b_buddah_barfing = 0;
    b_buddah_splatting = 0;
    qxitem_clear(&buddah_barf_item);
    for (buddah_row& row : buddah_positions) row.live = 0;

    // The parts have to be made before the calls below look them up by number.
    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    set_part_sort_bias(1, 1000.0f);
    set_part_sort_bias(10, 1000.0f);
    set_part_render_flags(10, QXSOBJ_NO_ZWRITE, 0);
    for (const s32* part = ab_sobj_offset_list; *part >= 0; ++part)
        set_part_sort_bias(static_cast<u32>(*part), 500.0f);

    qxhdr* data = nullptr;
    start_bgnd_proc(PROC_BELLY_SCROLL_UV, p_belly_scroll_uv, sizeof(qxpdata_belly), &data);

    for (u32 part : {2u, 3u, 30u, 31u}) set_part_sort_bias(part, 125.0f);
    for (u32 part : {2u, 3u}) {
        qxsobj* s = bgnd_part(part);
        ani_texture_control* c =
            s && s->atomic ? attach_wiff_to_atomic_material(kAnyTextureSlot, kFire, s->atomic, "ab_fire")
                           : nullptr;
        // The second fire runs ahead and faster, so the two never flicker in step.
        if (c && part == 3) {
            set_ani_texture_frame(c, 4);
            set_ani_texture_framerate(c, 0.55f);
        }
    }

    for (u32 part = 40; part <= 43; ++part) {
        qxsobj* s = bgnd_part(part);
        if (!s || !s->atomic) continue;
        add_bgnd_danger_zone(s->atomic, 0, 0, 1.5f);
        add_bgnd_danger_zone(s->atomic, 1, 1, 1.6f);
    }

    start_bgnd_proc(PROC_BUDDAH_VOMIT_CTRL, p_buddah_vomit_ctrl, sizeof(qxpdata_generic), nullptr);

    if (bgnd_obj && bgnd_part(5)) start_sobj_uv_scroll(bgnd_obj, 5, 0, 0.003f, 0, 0);
    if (bgnd_obj && bgnd_part(6)) start_sobj_uv_scroll(bgnd_obj, 6, 0, 0.005f, 0, 0);
    set_part_sort_bias(6, 60.0f);

    proc_create(p_acidbath_sounds_pre, PROC_ACIDBATH_SOUNDS.pid);
}
