/*
 * Draws a red glow at one fighter's eye and the two halves of his laser, the sear and the smoke,
 * on the fighter it strikes. The glow runs until its fighter's object is gone and leaves a short
 * trail. The laser is started in the struck fighter's context: the shooter is looked up once for
 * the height and the sear's texture slot, and from then on the halves follow only the struck body.
 * Both halves run the same tick, told apart by a laser_kind, and walk their survivors before
 * making births.
 */
#include "effects/zol_eye.h"

#include "effects/zol.h"
#include "effects/zol_smoke.h" // SMOKE_PUFF_ART
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"

#include <algorithm>

namespace {

constexpr s32 kSearRow = 11;
constexpr s32 kSmokeRow = 12;
constexpr s32 kGlowRow = 13;
constexpr u32 kGlowArt = 0x80E80013;
constexpr u32 kSearArt = 0x80E80012;
constexpr s32 kEyeBone = 16;
// Births of the laser sit at this bone of the struck fighter, while kEyeBone is read on the
// fighter whose eye it is.
constexpr s32 kAimBone = 9;

constexpr zol_flipbook kSearBook = {64, 16, 16, 16, 2.0f};
constexpr zol_flipbook kSmokeBook = {64, 16, 16, 16, 7.0f};

RwV3d along(const RwV3d& p, const RwV3d& axis, f32 k) {
    return {p.x + axis.x * k, p.y + axis.y * k, p.z + axis.z * k};
}

// A local vector turned by the matrix's axes (no translation).
RwV3d turned(const RwMatrix& m, const RwV3d& v) {
    // Each part of v weighs one axis of the matrix: a local (0, 0, 0.03) becomes 0.03 times the at
    // axis, which points ahead of the bone.
    return {m.right.x * v.x + m.up.x * v.y + m.at.x * v.z,
            m.right.y * v.x + m.up.y * v.y + m.at.y * v.z,
            m.right.z * v.x + m.up.z * v.y + m.at.z * v.z};
}

// ---- the laser's two halves ----

struct laser_kind {
    s32 fade, floor;    // alpha falls by trunc(fade x game_speed), removal at or below floor
    zol_room_form room; // against the live count at the tick's start
    f32 ahead;          // distance ahead of bone 9 along its third axis
    bool smoke;         // ages, whitens and swells
};
// At game speed 1 the sear goes from 255 to its limit in 24 ticks and the smoke in 122, so the
// smoke hangs on long after the burn.
constexpr laser_kind kSear = {10, 20, ZOL_ROOM_START_PLUS1, 0.15f, false};
constexpr laser_kind kSmoke = {2, 12, ZOL_ROOM_START, 0.25f, true};

// user_float: [0] life, [1] emission time, [2] hold before the fade, [3] the height of birth.
struct laser_timing {
    f32 life, emission, hold;
};

// Must run in the struck fighter's context, because both the emitter and the births use plyr_obj.
// The height is stored once and not followed later.
void start_laser_half(u32 id, f32 (*routine)(), s32 row, s32 slot, u32 art,
                      const zol_flipbook& fb, s32 births, s32 capacity, const laser_timing& t,
                      f32 height) {
    pfx* e = zol_create(id, routine, row);
    if (!e) return;
    zol_texture(e, slot, art, &fb);
    pfx_bind_emitter_to_obj_bone(e, plyr_obj, kAimBone);
    zol_set_rates(e, births, capacity);
    set_user_obj(e, plyr_obj);
    user_float<0>(e) = t.life;
    user_float<1>(e) = t.emission;
    user_float<2>(e) = t.hold;
    user_float<3>(e) = height;
}

f32 run_laser_half(const laser_kind& k) {
    pfx* e = apfx;
    // The sear does not ask for a size field, so size_of may be used only where k.smoke is set.
    const u32 render = PFXRM_POSITION | PFXRM_COLOR | (k.smoke ? PFXRM_SIZE : 0u);
    const zol_particles w(&e->instance, render, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const bool fading = user_float<2>(e) <= 0.0f;
    const s32 fade = zol_step(f32(k.fade));
    const s32 whiten = zol_step(3.0f);
    // The hold is tested before zol_fade, which lowers the alpha as it tests; the other way round,
    // particles would fade during the hold.
    zol_walk(
        w, ZOL_MOVED_UPDATED,
        [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, k.floor); },
        [&](s32 i) {
            w.colour_forward(i);
            w.advance(i, game_speed);
            if (!k.smoke) return;
            w.age_of(i) += game_speed;
            u8* c = w.colour(i);
            // Channels 1 and 2 are green and blue; red is full from birth. At 3 a tick they climb
            // from 100 and stop at 253 after 51 ticks, turning the red smoke white, and the min
            // keeps a larger step inside the byte.
            for (s32 ch = 1; ch <= 2; ++ch)
                if (c[ch] < 253) c[ch] = u8(std::min(c[ch] + whiten, 255));
            const f32 s = w.size0_of(i);
            // Swells from 0.2 to 0.3 in 10 ticks at game speed 1.
            w.size_of(i) = s < 0.3f ? std::min(s + 0.01f * game_speed, 0.3f) : s;
        });

    qxobj* struck = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && struck && zol_room(inst, k.room, n0, births)) {
        const s32 first = zol_births(inst, births);
        const RwMatrix& m = *zol_bone_matrix(struck, kAimBone);
        const RwV3d ahead = along(zol_bone_pos(struck, kAimBone), m.at, k.ahead);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            // x and z follow the struck body, but the height stays the one fixed at the shot, so
            // the burn does not rise or sink with the body.
            w.set_at(i, {ahead.x, user_float<3>(e), ahead.z});
            RwV3d local;
            if (k.smoke) {
                local.x = sfrand(0.007f);
                // Smoke gets only positive up and forward parts, so it lifts and drifts off the
                // body; the sear below scatters up and down.
                local.y = 0.007f + frand(0.01f);
                local.z = 0.005f + frand(0.01f);
            } else {
                local.x = sfrand(0.02f);
                local.y = sfrand(0.025f);
                // Between 0.02 and 0.04, so a spark leaves the body and does not go into it.
                local.z = 0.03f + sfrand(0.01f);
            }
            // The speeds were chosen in the bone's own axes and must be turned to the world, since
            // positions are advanced there.
            const RwV3d v = turned(m, local);
            f32* vel = w.velocity(i);
            vel[0] = v.x, vel[1] = v.y, vel[2] = v.z;
            w.age_of(i) = 0.0f;
            if (k.smoke) {
                w.set_colour(i, 255, 100, 100, 255);
                w.size_of(i) = 0.2f;
            } else {
                w.set_colour(i, 255, 255, 255, 255);
            }
        }
    }
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));

    // Tested after the births, so the first tick survives if it made any. Once nothing is live the
    // effect ends even with emission time left.
    if (inst->live_count == 0) return -1.0f;
    f32& life = user_float<0>(e);
    if (life <= 0.0f) return -1.0f;
    life -= game_speed;
    return 1.0f;
}

} // namespace

