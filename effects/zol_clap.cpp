/*
 * Makes a clap out of three separate effects that share one id and start together: a wave of
 * puffs, a delayed flash and a spray of debris. The start function creates the wave first and
 * fills each member's timers; after that the members do not talk to each other. Each routine notes
 * its live count, walks the survivors, makes births at the hand bone from that starting count, and
 * then runs its timers down. The wave and the debris take their direction from the head at the
 * moment of birth, so turning the head bends the stream.
 */
#include "effects/zol_clap.h"

#include "effects/zol.h"
#include "effects/zol_moves.h"
#include "effects/zol_smoke.h" // SMOKE_PUFF_ART
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "rig/plyr.h"

#include <cstring>

namespace {

constexpr s32 kWaveRow = 29;
constexpr s32 kFlashRow = 30;
constexpr s32 kDebrisRow = 31;
constexpr s32 kHandBone = 38;
constexpr s32 kHeadBone = 16;
constexpr zol_flipbook kPuffBook = {64, 16, 16, 16, 4.0f};
constexpr zol_flipbook kDebrisBook = {64, 16, 16, 16, 2.0f};
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u8 kWhite[4] = {255, 255, 255, 255};
// The wave's puffs start partly clear; zol_born takes one of these two colours for each birth.
constexpr u8 kPuff[4] = {255, 255, 255, 160};

// The head's forward axis at the time of a birth.
RwV3d head_forward(qxobj* obj) {
    return zol_bone_matrix(obj, kHeadBone)->at;
}

// The wave's survivor step on the field bases and strides held in registers (its 750 puffs are
// the clap's bulk): colour carried, AGE and size grown, position moved by the unscaled velocity.
struct wave_step {
    // Byte pointers to the source and written sides of each field, with the strides in bytes. They
    // hold only for the tick whose view they were copied from, so the step is built anew on each
    // call.
    u8 *pos, *pos0, *col, *col0, *size, *size0, *vel, *age;
    std::ptrdiff_t rs, ps;
    f32 speed, grow;

    explicit wave_step(const zol_particles& w)
        : pos(w.pos), pos0(w.pos0), col(w.col), col0(w.col0), size(w.size), size0(w.size0),
          vel(w.vel), age(w.age), rs(w.rs), ps(w.ps), speed(game_speed),
          grow(0.02f * game_speed) {}
    void operator()(s32 i) const {
        // Render fields and particle fields lie in arrays of different stride, so each particle
        // needs two offsets.
        const std::ptrdiff_t r = i * rs, p = i * ps;
        std::memcpy(col + r, col0 + r, 4);
        *reinterpret_cast<f32*>(age + p) += speed;
        f32& sz = *reinterpret_cast<f32*>(size + r);
        // From 0.2 at birth, 0.02 a tick at game speed 1 reaches the limit of 0.5 after 15 ticks.
        sz = zol_grow_to(*reinterpret_cast<const f32*>(size0 + r), grow, 0.5f);
        const f32* from = reinterpret_cast<const f32*>(pos0 + r);
        const f32* v = reinterpret_cast<const f32*>(vel + p);
        f32* to = reinterpret_cast<f32*>(pos + r);
        // All three coordinates are read before the first is written.
        const f32 x = from[0] + v[0], y = from[1] + v[1], z = from[2] + v[2];
        to[0] = x;
        to[1] = y;
        to[2] = z;
    }
};

// Creates one member and ties it to the bone and the fighter. It returns null when no effect could
// be created, and the caller then leaves that member's timers alone.
pfx* start_member(f32 (*routine)(), s32 row, s32 slot, u32 art, const zol_flipbook& fb, s32 bone,
                  qxobj* me) {
    pfx* e = zol_create(VOSTIK_CLAP_ID, routine, row);
    if (!e) return nullptr;
    zol_texture(e, slot, art, &fb);
    pfx_bind_emitter_to_obj_bone(e, me, bone);
    set_user_obj(e, me);
    return e;
}

} // namespace

void start_vostik_clap() {
    qxobj* me = plyr_obj;
    if (!me) return;
    pfx* wave = start_member(pfx_vostik_clap, kWaveRow, 0, SMOKE_PUFF_ART, kPuffBook, 0, me);
    if (!wave) return;
    // The slots do not mean the same in each member: 0 is the life and 3 the hold, but 1 is
    // emission time here and the birth interval in the debris, while 2 is the flash's delay and
    // the debris's emission time.
    user_float<0>(wave) = 200.0f;
    user_float<1>(wave) = 50.0f;
    user_float<3>(wave) = 30.0f;
    if (pfx* flash = start_member(pfx_vostik_clap_flash, kFlashRow, 0, VOSTIK_CLAP_FLASH_ART,
                                  kPuffBook, kHandBone, me)) {
        user_float<0>(flash) = 30.0f;
        user_float<2>(flash) = 3.0f;
    }
    if (pfx* debris = start_member(pfx_vostik_clap_debris, kDebrisRow, zol_shared_slot(me),
                                   VOSTIK_CLAP_DEBRIS_ART, kDebrisBook, kHandBone, me)) {
        debris->instance.flipbook.loop = 1;
        user_float<0>(debris) = 200.0f;
        // The debris starts with a full interval, so its first tick brings no births.
        user_float<1>(debris) = 1.0f;
        user_float<2>(debris) = 50.0f;
        user_float<3>(debris) = 50.0f;
    }
}

