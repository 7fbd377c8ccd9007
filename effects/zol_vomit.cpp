/*
 * Makes the belly slam's smoke rings, and the vomit stream with the splat, steam and chunks that
 * follow it. Start routines create the effects and load their user slots; each pfx_ routine then
 * runs on apfx, walking the live particles before it makes new ones and counts the slots down. The
 * first drop of the stream to reach the floor starts the splat, and that same call makes the steam
 * and the chunks at the same spot. Rings and stream follow a fighter, while splat, steam and
 * chunks each sit on an object of their own that has to go when they end.
 */
#include "effects/zol_vomit.h"

#include "assets/section.h"
#include "effects/zol.h"
#include "effects/zol_smoke.h" // SMOKE_PUFF_ART
#include "effects/zyp_sine.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "rig/plyr.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr s32 kBarfRow = IZK_FATMAN_BARF;
constexpr s32 kSplatRow = IZK_FATMAN_BARF_SPLAT;
constexpr s32 kChunksRow = 2;
constexpr s32 kSteamRow = 3;
constexpr s32 kSlamRow = 4;
constexpr s32 kHeadBone = 16;

constexpr zol_flipbook kFourBook = {64, 16, 16, 16, 4.0f};
constexpr zol_flipbook kSteamBook = {64, 16, 16, 16, 3.0f};
constexpr u32 kVelAge = PFXPM_VELOCITY | PFXPM_AGE;
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;

// The growth per tick of a size multiplied each tick: factor^game_speed, so that it is the same
// per unit of time at 50 Hz and 60 Hz and never falls to 0 at speed 0.
f32 grown(f32 size, f32 factor) {
    return size * std::pow(factor, game_speed);
}

// A point of the 0.7 disc on the floor plane about c.
RwV3d disc_point(const RwV3d& c) {
    // The radius is drawn evenly, not the area, so points crowd toward the middle: half of them
    // fall within 0.35, which is a quarter of the disc.
    const f32 r = frand(0.7f);
    const f32 a = frand(6.28f);
    return {c.x + r * std::sin(a), c.y, c.z + r * std::cos(a)};
}

// Moves the effect's own object. The position is written directly, so the object is marked dirty
// and updated at once; the splat's position is read back right after this. Without an emitter
// object nothing happens.
void place_own(pfx* e, const RwV3d& at) {
    if (qxobj* o = zol_emitter_obj(e)) {
        o->pos = at;
        o->motion_flags |= QXOBJ_POS_DIRTY;
        update_qxobj(o);
    }
}

// The fighter object of the active record's opponent record (the other fighter without one).
qxobj* opponent_obj() {
    if (plyr_pdata && plyr_pdata->his_pdata)
        if (qxhdr* h = qxitem_get(&plyr_pdata->his_pdata->obj))
            if (h->vtbl == &vtbl_qxobj) return reinterpret_cast<qxobj*>(h);
    return zol_other_fighter();
}

// ---- belly-slam rings ----

struct ring_set {
    // Puffs in one ring.
    s32 births;
    // Ticks to wait before the first ring, then the size a puff is born with and the size it grows
    // to.
    f32 delay, birth_size, final_size;
    s32 rings;
};
constexpr ring_set kFirstRings = {20, 0.0f, 0.2f, 0.4f, 3};
// Starts 50 ticks after the first set, with larger puffs. Its six rings of 50 use exactly the
// capacity of 300 given in start_rings.
constexpr ring_set kSecondRings = {50, 50.0f, 0.5f, 0.7f, 6};

// Both sets run the same routine, so all that differs travels in the user slots: floats 2 to 4
// hold the delay and the two sizes, int 0 counts the rings made and int 1 is the number wanted.
void start_rings(const ring_set& r, qxobj* centre) {
    pfx* e = zol_create(FATMAN_BELLY_SLAM_ID, pfx_fatman_belly_slam_proc, kSlamRow);
    if (!e) return;
    zol_texture(e, 0, SMOKE_PUFF_ART, &kFourBook);
    if (centre) pfx_bind_emitter_to_obj_bone(e, centre, 0);
    zol_set_rates(e, r.births, 300);
    user_float<0>(e) = 100.0f;
    user_float<1>(e) = 10.0f;
    user_float<2>(e) = r.delay;
    user_float<3>(e) = r.birth_size;
    user_float<4>(e) = r.final_size;
    user_int<0>(e) = 0;
    user_int<1>(e) = r.rings;
    set_user_obj(e, centre);
}

} // namespace

