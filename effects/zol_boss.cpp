/*
 * Runs one fighter's particle effects, each split into a start function, which creates the effect
 * and fills its user slots, and a routine that runs tick after tick until it returns -1. A routine
 * first walks the live particles to fade, move or remove them, then makes births at a bone, and
 * counts its timers last, so a newborn is first moved on the following tick. State between ticks
 * lives in the user slots, apart from the glow's global fade step. The glow and the cracks are
 * looked up by id, so a colour change or a ground pound reaches them only while they run.
 */
#include "effects/zol_boss.h"

#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "effects/zol_smoke.h" // SMOKE_PUFF_ART
#include "effects/zyp_mist.h"  // player_is_dead_or_hidden
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cmath>

s32 uzgrath_eye_step = 1;

namespace {

constexpr s32 kEyeRow = 53;
constexpr s32 kDustRow = 55;
constexpr s32 kDebrisRow = 56;
constexpr s32 kCrackRow = 57;
constexpr s32 kBleedRow = 58;
constexpr s32 kBallSmokeRow = 59;
constexpr s32 kBreathRow = 60;

constexpr u32 kEyeArt = 0x80A7000C;
constexpr u32 kDebrisArt = 0x80A7000D;
constexpr u32 kCrackArt = 0x80A7000E;

constexpr s32 kHeadBone = 16;
// Only the crack emitter is bound to this bone; the place of a new crack is read from kFootBone.
constexpr s32 kCrackBone = 24;
constexpr s32 kFootBone = 36;

constexpr zol_flipbook kDustBook = {64, 16, 16, 16, 4.0f};
constexpr zol_flipbook kDebrisBook = {128, 32, 42, 12, 4.0f};
constexpr zol_flipbook kBreathBook = {64, 16, 16, 16, 2.0f};
constexpr zol_flipbook kBleedBook = {64, 16, 16, 16, 5.0f};

// The render fields these routines work on, asked for by mask when the view is built. A routine
// whose view is not ok gives up at once instead of using the field pointers.
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;

RwV3d sub(const RwV3d& a, const RwV3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
RwV3d along(const RwV3d& p, const RwV3d& axis, f32 k) {
    return {p.x + axis.x * k, p.y + axis.y * k, p.z + axis.z * k};
}
f32 length(const RwV3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
void set_velocity(const zol_particles& w, s32 i, const RwV3d& v) {
    f32* to = w.velocity(i);
    to[0] = v.x, to[1] = v.y, to[2] = v.z;
}
// Positions have a source side, at0, and a side written this tick, so even a particle that stands
// still must be copied across or it would not keep its place.
void keep_in_place(const zol_particles& w, s32 i) {
    const f32* p = w.at0(i);
    w.set_at(i, {p[0], p[1], p[2]});
}
u8 clamp_byte(s32 v) {
    return static_cast<u8>(std::clamp(v, 0, 255));
}

// Particle i born round p, sfrand(spread) off in x and z at height y, moving away from p at
// speed in x and z (the unit vector over all three axes) and upward at frand(rise).
void born_round(const zol_particles& w, s32 i, const RwV3d& p, f32 spread, f32 y, f32 speed,
                f32 rise) {
    RwV3d at;
    at.x = p.x + sfrand(spread);
    at.y = y;
    at.z = p.z + sfrand(spread);
    w.set_at(i, at);
    // The height difference counts in the unit vector, so a particle born far below p moves out
    // more slowly. Born 0.3 to the side and 0.4 below, u.x is 0.3 / 0.5 = 0.6, and a speed of 0.05
    // gives only 0.03 along x.
    const RwV3d u = zol_unit(sub(at, p));
    set_velocity(w, i, {u.x * speed, frand(rise), u.z * speed});
}

// ---- dust and smoke under the foot: the ground pound's and the ball's ----

// user_float: [0] life, [1] hold before the fade, [2] emission time.
struct puff_kind {
    s32 row;
    f32 emission;
    f32 spread;  // sfrand range round the foot in x and z
    bool ground; // born on the floor and swelling; else at the foot's height, slowing down
};
constexpr puff_kind kDust = {kDustRow, 10.0f, 0.7f, true};
constexpr puff_kind kBallSmoke = {kBallSmokeRow, 3.0f, 0.05f, false};

// Shared by the dust and the ball smoke, which differ only in their puff_kind and routine. Both
// use one id, so a search by UZGRATH_SMOKE_ID does not tell them apart.
void start_puffs(const puff_kind& k, f32 (*routine)()) {
    qxobj* boss = plyr_obj;
    pfx* e = zol_create(UZGRATH_SMOKE_ID, routine, k.row);
    if (!e) return;
    zol_texture(e, 0, SMOKE_PUFF_ART, &kDustBook);
    pfx_bind_emitter_to_obj_bone(e, boss, kFootBone);
    set_user_obj(e, boss);
    user_float<0>(e) = 100.0f;
    // No hold: run_puffs sees the fade as open from its first tick.
    user_float<1>(e) = 0.0f;
    user_float<2>(e) = k.emission;
}

// The timers of the foot's effects: emission and hold count down; the life runs while
// particles are left.
f32 foot_timers(pfx* e) {
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));
    f32& life = user_float<0>(e);
    // Two things end the effect: the life running out, even with particles still showing, or no
    // particle being left. Births come before this call, so the first tick does not end it as long
    // as something was born.
    if (!(life > 0.0f)) return -1.0f;
    life -= game_speed;
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}

// The tick of both puff kinds. Survivors are walked first, then new puffs are born round the
// foot's present place while emission time is left, so the trail follows a moving foot.
f32 run_puffs(const puff_kind& k) {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const bool fading = !(user_float<1>(e) > 0.0f);
    const s32 fade = zol_step(5.0f);
    // zol_fade lowers the alpha as well as testing it, so it has to stand behind the fading test;
    // called first, it would eat into the hold. At game speed 1 a puff loses 5 a tick from 255 and
    // goes on reaching 15, after 48 ticks.
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            const f32 s = w.size0_of(i);
            if (k.ground) {
                // Growth is per tick, whatever the game speed: from 0.5 at birth in steps of 0.1
                // until the size is no longer below 0.8.
                w.size_of(i) = s < 0.8f ? s + 0.1f : s;
            } else {
                w.size_of(i) = s;
                f32* v = w.velocity(i);
                // Only the sideways speed is damped, before the move, so the first step is already
                // at 0.9 of the birth speed while the upward drift stays whole.
                v[0] *= 0.9f, v[2] *= 0.9f;
            }
            w.advance(i, game_speed);
        });
    const s32 births = inst->spawn.birth_rate;
    qxobj* boss = user_obj(e);
    // If the boss's object is gone only the births stop; the puffs already out go on fading until
    // foot_timers ends the effect.
    if (user_float<2>(e) > 0.0f && boss && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const RwV3d p = zol_bone_pos(boss, kFootBone);
        const s32 first = zol_births(inst, births);
        // A negative first index means no births were granted, and the loop is then skipped.
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            born_round(w, i, p, k.spread, k.ground ? 0.01f : p.y, 0.05f, 0.005f);
            w.set_colour(i, 200, 200, 200, 255);
            w.size_of(i) = 0.5f;
            w.age_of(i) = 0.0f;
        }
    }
    return foot_timers(e);
}

