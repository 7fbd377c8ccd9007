// Hand-driven arena effects: their routines move, fade and recycle the particles through the
// instance's field arrays instead of update programs.
#include <cmath>
#include <cstring>

#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "kernel/utils.h"
#include "pfx/emitter.h"
#include "pfx/fx.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

// The embers and the smoke both start from these points, so each fire's two effects share a place.
// The starters pass the number of points by hand, so a changed array needs its starter changed
// too.
const RwV3d center[6] = {{-9.75f, 2.5f, 14.3f},  {0.0f, 2.5f, 16.2f},  {9.75f, 2.5f, 14.3f},
                         {-9.75f, 2.5f, -14.3f}, {0.0f, 2.5f, -16.2f}, {9.75f, 2.5f, -14.3f}};
const RwV3d modesel_small_fire_center[8] = {
    {-2.0f, 1.25f, -2.0f}, {2.0f, 1.25f, -2.0f}, {-2.2f, 2.0f, 2.5f},  {2.2f, 2.0f, 2.5f},
    {-2.2f, 2.0f, 7.5f},   {2.2f, 2.0f, 7.5f},   {-2.2f, 2.0f, 12.5f}, {2.2f, 2.0f, 12.5f}};

// All fires share these five values, so each sized routine sets the ones it needs just before the
// shared run. A routine that skipped one would get the value of whichever fire ran last. The
// embers also take their rise from fire_smoke_y_vel.
f32 fire_smoke_y_vel = 0.0f;
f32 fire_embers_spawn_box_size = 0.0f;
f32 fire_smoke_spawn_box_size = 0.0f;
f32 fire_smoke_particle_size = 0.0f;
s32 fire_smoke_spawn_interval = 0;

// A ring of past body angles. It must hold more entries than the lag, or the entry wanted would
// already be overwritten.
seabeast_angles ang_data[SEABEAST_HISTORY] = {};

namespace {

constexpr f32 kTwoPi = 6.28318530718f;
constexpr f32 kPi = 3.14159265359f;

// The field arrays of one effect: the current frame (p, c, s), the previous one (p0, c0, s0) and
// the property fields; null where the effect has no such field.
struct fields {
    pfx_instance* inst;
    u8 *p, *p0, *c, *c0, *s, *s0, *v, *age;
    s32 ps, cs, ss, vs, as;

    // Built anew on every run of a routine, because the frames rotate and the arrays behind -2 and
    // -1 change with them.
    explicit fields(pfx_instance* i) : inst(i) {
        p = pfx_get_field(i, -2, PFXRF_POSITION);
        p0 = pfx_get_field(i, -1, PFXRF_POSITION);
        c = pfx_get_field(i, -2, PFXRF_COLOR);
        c0 = pfx_get_field(i, -1, PFXRF_COLOR);
        s = pfx_get_field(i, -2, PFXRF_SIZE);
        s0 = pfx_get_field(i, -1, PFXRF_SIZE);
        v = pfx_get_field(i, -2, PFXPP_VELOCITY);
        age = pfx_get_field(i, -2, PFXPP_AGE);
        ps = pfx_get_struct_size(i, PFXRF_POSITION);
        cs = pfx_get_struct_size(i, PFXRF_COLOR);
        ss = pfx_get_struct_size(i, PFXRF_SIZE);
        vs = pfx_get_struct_size(i, PFXPP_VELOCITY);
        as = pfx_get_struct_size(i, PFXPP_AGE);
    }
    // The least that advance, add and age_of need. Colour and size are tested apart, since the
    // embers do without them.
    bool moving() const { return p && p0 && v && age; }
    f32& age_of(s32 i) const { return *pfx_f32_at(age, as, i); }
    u8* colour(s32 i) const { return c + static_cast<std::ptrdiff_t>(i) * cs; }
    const u8* colour0(s32 i) const { return c0 + static_cast<std::ptrdiff_t>(i) * cs; }

