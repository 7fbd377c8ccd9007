/*
 * Draws screen-space primitives by sending their vertices straight to GX. Both render calls check
 * their arguments, let setup replace the transform, vertex, channel and texture stage state, then
 * emit the vertices between GXBegin and GXEnd. A rejected call returns FALSE before GX is touched;
 * an accepted one leaves its state in place, so later drawing must set its own.
 */
#include "platform/kit3d/RwIm2D.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwRenderState.h"

namespace {

constexpr GXVtxFmt kFmt = GX_VTXFMT2;

// n counts the vertices to be sent, so the indexed call passes its index count. For an unknown
// type out stays unwritten.
bool gx_primitive(RwPrimitiveType t, RwInt32 n, GXPrimitive* out) {
    switch (t) {
    case rwPRIMTYPELINELIST: *out = GX_LINES; return n >= 2;
    case rwPRIMTYPEPOLYLINE: *out = GX_LINESTRIP; return n >= 2;
    case rwPRIMTYPETRILIST: *out = GX_TRIANGLES; return n >= 3;
    case rwPRIMTYPETRISTRIP: *out = GX_TRIANGLESTRIP; return n >= 3;
    case rwPRIMTYPETRIFAN: *out = GX_TRIANGLEFAN; return n >= 3;
    case rwPRIMTYPEPOINTLIST: *out = GX_POINTS; return n >= 1;
    default: return false;
    }
}

void setup() {
    RwCamera* cam = kit::current_camera();
    RwInt32 w = 640, h = 480;
    if (cam && cam->frameBuffer) {
        w = cam->frameBuffer->width;
        h = cam->frameBuffer->height;
    }
    GXSetViewport(0, 0, f32(w), f32(h), 0, 1);
    // Pixels from the top-left corner; screen z is the depth.
    const f32 p[4][4] = {{2.0f / f32(w), 0, 0, -1}, {0, -2.0f / f32(h), 0, 1}, {0, 0, 1, -1}, {0, 0, 0, 1}};
    // At width 640, x = 320 maps to 320 * 2 / 640 - 1 = 0, the centre. Screen z 0..1 becomes
    // -1..0, the depth range GX clips to.
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    const f32 id[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(kFmt, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(kFmt, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(kFmt, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    const bool textured = kit::renderstate_values().raster != nullptr;
    if (textured) kit::renderstate_apply_texture();
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, textured ? GX_TEXCOORD0 : GX_TEXCOORD_NULL, textured ? GX_TEXMAP0 : GX_TEXMAP_NULL,
                  GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, textured ? GX_MODULATE : GX_PASSCLR);
}

// The order must match the attributes setup enables. The texture coordinate is sent even without a
// texture, because the descriptor declares it and the vertex stream would otherwise be misread.
void put(const RwIm2DVertex& v) {
    GXPosition3f32(v.x, v.y, v.z);
    GXColor4u8(v.emissiveColor.red, v.emissiveColor.green, v.emissiveColor.blue, v.emissiveColor.alpha);
    GXTexCoord2f32(v.u, v.v);
}

} // namespace

RwReal RwIm2DGetNearScreenZ() { return 0.0f; }
RwReal RwIm2DGetFarScreenZ() { return 1.0f; }

RwBool RwIm2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices) {
    GXPrimitive prim;
    // GXBegin takes a 16-bit count, which a larger number would not survive.
    if (!vertices || numVertices > 65535 || !gx_primitive(primType, numVertices, &prim)) return FALSE;
    setup();
    GXBegin(prim, kFmt, u16(numVertices));
    for (RwInt32 i = 0; i < numVertices; ++i) put(vertices[i]);
    GXEnd();
    return TRUE;
}

RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices,
                                    const RwUInt16* indices, RwInt32 numIndices) {
    GXPrimitive prim;
    if (!vertices || !indices || numIndices > 65535 || !gx_primitive(primType, numIndices, &prim)) return FALSE;
    // Checked before GXBegin, which announces a fixed number of vertices that must then all be
    // sent.
    for (RwInt32 i = 0; i < numIndices; ++i)
        if (indices[i] >= numVertices) return FALSE;
    setup();
    GXBegin(prim, kFmt, u16(numIndices));
    for (RwInt32 i = 0; i < numIndices; ++i) put(vertices[indices[i]]);
    GXEnd();
    return TRUE;
}
