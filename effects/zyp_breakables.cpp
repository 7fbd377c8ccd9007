/*
 * Breaks or rocks arena scenery with short processes that move sub-objects of bgnd_obj. A starter
 * refuses when the piece is not drawn or a process with the same id is running, then creates the
 * process and fills its breakable_pdata. The process plays the sound, shake, shards and dust, and
 * a break hands the loose piece to a second process, which flies it through launch_piece and
 * fly_until_floor. Each process looks its data up again after a sleep, because the data may be
 * gone by then.
 */
#include "effects/zyp_breakables.h"

#include "effects/zyp.h"
#include "effects/zyp_breakables_fly.h"
#include "effects/zyp_shards.h"
#include "fight/collision.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpAtomic.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cmath>

namespace {

constexpr s32 kSoundBreak = 1360;
constexpr s32 kSoundTopLands = 1361;
constexpr u32 kSkullShardPid = 0x8023;

void break_shake() {
    shake_camera(3, 0.03f);
}

// Walks the table to its closing row, whose part_id is 0. An id without a row gives null, and the
// column's break then ends before any shards.
const bgnd_obstacle* column_row(u32 id) {
    for (const bgnd_obstacle* o = uzgrath_lair_obstacle_data; o->part_id; ++o)
        if (o->part_id == id) return o;
    return nullptr;
}

RwV3d scaled(const RwV3d& v, f32 k) {
    return {v.x * k, v.y * k, v.z * k};
}

void dust_at(const RwV3d& at, const RwV3d& push, s32 count, f32 height) {
    start_pfx_statue_dust(&at, &push, count, BREAKABLE_DUST_COLOUR, height);
}

} // namespace

// ---- shared by the flights ----

breakable_pdata* breakable_data() {
    return reinterpret_cast<breakable_pdata*>(apdata);
}

// A failed creation and missing data both give null, so callers test the result before filling any
// field.
breakable_pdata* start_breakable(u32 pid, qxproc_code code) {
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_tinystack(pid, PRIORITY_BREAKABLE, code, sizeof(breakable_pdata),
                                         &data) ||
        !data)
        return nullptr;
    return reinterpret_cast<breakable_pdata*>(data);
}

// The spin uses only x and z of v, so the rise does not affect it. With v = (0.005, 0, 0) and
// spin_scale 10 the spin is (0, 0, 0.05).
void launch_piece(qxsobj* s, const RwV3d& v, f32 spin_scale, f32 rise) {
    s->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
    s->vel = v;
    s->spin = {-v.z * spin_scale, 0.0f, v.x * spin_scale}; // v x up: it tips away from the blow
    s->vel.y = rise;
}

// Must run inside the process that owns the piece, since it sleeps a tick per step. At game_speed
// 1 a rise of 0.05 turns into a fall on the 13th step (0.05 / 0.004 = 12.5). A piece already at or
// below floor returns at once without sleeping.
breakable_pdata* fly_until_floor(f32 floor) {
    breakable_pdata* d = breakable_data();
    while (d && d->piece && d->piece->pos.y > floor) {
        d->piece->vel.y -= 0.004f * game_speed;
        qxproc_sleep(1.0f);
        d = breakable_data();
    }
    return d && d->piece ? d : nullptr;
}

// The motion flags set by launch_piece stay on, so these zeros are what stops the piece.
void land_piece(qxsobj* s) {
    s->vel = {0, 0, 0};
    s->spin = {0, 0, 0};
}

qxsobj* drawn_bgnd_piece(u32 id) {
    qxsobj* s = bgnd_obj ? obj_find_sobj_by_id(bgnd_obj, id) : nullptr;
    // The render flag decides whether a piece can still be hit: a piece that exists but is not
    // rendered counts as absent for the starters.
    if (!s || !s->atomic || !(RpAtomicGetFlags(s->atomic) & rpATOMICRENDER)) return nullptr;
    return s;
}

RwV3d breakable_unit(const RwV3d* v) {
    if (!v) return {0, 0, 0};
    const f32 l = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // The length test keeps a zero vector from dividing by zero; a null direction also ends as
    // zero, so the piece then only rises and falls.
    return l > 0.0f ? scaled(*v, 1.0f / l) : RwV3d{0, 0, 0};
}

// ---- the lair's columns ----

void break_uzgrath_lair_column(u32 n, const RwV3d* direction) {
    // Statue breaks use the same process id, so one running break of either kind blocks this one.
    if (find_qxproc_pid(PID_BREAKABLE_BREAK) || !drawn_bgnd_piece(n)) return;
    breakable_pdata* d = start_breakable(PID_BREAKABLE_BREAK, p_break_uzgrath_lair_column);
    if (!d) return;
    d->id = n;
    d->push = breakable_unit(direction);
}

