// The props that ride a bare projectile: fighter 15's fans, fighter 3's hat and fighter 12's
// skull. The projectile carries the hit test; a companion process moves the prop.
#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol_hat_skull.h"
#include "fight/move_primitives.h"
#include "fight/moves.h"
#include "finishing/weapon.h"
#include "finishing/weapon_steps.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/fx.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/anim_proc.h"
#include "rig/anim_record.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cmath>
#include <cstring>

using namespace tra;

// Moves each thrown prop with two cooperating processes. spawn_family takes a start, launch, hit
// and die routine for the projectile, and the start routine creates a companion process that moves
// the visible prop. The companion follows the projectile's position every tick; the projectile
// steers it through request fields in the companion's data or by restarting it at another routine.
// The fans and the hat also drive the projectile at their release frame, when the companion places
// it and turns its velocity on. Deflected props, the hat after a hit and the biting skull go on
// under the companion once the projectile has died.
RwV3d seluvra_fan_track = {0.0f, 0.0f, 0.0f};
RwV3d zehnupavro_hat_track = {0.0f, 0.0f, 0.0f};

// The generated skull's bones: its root and its jaw, which the prop animation opens and shuts.
const s32 skull_bones[] = {0x4000, 0x4001, 0};

namespace {

constexpr u32 kOwnPropAnim = 32; // the own table's prop animation
constexpr s32 kFanKind = 2;      // the fans' rows of the impale table
// Both release values are frames of the thrower's body animation, tested with >=, so a playback
// step that jumps over the exact frame still releases the prop.
constexpr s32 kFanRelease = 10;
constexpr s32 kHatRelease = 18;
constexpr const char* kHatThrowAnim = "PT_zehnupavro.mka";
constexpr u32 kHatHeldOid = WEAPON_ID_FIRST + 37;
constexpr u32 kHatClothTag = 0x1F;
constexpr f32 kDeflectDegrees = 75.0f;
constexpr f32 kWhooshReach = 1.0f;
constexpr s32 kWhoosh = 425;
constexpr f32 kFlightEnd = 1.5f; // arena radii
constexpr f32 kSkullScale = 0.6f;
constexpr u32 kAmbientLights = 0x10;
constexpr RwV3d kUp = {0.0f, 1.0f, 0.0f};

// The data block of the active process, typed by the caller. The pid test is what makes the cast
// valid: apdata belongs to whichever process is running, so under another pid the result is null
// and the routine ends itself with -1.
template <class T> T* running(u32 pid) {
    return aproc && aproc->pid == pid && apdata ? reinterpret_cast<T*>(apdata) : nullptr;
}

// No pid is tested here, so T has to match the projectile's own family. Callers must take null as
// an answer, since the companion can end before its projectile does, as the fans' does after an
// impale.
template <class T> T* companion_of(tra_projectile_pdata* t) {
    qxproc* p = proc_of(&t->companion);
    return p ? reinterpret_cast<T*>(pdata_of_proc(p)) : nullptr;
}

// Restarts the projectile's companion at the routine, if it lives.
void restart_companion(qxproc_code routine) {
    if (qxproc* p = proc_of(&tra_projectile->companion)) xfer_proc(p, routine);
}

// Through the body animation process the record names.
qxpdata_anim* body_player(const qxpdata_plyr* r) {
    qxproc* p = r ? proc_of(&r->body_anim) : nullptr;
    return p ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p)) : nullptr;
}

// A missing player reads as frame 0, which is below both release frames, so nothing is thrown on
// the strength of an animation that is not there.
f32 body_frame(const qxpdata_plyr* r) {
    const qxpdata_anim* a = body_player(r);
    return a ? a->cur.frame : 0.0f;
}

// The name the disc gives an animation record, after its row index.
bool anim_named(const qxa_hdr* anim, const char* name) {
    if (!anim) return false;
    const char* stored = reinterpret_cast<const char*>(anim) + 4;
    // The compare starts 4 bytes into the record and covers at most QXA_FREE_BYTES - 5 bytes, so
    // it stops short of byte QXA_FREE_BYTES even when the stored name has no terminator.
    return std::strncmp(stored, name, QXA_FREE_BYTES - 5) == 0;
}

const qxa_hdr* prop_anim(const qxpdata_plyr* r) {
    return r ? static_cast<const qxa_hdr*>(r->own_anims[kOwnPropAnim]) : nullptr;
}

// Where an object is drawn: a carried weapon is placed by its matcher through its frame.
RwV3d world_pos(qxobj* o) {
    if (o->frame)
        if (const RwMatrix* m = RwFrameGetLTM(o->frame)) return m->pos;
    return o->pos;
}

