// Hail, rain and snow: falls in a box placed before the camera (or, on the quest map, in the
// camera's own frame), splashes on the floor and on the fighters, and hail bouncing. The walks
// read each particle's previous position and write the current one; a particle waiting to be
// born again is parked far out of sight.
#include "effects/yzu_weather.h"

#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_proc.h"
#include "kernel/utils.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"
#include "platform/os/CRand.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cmath>
#include <cstddef>

// Seven bones appear twice, first with an offset straight up and then with the same height shifted
// in x and z. plyr_birth::point adds the offset along the world axes, so it does not turn with the
// bone.
const weather_splash_point qxpfx_plyr_bone_id_splash_table[WEATHER_SPLASH_POINTS] = {
    {16, {0.0f, 0.25f, 0.0f}},   {23, {0.0f, 0.15f, 0.0f}},  {15, {0.0f, 0.18f, 0.0f}},
    {5, {0.0f, 0.22f, 0.0f}},    {22, {0.0f, 0.15f, 0.0f}},  {4, {0.0f, 0.22f, 0.0f}},
    {17, {0.0f, 0.18f, 0.0f}},   {16, {0.08f, 0.25f, 0.08f}}, {4, {0.1f, 0.22f, 0.1f}},
    {15, {0.08f, 0.18f, 0.08f}}, {5, {0.08f, 0.22f, 0.08f}}, {23, {0.1f, 0.15f, 0.1f}},
    {17, {0.08f, 0.18f, 0.08f}}, {22, {0.1f, 0.15f, 0.1f}},
};

// The next table row for splashes and for hail, kept apart so that neither moves the other on.
// Both outlive the effect and carry on where the last birth left them.
s32 weather_psplash_row = 0;
s32 weather_hail_plyr_row = 0;

namespace {

// The property records the two layout-checking falls walk with a fixed stride.
struct rain_record {
    RwV3d offset;
    f32 age;
};
// AGE picks the picture and wraps, so it cannot also measure the fall; fall_time does that and
// restarts at birth.
struct hail_record {
    RwV3d offset;
    f32 age; // the flip-book cell
    f32 fall_time;
};
// The falls cast the start of the offset field to these structs, so the member offsets are fixed
// here at compile time and compared with the instance's real layout at run time by rain_layout and
// hail_layout.
static_assert(sizeof(rain_record) == 16 && offsetof(rain_record, age) == 12);
static_assert(sizeof(hail_record) == 20 && offsetof(hail_record, age) == 12 &&
              offsetof(hail_record, fall_time) == 16);
constexpr s32 kRenderStride = 16; // position and colour

constexpr s32 kPreSteps = 600;
// At this height a particle also counts as lying below the ground in the walks that test for it.
const RwV3d kParked = {-10000.0f, -10000.0f, -10000.0f};

// A property field's array (pfx_get_field has none for the two vectors 0x303 and 0x304).
u8* prop_field(pfx_instance* inst, u32 f) {
    // The pointer array starts at PFXPP_VELOCITY, so that id is index 0. An id outside the range
    // yields null, as can a field the effect lacks, and callers test for both at once.
    return f >= PFXPP_VELOCITY && f <= PFXPP_INT8 ? inst->prop_ptr[f - PFXPP_VELOCITY] : nullptr;
}

// The fields of one walk: the current render frame (written), the previous one (read) and the
// property records.
struct weather_walk {
    pfx_instance* inst;
    u8 *pos, *pos0;
    s32 rs, ps;

    explicit weather_walk(pfx_instance* i)
        : inst(i), pos(pfx_get_field(i, -2, PFXRF_POSITION)),
          pos0(pfx_get_field(i, -1, PFXRF_POSITION)), rs(pfx_get_struct_size(i, PFXRF_POSITION)),
          ps(i->prop_stride) {}
    RwV3d& at(s32 k) const { return *reinterpret_cast<RwV3d*>(pfx_f32_at(pos, rs, k)); }
    const RwV3d& at0(s32 k) const { return *reinterpret_cast<const RwV3d*>(pfx_f32_at(pos0, rs, k)); }
    u8* field(u32 f) const { return prop_field(inst, f); }
    // base is the start of one field and ps the size of the whole record, so in a 20 byte record
    // particle 3 lies 60 bytes on. T must be the type stored in that field.
    template <class T>
    T& prop(u8* base, s32 k) const {
        return *reinterpret_cast<T*>(base + static_cast<std::ptrdiff_t>(k) * ps);
    }
};

// The camera the effect was last drawn with: its position and the heading of its look axis.
struct weather_camera {
    RwV3d c;
    f32 s, co;
    // The offset's x and z turned by the camera's yaw.
    RwV3d turned(const RwV3d& o, f32 x, f32 y, f32 z) const {
        // The y is passed in rather than taken from the offset, because callers raise it
        // differently. With s = 1 and co = 0, an offset of 5 in z comes out as 5 in x, so box
        // depth follows the camera's heading.
        return {o.x * co + o.z * s + x, y, o.z * co - o.x * s + z};
    }
};
// Row 2 of the matrix is the look axis and row 3 the position. Only the yaw is kept and the pitch
// dropped, so the box stays level when the camera looks up or down.
weather_camera camera_of(const pfx_instance* inst) {
    const f32(*m)[4] = inst->camera_matrix;
    const RwV3d look = {m[2][0], m[2][1], m[2][2]};
    RwV3d ang;
    v3_to_xy_ang(&ang, &look);
    return {{m[3][0], m[3][1], m[3][2]}, std::sin(ang.y), std::cos(ang.y)};
}

RwV3d moved(const RwV3d& p, const RwV3d& v, f32 speed) {
    return {p.x + v.x * speed, p.y + v.y * speed, p.z + v.z * speed};
}

// Births of this tick. Every weather particle is born again in place, and the walks count all
// of them live for the drawing, so the whole capacity is room for births: counted against the
// live count they leave, no birth would come after the first tick.
s32 weather_births(pfx_instance* inst) {
    inst->live_count = 0;
    return pfx_emitter_get_birthcount(inst, game_speed);
}

// Frames 0, 1 and 2 are all written because a walk reads the frame before the current one; a frame
// left out would hand it an old position.
void park_all(pfx_instance* inst, const RwV3d& at) {
    const s32 rs = pfx_get_struct_size(inst, PFXRF_POSITION);
    for (s32 f = 0; f < 3; ++f) {
        u8* p = pfx_get_field(inst, f, PFXRF_POSITION);
        for (s32 k = 0; p && k < inst->capacity; ++k)
            *reinterpret_cast<RwV3d*>(pfx_f32_at(p, rs, k)) = at;
    }
}

// Takes a low corner and an extent, not two corners: -7 with 14 spans -7 to 7. A field the effect
// lacks is passed over.
void fill_box(pfx_instance* inst, u32 field, const RwV3d& low, const RwV3d& size) {
    if (u8* f = prop_field(inst, field))
        generate_cube_table(inst->capacity, &low, &size, f, inst->prop_stride);
}

// T decides the bits written, so an integer field needs an s32 value, as the builders do with
// s32{0}.
template <class T>
void fill_field(pfx_instance* inst, u32 field, T value) {
    u8* f = prop_field(inst, field);
    for (s32 k = 0; f && k < inst->capacity; ++k)
        *reinterpret_cast<T*>(f + static_cast<std::ptrdiff_t>(k) * inst->prop_stride) = value;
}

// Each particle's alpha by the depth of its box offset, from the instance colour.
void alpha_by_depth(pfx_instance* inst, f32 near_z, f32 far_z, f32 near_factor, f32 far_factor) {
    // Reads the box offsets and the instance colour, so a builder must fill PFXPP_VEC3 first, and
    // the starters must have set the colour before they call the builder.
    f32 r, g, b, a;
    pfx_native_get_rgba(inst->rgba, &r, &g, &b, &a);
    const u8 colour[4] = {static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b),
                          static_cast<u8>(a)};
    set_alpha_from_pos(inst, prop_field(inst, PFXPP_VEC3), inst->prop_stride, colour, 1,
                       near_z, far_z, near_factor, far_factor);
}

