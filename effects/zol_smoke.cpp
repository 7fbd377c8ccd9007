/*
 * Drives the smoke, dust and spit that come off fighters' bones. A start function creates the
 * effect, binds it to a fighter and fills its user slots; the tick function then walks the old
 * particles, gives births at bone positions and decides whether to go on (1) or end (-1). The bone
 * trail also keeps live state in gSmokeTable, which its start and its tick both write. The
 * acid-bath smoke differs from the rest: it is held by a handle per player, gives births only when
 * its status is set from outside, and keeps running while it has no particles.
 */
#include "effects/zol_smoke.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zyp_mist.h" // player_is_dead_or_hidden
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"

#include <algorithm>

namespace {

constexpr zol_flipbook kSpiritBook = {64, 16, 16, 16, 1.0f};
constexpr zol_flipbook kNoBook = {0, 0, 0, 0, 0.0f};

constexpr u32 kTrailId = 0xA02B;
constexpr u32 kBodyId = 0xA02C;
constexpr u32 kSpitId = 0xA02D;
constexpr u32 kDustId = 0xA044;
constexpr u32 kAcidId = 0xA047;
constexpr u32 kAcidSplatArt = 0x80E30016;

constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u32 kVelAge = PFXPM_VELOCITY | PFXPM_AGE;

// A new particle at slot i.
void born(const zol_particles& w, s32 i, const RwV3d& at, const RwV3d& v, const u8 (&c)[4],
          f32 size) {
    // Writes size, age and velocity without testing for them, so the effect's row must carry all
    // three.
    w.set_at(i, at);
    f32* vel = w.velocity(i);
    vel[0] = v.x, vel[1] = v.y, vel[2] = v.z;
    w.set_colour(i, c[0], c[1], c[2], c[3]);
    w.size_of(i) = size;
    w.age_of(i) = 0.0f;
}

// Size below `cap` grows by `rate` x game_speed, at most to cap.
f32 grow_to(f32 size, f32 rate, f32 cap) {
    // A size already above the cap is returned unchanged, not cut down. At game_speed 1, 0.2 with
    // rate 0.05 and cap 0.5 takes about six ticks.
    if (size < cap) size = std::min(size + rate * game_speed, cap);
    return size;
}

// Common end: no particle left ends; otherwise the life runs down and ends at 0 (set to 0 when
// `zero` asks it).
f32 end_by_life(pfx* e, bool zero) {
    // Tested before the life, so an effect whose births all fail on its first tick ends at once,
    // however much life it has left.
    if (e->instance.live_count == 0) return -1.0f;
    f32& life = user_float<0>(e);
    // The life is tested before it is lowered: at game_speed 1 a life of 100 gives 100 ticks that
    // go on, and the next one ends. The subtraction can leave it a little below 0, which is what
    // the reset for `zero` tidies up.
    if (life > 0.0f) {
        life -= game_speed;
        return 1.0f;
    }
    if (zero) life = 0.0f;
    return -1.0f;
}

RwV3d lerp(const RwV3d& a, const RwV3d& b, f32 t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

} // namespace

// ---- tables ----

smoke_kind gSmokeTable[SMOKE_KINDS] = {
    {nullptr, {255, 255, 255, 255}, {255, 255, 255, 0}, {0, 0, 0, 5}, 0.4f, 0.4f, 0.0f, {0, 0, 0},
     10, 150.0f, 35.0f, 0.005f, 0x80820015, 1, 1, kSpiritBook},
    {nullptr, {255, 255, 255, 255}, {255, 255, 255, 0}, {0, 0, 0, 5}, 0.4f, 0.4f, 0.0f, {0, 0, 0},
     11, 150.0f, 35.0f, 0.005f, 0x80820015, 1, 1, kSpiritBook},
    {nullptr, {255, 255, 255, 255}, {0, 0, 0, 0}, {13, 13, 13, 13}, 0.6f, 0.6f, 0.0f, {0, 0, 0},
     0, 150.0f, 26.0f, 0.0f, 0x80C00015, 1, 0, kNoBook},
    {nullptr, {255, 255, 255, 255}, {255, 255, 255, 0}, {0, 0, 0, 3}, 0.6f, 0.6f, 0.0f, {0, 0, 0},
     0, 350.0f, 25.0f, 0.0f, SMOKE_PUFF_ART, 0, 1, {64, 16, 16, 16, 6.0f}},
    {nullptr, {255, 255, 255, 255}, {255, 255, 255, 0}, {0, 0, 0, 5}, 0.6f, 0.6f, 0.0f, {0, 0, 0},
     36, 350.0f, 40.0f, 0.0f, SMOKE_PUFF_ART, 0, 1, {64, 16, 16, 16, 4.0f}},
};

// Two sets of twelve segments lie end to end, read at set * SKELETON_SEGMENTS + s in both tables.
// Segments 0 and 6 cover different bones in the two sets, 24-20 and 17-21 against 15-20 and 21-25;
// segments 1 to 3 are only reversed and the others are the same. A pair listed twice, such as 7-4
// at segments 1 and 2, gets twice the puffs.
const s32 skeleton_start_bone_id[2 * SKELETON_SEGMENTS] = {24, 7, 7, 4, 10, 15, 17, 8, 8, 5, 11, 17,
                                                           15, 4, 4, 1, 10, 15, 21, 8, 8, 5, 11, 17};
const s32 skeleton_end_bone_id[2 * SKELETON_SEGMENTS] = {20, 4, 4, 1, 7, 1, 21, 5, 5, 2, 8, 2,
                                                         20, 7, 7, 4, 7, 1, 25, 5, 5, 2, 8, 2};
// Indexed by segment alone, so one radius serves that segment in both sets.
const f32 skeleton_radius_table[SKELETON_SEGMENTS] = {0.12f, 0.12f, 0.14f, 0.14f, 0.14f, 0.14f,
                                                      0.12f, 0.14f, 0.14f, 0.14f, 0.14f, 0.14f};

// Row 0 follows the chain 1-4-7 and row 1 the chain 2-5-8; the column picks the upper or the lower
// link.
const s32 acid_smoke_start_bone_id[2][3] = {{1, 4, 1}, {2, 5, 2}};
const s32 acid_smoke_end_bone_id[2][3] = {{4, 7, 4}, {5, 8, 5}};

// Moves each channel one step from the kind's start colour towards its end colour and stops
// exactly there. The direction comes from start and end, not from the present value, so a channel
// whose start equals its end is left alone whatever its step. With start 255, end 0 and step 13, a
// value of 8 becomes 0 and not -5, which would wrap as a byte. The step is per call and does not
// scale with game_speed.
void adjust_colors(u8* colour, s32 kind) {
    if (!colour || kind < 0 || kind >= SMOKE_KINDS) return;
    const smoke_kind& k = gSmokeTable[kind];
    for (s32 c = 0; c < 4; ++c) {
        const s32 s = k.start_colour[c], e = k.end_colour[c], d = k.colour_step[c];
        const s32 v = colour[c];
        if (s < e)
            colour[c] = static_cast<u8>(v < e ? std::min(v + d, e) : e);
        else if (s > e)
            colour[c] = static_cast<u8>(v > e ? std::max(v - d, e) : e);
    }
}

// ---- bone smoke trail ----

void start_bone_smoke_trail(s32 kind) {
    if (kind < 0 || kind >= SMOKE_KINDS || !plyr_obj) return;
    smoke_kind& k = gSmokeTable[kind];
    // The row is shared by all trails of this kind. The tick function reads the bone from it again
    // at each birth, so a new start also changes where a running trail of the same kind gives its
    // births.
    k.obj = plyr_obj;
    // Kinds 2 and 3 choose the bone by the way the fighter faces now; the other kinds keep the one
    // in their row.
    if (kind == 2) k.bone = am_i_flipped() ? 26 : 27;
    if (kind == 3) k.bone = am_i_flipped() ? 10 : 11;
    pfx* e = zol_create(kTrailId, pfx_attach_smoke_to_bone_proc, IZK_ATTACH_SMOKE_TO_BONE);
    if (!e) return;
    // The row's own art and flipbook are read only in the second branch; without fighter art the
    // common puff and its book are used.
    if (!k.fighter_art)
        zol_texture(e, 0, SMOKE_PUFF_ART, &ZOL_PUFF_FLIPBOOK);
    else
        zol_texture(e, zol_shared_slot(k.obj), k.art, k.flipbook ? &k.fb : nullptr);
    // The births do not use this binding; they take their position from k.bone.
    pfx_bind_emitter_to_obj_bone(e, k.obj, 0);
    zol_set_rates(e, 1, 100);
    user_int<0>(e) = kind;
    user_float<0>(e) = k.life;
    user_float<1>(e) = k.emission;
    set_user_obj(e, k.obj);
}

f32 pfx_attach_smoke_to_bone_proc() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    const s32 kind = user_int<0>(e);
    if (!w.ok || kind < 0 || kind >= SMOKE_KINDS) return -1.0f;
    smoke_kind& k = gSmokeTable[kind];
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    // The cast drops the fraction, so below game_speed 1 the floor is just 10. At game_speed 1 a
    // step of 5 gives 15. The test reads alpha before adjust_colors lowers it, so 255 falls to 15
    // in 48 walks and the 49th removes the particle.
    const s32 floor = k.colour_step[3] * static_cast<s32>(game_speed) + 10;
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return w.colour0(i)[3] <= floor; },
        [&](s32 i) {
            adjust_colors(w.colour0(i), kind);
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            // Each puff swells towards 0.7 first, about 15 ticks from 0.4 at game_speed 1. The
            // row's size step comes on top, and a row with equal start and end sizes takes neither
            // branch.
            f32 s = grow_to(w.size0_of(i), 0.02f, 0.7f);
            if (k.start_size < k.end_size)
                s = std::min(s + k.size_step, k.end_size);
            else if (k.start_size > k.end_size)
                s = std::max(s - k.size_step, k.end_size);
            w.size_of(i) = s;
            w.advance(i, 1.0f);
        });
    qxobj* obj = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && obj && zol_room(inst, ZOL_ROOM_START, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const RwV3d p = zol_bone_pos(obj, k.bone);
            const RwV3d v = {0.0f, k.rise, 0.0f};
            born(w, first + j, p, v, k.start_colour, k.start_size);
            // Fills the gap a fast bone leaves between births. On an even count the newborn is
            // moved halfway back to the remembered point and an extra one is born at the bone:
            // remembered x 0 and bone x 2 give puffs at 1 and 2. On an odd count the point is only
            // remembered. With one birth a tick, the first count is 1, so the point is written
            // before it is read, even though it lives in the shared table.
            const s32 n = inst->live_count;
            if (n % 2 == 0 && n > 1) {
                w.set_at(first + j, lerp(k.prev_emission, p, 0.5f));
                const s32 extra = zol_births(inst, 1);
                // With no slot left for the extra puff, only the halfway one remains from this
                // birth.
                if (extra >= 0) born(w, extra, p, v, k.start_colour, k.start_size);
            } else {
                k.prev_emission = p;
            }
        }
    }
    zol_count_down(user_float<1>(e));
    return end_by_life(e, true);
}