f32 ground_dist(const RwV3d& a, const RwV3d& b) {
    const f32 dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

f32 dist(const RwV3d& a, const RwV3d& b) {
    const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

RwV3d normalized(RwV3d v) {
    normalize_v3(&v);
    return v;
}

// Height is ignored, so a prop that climbs or sinks ends only by its distance over the ground from
// the origin. With an arena_radius of 8 the limit is 12, and exactly 12 already counts as beyond.
bool beyond_arena(const RwV3d& p) {
    return ground_dist(p, {0.0f, 0.0f, 0.0f}) >= kFlightEnd * arena_radius;
}

// A deflection: the camera's ground-plane forward axis turned within ±75 degrees, rising by vy,
// unless randu0(100) is no more than the threshold: then straight at the camera, whoosh set.
RwV3d deflection(const RwV3d& from, u32 threshold, f32 vy, s32* whoosh) {
    RwV3d fwd = {0.0f, 0.0f, 1.0f};
    RwV3d cam = {0.0f, 0.0f, 0.0f};
    if (camera_obj) {
        cam = camera_obj->pos;
        if (const RwMatrix* m = RwFrameGetMatrix(camera_obj->frame)) fwd = m->at;
    }
    const f32 a = sfrand(kDeflectDegrees) * (kQxPi / 180.0f);
    if (randu0(100) > threshold) {
        const f32 c = std::cos(a), s = std::sin(a);
        return {fwd.x * c + fwd.z * s, vy, fwd.x * s + fwd.z * c};
    }
    *whoosh = 1;
    // This is the whole offset to the camera, not a unit vector, so its length depends on where
    // the prop was hit. Callers normalise the result before scaling it to a flight speed.
    return {cam.x - from.x, cam.y - from.y, cam.z - from.z};
}

// Sound 425 once, as the prop passes within 1.0 of the camera.
void whoosh_check(s32* pending, const RwV3d& at) {
    // Deflection only ever sets the flag and this only clears it, so one deflection gives at most
    // one sound. The two fans share a single flag: whichever comes within reach first uses it up
    // for both.
    if (!*pending || !camera_obj || dist(at, camera_obj->pos) >= kWhooshReach) return;
    *pending = 0;
    snd_req(kWhoosh);
}

// The fighter whose lock is asked about is the active one.
bool hat_lock_holds(qxpdata_plyr* thrower) {
    // The active fighter is a global, so it is swapped for the call and must be put back before
    // returning, or the code that runs next would act on the thrower. True means the throw is
    // still locked; the hat routines take false as the signal to bring the hat home.
    qxpdata_plyr* saved = plyr_pdata;
    plyr_pdata = thrower;
    const bool held = is_this_move_disabled_exec(MOVE_HAT_THROW) != 0;
    plyr_pdata = saved;
    return held;
}

// Axes along `at` with the world up, each of length k.
void face_along(qxobj* o, const RwV3d& at, f32 k) {
    // Up is worked out again from the side and forward axes, so the three stay perpendicular even
    // when `at` is not level. `at` needs some horizontal part: parallel to the world up, its cross
    // product is zero and leaves no side axis. The length k carries the object's scale.
    RwV3d f = normalized(at), r, u;
    v3_cross_v3(&r, &f, &kUp);
    r = normalized(r);
    v3_cross_v3(&u, &r, &f);
    u = normalized(u);
    write_axes(o, scaled(r, k), scaled(u, k), scaled(f, k));
}

// ---- the fans ----

qxobj* fan(qxpdata_seluvra_fan* d, s32 i) {
    return obj_of(i == 0 ? &d->fan1 : &d->fan2);
}

void hide_fans(qxpdata_seluvra_fan* d) {
    for (s32 i = 0; i < 2; ++i)
        if (qxobj* f = fan(d, i)) hide_obj(f);
}

// No throw after all: the fans stay in her hands as they were.
f32 keep_fans(qxpdata_seluvra_fan* d) {
    // Undoes what the start routine did to each fan: the saved motion flags come back and the spin
    // set up for the flight is cleared. It relies on fan1 and fan2 having been stored together
    // with held_flags.
    for (s32 i = 0; i < 2; ++i)
        if (qxobj* f = fan(d, i)) {
            f->motion_flags = d->held_flags[i];
            f->spin = {0.0f, 0.0f, 0.0f};
        }
    return -1.0f;
}

// Posed once by the prop animation, held; the player goes with the call.
void pose_with(qxobj* o, const qxa_hdr* anim) {
    if (!anim) return;
    qxpdata_anim* p = get_qxpdata_anim();
    if (!p) return;
    // The temporary player is bound to the object before the script is set, so that the frame
    // applied next lands on this prop. A script that fails to start leaves the pose untouched, and
    // the player is destroyed either way.
    qxitem_set(&p->obj, &o->header);
    if (set_anim_script(p, anim, ANIM_MODE_HOLD) >= 0 && p->cur.anim) _set_frameno(p);
    qxhdr_destroy(&p->header);
}

// ---- the hat ----

qxobj* hat_of(qxpdata_zehnupavro_hat* d) {
    return obj_of(&d->hat);
}

// The running hat companion while its hat lives, else null.
qxpdata_zehnupavro_hat* running_hat(qxobj** hat) {
    auto* d = running<qxpdata_zehnupavro_hat>(PID_ZEHNUPAVRO_HAT);
    *hat = d ? hat_of(d) : nullptr;
    return *hat ? d : nullptr;
}

// Switches the cloth bone only for a fighter with the variant flag; for others, and for a model
// without that bone, it does nothing. It goes off when the hat is taken in hand and on again when
// the hat is returned.
void set_hat_cloth(qxpdata_plyr* r, s32 on) {
    if (!(r->select_flags & PLYR_SEL_VARIANT)) return;
    if (cloth_bone* cb = find_cloth_bone(obj_of(&r->obj), kHatClothTag)) cb->state = on;
}

// Back on its holder with its own id; the grab lets go of the slot first, so twice is once.
void return_hat(qxpdata_zehnupavro_hat* d) {
    qxobj* hat = hat_of(d);
    qxpdata_plyr* r = d->owner_pdata;
    if (!hat || !r) return;
    set_hat_cloth(r, 1);
    // The saved id is restored before the grab, the mirror of the start routine, which swaps in
    // the held id before its own grab. Clearing the motion flags and velocities keeps the hat from
    // drifting once it is carried again.
    hat->oid = d->hat_oid;
    hat->motion_flags &= u8(~(QXOBJ_VELOCITY | QXOBJ_SPIN | QXOBJ_POS_ALWAYS));
    hat->vel = hat->spin = {0.0f, 0.0f, 0.0f};
    plyr_aux_weapon_grab(r, hat);
}

f32 return_hat_and_end(qxpdata_zehnupavro_hat* d) {
    return_hat(d);
    return -1.0f;
}

// The drawn position is read while the hat is still carried and written to pos after the release,
// so the flight begins where the hat was last seen in his hand. The released flag lets the later
// setups tell whether this has been done.
void release_hat(qxpdata_zehnupavro_hat* d, qxobj* hat) {
    d->released = 1;
    const RwV3d at = world_pos(hat);
    plyr_aux_weapon_release(d->owner_pdata);
    hat->pos = at;
    hat->motion_flags |= QXOBJ_POS_ALWAYS;
    start_zehnupavro_hat_trail(hat);
}

// The height part is dropped before normalising, so a tilted thrower still throws level and the
// speed the caller multiplies in is not shortened by the tilt.
RwV3d thrower_facing(const qxpdata_plyr* r) {
    RwV3d f = {0.0f, 0.0f, 0.0f};
    if (qxobj* o = r ? obj_of(&r->obj) : nullptr)
        if (const RwMatrix* m = RwFrameGetMatrix(o->frame)) f = {m->at.x, 0.0f, m->at.z};
    return normalized(f);
}

// ---- the skull ----

qxobj* skull_of(qxpdata_duskelvehra_skull* d) {
    return obj_of(&d->skull);
}

// The running skull companion while its skull lives, else null.
qxpdata_duskelvehra_skull* running_skull(qxobj** skull) {
    auto* d = running<qxpdata_duskelvehra_skull>(PID_DUSKELVEHRA_SKULL);
    *skull = d ? skull_of(d) : nullptr;
    return *skull ? d : nullptr;
}

RwV3d bones_midpoint(qxobj* o, s32 a, s32 b) {
    RwV3d p, q;
    get_bone_world_pos(o, a, &p);
    get_bone_world_pos(o, b, &q);
    return {(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f};
}

// Orientation by written axes from here on: the angles and the scale stop rebuilding it.
void skull_faces(qxobj* skull, const RwV3d& at) {
    // The scale flag is cleared because the written axes already have length 0.6; the scale must
    // not be applied from both places.
    skull->motion_flags &= u8(~(QXOBJ_SCALE | QXOBJ_ANG_ALWAYS));
    face_along(skull, at, kSkullScale);
}

} // namespace

// ---- fighter 15's fans ----

void start_seluvra_fan_throw() {
    seluvra_fan_track = {0.0f, 0.0f, 0.0f};
    spawn_family(TRA_SELUVRA_FAN, p_start_seluvra_fan_throw, p_launch_seluvra_fan,
                 p_hit_seluvra_fan, p_die_seluvra_fan);
}

// Prepares the fans while they are still in her hands. One fan is enough, but without a fan, a
// thrower or a companion the throw is dropped before any fan is altered, and a companion that was
// made is destroyed. The fans are moved later, by the wind-up routine.
f32 p_start_seluvra_fan_throw() {
    tra_projectile_pdata* t = tra_projectile;
    qxpdata_plyr* r = t->owner_pdata;
    qxobj* thrower = owner_object();
    qxhdr* data = nullptr;
    qxproc* c =
        create_qxproc_generic_nostack(PID_SELUVRA_FAN, 39, pfx_seluvra_fan_throw_windup,
                                      sizeof(qxpdata_seluvra_fan), &data);
    qxobj* fans[2] = {obj_of(&r->weapon1), obj_of(&r->weapon2)};
    if (!c || !data || !thrower || (!fans[0] && !fans[1])) {
        if (c) qxhdr_destroy(&c->header);
        return die_now();
    }
    zero_pdata_payload(sizeof(qxpdata_seluvra_fan), data);
    qxitem_set(&t->companion, &c->header);
    auto* d = reinterpret_cast<qxpdata_seluvra_fan*>(data);
    RwV3d p;
    get_bone_world_pos(thrower, t->bone, &p);
    for (s32 i = 0; i < 2; ++i) {
        qxobj* f = fans[i];
        if (!f) continue;
        // Saved before the flags are changed, since keep_fans needs the original value if the
        // throw is called off.
        d->held_flags[i] = f->motion_flags;
        f->motion_flags &= u8(~(QXOBJ_POS_ALWAYS | QXOBJ_SPIN));
        // The first fan faces the target and the second faces directly away, both level. With the
        // target straight along +x, the directions are (1, 0, 0) and (-1, 0, 0), and atan2 gives
        // yaws of +90 and -90 degrees.
        RwV3d dir = i == 0 ? RwV3d{t->target_pos.x - p.x, 0.0f, t->target_pos.z - p.z}
                           : RwV3d{p.x - t->target_pos.x, 0.0f, p.z - t->target_pos.z};
        dir = normalized(dir);
        RwV3d side, up;
        v3_cross_v3(&side, &dir, &kUp);
        side = normalized(side);
        v3_cross_v3(&up, &side, &dir);
        up = normalized(up);
        f->ang = {0.0f, std::atan2(dir.x, dir.z), 0.0f};
        write_axes(f, side, up, dir);
        // The spin is only stored here, as its flag was cleared above. The wind-up multiplies it
        // by 0.2 at the release, so the fans turn at 0.2 and 0.4.
        f->spin = {i == 0 ? 1.0f : 2.0f, 0.0f, 0.0f};
    }
    qxitem_set(&d->fan1, fans[0] ? &fans[0]->header : nullptr);
    qxitem_set(&d->fan2, fans[1] ? &fans[1]->header : nullptr);
    qxitem_set(&d->proj_obj, &tra_projectile_obj->header);
    d->owner_pdata = r;
    enter_foreground();
    return then(p_start_seluvra_fan_throw_lp, 0.0f);
}
f32 p_start_seluvra_fan_throw_lp() {
    return hold_at_bone(1.0f, p_launch_seluvra_fan);
}
f32 p_launch_seluvra_fan() {
    set_flight(0.0f, false);
    return then(p_fly_seluvra_fan_lp, 0.0f);
}
f32 p_fly_seluvra_fan_lp() {
    // The velocity flag is set by the companion at the release frame, so the later hit radius
    // takes effect only once the fans have left her hands.
    if (tra_projectile_obj->motion_flags & QXOBJ_VELOCITY)
        tra_projectile->hit_radius_sq =
            tra_projectile_families[TRA_SELUVRA_FAN].hit_radius_sq_later;
    return 1.0f;
}
// A blocked hit deflects the fans at once. An accepted one leaves them tracking for now, because
// the impale depends on the reaction the victim has entered by the next stage.
f32 p_hit_seluvra_fan() {
    if (!companion_of<qxpdata_seluvra_fan>(tra_projectile)) return die_now();
    if (!victim_takes_hit()) restart_companion(pfx_seluvra_fan_deflect_setup);
    return then(p_hit_seluvra_fan_stage_2, 2.0f);
}
f32 p_hit_seluvra_fan_stage_2() {
    const qxpdata_plyr* victim = tra_projectile->victim.pdata;
    // Only the fan reaction leads to the impale. In another state the companion keeps its routine,
    // and if that is still the tracking one, the end request from the die routine hides the fans.
    if (companion_of<qxpdata_seluvra_fan>(tra_projectile) && victim &&
        victim->state == ST_REACTION_FAN)
        restart_companion(pfx_seluvra_fan_throw_impale);
    return then(p_hit_seluvra_fan_lp, 1.0f);
}
f32 p_hit_seluvra_fan_lp() {
    return then(p_die_seluvra_fan, 1.0f);
}
f32 p_die_seluvra_fan() {
    if (qxpdata_seluvra_fan* d = companion_of<qxpdata_seluvra_fan>(tra_projectile))
        d->end_request = 1;
    return die_now();
}

// Waits for the release frame, then takes the fans from her hands, records them as thrown and
// starts the projectile. A projectile that ends earlier leads to keep_fans, so she keeps her
// weapons.
f32 pfx_seluvra_fan_throw_windup() {
    auto* d = running<qxpdata_seluvra_fan>(PID_SELUVRA_FAN);
    if (!d) return -1.0f;
    qxobj* proj = obj_of(&d->proj_obj);
    qxpdata_plyr* r = d->owner_pdata;
    // The projectile ended before the release: nothing left to throw the fans with.
    if (!proj || d->end_request || !r) return keep_fans(d);
    if (body_frame(r) < f32(kFanRelease)) return 1.0f;
    qxobj* f1 = plyr_weapon_release(r);
    qxobj* f2 = plyr_weapon2_release(r);
    qxitem_set(&r->thrown1, f1 ? &f1->header : nullptr);
    qxitem_set(&r->thrown2, f2 ? &f2->header : nullptr);
    qxitem_set(&d->fan1, f1 ? &f1->header : nullptr);
    qxitem_set(&d->fan2, f2 ? &f2->header : nullptr);
    // With only one fan released, both pointers name it, so the offset below is zero and the
    // projectile starts exactly at that fan.
    qxobj* one = f1 ? f1 : f2;
    qxobj* two = f2 ? f2 : f1;
    if (one) {
        const RwV3d a = world_pos(one), b = world_pos(two);
        proj->pos = {a.x + (a.x - b.x) * 0.5f, a.y + (a.y - b.y) * 0.5f,
                     a.z + (a.z - b.z) * 0.5f};
        update_obj_pos(proj);
    }
    d->dir = proj->vel;
    proj->motion_flags |= QXOBJ_VELOCITY;
    for (qxobj* f : {f1, f2}) {
        if (!f) continue;
        f->pos = world_pos(f);
        f->spin = scaled(f->spin, 0.2f);
        f->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_SPIN;
    }
    advance_active_moveset(r);
    show_fighting_style(r->active_style_slot, r->player_number);
    return then(pfx_seluvra_fan_track_projectile, 0.0f);
}

f32 pfx_seluvra_fan_track_projectile() {
    auto* d = running<qxpdata_seluvra_fan>(PID_SELUVRA_FAN);
    if (!d) return -1.0f;
    qxobj* proj = obj_of(&d->proj_obj);
    // Tested before the position is read, since the projectile may already be gone. The fans are
    // hidden here because no deflection or impale has taken them over.
    if (d->end_request || !proj) {
        hide_fans(d);
        return -1.0f;
    }
    const RwV3d& p = proj->pos;
    const RwV3d& o = seluvra_fan_track;
    for (s32 i = 0; i < 2; ++i)
        if (qxobj* f = fan(d, i)) f->pos = {p.x + o.x, p.y + o.y, p.z + o.z};
    return 1.0f;
}

// Each fan draws its own deflection, so the two usually part. Normalising first gives both a speed
// of 0.23, whether the draw was a turned direction or the longer offset to the camera.
f32 pfx_seluvra_fan_deflect_setup() {
    auto* d = running<qxpdata_seluvra_fan>(PID_SELUVRA_FAN);
    if (!d) return -1.0f;
    for (s32 i = 0; i < 2; ++i) {
        qxobj* f = fan(d, i);
        if (!f) continue;
        const RwV3d v = deflection(f->pos, 10, 0.025f, &d->whoosh_pending);
        d->dir = v;
        f->vel = scaled(normalized(v), 0.23f);
        f->spin = scaled(normalized({v.x, 0.0f, v.z}), 0.2f);
        f->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
    }
    return then(pfx_seluvra_fan_fly, 0.0f);
}

// The end request is not read here, so the fans fly on after the projectile dies. The first fan to
// leave the arena hides both and ends the companion.
f32 pfx_seluvra_fan_fly() {
    auto* d = running<qxpdata_seluvra_fan>(PID_SELUVRA_FAN);
    if (!d) return -1.0f;
    for (s32 i = 0; i < 2; ++i) {
        qxobj* f = fan(d, i);
        if (!f) continue;
        whoosh_check(&d->whoosh_pending, f->pos);
        if (beyond_arena(f->pos)) {
            hide_fans(d);
            return -1.0f;
        }
    }
    return 1.0f;
}

// Poses the fans, then hands each to a matcher on the victim and ends the companion; from there
// the matchers hold them. Fan i uses half i of the table row and its own impaled slot. A failed
// grab skips that fan's blood but not the other fan, and without a victim the fans are only posed.
f32 pfx_seluvra_fan_throw_impale() {
    auto* d = running<qxpdata_seluvra_fan>(PID_SELUVRA_FAN);
    if (!d) return -1.0f;
    qxpdata_plyr* r = d->owner_pdata;
    qxpdata_plyr* victim = r ? r->his_pdata : nullptr;
    for (s32 i = 0; i < 2; ++i)
        if (qxobj* f = fan(d, i)) pose_with(f, prop_anim(r));
    qxobj* body = victim ? obj_of(&victim->obj) : nullptr;
    for (s32 i = 0; i < 2 && body; ++i) {
        qxobj* f = fan(d, i);
        if (!f) continue;
        const impale_half& h = impale_tbl[kFanKind].half[i];
        qxitem* item = i == 0 ? &victim->impaled1 : &victim->impaled2;
        qxitem* slot = i == 0 ? &victim->impaled1_matcher : &victim->impaled2_matcher;
        // Held by the matcher from now on: its own motion would fight it.
        f->motion_flags &= u8(~(QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS));
        if (!plyr_obj_item_grab(victim, item, slot, f, u32(h.bone), &h.offset, &h.handle_offset,
                                &h.angles, 0))
            continue;
        if (auto* m = reinterpret_cast<bone_matcher*>(qxitem_get(slot))) m->ticks_left = 5.0f;
        start_gusher(heart_beat, victim, body, h.bone, &h.offset, &h.gusher_direction);
    }
    // A separate pass over both fans, so the spin also stops on a fan whose grab failed or when
    // there was no victim.
    for (s32 i = 0; i < 2; ++i)
        if (qxobj* f = fan(d, i)) f->motion_flags &= u8(~QXOBJ_SPIN);
    return -1.0f;
}

// ---- fighter 3's hat ----

void start_zehnupavro_hat_throw() {
    zehnupavro_hat_track = {0.0f, 0.0f, 0.0f};
    spawn_family(TRA_ZEHNUPAVRO_HAT, p_start_zehnupavro_hat_throw, p_launch_zehnupavro_hat,
                 p_hit_zehnupavro_hat, p_die_zehnupavro_hat);
}

// Takes the hat in hand under a temporary id, with its cloth switched off. The hat and the
// companion are checked before anything on the hat changes, so the failure path has only the
// companion to destroy.
f32 p_start_zehnupavro_hat_throw() {
    tra_projectile_pdata* t = tra_projectile;
    qxpdata_plyr* r = t->owner_pdata;
    random_hit(7);
    qxhdr* data = nullptr;
    qxproc* c = create_qxproc_generic_nostack(PID_ZEHNUPAVRO_HAT, 39, pfx_zehnupavro_hat_grab,
                                              sizeof(qxpdata_zehnupavro_hat), &data);
    qxobj* hat = obj_of(&r->aux_weapon);
    if (!c || !data || !hat) {
        if (c) qxhdr_destroy(&c->header);
        return die_now();
    }
    zero_pdata_payload(sizeof(qxpdata_zehnupavro_hat), data);
    qxitem_set(&t->companion, &c->header);
    auto* d = reinterpret_cast<qxpdata_zehnupavro_hat*>(data);
    d->owner_pdata = r;
    // The real id must be read before the held id overwrites it; return_hat has no other source
    // for it.
    d->hat_oid = hat->oid;
    hat->oid = kHatHeldOid;
    plyr_aux_weapon_grab(r, hat);
    set_hat_cloth(r, 0);
    hat->motion_flags &= u8(~(QXOBJ_VELOCITY | QXOBJ_SPIN));
    qxitem_set(&d->hat, &hat->header);
    qxitem_set(&d->proj_obj, &tra_projectile_obj->header);
    enter_foreground();
    return then(p_start_zehnupavro_hat_throw_lp, 0.0f);
}
f32 p_start_zehnupavro_hat_throw_lp() {
    return hold_at_bone(1.0f, p_launch_zehnupavro_hat);
}
f32 p_launch_zehnupavro_hat() {
    set_flight(-0.05f * tra_projectile->speed, false);
    return then(p_fly_zehnupavro_hat_lp, 0.0f);
}
f32 p_fly_zehnupavro_hat_lp() {
    auto* d = companion_of<qxpdata_zehnupavro_hat>(tra_projectile);
    if (!d) return die_now();
    if (tra_projectile_obj->motion_flags & QXOBJ_VELOCITY)
        tra_projectile->hit_radius_sq =
            tra_projectile_families[TRA_ZEHNUPAVRO_HAT].hit_radius_sq_later;
    // When the lock drops in flight, the hat is returned here without waiting for the companion.
    // Both requests are set so that the companion, whichever routine it is in, ends instead of
    // flying the hat on.
    if (hat_lock_holds(d->owner_pdata)) return 1.0f;
    return_hat(d);
    d->fly_request = 1;
    d->end_request = 1;
    return then(tra_projectile->die_fn, 0.0f);
}
f32 p_hit_zehnupavro_hat() {
    auto* d = companion_of<qxpdata_zehnupavro_hat>(tra_projectile);
    if (!d) return die_now();
    // Set for both outcomes, and the companion is restarted at the matching setup. The hit flag
    // must be set before the restarted routine runs, because it selects the exploding trail and
    // the upward kick there.
    d->fly_request = 1;
    if (victim_takes_hit()) {
        start_zehnupavro_hat_explode(tra_projectile->victim.obj, tra_projectile->victim.pdata);
        d->hit = 1;
        restart_companion(pfx_zehnupavro_hat_fly_setup);
    } else {
        restart_companion(pfx_zehnupavro_hat_deflect_setup);
    }
    return then(p_die_zehnupavro_hat, 1.0f);
}
// Asks for flight rather than an end: a hat already thrown goes on alone after the projectile
// dies, while one still in hand is returned by the grab routine.
f32 p_die_zehnupavro_hat() {
    if (auto* d = companion_of<qxpdata_zehnupavro_hat>(tra_projectile)) d->fly_request = 1;
    return die_now();
}

f32 pfx_zehnupavro_hat_grab() {
    auto* d = running<qxpdata_zehnupavro_hat>(PID_ZEHNUPAVRO_HAT);
    if (!d) return -1.0f;
    qxobj* hat = hat_of(d);
    qxobj* proj = obj_of(&d->proj_obj);
    qxpdata_plyr* r = d->owner_pdata;
    // The projectile ended while the hat was still in his hand: it goes back on his head.
    if (!hat || !proj || d->fly_request || d->end_request) return return_hat_and_end(d);
    // The release is tested before the animation name, so reaching frame 18 throws the hat. Before
    // that, a change to another body animation means the throw was interrupted, and the hat goes
    // back.
    if (body_frame(r) >= f32(kHatRelease)) {
        release_hat(d, hat);
        proj->pos = hat->pos;
        update_obj_pos(proj);
        // Facing has unit length, so the projectile leaves at a level speed of 0.2. The same
        // vector is kept in dir because the hat needs it when it flies on without the projectile.
        d->dir = scaled(thrower_facing(r), 0.2f);
        proj->vel = d->dir;
        proj->motion_flags |= QXOBJ_VELOCITY;
        snd_req(245);
        random_hit(16);
        return then(pfx_zehnupavro_hat_track_projectile, 0.0f);
    }
    const qxpdata_anim* a = body_player(r);
    if (a && anim_named(a->cur.anim, kHatThrowAnim)) return 1.0f;
    return return_hat_and_end(d);
}

f32 pfx_zehnupavro_hat_track_projectile() {
    auto* d = running<qxpdata_zehnupavro_hat>(PID_ZEHNUPAVRO_HAT);
    if (!d) return -1.0f;
    qxobj* hat = hat_of(d);
    qxobj* proj = obj_of(&d->proj_obj);
    if (!hat) return -1.0f;
    // The lock comes before the fly request: when both have happened in one tick, the hat goes
    // home instead of starting a free flight.
    if (!hat_lock_holds(d->owner_pdata)) return return_hat_and_end(d);
    if (d->fly_request || !proj) return then(pfx_zehnupavro_hat_fly_setup, 0.0f);
    const RwV3d& o = zehnupavro_hat_track;
    hat->pos = {proj->pos.x + o.x, proj->pos.y + o.y, proj->pos.z + o.z};
    return 1.0f;
}

// Lets the hat fly by its own velocity instead of copying the projectile. After a hit it rises at
// 0.05 and gets the exploding trail.
f32 pfx_zehnupavro_hat_fly_setup() {
    qxobj* hat = nullptr;
    qxpdata_zehnupavro_hat* d = running_hat(&hat);
    if (!d) return -1.0f;
    hat->vel = d->dir;
    hat->motion_flags |= QXOBJ_VELOCITY;
    if (d->hit) {
        start_zehnupavro_hat_trail_explode(hat);
        hat->vel.y = 0.05f;
    }
    // A hit can restart the companion before frame 18, with the hat still held. Then dir is still
    // zero from the cleared data, so the velocity comes from the projectile, if it still exists.
    if (!d->released) {
        release_hat(d, hat);
        if (qxobj* proj = obj_of(&d->proj_obj)) hat->vel = proj->vel;
        hat->vel.y = 0.05f;
    }
    return then(pfx_zehnupavro_hat_fly, 0.0f);
}

// There is no arena limit here: the hat flies until its lock drops and is then returned to its
// owner. The end request finishes the companion without a return, as the projectile has already
// made it.
f32 pfx_zehnupavro_hat_fly() {
    qxobj* hat = nullptr;
    qxpdata_zehnupavro_hat* d = running_hat(&hat);
    if (!d) return -1.0f;
    whoosh_check(&d->whoosh_pending, hat->pos);
    if (d->end_request) return -1.0f;
    if (!hat_lock_holds(d->owner_pdata)) return return_hat_and_end(d);
    return 1.0f;
}

// The hat may still be in hand if the block came before the release frame, so it is released
// first; that also makes its pos valid for the deflection. Normalising keeps the flight speed at
// 0.2.
f32 pfx_zehnupavro_hat_deflect_setup() {
    qxobj* hat = nullptr;
    qxpdata_zehnupavro_hat* d = running_hat(&hat);
    if (!d) return -1.0f;
    if (!d->released) release_hat(d, hat);
    const RwV3d v = deflection(hat->pos, 10, 0.025f, &d->whoosh_pending);
    d->dir = v;
    hat->vel = scaled(normalized(v), 0.2f);
    hat->spin = {v.x * 0.2f, hat->spin.y, v.z * 0.2f};
    hat->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
    return then(pfx_zehnupavro_hat_fly, 0.0f);
}

// ---- fighter 12's skull ----

void start_duskelvehra_skull() {
    snd_req(140);
    spawn_family(TRA_DUSKELVEHRA_SKULL, p_start_duskelvehra_skull, p_launch_duskelvehra_skull,
                 p_hit_duskelvehra_skull, p_die_duskelvehra_skull);
}

// Builds the skull, its jaw animation and its effects, all tied to the companion. The model is
// loaded only once the companion and thrower exist, so a failure leaves just the companion to
// destroy.
f32 p_start_duskelvehra_skull() {
    tra_projectile_pdata* t = tra_projectile;
    qxpdata_plyr* r = t->owner_pdata;
    qxobj* thrower = owner_object();
    qxhdr* data = nullptr;
    qxproc* c = create_qxproc_generic_nostack(PID_DUSKELVEHRA_SKULL, 28, pfx_duskelvehra_skull,
                                              sizeof(qxpdata_duskelvehra_skull), &data);
    qxobj* skull = c && data && thrower
                       ? load_model_for_plyr(SKULL_ART, PID_DUSKELVEHRA_SKULL, r->player_number)
                       : nullptr;
    // Without its skull the projectile has nothing to show: it dies at once.
    if (!skull) {
        if (c) qxhdr_destroy(&c->header);
        return then(t->die_fn, 0.0f);
    }
    zero_pdata_payload(sizeof(qxpdata_duskelvehra_skull), data);
    // Ownership forms a chain: the skull goes on the companion's owned list and the jaw's
    // animation process on the skull's. The projectile holds only a reference to the companion.
    qx_insert(&skull->header, &c->owned_list);
    qxitem_set(&t->companion, &c->header);
    auto* d = reinterpret_cast<qxpdata_duskelvehra_skull*>(data);
    const tra_projectile_family& f = tra_projectile_families[TRA_DUSKELVEHRA_SKULL];
    skull->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_SCALE | QXOBJ_ANG_ALWAYS;
    skull->pos = bones_midpoint(thrower, f.bone, f.bone_flipped);
    skull->scale = {kSkullScale, kSkullScale, kSkullScale};
    skull->light_mask = kAmbientLights;
    skull->ang = thrower->ang;
    // The throw direction, level and already scaled by speed. It stays unchanged through a bite,
    // so it is also the way the skull leaves afterwards.
    d->dir = scaled(thrower_facing(r), t->speed);
    build_bones_tbl(skull, skull_bones);
    if (const qxa_hdr* chew = prop_anim(r)) {
        qxpdata_anim* p = nullptr;
        if (qxproc* a = create_qxproc_anim(PID_ANIM, p_animate, &p); a && p) {
            qxitem_set(&p->obj, &skull->header);
            set_anim_script(p, chew, ANIM_MODE_LOOP);
            p->cur.rate = 0.2f;
            qx_insert(&a->header, &skull->owned_list);
            qxitem_set(&d->chew_anim, &p->header);
        }
    }
    qxitem_set(&d->skull, &skull->header);
    qxitem_set(&d->proj_obj, &tra_projectile_obj->header);
    if (qxpdata_plyr* victim = t->victim.pdata) {
        d->victim_pdata = victim;
        qxitem_set(&d->victim_obj, qxitem_get(&victim->obj));
    }
    enter_foreground();
    insert_fgnd_qxobj(skull);
    update_qxobj(skull);
    start_duskelvehra_skull_flames(skull, thrower);
    start_duskelvehra_skull_smoke(skull, thrower);
    return then(p_start_duskelvehra_skull_lp, 0.0f);
}
f32 p_start_duskelvehra_skull_lp() {
    qxobj* thrower = owner_object();
    if (!thrower) return then(tra_projectile->die_fn, 0.0f);
    const tra_projectile_family& f = tra_projectile_families[TRA_DUSKELVEHRA_SKULL];
    // Placed again from the bones just before launch, because the thrower may have moved since the
    // start routine ran.
    place(bones_midpoint(thrower, f.bone, f.bone_flipped));
    return then(p_launch_duskelvehra_skull, 1.0f);
}
f32 p_launch_duskelvehra_skull() {
    set_flight(0.0f, true);
    return then(p_fly_duskelvehra_skull_lp, 0.0f);
}
f32 p_fly_duskelvehra_skull_lp() {
    return 1.0f;
}
f32 p_hit_duskelvehra_skull() {
    auto* d = companion_of<qxpdata_duskelvehra_skull>(tra_projectile);
    // Set for a block and for a hit alike. After a block, the tracking routine picks it up on its
    // next run; after a hit, the companion is restarted at a routine that does not read it, so it
    // has no effect.
    if (d) d->deflect_request = 1;
    if (d && victim_takes_hit()) {
        d->timer = 3.0f;
        qxobj* victim = tra_projectile->victim.obj;
        if (blood_type_level > 1)
            start_duskelvehra_skull_blood(victim, tra_projectile->victim.pdata);
        start_duskelvehra_skull_explode(skull_of(d), victim);
        restart_companion(pfx_duskelvehra_skull_attach_to_victim);
    }
    return then(p_hit_duskelvehra_skull_lp, 1.0f);
}
f32 p_hit_duskelvehra_skull_lp() {
    return then(p_die_duskelvehra_skull, 1.0f);
}
f32 p_die_duskelvehra_skull() {
    if (auto* d = companion_of<qxpdata_duskelvehra_skull>(tra_projectile)) d->end_request = 1;
    return die_now();
}

f32 pfx_duskelvehra_skull() {
    qxobj* skull = nullptr;
    qxpdata_duskelvehra_skull* d = running_skull(&skull);
    if (!d) return -1.0f;
    qxobj* proj = obj_of(&d->proj_obj);
    // Tested before the end request, because the die routine sets that one soon after the hit. In
    // the other order, a blocked skull could fly straight on instead of being deflected.
    if (d->deflect_request) {
        RwV3d v = deflection(skull->pos, 15, 0.0f, &d->whoosh_pending);
        d->dir = scaled(normalized(v), 0.14f);
        skull_faces(skull, d->dir);
        return then(pfx_duskelvehra_skull_done_munching, 0.0f);
    }
    if (d->end_request || !proj) return then(pfx_duskelvehra_skull_done_munching, 0.0f);
    skull->pos = proj->pos;
    return 1.0f;
}

// Draws the skull onto the victim's bone 9 over the ground, halving the gap each tick and leaving
// the height alone. With game_speed 1 the timer allows three moves, so a gap of 1 shrinks to 0.5,
// 0.25 and 0.125 before the munching starts with a timer of 70.
f32 pfx_duskelvehra_skull_attach_to_victim() {
    qxobj* skull = nullptr;
    qxpdata_duskelvehra_skull* d = running_skull(&skull);
    if (!d) return -1.0f;
    qxobj* victim = obj_of(&d->victim_obj);
    if (!victim) return then(pfx_duskelvehra_skull_done_munching, 0.0f);
    if (d->timer <= 0.0f) {
        d->timer = 70.0f;
        return then(pfx_duskelvehra_skull_munching, 0.0f);
    }
    d->timer -= game_speed;
    RwV3d b;
    get_bone_world_pos(victim, 9, &b);
    skull->pos.x += (b.x - skull->pos.x) * 0.5f;
    skull->pos.z += (b.z - skull->pos.z) * 0.5f;
    return 1.0f;
}

f32 pfx_duskelvehra_skull_munching() {
    qxobj* skull = nullptr;
    qxpdata_duskelvehra_skull* d = running_skull(&skull);
    if (!d) return -1.0f;
    qxobj* victim = obj_of(&d->victim_obj);
    if (!victim) return then(pfx_duskelvehra_skull_done_munching, 0.0f);
    // Counted down before the test, so at game_speed 1 the skull holds on for 69 ticks and the
    // 70th brings the large bleed and the departure.
    d->timer -= game_speed;
    if (d->timer <= 0.0f) {
        if (d->victim_pdata) plyr_bleed_large_ext(d->victim_pdata, 9, d->victim_pdata);
        return then(pfx_duskelvehra_skull_done_munching, 0.0f);
    }
    // The bite point lies 0.32 from bone 9 along the bone's own z axis, so it follows the victim's
    // turning. Only x and z are taken; the skull keeps its height and turns to face a point 0.5
    // above the victim's position.
    const RwV3d bite = {0.0f, 0.0f, 0.32f};
    RwV3d at;
    get_bone_offset_world_pos(victim, 9, &bite, &at);
    skull->pos.x = at.x;
    skull->pos.z = at.z;
    const RwV3d body = {victim->pos.x - skull->pos.x, victim->pos.y + 0.5f - skull->pos.y,
                        victim->pos.z - skull->pos.z};
    skull_faces(skull, body);
    return 1.0f;
}

// The common way out after a bite, a deflection, a lost victim or an ended projectile. The skull
// is moved by hand along dir, scaled by game_speed: a deflected one, at 0.14, covers 0.07 in a
// tick at half speed. Past the arena limit it is destroyed and the companion ends.
f32 pfx_duskelvehra_skull_done_munching() {
    qxobj* skull = nullptr;
    qxpdata_duskelvehra_skull* d = running_skull(&skull);
    if (!d) return -1.0f;
    if (auto* chew = reinterpret_cast<qxpdata_anim*>(qxitem_get(&d->chew_anim)))
        chew->cur.rate = 0.2f;
    whoosh_check(&d->whoosh_pending, skull->pos);
    skull->pos.x += d->dir.x * game_speed;
    skull->pos.y += d->dir.y * game_speed;
    skull->pos.z += d->dir.z * game_speed;
    if (beyond_arena(skull->pos)) {
        qxhdr_destroy(&skull->header);
        return -1.0f;
    }
    return 1.0f;
}
