#include "kernel/game_ticks.h"

#include "kernel/main.h"

#include <cmath>

namespace {
// Above this inverse the speed is taken as frozen (the speed change writes 1e9 for 0).
constexpr f32 FROZEN_INVERSE_SPEED = 1000.0f;
} // namespace

u32 game_ticks_from_now(s32 n) {
    const f32 inv = (inverse_game_speed > 0.0f && inverse_game_speed < FROZEN_INVERSE_SPEED)
                        ? inverse_game_speed
                        : 1.0f;
    const double ticks = std::trunc(double(n) * double(inv) + 0.5);
    if (ticks <= 0.0) return game_tick_ctr;
    const double room = double(0xFFFFFFFFu - game_tick_ctr);
    return ticks >= room ? 0xFFFFFFFFu : game_tick_ctr + u32(ticks);
}
