/*
 * Stores projection, matrix and viewport settings in the shared state and marks the uniforms that
 * depend on them as changed. The projection is kept in compact form in g_projv, from which
 * rebuild_projection makes the full matrix, so both setters must end with that call.
 */
#include "platform/gx/GXTransform.h"

#include "platform/gx/GXState.h"

#include <cstring>

using gx::state;

namespace {
f32 g_projv[7] = {GX_ORTHOGRAPHIC, 1, 0, 1, 0, 1, 0};

void rebuild_projection() {
    f32 (&m)[4][4] = state().proj;
    std::memset(m, 0, sizeof m);
    const f32* p = g_projv;
    m[0][0] = p[1];
    m[1][1] = p[3];
    m[2][2] = p[5];
    m[2][3] = p[6];
    if (p[0] == f32(GX_PERSPECTIVE)) {
        // In perspective the two offsets are multiplied by z, in an orthographic projection they
        // are added as they are; hence column 2 here and column 3 below. The -1 makes w equal to
        // -z for the divide.
        m[0][2] = p[2];
        m[1][2] = p[4];
        m[3][2] = -1.0f;
    } else {
        m[0][3] = p[2];
        m[1][3] = p[4];
        m[3][3] = 1.0f;
    }
    state().proj_type = p[0] == f32(GX_PERSPECTIVE) ? GX_PERSPECTIVE : GX_ORTHOGRAPHIC;
    gx::touch_uniform(gx::U_PROJ);
}
} // namespace

// Reads only the six elements that the compact form holds; anything else in mtx is ignored.
void GXSetProjection(const f32 mtx[4][4], GXProjectionType type) {
    g_projv[0] = f32(type);
    g_projv[1] = mtx[0][0];
    g_projv[3] = mtx[1][1];
    g_projv[5] = mtx[2][2];
    g_projv[6] = mtx[2][3];
    if (type == GX_PERSPECTIVE) {
        g_projv[2] = mtx[0][2];
        g_projv[4] = mtx[1][2];
    } else {
        g_projv[2] = mtx[0][3];
        g_projv[4] = mtx[1][3];
    }
    rebuild_projection();
}

void GXSetProjectionv(const f32 p[7]) {
    std::memcpy(g_projv, p, sizeof g_projv);
    rebuild_projection();
}

void GXGetProjectionv(f32 p[7]) { std::memcpy(p, g_projv, sizeof g_projv); }

void GXLoadPosMtxImm(const f32 mtx[3][4], u32 id) {
    // An id counts rows of four floats. A matrix takes three, so 61 is the last start that fits in
    // 64 rows.
    if (id > 61) return;
    std::memcpy(state().xf[id], mtx, sizeof(f32) * 12);
    gx::touch_uniform(gx::U_POSMTX);
    gx::touch_uniform(gx::U_TEXGEN);
}

void GXLoadNrmMtxImm(const f32 mtx[3][4], u32 id) {
    if (id > 27) return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) state().nrm_mtx[id / 3][r][c] = mtx[r][c];
    gx::touch_uniform(gx::U_POSMTX);
}

void GXSetCurrentMtx(u32 id) {
    state().cur_pnmtx = id;
    gx::touch_uniform(gx::U_POSMTX);
}

void GXLoadTexMtxImm(const f32 mtx[3][4], u32 id, GXTexMtxType type) {
    const u32 rows = type == GX_MTX2x4 ? 2 : 3;
    if (id >= 64) {
        // Ids from 64 up go to a separate table of 64 rows. Id 126 fits with two rows (62 + 2 =
        // 64) but is refused with three.
        if (id - 64 + rows > 64) return;
        std::memcpy(state().post[id - 64], mtx, sizeof(f32) * 4 * rows);
    } else {
        if (id + rows > 64) return;
        std::memcpy(state().xf[id], mtx, sizeof(f32) * 4 * rows);
        // These rows are shared with the position matrices, so a texture matrix loaded here may
        // change one of them.
        gx::touch_uniform(gx::U_POSMTX);
    }
    gx::touch_uniform(gx::U_TEXGEN);
}

void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz) {
    f32* v = state().viewport;
    v[0] = left; v[1] = top; v[2] = wd; v[3] = ht; v[4] = nearz; v[5] = farz;
    gx::touch_pixel();
    gx::touch_uniform(gx::U_PROJ); // the depth mapping
}

void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field) {
    // The shifted top is what gets stored, so GXGetViewportv returns it with the half line taken
    // off.
    if (field == 0) top -= 0.5f; // the even field sits half a line higher
    GXSetViewport(left, top, wd, ht, nearz, farz);
}

void GXGetViewportv(f32 vp[6]) { std::memcpy(vp, state().viewport, sizeof(f32) * 6); }

void GXSetClipMode(GXClipMode mode) { state().clip_disabled = mode == GX_CLIP_DISABLE; }
