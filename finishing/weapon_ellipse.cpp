// Fighter 2's ellipse fire balls: one burning in each hand while his move's animation plays,
// then both sent off toward where the opponent stood, swinging out to opposite sides on half an
// ellipse and meeting at the far end, where they explode. The end of the path stays dangerous for
// as long as the explosion burns.
#include "assets/section.h"
#include "finishing/weapon.h"
#include "finishing/weapon_particles.h"
#include "finishing/weapon_steps.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bone_hierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace tra;

// The path's words are laid over the record's family bytes by a cast, so the struct may not
// outgrow them.
static_assert(sizeof(ellipse_fireball_words) <= sizeof(tra_projectile_pdata::family));
// The flame's reference is laid over the two words that start at aux0.
static_assert(sizeof(qxitem) <= 2 * sizeof(tra_word));

namespace {

constexpr f32 kFarDistance = 5.0f;
constexpr u32 kFlameArt = 0x808C0013;
constexpr u32 kGlowArt = 0x808C0014;
constexpr s32 kRightHand = 25; // ball A's bone
constexpr f32 kSideSpread = 0.7f;
constexpr f32 kExplosionRadiusSq = 2.0f;
constexpr f32 kExplosionLife = 30.0f;
constexpr s32 kFlameCapacity = 20;
constexpr s32 kExplosionCapacity = 200;

struct flame_particle {
    f32 age;
};
struct explosion_particle {
    RwV3d vel;
    f32 age;
    f32 age_rate;
};

pfx* flame_of(tra_projectile_pdata* t) {
    return pfx_of(ellipse_fireball_flame(t));
}

s32 thrower_slot() {
    return get_shared_art_section_for_plyr_pdata(tra_projectile->owner_pdata);
}

f32 alpha_of(const pfx_instance* inst) {
    f32 r, g, b, a;
    pfx_native_get_rgba(inst->rgba, &r, &g, &b, &a);
    return a;
}
void set_alpha(pfx_instance* inst, f32 a) {
    f32 r, g, b, old;
    pfx_native_get_rgba(inst->rgba, &r, &g, &b, &old);
    pfx_native_set_rgba(&inst->rgba, r, g, b, a);
}

f32 hit_after_path() {
    tra_projectile->hit_radius_sq = kExplosionRadiusSq;
    return then(tra_projectile->hit_fn, 1.0f);
}

// Ages particle i by rate; false (and removed) once the whole age passes 15.
bool age_particle(pfx_instance* inst, s32 i, f32* age, f32 rate, s32* before, s32* whole) {
    *before = static_cast<s32>(*age);
    *age += rate * game_speed;
    *whole = static_cast<s32>(*age);
    // Cells run from 0 to 15, so an age of 15.9 still lives, while 16 would step off the sheet.
    // After a removal the former last particle sits in slot i, so the caller must look at i again
    // before moving on.
    if (*whole <= 15) return true;
    remove_particle(inst, i);
    return false;
}

} // namespace

ellipse_fireball_words* ellipse_fireball_of(tra_projectile_pdata* t) {
    return reinterpret_cast<ellipse_fireball_words*>(t->family);
}
qxitem* ellipse_fireball_flame(tra_projectile_pdata* t) {
    return reinterpret_cast<qxitem*>(&t->aux0);
}

void plyr_start_ellipse_fireballs(f32 distance) {
    const tra_projectile_family& f = tra_projectile_families[TRA_ELLIPSE_FIREBALLS];
    const s32 reaction = distance == kFarDistance ? f.reaction : f.reaction_alt;
    plyr_kill_tra_projectile();
    const struct {
        u32 oid;
        s32 bone;
        const RwV3d* offset;
    } balls[2] = {{f.oid, f.bone, &f.offset}, {f.oid2, f.bone_flipped, &f.offset2}};
    // The two balls differ only in object id, bone and offset. A failed spawn is skipped without
    // undoing the other, and each record keeps the distance because the launch builds its path
    // from it.
    for (const auto& b : balls)
        if (tra_projectile_pdata* t = spawn_tra_projectile(
                b.oid, f.model_art, p_start_ellipse_fireball, p_launch_ellipse_fireball,
                p_hit_ellipse_fireball, p_die_ellipse_fireball, plyr_obj, b.bone, b.offset, reaction,
                f.block_class, f.spare_low, nullptr, f.damage, f.hit_radius_sq, f.life, f.speed))
            ellipse_fireball_of(t)->ellipse_distance = distance;
}

