/*
 * Draws the trails, bursts and blood drops of a flying hat and a flying skull. Each start routine
 * creates an emitter, picks its art and stores timers and the objects it follows in the emitter's
 * user slots, which the matching tick routine reads back. A tick first walks the live particles,
 * fading, moving or removing them, then adds births if there is room, and last runs its timers
 * down. Because births follow the walk, a new particle keeps its birth values until the next tick.
 * User float 0 is the emitter's life; floats 1 to 3 time emission, a pause and the start of
 * fading.
 */
#include "effects/zol_hat_skull.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/zol.h"
#include "effects/zyp_sine.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr s32 kSkullFlamesRow = 42;
constexpr s32 kSkullSmokeRow = 43;
constexpr s32 kSkullBloodRow = 44;
constexpr s32 kSkullExplodeRow = 45;
constexpr s32 kHatBloodRow = 46;
constexpr s32 kHatTrailRow = 47;
constexpr s32 kHatBurstRow = 48;

constexpr zol_flipbook kPuffBook1 = {64, 16, 16, 16, 1.0f};
constexpr zol_flipbook kPuffBook2 = {64, 16, 16, 16, 2.0f};
constexpr zol_flipbook kSkullBook1 = {128, 32, 32, 16, 1.0f};
constexpr zol_flipbook kSkullBook2 = {128, 32, 32, 16, 2.0f};

// Each tick routine here asks for both sets of streams when it opens the particles, and returns -1
// before touching any of them if w.ok is false.
constexpr u32 kSprites = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u32 kMoving = PFXPM_VELOCITY | PFXPM_AGE;
constexpr s32 kHeadBone = 16;
constexpr f32 kBrimRadius = 0.3f;
constexpr f32 kRestHeight = 0.05f;

RwV3d add(const RwV3d& a, const RwV3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
// Serves offsets and velocities alike: for a birth point the caller adds the origin afterwards.
RwV3d turned(const RwV3d& v, const RwMatrix* m) {
    RwV3d out;
    v3_x_mat(&out, &v, m);
    return out;
}
const RwMatrix* frame_of(const qxobj* o) {
    return RwFrameGetMatrix(o->frame);
}
void set_velocity(const zol_particles& w, s32 i, const RwV3d& v) {
    f32* p = w.velocity(i);
    p[0] = v.x, p[1] = v.y, p[2] = v.z;
}
// Positions are held for the previous and the current frame, so even a particle that does not move
// needs its place carried over to the current one.
void stand_still(const zol_particles& w, s32 i) {
    const f32* p = w.at0(i);
    w.set_at(i, {p[0], p[1], p[2]});
}

// A random point of the ring of the brim: radius 0.3 in the hat's x-z plane, turned by its frame.
RwV3d brim_point(const qxobj* hat) {
    // The entry 256 steps ahead is a quarter turn on, which turns the sine into a cosine: a = 0
    // gives the point (0.3, 0, 0) before turning. a + 256 can reach 1279, hence the wrap.
    const u32 a = randu0(1024);
    const RwV3d ring = {kBrimRadius * soul_sine[(a + 256) % SOUL_SINE_STEPS], 0.0f,
                        kBrimRadius * soul_sine[a]};
    return add(hat->pos, turned(ring, frame_of(hat)));
}

// A null bind leaves the emitter unattached, which the hat's blood uses so that it can bind to the
// head bone instead. The result is null when no emitter could be created, and callers must then
// leave before they write user slots.
pfx* start_member(u32 id, f32 (*routine)(), s32 row, s32 slot, u32 art, const zol_flipbook& fb,
                  qxobj* bind) {
    pfx* e = zol_create(id, routine, row);
    if (!e) return nullptr;
    zol_texture(e, slot, art, &fb);
    if (bind) zol_bind_to_obj(e, bind);
    return e;
}

// A null record is accepted: this and blood_art then give ANY_SECTION_SLOT and art id 0 without
// looking up a fighter.
s32 blood_slot(const qxpdata_plyr* r) {
    return r ? get_shared_art_section_for_plyr_pdata(r) : ANY_SECTION_SLOT;
}
u32 blood_art(const qxpdata_plyr* r) {
    return r ? get_art_id_by_blood_type(r, 4) : 0;
}

// The hat's and the skull's blood drops: one that reached the floor goes, laying a splat on one
// draw in twenty; the others fall and move.
void blood_drops_tick(pfx* e, const zol_particles& w) {
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            // Returning true gives up slot i, so the splat has to be laid first, while the slot
            // still holds this drop.
            if (!(w.at0(i)[1] <= 0.0f)) return false;
            if (randu0(100) < 5) zol_land_blood_drop(e, w, i);
            return true;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            // Gravity acts on the stored velocity before the move, so it builds up: at game speed
            // 1 a drop loses 0.05 of upward speed in ten ticks.
            w.velocity(i)[1] -= 0.005f * game_speed;
            w.advance(i, game_speed);
        });
}