// ---- the eye glow ----

void start_vrego_eye_glow() {
    qxobj* me = plyr_obj;
    if (!me) return;
    pfx* e = zol_create(VREGO_EYE_GLOW_ID, pfx_vrego_eye_glow, kGlowRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(me), kGlowArt, nullptr);
    zol_bind_to_obj(e, me);
    // One birth a tick and at most 9 live.
    zol_set_rates(e, 1, 9);
    set_user_obj(e, me);
}

// Births stay where they were made and fade quickly, so the steady glow is really a row of new
// ones, and a moving head leaves a trail.
f32 pfx_vrego_eye_glow() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE, PFXPM_AGE);
    if (!w.ok) return -1.0f;
    qxobj* me = user_obj(e);
    if (!me) return -1.0f;
    pfx_instance* inst = &e->instance;
    // Born at 150, a glow falls through 120, 90 and 60 to 30 at game speed 1 and is removed there,
    // being under 40: four ticks in all.
    const s32 fade = zol_step(30.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 40); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            const f32 s = w.size0_of(i);
            w.size_of(i) = s > 0.015f ? s - 0.02f : s; // per tick, whatever the speed
            const f32* p = w.at0(i);
            w.set_at(i, {p[0], p[1], p[2]});
        });
    // Hiding only pauses the births, after the old glows have been walked, so the trail fades out
    // and the glow returns when the fighter is shown again.
    if (me->state_flags & QXOBJ_HIDDEN) return 1.0f;

    const s32 births = inst->spawn.birth_rate;
    if (!zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) return 1.0f;
    const s32 first = zol_births(inst, births);
    const RwMatrix& m = *zol_bone_matrix(me, kEyeBone);
    RwV3d p = zol_bone_pos(me, kEyeBone);
    // Offsets along the bone's own axes, so the point turns with the head: 0.035 to one side, 0.1
    // forward and 0.058 up. There is one point only, so one eye glows.
    p = along(along(along(p, m.right, -0.035f), m.at, 0.1f), m.up, 0.058f);
    for (s32 j = 0; first >= 0 && j < births; ++j) {
        w.set_at(first + j, p);
        w.set_colour(first + j, 255, 0, 0, 150);
        w.size_of(first + j) = 0.11f;
        w.age_of(first + j) = 0.0f;
    }
    return 1.0f;
}

// ---- the laser ----

void start_vrego_eye_laser() {
    // While the sear runs a second call does nothing, not even the sound. The smoke is not asked
    // about, so a new shot can start while old smoke still hangs.
    if (find_qxproc_pid(VREGO_LASER_SEAR_ID)) return;
    snd_req(VREGO_LASER_SOUND);
    if (!plyr_obj) return;
    // The firing fighter is the opponent record; its head gives the height of the point struck.
    qxpdata_plyr* firing = plyr_pdata ? plyr_pdata->his_pdata : nullptr;
    qxobj* shooter = firing ? reinterpret_cast<qxobj*>(qxitem_get(&firing->obj)) : his_obj;
    // Just above the shooter's head bone, read once; both halves get the same height.
    const f32 height = 0.05f + zol_bone_pos(shooter, kEyeBone).y;
    // Both halves emit for 70 ticks, but the sear holds for only 5 before its quick fade and the
    // smoke for 30, and their lives are 200 and 300.
    start_laser_half(VREGO_LASER_SEAR_ID, pfx_vrego_laser_sear, kSearRow, zol_shared_slot(shooter),
                     kSearArt, kSearBook, 4, 112, {200.0f, 70.0f, 5.0f}, height);
    start_laser_half(VREGO_LASER_SMOKE_ID, pfx_vrego_laser_smoke, kSmokeRow, 0, SMOKE_PUFF_ART,
                     kSmokeBook, 4, 280, {300.0f, 70.0f, 30.0f}, height);
}

f32 pfx_vrego_laser_sear() {
    return run_laser_half(kSear);
}

f32 pfx_vrego_laser_smoke() {
    return run_laser_half(kSmoke);
}
