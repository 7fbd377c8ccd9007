#pragma once
// The one graphics-processor state, written by every GX call (direct or from the 3D kit) and
// turned into GL state and a generated program at each draw.
#include "platform/gx/GXStruct.h"

namespace gx {

struct VtxAttrFmt {
    u8 cnt = 0, type = 0, frac = 0;
};

struct ArrayDesc {
    const u8* base = nullptr;
    u32 stride = 0;
};

struct TexGen {
    u8 type = GX_TG_MTX2x4;
    u8 src = GX_TG_TEX0;
    u8 normalize = 0;
    u32 mtx = GX_IDENTITY;
    u32 pt_mtx = GX_PTIDENTITY;
};

struct ChanCtrl {
    u8 enable = 0;
    u8 amb_src = GX_SRC_REG;
    u8 mat_src = GX_SRC_VTX;
    u8 light_mask = 0;
    u8 diff_fn = GX_DF_NONE;
    u8 attn_fn = GX_AF_NONE;
};

struct TevStage {
    u8 texcoord = GX_TEXCOORD_NULL, texmap = GX_TEXMAP_NULL, channel = GX_COLOR_NULL;
    u8 color_in[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV};
    u8 alpha_in[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV};
    u8 color_op = GX_TEV_ADD, color_bias = GX_TB_ZERO, color_scale = GX_CS_SCALE_1;
    u8 color_clamp = 1, color_out = GX_TEVPREV;
    u8 alpha_op = GX_TEV_ADD, alpha_bias = GX_TB_ZERO, alpha_scale = GX_CS_SCALE_1;
    u8 alpha_clamp = 1, alpha_out = GX_TEVPREV;
    u8 ras_swap = 0, tex_swap = 0;
    u8 kcsel = GX_TEV_KCSEL_1, kasel = GX_TEV_KASEL_1;
};

struct TlutSlot {
    const u8* table = nullptr;
    u8 format = 0;
    u16 entries = 0;
    u32 serial = 0; // changes at every load
};

// Uniform groups: a face call that changes a value bumps its group's version.
enum UniformGroup {
    U_PROJ, U_POSMTX, U_TEXGEN, U_TEV, U_CHAN, U_LIGHTS, U_FOG, U_ALPHA, U_COUNT
};

struct State {
    // Vertex format
    u8 vtx_desc[GX_VA_MAX_ATTR] = {};
    VtxAttrFmt vat[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];
    ArrayDesc arrays[GX_VA_MAX_ATTR];
    u32 vtx_version = 1; // descriptor or format changed

    // Transform
    f32 proj[4][4] = {};
    u8 proj_type = GX_PERSPECTIVE;
    // Matrix memory in rows of four: position matrices at ids 0..29, texture matrices at 30..59
    // (a matrix at id m is rows m..m+2); post-transform matrices at ids 64..124 (row id - 64).
    f32 xf[64][4] = {};
    f32 post[64][4] = {};
    f32 nrm_mtx[10][3][3] = {};
    u32 cur_pnmtx = GX_PNMTX0;
    f32 viewport[6] = {0, 0, 640, 480, 0, 1}; // left, top, width, height, near, far
    u32 scissor[4] = {0, 0, 640, 480};
    u8 clip_disabled = 0;

    // Geometry
    u8 cull = GX_CULL_BACK;
    u8 coplanar = 0;
    u8 num_texgens = 0;
    TexGen texgen[8];
    u8 line_width = 6; // 1/6 pixel units
    u8 point_size = 6;

    // Lighting: channel controls COLOR0, COLOR1, ALPHA0, ALPHA1
    u8 num_chans = 0;
    ChanCtrl chan[4];
    GXColor amb[2] = {};
    GXColor mat[2] = {};
    GXLightObj lights[8] = {};

    // Textures
    GXTexObj texmap[GX_MAX_TEXMAP] = {};
    u8 texmap_loaded[GX_MAX_TEXMAP] = {};
    TlutSlot tlut[GX_MAX_TLUT];

    // TEV
    u8 num_stages = 1;
    TevStage tev[GX_MAX_TEVSTAGE];
    GXColorS10 tev_reg[4] = {};
    GXColor kcolor[4] = {};
    u8 swap_table[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    u8 alpha_comp0 = GX_ALWAYS, alpha_ref0 = 0, alpha_op = GX_AOP_AND;
    u8 alpha_comp1 = GX_ALWAYS, alpha_ref1 = 0;
    u8 num_ind_stages = 0;

    // Pixel engine
    u8 fog_type = GX_FOG_NONE;
    f32 fog_start = 0, fog_end = 0, fog_near = 0, fog_far = 0;
    GXColor fog_color = {};
    u8 blend_mode = GX_BM_NONE, blend_src = GX_BL_ONE, blend_dst = GX_BL_ZERO;
    u8 logic_op = GX_LO_COPY;
    u8 color_update = 1, alpha_update = 1;
    u8 z_enable = 1, z_func = GX_LEQUAL, z_update = 1;
    u8 z_before_tex = 1;
    u8 pixel_fmt = GX_PF_RGB8_Z24;
    u8 z_fmt = GX_ZC_LINEAR;
    u8 dither = 1;
    u8 dst_alpha_enable = 0, dst_alpha = 0;

    // Frame copies
    u16 disp_src[4] = {0, 0, 640, 480};
    u16 disp_dst_width = 640, disp_dst_lines = 480;
    f32 disp_yscale = 1.0f;
    u16 tex_src[4] = {0, 0, 640, 480};
    u16 tex_dst_width = 640, tex_dst_height = 480;
    u8 tex_dst_fmt = GX_TF_RGBA8, tex_dst_mip = 0;
    GXColor copy_clear = {0, 0, 0, 0};
    u32 copy_clear_z = 0xFFFFFF;
    u8 field_mode = 0, half_aspect = 0;
    u8 gamma = GX_GM_1_0;

    // Change tracking for the draw machinery
    u32 program_version = 1;       // anything the generated program depends on
    u32 uniform_version[U_COUNT] = {};
    u32 pixel_version = 1;         // blend, z, masks, cull, viewport, scissor
};

State& state();
void reset_state(); // GXInit's defaults

// Face helpers: mark what a call changed.
inline void touch_program() { ++state().program_version; }
inline void touch_uniform(UniformGroup g) { ++state().uniform_version[g]; }
inline void touch_pixel() { ++state().pixel_version; }

} // namespace gx