// A rock at the floor inside the arena lands: it bounces twice, slower each time, and stops
// at its third landing; outside the arena it falls on.
void land_rock(const zol_particles& w, s32 i) {
    // This is the position written this tick, so the rock must have been advanced before the call.
    f32* p = w.at(i);
    // Without an arena table the radius is 0, no distance is below it, and the rock falls on as it
    // does outside the arena.
    const f32 radius = bgnd_table_global ? bgnd_table_global->radius : 0.0f;
    if (!(p[1] < 0.03f) || !(std::hypot(p[0], p[2]) < radius)) return;
    p[1] = 0.03f;
    f32* v = w.velocity(i);
    s32& bounces = w.i7_of(i);
    if (bounces < 2) {
        // A rock coming down at -0.1 leaves at 0.06. The sideways speed drops to 0.4 of itself at
        // each bounce, so 0.16 of it is left after the second.
        v[1] *= -0.6f;
        v[0] *= 0.4f, v[2] *= 0.4f;
        ++bounces;
    } else {
        // Gravity goes on pulling at a resting rock, so this branch runs again each tick and puts
        // it back at 0.03 with no speed.
        v[0] = v[1] = v[2] = 0.0f;
    }
}

// ---- the eye glow's colour ----

// The colour of the next new glow; it moves the fade and the return to white on.
void next_glow_colour(pfx* e, u8 out[4]) {
    // Three cases: a timed fade to black, a timed fixed colour, and, once the time is out, the
    // climb back to white. The fade leaves the stored channels alone, so the climb after it starts
    // from the colour passed with the fade request, not from black.
    if (user_float<0>(e) > 0.0f) {
        if (user_float<1>(e) == 1.0f) {
            const u8 v = clamp_byte(255 - uzgrath_eye_step);
            // Counted per glow and not per tick: two glows born in one tick take 254 and 253 when
            // the step starts at 1.
            ++uzgrath_eye_step;
            out[0] = out[1] = out[2] = out[3] = v;
        } else {
            for (s32 c = 0; c < 4; ++c)
                out[c] = clamp_byte(e->user[PFX_USER_INT + c].i);
        }
        return;
    }
    for (s32 c = 0; c < 4; ++c) {
        s32& v = e->user[PFX_USER_INT + c].i;
        // The stored value may reach 256, from 254, so it is clamped on the way out; the next call
        // then settles it at 255.
        v = v < 255 ? v + 2 : 255;
        out[c] = clamp_byte(v);
    }
}

} // namespace

