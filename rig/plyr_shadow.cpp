/*
 * Collects the addresses of a fighter record's shadow, weapon and reflection fields, so writes
 * through them change the record itself.
 */
#include "rig/plyr_shadow.h"

#include "rig/plyr.h"

s32 plyr_shadow_parts_of(qxpdata_plyr* r, plyr_shadow_parts* out) {
    if (!r) return 0;
    *out = {&r->shadow_raster,
            &r->shadow_blur,
            &r->shadow_texture,
            &r->shadow_box,
            {&r->weapon1, &r->weapon2, &r->aux_weapon},
            {&r->weapon1_reflection, &r->weapon2_reflection, &r->aux_weapon_reflection}};
    return 1;
}
