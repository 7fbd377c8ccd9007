/*
 * Holds the one graphics state that the whole layer shares and puts it back to its defaults on
 * request.
 */
#include "platform/gx/GXState.h"

namespace gx {
namespace {
State g_state;
} // namespace

State& state() { return g_state; }

void reset_state() {
    State& s = g_state;
    // The versions outlive the reset, each one higher than before. State{} alone would set
    // program_version back to 1, a number a reader may already have seen, and the change could go
    // unnoticed.
    const u32 pv = s.program_version + 1, xv = s.pixel_version + 1, vv = s.vtx_version + 1;
    u32 uv[U_COUNT];
    for (int i = 0; i < U_COUNT; ++i) uv[i] = s.uniform_version[i] + 1;
    s = State{};
    s.program_version = pv;
    s.pixel_version = xv;
    s.vtx_version = vv;
    for (int i = 0; i < U_COUNT; ++i) s.uniform_version[i] = uv[i];

    // Identity in every position and texture matrix slot, and in the post-transform slots.
    for (int m = 0; m < 20; ++m)
        for (int r = 0; r < 3; ++r) s.xf[m * 3 + r][r] = 1.0f;
    // Matrix 20 fills rows 60 to 62, so row 63 stays zero.
    for (int m = 0; m < 21; ++m)
        for (int r = 0; r < 3 && m * 3 + r < 64; ++r) s.post[m * 3 + r][r] = 1.0f;
    for (int m = 0; m < 10; ++m)
        for (int r = 0; r < 3; ++r) s.nrm_mtx[m][r][r] = 1.0f;
    for (int r = 0; r < 4; ++r) s.proj[r][r] = 1.0f;
    s.num_texgens = 1;
    // Generator i reads texture coordinate i, though only one generator is active after a reset.
    for (int i = 0; i < 8; ++i) s.texgen[i].src = u8(GX_TG_TEX0 + i);
    for (int i = 0; i < GX_MAX_TEVSTAGE; ++i) {
        TevStage& t = s.tev[i];
        t.texcoord = u8(i < 8 ? i : GX_TEXCOORD_NULL);
        t.texmap = u8(i < 8 ? i : GX_TEXMAP_NULL);
        t.channel = GX_COLOR0A0;
        // Texture replaces colour.
        t.color_in[3] = GX_CC_TEXC;
        t.alpha_in[3] = GX_CA_TEXA;
    }
    for (int c = 0; c < 2; ++c) s.mat[c] = GXColor{255, 255, 255, 255};
    s.copy_clear = GXColor{0, 0, 0, 255};
}

} // namespace gx