void start_pfx_fatman_belly_slam() {
    // The rings read the shared sine table; building it is a no-op once built.
    build_sine_table();
    qxobj* centre = opponent_obj();
    start_rings(kFirstRings, centre);
    start_rings(kSecondRings, centre);
}

f32 pfx_fatman_belly_slam_proc() {
    pfx* e = apfx;
    f32& delay = user_float<2>(e);
    // Nothing below runs during the delay, so the 10 ticks before fading are not used up while the
    // second set waits.
    if (delay > 0.0f) {
        delay -= game_speed;
        return 1.0f;
    }
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    // Slot 1 is the time before fading here, not a birth window. From alpha 150 down to 15 in
    // steps of 5 is about 27 ticks at speed 1.
    const bool fading = !(user_float<1>(e) > 0.0f);
    const s32 fade = zol_step(5.0f);
    const f32 final_size = user_float<4>(e);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            w.advance(i, game_speed);
            f32* v = w.velocity(i);
            v[0] *= 0.99f, v[1] *= 0.99f, v[2] *= 0.99f;
            w.size_of(i) = zol_grow_to(w.size0_of(i), 0.05f, final_size);
            w.age_of(i) += game_speed;
            w.colour_forward(i);
        });
    qxobj* centre = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // Makes one ring per tick until the wanted number is reached. A tick without room makes none
    // and leaves the count alone, so that ring is only put off.
    if (centre && user_int<0>(e) < user_int<1>(e) &&
        zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            // Each puff takes a random direction, so a ring is scattered, not evenly spaced. v is
            // both the offset from the centre and the velocity, which makes the puff fly straight
            // outward. The index 256 further on is wrapped to stay inside the table.
            const s32 k = randu0(SOUL_SINE_STEPS);
            const RwV3d v = {0.2f * soul_sine[(k + 256) % SOUL_SINE_STEPS], 0.0f,
                             0.2f * soul_sine[k]};
            w.set_at(i, {centre->pos.x + v.x, 0.0f, centre->pos.z + v.z});
            w.set_velocity(i, v);
            w.age_of(i) = 0.0f;
            w.size_of(i) = user_float<3>(e);
            w.set_colour(i, 255, 255, 255, 150);
        }
        ++user_int<0>(e);
    }
    zol_count_down(user_float<1>(e));
    return zol_life_left(e) ? 1.0f : -1.0f;
}

// ---- the vomit stream ----

void make_fatman_barf() {
    qxobj* me = plyr_obj;
    pfx* e = zol_create(FATMAN_BARF_ID, pfx_fatman_barf_proc, kBarfRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(me), FATMAN_BARF_ART, &kFourBook);
    if (me) pfx_bind_emitter_to_obj_bone(e, me, kHeadBone);
    // 27 ticks of 10 births would be 270 drops, more than the 250 that fit, so the stream counts
    // on drops landing to make room.
    zol_set_rates(e, 10, 250);
    user_float<0>(e) = 100.0f;
    user_float<1>(e) = 27.0f;
    // Stays 0 until the splat has been started.
    user_float<2>(e) = 0.0f;
    set_user_obj(e, me);
    // The splat point: 1.5 ahead of the head as it is now, on the floor.
    const RwV3d head = zol_bone_pos(me, kHeadBone);
    const RwV3d& at = zol_bone_matrix(me, kHeadBone)->at;
    set_user_point(e, {head.x + 1.5f * at.x, 0.01f, head.z + 1.5f * at.z});
}