void bind_to_camera(pfx_instance* inst) {
    // A bound effect is drawn in the camera's frame, which is why the camera relative steps use
    // box offsets as positions without turning them. Without a camera object the effect stays
    // unbound.
    if (camera_obj) pfx_bind_render_to_obj(yzu_effect_of(inst), camera_obj, 0);
}

// Lit by a black point light that the snow fall moves to the camera: the flakes fade with
// their distance from it.
void light_snow(pfx_instance* inst) {
    inst->iflags |= PFXI_LIGHT;
    inst->light_attn[0] = 1.0f;
    inst->light_attn[1] = 0.0f;
    inst->light_attn[2] = 0.013850415f;
    pfx_native_set_rgba(&inst->light_rgba, 0.0f, 0.0f, 0.0f, 255.0f);
    // Builders run after set_colour, so this white with alpha 0 takes the place of the colour
    // stored from the row.
    pfx_native_set_rgba(&inst->rgba, 255.0f, 255.0f, 255.0f, 0.0f);
    inst->iflags |= PFXI_INSTANCE_COLOR;
}

// Alpha comes in on its own since a starter's caller may override the row's.
void set_colour(pfx_instance* inst, const pfx_template& row, f32 alpha) {
    inst->iflags |= PFXI_INSTANCE_COLOR;
    pfx_native_set_rgba(&inst->rgba, row.red, row.green, row.blue, alpha);
    inst->iflags |= PFXI_GLOBAL_SIZE;
    inst->global_size = row.global_size;
}

// Null covers both a failed process and a missing effect, and the starters return on it without
// further setup.
pfx* weather_effect(const pfx_template& row, u32 pid, qxproc_code routine) {
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, row.capacity, row.render_mask, row.prop_mask, nullptr, pid,
                                 routine, &e) ||
        !e)
        return nullptr;
    zol_pfx_set_texture(&e->instance, row.texture_art);
    return e;
}

void animate_row(pfx_instance* inst, const pfx_template& row) {
    pfx_texture_animate(inst, row.fb_sheet, row.fb_cell_w, row.fb_cell_h, row.fb_frames, 1.0f);
}

// Rows 49 and 65 bounce on the floor, row 50 off the fighters.
void start_hail_bounce(s32 kind, u32 pid, qxproc_code routine) {
    const pfx_template& row = pfx_yzu_table[kind];
    pfx* e = weather_effect(row, pid, routine);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    // Here WEATHER_CELLS is the number of pictures, while for splashes the same word holds the
    // ticks spent on one picture.
    if (row.fb_sheet) {
        animate_row(inst, row);
        e->user[WEATHER_CELLS].i = row.fb_frames;
    }
    set_colour(inst, row, row.alpha);
    inst->spawn.birth_rate = row.birth_rate;
    // A lifetime in ticks for the bounces. The hail falls keep their picture count in this word
    // instead, so the words cannot be read without knowing the routine.
    e->user[WEATHER_LIFE].i = row.lifetime;
    e->user[WEATHER_GRAVITY].f = row.accel_y;
    e->sort_bias = -1000.0f;
    // Last, because the builder may overwrite words set above and alpha_by_depth needs the colour.
    if (row.builder) row.builder(inst);
}

// ---- the falls' steps ----