// Births of n per tick at `at(i)` with velocity `vel(i)`, white and opaque, size 0.1.
template <class Place> void blood_births(const zol_particles& w, s32 n, Place place) {
    zol_each_birth(w.inst, n, [&](s32 i) {
        place(i);
        w.set_colour(i, 255, 255, 255, 255);
        w.size_of(i) = 0.1f;
        w.age_of(i) = 0.0f;
    });
}

// Called at the end of a tick, so the particles are still moved and the births still made on the
// tick in which the life runs out.
f32 life_result(pfx* e) {
    return zol_life_runs(e) ? 1.0f : -1.0f;
}

} // namespace

// ---- the hat ----

void start_zehnupavro_hat_trail(qxobj* hat) {
    // brim_point reads the sine table, so it has to be built before the first tick.
    build_sine_table();
    pfx* e = start_member(HAT_TRAIL_ID, pfx_zehnupavro_hat_trail, kHatTrailRow, 0, HAT_PUFF_ART,
                          kPuffBook1, hat);
    if (!e) return;
    user_float<0>(e) = 300.0f;
    user_int<0>(e) = 0;
    set_user_obj(e, hat);
}

f32 pfx_zehnupavro_hat_trail() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kSprites, kMoving);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* hat = user_obj(e);
    // This is a latch: once the hat is gone or has another oid, no puff is born again, though
    // those already out go on fading until the emitter's life ends.
    if (!hat || hat->oid != FLYING_HAT_OID) user_int<0>(e) = 1;
    const s32 fade = zol_step(20.0f);
    // At game speed 1 a puff loses 20 of its 255 alpha a tick and goes below 30, so it lasts about
    // a dozen ticks. That sets the length of the trail, since the puffs hang still while the hat
    // flies on.
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 30); },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            stand_still(w, i);
        });
    const s32 births = inst->spawn.birth_rate;
    // The flag can only still be 0 here if the hat was found this tick, so brim_point may use it
    // without another null test.
    if (user_int<0>(e) == 0 && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        zol_each_birth(inst, births, [&](s32 i) {
            w.set_at(i, brim_point(hat));
            set_velocity(w, i, {0.0f, 0.0f, 0.0f});
            w.set_colour(i, 150, 150, 150, 255);
            w.size_of(i) = 0.2f;
            w.age_of(i) = 0.0f;
        });
    }
    return life_result(e);
}

void start_zehnupavro_hat_trail_explode(qxobj* hat) {
    build_sine_table();
    pfx* e = start_member(HAT_BURST_ID, pfx_zehnupavro_hat_trail_explode, kHatBurstRow, 0,
                          HAT_PUFF_ART, kPuffBook2, hat);
    if (!e) return;
    // Puffs are born for 3 ticks only. The rest of the 100 lets them fade, which takes about 50
    // ticks at 5 alpha a tick from 255 down to 15.
    user_float<0>(e) = 100.0f;
    user_float<1>(e) = 3.0f;
    set_user_obj(e, hat);
}