// Throws drops out of the head and lets them fall. Only position and size are handled: this
// routine does not fade a drop but removes it when it reaches the floor.
f32 pfx_fatman_barf_proc() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, PFXRM_POSITION | PFXRM_SIZE, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    qxobj* me = user_obj(e);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            if (w.at0(i)[1] > 0.0f) return false;
            // Many drops land but only the first may start the splat, hence the flag in slot 2.
            // The splat goes to the point stored when the stream began, not to where this drop
            // came down.
            if (!(user_float<2>(e) > 0.0f) && user_obj(e)) {
                const RwV3d p = user_point(e);
                const f32 point[3] = {p.x, p.y, p.z};
                start_pfx_fatman_barf_splat_proc(point, user_obj(e));
                user_float<2>(e) = 1.0f;
            }
            return true;
        },
        [&](s32 i) {
            // Gravity changes the speed before the move, so a drop already falls faster in the
            // tick it is moved.
            w.velocity(i)[1] -= 0.008f * game_speed;
            w.advance(i, game_speed);
            const f32 s = w.size0_of(i);
            // The size is tested before it grows, so it can end a little above 0.2. A drop born at
            // 0.1125 gets there in about 10 ticks at speed 1, a slow one of 0.05 in about 24.
            w.size_of(i) = s < 0.2f ? grown(s, 1.06f) : s;
            w.age_of(i) += game_speed;
        });
    const s32 births = inst->spawn.birth_rate;
    if (me && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const RwV3d head = zol_bone_pos(me, kHeadBone);
        const RwMatrix& m = *zol_bone_matrix(me, kHeadBone);
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            RwV3d p = head;
            p.x += sfrand(0.005f);
            p.y += sfrand(0.005f);
            p.z += sfrand(0.005f);
            w.set_at(i, p);
            w.age_of(i) = 0.0f;
            f32 size = 0.125f * (0.9f + frand(0.05f));
            // One drop in ten is small and slow, with a forward speed of 0.01 to 0.03 against 0.07
            // to 0.09, so it dribbles down close to the mouth.
            const bool slow = randu0(10) == 0;
            RwV3d local = {sfrand(0.02f), 0.01f, 0.0f};
            if (slow) {
                local.z = 0.01f + frand(0.02f);
                size = 0.05f;
            } else {
                local.z = 0.07f + frand(0.02f);
            }
            w.size_of(i) = size;
            // The velocity is built in the head's own axes and turned by its matrix, so the stream
            // swings with the head.
            w.set_velocity(i, zol_turned(m, local));
        }
    }
    zol_count_down(user_float<1>(e));
    return zol_life_left(e) ? 1.0f : -1.0f;
}

// ---- the splat, its steam and chunks ----

void start_pfx_fatman_barf_splat_proc(const f32 point[3], qxobj* fighter) {
    // The splat is made first and without it there are no steam and no chunks. If one of those two
    // cannot be made, the rest still run.
    pfx* splat = zol_create(FATMAN_BARF_SPLAT_ID, pfx_fatman_barf_splat_proc, kSplatRow);
    if (!splat) return;
    const s32 slot = zol_shared_slot(fighter);
    zol_texture(splat, slot, FATMAN_SPLAT_ART, nullptr);
    const RwV3d at = {point[0], point[1], point[2]};
    place_own(splat, at);
    qxobj* own = zol_emitter_obj(splat);
    // Steam and chunks are placed where the splat's object really is, or at the given point if it
    // has none.
    const RwV3d c = own ? own->pos : at;

    if (pfx* steam = zol_create(FATMAN_BARF_STEAM_ID, pfx_fatman_barf_steam_proc, kSteamRow)) {
        zol_texture(steam, 0, SMOKE_PUFF_ART, &kSteamBook);
        place_own(steam, c);
        zol_set_rates(steam, 2, 90);
        user_float<0>(steam) = 300.0f;
        user_float<1>(steam) = 120.0f;
    }

    // The splat sorts by its object's bias instead of the effects' own.
    splat->sort_bias = 0.0f;
    // Births run for 20 ticks, the hold for 80, and slot 3 turns to 1 when fading may begin. At 5
    // a tick the 55 places are full after 11 batches, before the birth window closes.
    user_float<0>(splat) = 300.0f;
    user_float<1>(splat) = 80.0f;
    user_float<2>(splat) = 20.0f;
    user_float<3>(splat) = 0.0f;
    zol_set_rates(splat, 5, 55);
    if (own) obj_set_z_offsets(own, -50.0f);

    if (pfx* chunks = zol_create(FATMAN_BARF_CHUNKS_ID, pfx_fatman_barf_chunks_proc, kChunksRow)) {
        zol_texture(chunks, slot, FATMAN_CHUNKS_ART, &kFourBook);
        place_own(chunks, c);
        chunks->instance.z_nudge = -0.05f;
        zol_set_rates(chunks, 2, 18);
        user_float<0>(chunks) = 300.0f;
        // The chunks keep their full alpha for 107 ticks; this slot does not limit their births.
        user_float<1>(chunks) = 107.0f;
        set_user_obj(chunks, fighter);
    }
}

