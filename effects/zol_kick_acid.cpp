/*
 * Runs one fighter's after-image and another's acid spit as particle effects, each split into a
 * start function and a tick function. The start creates the effect, picks its texture and stores
 * its timers, fighter and record in the effect's user slots; the tick function finds them again
 * through apfx. A tick moves and removes the old particles first, then gives births, then counts
 * the timers down, so a newborn is neither moved nor faded until the next tick. A result of 1
 * keeps the effect going and -1 ends it. The drip trail and the splash leave this work to shared
 * runners and supply only constants and lay_splat.
 */
#include "effects/zol_kick_acid.h"

#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "effects/zol_bolts.h" // ULVENT_GLOW_ART
#include "effects/zol_smoke.h" // SMOKE_PUFF_ART
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/utils.h"
#include "rig/plyr.h"

#include <algorithm>

// Segment s runs from the start table's bone to the end table's bone at the same row and column,
// so both tables must be edited together. Row 0 gives the chains 17-21-25 and 17-2-5-8, row 1
// gives 15-20-24 and 15-1-4-7, and both end with 16-13.
const s32 start_bone_shadow_id[2][6] = {{17, 21, 17, 2, 5, 16}, {15, 20, 15, 1, 4, 16}};
const s32 end_bone_shadow_id[2][6] = {{21, 25, 2, 5, 8, 13}, {20, 24, 1, 4, 7, 13}};

namespace {

constexpr s32 kTrailRow = 22;
constexpr s32 kSplashRow = 23;
constexpr s32 kSteamRow = 24;
constexpr s32 kImpactSteamRow = 25;
constexpr s32 kKickRow = 28;

constexpr zol_flipbook kTrailBook = {64, 16, 16, 16, 2.0f};
constexpr zol_flipbook kSplashBook = {64, 16, 16, 16, 4.0f};
constexpr zol_flipbook kSteamBook = {64, 16, 16, 16, 4.0f};
constexpr zol_flipbook kImpactSteamBook = {64, 16, 16, 16, 3.0f};
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u32 kVelAge = PFXPM_VELOCITY | PFXPM_AGE;

// Must equal the column count of the two bone tables, because the births index them by j modulo
// this number.
constexpr s32 kKickSegments = 6;

constexpr u8 kAcidGrey[4] = {150, 150, 150, 255};
constexpr u8 kSteamGreen[4] = {137, 181, 73, 255};
constexpr u8 kWhite[4] = {255, 255, 255, 255};

// A drop on the floor: it rests at 0.01 and lays an acid splat there (the splat decides whether
// the point is on the arena's floor).
void lay_splat(pfx* e, const zol_particles& w, s32 i) {
    f32* p = pfx_f32_at(w.pos0, w.rs, i);
    p[1] = 0.01f;
    const RwV3d at = {p[0], p[1], p[2]};
    const s32 darkness = 75 + randu0(100);
    // Reads the record from the effect, so a start function whose drops land here has to store it
    // with set_user_rec.
    spawn_bld_splat(ZOGMAR_ACID_SPLAT_ART, user_rec(e), &at, w.colour0(i), darkness, 0.1f, 0.5f,
                    0.1f);
}

// A steam puff: fades by 2 a tick, whitening by its steps; removal at or below 12.
template <class Keep>
void steam_walk(const zol_particles& w, s32 red, s32 green, s32 blue, Keep move) {
    // The steps are worked out once for the whole walk, so all puffs change alike in a tick. The
    // removal test does the fading itself, as a side effect. At game_speed 1 an alpha of 255 is
    // down to 11 after 122 walks, and that walk removes the puff.
    const s32 fade = zol_step(2.0f);
    const s32 r = zol_step(f32(red)), g = zol_step(f32(green)), b = zol_step(f32(blue));
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 12); },
        [&](s32 i) {
            zol_brighten(w.colour0(i), r, g, b);
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            move(i);
        });
}

} // namespace