// ---- whole-body smoke ----

void start_body_smoke(qxobj* fighter, f32 emission) {
    if (!fighter) return;
    pfx* e = zol_create(kBodyId, pfx_react_attach_smoke_to_bones_proc,
                        IZK_REACT_ATTACH_SMOKE_TO_BONES);
    if (!e) return;
    const zol_flipbook fb = {64, 16, 16, 16, 4.0f};
    zol_texture(e, 0, SMOKE_PUFF_ART, &fb);
    pfx_bind_emitter_to_obj_bone(e, fighter, 0);
    zol_set_rates(e, 12, 360);
    user_float<0>(e) = 100.0f;
    user_float<1>(e) = emission;
    set_user_obj(e, fighter);
}

// Births go along the twelve segments with a random offset round each. At game_speed 1 a puff born
// at alpha 100 loses 5 a walk and goes on its 17th, at 15.
f32 pfx_react_attach_smoke_to_bones_proc() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const s32 fade = zol_step(5.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.size_of(i) = grow_to(w.size0_of(i), 0.05f, 0.5f);
            w.advance(i, game_speed);
        });
    qxobj* obj = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && obj && zol_room(inst, ZOL_ROOM_START, n0, births)) {
        const s32 first = zol_births(inst, births);
        const s32 set = user_int<0>(e) & 1;
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 s = j % SKELETON_SEGMENTS;
            const RwV3d a = zol_bone_pos(obj, skeleton_start_bone_id[set * SKELETON_SEGMENTS + s]);
            const RwV3d b = zol_bone_pos(obj, skeleton_end_bone_id[set * SKELETON_SEGMENTS + s]);
            const f32 t = frand(1.0f);
            RwV3d p = lerp(a, b, t);
            const f32 r = skeleton_radius_table[s];
            // The radius applies to each axis separately, so the puffs fill a box round the point,
            // not a ball.
            p.x += sfrand(r);
            p.y += sfrand(r);
            p.z += sfrand(r);
            born(w, first + j, p, {0.0f, 0.005f, 0.0f}, {255, 255, 255, 100}, 0.2f);
        }
        // The other set is used next time. The switch sits inside the room test, so a tick that
        // gives no births does not use up a set.
        user_int<0>(e) = set ^ 1;
    }
    zol_count_down(user_float<1>(e));
    return end_by_life(e, false);
}