    // Position (current) = position (previous) + velocity x game speed.
    void advance(s32 i) const {
        f32* to = pfx_f32_at(p, ps, i);
        const f32* from = pfx_f32_at(p0, ps, i);
        const f32* vel = pfx_f32_at(v, vs, i);
        for (int a = 0; a < 3; ++a)
            to[a] = from[a] + vel[a] * game_speed;
    }
    // Replaces particle i by the last one (its previous render record and its properties).
    void replace_by_last(s32 i) const {
        // Works on the previous frame because the caller has yet to build the current record of i
        // from it. With 5 live and i = 1, record 4 moves to 1 and 4 stay live. If i is itself the
        // last, nothing is copied and the slot simply falls off the end, which callers must check
        // for.
        const s32 last = inst->live_count - 1;
        const pfx_render_frame& f = inst->frames[inst->prev_frame];
        if (f.position && f.stride > 0 && i != last)
            std::memcpy(f.position + static_cast<std::ptrdiff_t>(i) * f.stride,
                        f.position + static_cast<std::ptrdiff_t>(last) * f.stride, f.stride);
        if (inst->prop_stride > 0 && i != last)
            std::memcpy(inst->prop_memory + static_cast<std::ptrdiff_t>(i) * inst->prop_stride,
                        inst->prop_memory + static_cast<std::ptrdiff_t>(last) * inst->prop_stride,
                        inst->prop_stride);
        inst->live_count = last;
    }
    // A new particle after the last at pos, age 0, rising at rise; its index or -1 when full.
    s32 add(const RwV3d& at, f32 rise) const {
        // The array can't grow, so a full effect refuses the birth. Colour and size are left for
        // the caller to set, and moving() must have held, since the pointers are not tested here.
        if (inst->live_count >= inst->capacity) return -1;
        const s32 i = inst->live_count++;
        f32* to = pfx_f32_at(p, ps, i);
        to[0] = at.x;
        to[1] = at.y;
        to[2] = at.z;
        f32* vel = pfx_f32_at(v, vs, i);
        vel[0] = 0.0f;
        vel[1] = rise;
        vel[2] = 0.0f;
        age_of(i) = 0.0f;
        return i;
    }
    void set_colour(s32 i, u8 r, u8 g, u8 b, u8 a) const {
        if (!c) return;
        u8* o = colour(i);
        o[0] = r;
        o[1] = g;
        o[2] = b;
        o[3] = a;
    }
    void set_size(s32 i, f32 size) const {
        if (s) *pfx_f32_at(s, ss, i) = size;
    }
};

qxobj* object_of(const qxitem& i) {
    qxhdr* h = qxitem_get(&i);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

qxobj* emitter_of(pfx* e) {
    return object_of(e->emitter_obj);
}

// Out of view the effect keeps last tick's frames: the rotation of this tick is undone.
bool hold_out_of_view(pfx_instance* inst, const RwV3d& at) {
    // Adding 2 modulo 3 steps back one frame, from 0 to 2 or from 1 to 0. Field pointers taken
    // earlier then belong to the wrong frames, so callers must return at once. Positions and ages
    // stand still until the point is in view again.
    if (is_pt_on_view_side_of_cam(&at)) return false;
    inst->cur_frame = (inst->cur_frame + 2) % 3;
    inst->prev_frame = (inst->prev_frame + 2) % 3;
    return true;
}

RwV3d jitter_xz(const RwV3d& at, f32 half_width) {
    return {at.x + sfrand(half_width), at.y, at.z + sfrand(half_width)};
}

// Emitter objects at the points, each updated; the effects in the list of starts.
void start_at(const RwV3d* points, s32 n, u32 oid, u32 pid, f32 (*routine)(),
              const pfx_template* row, f32 sort_bias, s32 word2, bool set_fade) {
    // A point whose effect can't be created is passed over and the rest still start. A negative
    // word2 leaves the integer word alone, as the embers need, since they count down in a float
    // word.
    for (s32 k = 0; k < n; ++k) {
        pfx* e = nullptr;
        if (!create_pfx(oid, pid, routine, &e, row) || !e) continue;
        if (qxobj* o = emitter_of(e)) {
            o->pos = points[k];
            update_qxobj(o);
        }
        e->sort_bias = sort_bias;
        if (word2 >= 0) e->user[PFX_USER_INT].i = word2;
        if (set_fade) e->user[PFX_USER_FLOAT + 2].f = 0.0f;
    }
}

} // namespace

// ---- starters ----

void start_holmvar_lava_smoke() {
    pfx* e = nullptr;
    if (!create_pfx(0x203C, 0x202A, pfx_holmvar_lava_smoke_proc, &e, &pfx_table[1]) || !e)
        return;
    // The object marks the middle of the smoke ring, which the routine takes to be the origin
    // without asking the object.
    if (qxobj* o = emitter_of(e)) {
        o->pos = {0.0f, 0.0f, 0.0f};
        update_qxobj(o);
    }
    // Holds back the first births: the routine counts 4 down to 0 over four ticks and emits on the
    // fifth.
    e->user[PFX_USER_INT].i = 4;
}

void start_holmvar_fire_embers() {
    start_at(center, 6, 0x203F, 0x202B, pfx_med_fire_embers_proc, &pfx_table[3], 20.0f, -1,
             false);
}

void start_modeselect_small_fire_embers() {
    start_at(modesel_small_fire_center, 8, 0x203F, 0x202B, pfx_small_fire_embers_proc,
             &pfx_table[13], 20.0f, -1, false);
}

void start_holmvar_fire_smoke() {
    // The 2 is the first wait before smoke appears and matches the interval the medium routine
    // sets later. The fade fraction starts from 0.
    start_at(center, 6, 0x203C, 0x202A, pfx_med_fire_smoke_proc, &pfx_table[2], 15.0f, 2, true);
}

void start_modeselect_small_fire_smoke() {
    start_at(modesel_small_fire_center, 8, 0x203C, 0x202A, pfx_small_fire_smoke_proc,
             &pfx_table[12], 80.0f, 7, false);
}

// ---- fire ----

f32 pfx_small_fire_embers_proc() {
    fire_smoke_y_vel = 0.03f;
    fire_embers_spawn_box_size = 0.2f;
    return pfx_fire_embers_run();
}

f32 pfx_med_fire_embers_proc() {
    fire_smoke_y_vel = 0.12f;
    fire_embers_spawn_box_size = 0.5f;
    return pfx_fire_embers_run();
}

f32 pfx_small_fire_smoke_proc() {
    fire_smoke_y_vel = 0.02f;
    fire_smoke_spawn_box_size = 0.2f;
    fire_smoke_particle_size = 0.5f;
    fire_smoke_spawn_interval = 7;
    return pfx_fire_smoke_run();
}

f32 pfx_med_fire_smoke_proc() {
    fire_smoke_y_vel = 0.12f;
    fire_smoke_spawn_box_size = 0.45f;
    fire_smoke_particle_size = 1.0f;
    fire_smoke_spawn_interval = 2;
    return pfx_fire_smoke_run();
}

f32 pfx_fire_embers_run() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    qxobj* emitter = emitter_of(e);
    const fields f(inst);
    if (!emitter || !f.moving()) return -1.0f;
    // Returns 1.0 and not -1.0, so the process lives on and the fire resumes when it comes back
    // into view.
    if (hold_out_of_view(inst, emitter->pos)) return 1.0f;
    for (s32 i = 0; i < inst->live_count; ++i) {
        // The routine retires its embers itself, after 32 ticks, although the template rows say
        // 36.
        if (f.age_of(i) > 32.0f) {
            f.replace_by_last(i);
            // The ember removed was the last one, so this slot is no longer live. Otherwise the
            // slot now holds the former last ember, which is moved below in this same pass.
            if (i >= inst->live_count) break;
        }
        f.advance(i);
        f.age_of(i) += game_speed;
    }
    f32& countdown = e->user[PFX_USER_FLOAT].f;
    // At speed 1 the word goes 2, 1, 0, so one ember is born every third tick. That keeps about a
    // dozen alive, well under the capacity of 40. A birth comes after the loop and so stays at its
    // starting point for its first tick.
    if (countdown <= 0.0f) {
        f.add(jitter_xz(emitter->pos, fire_embers_spawn_box_size), fire_smoke_y_vel);
        countdown = 2.0f;
    } else {
        countdown -= game_speed;
    }
    return 1.0f;
}