f32 p_start_ellipse_fireball() {
    enter_foreground();
    return then(p_start_ellipse_fireball_lp, 0.0f);
}

// Held at the hand, burning ever brighter, until the move launches it.
f32 p_start_ellipse_fireball_lp() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* owner = owner_object();
    if (!owner) return then(t->die_fn, 0.0f);
    tra_projectile_obj->motion_flags &= static_cast<u8>(~QXOBJ_VELOCITY);
    if (!thrower_plays_own_anim(ELLIPSE_FIREBALL_OWN_ANIM)) return then(t->die_fn, 0.0f);
    RwV3d at;
    get_bone_offset_world_pos(owner, t->bone, t->bone_offset, &at);
    place(at);
    if (pfx* e = flame_of(t)) {
        pfx_instance* inst = &e->instance;
        // Closes 5.5% of the gap each tick: 0.1 becomes 0.1275. Aiming at 0.6 but stopping at 0.5
        // lets the size reach its limit, after about 29 ticks, instead of creeping up on it; alpha
        // does the same with 260 and 255. Neither step is scaled by game_speed.
        inst->global_size = std::min(inst->global_size + (0.6f - inst->global_size) * 0.055f, 0.5f);
        const f32 a = alpha_of(inst);
        set_alpha(inst, std::min(a + (260.0f - a) * 0.055f, 255.0f));
    }
    ellipse_fireball_spawn_particle(&tra_projectile_obj->pos);
    return 1.0f;
}

f32 p_launch_ellipse_fireball() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* o = tra_projectile_obj;
    if (owner_object()) {
        const particle_look look = {2,   0,   kGlowArt, 0,    0,    0,    0,    0.0f,
                                    255, 255, 255,      255,  1.0f, 0.0f, 1.0f, -2000.0f};
        pfx* glow = make_particle(PID_EFB_GLOW, look, p_pfx_efb_glow);
        if (glow) glow->instance.global_size = 1.15f;
        qxitem_set(&t->pfx, glow ? &glow->header : nullptr);
    }
    ellipse_fireball_words* w = ellipse_fireball_of(t);
    w->path_centre = o->pos;
    // The height difference counts in the normalising but is dropped from the step, so a target
    // above or below the hand shortens the path over the floor. With a level target the ball
    // covers about ellipse_distance, however near the opponent stood.
    RwV3d u = {t->target_pos.x - o->pos.x, t->target_pos.y - o->pos.y, t->target_pos.z - o->pos.z};
    normalize_v3(&u);
    // A quarter turn in the ground plane, opposite for the two hands: with u = (0, 0, 1) ball A
    // swings toward -x and the other toward +x. At a distance of 5 the swing reaches 3.5.
    const RwV3d side = t->bone == kRightHand ? RwV3d{-u.z, 0.0f, u.x} : RwV3d{u.z, 0.0f, -u.x};
    w->path_side = scaled(side, kSideSpread * w->ellipse_distance);
    w->path_forward = {u.x * t->speed, 0.0f, u.z * t->speed};
    w->phase = 0.0f;
    // The sine must pass through half a turn in the ticks the centre needs for the distance: 5.0
    // at a speed of 0.25 takes 20 ticks, so the phase gains pi/20 a tick. Distance and speed must
    // both be above zero.
    w->phase_rate = kGxPi / (w->ellipse_distance / t->speed);
    point_sound(309);
    t->state = TRA_FLYING;
    return then(p_fly_ellipse_fireball_lp, 0.0f);
}