f32 pfx_zehnupavro_hat_trail_explode() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kSprites, kMoving);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const f32 radius = bgnd_table_global ? bgnd_table_global->radius : arena_radius;
    const s32 fade = zol_step(5.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            f32* p = pfx_f32_at(w.pos0, w.rs, i);
            // The previous frame's position is corrected and the velocity cleared before advance,
            // which then leaves the puff at rest height. The distance is measured from the world
            // origin; a puff beyond the radius is not stopped and may sink past the floor.
            if (p[1] <= kRestHeight && std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) < radius) {
                p[1] = kRestHeight;
                set_velocity(w, i, {0.0f, 0.0f, 0.0f});
            }
            w.advance(i, game_speed);
        });
    // The hat may be gone (caught, or its thrower's match over): no more puffs then.
    qxobj* hat = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (hat && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        zol_each_birth(inst, births, [&](s32 i) {
            const RwV3d at = brim_point(hat);
            w.set_at(i, at);
            // The velocity points from the hat's centre through the birth point, so the ring
            // widens evenly: 0.8 x 0.3 gives 0.24 units a tick in the plane of the brim.
            set_velocity(w, i,
                         {0.8f * (at.x - hat->pos.x), 0.8f * (at.y - hat->pos.y),
                          0.8f * (at.z - hat->pos.z)});
            w.set_colour(i, 150, 150, 150, 255);
            w.size_of(i) = 0.4f;
            w.age_of(i) = 0.0f;
        });
    }
    zol_count_down(user_float<1>(e));
    return life_result(e);
}

void start_zehnupavro_hat_explode(qxobj* struck, qxpdata_plyr* record) {
    // Below this blood level no emitter is created at all, so the tick routine needs no test of
    // its own.
    if (blood_type_level < blood_type_list[BLOOD_GATE_FOOTPRINTS]) return;
    pfx* e = start_member(HAT_BURST_ID, pfx_zehnupavro_hat_explode, kHatBloodRow,
                          blood_slot(record), blood_art(record), kPuffBook2, nullptr);
    if (!e) return;
    if (struck) pfx_bind_emitter_to_obj_bone(e, struck, kHeadBone);
    user_float<0>(e) = 50.0f;
    user_float<1>(e) = 3.0f;
    set_user_rec(e, record);
    set_user_obj(e, struck);
}

f32 pfx_zehnupavro_hat_explode() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kSprites, kMoving);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    blood_drops_tick(e, w);
    qxobj* o = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        // Place and velocity are both drawn in the head bone's axes and turned by its matrix, so
        // the spray follows the head as it tilts. Along the bone's y the speed is 0 to 0.1, never
        // negative, which throws the drops to one side.
        const RwV3d head = zol_bone_pos(o, kHeadBone);
        const RwMatrix* m = zol_bone_matrix(o, kHeadBone);
        blood_births(w, births, [&](s32 i) {
            const f32 y = sfrand(0.05f), z = sfrand(0.05f);
            w.set_at(i, add(head, turned({0.1f, y, z}, m)));
            const f32 vx = sfrand(0.05f), vy = frand(0.1f), vz = sfrand(0.05f);
            set_velocity(w, i, turned({vx, vy, vz}, m));
        });
    }
    zol_count_down(user_float<1>(e));
    return life_result(e);
}

// ---- the skull ----

namespace {

// The flames and the smoke: on the skull's frame, in the owner's shared art, alive 300 ticks.
void start_skull_trail(u32 id, f32 (*routine)(), s32 row, u32 art, const zol_flipbook& fb,
                       qxobj* skull, qxobj* owner, f32 hold) {
    pfx* e = start_member(id, routine, row, zol_shared_slot(owner), art, fb, skull);
    if (!e) return;
    user_float<0>(e) = 300.0f;
    // The hold belongs to the emitter, not to a puff. While it runs nothing fades; once it has run
    // out, later puffs begin to fade on the tick after their birth.
    user_float<3>(e) = hold;
    set_user_obj(e, skull);
}

} // namespace

