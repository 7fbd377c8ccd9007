#pragma once
// Render states, numbered as the kit numbers them. Setting one takes effect on the graphics
// state at once, so direct GX drawing that follows sees it too. Values are passed as a pointer-
// sized integer (or, for TEXTURERASTER, the raster); RwRenderStateGet writes an RwUInt32, or a
// pointer for TEXTURERASTER.
#include "platform/kit3d/rwcore.h"

struct RwCamera;

enum RwRenderState : RwInt32 {
    rwRENDERSTATENARENDERSTATE = 0,
    rwRENDERSTATETEXTURERASTER = 1,
    rwRENDERSTATETEXTUREADDRESS = 2,
    rwRENDERSTATETEXTUREADDRESSU = 3,
    rwRENDERSTATETEXTUREADDRESSV = 4,
    rwRENDERSTATETEXTUREPERSPECTIVE = 5,
    rwRENDERSTATEZTESTENABLE = 6,
    rwRENDERSTATESHADEMODE = 7,
    rwRENDERSTATEZWRITEENABLE = 8,
    rwRENDERSTATETEXTUREFILTER = 9,
    rwRENDERSTATESRCBLEND = 10,
    rwRENDERSTATEDESTBLEND = 11,
    rwRENDERSTATEVERTEXALPHAENABLE = 12,
    rwRENDERSTATEBORDERCOLOR = 13,
    rwRENDERSTATEFOGENABLE = 14,
    rwRENDERSTATEFOGCOLOR = 15,
    rwRENDERSTATEFOGTYPE = 16,
    rwRENDERSTATEFOGDENSITY = 17,
    rwRENDERSTATECULLMODE = 20,
    rwRENDERSTATEALPHATESTFUNCTION = 29,
    rwRENDERSTATEALPHATESTFUNCTIONREF = 30,
};

enum RwBlendFunction : RwInt32 {
    rwBLENDNABLEND = 0,
    rwBLENDZERO = 1,
    rwBLENDONE = 2,
    rwBLENDSRCCOLOR = 3,
    rwBLENDINVSRCCOLOR = 4,
    rwBLENDSRCALPHA = 5,
    rwBLENDINVSRCALPHA = 6,
    rwBLENDDESTALPHA = 7,
    rwBLENDINVDESTALPHA = 8,
    rwBLENDDESTCOLOR = 9,
    rwBLENDINVDESTCOLOR = 10,
    rwBLENDSRCALPHASAT = 11,
};

enum RwCullMode : RwInt32 {
    rwCULLMODENACULLMODE = 0,
    rwCULLMODECULLNONE = 1,
    rwCULLMODECULLBACK = 2,
    rwCULLMODECULLFRONT = 3,
};

enum RwShadeMode : RwInt32 {
    rwSHADEMODENASHADEMODE = 0,
    rwSHADEMODEFLAT = 1,
    rwSHADEMODEGOURAUD = 2,
};

enum RwFogType : RwInt32 {
    rwFOGTYPENAFOGTYPE = 0,
    rwFOGTYPELINEAR = 1,
    rwFOGTYPEEXPONENTIAL = 2,
    rwFOGTYPEEXPONENTIAL2 = 3,
};

enum RwAlphaTestFunction : RwInt32 {
    rwALPHATESTFUNCTIONNAALPHATESTFUNCTION = 0,
    rwALPHATESTFUNCTIONNEVER = 1,
    rwALPHATESTFUNCTIONLESS = 2,
    rwALPHATESTFUNCTIONEQUAL = 3,
    rwALPHATESTFUNCTIONLESSEQUAL = 4,
    rwALPHATESTFUNCTIONGREATER = 5,
    rwALPHATESTFUNCTIONNOTEQUAL = 6,
    rwALPHATESTFUNCTIONGREATEREQUAL = 7,
    rwALPHATESTFUNCTIONALWAYS = 8,
};

// FALSE for an unknown state or value.
RwBool RwRenderStateSet(RwRenderState state, void* value);
RwBool RwRenderStateGet(RwRenderState state, void* value);

struct RwRaster;

namespace kit {
// The kit's defaults (z test and write on, cull back, Gouraud, source alpha over inverse
// source alpha with vertex alpha off, so no blending; no fog, no texture), applied to GX.
void renderstate_reset();
// Every state again onto GX (after other code changed GX), with the camera's fog distances.
void renderstate_begin_update(RwCamera* camera);
// The values the drawing code reads.
struct RenderStateValues {
    RwRaster* raster;
    RwInt32 addressU, addressV, filter;
    RwBool zTest, zWrite, vertexAlpha, fog;
    RwInt32 srcBlend, destBlend, cull, shade, fogType;
    RwUInt32 fogColor, borderColor;
    RwReal fogDensity;
    RwInt32 alphaFunc, alphaRef;
};
const RenderStateValues& renderstate_values();
// Blending for an atomic's mesh: on for a translucent one even with vertex alpha off; false goes
// back to what the states say.
void renderstate_apply_translucent(bool translucent);
// The cull mode onto GX, flipped for a mirroring (negative determinant) transform.
void renderstate_apply_cull(bool mirrored);
// The texture raster state onto GX texture map 0.
void renderstate_apply_texture();
} // namespace kit
