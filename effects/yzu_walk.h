#pragma once
// The fields a hand-driven yzu walk reads and writes: the current render frame (written), the
// previous one (read) and the property records, through the instance's strides. Absent fields
// are null.
#include "pfx/particle.h"

#include <cstring>

struct yzu_particles {
    pfx_instance* inst;
    u8 *pos, *pos0, *col, *size, *age;
    s32 rs, ps; // render and property strides

    explicit yzu_particles(pfx_instance* i)
        : inst(i), pos(pfx_get_field(i, -2, PFXRF_POSITION)),
          pos0(pfx_get_field(i, -1, PFXRF_POSITION)), col(pfx_get_field(i, -2, PFXRF_COLOR)),
          size(pfx_get_field(i, -2, PFXRF_SIZE)), age(pfx_get_field(i, -2, PFXPP_AGE)),
          rs(pfx_get_struct_size(i, PFXRF_POSITION)),
          ps(pfx_get_struct_size(i, PFXPP_AGE)) {}
    bool usable() const { return pos && pos0 && age; }

    f32& age_of(s32 i) const { return *pfx_f32_at(age, ps, i); }
    RwV3d* at(s32 i) const { return reinterpret_cast<RwV3d*>(pfx_f32_at(pos, rs, i)); }
    const RwV3d* at0(s32 i) const { return reinterpret_cast<const RwV3d*>(pfx_f32_at(pos0, rs, i)); }
    void set_colour(s32 i, u32 rgba) const {
        if (col) std::memcpy(col + static_cast<std::ptrdiff_t>(i) * rs, &rgba, 4);
    }
    void set_size(s32 i, f32 s) const {
        if (size) *pfx_f32_at(size, rs, i) = s;
    }
    // Dead or not yet drawn: far out of sight, without colour.
    void park(s32 i) const {
        *at(i) = {-1000.0f, -1000.0f, -1000.0f};
        set_colour(i, 0);
    }
};

// The table entry of an age: its whole part, held in 0..last (tables are as long as the life).
inline s32 yzu_age_index(f32 age, s32 last) {
    if (!(age >= 0.0f)) return 0;
    const s32 k = static_cast<s32>(age);
    return k > last ? last : k;
}

// The early stop of the walk: births were asked for and every particle that can be alive by now
// has been met.
inline bool yzu_walk_full(s32 births, s32 live, f32 time_lived, f32 speed) {
    return births != 0 && live == births * static_cast<s32>(time_lived + speed);
}

// The counts of one walk.
struct yzu_counts {
    s32 born = 0, live = 0, dead = 0;
};

// What the walk does after yzu_rest_step.
enum yzu_rest : s32 {
    YZU_FLYING, // the caller moves the particle
    YZU_NEXT,   // on to the next particle
    YZU_STOP,   // the walk ends here
};

// The dead and dormant particles of a walk whose particles start dormant (AGE at the life): a
// dead one is parked; a dormant one dies once the emission is over, else is born by birth(i)
// (which places it and gives it its first colour) while births are left, with AGE 1.0.
template <class Birth>
yzu_rest yzu_rest_step(const yzu_particles& w, s32 i, s32 life, bool over, s32 births,
                       f32 time_lived, f32 speed, yzu_counts* n, Birth birth) {
    f32& a = w.age_of(i);
    if (a < 0.0f) {
        w.park(i);
        ++n->dead;
        return YZU_NEXT;
    }
    if (a < static_cast<f32>(life)) return YZU_FLYING;
    if (over) {
        a = -1.0f;
        w.park(i);
        ++n->dead;
    } else if (n->born < births) {
        ++n->born;
        ++n->live;
        birth(i);
        a = 1.0f;
    }
    return yzu_walk_full(births, n->live, time_lived, speed) ? YZU_STOP : YZU_NEXT;
}

struct pfx;
struct qxobj;

// What the walks of the trail and the burst start from: the effect's object (0 when gone), its
// tables, the particle fields, and the emitter at the bone (its look axis too), or at the
// object for a bone it lacks; the tick's births and whether the emission is over.
struct yzu_bone_walk {
    pfx* e;
    qxobj* o;
    const u32* colours;
    const RwV3d* velocities;
    yzu_particles w;
    s32 life = 0;
    RwV3d point = {0.0f, 0.0f, 0.0f}, dir = {0.0f, 0.0f, 0.0f};
    f32 speed = 0.0f;
    s32 births = 0;
    bool over = false;

    explicit yzu_bone_walk(pfx* effect);
    bool usable() const { return o && colours && velocities && w.usable(); }
};
