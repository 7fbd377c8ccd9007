/*
 * Looks n up in a small table and calls the matching thrower; a number without a row, such as 6,
 * does nothing.
 */
#include "effects/vordask_least.h"

#include "finishing/weapon.h"

namespace {

struct built_effect {
    s32 n;
    void (*fn)();
};
constexpr built_effect kBuilt[] = {
    {5, start_vamp_f_blood_ball}, {10, start_okthar_zap},        {13, start_duskelvehra_skull},
    {14, start_zehnupavro_hat_throw}, {30, start_torch_fire_ball}};

} // namespace

void vordask_function(s32 n) {
    for (const built_effect& e : kBuilt)
        if (e.n == n) e.fn();
}
