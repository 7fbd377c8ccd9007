/*
 * Turns birth rates and chances into this tick's decisions, holding counts to the free slots so
 * that callers can add that many particles without getting -1.
 */
#include "effects/zyp_walk.h"

#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "pfx/emitter.h"

#include <algorithm>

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