// ---- acid-bath smoke ----

namespace {

// Only the id 0x1001 selects the first player's handle; all other ids share the second.
qxitem& acid_item_of(const qxobj* fighter) {
    return fighter->oid == 0x1001 ? p1_acid_smoke_item : p2_acid_smoke_item;
}

} // namespace

void start_buddah_acid_smoke(qxobj* fighter) {
    if (!fighter) return;
    qxitem& item = acid_item_of(fighter);
    // One smoke per player: while the handle still names a running effect, a second start does
    // nothing.
    if (zol_handle(item)) return;
    pfx* e = zol_create(kAcidId, pfx_buddah_acid_smoke, IZK_BUDDAH_ACID_SMOKE);
    if (!e) return;
    const zol_flipbook fb = {64, 16, 16, 16, 7.0f};
    zol_texture(e, 0, SMOKE_PUFF_ART, &fb);
    pfx_bind_emitter_to_obj_bone(e, fighter, 0);
    // Not a lifetime here but a hold: the puffs keep their full alpha until it has run out.
    user_float<0>(e) = 30.0f;
    // Nothing is born until update_buddah_acid_smoke_status sets ACID_SMOKE_BIRTHS.
    user_int<0>(e) = ACID_SMOKE_IDLE;
    user_int<1>(e) = 0;
    user_int<2>(e) = 0;
    user_int<3>(e) = 0;
    set_user_obj(e, fighter);
    qxitem_set(&item, &e->header);
}

