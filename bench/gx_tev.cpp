// Fragment cost of the combiner: 16 blended full-frame textured quads per iteration, drawn with
// the float path and with the integer path (the baseline) in the same run. Both give the same
// pixels; the ratio is what the float arithmetic saves per fragment.
#include "GX2D.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXShaderGen.h"
#include "platform/host/HostVideo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<u8> g_texels;
GXTexObj g_tex;

void set_up() {
    GXInit(nullptr, 0);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    gxbench::ortho_2d();
    gxbench::translate(0, 0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    g_texels.assign(64 * 64 * 4, 0);
    for (size_t i = 0; i < g_texels.size(); ++i)
        g_texels[i] = u8(i * 29 + 7);
    GXInitTexObj(&g_tex, g_texels.data(), 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&g_tex, GX_TEXMAP0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

// Stage set-ups the 2D and 3D layers use: one modulate stage; modulate then a blend toward a
// konst colour; the vertex colour passed (no texture: the cost of the rest of the pipeline).
void stages(int kind) {
    if (kind == 2) {
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        return;
    }
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    if (kind == 0) {
        GXSetNumTevStages(1);
        return;
    }
    GXSetNumTevStages(2);
    GXSetTevKColor(GX_KCOLOR0, GXColor{40, 90, 200, 255});
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K0);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_CPREV, GX_CC_KONST, GX_CC_RASA, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

void frame() {
    for (int q = 0; q < 16; ++q) {
        const u8 a = u8(100 + q * 9);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition2s16(0, 0);
        GXColor4u8(255, 200, 150, a);
        GXTexCoord2f32(0, 0);
        GXPosition2s16(640, 0);
        GXColor4u8(200, 255, 150, a);
        GXTexCoord2f32(10, 0);
        GXPosition2s16(640, 480);
        GXColor4u8(150, 200, 255, a);
        GXTexCoord2f32(10, 7.5f);
        GXPosition2s16(0, 480);
        GXColor4u8(255, 255, 255, a);
        GXTexCoord2f32(0, 7.5f);
        GXEnd();
    }
    GXDrawDone();
}

// Argument 0: the stage set-up (modulate, modulate and blend, pass); argument 1: 1 for the integer
// path (the baseline).
void BM_GXTevFill(benchmark::State& state) {
    if (!host::video_open({.headless = true})) {
        state.SkipWithError("no GL context");
        return;
    }
    set_up();
    gx::shader_gen_force_integer_tev(state.range(1) != 0);
    stages(int(state.range(0)));
    frame(); // the program is built outside the timing
    for (auto _ : state)
        frame();
    gx::shader_gen_force_integer_tev(false);
    state.counters["fragments_per_s"] =
        benchmark::Counter(f64(state.iterations()) * 16 * 640 * 480, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_GXTevFill)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"setup", "integer"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