f32 pfx_vostik_clap() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    // Taken before the walk, so places freed by puffs removed in this tick are not filled until
    // the next.
    const s32 n0 = inst->live_count;
    // The hold belongs to the effect and not to each puff: it is out after 30 ticks while births
    // go on to 50, so later puffs fade from the start. At 2 a tick, 160 falls to 12 in 74 ticks.
    zol_hold_fade_walk(
        w, user_float<3>(e), 2.0f, 12,
        wave_step(w));
    qxobj* me = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && me && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        const RwV3d f = head_forward(me);
        const RwV3d hand = zol_bone_pos(me, kHandBone);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            zol_born(w, i, zol_jitter(hand, 0.1f), kPuff, 0.2f);
            f32* v = w.velocity(i);
            // Only the level part of the head's axis drives the wave, so a tilted head slows it
            // instead of sending it up or down; height comes from the random part alone.
            v[0] = 0.3f * f.x;
            v[1] = sfrand(0.08f);
            v[2] = 0.3f * f.z;
        }
    }
    zol_count_down(user_float<3>(e));
    zol_count_down(user_float<1>(e));
    return zol_life_result(e);
}

f32 pfx_vostik_clap_flash() {
    pfx* e = apfx;
    f32& delay = user_float<2>(e);
    // While the delay runs nothing else does, the life included, so the 30 ticks of life begin
    // after the 3 of waiting.
    if (delay > 0.0f) {
        delay -= game_speed;
        return 1.0f;
    }
    const zol_particles w(&e->instance, kPosColSize, PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    zol_hold_fade_walk(
        w, user_float<3>(e), 15.0f, 25,
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            const f32* p = w.at0(i);
            w.set_at(i, {p[0], p[1], p[2]});
            w.age_of(i) += game_speed;
        });
    qxobj* me = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // No emission time limits the flash: it is born at the hand on each tick with room, and each
    // one then stays where it was born.
    if (me && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        const RwV3d hand = zol_bone_pos(me, kHandBone);
        for (s32 j = 0; first >= 0 && j < births; ++j)
            zol_born(w, first + j, hand, kWhite, 6.0f);
    }
    zol_count_down(user_float<3>(e));
    return zol_life_result(e);
}

f32 pfx_vostik_clap_debris() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    // After the hold of 50 ticks a chunk loses 10 a tick at game speed 1 and passes the limit of
    // 20 after 24 ticks, at alpha 15.
    zol_hold_fade_walk(
        w, user_float<3>(e), 10.0f, 20,
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            w.advance(i, game_speed);
        });
    f32& interval = user_float<1>(e);
    qxobj* me = user_obj(e);
    // The interval must stand at exactly 0, which relies on the countdown stopping there. It is
    // set back to 1 and counted down below, so births come each tick at game speed 1 and every
    // second tick at half speed.
    if (user_float<2>(e) > 0.0f && interval == 0.0f) {
        interval = 1.0f;
        const s32 births = inst->spawn.birth_rate;
        if (me && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
            const s32 first = zol_births(inst, births);
            const RwV3d f = head_forward(me);
            const RwV3d hand = zol_bone_pos(me, kHandBone);
            for (s32 j = 0; first >= 0 && j < births; ++j) {
                const s32 i = first + j;
                zol_born(w, i, zol_jitter(hand, 0.1f), kWhite, 0.4f);
                f32* v = w.velocity(i);
                // Half the wave's 0.3, so at game speed 1 the chunks fall behind the puffs.
                v[0] = 0.15f * f.x;
                v[1] = sfrand(0.07f);
                v[2] = 0.15f * f.z;
                // Written after zol_born so that chunks born together do not tumble in step.
                w.age_of(i) = frand(20.0f);
            }
        }
    }
    zol_count_down(interval);
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<3>(e));
    f32& life = user_float<0>(e);
    if (!(life > 0.0f)) return -1.0f;
    life -= game_speed;
    // An empty effect must live on here, since the first tick has no births; it ends only when the
    // life is out as well. A life that steps past 0 is caught by the test above on the next tick.
    return inst->live_count == 0 && life == 0.0f ? -1.0f : 1.0f;
}
