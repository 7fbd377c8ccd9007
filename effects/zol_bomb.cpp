/*
 * Runs a thrown bomb from the hand to its blast. The start routine creates a process and a model;
 * the process then drops and bounces the model, burns the fuse and lets fighters knock the bomb
 * about. When the fuse runs out, the blast is dealt in the thrower's context, and four particle
 * effects start at the bomb's position before the model is destroyed. Those effects share one
 * frame of walk, births and end. In two arenas the ring effect also measures its own radius and
 * sets off the obstacles it passes, through the file-wide obstacle list and flags, which must be
 * reset before the ring starts.
 */
#include "effects/zol_bomb.h"

#include "assets/section.h"
#include "effects/zol.h"
#include "effects/zol_smoke.h" // SMOKE_PUFF_ART
#include "effects/zyp_breakables_fly.h"
#include "effects/zyp_sine.h"
#include "fight/collision.h"
#include "fight/move_primitives_hit.h"
#include "fight/reactions.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "opponent/ai.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>

const u32 bomb_drop_sound[3] = {218, 219, 220};

// Runs parallel to the rows of level_objs: entry i becomes 1 once row i has reacted, which keeps
// later ticks of the same wave from starting it again. There is one set for all explosions, so a
// new blast clears the flags of the one before.
s32 obj_status[BOMB_OBSTACLES] = {};
s32 num_objs = 0;
const bgnd_obstacle* level_objs = nullptr;

