/*
 * Holds the kit's render state in one record and translates it into GX settings. RwRenderStateSet
 * checks a value, stores it and, where GX is affected, calls the apply function for that group,
 * which recomputes the whole group from the record; RwRenderStateGet reads the record back. At a
 * reset or the start of a camera update, all groups are sent again. Two conditions of the object
 * being drawn, translucent and mirrored, change the GX blend and cull settings without altering
 * the stored state.
 */
#include "platform/kit3d/RwRenderState.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwTexture.h"

#include <cmath>
#include <cstdint>

namespace {

kit::RenderStateValues g_rs;

// The value travels in the pointer itself, not behind it. Going through intptr_t keeps the low 32
// bits on 64-bit platforms, so a colour such as 0xFFFFFFFF arrives as -1 and is cast back to
// unsigned by its case.
RwInt32 as_int(void* v) { return RwInt32(reinterpret_cast<std::intptr_t>(v)); }

// GX can scale the source by the destination colour but not by the source's own colour, so the two
// source-colour modes fall through to one. Saturated alpha is treated as plain source alpha.
GXBlendFactor src_factor(RwInt32 b) {
    switch (b) {
    case rwBLENDZERO: return GX_BL_ZERO;
    case rwBLENDSRCALPHA:
    case rwBLENDSRCALPHASAT: return GX_BL_SRCALPHA;
    case rwBLENDINVSRCALPHA: return GX_BL_INVSRCALPHA;
    case rwBLENDDESTALPHA: return GX_BL_DSTALPHA;
    case rwBLENDINVDESTALPHA: return GX_BL_INVDSTALPHA;
    case rwBLENDDESTCOLOR: return GX_BL_DSTCLR;
    case rwBLENDINVDESTCOLOR: return GX_BL_INVDSTCLR;
    default: return GX_BL_ONE;
    }
}

// The mirror case: a destination factor can use the source colour but not the destination's own,
// so those modes, and saturated alpha, become zero.
GXBlendFactor dst_factor(RwInt32 b) {
    switch (b) {
    case rwBLENDONE: return GX_BL_ONE;
    case rwBLENDSRCCOLOR: return GX_BL_SRCCLR;
    case rwBLENDINVSRCCOLOR: return GX_BL_INVSRCCLR;
    case rwBLENDSRCALPHA: return GX_BL_SRCALPHA;
    case rwBLENDINVSRCALPHA: return GX_BL_INVSRCALPHA;
    case rwBLENDDESTALPHA: return GX_BL_DSTALPHA;
    case rwBLENDINVDESTALPHA: return GX_BL_INVDSTALPHA;
    default: return GX_BL_ZERO;
    }
}

void apply_z() {
    // Less-or-equal lets a second pass over the same geometry draw at equal depth.
    GXSetZMode(g_rs.zTest ? GX_TRUE : GX_FALSE, GX_LEQUAL, g_rs.zWrite ? GX_TRUE : GX_FALSE);
}

bool g_translucent = false; // the atomic being drawn needs blending whatever the state says

// Blending follows the source and destination modes only with vertex alpha on (or for a
// translucent atomic); otherwise what is drawn replaces what was there.
void apply_blend() {
    // One and zero mean source * 1 + destination * 0, which is plain replacement, so blending is
    // switched off for that pair too.
    if ((!g_rs.vertexAlpha && !g_translucent) || (g_rs.srcBlend == rwBLENDONE && g_rs.destBlend == rwBLENDZERO))
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    else
        GXSetBlendMode(GX_BM_BLEND, src_factor(g_rs.srcBlend), dst_factor(g_rs.destBlend), GX_LO_COPY);
}

void apply_fog() {
    RwCamera* cam = kit::current_camera();
    // The fog range comes from the camera's planes, so without a current camera fog is turned off;
    // it is worked out again when a camera update begins.
    if (!g_rs.fog || !cam) {
        GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
        return;
    }
    const RwUInt32 c = g_rs.fogColor;
    // The colour is packed with alpha in the top byte: 0xFF204060 gives red 0x20, green 0x40, blue
    // 0x60 and alpha 0xFF.
    const GXColor col = {u8(c >> 16), u8(c >> 8), u8(c), u8(c >> 24)};
    GXFogType type = GX_FOG_LIN;
    if (g_rs.fogType == rwFOGTYPEEXPONENTIAL) type = GX_FOG_EXP;
    if (g_rs.fogType == rwFOGTYPEEXPONENTIAL2) type = GX_FOG_EXP2;
    // GX's orthographic fog types lie 8 above the perspective ones.
    if (cam->projectionType == rwPARALLEL) type = GXFogType(type + 8);
    RwReal start = cam->fogPlane, end = cam->farPlane;
    // Keeps the range from being empty or reversed: with both planes at 500, end becomes 501. The
    // negated test catches NaN as well.
    if (!(end > start)) end = start + 1.0f;
    GXSetFog(type, start, end, cam->nearPlane, cam->farPlane, col);
}

void apply_alpha_test() {
    // Indexed by the kit's function number. Entry 0 passes everything, and out-of-range numbers
    // are sent to entry 8, which does the same.
    static const GXCompare map[9] = {GX_ALWAYS, GX_NEVER, GX_LESS, GX_EQUAL, GX_LEQUAL,
                                     GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS};
    const RwInt32 f = g_rs.alphaFunc >= 0 && g_rs.alphaFunc <= 8 ? g_rs.alphaFunc : 8;
    // GX joins two comparisons. The second always passes and is joined with AND, so the first
    // alone decides.
    GXSetAlphaCompare(map[f], u8(g_rs.alphaRef), GX_AOP_AND, GX_ALWAYS, 0);
}

bool valid_blend(RwInt32 b) { return b >= rwBLENDZERO && b <= rwBLENDSRCALPHASAT; }
bool valid_address(RwInt32 a) { return a >= rwTEXTUREADDRESSWRAP && a <= rwTEXTUREADDRESSBORDER; }

} // namespace