// The falls' walk: a particle at or below the floor is born while births are left, where
// born(k) puts it, else waits at the far x and z; one above it falls by fall(k, p).
template <class Born, class Fall>
void fall_walk(pfx* e, const weather_walk& w, f32 far, Born born, Fall fall) {
    // The previous frame decides the state and the current one receives the result, so each of the
    // three branches must write a position; a slot skipped would show what an older frame held.
    pfx_instance* inst = &e->instance;
    s32 births = weather_births(inst);
    const f32 floor = e->user[WEATHER_FLOOR].f;
    for (s32 k = 0; k < inst->capacity; ++k) {
        const RwV3d p = w.at0(k);
        if (p.y > floor) {
            w.at(k) = fall(k, p);
        } else if (births > 0) {
            --births;
            w.at(k) = born(k);
        } else {
            // Keeps p.y, which is at or below the floor, so the particle is again found waiting on
            // the next tick and gets another chance of birth.
            w.at(k) = {far, p.y, far};
        }
    }
    // Restores the count that weather_births set to zero.
    inst->live_count = inst->capacity;
}

// The walk views offset and age as one rain_record, which holds only if both strides and the
// distance between the fields match. On a mismatch the routine ends the effect instead of reading
// wrong bytes.
bool rain_layout(const weather_walk& w) {
    const u8* off = w.field(PFXPP_VEC3);
    return w.pos && w.pos0 && off && w.rs == kRenderStride &&
           w.ps == static_cast<s32>(sizeof(rain_record)) &&
           w.field(PFXPP_AGE) == off + offsetof(rain_record, age);
}
bool hail_layout(const weather_walk& w) {
    const u8* off = w.field(PFXPP_VEC3);
    return w.pos && w.pos0 && off && w.rs == kRenderStride &&
           w.ps == static_cast<s32>(sizeof(hail_record)) &&
           w.field(PFXPP_AGE) == off + offsetof(hail_record, age) &&
           w.field(PFXPP_FLOAT5) == off + offsetof(hail_record, fall_time);
}

f32 hail_fall_step(pfx* e, bool camera_frame) {
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    if (!hail_layout(w)) return -1.0f;
    u8* base = w.field(PFXPP_VEC3);
    const weather_camera cam = camera_of(inst);
    // Drawn once per tick, so the stones born together share one shift of the box and the next
    // tick's births get another.
    const f32 x = cam.c.x + sfrand(e->user[WEATHER_SPREAD].f);
    const f32 z = cam.c.z + sfrand(0.3f);
    const f32 g = e->user[WEATHER_GRAVITY].f, speed = game_speed;
    // WEATHER_LIFE holds the picture count for hail, as start_qxpfx_weather put it there.
    const f32 cells = static_cast<f32>(e->user[WEATHER_LIFE].i);
    fall_walk(
        e, w, 10000.0f,
        [&](s32 k) {
            hail_record& r = w.prop<hail_record>(base, k);
            // A random first picture keeps stones born in the same tick from tumbling in step.
            r.age = frand(cells);
            r.fall_time = 0.0f;
            // In the camera's own frame the offset already is the position; otherwise it is turned
            // by the yaw and moved to the camera.
            return camera_frame ? r.offset : cam.turned(r.offset, x, r.offset.y, z);
        },
        [&](s32 k, const RwV3d& p) {
            hail_record& r = w.prop<hail_record>(base, k);
            // Speed grows with fall_time, which is still 0 in the first step. At speed 1.0 the
            // drops are 0, g, 2g and 3g, so 6g after four steps.
            const RwV3d out = {p.x, p.y + g * speed * r.fall_time, p.z};
            r.fall_time += speed;
            r.age += speed;
            if (r.age >= cells) r.age = 0.0f;
            return out;
        });
    return 1.0f;
}

f32 camera_rain_step(pfx* e) {
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    u8* off = w.field(PFXPP_VEC3);
    u8* age = w.field(PFXPP_AGE);
    if (!w.pos || !w.pos0 || !off || !age) return -1.0f;
    const f32 g = e->user[WEATHER_GRAVITY].f, speed = game_speed;
    fall_walk(
        e, w, -10000.0f,
        [&](s32 k) {
            // Starting at 1 makes the very first step fall by speed times g, unlike the hail,
            // whose fall time starts at 0.
            w.prop<f32>(age, k) = 1.0f;
            return w.prop<RwV3d>(off, k);
        },
        [&](s32 k, const RwV3d& p) {
            f32& a = w.prop<f32>(age, k);
            const RwV3d out = {p.x, p.y + speed * g * a, p.z};
            a += 1.0f; // steps, not game time
            return out;
        });
    return 1.0f;
}

f32 camera_snow_step(pfx* e) {
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    u8* off = w.field(PFXPP_VEC3);
    u8* vel = w.field(PFXPP_VEC4);
    if (!w.pos || !w.pos0 || !off || !vel) return -1.0f;
    const f32 floor = e->user[WEATHER_FLOOR].f;
    const f32 speed = game_speed;
    for (s32 k = 0; k < inst->capacity; ++k) {
        const RwV3d p = w.at0(k);
        // Snow asks the emitter for nothing: a flake at the floor goes straight back to its own
        // box offset, so the number in the air does not depend on a birth rate.
        if (p.y <= floor) {
            w.at(k) = w.prop<RwV3d>(off, k);
        } else {
            const RwV3d& v = w.prop<RwV3d>(vel, k);
            w.at(k) = moved(p, v, speed);
        }
    }
    inst->live_count = inst->capacity;
    return 1.0f;
}

f32 camera_hail_step(pfx* e) {
    return hail_fall_step(e, true);
}

// The steps the pre routines run in advance, each in a render frame of its own; then the
// steady routine takes over in this same dispatch.
f32 run_ahead(f32 (*step)(pfx*), qxproc_code steady) {
    // Fills the sky before the first picture: 600 steps spread the particles over the whole
    // height, where a plain start would show them leaving the box together.
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    for (s32 k = 0; k < kPreSteps; ++k) {
        // The steps read the previous frame and write the current one, so without a new frame for
        // each the next step would not start from the last one's result.
        pfx_frame_begin(inst);
        const f32 r = step(e);
        pfx_frame_end(inst);
        // A step that lacks its fields ends the effect here, before the steady routine is entered.
        if (r < 0.0f) return r;
    }
    jump_sleep_nostack(steady, 0.0f);
    return 1.0f;
}