// ---- eye glow ----

void start_uzgrath_eye_glow() {
    qxobj* boss = plyr_obj;
    if (!boss) return;
    pfx* e = zol_create(UZGRATH_EYE_GLOW_ID, pfx_uzgrath_eye_glow, kEyeRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(boss), kEyeArt, nullptr);
    zol_bind_to_obj(e, boss);
    set_user_obj(e, boss);
    // All channels full is the resting white; next_glow_colour leaves it as it is until a colour
    // is asked for.
    for (s32 c = 0; c < 4; ++c)
        e->user[PFX_USER_INT + c].i = 255;
    user_float<0>(e) = 0.0f;
    user_float<1>(e) = 0.0f;
}

// Writes the slots that next_glow_colour reads, so the change shows from the next birth on, while
// glows already out keep their colour. The fade step is not touched here: a fade asked for before
// the last one's time is out goes on from the step reached.
void change_uzgrath_eye_color(RwRGBA colour, s32 fade, f32 ticks) {
    pfx* e = zol_find(UZGRATH_EYE_GLOW_ID);
    if (!e) return;
    user_int<0>(e) = colour.red;
    user_int<1>(e) = colour.green;
    user_int<2>(e) = colour.blue;
    user_int<3>(e) = colour.alpha;
    user_float<0>(e) = ticks;
    user_float<1>(e) = fade ? 1.0f : 0.0f;
}