f32 pfx_fatman_barf_splat_proc() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize | PFXRM_ROTATION, PFXPM_AGE);
    if (!w.ok) {
        // The effect has an object of its own, so leaving early must destroy it too, or it would
        // stay behind. The steam and the chunks do the same.
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    // The flag is read before the walk and set at the end of the routine, so fading begins one
    // tick after the hold runs out.
    const bool fading = user_float<3>(e) == 1.0f;
    const s32 fade = zol_step(2.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 1); },
        [&](s32 i) {
            const f32* p = w.at0(i);
            w.set_at(i, {p[0], p[1], p[2]});
            // Spreads quickly and then stops: from 0.07, growing by half each tick at speed 1, the
            // size is 0.53 after five ticks and is cut to 0.75 on the sixth.
            w.size_of(i) = std::min(grown(w.size0_of(i), 1.5f), 0.75f);
            w.rot_of(i) = w.rot0_of(i);
            w.colour_forward(i);
            w.age_of(i) += game_speed;
        });
    qxobj* own = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (own && user_float<2>(e) > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            w.set_at(i, disc_point(own->pos));
            w.size_of(i) = 0.07f;
            w.set_colour(i, 255, 255, 255, 255);
            // Each blot gets a random turn at birth and keeps it, so the repeated picture is less
            // obvious.
            w.rot_of(i) = frand(6.28f);
            w.age_of(i) = 0.0f;
        }
    }
    zol_count_down(user_float<2>(e));
    f32& hold = user_float<1>(e);
    zol_count_down(hold);
    if (!(hold > 0.0f)) user_float<3>(e) = 1.0f;
    return zol_end_own(e);
}

f32 pfx_fatman_barf_steam_proc() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) {
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const s32 fade = zol_step(5.0f);
    // Steam has no hold and each puff fades from birth. From 255 to 15 in steps of 5 is about 48
    // ticks at speed 1, so with 2 births a tick the 90 places fill up and the room test then sets
    // the pace.
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            w.size_of(i) = zol_grow_to(w.size0_of(i), 0.02f, 0.3f);
            w.advance(i, game_speed);
            w.colour_forward(i);
            w.age_of(i) += game_speed;
        });
    qxobj* own = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (own && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            w.set_at(i, disc_point(own->pos));
            w.set_velocity(i, {0.0f, 0.005f, 0.0f});
            w.set_colour(i, 215, 159, 103, 255);
            w.size_of(i) = 0.1f;
            w.age_of(i) = 0.0f;
        }
    }
    zol_count_down(user_float<1>(e));
    return zol_end_own(e);
}

// Tosses chunks up from the disc, bounces them off the floor and fades them once the hold is over.
f32 pfx_fatman_barf_chunks_proc() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge | PFXPM_INT7);
    if (!w.ok) {
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const bool fading = !(user_float<1>(e) > 0.0f);
    const s32 fade = zol_step(2.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 11); },
        [&](s32 i) {
            // The bounce changes the stored position in place, so it has to come before advance,
            // which moves the chunk on from there.
            f32* p0 = pfx_f32_at(w.pos0, w.rs, i);
            f32* v = w.velocity(i);
            // Only chunks over the arena bounce; outside it they go on falling below the floor. A
            // chunk landing at -0.1 leaves at 0.06 upward, and gravity then takes it to 0.051 in
            // the same tick at speed 1. Sideways speed drops to 0.3 of what it was.
            if (p0[1] < 0.0f && zol_inside_arena(p0)) {
                p0[1] = 0.01f;
                v[1] *= -0.6f;
                v[0] *= 0.3f;
                v[2] *= 0.3f;
            }
            v[1] -= 0.009f * game_speed;
            w.advance(i, game_speed);
            w.size_forward(i);
            w.colour_forward(i);
            w.age_of(i) += game_speed;
        });
    qxobj* own = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // Births have no time window here, only the room test: 2 a tick until the 18 places are taken,
    // and again when faded chunks leave room.
    if (own && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            w.set_at(i, disc_point(own->pos));
            RwV3d v;
            v.x = sfrand(0.01f) + sfrand(0.04f);
            v.y = 0.1f;
            v.z = frand(0.01f) + sfrand(0.04f);
            w.set_velocity(i, v);
            w.size_of(i) = 0.09f + sfrand(0.02f);
            w.set_colour(i, 255, 255, 255, 255);
            w.age_of(i) = 0.0f;
            // The routine asked for this integer property, so a new chunk clears it instead of
            // keeping what an earlier particle left in the place.
            w.i7_of(i) = 0;
        }
    }
    zol_count_down(user_float<1>(e));
    return zol_end_own(e);
}