void update_buddah_acid_smoke_status(qxobj* fighter, s32 status) {
    if (!fighter) return;
    if (pfx* e = zol_handle(acid_item_of(fighter))) user_int<0>(e) = status;
}

// Gives -1 for a null fighter and for one with no running smoke.
s32 buddah_acid_smoke_status(const qxobj* fighter) {
    pfx* e = fighter ? zol_handle(acid_item_of(fighter)) : nullptr;
    return e ? user_int<0>(e) : -1;
}

f32 pfx_buddah_acid_smoke() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    qxobj* obj = user_obj(e);
    if (!w.ok) {
        // The fighter may be gone, so both handles are searched and the one that names this effect
        // is cleared.
        for (qxitem* h : {&p1_acid_smoke_item, &p2_acid_smoke_item})
            if (zol_handle(*h) == e) qxitem_clear(h);
        return -1.0f;
    }
    s32& status = user_int<0>(e);
    // Written back to the effect on each tick, so it overrides a status set from outside. It also
    // guarantees a fighter whenever the status is ACID_SMOKE_BIRTHS, which is why the births below
    // use obj without testing it.
    if (!obj || player_is_dead_or_hidden(obj) || f_round_over) status = ACID_SMOKE_STOP;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const bool fading = !(user_float<0>(e) > 0.0f);
    const s32 fade = zol_step(2.0f);
    const s32 redden = zol_step(3.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 2); },
        [&](s32 i) {
            u8* c = w.colour0(i);
            // Green is already 255 at birth, so raising only red and blue turns the puff from
            // green to white. At game_speed 1 they climb from 100 by 3 and stop at 253 after 51
            // walks; the limit of 255 keeps a larger step from wrapping the byte.
            for (s32 ch : {0, 2})
                if (c[ch] < 253) c[ch] = static_cast<u8>(std::min(c[ch] + redden, 255));
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.size_of(i) = grow_to(w.size0_of(i), 0.01f, 0.4f);
            w.advance(i, 1.0f);
        });
    const s32 births = inst->spawn.birth_rate;
    if (status == ACID_SMOKE_BIRTHS && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        const s32 row = user_int<1>(e) & 1, col = user_int<2>(e) & 1;
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const RwV3d a = zol_bone_pos(obj, acid_smoke_start_bone_id[row][col]);
            const RwV3d b = zol_bone_pos(obj, acid_smoke_end_bone_id[row][col]);
            const f32 t = frand(1.0f);
            born(w, first + j, lerp(a, b, t), {0.0f, 0.01f, 0.0f}, {100, 255, 100, 255}, 0.3f);
        }
        user_int<1>(e) = row ^ 1;
        // The row flips at each round of births and the column at every second one, so the links
        // come in the order 1-4, 2-5, 4-7, 5-8 and then start over.
        if (++user_int<3>(e) >= 2) {
            user_int<3>(e) = 0;
            user_int<2>(e) = col ^ 1;
        }
    }
    zol_count_down(user_float<0>(e));
    // The player's handle, found by the object while it lives, else by what it names.
    qxitem* handle = nullptr;
    if (obj)
        handle = &acid_item_of(obj);
    else
        for (qxitem* h : {&p1_acid_smoke_item, &p2_acid_smoke_item})
            if (zol_handle(*h) == e) handle = h;
    // A stopped smoke waits for its last puff to fade before it ends. The handle is cleared only
    // if it still names this effect, so a newer one is not lost.
    if (inst->live_count == 0 && status == ACID_SMOKE_STOP) {
        if (handle && zol_handle(*handle) == e) qxitem_clear(handle);
            return -1.0f;
    }
    // With no handle left nothing outside can reach this effect, so it stops itself.
    if (!handle || !zol_handle(*handle)) status = ACID_SMOKE_STOP;
    return 1.0f;
}