f32 pfx_fire_smoke_run() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    qxobj* emitter = emitter_of(e);
    const fields f(inst);
    if (!emitter || !f.moving() || !f.c || !f.c0 || !f.s || !f.s0) return -1.0f;
    // As a power of game speed, the growth over a stretch of play does not depend on how many
    // ticks it is cut into.
    const f32 grow = std::pow(1.03f, game_speed);
    f32& fade = e->user[PFX_USER_FLOAT + 2].f;
    // Smoke loses 5 alpha a tick at speed 1, so 255 lasts 51 ticks, about its whole life. The
    // fraction is kept: at speed 0.5 the first tick takes 2 and the next takes 3. This runs before
    // the view test, so hidden ticks use up their own share and cause no jump in alpha later.
    fade += 5.0f * game_speed;
    const f32 whole = std::floor(fade);
    fade -= whole;
    const s32 k = whole > 255.0f ? 255 : static_cast<s32>(whole);
    if (hold_out_of_view(inst, emitter->pos)) return 1.0f;
    for (s32 i = 0; i < inst->live_count; ++i) {
        if (f.age_of(i) > 50.0f) {
            f.replace_by_last(i);
            if (i >= inst->live_count) break;
        }
        f.advance(i);
        *pfx_f32_at(f.s, f.ss, i) = *pfx_f32_at(f.s0, f.ss, i) * grow;
        const u8* c0 = f.colour0(i);
        // Stops at 0, since alpha 3 less 5 would wrap round to 254 and make the smoke flash.
        f.set_colour(i, c0[0], c0[1], c0[2], c0[3] < k ? 0 : static_cast<u8>(c0[3] - k));
        f.age_of(i) += game_speed;
    }
    s32& countdown = e->user[PFX_USER_INT].i;
    // This wait counts ticks whatever the game speed: an interval of 2 emits every third tick and
    // one of 7 every eighth. The birth count is asked for only on those ticks, so its carry does
    // not build up in between.
    if (countdown == 0) {
        const s32 births = pfx_emitter_get_birthcount(inst, game_speed);
        for (s32 b = 0; b < births; ++b) {
            const s32 i = f.add(jitter_xz(emitter->pos, fire_smoke_spawn_box_size),
                                fire_smoke_y_vel);
            // The effect is full, so the remaining births would fail as well.
            if (i < 0) break;
            f.set_size(i, fire_smoke_particle_size);
            f.set_colour(i, 255, 255, 255, 255);
        }
        countdown = fire_smoke_spawn_interval;
    } else {
        countdown -= 1;
    }
    return 1.0f;
}