void start_duskelvehra_skull_flames(qxobj* skull, qxobj* owner) {
    start_skull_trail(SKULL_FLAMES_ID, pfx_duskelvehra_skull_flames, kSkullFlamesRow,
                      SKULL_FLAME_ART, kSkullBook1, skull, owner, 0.0f);
}

f32 pfx_duskelvehra_skull_flames() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kSprites, kMoving);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 fade = zol_step(15.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return zol_fade_after(user_float<3>(e), w.colour0(i)[3], fade, 25); },
        [&](s32 i) {
            w.colour_forward(i);
            stand_still(w, i);
            w.age_of(i) += game_speed;
            // A flame is born at 0.2 to 0.35 and shrinks by 0.01 a tick, while its alpha lasts
            // about 16 ticks. The smallest are thus near the 0.05 limit as they go, and the limit
            // keeps the size from reaching zero.
            const f32 s = w.size0_of(i);
            w.size_of(i) = s > 0.05f ? s - 0.01f : s;
        });
    qxobj* skull = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (skull && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const RwMatrix* m = frame_of(skull);
        zol_each_birth(inst, births, [&](s32 i) {
            // The births lie 0.1 to 0.2 along the skull's own -z. The extra height is added after
            // turning, so it stays vertical in the world however the skull is rolled.
            const f32 x = sfrand(0.15f), y = sfrand(0.1f), z = -0.1f - frand(0.1f);
            RwV3d at = add(skull->pos, turned({x, y, z}, m));
            at.y += sfrand(0.1f);
            w.set_at(i, at);
            set_velocity(w, i, {0.0f, 0.0f, 0.0f});
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 0.2f + frand(0.15f);
            w.age_of(i) = 0.0f;
        });
    }
    zol_count_down(user_float<3>(e));
    return life_result(e);
}

void start_duskelvehra_skull_smoke(qxobj* skull, qxobj* owner) {
    start_skull_trail(SKULL_SMOKE_ID, pfx_duskelvehra_skull_smoke, kSkullSmokeRow,
                      SKULL_SMOKE_ART, kSkullBook2, skull, owner, 20.0f);
}

f32 pfx_duskelvehra_skull_smoke() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kSprites, kMoving);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 fade = zol_step(2.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return zol_fade_after(user_float<3>(e), w.colour0(i)[3], fade, 12); },
        [&](s32 i) {
            w.colour_forward(i);
            // Smoke swells from 0.2 to about 0.5 in some six ticks and then holds that size while
            // it fades, 2 alpha a tick from 150 down to 12, or about 70 ticks.
            const f32 s = w.size0_of(i);
            w.size_of(i) = s < 0.5f ? s + 0.05f : s;
            w.age_of(i) += game_speed;
            w.advance(i, game_speed);
        });
    qxobj* skull = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (skull && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const RwMatrix* m = frame_of(skull);
        zol_each_birth(inst, births, [&](s32 i) {
            const f32 x = sfrand(0.08f), y = sfrand(0.1f), z = -0.1f - frand(0.08f);
            w.set_at(i, add(skull->pos, turned({x, y, z}, m)));
            // Not turned by the skull's frame, so the smoke rises straight up in the world even
            // when the skull tumbles.
            set_velocity(w, i, {0.0f, 0.005f + frand(0.015f), 0.0f});
            w.set_colour(i, 255, 255, 255, 150);
            w.size_of(i) = 0.2f;
            w.age_of(i) = 0.0f;
        });
    }
    zol_count_down(user_float<3>(e));
    return life_result(e);
}

