#pragma once
// The floor splats the blood system holds: the live particles of its splat effects.
#include "effects/blood.h"
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"

inline s32 floor_splats() {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&bleed_splat_pfx_list); p; p = next_qxptr(p))
        if (p->object && p->object->vtbl == &vtbl_pfx)
            n += reinterpret_cast<pfx*>(p->object)->instance.live_count;
    return n;
}