// ---- spit ----

void start_spit(qxobj* obj, u32 art, u32 splat_art, qxpdata_plyr* record) {
    if (!obj) return;
    pfx* e = zol_create(kSpitId, pfx_spit, IZK_SPIT);
    if (!e) return;
    const zol_flipbook fb = {64, 16, 16, 16, 4.0f};
    // The art section comes from the record, not from the object.
    zol_texture(e, get_shared_art_section_for_plyr_pdata(record), art, &fb);
    pfx_bind_emitter_to_obj_bone(e, obj, 16);
    user_float<0>(e) = 100.0f;
    user_float<1>(e) = 2.0f;
    user_int<0>(e) = static_cast<s32>(splat_art);
    set_user_rec(e, record);
    set_user_obj(e, obj);
}

f32 pfx_spit() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const u32 splat_art = static_cast<u32>(user_int<0>(e));
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            f32* p = pfx_f32_at(w.pos0, w.rs, i);
            // Landing is the only thing that removes a drop during the walk. Its height is put
            // back to 0.01 first, because the splat is laid at the drop's own position, and the
            // splat takes the drop's colour too.
            if (!(p[1] < 0.0f)) return false;
            p[1] = 0.01f;
            const RwV3d at = {p[0], p[1], p[2]};
            const s32 darkness = 75 + randu0(100);
            spawn_bld_splat(splat_art, user_rec(e), &at, w.colour0(i), darkness, 0.1f, 0.5f, 0.1f);
            return true;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            // Gravity is added before the move, so the new speed counts in the same tick.
            w.velocity(i)[1] -= 0.005f * game_speed;
            w.advance(i, game_speed);
        });
    qxobj* obj = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && obj && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        const RwV3d p = zol_bone_pos(obj, 16);
        const RwMatrix* m = zol_bone_matrix(obj, 16);
        const u8 grey[4] = {150, 150, 150, 255}, white[4] = {255, 255, 255, 255};
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            RwV3d at = p;
            at.x += sfrand(0.02f);
            at.y += sfrand(0.02f);
            at.z += sfrand(0.02f);
            RwV3d v;
            // The velocity is built in the bone's own axes, mostly along its y, and then turned by
            // the bone's matrix, so the spray goes where the bone points.
            v.x = sfrand(0.04f);
            v.y = frand(0.14f);
            v.z = frand(0.02f);
            RwV3d turned;
            v3_x_mat(&turned, &v, m);
            const f32 grow = frand(0.07f);
            // Only the acid splat art gives grey drops; any other gives white. The size lies
            // between 0.07 and 0.14.
            born(w, first + j, at, turned, splat_art == kAcidSplatArt ? grey : white, 0.07f + grow);
        }
    }
    zol_count_down(user_float<1>(e));
    return end_by_life(e, false);
}