namespace {

constexpr s32 kHandBone = 9;
constexpr s32 kFlamesRow = 16;
constexpr s32 kRingRow = 17;
constexpr s32 kCloudRow = 18;
constexpr s32 kShrapnelRow = 19;
// The bomb's resting height, used both to detect a landing and to put the bomb back, so a bounce
// starts from the surface and not from below it.
constexpr f32 kFloor = 0.16f;
constexpr s32 kFuse = 100;
constexpr s32 kWarnAt = 50;
// Reach against the opponent. The obstacles do not use it: they are judged by the ring's radius,
// and kBreakRadius then chooses how they react.
constexpr f32 kBlastRadius = 1.0f;
constexpr f32 kBreakRadius = 2.5f;
constexpr s32 kTomb = 9;
constexpr s32 kLair = 24;
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u32 kVelAge = PFXPM_VELOCITY | PFXPM_AGE;

constexpr zol_flipbook kFireBook = {64, 16, 16, 16, 2.0f};
constexpr zol_flipbook kShrapnelBook = {64, 16, 21, 12, 10.0f};

// The header is cast only after its vtable shows it to be a qxobj. Callers must expect null, both
// for an item that yields nothing and for one that holds another kind of object.
qxobj* obj_of(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

RwV3d scaled(const RwV3d& v, f32 k) {
    return {v.x * k, v.y * k, v.z * k};
}

bool shock_arena() {
    return current_bgnd == kTomb || current_bgnd == kLair;
}

// Null for an arena number outside the table, which leaves the obstacle count at 0 and turns the
// shock test off. The list has no length: a row with part_id 0 ends it.
const bgnd_obstacle* arena_obstacles() {
    if (current_bgnd < 0 || current_bgnd >= NUM_BGNDS) return nullptr;
    return bgnd_table[current_bgnd].obstacles;
}

// ---- the bomb's contacts ----

// A rebound off a fighter in flight: back and slower.
void rebound(qxobj* b) {
    // Only x and z change sign; y keeps its direction. A velocity of (0.1, -0.05, 0) becomes
    // (-0.03, -0.03, 0), so a falling bomb goes on falling, more slowly.
    b->vel.x *= -0.3f;
    b->vel.z *= -0.3f;
    b->vel.y *= 0.6f;
}

// A kick at rest: from `from` toward `to`, back into flight.
void kick(bomb_pdata* d, qxobj* b, const qxobj* from, const qxobj* to) {
    const RwV3d dir = zol_unit({to->pos.x - from->pos.x, to->pos.y - from->pos.y,
                                to->pos.z - from->pos.z});
    // The height difference takes part in the normalising but not in the velocity, so fighters at
    // different heights get a kick slightly slower than 0.04 along the floor.
    b->vel = {0.04f * dir.x, 0.03f, 0.04f * dir.z};
    // Any count below 3 puts the bomb back under gravity. Starting from 1 leaves it one more
    // bounce before the landing that stops it. The fuse is not touched, so a kick buys no time.
    d->bounces = 1;
    // (0, 1, 0) x velocity, doubled.
    b->spin = {2.0f * b->vel.z, 0.0f, -2.0f * b->vel.x};
}

// One contact test against fighter n; `mine` says whether n is the thrower.
void contact(bomb_pdata* d, qxobj* b, s32 n, bool mine, qxobj* thrower, qxobj* opponent) {
    const bool hit = collide_sphere_vs_plyr(n, &b->pos, d->contact_radius) != 0;
    // The flag is shared by the tests for both fighters. While it is set, the next call just
    // clears it and returns, whichever fighter it is for, so a contact on the opponent also skips
    // the thrower's test in that same tick.
    if (!hit || d->touching) {
        d->touching = 0;
        return;
    }
    // A deflection needs the other fighter to have touched the bomb last.
    const s32 other_last = mine ? 0 : 1;
    // In flight the fighters must alternate. last_off_thrower starts at 1, so the thrower cannot
    // deflect his own fresh bomb as it leaves his hand; the opponent can, and after that it is the
    // thrower's turn. A bomb at rest has no such rule and either fighter may kick it.
    if (d->bounces < 3) {
        if (d->last_off_thrower != other_last) return;
        rebound(b);
    } else {
        if (!thrower || !opponent) return;
        if (mine)
            kick(d, b, thrower, opponent);
        else
            kick(d, b, opponent, thrower);
    }
    d->touching = 1;
    d->last_off_thrower = mine ? 1 : 0;
}

// The explosion, acting as the thrower: the opponent within reach takes reaction 102.
void explode(bomb_pdata* d, qxobj* b, s32 victim) {
    qxobj* thrower = obj_of(d->thrower);
    // The attack calls below work on the current player, so the thrower's context has to be
    // entered first. The process itself runs outside it, and both branches below see to leaving it
    // again.
    if (d->thrower_index == 0)
        become_plyr1_proc();
    else
        become_plyr2_proc();
    qxpdata_plyr* const acting = plyr_pdata;
    if (acting && collide_sphere_vs_plyr(victim, &b->pos, kBlastRadius)) {
        trial_register_attack(acting->player_number, 3, 52);
        trial_state_collision_check(1, victim);
        set_collision_made_flag();
        reaction_xfer_him(s32(PELSKOR_BLAST_REACTION), 2, 0.16f);
        // A refused reaction leaves the thrower's context standing.
        if (plyr_pdata) exit_plyr_proc();
    } else {
        exit_plyr_proc();
    }
    // Must come before the destroy, because the effects copy their position from the bomb.
    start_pelskor_bomb_explosion_flames(thrower, b);
    qxhdr_destroy(&b->header);
    qxitem_clear(&d->bomb);
}

// ---- the explosion's effects ----

pfx* start_blast_part(u32 id, f32 (*routine)(), s32 row, s32 slot, u32 art,
                      const zol_flipbook& fb, const RwV3d& at, const f32 (&uf)[5]) {
    // Null means the effect could not be created and nothing was set. Callers use this to decide
    // whether to go on with the sound, the sine table or the rest of the blast.
    pfx* e = zol_create(id, routine, row);
    if (!e) return nullptr;
    zol_texture(e, slot, art, &fb);
    if (qxobj* o = zol_emitter_obj(e)) {
        o->pos = at;
        update_qxobj(o);
    }
    user_float<0>(e) = uf[0];
    user_float<1>(e) = uf[1];
    user_float<2>(e) = uf[2];
    user_float<3>(e) = uf[3];
    user_float<4>(e) = uf[4];
    return e;
}

// The obstacle rows of the arena counted afresh: nothing has reacted to this explosion yet.
void reset_obstacles() {
    num_objs = 0;
    level_objs = arena_obstacles();
    // Stops at the end row or at BOMB_OBSTACLES, whichever comes first, so num_objs never exceeds
    // the size of obj_status. A null list gives 0.
    for (const bgnd_obstacle* row = level_objs; row && row->part_id != 0 && num_objs < BOMB_OBSTACLES;
         ++row)
        obj_status[num_objs++] = 0;
}

RwV3d emitter_pos(pfx* e) {
    qxobj* o = zol_emitter_obj(e);
    return o ? o->pos : RwV3d{0.0f, 0.0f, 0.0f};
}

// The common frame of the four: the walk, then births of `new_particle` at the emitter while
// `emitting`, then the end.
template <class Dies, class Keep, class Born>
f32 run_blast_part(pfx* e, u32 props, bool emitting, Dies dies, Keep keep, Born born) {
    // `dies` and `keep` run for the particles already alive and `born` for the new ones, so a
    // newborn is first moved on the following tick. Returns -1 when the particle data does not fit
    // the requested properties; the emitter object has then been destroyed and the caller must
    // return at once.
    const zol_particles w(&e->instance, kPosColSize, props);
    if (!w.ok) {
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    zol_walk(w, ZOL_MOVED_RETESTED, [&](s32 i) { return dies(w, i); },
             [&](s32 i) { keep(w, i); });
    qxobj* o = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // Room is judged with the count taken before the walk, n0, as well as the birth rate. Without
    // room, or without an emitter, the tick simply has no births.
    if (o && emitting && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            w.age_of(first + j) = 0.0f;
            born(w, first + j, o->pos);
        }
    }
    return 0.0f;
}

// A blast particle's birth: at c + (+-spread x, 0..spread y, +-spread z), flying out with
// x, z = +-a +- b and y = y0 + 0..ya + 0..yb, white, of the size.
struct blast_birth {
    RwV3d spread;
    f32 a, b, y0, ya, yb, size;
};
void born(const zol_particles& w, s32 i, const RwV3d& c, const blast_birth& k) {
    RwV3d p;
    p.x = c.x + sfrand(k.spread.x);
    p.y = c.y + frand(k.spread.y);
    p.z = c.z + sfrand(k.spread.z);
    w.set_at(i, p);
    RwV3d v;
    // Adding two random terms makes middling speeds more common than extreme ones. For the flames
    // x stays within 0.0595 + 0.255 = 0.3145 either way, while y runs from 0.03 to 0.217.
    v.x = sfrand(k.a) + sfrand(k.b);
    v.z = sfrand(k.a) + sfrand(k.b);
    v.y = k.y0 + frand(k.ya);
    // With yb at 0, as for flames and shrapnel, no further random number is drawn.
    if (k.yb > 0.0f) v.y += frand(k.yb);
    w.set_velocity(i, v);
    w.set_colour(i, 255, 255, 255, 255);
    w.size_of(i) = k.size;
}
constexpr blast_birth kFlameBirth = {{0.1f, 0.3f, 0.1f}, 0.0595f, 0.255f, 0.03f, 0.187f, 0.0f, 0.2f};
constexpr blast_birth kCloudBirth = {{0.2f, 0.3f, 0.3f}, 0.02f, 0.015f, 0.0f, 0.02f, 0.015f, 0.4f};
constexpr blast_birth kShrapnelBirth = {{0.2f, 0.3f, 0.3f}, 0.05f, 0.1f, 0.1f, 0.05f, 0.0f, 0.3f};

} // namespace

// ---- the throw ----

void start_pelskor_bomb(f32 speed) {
    qxobj* me = plyr_obj;
    if (!me) return;
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PELSKOR_BOMB_ID, PELSKOR_BOMB_PRIORITY,
                                              pfx_pelskor_bomb_proc, sizeof(bomb_pdata), &h);
    if (!p || !h) return;
    qxobj* b = load_model_for_plyr(PELSKOR_BOMB_MODEL, PELSKOR_BOMB_ID, get_player_number(me));
    // The process already exists here, so it is destroyed again; otherwise it would be left
    // without a bomb.
    if (!b) {
        qxhdr_destroy(&p->header);
        return;
    }
    get_bone_world_pos(me, kHandBone, &b->pos);
    b->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_VELOCITY | QXOBJ_SPIN | QXOBJ_SCALE;
    // Spin about the hand's at axis crossed with up: the bomb tumbles forward.
    const RwV3d& a = zol_bone_matrix(me, kHandBone)->at;
    b->spin = scaled(zol_unit({-a.z, 0.0f, a.x}), 0.2f);
    const f32 h_yaw = me->ang.y;
    // Yaw 0 throws along +z. There is no upward speed: the bomb leaves the hand level and gravity
    // bends its path from the first tick.
    b->vel = {std::sin(h_yaw) * speed, 0.0f, std::cos(h_yaw) * speed};
    b->scale = {1.5f, 1.5f, 1.5f};
    b->light_mask = 0x10;

