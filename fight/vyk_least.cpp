/*
 * Looks the number up in a short list of pairs and runs the matching function; a number not listed
 * does nothing.
 */
#include "fight/vyk_least.h"

#include "finishing/weapon.h"

namespace {

struct built_callback {
    s32 n;
    void (*fn)();
};
constexpr built_callback kBuilt[] = {
    {15, plyr_launch_tra_projectile}, {19, start_zogmar_acid_spit}, {20, start_weskagholan_zap},
    {22, start_ulvent_zap},           {24, irbeth_kiss_collision},  {31, start_yrvan_fire_ball},
};

} // namespace

void vyk_call(s32 n) {
    for (const built_callback& c : kBuilt)
        if (c.n == n) c.fn();
}