// ---- the fighters' splashes and bounces ----

// The one birth a tick may have: limit + 1 live particles met so far in the walk, the first
// player's fighter when the library's rand answer is odd.
struct plyr_birth {
    // The rate acts as a divisor, as ticks per extra particle. With rate 10, after 35 ticks the
    // limit is 3 and up to 4 may live; up to tick 10, or with a rate of 0, it is 0 and one may
    // live.
    s32 limit;
    s32 live = 0;
    bool born = false;
    explicit plyr_birth(const pfx* e) {
        const s32 lived = static_cast<s32>(e->time_lived);
        const s32 rate = e->instance.spawn.birth_rate;
        limit = rate > 0 && lived > rate ? lived / rate : 0;
    }
    // live grows as the walk passes live particles, so the answer depends on those met before this
    // index and not on the total.
    bool allowed() const { return !born && live < limit + 1; }
    // The point of the next row of the table on a fighter; the counter wraps at 14.
    RwV3d point(s32* row) {
        // Marks the birth as spent and counts it live. The row is wrapped before use and advanced
        // after, so a counter left at 14 reads row 0. Callers must have checked both fighters, as
        // either may be drawn.
        born = true;
        ++live;
        if (*row >= WEATHER_SPLASH_POINTS) *row = 0;
        qxobj* o = (crt_rand() & 1) ? p1_obj : p2_obj;
        const weather_splash_point& s = qxpfx_plyr_bone_id_splash_table[*row];
        RwV3d at;
        get_bone_world_pos(o, s.bone, &at);
        ++*row;
        return {at.x + s.offset.x, at.y + s.offset.y, at.z + s.offset.z};
    }
};

// The flip-book step of a splash: AGE moves on one cell every user-word-3 ticks.
void splash_tick(pfx* e, f32& a, s32& k) {
    // k counts calls from 1. With 3 ticks per cell it goes 1, 2, 3, and the third call moves AGE
    // on and returns k to 1. AGE advances by game_speed, while k ignores it.
    if (k >= e->user[WEATHER_CELLS].i) {
        k = 1;
        a += game_speed;
    } else {
        ++k;
    }
}

// The splashes' walk: a dormant splash (AGE at the flip-book's length) is born where born(k, &at)
// puts it, or else parked; a live one steps through its cells in place, counted by live().
template <class Born, class Live>
void splash_walk(pfx* e, const weather_walk& w, u8* age, u8* tick, Born born, Live live) {
    pfx_instance* inst = &e->instance;
    const f32 cells = static_cast<f32>(inst->flipbook.ticks);
    for (s32 k = 0; k < inst->capacity; ++k) {
        f32& a = w.prop<f32>(age, k);
        s32& n = w.prop<s32>(tick, k);
        // An AGE below the flip-book's length means the splash is playing, so AGE serves as both
        // the picture and the state.
        if (a < cells) {
            live();
            splash_tick(e, a, n);
            // Copied although it does not move, because the current frame still holds an older
            // position.
            w.at(k) = w.at0(k);
        } else if (born(k, &w.at(k))) {
            // AGE 0 is the first picture and n = 1 the first of its ticks; playing starts on the
            // next walk.
            a = 0.0f;
            n = 1;
        } else {
            w.at(k) = kParked;
        }
    }
    inst->live_count = inst->capacity;
}

} // namespace

// ---- starters ----

void start_qxpfx_weather(s32 kind, f32 alpha) {
    // The kind fixes the routine and the process id; a kind not listed starts nothing. The journey
    // kinds begin in their pre routines, which run the fall ahead and then hand over.
    qxproc_code routine = nullptr;
    u32 pid = PID_WEATHER_FALL;
    switch (kind) {
    case YZU_HAIL_FALL: routine = p_qxpfx_weather_fall_anim; break;
    case YZU_RAIN:
    case YZU_RAIN_FILL: routine = p_qxpfx_weather_fall; break;
    case YZU_SNOW:
    case YZU_SNOW_FILL:
        routine = p_qxpfx_weather_snow_fall;
        pid = PID_WEATHER_SNOW;
        break;
    case YZU_JOURNEY_RAIN: routine = p_qxpfx_weather_camera_relative_fall_pre; break;
    case YZU_JOURNEY_SNOW:
        routine = p_qxpfx_weather_camera_relative_snow_fall_pre;
        pid = PID_WEATHER_SNOW;
        break;
    case YZU_JOURNEY_HAIL: routine = p_qxpfx_weather_camera_relative_animated_fall_pre; break;
    default: return;
    }
    const pfx_template& row = pfx_yzu_table[kind];
    pfx* e = weather_effect(row, pid, routine);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    if (kind == YZU_HAIL_FALL || kind == YZU_JOURNEY_HAIL) {
        animate_row(inst, row);
        // hail_fall_step reads its picture count from this word; the other falls do not use it.
        e->user[WEATHER_LIFE].i = row.fb_frames;
    }
    // A negative alpha asks for the row's own value, so 0 remains usable as fully transparent.
    if (alpha < 0.0f) alpha = row.alpha;
    set_colour(inst, row, alpha);
    inst->spawn.birth_rate = row.birth_rate;
    e->user[WEATHER_GRAVITY].f = row.accel_y;
    e->sort_bias = -1000.0f;
    // The height at which a fall counts as landed and is put back. The hail bounce uses this same
    // word for its damping.
    e->user[WEATHER_FLOOR].f = row.kill_y;
    e->user[WEATHER_ALPHA].f = alpha;
    if (row.builder) row.builder(inst);
    // After the builder, so that it has the last word on positions. At y = -1000 the particles
    // count as landed for any kill_y of -1000 or more, so they enter through births and not in
    // mid-air.
    park_all(inst, {-1000.0f, -1000.0f, -1000.0f});
}

