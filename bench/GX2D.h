#pragma once
// The 2D frame of the GX benchmarks: a y-down orthographic projection over the 640 x 480 frame,
// and 2D translations in the first position matrix.
#include "platform/gx/GX.h"

namespace gxbench {

inline void ortho_2d() {
    f32 p[4][4] = {};
    p[0][0] = 2.0f / 640;
    p[0][3] = -1;
    p[1][1] = -2.0f / 480;
    p[1][3] = 1;
    p[2][2] = -1;
    p[2][3] = -1;
    p[3][3] = 1;
    GXSetProjection(p, GX_ORTHOGRAPHIC);
}

inline void translate(f32 x, f32 y) {
    const f32 m[3][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, -1, 0}};
    GXLoadPosMtxImm(m, GX_PNMTX0);
}

} // namespace gxbench