// A channel stops once it reaches 250. From the steam's green at game_speed 1, red goes from 137
// by 3 to 251, green from 181 by 2 to 251 and blue from 73 by 4 to 253. The floors catch a wrap
// such as 249 + 10 = 3, but they also send any channel that is still dark straight to 255, so a
// starting colour must lie above 100, 100 and 50.
void zol_brighten(u8* c, s32 red, s32 green, s32 blue) {
    const s32 step[3] = {red, green, blue};
    const s32 floor[3] = {100, 100, 50};
    for (s32 ch = 0; ch < 3; ++ch) {
        if (c[ch] >= 250) continue;
        c[ch] = zol_byte_add(c[ch], step[ch]);
        if (c[ch] < floor[ch]) c[ch] = 255;
    }
}

// ---- shadow kick ----

void start_ulvent_shadowkick() {
    // Works on plyr_obj, so it has to be called while the kicking fighter is the current one.
    pfx* e = zol_create(ULVENT_SHADOWKICK_ID, pfx_ulvent_shadowkick, kKickRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(plyr_obj), ULVENT_GLOW_ART, nullptr);
    user_float<0>(e) = 100.0f; // life
    user_float<1>(e) = 25.0f;  // emission
    user_float<2>(e) = 0.0f;   // hold
    // The facing row is the one he had at the start, whichever way he turns later.
    user_int<0>(e) = plyr_obj && am_i_flipped() ? 1 : 0;
    set_user_obj(e, plyr_obj);
}

f32 pfx_ulvent_shadowkick() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    // The start sets the hold to 0, so the after-image begins to fade on its first walk.
    const bool fading = !(user_float<2>(e) > 0.0f);
    const s32 fade = zol_step(13.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 23); },
        [&](s32 i) {
            // Darkens by 13 a tick, never below black.
            u8* c = w.colour0(i);
            // This 13 is not scaled by game_speed while the alpha step is, so colour and alpha
            // keep pace only at game_speed 1. There a particle goes on its 18th walk, with alpha
            // at 255 - 234 = 21.
            for (s32 ch = 0; ch < 3; ++ch)
                c[ch] = static_cast<u8>(std::max(c[ch] - 13, 0));
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.size_forward(i);
            w.advance(i, 0.0f);
        });
    // A fighter whose object has gone gives no more births.
    qxobj* body = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (body && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 row = user_int<0>(e) & 1;
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            // Deals the births out over the segments in turn; a seventh birth in one tick starts
            // again at segment 0.
            const s32 s = j % kKickSegments;
            const RwV3d a = zol_bone_pos(body, start_bone_shadow_id[row][s]);
            const RwV3d b = zol_bone_pos(body, end_bone_shadow_id[row][s]);
            const f32 t = frand(1.0f);
            const RwV3d at = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
            // Born with no velocity, the particle stays where the leg was at that moment, and the
            // moving leg leaves it behind as the after-image.
            w.born(first + j, at, {0.0f, 0.0f, 0.0f}, kWhite, 0.6f);
        }
    }
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));
    return zol_life_unless_empty(e, user_float<0>(e)) ? 1.0f : -1.0f;
}

// ---- acid trail ----

void start_zogmar_acid_spit_trail(qxobj* spit, qxobj* owner, qxpdata_plyr* record) {
    pfx* e = zol_create(ZOGMAR_ACID_TRAIL_ID, pfx_zogmar_acid_spit_trail, kTrailRow);
    if (!e) return;
    // The art comes from the owner's slot, not from the spit's.
    zol_texture(e, zol_shared_slot(owner), ZOGMAR_ACID_DROP_ART, &kTrailBook);
    // Following the spit without owning it: the spit outlives its trail.
    if (spit) zol_bind_to_obj(e, spit);
    user_float<0>(e) = 300.0f; // life
    user_float<2>(e) = 5.0f;   // delay
    set_user_rec(e, record);
    set_user_obj(e, owner);
}

f32 pfx_zogmar_acid_spit_trail() {
    // Births at the spit it follows (not owns).
    constexpr zol_drip_trail kAcid = {0.0f, 2, 0.2f, {150, 150, 150, 255}, 0.1f, lay_splat};
    return zol_run_drip_trail(kAcid, zol_emitter_obj(apfx));
}

