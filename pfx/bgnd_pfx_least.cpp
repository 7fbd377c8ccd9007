/*
 * Creates a lens flare process and fills its data block with the sun, the flares and what may
 * obstruct them; both process bodies here just return 1000.
 */
#include "pfx/bgnd_pfx_least.h"

f32 p_ye_lightning_proc() {
    return 1000.0f;
}

namespace {

f32 p_lensflare() {
    return 1000.0f;
}

} // namespace

lensflare_data* start_lensflare(const RwV3d* sun, const void* flares, u32 obstruction_a,
                                u32 obstruction_b) {
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_tinystack(PID_LENS_FLARE, PRIORITY_LENS_FLARE, p_lensflare,
                                         sizeof(lensflare_data), &data) ||
        !data)
        return nullptr;
    auto* d = reinterpret_cast<lensflare_data*>(data);
    // Only the pointers are stored, so the sun position and flares must outlive their use through
    // this block.
    d->sun = sun;
    d->flares = flares;
    d->obstructions[0] = obstruction_a;
    d->obstructions[1] = obstruction_b;
    return d;
}

lensflare_data* start_lensflare_obstructed(const RwV3d* sun, const void* flares,
                                           const RwSphere* spheres, u32 count) {
    // Both obstruction ids are zero here; the spheres, also kept by pointer, are added only if
    // creation succeeded.
    lensflare_data* d = start_lensflare(sun, flares, 0, 0);
    if (d) {
        d->spheres = spheres;
        d->num_spheres = count;
    }
    return d;
}