// ---- lava smoke ----

f32 pfx_holmvar_lava_smoke_proc() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const fields f(inst);
    // No emitter object is needed here, as the ring is centred on the origin. There is no view
    // test either, so this smoke keeps moving off screen.
    if (!f.moving() || !f.c || !f.c0 || !f.s || !f.s0) return -1.0f;
    for (s32 i = 0; i < inst->live_count; ++i) {
        if (f.age_of(i) > 130.0f) {
            f.replace_by_last(i);
            if (i >= inst->live_count) break;
        }
        f.advance(i);
        const u8* c0 = f.colour0(i);
        u8 alpha = c0[3];
        // Full alpha for the first 65 ticks, then 2 less on each tick. By the end at 130 ticks a
        // puff that began at 255 is down to about 125, at speed 1.
        if (f.age_of(i) > 65.0f) alpha = alpha > 2 ? static_cast<u8>(alpha - 2) : 0;
        f.set_colour(i, c0[0], c0[1], c0[2], alpha);
        f.age_of(i) += game_speed;
        *pfx_f32_at(f.s, f.ss, i) = *pfx_f32_at(f.s0, f.ss, i);
    }
    s32& countdown = e->user[PFX_USER_INT].i;
    // The particles above move on every tick, and only the births wait, so they come every fifth
    // tick.
    if (countdown != 0) {
        countdown -= 1;
        return 1.0f;
    }
    countdown = 4;
    const s32 births = pfx_emitter_get_birthcount(inst, game_speed);
    // The births spread round the camera's yaw. Without a camera the yaw counts as 0.
    const f32 yaw = camera_obj ? camera_obj->ang.y : 0.0f;
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    for (s32 b = 0; b < births; ++b) {
        // The draws are bounded: until the frame reloads the random table, its values can repeat
        // and keep landing in the sector; such a birth is skipped.
        f32 a = 1.6f;
        // The starting value of 1.6 lies in the barred sector, 1.1 to 2.1, so at least one draw is
        // made. A negative angle must be brought into 0 to 2 pi before the test: -5 becomes 1.28,
        // which is barred, though the raw value would pass.
        for (s32 draw = 0; draw < 32 && a >= 1.1f && a <= 2.1f; ++draw) {
            a = std::fmod(yaw + sfrand(kPi / 2.0f), kTwoPi);
            if (a < 0.0f) a += kTwoPi;
        }
        if (a >= 1.1f && a <= 2.1f) continue;
        RwV3d at;
        get_point_on_circle(&origin, &at, 14.04f, a);
        // The circle gives only the place round the ring. The height is set here, so the smoke
        // starts below y = 0 and rises from there.
        at.y = -1.0f;
        const s32 i = f.add(at, 0.05f);
        if (i < 0) break;
        f.set_size(i, 4.0f);
        f.set_colour(i, 251, 128, 29, 255);
    }
    return 1.0f;
}