// A value that fails its range check returns FALSE before anything is stored, so the earlier state
// stays in force.
RwBool RwRenderStateSet(RwRenderState state, void* value) {
    const RwInt32 v = as_int(value);
    switch (state) {
    case rwRENDERSTATETEXTURERASTER:
        // Null is accepted and stored, but renderstate_apply_texture then binds nothing, so GX
        // keeps the texture it had.
        g_rs.raster = static_cast<RwRaster*>(value);
        kit::renderstate_apply_texture();
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESS:
        if (!valid_address(v)) return FALSE;
        g_rs.addressU = g_rs.addressV = v;
        kit::renderstate_apply_texture();
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESSU:
        if (!valid_address(v)) return FALSE;
        g_rs.addressU = v;
        kit::renderstate_apply_texture();
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESSV:
        if (!valid_address(v)) return FALSE;
        g_rs.addressV = v;
        kit::renderstate_apply_texture();
        return TRUE;
    case rwRENDERSTATETEXTUREFILTER:
        if (v < rwFILTERNEAREST || v > rwFILTERLINEARMIPLINEAR) return FALSE;
        g_rs.filter = v;
        kit::renderstate_apply_texture();
        return TRUE;
    case rwRENDERSTATETEXTUREPERSPECTIVE:
        // Accepted without effect; RwRenderStateGet reports it as on.
        return TRUE;
    case rwRENDERSTATEZTESTENABLE:
        g_rs.zTest = v != 0;
        apply_z();
        return TRUE;
    case rwRENDERSTATEZWRITEENABLE:
        g_rs.zWrite = v != 0;
        apply_z();
        return TRUE;
    case rwRENDERSTATESHADEMODE:
        if (v != rwSHADEMODEFLAT && v != rwSHADEMODEGOURAUD) return FALSE;
        // Stored without a GX call; other code can read it through renderstate_values.
        g_rs.shade = v;
        return TRUE;
    case rwRENDERSTATESRCBLEND:
        if (!valid_blend(v)) return FALSE;
        g_rs.srcBlend = v;
        apply_blend();
        return TRUE;
    case rwRENDERSTATEDESTBLEND:
        if (!valid_blend(v)) return FALSE;
        g_rs.destBlend = v;
        apply_blend();
        return TRUE;
    case rwRENDERSTATEVERTEXALPHAENABLE:
        g_rs.vertexAlpha = v != 0;
        apply_blend();
        return TRUE;
    case rwRENDERSTATEBORDERCOLOR:
        g_rs.borderColor = RwUInt32(v);
        return TRUE;
    case rwRENDERSTATEFOGENABLE:
        g_rs.fog = v != 0;
        apply_fog();
        return TRUE;
    case rwRENDERSTATEFOGCOLOR:
        g_rs.fogColor = RwUInt32(v);
        apply_fog();
        return TRUE;
    case rwRENDERSTATEFOGTYPE:
        if (v < rwFOGTYPELINEAR || v > rwFOGTYPEEXPONENTIAL2) return FALSE;
        g_rs.fogType = v;
        apply_fog();
        return TRUE;
    case rwRENDERSTATEFOGDENSITY:
        // The density is accepted but not kept, and reads back as 0; the fog range comes from the
        // camera alone.
        return TRUE;
    case rwRENDERSTATECULLMODE:
        if (v < rwCULLMODECULLNONE || v > rwCULLMODECULLFRONT) return FALSE;
        g_rs.cull = v;
        kit::renderstate_apply_cull(false);
        return TRUE;
    case rwRENDERSTATEALPHATESTFUNCTION:
        if (v < rwALPHATESTFUNCTIONNEVER || v > rwALPHATESTFUNCTIONALWAYS) return FALSE;
        g_rs.alphaFunc = v;
        apply_alpha_test();
        return TRUE;
    case rwRENDERSTATEALPHATESTFUNCTIONREF:
        // Clamped so that the later cast to u8 cannot wrap: 300 becomes 255 and -5 becomes 0.
        g_rs.alphaRef = v < 0 ? 0 : v > 255 ? 255 : v;
        apply_alpha_test();
        return TRUE;
    default:
        return FALSE;
    }
}