f32 p_fly_ellipse_fireball_lp() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* o = tra_projectile_obj;
    ellipse_fireball_words* w = ellipse_fireball_of(t);
    // Catches a phase that landed exactly on pi last tick, which the check at the end lets
    // through.
    if (w->phase >= kGxPi) return hit_after_path();
    w->phase += w->phase_rate * game_speed;
    // The centre runs straight and the sine adds the swing: nothing at phase 0 and pi, the whole
    // of path_side at pi/2. This brings each ball back to its centre line at the end.
    w->path_centre = {w->path_centre.x + w->path_forward.x * game_speed,
                      w->path_centre.y + w->path_forward.y * game_speed,
                      w->path_centre.z + w->path_forward.z * game_speed};
    const f32 s = gxMathSin(w->phase);
    const RwV3d at = {w->path_centre.x + w->path_side.x * s, w->path_centre.y + w->path_side.y * s,
                      w->path_centre.z + w->path_side.z * s};
    RwMatrix* m = RwFrameGetMatrix(o->frame);
    // Read before place() moves the ball, so that vel becomes this tick's displacement.
    const RwV3d was = m ? m->pos : o->pos;
    o->vel = {at.x - was.x, at.y - was.y, at.z - was.z};
    place(at);
    ellipse_fireball_spawn_particle(&o->pos);
    if (w->phase > kGxPi) return hit_after_path();
    return 1.0f;
}

// On a hit, or at the end of the path with the state still flying (then the widened ball hits
// whoever walks into it, and this runs again).
f32 p_hit_ellipse_fireball() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* o = tra_projectile_obj;
    // Only ball A makes the burst, so two balls meeting at the end give one cloud and not two.
    if (o->oid == ELLIPSE_FIREBALL_A) ellipse_fireball_explode_spawn_particles(&o->pos);
    if (qxhdr* glow = qxitem_get(&t->pfx)) qxhdr_destroy(glow);
    qxitem_clear(&t->pfx);
    o->vel = {0.0f, 0.0f, 0.0f};
    t->life = kExplosionLife;
    return then(p_hit_ellipse_fireball_lp, 0.0f);
}

// Swells the flame effect toward 4.0 and multiplies its alpha by 0.93 a tick, leaving about 11%
// after 30 ticks. No flames are added here, so those already burning just run out their cells.
f32 p_hit_ellipse_fireball_lp() {
    tra_projectile_pdata* t = tra_projectile;
    if (pfx* e = flame_of(t)) {
        pfx_instance* inst = &e->instance;
        inst->global_size += (4.0f - inst->global_size) * 0.06f;
        set_alpha(inst, alpha_of(inst) * 0.93f);
    }
    if (t->owner_pdata) t->owner_pdata->projectile_in_flight = 0;
    return 1.0f;
}

f32 p_die_ellipse_fireball() {
    return die_now();
}

f32 p_pfx_efb_glow() {
    return p_pfx_flyball(); // one particle carried, as the fly ball's
}

// ---- the flames ----

void ellipse_fireball_spawn_particle(const RwV3d* at) {
    tra_projectile_pdata* t = tra_projectile;
    qxitem* item = ellipse_fireball_flame(t);
    pfx* e = pfx_of(item);
    // Made on first use, and again if the reference holds no effect while the thrower lives. The
    // small size and low alpha set here are where the brightening in the hand starts.
    if (!e && owner_object()) {
        e = make_raw_effect(sizeof(flame_particle), kFlameCapacity,
                            PFXRM_POSITION | PFXRM_ROTATION | PFXRM_CELL, PID_EFB_FLAME, p_pfx_efb,
                            thrower_slot(), kFlameArt);
        if (e) {
            pfx_instance* inst = &e->instance;
            use_quarter_cells(inst);
            inst->iflags |= PFXI_GLOBAL_SIZE;
            inst->global_size = 0.1f;
            pfx_native_set_rgba(&inst->rgba, 255.0f, 255.0f, 255.0f, 32.0f);
        }
        qxitem_set(item, e ? &e->header : nullptr);
    }
    if (e) add_particle(&e->instance, at);
}