// New glows are born at the eyes on each tick that has room and the old ones stay where they were
// born, fading and shrinking, so a moving head draws a short trail.
f32 pfx_uzgrath_eye_glow() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_AGE);
    if (!w.ok) return -1.0f;
    qxobj* boss = user_obj(e);
    if (!boss) return -1.0f;
    pfx_instance* inst = &e->instance;
    // At game speed 1 a glow born at alpha 255 is at 45 after seven ticks and at 15 after the
    // eighth, which is under the limit of 40 and removes it.
    const s32 fade = zol_step(30.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 40); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            const f32 s = w.size0_of(i);
            // The test keeps the size from going below zero: from 0.12 it falls by 0.02 a tick,
            // whatever the game speed, and then stays.
            w.size_of(i) = s > 0.02f ? s - 0.02f : s;
            keep_in_place(w, i);
        });
    // This ends the whole effect and does not just pause it; the glow needs a new start to come
    // back.
    if (player_is_dead_or_hidden(boss)) return -1.0f;

    const s32 births = inst->spawn.birth_rate;
    if (zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = zol_births(inst, births);
        const RwMatrix& m = *zol_bone_matrix(boss, kHeadBone);
        const RwV3d head = zol_bone_pos(boss, kHeadBone);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            // The first birth goes to one side of the head and any other to the opposite side,
            // both pushed 0.22 forward along the bone's axis, so a birth rate of two lights both
            // eyes.
            w.set_at(i, along(along(head, m.right, j == 0 ? -0.057f : 0.057f), m.at, 0.22f));
            u8 c[4];
            next_glow_colour(e, c);
            w.set_colour(i, c[0], c[1], c[2], c[3]);
            w.size_of(i) = 0.12f;
            w.age_of(i) = 0.0f;
        }
    }
    f32& time = user_float<0>(e);
    if (time > 0.0f) {
        time -= game_speed;
    } else {
        // Back to 1 on each tick without colour time, so the next fade begins again at 254.
        time = 0.0f;
        uzgrath_eye_step = 1;
    }
    return 1.0f;
}

// ---- floor cracks ----

void start_uzgrath_ground_pound_crack() {
    qxobj* boss = plyr_obj;
    if (!boss) return;
    pfx* e = zol_create(UZGRATH_CRACK_ID, pfx_uzgrath_ground_pound_crack, kCrackRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(boss), kCrackArt, nullptr);
    pfx_bind_emitter_to_obj_bone(e, boss, kCrackBone);
    mkpfx_build_fatman_barf_splat(&e->instance); // flat on the floor, nudged down
    // In order: the trigger set by a ground pound, the slot of the next crack to retire, and the
    // request to retire it.
    user_int<0>(e) = 0;
    user_int<1>(e) = 0;
    user_int<2>(e) = 0;
    set_user_obj(e, boss);
    boss->motion_flags |= QXOBJ_POS_DIRTY;
}

// Waits without emitting until start_uzgrath_ground_pound sets the trigger. Cracks keep their full
// alpha until one is marked in INT7, so old ones go only when new ones arrive; the slots carry the
// order from tick to tick.
f32 pfx_uzgrath_ground_pound_crack() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize | PFXRM_ROTATION, PFXPM_AGE | PFXPM_INT7);
    if (!w.ok) return -1.0f;
    qxobj* boss = user_obj(e);
    if (!boss) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 fade = zol_step(5.0f);
    s32& trigger = user_int<0>(e);
    s32& next_slot = user_int<1>(e);
    s32& request = user_int<2>(e);
    // The mark is tested before zol_fade, which changes the alpha, so unmarked cracks are left
    // whole. A marked one loses 5 a tick at game speed 1 and is gone after 48.
    zol_walk(
        w, ZOL_MOVED_UPDATED,
        [&](s32 i) { return w.i7_of(i) == 1 && zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            // Clearing the request at the first match marks one crack for each request, and the
            // next slot runs 0, 1, 2, 0. The mark is set after the removal test, so the fade
            // starts a tick later. A request whose slot is not live waits.
            if (request && i == next_slot) {
                request = 0;
                next_slot = (next_slot + 1) % 3;
                w.i7_of(i) = 1;
            }
            w.colour_forward(i);
            w.size_forward(i);
            w.rot_of(i) = w.rot0_of(i);
            w.age_of(i) += game_speed;
            keep_in_place(w, i);
        });
    if (player_is_dead_or_hidden(boss)) return -1.0f;

    if (trigger == 1) {
        // Cleared before the room test, so a pound that finds no room loses its crack instead of
        // leaving one owed.
        trigger = 0;
        const s32 births = inst->spawn.birth_rate;
        if (zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
            const s32 first = zol_births(inst, births);
            // The count includes the crack just born: with one birth a pound, the fourth live
            // crack is the first to ask for an old one to go.
            if (inst->live_count >= 4) request = 1;
            const RwV3d p = zol_bone_pos(boss, kFootBone);
            // Measured from the world's origin with the height included. A foot within 5 units
            // leaves a black crack, one farther out a brown one.
            const bool centre = length(p) <= 5.0f;
            for (s32 j = 0; first >= 0 && j < births; ++j) {
                const s32 i = first + j;
                if (centre)
                    w.set_colour(i, 0, 0, 0, 255);
                else
                    w.set_colour(i, 89, 74, 63, 255);
                w.set_at(i, {p.x, 0.01f, p.z});
                w.size_of(i) = 2.5f;
                w.age_of(i) = 0.0f;
                // A random turn, so that repeated cracks do not all lie the same way.
                w.rot_of(i) = sfrand(3.14159265f);
                w.i7_of(i) = 0;
            }
        }
    }
    return 1.0f;
}