    auto* d = reinterpret_cast<bomb_pdata*>(h);
    // The process gives up when it finds no bomb in its data, so these items must be set before it
    // first runs.
    qxitem_set(&d->thrower, &me->header);
    qxitem_set(&d->bomb, &b->header);
    qxobj* opponent = plyr_pdata ? plyr_pdata->his_obj : zol_other_fighter();
    qxitem_set(&d->opponent, opponent ? &opponent->header : nullptr);
    d->fuse = kFuse;
    d->bounces = 0;
    d->thrower_index = me->oid == 0x1001 ? 0 : 1;
    d->contact_radius = 0.15f;
    // A throw at exactly PELSKOR_LONG_THROW passes through both fighters with no deflections or
    // kicks. The blast test does not look at this flag, so the explosion still hits.
    d->collides = speed != PELSKOR_LONG_THROW ? 1 : 0;
    d->touching = 0;
    d->last_off_thrower = 1;
    d->armed = 0;
    d->warned = 0;
    insert_fgnd_qxobj(b);
    update_qxobj(b);
}

f32 pfx_pelskor_bomb_proc() {
    auto* d = reinterpret_cast<bomb_pdata*>(apdata);
    qxobj* b = d ? obj_of(d->bomb) : nullptr;
    // The model can vanish before the fuse ends; the process then ends without a blast.
    if (!b) return -1.0f;
    // Fewer than three bounces means in flight. From the third on, this whole block is skipped and
    // the bomb lies still until a kick lowers the count.
    if (d->bounces < 3) {
        b->vel.y -= 0.005f * game_speed;
        if (b->pos.y < kFloor) {
            snd_req(s32(bomb_drop_sound[randu0(3)]));
            ++d->bounces;
            b->pos.y = kFloor;
            b->motion_flags |= QXOBJ_POS_DIRTY;
            if (d->bounces == 3) {
                b->vel = {0.0f, 0.0f, 0.0f};
                b->spin = {0.0f, 0.0f, 0.0f};
            } else {
                // Landing at a vertical speed of -0.1 sends the bomb up at 0.06 and halves its
                // speed along the floor. This happens on bounces one and two; the third stops it
                // dead.
                b->vel = {b->vel.x * 0.5f, b->vel.y * -0.6f, b->vel.z * 0.5f};
                b->spin = scaled(b->spin, -0.6f * game_speed);
            }
        }
        // Set on the first tick of flight, so the fuse burns from the throw and not from the
        // landing.
        d->armed = 1;
    }
    if (d->armed) {
        // The game speed is cut to a whole number: 1.5 takes off 1. At speed 1 the fuse of 100
        // gives the warning on tick 50 and the blast on tick 100.
        d->fuse -= static_cast<s32>(game_speed);
        const s32 victim = d->thrower_index == 0 ? 1 : 0;
        if (d->fuse <= 0) {
            explode(d, b, victim);
            // Returns before the contact tests, since the bomb object no longer exists.
            return -1.0f;
        }
        if (d->fuse <= kWarnAt && !d->warned) {
            d->warned = 1;
            const f32 at[3] = {b->pos.x, b->pos.y, b->pos.z};
            drone_ai_pelskor_bomb_about_to_explode(victim, at);
        }
    }
    if (d->collides) {
        qxobj* thrower = obj_of(d->thrower);
        qxobj* opponent = obj_of(d->opponent);
        contact(d, b, 1 - d->thrower_index, false, thrower, opponent);
        contact(d, b, d->thrower_index, true, thrower, opponent);
    }
    return 1.0f;
}

