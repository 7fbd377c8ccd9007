/*
 * Passes primitives to the command stream and keeps the texture coordinate generators, line width
 * and point size in the shared gx state. A generator change marks both the program and the texgen
 * uniforms, so that neither is kept from the old set-up.
 */
#include "platform/gx/GXGeometry.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXState.h"

using gx::state;

void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts) { gx::stream_begin(u8(type), u8(vtxfmt), nverts); }

void GXEnd() { gx::stream_end(); }

void GXSetNumTexGens(u8 n) {
    state().num_texgens = n > 8 ? 8 : n;
    gx::touch_program();
    gx::touch_uniform(gx::U_TEXGEN);
}

void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx) {
    GXSetTexCoordGen2(dst, func, src, mtx, GX_FALSE, GX_PTIDENTITY);
}

void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx,
                       GXBool normalize, u32 pt_mtx) {
    // An id outside the eight generators is ignored and marks nothing.
    if (u32(dst) >= 8) return;
    gx::TexGen& g = state().texgen[dst];
    g.type = u8(func);
    g.src = u8(src);
    g.mtx = mtx;
    g.normalize = normalize ? 1 : 0;
    g.pt_mtx = pt_mtx;
    gx::touch_program();
    gx::touch_uniform(gx::U_TEXGEN);
}

void GXSetLineWidth(u8 width, u32) { state().line_width = width; }
void GXSetPointSize(u8 size, u32) { state().point_size = size; }
