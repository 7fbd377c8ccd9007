/*
 * Records fog, blending, depth and pixel-format settings in the shared gx state and marks what
 * they affect: the program, a uniform group or the fixed pixel state.
 */
#include "platform/gx/GXPixel.h"

#include "platform/gx/GXState.h"

using gx::state;

void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color) {
    gx::State& s = state();
    // The fog type picks the code that the shader generator writes, so a change of type needs
    // another program; new distances or a new colour travel as uniforms.
    if (s.fog_type != u8(type)) gx::touch_program();
    s.fog_type = u8(type);
    s.fog_start = startz;
    s.fog_end = endz;
    s.fog_near = nearz;
    s.fog_far = farz;
    s.fog_color = color;
    gx::touch_uniform(gx::U_FOG);
}

void GXSetBlendMode(GXBlendMode type, GXBlendFactor src_factor, GXBlendFactor dst_factor, GXLogicOp op) {
    gx::State& s = state();
    s.blend_mode = u8(type);
    s.blend_src = u8(src_factor);
    s.blend_dst = u8(dst_factor);
    s.logic_op = u8(op);
    gx::touch_pixel();
}

void GXSetColorUpdate(GXBool update) {
    state().color_update = update ? 1 : 0;
    gx::touch_pixel();
}

void GXSetAlphaUpdate(GXBool update) {
    state().alpha_update = update ? 1 : 0;
    gx::touch_pixel();
}

void GXSetZMode(GXBool compare_enable, GXCompare func, GXBool update_enable) {
    gx::State& s = state();
    s.z_enable = compare_enable ? 1 : 0;
    s.z_func = u8(func);
    s.z_update = update_enable ? 1 : 0;
    gx::touch_pixel();
}

void GXSetZCompLoc(GXBool before_tex) { state().z_before_tex = before_tex ? 1 : 0; }

void GXSetPixelFmt(GXPixelFmt pix_fmt, GXZFmt16 z_fmt) {
    state().pixel_fmt = u8(pix_fmt);
    state().z_fmt = u8(z_fmt);
    gx::touch_pixel();
}

void GXSetDither(GXBool dither) { state().dither = dither ? 1 : 0; }

void GXSetDstAlpha(GXBool enable, u8 alpha) {
    gx::State& s = state();
    // Switching destination alpha on or off changes the shader's outputs, hence the program; a new
    // alpha value alone, say 128, is sent as 128 / 255 through the U_ALPHA group.
    if (s.dst_alpha_enable != (enable ? 1 : 0)) {
        gx::touch_program();
        gx::touch_pixel();
    }
    s.dst_alpha_enable = enable ? 1 : 0;
    s.dst_alpha = alpha;
    gx::touch_uniform(gx::U_ALPHA);
}