f32 p_break_uzgrath_lair_column() {
    breakable_pdata* d = breakable_data();
    if (!d || !bgnd_obj || !obj_find_sobj_by_id(bgnd_obj, d->id)) return -1.0f;
    const u32 n = d->id;
    const RwV3d push = d->push;
    snd_req(kSoundBreak);
    break_shake();
    // Base id 37 maps to zone 0, 38 to zone 1.
    toggle_danger_zone(static_cast<s32>(n) - 37);
    const bgnd_obstacle* row = column_row(n);
    if (!row) return -1.0f;
    const RwV3d c = {row->x, row->height * 0.5f, row->z};
    const RwV3d shard_push = scaled(push, 0.05f);
    start_pfx_statue_shards(&c, &shard_push, 2);
    dust_at(c, scaled(push, 0.005f), 50, 2.0f);
    qxsobj* skull = obj_find_sobj_by_id(bgnd_obj, n + COLUMN_SKULL);
    if (!skull) return -1.0f; // the column stays drawn
    if (breakable_pdata* f = start_breakable(PID_BREAKABLE_FLIGHT, p_flip_skull)) {
        f->piece = skull;
        // In the skull's process the id names the column's top, not its base, because p_flip_skull
        // hides that piece on landing.
        f->id = n + COLUMN_TOP;
        f->push = scaled(push, 0.005f);
        f->centre = c;
    }
    // The column stays visible for one more tick under the burst, then is looked up afresh in case
    // the background went during the sleep.
    qxproc_sleep(1.0f);
    d = breakable_data();
    if (!d || !bgnd_obj) return -1.0f;
    if (qxsobj* column = obj_find_sobj_by_id(bgnd_obj, d->id)) hide_sobj(column);
    return -1.0f;
}

f32 p_flip_skull() {
    breakable_pdata* d = breakable_data();
    if (!d || !d->piece) return -1.0f;
    launch_piece(d->piece, d->push, 10.0f, 0.05f);
    // The skull breaks at height 1.0, above the ground, while the base shards below start at 0.2
    // on the column's centre.
    d = fly_until_floor(1.0f);
    if (!d) return -1.0f;
    qxsobj* s = d->piece;
    const RwV3d push = d->push;
    snd_req(kSoundBreak);
    const RwV3d base = {d->centre.x, 0.2f, d->centre.z};
    const RwV3d base_push = scaled(push, 0.5f);
    start_pfx_statue_base_shards(&base, &base_push, 3);
    pfx* e = nullptr;
    if (create_pfx(kSkullShardPid, kSkullShardPid, pfx_skull_break_run, &e,
                   &truv_pfx_table[TRUV_SKULL_BREAK]) &&
        e && zyp_place_emitter(e, &s->pos)) {
        zyp_set_push(e, base_push);
        zyp_bounces(e) = 5;
        zyp_box_height(e) = 0.5f;
        zyp_size_base(e) = 3.0f;
    }
    break_shake();
    // Shards and dust get a tick to start before the skull and the column's top are hidden.
    qxproc_sleep(1.0f);
    d = breakable_data();
    if (!d || !d->piece) return -1.0f;
    if (bgnd_obj)
        if (qxsobj* top = obj_find_sobj_by_id(bgnd_obj, d->id)) hide_sobj(top);
    hide_sobj(d->piece);
    land_piece(d->piece);
    return -1.0f;
}

// ---- the tomb's statues ----

void wobble_lost_tomb_statue(u32 n, const RwV3d* direction) {
    qxsobj* s = drawn_bgnd_piece(n + STATUE_STANDING);
    if (!s || find_qxproc_pid(PID_BREAKABLE_WOBBLE)) return;
    breakable_pdata* d = start_breakable(PID_BREAKABLE_WOBBLE, p_wobble_feet);
    if (!d) return;
    d->id = n;
    d->piece = s;
    // Negative, so the statue first swings against the hit, with a spin of 0.03.
    d->push = scaled(breakable_unit(direction), -0.03f);
}