// ---- sea creature ----

namespace {

// One rocking angle, kept unwrapped; the object gets it wrapped into 0 to 2 pi.
struct rocker {
    f32 value;
    f32 dir;
    f32 limit;
    // The swing is fastest in the middle and slows towards the limit: with a limit of 0.05, a
    // value of 0.025 moves by 0.0003. The smallest step carries the angle just past the limit,
    // where the direction flips. Without it the steps would shrink towards nothing and the rocking
    // would never turn back.
    void step() {
        f32 d = 0.0006f * (limit - std::fabs(value)) / limit;
        if (d < 0.00006f) d = 0.00006f;
        if (value > limit) dir = -1.0f;
        if (value < -limit) dir = 1.0f;
        value += dir * d;
    }
};

// fmod keeps the sign of its input, so a negative remainder gets a full turn added.
f32 wrap_2pi(f32 a) {
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}
// Gives the same angle between -pi and pi: 6.2 becomes about -0.083. Without this, a body tilted
// slightly backwards would start far above the limit and creep back through a whole turn.
f32 unwrap(f32 a) {
    a = wrap_2pi(a);
    return a > kPi ? a - kTwoPi : a;
}

} // namespace

f32 p_seabeast_motion_ctrl() {
    const qxpdata_seabeast* d = reinterpret_cast<const qxpdata_seabeast*>(apdata);
    qxobj* body = d ? object_of(d->body) : nullptr;
    qxobj* head = d ? object_of(d->head) : nullptr;
    if (!body || !head) return -1.0f;
    // Fills the history with the present pose, so for the first 30 ticks the head copies that and
    // not zeros.
    for (seabeast_angles& a : ang_data)
        a = {body->ang.x, body->ang.z};
    for (qxobj* o : {body, head}) {
        // The turn about y is left to the object's own motion, at the same rate for both parts.
        // Only x and z are written by the loop below.
        o->motion_flags |= QXOBJ_SPIN | QXOBJ_ANG_ALWAYS | QXOBJ_POS_ALWAYS;
        o->spin = {0.0f, 0.0005f, 0.0f};
    }
    rocker roll = {unwrap(body->ang.z), 1.0f, 0.05f};
    rocker pitch = {unwrap(body->ang.x), 1.0f, 0.04f};
    for (s32 i = 0;; i = (i + 1) % SEABEAST_HISTORY) {
        // Stored before the steps, so each entry is the pose the body had at the start of its
        // tick.
        ang_data[i] = {body->ang.x, body->ang.z};
        roll.step();
        body->ang.z = wrap_2pi(roll.value);
        pitch.step();
        body->ang.x = wrap_2pi(pitch.value);
        // Adding the history size keeps the index from going negative, as % keeps the sign: at i =
        // 10 the entry is (10 - 30 + 50) % 50 = 30, written 30 ticks ago.
        const seabeast_angles& then =
            ang_data[(i - SEABEAST_LAG + SEABEAST_HISTORY) % SEABEAST_HISTORY];
        head->ang.x = then.pitch;
        head->ang.z = then.roll;
        qxproc_sleep(1.0f);
        const qxpdata_seabeast* now = reinterpret_cast<const qxpdata_seabeast*>(apdata);
        // Either object can go while the process sleeps, so the pointers from before are dropped
        // and both are looked up again through their handles.
        body = now ? object_of(now->body) : nullptr;
        head = now ? object_of(now->head) : nullptr;
        if (!body || !head) qxproc_die();
    }
}