void start_qxpfx_weather_splash_anim(s32 kind, f32 alpha) {
    const pfx_template* r = yzu_row(kind);
    // Only the rows drawn from a flip-book by their AGE are splashes.
    if (!r || !r->capacity || !r->fb_sheet || !(r->prop_mask & PFXPM_AGE) ||
        !(r->render_mask & PFXRM_TEXTURE_CELLS))
        return;
    const pfx_template& row = *r;
    // A row with offsets in PFXPP_VEC3 splashes on the floor around the camera; one without them
    // takes its points from the fighters' bones.
    const bool floor = (row.prop_mask & PFXPM_VEC3) != 0;
    pfx* e = floor ? weather_effect(row, PID_WEATHER_FLOOR, p_qxpfx_weather_splash_anim)
                   : weather_effect(row, PID_WEATHER_PLYR, p_qxpfx_weather_psplash_anim);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    animate_row(inst, row);
    inst->flipbook.loop = row.fb_loop;
    if (alpha < 0.0f) alpha = row.alpha;
    set_colour(inst, row, alpha);
    // The length of the whole flip-book in ticks, less one: 8 frames of 2 ticks give 15. The
    // product is formed in floating point, so a fractional fb_ticks counts in full before the cut.
    e->user[WEATHER_LIFE].i = static_cast<s32>(static_cast<f32>(row.fb_frames) * row.fb_ticks - 1.0f);
    e->user[WEATHER_CELLS].i = static_cast<s32>(row.fb_ticks);
    inst->spawn.birth_rate = row.birth_rate;
    e->sort_bias = -1000.0f;
    e->user[WEATHER_SPREAD].f = row.kill_z;
    // Either way AGE gets its starting value after the builder, so a value the builder wrote would
    // be replaced.
    if (row.builder) {
        row.builder(inst);
        fill_field(inst, PFXPP_AGE, static_cast<f32>(e->user[WEATHER_LIFE].i));
    } else {
        fill_field(inst, PFXPP_AGE, static_cast<f32>(row.fb_frames));
    }
    park_all(inst, {-1000.0f, -1000.0f, -1000.0f});
}

void start_qxpfx_hail() {
    start_qxpfx_weather(YZU_HAIL_FALL, -1.0f);
    start_hail_bounce(YZU_HAIL_BOUNCE, PID_WEATHER_FLOOR, p_qxpfx_hail_grnd_bounce);
    start_hail_bounce(YZU_HAIL_PLYR_BOUNCE, PID_WEATHER_PLYR, p_qxpfx_hail_plyr_bounce);
}

void start_qxpfx_rain(f32 rain_alpha, f32 splash_alpha) {
    start_qxpfx_weather(YZU_RAIN, rain_alpha);
    start_qxpfx_weather(YZU_RAIN_FILL, rain_alpha);
    start_qxpfx_weather_splash_anim(YZU_RAIN_SPLASH, splash_alpha);
    // The fighters' splashes keep full alpha whatever the caller passes for the floor splashes.
    start_qxpfx_weather_splash_anim(YZU_RAIN_PLYR_SPLASH, 255.0f);
}

void start_qxpfx_snow() {
    start_qxpfx_weather(YZU_SNOW, -1.0f);
    start_qxpfx_weather(YZU_SNOW_FILL, -1.0f);
    start_qxpfx_weather_splash_anim(YZU_SNOW_MELT, -1.0f);
}

void start_journey_rain() {
    start_qxpfx_weather(YZU_JOURNEY_RAIN, -1.0f);
}

void start_journey_snow() {
    start_qxpfx_weather(YZU_JOURNEY_SNOW, -1.0f);
    start_qxpfx_weather_splash_anim(YZU_JOURNEY_SNOW_MELT, -1.0f);
}

void start_journey_hail() {
    start_qxpfx_weather(YZU_JOURNEY_HAIL, -1.0f);
    start_hail_bounce(YZU_JOURNEY_HAIL_BOUNCE, PID_WEATHER_FLOOR, p_qxpfx_hail_grnd_bounce);
}

// ---- routines ----

f32 p_qxpfx_weather_fall() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    if (!rain_layout(w)) return -1.0f;
    u8* base = w.field(PFXPP_VEC3);
    const weather_camera cam = camera_of(inst);
    const f32 x = cam.c.x + sfrand(e->user[WEATHER_SPREAD].f);
    const f32 z = cam.c.z + sfrand(0.3f);
    const f32 g = e->user[WEATHER_GRAVITY].f, speed = game_speed;
    fall_walk(
        e, w, 10000.0f,
        [&](s32 k) {
            rain_record& r = w.prop<rain_record>(base, k);
            // From 1 the first step already falls by g times speed. At speed 1.0 four steps give
            // g, 2g, 3g and 4g, 10g in all.
            r.age = 1.0f;
            return cam.turned(r.offset, x, r.offset.y, z);
        },
        [&](s32 k, const RwV3d& p) {
            rain_record& r = w.prop<rain_record>(base, k);
            const RwV3d out = {p.x, p.y + g * speed * r.age, p.z};
            r.age += speed;
            return out;
        });
    return 1.0f;
}

f32 p_qxpfx_weather_fall_anim() {
    return hail_fall_step(apfx, false);
}

