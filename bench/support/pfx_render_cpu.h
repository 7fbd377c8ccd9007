#pragma once
// What render_pfx does for an effect besides drawing: its drawing binding's render-time callback,
// the camera matrix, the particle counter. The effect benchmarks time it with their ticks.
#include "pfx/qx_particle.h"
#include "render/qx_transl.h"

namespace benchkit {

inline void render_cpu_side(pfx* e) {
    if (e->instance.transform_cb) {
        apfx = e;
        e->instance.transform_cb();
        apfx = nullptr;
    }
    f32(*c)[4] = e->instance.camera_matrix;
    const RwMatrix& m = *inverse_camera_matrix;
    const RwV3d* rows[4] = {&m.right, &m.up, &m.at, &m.pos};
    for (int r = 0; r < 4; ++r) {
        c[r][0] = rows[r]->x, c[r][1] = rows[r]->y, c[r][2] = rows[r]->z;
        c[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    pfx_count_add(&e->instance);
}

// Effects from now on run their CPU side in place of drawing; true, for a static's initialiser.
inline bool draw_effects_cpu_side() {
    transl_ops.effect = render_cpu_side;
    return true;
}

} // namespace benchkit
