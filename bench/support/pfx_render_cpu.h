#pragma once
// What render_pfx does for an effect besides drawing: its drawing binding's render-time callback,
// the camera matrix, the particle counter. The effect benchmarks time it with their ticks.
#include "pfx/qx_particle.h"
#include "render/qx_transl.h"

#include <cstring>

namespace benchkit {

// m's rows with the fourth column 0, 0, 0, 1, plus an offset along its own axes.
inline void load_rows(f32 (*c)[4], const RwMatrix& m, const RwV3d* offset = nullptr) {
    const RwV3d* rows[4] = {&m.right, &m.up, &m.at, &m.pos};
    for (int r = 0; r < 4; ++r) {
        c[r][0] = rows[r]->x, c[r][1] = rows[r]->y, c[r][2] = rows[r]->z;
        c[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    if (!offset) return;
    for (int k = 0; k < 3; ++k)
        c[3][k] += offset->x * c[0][k] + offset->y * c[1][k] + offset->z * c[2][k];
}

// The frame's camera matrix and the particle counter: what drawing a frame does besides drawing.
inline void frame_cpu_side(pfx* e) {
    load_rows(e->instance.camera_matrix, *inverse_camera_matrix);
    pfx_count_add(&e->instance);
}

inline void render_cpu_side(pfx* e) {
    if (e->instance.transform_cb) {
        apfx = e;
        e->instance.transform_cb();
        apfx = nullptr;
    }
    frame_cpu_side(e);
}

// A clone's: its source's frame moved to the clone's matrix and offset, and back.
inline void render_clone_cpu_side(pfx_clone* c) {
    pfx* source = reinterpret_cast<pfx*>(qxitem_get(&c->source));
    if (!c->matrix || !source) return;
    pfx_render_frame* frame = pfx_current_frame(source);
    f32 saved[4][4];
    std::memcpy(saved, frame->matrix, sizeof saved);
    load_rows(frame->matrix, *c->matrix, &c->offset);
    frame_cpu_side(source);
    std::memcpy(frame->matrix, saved, sizeof saved);
}

// Effects and their clones from now on run their CPU side in place of drawing; true, for a
// static's initialiser.
inline bool draw_effects_cpu_side() {
    transl_ops.effect = render_cpu_side;
    transl_ops.clone = render_clone_cpu_side;
    return true;
}

} // namespace benchkit