f32 p_qxpfx_weather_snow_fall() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    u8* off = w.field(PFXPP_VEC3);
    u8* vel = w.field(PFXPP_VEC4);
    if (!w.pos || !w.pos0 || !off || !vel) return -1.0f;
    const weather_camera cam = camera_of(inst);
    // Moved along with the camera on each tick, since the flakes fade by their distance from this
    // light; left behind, it would fade them around an old place.
    inst->light_pos[0] = cam.c.x;
    inst->light_pos[1] = cam.c.y;
    inst->light_pos[2] = cam.c.z;
    const f32 speed = game_speed;
    for (s32 k = 0; k < inst->capacity; ++k) {
        const RwV3d p = w.at0(k);
        if (p.y <= 0.0f) {
            const RwV3d& o = w.prop<RwV3d>(off, k);
            // The box is raised by a quarter of its depth, so far flakes start higher: an offset
            // with y 2 and z 8 starts at y 4. The floor here is a plain 0, not the WEATHER_FLOOR
            // word.
            w.at(k) = cam.turned(o, cam.c.x, o.y + 0.25f * o.z, cam.c.z);
        } else {
            const RwV3d& v = w.prop<RwV3d>(vel, k);
            w.at(k) = moved(p, v, speed);
        }
    }
    inst->live_count = inst->capacity;
    return 1.0f;
}

f32 p_qxpfx_weather_splash_anim() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    u8* off = w.field(PFXPP_VEC3);
    u8* age = w.field(PFXPP_AGE);
    u8* tick = w.field(PFXPP_INT7);
    // Answers 1.0, so an effect without these fields stays alive and does nothing, where the falls
    // end with -1.0.
    if (!w.pos || !w.pos0 || !off || !age || !tick) return 1.0f;
    const weather_camera cam = camera_of(inst);
    const f32 spread = e->user[WEATHER_SPREAD].f;
    const f32 x = cam.c.x + sfrand(spread);
    const f32 z = cam.c.z + sfrand(spread);
    // Half the particle's size, added to the offset's height so that its centre stands above the
    // floor and not on it.
    const f32 y = inst->global_size * 0.5f;
    s32 births = weather_births(inst);
    splash_walk(
        e, w, age, tick,
        [&](s32 k, RwV3d* at) {
            // A refusal makes splash_walk park the slot; the next dormant ones in this tick are
            // refused as well.
            if (births <= 0) return false;
            --births;
            const RwV3d& o = w.prop<RwV3d>(off, k);
            *at = cam.turned(o, x, o.y + y, z);
            return true;
        },
        [] {});
    return 1.0f;
}

f32 p_qxpfx_weather_psplash_anim() {
    // Both fighters are needed, as the draw in plyr_birth::point may pick either. Until both exist
    // the effect waits with its particles untouched.
    if (!p1_obj || !p2_obj) return 1.0f;
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    u8* age = w.field(PFXPP_AGE);
    u8* tick = w.field(PFXPP_INT7);
    if (!w.pos || !w.pos0 || !age || !tick) return 1.0f;
    // Made anew on each tick, so the single birth is available again and the live count starts
    // from 0.
    plyr_birth b(e);
    splash_walk(
        e, w, age, tick,
        [&](s32, RwV3d* at) {
            if (!b.allowed()) return false;
            *at = b.point(&weather_psplash_row);
            return true;
        },
        [&] { ++b.live; });
    return 1.0f;
}

f32 p_qxpfx_hail_plyr_bounce() {
    if (!p1_obj || !p2_obj) return 1.0f;
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    u8* vel = w.field(PFXPP_VELOCITY);
    u8* first = w.field(PFXPP_VEC3);
    u8* age = w.field(PFXPP_AGE);
    if (!w.pos || !w.pos0 || !vel || !first || !age) return 1.0f;
    plyr_birth b(e);
    const f32 speed = game_speed, g = e->user[WEATHER_GRAVITY].f;
    for (s32 k = 0; k < inst->capacity; ++k) {
        f32& a = w.prop<f32>(age, k);
        RwV3d& v = w.prop<RwV3d>(vel, k);
        if (a <= 0.0f) {
            if (b.allowed()) {
                // The velocity is copied from the particle's own fixed vector, because gravity is
                // added into v during flight and would otherwise carry over into the next life.
                w.at(k) = b.point(&weather_hail_plyr_row);
                v = w.prop<RwV3d>(first, k);
                a = static_cast<f32>(e->user[WEATHER_LIFE].i);
            } else {
                w.at(k) = kParked;
            }
        } else {
            // Counted before later slots ask for a birth, which is what holds the total to the
            // limit.
            ++b.live;
            v.y += g * speed;
            const RwV3d p = w.at0(k);
            w.at(k) = moved(p, v, speed);
        }
        // Runs for newborn and waiting particles too. A life of 20 stands at 19 after the birth
        // tick at speed 1.0, and a waiting particle only sinks further below 0, which still reads
        // as dormant.
        a -= speed;
    }
    inst->live_count = inst->capacity;
    return 1.0f;
}