// ---- ground pound (effect id 22) ----

void start_uzgrath_ground_pound() {
    qxobj* boss = plyr_obj;
    start_puffs(kDust, pfx_uzgrath_ground_pound_smoke);
    if (pfx* e = zol_create(UZGRATH_DEBRIS_ID, pfx_uzgrath_ground_pound_debris, kDebrisRow)) {
        zol_texture(e, zol_shared_slot(boss), kDebrisArt, &kDebrisBook);
        e->instance.flipbook.loop = 1;
        pfx_bind_emitter_to_obj_bone(e, boss, kFootBone);
        set_user_obj(e, boss);
        // Life, hold and emission: rocks are born during the first 5 ticks, stay opaque until 110
        // and have 350 at most.
        user_float<0>(e) = 350.0f;
        user_float<1>(e) = 110.0f;
        user_float<2>(e) = 5.0f;
    }
    // The crack effect has to be running already; without it the pound still makes dust and debris
    // but no crack.
    if (pfx* cracks = zol_find(UZGRATH_CRACK_ID)) user_int<0>(cracks) = 1;
}

f32 pfx_uzgrath_ground_pound_smoke() {
    return run_puffs(kDust);
}

f32 pfx_uzgrath_ground_pound_debris() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE | PFXPM_INT7);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const bool fading = !(user_float<1>(e) > 0.0f);
    // At game speed 1 the fade needs 122 ticks from 255 to pass 12, so with the hold of 110 the
    // rocks are gone near tick 232, well inside the life of 350.
    const s32 fade = zol_step(2.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 12); },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            // Gravity comes before the move, and the move before land_rock, which must see the new
            // height and the falling speed. A rock born rising at 0.1 climbs for about 20 ticks.
            w.velocity(i)[1] -= 0.005f * game_speed;
            w.advance(i, game_speed);
            land_rock(w, i);
            // After its second bounce a rock ages only while above the floor height, so AGE stands
            // still once it rests. land_rock must run first, since it sets both values tested
            // here.
            if (w.i7_of(i) < 2 || w.at(i)[1] > 0.03f) w.age_of(i) += game_speed;
        });
    const s32 births = inst->spawn.birth_rate;
    qxobj* boss = user_obj(e);
    if (user_float<2>(e) > 0.0f && boss && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const RwV3d p = zol_bone_pos(boss, kFootBone);
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            born_round(w, i, p, 0.7f, 0.01f, 0.08f, 0.1f);
            w.set_colour(i, 120, 120, 100, 255);
            w.size_of(i) = 0.1f + frand(0.1f);
            // Different starting ages keep the rocks from running through the flipbook in step.
            w.age_of(i) = frand(30.0f);
            w.i7_of(i) = 0;
        }
    }
    return foot_timers(e);
}

