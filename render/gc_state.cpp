/*
 * Holds the graphics-processor set-up for drawing in 640 x 480 screen coordinates. The projection
 * is saved in one shared array, so save and restore pairs must not nest: a second save overwrites
 * the first.
 */
#include "render/gc_state.h"

#include "platform/gx/GX.h"
#include "render/alphapass.h"

f32 old_projection_matrix[7] = {};
f32 posMatrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}};

void save_projection_matrix() {
    GXGetProjectionv(old_projection_matrix);
}

void restore_projection_matrix() {
    GXSetProjectionv(old_projection_matrix);
}

void set_2d_projection() {
    // Maps x = 0 and 640 to -1 and 1, and y = 0 and 480 to 1 and -1, so y grows downwards.
    const f32 t = 0, b = 480, l = 0, r = 640, n = 0, f = 1;
    const f32 m[4][4] = {{2 / (r - l), 0, 0, -(r + l) / (r - l)},
                         {0, 2 / (t - b), 0, -(t + b) / (t - b)},
                         {0, 0, -1 / (f - n), -f / (f - n)},
                         {0, 0, 0, 1}};
    GXSetProjection(m, GX_ORTHOGRAPHIC);
}

void set_2d_position(s32 x, s32 y) {
    // Changes the translation column alone; the rest of posMatrix keeps its initial values.
    posMatrix[0][3] = f32(x);
    posMatrix[1][3] = f32(y);
    GXLoadPosMtxImm(posMatrix, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

void disable_vertex_lights() {
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
}

void apply_single_texture() {
    GXSetNumTevStages(1);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
}

void apply_texture_with_alphamap() {
    _rxGCTevAlphaPassSetup(nullptr);
}

void reset_tev_stages() {
    _rxGCTevAlphaPassCleanup(nullptr);
}