// ---- lava morphs ----

namespace {

constexpr morph_key key(u16 tick, u8 from, u8 to, f32 weight) {
    return {tick, from, to, weight};
}

// Each weight here is 1, unlike the other embryo scripts, which ease in through 0.15, 0.5 and
// 0.85.
const morph_key embryo_init_keys[] = {key(0, 0, 1, 1),  key(10, 1, 2, 1), key(20, 2, 3, 1),
                                      key(30, 3, 4, 1), key(40, 4, 2, 1), key(50, 2, 1, 1),
                                      key(60, 1, 0, 1)};
const morph_key embryo_still_keys[] = {key(0, 0, 1, 0), key(40, 0, 1, 0.15f),
                                       key(80, 0, 1, 0.5f), key(120, 0, 1, 0.85f),
                                       key(200, 0, 1, 1)};
const morph_key embryo_pulse_keys[] = {key(0, 1, 2, 0), key(20, 1, 2, 0.15f),
                                       key(40, 1, 2, 0.5f), key(60, 1, 2, 0.85f),
                                       key(80, 1, 2, 1)};
const morph_key embryo_wiggle_keys[] = {
    key(0, 2, 3, 0),       key(20, 2, 3, 0.15f),  key(40, 2, 3, 0.5f),   key(60, 2, 3, 0.85f),
    key(80, 2, 3, 1),      key(100, 3, 4, 0.15f), key(120, 3, 4, 0.5f),  key(140, 3, 4, 0.85f),
    key(160, 3, 4, 1),     key(180, 4, 2, 0.15f), key(200, 4, 2, 0.5f),  key(220, 4, 2, 0.85f),
    key(240, 4, 2, 1)};
const morph_key embryo_return_keys[] = {
    key(0, 2, 1, 0),      key(20, 2, 1, 0.15f),  key(40, 2, 1, 0.5f),  key(60, 2, 1, 0.85f),
    key(80, 2, 1, 1),     key(100, 1, 0, 0.15f), key(120, 1, 0, 0.5f), key(140, 1, 0, 0.85f),
    key(160, 1, 0, 1)};
// The barf keys at a tick scale (the fall plays them three times slower).
#define LAVA_BARF_KEYS(T)                                                                         \
    key(0 * T, 0, 1, 0), key(10 * T, 0, 1, 0.25f), key(20 * T, 0, 1, 0.5f),                       \
        key(30 * T, 0, 1, 0.75f), key(40 * T, 0, 1, 1), key(50 * T, 1, 2, 0.25f),                 \
        key(60 * T, 1, 2, 0.5f), key(70 * T, 1, 2, 0.75f), key(80 * T, 1, 2, 1),                  \
        key(90 * T, 2, 3, 0.25f), key(100 * T, 2, 3, 0.5f), key(110 * T, 2, 3, 0.75f),            \
        key(120 * T, 2, 3, 1), key(130 * T, 3, 0, 0.25f), key(140 * T, 3, 0, 0.5f),               \
        key(150 * T, 3, 0, 0.75f), key(160 * T, 3, 0, 1), key(170 * T, 3, 0, 1)
// The scale multiplies the ticks alone, so both scripts pass through the same shapes: the last key
// falls at tick 170 here and at 510 for the fall.
const morph_key lava_barf_keys[] = {LAVA_BARF_KEYS(1)};
const morph_key lava_fall_keys[] = {LAVA_BARF_KEYS(3)};
#undef LAVA_BARF_KEYS

// The count is given by hand and not taken from N, because each script below passes one less than
// its number of keys, such as 6 for the seven init keys. Adding a key means raising that count
// too.
template <size_t N> constexpr morph_script script(u32 count, const morph_key (&keys)[N]) {
    return {count, keys};
}

} // namespace