// ---- ball smoke (effect id 28) ----

void start_uzgrath_ball_smoke() {
    start_puffs(kBallSmoke, pfx_uzgrath_ball_smoke);
}

f32 pfx_uzgrath_ball_smoke() {
    return run_puffs(kBallSmoke);
}

// ---- throw bleed (effect id 25) ----

void start_uzgrath_throw_bleed() {
    // The active fighter is the one throwing, so the victim is the opponent's record. The record
    // gives the blood type and the texture slot; the other fighter's object gives the bone the
    // drops come from.
    qxpdata_plyr* victim = plyr_pdata ? plyr_pdata->his_pdata : nullptr;
    qxobj* held = zol_other_fighter();
    qxobj* victim_obj = victim ? reinterpret_cast<qxobj*>(qxitem_get(&victim->obj)) : held;
    if (pfx* e = zol_create(UZGRATH_THROW_BLEED_ID, pfx_uzgrath_throw_bleed, kBleedRow)) {
        zol_texture(e, zol_shared_slot(victim_obj), get_art_id_by_blood_type(victim, 4), &kBleedBook);
        pfx_bind_emitter_to_obj_bone(e, held, kHeadBone);
        set_user_obj(e, held);
        set_user_rec(e, victim);
        user_float<0>(e) = 100.0f;
        user_float<1>(e) = 3.0f;
    }
    // The first bleed does not depend on the drop effect having been created.
    if (victim) plyr_bleed_large_ext(victim, kHeadBone, victim);
}

// Drops spurt from the held fighter's head for the few ticks of emission, fall under gravity and
// vanish at the floor, some of them leaving a splat. They have no fade; the floor or the end of
// the effect removes them.
f32 pfx_uzgrath_throw_bleed() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxpdata_plyr* rec = user_rec(e);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            f32* p = pfx_f32_at(w.pos0, w.rs, i);
            if (!(p[1] <= 0.01f)) return false;
            // Raised to the floor height before the position is copied, so a drop that fell past
            // it does not leave its splat underneath.
            p[1] = 0.01f;
            // About three drops in ten leave a splat, and none do without a victim record.
            if (randu0(50) < 15 && rec) {
                const RwV3d at = {p[0], p[1], p[2]};
                const s32 dark = 75 + randu0(100);
                spawn_bld_splat(get_art_id_by_blood_type(rec, 8), rec, &at, w.colour0(i), dark,
                                0.1f, 0.5f, 0.1f);
            }
            return true;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            w.velocity(i)[1] -= 0.01f * game_speed;
            w.advance(i, game_speed);
        });
    qxobj* held = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && held && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const RwV3d p = zol_bone_pos(held, kHeadBone);
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            RwV3d at;
            at.x = p.x + sfrand(0.02f);
            at.y = p.y + frand(0.05f);
            at.z = p.z + sfrand(0.02f);
            w.set_at(i, at);
            RwV3d v = zol_unit(sub(at, p));
            v = {v.x * 0.05f, 0.0f, v.z * 0.05f};
            // Set after the scaling, so the direction's own height is dropped and each drop leaves
            // upward at 0.09 to 0.14, climbing for roughly 9 to 14 ticks against a gravity of
            // 0.01.
            v.y = 0.09f + frand(0.05f);
            set_velocity(w, i, v);
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 0.07f + frand(0.05f);
            w.age_of(i) = 0.0f;
        }
    }
    zol_count_down(user_float<1>(e));
    f32& life = user_float<0>(e);
    if (life > 0.0f) {
        life -= game_speed;
        if (inst->live_count > 0) return 1.0f;
    }
    // The victim bleeds again as the drops end.
    qxpdata_plyr* w_rec = held == p1_obj ? p1_pdata : p2_pdata;
    if (w_rec) plyr_bleed_large_ext(w_rec, kHeadBone, w_rec);
    return -1.0f;
}