f32 p_qxpfx_hail_grnd_bounce() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const weather_walk w(inst);
    u8* vel = w.field(PFXPP_VELOCITY);
    u8* off = w.field(PFXPP_VEC3);
    u8* first = w.field(PFXPP_VEC4);
    u8* age = w.field(PFXPP_AGE);
    u8* life = w.field(PFXPP_FLOAT5);
    u8* bounces = w.field(PFXPP_INT7);
    // The capacity is tested as well because the ground height is read from particle 0.
    if (!w.pos || !w.pos0 || !vel || !off || !first || !age || !life || !bounces ||
        inst->capacity < 1)
        return 1.0f;
    const weather_camera cam = camera_of(inst);
    const f32 x = cam.c.x + sfrand(0.3f);
    const f32 z = cam.c.z + sfrand(0.3f);
    // One height serves all, which needs a box without vertical extent; both hail bounce builders
    // pass 0 there. Half the particle's size makes it touch with its edge and not its centre.
    const f32 ground = w.prop<RwV3d>(off, 0).y + inst->global_size * 0.5f;
    s32 births = weather_births(inst);
    const f32 speed = game_speed, g = e->user[WEATHER_GRAVITY].f;
    // The bounce builders store the share of speed kept per bounce in WEATHER_FLOOR, 0.7 or 0.8.
    const f32 damping = e->user[WEATHER_FLOOR].f;
    const f32 cells = static_cast<f32>(e->user[WEATHER_CELLS].i);
    const bool radius_test = game_state != GAME_STATE_QUEST_INTRO;
    const auto turn_cell = [&](f32& a) {
        a += speed;
        if (a >= cells) a = 0.0f;
    };
    for (s32 k = 0; k < inst->capacity; ++k) {
        const RwV3d p = w.at0(k);
        RwV3d& out = w.at(k);
        RwV3d& v = w.prop<RwV3d>(vel, k);
        const RwV3d& f = w.prop<RwV3d>(first, k);
        f32& a = w.prop<f32>(age, k);
        f32& left = w.prop<f32>(life, k);
        s32& n = w.prop<s32>(bounces, k);
        // The damping also serves as the threshold of the remaining life. The builders start the
        // life at 0, which lies below it, so all particles begin dormant.
        if (left <= damping) {
            if (births > 0) {
                --births;
                // The extra 0.001 puts it above the ground, so the next tick takes the flying
                // branch and not the bounce.
                out = cam.turned(w.prop<RwV3d>(off, k), x, ground + 0.001f, z);
                v = f;
                left = static_cast<f32>(e->user[WEATHER_LIFE].i);
                a = 0.0f;
                n = 1;
                // A stone born outside the arena has used up its birth. It keeps its life but
                // stays out of sight until that runs out and it can be born again.
                if (radius_test && std::sqrt(out.x * out.x + out.z * out.z) > arena_radius)
                    out = kParked;
            } else {
                out = kParked;
            }
        } else if (p.y > ground) {
            v.y += g * speed;
            out = moved(p, v, speed);
            turn_cell(a);
        } else if (n != 0) {
            const bool rising = v.y > 0.0f;
            // The bounce speed is computed from the first vector and the bounce number, not from
            // the speed at impact: with 0.7 the factors are 0.7, 0.49 and 0.343, so errors do not
            // build up.
            const f32 d = std::pow(damping, static_cast<f32>(n));
            v = {f.x * d, f.y * d, f.z * d};
            // Still moving up while at or under the ground, the last bounce failed to lift it
            // clear. Turned downward, this move ends below the ground and the next line brings it
            // to rest.
            if (rising) v.y = -v.y;
            out = moved(p, v, speed);
            turn_cell(a);
            // n is both the exponent of the next bounce and the state: 0 means at rest, and the
            // branch below then holds the position.
            n = out.y < ground ? 0 : n + 1;
        } else {
            out = p;
        }
        // Outside the branches, so a stone at rest also uses up its life and frees its slot.
        left -= speed;
    }
    inst->live_count = inst->capacity;
    return 1.0f;
}

f32 p_qxpfx_weather_camera_relative_fall() {
    return camera_rain_step(apfx);
}
f32 p_qxpfx_weather_camera_relative_snow_fall() {
    return camera_snow_step(apfx);
}
f32 p_qxpfx_weather_camera_relative_animated_fall() {
    return camera_hail_step(apfx);
}
// Entered once: run_ahead leaves this routine for the steady one, which runs the same step once
// per dispatch.
f32 p_qxpfx_weather_camera_relative_fall_pre() {
    return run_ahead(camera_rain_step, p_qxpfx_weather_camera_relative_fall);
}
f32 p_qxpfx_weather_camera_relative_snow_fall_pre() {
    return run_ahead(camera_snow_step, p_qxpfx_weather_camera_relative_snow_fall);
}
f32 p_qxpfx_weather_camera_relative_animated_fall_pre() {
    return run_ahead(camera_hail_step, p_qxpfx_weather_camera_relative_animated_fall);
}

// ---- builders ----

void qxpfx_spawnupdate_weather_hail(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_HAIL";
    fill_box(inst, PFXPP_VEC3, {-7.0f, 7.0f, 2.0f}, {14.0f, 1.0f, 7.0f});
    alpha_by_depth(inst, 0.0f, 6.0f, 0.75f, 1.0f);
    // A placeholder until birth, when hail_fall_step draws a random picture in its place.
    fill_field(inst, PFXPP_AGE, static_cast<f32>(pfx_yzu_table[YZU_HAIL_FALL].fb_frames));
    fill_field(inst, PFXPP_FLOAT5, 0.0f);
}

void qxpfx_spawnupdate_weather_hailsplash(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_HAIL_SPLASH";
    // The zero height is needed: p_qxpfx_hail_grnd_bounce takes the ground from the first offset
    // alone.
    fill_box(inst, PFXPP_VEC3, {-7.0f, 0.0f, 1.0f}, {14.0f, 0.0f, 13.0f});
    // The launch vectors, upward at 0.05 to 0.1 with a slight drift to any side. They stay
    // unchanged, and each bounce is scaled from them.
    fill_box(inst, PFXPP_VEC4, {-0.05f, 0.05f, -0.05f}, {0.1f, 0.05f, 0.1f});
    fill_field(inst, PFXPP_AGE, 0.0f);
    fill_field(inst, PFXPP_FLOAT5, 0.0f);
    fill_field(inst, PFXPP_INT7, s32{0});
    // Read as the damping by the bounce routine. The starter does not write this word, so it has
    // to be set here.
    yzu_effect_of(inst)->user[WEATHER_FLOOR].f = 0.7f;
    alpha_by_depth(inst, 3.0f, 9.0f, 0.4f, 0.8f);
}

void qxpfx_spawnupdate_weather_hailsplashplyr(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_HAIL_SPLASH_PLYR";
    // PFXPP_VEC3 holds launch velocities for this effect, not offsets; the places come from the
    // bone table.
    fill_box(inst, PFXPP_VEC3, {-0.03f, 0.03f, -0.03f}, {0.06f, 0.06f, 0.06f});
    fill_field(inst, PFXPP_AGE, 0.0f);
}