// The caller's variable must suit the state: a raster pointer for the texture raster, a 32-bit
// word for the rest. An unknown state writes nothing.
RwBool RwRenderStateGet(RwRenderState state, void* value) {
    if (!value) return FALSE;
    RwUInt32 v;
    switch (state) {
    case rwRENDERSTATETEXTURERASTER:
        *static_cast<RwRaster**>(value) = g_rs.raster;
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESS:
    // The combined address state reports U, even when V was set differently.
    case rwRENDERSTATETEXTUREADDRESSU: v = RwUInt32(g_rs.addressU); break;
    case rwRENDERSTATETEXTUREADDRESSV: v = RwUInt32(g_rs.addressV); break;
    case rwRENDERSTATETEXTUREFILTER: v = RwUInt32(g_rs.filter); break;
    case rwRENDERSTATETEXTUREPERSPECTIVE: v = 1; break;
    case rwRENDERSTATEZTESTENABLE: v = RwUInt32(g_rs.zTest); break;
    case rwRENDERSTATEZWRITEENABLE: v = RwUInt32(g_rs.zWrite); break;
    case rwRENDERSTATESHADEMODE: v = RwUInt32(g_rs.shade); break;
    case rwRENDERSTATESRCBLEND: v = RwUInt32(g_rs.srcBlend); break;
    case rwRENDERSTATEDESTBLEND: v = RwUInt32(g_rs.destBlend); break;
    case rwRENDERSTATEVERTEXALPHAENABLE: v = RwUInt32(g_rs.vertexAlpha); break;
    case rwRENDERSTATEBORDERCOLOR: v = g_rs.borderColor; break;
    case rwRENDERSTATEFOGENABLE: v = RwUInt32(g_rs.fog); break;
    case rwRENDERSTATEFOGCOLOR: v = g_rs.fogColor; break;
    case rwRENDERSTATEFOGTYPE: v = RwUInt32(g_rs.fogType); break;
    case rwRENDERSTATEFOGDENSITY: v = 0; break;
    case rwRENDERSTATECULLMODE: v = RwUInt32(g_rs.cull); break;
    case rwRENDERSTATEALPHATESTFUNCTION: v = RwUInt32(g_rs.alphaFunc); break;
    case rwRENDERSTATEALPHATESTFUNCTIONREF: v = RwUInt32(g_rs.alphaRef); break;
    default: return FALSE;
    }
    *static_cast<RwUInt32*>(value) = v;
    return TRUE;
}

namespace kit {

// Sets the defaults in the record first and then sends them in one go, so GX and the record agree
// on return.
void renderstate_reset() {
    g_rs = {};
    g_translucent = false;
    g_rs.addressU = g_rs.addressV = rwTEXTUREADDRESSWRAP;
    g_rs.filter = rwFILTERLINEAR;
    g_rs.zTest = g_rs.zWrite = TRUE;
    g_rs.srcBlend = rwBLENDSRCALPHA;
    g_rs.destBlend = rwBLENDINVSRCALPHA;
    g_rs.cull = rwCULLMODECULLBACK;
    g_rs.shade = rwSHADEMODEGOURAUD;
    g_rs.fogType = rwFOGTYPELINEAR;
    g_rs.fogColor = 0xFFFFFFFFu;
    g_rs.alphaFunc = rwALPHATESTFUNCTIONALWAYS;
    renderstate_begin_update(nullptr);
}

// The camera argument is not used: apply_fog asks for the current camera, which must therefore be
// set before this call for fog to follow its planes. Culling goes back to the unmirrored case.
void renderstate_begin_update(RwCamera*) {
    apply_z();
    apply_blend();
    apply_fog();
    apply_alpha_test();
    renderstate_apply_cull(false);
    renderstate_apply_texture();
}

const RenderStateValues& renderstate_values() { return g_rs; }

void renderstate_apply_translucent(bool translucent) {
    // Skips the GX call when nothing changes. The setting lasts until it is changed back or reset,
    // so a caller that passes true has to pass false before opaque drawing.
    if (g_translucent == translucent) return;
    g_translucent = translucent;
    apply_blend();
}

// A mirroring transform reverses the winding, so the culled side is swapped. The flag is not
// stored: the next cull change or camera update applies the unmirrored setting again.
void renderstate_apply_cull(bool mirrored) {
    // The kit's front faces (counter-clockwise seen from the front) reach GX wound the other way
    // round, because the view flips x.
    GXCullMode m = GX_CULL_NONE;
    // Back-face culling therefore asks GX to cull front faces, or back faces when mirrored. With
    // no culling set, neither line applies.
    if (g_rs.cull == rwCULLMODECULLBACK) m = mirrored ? GX_CULL_BACK : GX_CULL_FRONT;
    if (g_rs.cull == rwCULLMODECULLFRONT) m = mirrored ? GX_CULL_FRONT : GX_CULL_BACK;
    GXSetCullMode(m);
}

void renderstate_apply_texture() {
    if (g_rs.raster)
        bind_raster(g_rs.raster, GX_TEXMAP0, RwTextureFilterMode(g_rs.filter), RwTextureAddressMode(g_rs.addressU),
                    RwTextureAddressMode(g_rs.addressV));
}

} // namespace kit