// ---- the explosion ----

void start_pelskor_bomb_explosion_flames(qxobj* thrower, qxobj* bomb) {
    // The position is copied, so the effects do not depend on the bomb afterwards. With no bomb
    // they start at the origin.
    const RwV3d at = bomb ? bomb->pos : RwV3d{0.0f, 0.0f, 0.0f};
    const s32 slot = zol_shared_slot(thrower);
    // The flames decide for the rest: if they cannot start, there is no cloud, sound, ring,
    // shrapnel or camera shake. The second of the five values is how long births go on, counted
    // down by the effect's own routine.
    if (!start_blast_part(PELSKOR_FLAMES_ID, pfx_pelskor_bomb_explosion_flames, kFlamesRow, slot,
                          PELSKOR_FIRE_ART, kFireBook, at, {300, 5, 10, 0, 0}))
        return;
    // Has to precede the ring, whose routine reads the obstacle list and flags.
    if (shock_arena()) reset_obstacles();
    if (start_blast_part(PELSKOR_CLOUD_ID, pfx_pelskor_bomb_explode, kCloudRow, slot,
                         PELSKOR_FIRE_ART, kFireBook, at, {100, 5, 10, 0, 0}))
        snd_req(s32(PELSKOR_BLAST_SOUND));
    if (start_blast_part(PELSKOR_RING_ID, pfx_pelskor_bomb_waves, kRingRow, 0, SMOKE_PUFF_ART,
                         kFireBook, at, {200, 10, 0, 0, 10}))
        build_sine_table();
    start_blast_part(PELSKOR_SHRAPNEL_ID, pfx_pelskor_bomb_shrapnel, kShrapnelRow, 0,
                     PELSKOR_SHRAPNEL_ART, kShrapnelBook, at, {250, 3, 100, 0, 0});
    shake_camera(5, 0.01f);
}