void qxpfx_spawnupdate_weather_rain(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_RAIN";
    fill_box(inst, PFXPP_VEC3, {-7.0f, 7.0f, 4.0f}, {14.0f, 0.02f, 4.0f});
    park_all(inst, {0.0f, -1.0f, 0.0f});
    alpha_by_depth(inst, 7.0f, 10.0f, 0.9f, 1.0f);
}

void qxpfx_spawnupdate_weather_rainfill(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_RAIN_FILL";
    // A nearer and lower sheet than the main rain, 2 to 4 deep where that one is 4 to 8, so
    // together they cover the depth without a gap.
    fill_box(inst, PFXPP_VEC3, {-7.0f, 5.0f, 2.0f}, {14.0f, 0.02f, 2.0f});
    park_all(inst, {0.0f, -1.0f, 0.0f});
    alpha_by_depth(inst, 3.0f, 6.0f, 0.9f, 1.0f);
}

void qxpfx_spawnupdate_weather_rainsplash(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_RAIN_SPLASH";
    fill_box(inst, PFXPP_VEC3, {-5.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 11.0f});
}

void qxpfx_spawnupdate_weather_rainsplashplyr(pfx_instance*) {}

void qxpfx_spawnupdate_weather_snow(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_SNOW";
    fill_box(inst, PFXPP_VEC3, {-9.0f, 1.5f, 6.0f}, {18.0f, 5.0f, 10.0f});
    // The extent in y is 0, so all flakes sink at the same 0.1 and differ only in their sideways
    // drift of up to 0.04.
    fill_box(inst, PFXPP_VEC4, {-0.04f, -0.1f, -0.04f}, {0.08f, 0.0f, 0.08f});
    light_snow(inst);
}

void qxpfx_spawnupdate_weather_snowfill(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_SNOW_FILL";
    fill_box(inst, PFXPP_VEC3, {-3.0f, 1.0f, 2.0f}, {6.0f, 2.0f, 3.0f});
    // Slower than the far flakes, 0.04 against 0.1, and starting 2 to 5 deep, in front of the main
    // fall.
    fill_box(inst, PFXPP_VEC4, {-0.02f, -0.04f, -0.02f}, {0.04f, 0.0f, 0.04f});
    light_snow(inst);
}

void qxpfx_spawnupdate_weather_snowmelt(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_SNOW_MELT";
    fill_box(inst, PFXPP_VEC3, {-5.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 9.0f});
}

void qxpfx_init_weather_journey_rain(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_RAIN_JOURNEY_MAP";
    fill_box(inst, PFXPP_VEC3, {-200.0f, 280.0f, 0.0f}, {400.0f, 20.0f, 600.0f});
    park_all(inst, {0.0f, -10000.0f, 0.0f});
    // Needed by camera_rain_step, which writes the raw offsets as positions; unbound, the rain
    // would stay at the world's origin.
    bind_to_camera(inst);
    alpha_by_depth(inst, 450.0f, 800.0f, 0.85f, 1.0f);
}

void qxpfx_init_weather_journey_map_rainsplash(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_RAIN_SPLASH_JOURNEY_MAP";
    fill_box(inst, PFXPP_VEC3, {-200.0f, -760.0f, 40.0f}, {400.0f, 0.0f, 500.0f});
    park_all(inst, {0.0f, -10000.0f, 0.0f});
}

void qxpfx_init_weather_journey_snow(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_SNOW_JOURNEY_MAP";
    fill_box(inst, PFXPP_VEC3, {-300.0f, 200.0f, 0.0f}, {600.0f, 20.0f, 600.0f});
    // The downward speed varies here, from 0.3 to 1.0, so the flakes spread out in height while
    // the pre steps run.
    fill_box(inst, PFXPP_VEC4, {-0.4f, -1.0f, -0.4f}, {0.8f, 0.7f, 0.8f});
    park_all(inst, {0.0f, -10000.0f, 0.0f});
    bind_to_camera(inst);
}

void qxpfx_init_weather_snow_melt_journey_map(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_SNOW_MELT_JOURNEY_MAP";
    fill_box(inst, PFXPP_VEC3, {-200.0f, -760.0f, 40.0f}, {400.0f, 0.0f, 500.0f});
    park_all(inst, {0.0f, -10000.0f, 0.0f});
}

void qxpfx_init_weather_hail_journey_map(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_HAIL_JOURNEY_MAP";
    fill_box(inst, PFXPP_VEC3, {-200.0f, 280.0f, 0.0f}, {400.0f, 20.0f, 600.0f});
    alpha_by_depth(inst, 0.0f, 500.0f, 0.75f, 1.0f);
    fill_field(inst, PFXPP_AGE, static_cast<f32>(pfx_yzu_table[YZU_JOURNEY_HAIL].fb_frames));
    fill_field(inst, PFXPP_FLOAT5, 0.0f);
    // The hail step is told it runs in the camera's frame, so it neither turns nor moves the
    // offsets; the binding does that.
    bind_to_camera(inst);
}

void qxpfx_init_weather_hail_splash_journey_map(pfx_instance* inst) {
    inst->name = "PFX_YZU_WEATHER_HAIL_SPLASH_JOURNEY_MAP";
    fill_box(inst, PFXPP_VEC3, {-200.0f, -760.0f, 40.0f}, {400.0f, 0.0f, 500.0f});
    // Launch speeds in the larger scale of this map, 1 to 2 upward. With the damping of 0.8 below,
    // the first two bounces keep 0.8 and 0.64 of them.
    fill_box(inst, PFXPP_VEC4, {-0.5f, 1.0f, -0.5f}, {1.0f, 1.0f, 1.0f});
    fill_field(inst, PFXPP_AGE, 0.0f);
    fill_field(inst, PFXPP_FLOAT5, 0.0f);
    fill_field(inst, PFXPP_INT7, s32{0});
    yzu_effect_of(inst)->user[WEATHER_FLOOR].f = 0.8f;
    alpha_by_depth(inst, 200.0f, 400.0f, 0.4f, 0.8f);
}