// ---- get-up dust ----

void start_getup_fist_smoke() {
    if (!plyr_obj) return;
    pfx* e = zol_create(kDustId, pfx_getup_fist_smoke, IZK_GETUP_FIST_SMOKE);
    if (!e) return;
    zol_texture(e, 0, SMOKE_PUFF_ART, &ZOL_PUFF_FLIPBOOK);
    // The bone is chosen once here and stored, so the dust stays with that hand if the fighter
    // turns afterwards.
    const s32 bone = am_i_flipped() ? 36 : 37;
    user_int<0>(e) = bone;
    pfx_bind_emitter_to_obj_bone(e, plyr_obj, bone);
    user_float<0>(e) = 100.0f;
    // A hold of 0 makes the dust fade from its first walk; at game_speed 1 alpha 150 reaches the
    // floor of 15 in 27 walks.
    user_float<1>(e) = 0.0f;
    user_float<2>(e) = 3.0f;
    set_user_obj(e, plyr_obj);
}

f32 pfx_getup_fist_smoke() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const bool fading = !(user_float<1>(e) > 0.0f);
    const s32 fade = zol_step(5.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.size_forward(i);
            f32* v = w.velocity(i);
            // Drag works only on the horizontal speed and is per walk, not scaled by game_speed:
            // 0.03 is down to about half after four walks, while the slow rise goes on unchanged.
            v[0] *= 0.85f;
            v[2] *= 0.85f;
            w.advance(i, game_speed);
        });
    qxobj* obj = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<2>(e) > 0.0f && obj && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = zol_births(inst, births);
        const RwV3d p = zol_bone_pos(obj, user_int<0>(e));
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            RwV3d at;
            at.x = p.x + sfrand(0.05f);
            at.z = p.z + sfrand(0.05f);
            // Placed at floor height whatever the height of the hand; only x and z follow the
            // bone.
            at.y = 0.01f;
            // Each puff drifts straight away from the hand at 0.03, however near to it it was
            // born, so the dust spreads as a ring.
            const RwV3d out = zol_unit({at.x - p.x, 0.0f, at.z - p.z});
            RwV3d v = {out.x * 0.03f, 0.0f, out.z * 0.03f};
            v.y = frand(0.005f);
            born(w, first + j, at, v, {200, 200, 200, 150}, 0.3f);
        }
    }
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));
    f32& life = user_float<0>(e);
    if (!(life > 0.0f)) return -1.0f;
    life -= game_speed;
    return inst->live_count > 0 ? 1.0f : -1.0f;
}