f32 pfx_pelskor_bomb_explosion_flames() {
    pfx* e = apfx;
    const s32 fade = zol_step(5.0f);
    if (run_blast_part(
            e, kVelAge, user_float<1>(e) > 0.0f,
            [&](const zol_particles& w, s32 i) {
                // The order of the tests matters: fading starts only once the flame is 31 old and
                // down at floor level. One still in the air is held back, and its alpha is kept at
                // 250 below.
                return w.age_of(i) >= 31.0f && w.at0(i)[1] <= 0.02f &&
                       zol_fade(w.colour0(i)[3], fade, 14);
            },
            [&](const zol_particles& w, s32 i) {
                w.colour_forward(i);
                w.size_of(i) = zol_grow_to(w.size0_of(i), 0.02f, 0.2f);
                if (w.age_of(i) < 31.0f) w.age_of(i) += game_speed;
                f32* v = w.velocity(i);
                f32* p0 = pfx_f32_at(w.pos0, w.rs, i);
                v[1] -= 0.004f * game_speed;
                if (v[1] < 0.0f) {
                    // Gravity has just moved v[1] off -0.02, so at any nonzero game speed the
                    // damping repeats on each falling tick: 0.3 goes to 0.21, then 0.147. The
                    // flame spreads quickly and then sinks almost straight down at a steady 0.02.
                    if (v[1] != -0.02f) v[0] *= 0.7f, v[2] *= 0.7f;
                    v[1] = -0.02f;
                    if (p0[1] > 0.02f) {
                        w.colour(i)[3] = 250;
                    } else if (zol_inside_arena(p0)) {
                        p0[1] = 0.02f;
                        v[1] = 0.0f;
                    }
                }
                w.advance(i, game_speed);
            },
            [](const zol_particles& w, s32 i, const RwV3d& c) { born(w, i, c, kFlameBirth); }) <
        0.0f)
        return -1.0f;
    zol_count_down(user_float<1>(e));
    return zol_end_own(e);
}