void start_duskelvehra_skull_explode(qxobj* skull, qxobj* struck) {
    // The burst's art comes from the shared slot of the struck fighter's opponent, while the
    // emitter itself is bound to the struck fighter.
    qxobj* opponent = struck == p1_obj ? p2_obj : p1_obj;
    pfx* e = start_member(SKULL_EXPLODE_ID, pfx_duskelvehra_skull_explode, kSkullExplodeRow,
                          zol_shared_slot(opponent), SKULL_BURST_ART, kSkullBook2, struck);
    if (!e) return;
    user_float<0>(e) = 100.0f;
    user_float<1>(e) = 3.0f;
    user_float<2>(e) = 0.0f;
    user_int<0>(e) = 0;
    set_user_obj(e, skull);
}

f32 pfx_duskelvehra_skull_explode() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kSprites, kMoving);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    // Taken before the walk removes anything: room for births is judged by the count at the start
    // of the tick, not by what is left after it.
    const s32 n0 = inst->live_count;
    const s32 fade = zol_step(2.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 11); },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            w.advance(i, game_speed);
        });
    f32& emission = user_float<1>(e);
    f32& pause = user_float<2>(e);
    // The skull sticks to the victim and may be gone before the second burst: it then bursts
    // where the emitter (the struck fighter) stands.
    qxobj* at = user_obj(e);
    if (!at) at = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // With neither object there are no births, but the timers below still run. Comparing pause
    // with exactly 0 works because the countdown clamps it there.
    if (at && emission > 0.0f && pause == 0.0f &&
        zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        zol_each_birth(inst, births, [&](s32 i) {
            w.set_at(i, at->pos);
            const f32 vx = sfrand(0.1f), vy = sfrand(0.1f), vz = sfrand(0.1f);
            set_velocity(w, i, {vx, vy, vz});
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 0.1f + frand(0.15f);
            w.age_of(i) = 0.0f;
        });
    }
    // Two bursts share one timer, and user int 0 records that the second has been set up. At game
    // speed 1 births fall on ticks 1 to 3; the end of tick 3 reloads 3 ticks of emission behind a
    // pause of 5, which uses up ticks 4 to 8; births resume on ticks 9 to 11. The flag then keeps
    // emission at zero.
    if (emission > 0.0f) {
        if (pause > 0.0f)
            pause = std::max(0.0f, pause - game_speed);
        else
            emission -= game_speed;
    }
    if (!(emission > 0.0f)) {
        emission = 0.0f;
        if (user_int<0>(e) == 0) {
            user_int<0>(e) = 1;
            emission = 3.0f;
            pause = 5.0f;
        }
    }
    return life_result(e);
}

void start_duskelvehra_skull_blood(qxobj* struck, qxpdata_plyr* record) {
    pfx* e = start_member(SKULL_BLOOD_ID, pfx_duskelvehra_skull_blood, kSkullBloodRow,
                          blood_slot(record), blood_art(record), kPuffBook1, struck);
    if (!e) return;
    user_float<0>(e) = 120.0f;
    // Blood flows for 70 of the 120 ticks, which leaves the last drops 50 ticks to reach the floor
    // and lay their splats before the emitter ends.
    user_float<1>(e) = 70.0f;
    set_user_rec(e, record);
    set_user_obj(e, struck);
}

f32 pfx_duskelvehra_skull_blood() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kSprites, kMoving);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    blood_drops_tick(e, w);
    qxobj* o = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // The drops were already moved above, so losing the struck fighter's object only stops new
    // ones.
    if (o && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const RwMatrix* m = frame_of(o);
        blood_births(w, births, [&](s32 i) {
            // The wound sits 0.3 to 0.5 up the struck object's own y axis and 0.15 along its x and
            // z, so it turns with the fighter. Speed along z is never negative, so the drops leave
            // on that side.
            const f32 y = 0.4f + sfrand(0.1f);
            w.set_at(i, add(o->pos, turned({0.15f, y, 0.15f}, m)));
            const f32 vx = sfrand(0.08f), vy = sfrand(0.08f), vz = frand(0.03f);
            set_velocity(w, i, turned({vx, vy, vz}, m));
        });
    }
    zol_count_down(user_float<1>(e));
    return life_result(e);
}