const morph_script lava_embryo_init_script = script(6, embryo_init_keys);
const morph_script lava_embryo_still_script = script(4, embryo_still_keys);
const morph_script lava_embryo_pulse_script = script(4, embryo_pulse_keys);
const morph_script lava_embryo_wiggle_script = script(12, embryo_wiggle_keys);
const morph_script lava_embryo_return_script = script(8, embryo_return_keys);
const morph_script lava_barf_script = script(17, lava_barf_keys);
const morph_script lava_fall_script = script(17, lava_fall_keys);

f32 p_lava_barf_and_falls_ctrl() {
    // Only starts the morphs and then ends; nothing here steers them afterwards. Without a
    // background object it ends with nothing started.
    if (bgnd_obj) {
        obj_start_morph(bgnd_obj, 0x10, &lava_barf_script, 0);
        obj_start_morph(bgnd_obj, 0x15, &lava_barf_script, 0);
        obj_start_morph(bgnd_obj, 0x11, &lava_fall_script, 0);
    }
    return -1.0f;
}

f32 p_lava_embryo_ctrl() {
    morph_pdata* m = bgnd_obj ? obj_start_morph(bgnd_obj, 7, &lava_embryo_init_script, 2) : nullptr;
    if (!m) qxproc_die();
    qxitem held;
    // The process keeps a handle and not the pointer, since it sleeps for long stretches in which
    // the record may go.
    qxitem_set(&held, &m->header);
    // The record dies with the object; the process ends with it.
    auto play = [&held](const morph_script* s, u32 mode, f32 ticks) {
        // Looked up again before every script, and the process dies here if the record has gone
        // during the last sleep.
        morph_pdata* r = reinterpret_cast<morph_pdata*>(qxitem_get(&held));
        if (!r) qxproc_die();
        morph_set_script(r, s, mode);
        if (ticks > 0.0f) qxproc_sleep(ticks);
    };
    // Each sleep is a whole multiple of the tick of its script's last key: 600 is three times 200,
    // 240 three times 80, 480 twice 240, and 160 once 160. Changed keys need their sleep changed
    // with them.
    play(&lava_embryo_still_script, 2, 600.0f);
    for (;;) {
        // The order matters, as each script begins at the shape the one before ends on: the pulse
        // goes from 1 to 2, the wiggle leaves 2 and comes back to it, the return goes through 1 to
        // 0, and the still script leads from 0 to 1 again. Swapping two would make the shape jump.
        play(&lava_embryo_pulse_script, 2, 240.0f);
        play(&lava_embryo_wiggle_script, 0, 480.0f);
        play(&lava_embryo_return_script, 2, 160.0f);
        play(&lava_embryo_still_script, 2, 600.0f);
    }
}