f32 pfx_pelskor_bomb_explode() {
    pfx* e = apfx;
    const s32 fade = zol_step(5.0f);
    if (run_blast_part(
            e, kVelAge, user_float<1>(e) > 0.0f,
            [&](const zol_particles& w, s32 i) {
                // Unlike the flames, the cloud has no gravity and no floor, so age alone starts
                // its fade.
                return w.age_of(i) >= 31.0f && zol_fade(w.colour0(i)[3], fade, 14);
            },
            [&](const zol_particles& w, s32 i) {
                w.colour_forward(i);
                w.size_of(i) = zol_grow_to(w.size0_of(i), 0.02f, 1.2f);
                if (w.age_of(i) < 31.0f) w.age_of(i) += game_speed;
                w.advance(i, game_speed);
            },
            [](const zol_particles& w, s32 i, const RwV3d& c) { born(w, i, c, kCloudBirth); }) <
        0.0f)
        return -1.0f;
    zol_count_down(user_float<1>(e));
    zol_count_down(user_float<2>(e));
    return zol_end_own(e);
}

f32 pfx_pelskor_bomb_waves() {
    pfx* e = apfx;
    const s32 fade = zol_step(2.0f);
    // The ring is started with this value at 0, so it fades from its very first tick.
    const bool fading = !(user_float<2>(e) > 0.0f);
    const RwV3d c = emitter_pos(e);
    f32 radius = 0.0f;
    f32& rings = user_float<3>(e);
    // Births are limited by counting ticks, not by a timer: the count goes from 0 to 9, giving at
    // most nine ticks of births whatever the game speed.
    const bool emitting = static_cast<s32>(rings) < 9;
    if (run_blast_part(
            e, kVelAge, emitting,
            [&](const zol_particles& w, s32 i) {
                return fading && zol_fade(w.colour0(i)[3], fade, 12);
            },
            [&](const zol_particles& w, s32 i) {
                w.colour_forward(i);
                const f32 s = w.size0_of(i);
                if (s < 2.0f) {
                    w.size_of(i) = std::min(s + 0.05f * game_speed, 2.0f);
                    pfx_f32_at(w.pos0, w.rs, i)[1] += 0.001f;
                } else {
                    w.size_of(i) = s;
                }
                w.age_of(i) += game_speed;
                f32* v = w.velocity(i);
                v[0] *= 0.99f, v[1] *= 0.99f, v[2] *= 0.99f;
                w.advance(i, game_speed);
                const f32* p = w.at(i);
                // Overwritten for each particle, so the value left is the distance of the last one
                // walked. With no particle alive the radius stays 0, and no obstacle can lie
                // within it.
                radius = std::hypot(p[0] - c.x, p[1] - c.y, p[2] - c.z);
            },
            [](const zol_particles& w, s32 i, const RwV3d& o) {
                const s32 k = randu0(SOUL_SINE_STEPS);
                // x and z read one table 256 steps apart, with the same factor of 0.3. The modulo
                // keeps the shifted index inside the table. The particle is born one velocity step
                // out from the centre, at height 0.
                const RwV3d v = {0.3f * soul_sine[(k + 256) % SOUL_SINE_STEPS], 0.0f,
                                 0.3f * soul_sine[k]};
                w.set_at(i, {o.x + v.x, 0.0f, o.z + v.z});
                w.set_velocity(i, v);
                w.set_colour(i, 255, 255, 255, 250);
                w.size_of(i) = 0.2f;
            }) < 0.0f)
        return -1.0f;
    if (emitting && zol_emitter_obj(e)) rings += 1.0f;
    // Comes after the walk, which has just measured the radius.
    if (shock_arena()) {
        const f32 centre[3] = {c.x, c.y, c.z};
        do_bkgnd_obj_collision_test(centre, radius);
    }
    zol_count_down(user_float<2>(e));
    return zol_end_own(e);
}

