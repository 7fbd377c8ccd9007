#pragma once
// The hand walk of the zyp effects' per-tick routines: the live particles are visited in order,
// a dead one is replaced by the last live one, a kept one is carried from the previous render
// frame into the current one. Everything goes through the instance's field pointers and strides.
#include "kernel/main.h"
#include "pfx/particle.h"

#include <cstring>

// The fields of one effect for this tick: the current render frame (written), the previous one
// (read) and the property records. Absent fields are null.
struct zyp_particles {
    pfx_instance* inst;
    u8 *pos, *pos0, *col, *size, *size0, *vel, *age, *fade_f, *bounce_i;
    s32 rs, ps; // render and property strides

    explicit zyp_particles(pfx_instance* i);
    // Position, velocity and age: what every walk needs.
    bool usable() const { return pos && pos0 && vel && age; }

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
    void set_colour(s32 i, u32 rgba) const {
        if (col) std::memcpy(col + static_cast<std::ptrdiff_t>(i) * rs, &rgba, 4);
    }
    void set_at(s32 i, f32 x, f32 y, f32 z) const {
        f32* p = at(i);
        p[0] = x, p[1] = y, p[2] = z;
    }
    // Current position = previous position + velocity x game_speed.
    void advance(s32 i) const {
        const f32* from = at0(i);
        const f32* v = velocity(i);
        f32* to = at(i);
        for (int a = 0; a < 3; ++a)
            to[a] = from[a] + v[a] * game_speed;
    }
    void stay(s32 i) const { std::memcpy(at(i), at0(i), 12); }

    s32 free() const { return inst->capacity - inst->live_count; }
    // Slot i takes the last live particle's previous render record and its property record.
    void remove(s32 i) const;
    // A new particle just past the last live one; its index, or -1 at the capacity.
    s32 add() const;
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
    s32 i = 0;
    while (i < w.inst->live_count) {
        if (dead(i)) {
            w.remove(i);
            if (i == w.inst->live_count) break;
            if (moved == ZYP_MOVED_RETESTED) continue;
        }
        keep(i);
        ++i;
    }
}

// Size and colour by the whole part of the age, from tables of last + 1 entries; the lookup
// comes before or after the age grows by game_speed. Every index is held at the last entry.
struct zyp_age_tables {
    const f32* sizes;
    const u32* colours;
    s32 last;
    bool after_growth;
};
void zyp_age_step(const zyp_particles& w, s32 i, const zyp_age_tables& t);
// The whole part of a non-negative value, held in 0..last.
s32 zyp_table_index(f32 v, s32 last);

// Births: the engine's count for this tick (from the spawn block's birth_rate), or the member's
// own chance of one in trunc(k / game_speed); both never beyond the free capacity, and no chance
// is drawn while game_speed is not positive.
s32 zyp_engine_births(const zyp_particles& w);
bool zyp_chance(f32 k);
// birth_rate, at most the free capacity (one-shot bursts).
s32 zyp_burst_births(const zyp_particles& w);
