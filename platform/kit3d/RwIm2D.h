#pragma once
// Immediate 2D drawing into the current camera's target: vertices in pixels from its top-left
// corner, screen z from RwIm2DGetNearScreenZ (0) to RwIm2DGetFarScreenZ (1), RGBA colours and
// texture coordinates. The colour modulates the texture raster of the render state (when one
// is set); blending, z test and z write follow the render states; nothing is culled.
#include "platform/kit3d/rwcore.h"

struct RwIm2DVertex {
    RwReal x, y, z;
    RwReal rhw; // 1 / camera z (kept; drawing is affine)
    RwRGBA emissiveColor;
    RwReal u, v;
};

enum RwPrimitiveType : RwInt32 {
    rwPRIMTYPENAPRIMTYPE = 0,
    rwPRIMTYPELINELIST = 1,
    rwPRIMTYPEPOLYLINE = 2,
    rwPRIMTYPETRILIST = 3,
    rwPRIMTYPETRISTRIP = 4,
    rwPRIMTYPETRIFAN = 5,
    rwPRIMTYPEPOINTLIST = 6,
};

inline void RwIm2DVertexSetScreenX(RwIm2DVertex* v, RwReal x) { v->x = x; }
inline void RwIm2DVertexSetScreenY(RwIm2DVertex* v, RwReal y) { v->y = y; }
inline void RwIm2DVertexSetScreenZ(RwIm2DVertex* v, RwReal z) { v->z = z; }
inline void RwIm2DVertexSetRecipCameraZ(RwIm2DVertex* v, RwReal rhw) { v->rhw = rhw; }
inline void RwIm2DVertexSetU(RwIm2DVertex* v, RwReal u, RwReal) { v->u = u; }
inline void RwIm2DVertexSetV(RwIm2DVertex* v, RwReal t, RwReal) { v->v = t; }
inline void RwIm2DVertexSetIntRGBA(RwIm2DVertex* v, RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a) {
    v->emissiveColor = {r, g, b, a};
}
inline RwReal RwIm2DVertexGetScreenX(const RwIm2DVertex* v) { return v->x; }
inline RwReal RwIm2DVertexGetScreenY(const RwIm2DVertex* v) { return v->y; }
inline RwReal RwIm2DVertexGetScreenZ(const RwIm2DVertex* v) { return v->z; }

RwReal RwIm2DGetNearScreenZ();
RwReal RwIm2DGetFarScreenZ();
// FALSE for an unknown type or too few vertices.
RwBool RwIm2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices);
RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices,
                                    const RwUInt16* indices, RwInt32 numIndices);
