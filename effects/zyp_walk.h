#pragma once
// The hand walk of the zyp effects' per-tick routines: the live particles are visited in order,
// a dead one is replaced by the last live one, a kept one is carried from the previous render
// frame into the current one. Everything goes through the instance's field pointers and strides.
#include "kernel/main.h"
#include "pfx/particle.h"

#include <algorithm>
#include <cstring>

// The fields of one effect for this tick: the current render frame (written), the previous one
// (read) and the property records. Absent fields are null.
struct zyp_particles {
    pfx_instance* inst;
    u8 *pos, *pos0, *col, *size, *size0, *vel, *age, *fade_f, *bounce_i;
    s32 rs, ps; // render and property strides

    explicit zyp_particles(pfx_instance* i)
        : inst(i), pos(pfx_get_field(i, -2, PFXRF_POSITION)),
          pos0(pfx_get_field(i, -1, PFXRF_POSITION)), col(pfx_get_field(i, -2, PFXRF_COLOR)),
          size(pfx_get_field(i, -2, PFXRF_SIZE)), size0(pfx_get_field(i, -1, PFXRF_SIZE)),
          vel(pfx_get_field(i, -2, PFXPP_VELOCITY)), age(pfx_get_field(i, -2, PFXPP_AGE)),
          fade_f(pfx_get_field(i, -2, PFXPP_FLOAT5)), bounce_i(pfx_get_field(i, -2, PFXPP_INT7)),
          rs(pfx_get_struct_size(i, PFXRF_POSITION)), ps(pfx_get_struct_size(i, PFXPP_VELOCITY)) {}
    // Position, velocity and age: what every walk needs.
    bool usable() const { return pos && pos0 && vel && age; }
    // And size and colour: what the members with per-age tables need.
    bool tabled() const { return usable() && col && size; }

    f32* at(s32 i) const { return pfx_f32_at(pos, rs, i); }
    const f32* at0(s32 i) const { return pfx_f32_at(pos0, rs, i); }
    f32* velocity(s32 i) const { return pfx_f32_at(vel, ps, i); }
    f32& age_of(s32 i) const { return *pfx_f32_at(age, ps, i); }
    f32& fade_of(s32 i) const { return *pfx_f32_at(fade_f, ps, i); }
    s32& bounces_of(s32 i) const { return *pfx_s32_at(bounce_i, ps, i); }
    f32 size0_of(s32 i) const { return size0 ? *pfx_f32_at(size0, rs, i) : 0.0f; }
    void set_size(s32 i, f32 s) const {
        if (size) *pfx_f32_at(size, rs, i) = s;
    }
    // Colours are 4-byte aligned (particle.h), stored as one word.
    void set_colour(s32 i, u32 rgba) const {
        if (col) *reinterpret_cast<u32*>(col + static_cast<std::ptrdiff_t>(i) * rs) = rgba;
    }
    void set_at(s32 i, f32 x, f32 y, f32 z) const {
        f32* p = at(i);
        p[0] = x, p[1] = y, p[2] = z;
    }
    // Current position = previous position + velocity x speed (the tick's game_speed).
    void advance(s32 i, f32 speed) const {
        const f32* from = at0(i);
        const f32* v = velocity(i);
        f32* to = at(i);
        for (int a = 0; a < 3; ++a)
            to[a] = from[a] + v[a] * speed;
    }
    void stay(s32 i) const { std::memcpy(at(i), at0(i), 12); }

    s32 free() const { return inst->capacity - inst->live_count; }
    // Slot i takes the previous render record and the property record of particle last.
    void move_into(s32 i, s32 last) const {
        // Position leads the render record, so its pointer is the record's start.
        std::memcpy(pos0 + static_cast<std::ptrdiff_t>(i) * rs,
                    pos0 + static_cast<std::ptrdiff_t>(last) * rs, static_cast<size_t>(rs));
        std::memcpy(inst->prop_memory + static_cast<std::ptrdiff_t>(i) * ps,
                    inst->prop_memory + static_cast<std::ptrdiff_t>(last) * ps,
                    static_cast<size_t>(ps));
    }
    // A new particle just past the last live one; its index, or -1 at the capacity.
    s32 add() const { return inst->live_count < inst->capacity ? inst->live_count++ : -1; }
};

// What happens to the particle moved into a freed slot.
enum zyp_moved {
    ZYP_MOVED_RETESTED, // it is tested next, as any other
    ZYP_MOVED_UPDATED,  // it is updated at once, without its own test
};

// dead(i) decides removal, keep(i) updates a kept particle; the walk ends when the last live
// particle is the one removed.
template <class Dead, class Keep>
void zyp_hand_walk(const zyp_particles& w, zyp_moved moved, Dead dead, Keep keep) {
    s32 live = w.inst->live_count; // kept here: the particle writes cannot touch it
    s32 i = 0;
    while (i < live) {
        if (dead(i)) {
            if (--live == i) break;
            w.move_into(i, live);
            if (moved == ZYP_MOVED_RETESTED) continue;
        }
        keep(i);
        ++i;
    }
    w.inst->live_count = live;
}

// Size and colour by the whole part of the age, from tables of last + 1 entries; the lookup
// comes before or after the age grows by game_speed. Every index is held at the last entry.
// The walk must be tabled().
struct zyp_age_tables {
    const f32* sizes;
    const u32* colours;
    s32 last;
    bool after_growth;
};
// The whole part of a value, held in 0..last.
inline s32 zyp_table_index(f32 v, s32 last) {
    if (!(v >= 0.0f)) return 0;
    return v >= static_cast<f32>(last) ? last : static_cast<s32>(v);
}
// speed is the tick's game_speed.
inline void zyp_age_step(const zyp_particles& w, s32 i, const zyp_age_tables& t, f32 speed) {
    f32& age = w.age_of(i);
    if (t.after_growth) age += speed;
    const s32 k = zyp_table_index(age, t.last);
    // Both lie in particle i's current render record, at fixed distances from its position.
    u8* record = w.pos + static_cast<std::ptrdiff_t>(i) * w.rs;
    *reinterpret_cast<f32*>(record + (w.size - w.pos)) = t.sizes[k];
    *reinterpret_cast<u32*>(record + (w.col - w.pos)) = t.colours[k];
    if (!t.after_growth) age += speed;
}

// Births: the engine's count for this tick (from the spawn block's birth_rate), or the member's
// own chance of one in trunc(k / game_speed); both never beyond the free capacity, and no chance
// is drawn while game_speed is not positive.
s32 zyp_engine_births(const zyp_particles& w);
bool zyp_chance(f32 k);
// birth_rate, at most the free capacity (one-shot bursts).
s32 zyp_burst_births(const zyp_particles& w);

// warmup_steps + 1 passes of pass(walk, passes left), a new render frame begun before every pass
// after the first; then no warm-up.
template <class Pass>
void zyp_warm_passes(pfx_instance* inst, Pass pass) {
    const s32 extra = std::max(inst->spawn.warmup_steps, 0);
    for (s32 k = 0; k <= extra; ++k) {
        if (k > 0) pfx_frame_begin(inst);
        pass(zyp_particles(inst), extra - k);
    }
    inst->spawn.warmup_steps = 0;
}
