/*
 * Keeps the lighting set-up in the shared gx state: channel controls, ambient and material
 * colours, and eight lights. Channel control changes mark the program, while colours and lights
 * mark only their uniforms. A light is first filled in through the GXInitLight calls, which touch
 * nothing but the caller's object, and takes effect when GXLoadLightObjImm copies it into a slot.
 */
#include "platform/gx/GXLighting.h"

#include "platform/gx/GXState.h"

using gx::state;

void GXSetNumChans(u8 n) {
    state().num_chans = n > 2 ? 2 : n;
    gx::touch_program();
}

void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc amb_src, GXColorSrc mat_src,
                   u32 light_mask, GXDiffuseFn diff_fn, GXAttnFn attn_fn) {
    // Slots 0 and 1 hold the colour controls, 2 and 3 the alpha controls, so the combined channels
    // write two slots.
    const gx::ChanCtrl c{u8(enable ? 1 : 0), u8(amb_src), u8(mat_src), u8(light_mask), u8(diff_fn), u8(attn_fn)};
    switch (chan) {
    case GX_COLOR0: state().chan[0] = c; break;
    case GX_COLOR1: state().chan[1] = c; break;
    case GX_ALPHA0: state().chan[2] = c; break;
    case GX_ALPHA1: state().chan[3] = c; break;
    case GX_COLOR0A0: state().chan[0] = state().chan[2] = c; break;
    case GX_COLOR1A1: state().chan[1] = state().chan[3] = c; break;
    default: return;
    }
    gx::touch_program();
}

namespace {
// Each register holds colour and alpha together. A colour-only channel must leave the alpha as it
// was, and an alpha-only channel the colour.
void set_colour(GXColor* regs, GXChannelID chan, GXColor c) {
    switch (chan) {
    case GX_COLOR0: regs[0].r = c.r; regs[0].g = c.g; regs[0].b = c.b; break;
    case GX_COLOR1: regs[1].r = c.r; regs[1].g = c.g; regs[1].b = c.b; break;
    case GX_ALPHA0: regs[0].a = c.a; break;
    case GX_ALPHA1: regs[1].a = c.a; break;
    case GX_COLOR0A0: regs[0] = c; break;
    case GX_COLOR1A1: regs[1] = c; break;
    default: return;
    }
    gx::touch_uniform(gx::U_CHAN);
}
} // namespace

void GXSetChanAmbColor(GXChannelID chan, GXColor color) { set_colour(state().amb, chan, color); }
void GXSetChanMatColor(GXChannelID chan, GXColor color) { set_colour(state().mat, chan, color); }

void GXInitLightColor(GXLightObj* lt, GXColor c) {
    lt->color[0] = c.r / 255.0f;
    lt->color[1] = c.g / 255.0f;
    lt->color[2] = c.b / 255.0f;
    lt->color[3] = c.a / 255.0f;
}

void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z) {
    lt->pos[0] = x;
    lt->pos[1] = y;
    lt->pos[2] = z;
}

// Stored pointing back toward the light, as the spot term compares it with the vertex-to-light
// direction.
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
    lt->dir[0] = -nx;
    lt->dir[1] = -ny;
    lt->dir[2] = -nz;
}

void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2) {
    lt->a[0] = a0; lt->a[1] = a1; lt->a[2] = a2;
    lt->k[0] = k0; lt->k[1] = k1; lt->k[2] = k2;
}

void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light) {
    for (int i = 0; i < 8; ++i) {
        // A light id is a single bit: 8 is 1 << 3 and loads slot 3. An id with several bits set,
        // or none, matches no slot and loads nothing.
        if (u32(light) == (1u << i)) {
            state().lights[i] = *lt;
            gx::touch_uniform(gx::U_LIGHTS);
            return;
        }
    }
}