// ---- breath ----

void start_uzgrath_breath() {
    qxobj* boss = plyr_obj;
    if (!boss) return;
    pfx* e = zol_create(UZGRATH_BREATH_ID, pfx_uzgrath_breath, kBreathRow);
    if (!e) return;
    zol_texture(e, 0, SMOKE_PUFF_ART, &kBreathBook);
    set_user_obj(e, boss);
    user_float<0>(e) = 200.0f;
    user_float<1>(e) = 30.0f;
    // The breath has an emitter object of its own, which marks where the puffs come from. The
    // vtable is checked before the cast because the item could hold another kind of object or
    // none.
    qxhdr* h = qxitem_get(&e->emitter_obj);
    if (!h || h->vtbl != &vtbl_qxobj) return;
    qxobj* o = reinterpret_cast<qxobj*>(h);
    qxobj* other = zol_other_fighter();
    const RwV3d toward = zol_unit(other ? sub(other->pos, boss->pos) : RwV3d{0, 0, 0});
    // The source stands up to 5 units from the boss toward the other fighter, at the boss's own
    // height; only x and z of the direction are used.
    o->pos = {boss->pos.x + 5.0f * toward.x, boss->pos.y, boss->pos.z + 5.0f * toward.z};
    update_qxobj(o);
}

// Puffs are born in a column over the emitter object and fly to the head, where they vanish. The
// effect owns that object, so each path that returns -1 destroys it first, and a new exit must do
// the same.
f32 pfx_uzgrath_breath() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    qxobj* boss = user_obj(e);
    qxhdr* h = qxitem_get(&e->emitter_obj);
    qxobj* o = h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
    // Without the boss there is no head to breathe into.
    if (!w.ok || !boss || !o) {
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    const RwV3d head = zol_bone_pos(boss, kHeadBone);
    const f32 shrink = 0.05f * game_speed;
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            const f32* p = w.at0(i);
            // The head's present place is tested, while a puff's course was fixed at birth, so a
            // puff can miss a head that has moved and then lasts until the effect ends. At game
            // speed 1 a step of 0.3 cannot jump the sphere, which is 1 unit across.
            return length(sub({p[0], p[1], p[2]}, head)) < 0.5f;
        },
        [&](s32 i) {
            u8& a = w.colour0(i)[3];
            // Fades in from 0 by 15 a tick and stops at 240 after 16 ticks; the test also keeps
            // the byte from wrapping. It is written to the source side, so colour_forward must
            // follow.
            if (a < 240) a = static_cast<u8>(a + 15);
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            const f32 s = w.size0_of(i);
            // At game speed 1 a puff shrinks from 1.0 to 0.2 in 16 ticks, about the time it needs
            // to fly in.
            w.size_of(i) = s > 0.2f ? std::max(s - shrink, 0.2f) : s;
            w.advance(i, game_speed);
        });
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            const RwV3d at = {o->pos.x, 0.01f + frand(3.0f), o->pos.z};
            w.set_at(i, at);
            // The aim takes in the height, so puffs born high come down and low ones rise, all at
            // 0.3 a tick.
            const RwV3d v = zol_unit(sub(head, at));
            set_velocity(w, i, {v.x * 0.3f, v.y * 0.3f, v.z * 0.3f});
            w.set_colour(i, 200, 200, 200, 0);
            w.size_of(i) = 1.0f;
            w.age_of(i) = 0.0f;
        }
    }
    zol_count_down(user_float<1>(e));
    f32& life = user_float<0>(e);
    if (life > 0.0f) {
        life -= game_speed;
        if (inst->live_count > 0) return 1.0f;
    }
    zol_destroy_own_obj(e);
    return -1.0f;
}