f32 p_pfx_efb() {
    pfx_instance* inst = &apfx->instance;
    if (inst->live_count <= 0) return -1.0f;
    for (s32 i = 0; i < inst->live_count;) {
        s32 before = 0, whole = 0;
        if (!age_particle(inst, i, &user_of<flame_particle>(inst, i)->age, 1.0f, &before, &whole))
            continue;
        // With no velocity each flame stays where it was dropped, so a moving ball leaves a trail.
        // The call is still needed, because each frame keeps its own positions.
        carry(inst, i, {0.0f, 0.0f, 0.0f});
        step_cell(inst, i, before, whole);
        ++i;
    }
    return 1.0f;
}

// ---- the explosion ----

void ellipse_fireball_explode_spawn_particles(const RwV3d* at) {
    if (!owner_object()) return;
    pfx* e = make_raw_effect(sizeof(explosion_particle), kExplosionCapacity,
                             PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE | PFXRM_ROTATION | PFXRM_CELL,
                             PID_EFB_FLAME, p_pfx_efbx, thrower_slot(), kFlameArt);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    use_quarter_cells(inst);
    for (s32 k = 0; k < kExplosionCapacity; ++k) {
        const s32 i = add_particle(inst, at);
        if (i < 0) break;
        const frame_fields f(inst, -2);
        const f32 size = 0.01f + frand(0.4f);
        *f.at(f.size, i) = size;
        const u8 a = static_cast<u8>(127.0f + frand(128.0f));
        u8* c = f.colour(i);
        c[0] = c[1] = c[2] = 255;
        c[3] = a;
        explosion_particle* p = user_of<explosion_particle>(inst, i);
        p->age = 0.0f;
        // Fainter particles age faster: at normal speed alpha 255 gives about 0.65 a tick and
        // lasts some 25 ticks, alpha 127 gives about 1.41 and lasts 12. Starting alpha at 127
        // keeps the divisor well away from zero.
        p->age_rate = 192.0f / static_cast<f32>(a) - 0.1f;
        p->vel = {sfrand(0.025f), sfrand(0.025f), sfrand(0.025f)};
        if (size < 0.09f) p->vel = scaled(p->vel, 4.0f);
    }
}

f32 p_pfx_efbx() {
    pfx_instance* inst = &apfx->instance;
    if (inst->live_count <= 0) return -1.0f;
    for (s32 i = 0; i < inst->live_count;) {
        explosion_particle* p = user_of<explosion_particle>(inst, i);
        s32 before = 0, whole = 0;
        if (!age_particle(inst, i, &p->age, p->age_rate, &before, &whole)) continue;
        const frame_fields now(inst, -2), was(inst, -1);
        // Fading goes by the tick while ageing is scaled by game_speed, so in slow motion a
        // particle can fade out before its cells run out. Rounding down makes alpha fall at every
        // step: 255 becomes 234.
        const f32 alpha = std::floor(0.92f * static_cast<f32>(was.colour(i)[3]));
        // This removal must come before carry() writes the current frame, because remove_particle
        // moves the last particle only in the previous frame and in the user bytes.
        if (alpha < 2.0f) {
            remove_particle(inst, i);
            continue;
        }
        carry(inst, i, p->vel);
        *now.at(now.size, i) = 0.01f + 1.015f * *was.at(was.size, i);
        std::memcpy(now.colour(i), was.colour(i), 3);
        now.colour(i)[3] = static_cast<u8>(alpha);
        step_cell(inst, i, before, whole);
        ++i;
    }
    return 1.0f;
}
