#include "effects/zyp_walk.h"

#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "pfx/emitter.h"

#include <algorithm>

zyp_particles::zyp_particles(pfx_instance* i) : inst(i) {
    pos = pfx_get_field(i, -2, PFXRF_POSITION);
    pos0 = pfx_get_field(i, -1, PFXRF_POSITION);
    col = pfx_get_field(i, -2, PFXRF_COLOR);
    size = pfx_get_field(i, -2, PFXRF_SIZE);
    size0 = pfx_get_field(i, -1, PFXRF_SIZE);
    vel = pfx_get_field(i, -2, PFXPP_VELOCITY);
    age = pfx_get_field(i, -2, PFXPP_AGE);
    fade_f = pfx_get_field(i, -2, PFXPP_FLOAT5);
    bounce_i = pfx_get_field(i, -2, PFXPP_INT7);
    rs = pfx_get_struct_size(i, PFXRF_POSITION);
    ps = pfx_get_struct_size(i, PFXPP_VELOCITY);
}

void zyp_particles::remove(s32 i) const {
    const s32 last = inst->live_count - 1;
    if (i != last) {
        // Position leads the render record, so its pointer is the record's start.
        std::memcpy(pos0 + static_cast<std::ptrdiff_t>(i) * rs,
                    pos0 + static_cast<std::ptrdiff_t>(last) * rs, static_cast<size_t>(rs));
        if (ps > 0)
            std::memcpy(inst->prop_memory + static_cast<std::ptrdiff_t>(i) * ps,
                        inst->prop_memory + static_cast<std::ptrdiff_t>(last) * ps,
                        static_cast<size_t>(ps));
    }
    inst->live_count = last;
}

s32 zyp_particles::add() const {
    if (inst->live_count >= inst->capacity) return -1;
    return inst->live_count++;
}

s32 zyp_table_index(f32 v, s32 last) {
    const s32 k = f32_to_s32(v);
    return k < 0 ? 0 : (k > last ? last : k);
}

void zyp_age_step(const zyp_particles& w, s32 i, const zyp_age_tables& t) {
    f32& age = w.age_of(i);
    auto lookup = [&] {
        const s32 k = zyp_table_index(age, t.last);
        w.set_size(i, t.sizes[k]);
        w.set_colour(i, t.colours[k]);
    };
    if (!t.after_growth) lookup();
    age += game_speed;
    if (t.after_growth) lookup();
}

s32 zyp_engine_births(const zyp_particles& w) {
    return std::clamp(pfx_emitter_get_birthcount(w.inst, game_speed), 0, w.free());
}

bool zyp_chance(f32 k) {
    if (!(game_speed > 0.0f)) return false;
    return randu0(static_cast<u32>(f32_to_s32(k / game_speed))) == 1;
}

s32 zyp_burst_births(const zyp_particles& w) {
    return std::clamp(w.inst->spawn.birth_rate, 0, std::max(w.free(), 0));
}