// ---- the spit's steam ----

void start_zogmar_acid_spit_steam(qxobj* spit, qxobj* owner) {
    pfx* e = zol_create(ZOGMAR_ACID_STEAM_ID, pfx_zogmar_acid_spit_steam, kSteamRow);
    if (!e) return;
    zol_texture(e, 0, SMOKE_PUFF_ART, &kSteamBook);
    if (spit) zol_bind_to_obj(e, spit);
    user_float<0>(e) = 300.0f; // life
    set_user_obj(e, owner);
}

f32 pfx_zogmar_acid_spit_steam() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    // Taken before the walk, which can lower live_count; the room test below needs the count from
    // the start of the tick.
    const s32 n0 = inst->live_count;
    steam_walk(w, 3, 2, 4, [&](s32 i) { w.advance(i, 1.0f); });
    qxobj* spit = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // Without a spit to follow there are no births, but the puffs already in the air go on rising
    // and fading.
    if (spit && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            RwV3d at = spit->pos;
            at.x += sfrand(0.1f);
            at.y += sfrand(0.1f);
            at.z += sfrand(0.1f);
            w.born(first + j, at, {0.0f, 0.004f, 0.0f}, kSteamGreen, 0.5f);
        }
    }
    return zol_life_while_live(e, user_float<0>(e)) ? 1.0f : -1.0f;
}

// ---- acid splash ----

void start_zogmar_acid_spit_explode(qxobj* spit, qxobj* owner, qxobj* struck,
                                    qxpdata_plyr* record) {
    pfx* e = zol_create(ZOGMAR_ACID_SPLASH_ID, pfx_zogmar_acid_spit_explode, kSplashRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(owner), ZOGMAR_ACID_DROP_ART, &kSplashBook);
    // Gives the effect an object of its own at the strike point, so the splash does not depend on
    // the spit staying alive.
    zol_place_own_obj(e, zol_strike_point(struck, spit));
    user_float<0>(e) = 300.0f; // life
    set_user_rec(e, record);
    set_user_obj(e, owner);
}

f32 pfx_zogmar_acid_spit_explode() {
    constexpr zol_splash kAcid = {ZOL_ROOM_START_PLUS1, {150, 150, 150, 255}, lay_splat};
    return zol_run_splash(kAcid);
}

// ---- impact steam ----

void start_zogmar_acid_explode_steam(qxobj* spit, qxobj* owner, qxobj* struck) {
    pfx* e = zol_create(ZOGMAR_ACID_STEAM_ID, pfx_zogmar_acid_explode_steam, kImpactSteamRow);
    if (!e) return;
    zol_texture(e, 0, SMOKE_PUFF_ART, &kImpactSteamBook);
    zol_place_own_obj(e, zol_strike_point(struck, spit));
    user_float<0>(e) = 100.0f; // life
    user_float<1>(e) = 3.0f;   // emission
    set_user_obj(e, owner);
}

f32 pfx_zogmar_acid_explode_steam() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    // Even this early exit goes through zol_result_own, because the effect has its own placed
    // object; a bare -1 would bypass that step.
    if (!w.ok) return zol_result_own(e, false);
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    // It hangs where it was born.
    steam_walk(w, 2, 1, 3, [&](s32 i) { w.advance(i, 0.0f); });
    qxobj* own = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (own && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            RwV3d at = own->pos;
            // The scatter is four times that of the flying spit's steam, which makes a broad cloud
            // instead of a narrow plume.
            at.x += sfrand(0.4f);
            at.y += sfrand(0.4f);
            at.z += sfrand(0.4f);
            w.born(first + j, at, {0.0f, 0.0f, 0.0f}, kSteamGreen, 0.5f);
        }
    }
    // Counted after the births, so the first tick still sees the full emission time.
    zol_count_down(user_float<1>(e));
    return zol_result_own(e, zol_life_while_live(e, user_float<0>(e)));
}