f32 pfx_pelskor_bomb_shrapnel() {
    pfx* e = apfx;
    const s32 fade = zol_step(3.0f);
    if (run_blast_part(
            e, kVelAge | PFXPM_INT7, user_float<1>(e) > 0.0f,
            [&](const zol_particles& w, s32 i) {
                // The bounce count, not the age, decides when a fragment may fade: it must have
                // come to rest first.
                return w.i7_of(i) >= 3 && zol_fade(w.colour0(i)[3], fade, 12);
            },
            [&](const zol_particles& w, s32 i) {
                w.colour_forward(i);
                w.size_forward(i);
                if (w.age_of(i) < 50.0f) w.age_of(i) += game_speed;
                f32* v = w.velocity(i);
                f32* p0 = pfx_f32_at(w.pos0, w.rs, i);
                s32& bounce = w.i7_of(i);
                // A landing is counted inside the arena only, and reverses half the falling speed:
                // -0.2 becomes 0.1. The third sets the count to 3, and the block below pins the
                // fragment to the floor from that same tick on.
                if (p0[1] < 0.05f && bounce < 3 && zol_inside_arena(p0)) {
                    p0[1] = 0.05f;
                    v[1] *= -0.5f;
                    v[0] *= 0.5f;
                    v[2] *= 0.5f;
                    ++bounce;
                }
                v[1] -= 0.00675f * game_speed;
                if (bounce >= 3) {
                    p0[1] = 0.05f;
                    v[0] = v[1] = v[2] = 0.0f;
                }
                w.advance(i, game_speed);
            },
            [](const zol_particles& w, s32 i, const RwV3d& c) {
                born(w, i, c, kShrapnelBirth);
                // Must follow born(), which sets the plain size of 0.3; the result lies between
                // 0.2 and 0.4.
                w.size_of(i) += sfrand(0.1f);
                w.i7_of(i) = 0;
            }) < 0.0f)
        return -1.0f;
    zol_count_down(user_float<1>(e));
    zol_count_down(user_float<2>(e));
    return zol_end_own(e);
}

// ---- the obstacle shock test ----

void do_bkgnd_obj_collision_test(const f32 centre[3], f32 radius) {
    // Called on each tick of the ring with a growing radius, so an obstacle reacts when the wave
    // reaches it and not at the moment of the blast.
    if (!level_objs || !centre) return;
    const bool tomb = current_bgnd == kTomb;
    for (s32 i = 0; i < num_objs && i < BOMB_OBSTACLES; ++i) {
        const bgnd_obstacle& row = level_objs[i];
        if (obj_status[i] == 1) continue;
        const RwV3d p = {row.x, 0.0f, row.z};
        // Obstacles count as standing at height 0 while the centre keeps the bomb's height, so the
        // distance includes that difference.
        const f32 d = std::hypot(p.x - centre[0], p.y - centre[1], p.z - centre[2]);
        if (!(d < radius)) continue;
        // The push weakens with distance: its length is 0.1 / d, so 0.05 at 2 units and 0.025 at
        // 4.
        const RwV3d v = scaled(zol_unit({p.x - centre[0], p.y - centre[1], p.z - centre[2]}),
                               -0.1f / d);
        // A statue stands while its part id + 5 is drawn. The lair numbers its columns' pieces
        // from id + 4 on (the slab, hidden once the column broke; id + 5 is already the next
        // column's slab), so a column stands while its slab is drawn.
        qxsobj* s = drawn_bgnd_piece(row.part_id + (tomb ? STATUE_STANDING : COLUMN_TOP));
        if (!s) continue;
        qxproc_code code = nullptr;
        u32 pid = PID_BREAKABLE_BREAK;
        if (tomb) {
            // A statue is marked whether it breaks or wobbles, so one explosion gives it one
            // reaction. One 2 units away breaks; one 4 units away wobbles.
            obj_status[i] = 1;
            if (d < kBreakRadius) {
                code = p_break_statue;
            } else {
                code = p_wobble_feet;
                pid = PID_BREAKABLE_WOBBLE;
            }
        } else if (d < kBreakRadius) {
            obj_status[i] = 1;
            code = p_break_uzgrath_lair_column;
        }
        if (!code) continue;
        // The mark is already set by now, so an obstacle whose process cannot be started is not
        // tried again during this explosion.
        if (breakable_pdata* b = start_breakable(pid, code)) {
            b->id = row.part_id;
            b->push = v;
            b->piece = s;
        }
    }
}