// Rocks the statue in five swings, each half as strong as the last and to the other side. A swing
// slows the spin to 0.001, then reverses it and speeds it up again for the same time t. At
// game_speed 1 the first swing, from 0.03, takes 33 ticks out and 33 back. With a zero direction
// both inner loops are skipped and the process ends without sleeping.
f32 p_wobble_feet() {
    breakable_pdata* d = breakable_data();
    if (!d || !d->piece) return -1.0f;
    qxsobj* s = d->piece;
    s->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
    // Kept for the end: 0.9 x 1.105 is 0.9945, not 1, so the way back does not exactly undo the
    // way out and small errors add up.
    const RwV3d ang = s->ang, pos = s->pos;
    RwV3d p = d->push;
    s->spin = {-p.z, 0.0f, p.x};
    s->vel.y = 0.01f * game_speed;
    f32 speed = game_speed;
    f32 away = std::pow(0.9f, speed), back = std::pow(1.105f, speed);
    // The factors follow game_speed, recomputed only when it changes.
    auto refresh = [&] {
        if (game_speed == speed) return;
        speed = game_speed;
        away = std::pow(0.9f, speed);
        back = std::pow(1.105f, speed);
    };
    auto swing = [&](f32 k) {
        s->spin.x *= k;
        s->spin.z *= k;
        s->vel.y *= k;
    };
    for (s32 n = 0; n < 5; ++n) {
        f32 t = 0.0f;
        while (std::sqrt(s->spin.x * s->spin.x + s->spin.y * s->spin.y + s->spin.z * s->spin.z) >
               0.001f) {
            refresh();
            swing(away);
            t += speed;
            qxproc_sleep(1.0f);
            if (!breakable_data()) return -1.0f;
        }
        s->spin = {-s->spin.x, -s->spin.y, -s->spin.z};
        s->vel.y = -s->vel.y;
        for (f32 b = 0.0f; b < t;) {
            refresh();
            swing(back);
            b += speed;
            qxproc_sleep(1.0f);
            if (!breakable_data()) return -1.0f;
        }
        // The fifth swing starts at 0.03 / 16 = 0.001875, still above the 0.001 limit, so it moves
        // too.
        p = scaled(p, -0.5f);
        s->vel.y *= -0.5f;
        s->spin = {-p.z, 0.0f, p.x};
    }
    s->spin = {0, 0, 0};
    // Puts back the exact saved pose, so repeated wobbles cannot shift the statue.
    s->ang = ang;
    s->pos = pos;
    s->vel.y = 0.0f;
    return -1.0f;
}

void break_lost_tomb_statue(u32 n, const RwV3d* direction) {
    if (find_qxproc_pid(PID_BREAKABLE_BREAK) || !drawn_bgnd_piece(n + STATUE_STANDING)) return;
    breakable_pdata* d = start_breakable(PID_BREAKABLE_BREAK, p_break_statue);
    if (!d) return;
    d->id = n;
    d->push = breakable_unit(direction);
}

f32 p_break_statue() {
    breakable_pdata* d = breakable_data();
    if (!d || !bgnd_obj) return -1.0f;
    const u32 n = d->id;
    const RwV3d u = d->push;
    qxsobj* standing = obj_find_sobj_by_id(bgnd_obj, n + STATUE_STANDING);
    if (!standing) return -1.0f;
    hide_sobj(standing);
    snd_req(kSoundBreak);
    break_shake();
    // Base ids step by ten: 50 gives zone 0, 60 zone 1, 70 zone 2.
    toggle_danger_zone((static_cast<s32>(n) - 50) / 10);
    qxsobj* base = obj_find_sobj_by_id(bgnd_obj, n + STATUE_BASE);
    if (!base) return -1.0f;
    const RwV3d b = base->pos;
    dust_at(b, scaled(u, 0.005f), 20, 1.0f);
    const RwV3d shard_push = scaled(u, 0.05f);
    start_pfx_statue_shards(&b, &shard_push, 2);
    qxsobj* top = obj_find_sobj_by_id(bgnd_obj, n + STATUE_TOP);
    if (!top) return -1.0f;
    unhide_sobj(top);
    // The flight keeps the break's process id, so no other break starts until the top has landed.
    if (breakable_pdata* f = start_breakable(PID_BREAKABLE_BREAK, p_flip_statue_top)) {
        f->id = n;
        f->piece = top;
        f->push = shard_push;
    }
    return -1.0f;
}

f32 p_flip_statue_top() {
    breakable_pdata* d = breakable_data();
    if (!d || !d->piece) return -1.0f;
    launch_piece(d->piece, d->push, 1.0f, 0.1f);
    d = fly_until_floor(0.1f);
    if (!d) return -1.0f;
    qxsobj* t = d->piece;
    hide_sobj(t);
    snd_req(kSoundTopLands);
    break_shake();
    // Copied before land_piece; the bursts start where the top came down, at half its launch push.
    const RwV3d at = t->pos;
    const RwV3d push = scaled(d->push, 0.5f);
    start_pfx_statue_shards(&at, &push, 2);
    dust_at(at, push, 20, 0.5f);
    land_piece(t);
    return -1.0f;
}
