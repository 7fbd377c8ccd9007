/*
 * Draws a lit, textured instance with a highlight added in the same pass. GCSpecRenderCallback
 * drives it: it prepares vertices, transform and combiner stages once, then for each mesh works
 * out the highlight frame, colour registers, textures and blending before calling the display
 * list. SpecularMatrix is shared state: SpecularMaterialCalcMatrix writes it and
 * load_normal_matrix reads it, so those two calls must keep their order. The z globals carry the
 * instance's camera depth to the depth shift of its meshes.
 */
#include "render/gchighlightskin.h"

#include "kernel/qx_sobj.h"
#include "platform/gx/GX.h"
#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/qx_plugins.h"
#include "render/highlight_skin.h"

#include <cstdint>

// Refilled for each instance drawn with a current camera; without one, the values of the previous
// instance stay in use.
f32 z_near = 0, z_dist = 0, z_scale = 0, base_z_buff = 0;

namespace {

// Clamps before the cast, since converting a float outside the range of u8 is undefined; inside it
// truncates, so 127.5 gives 127.
u8 level(RwReal v) {
    return v <= 0 ? 0 : v >= 255 ? 255 : u8(v);
}

// Each stage computes d + b * c, because every call below passes zero for a. The clamped sum stays
// in the previous-stage register, where the next stage picks it up.
void stage(GXTevStageID s, GXTexCoordID coord, GXTexMapID map, GXChannelID chan, GXTevColorArg a,
           GXTevColorArg b, GXTevColorArg c, GXTevColorArg d, GXTevAlphaArg aa, GXTevAlphaArg ab,
           GXTevAlphaArg ac, GXTevAlphaArg ad) {
    GXSetTevOrder(s, coord, map, chan);
    GXSetTevColorIn(s, a, b, c, d);
    GXSetTevAlphaIn(s, aa, ab, ac, ad);
    GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // The alpha inputs offer no constant one, so konst alpha is fixed at 1; stages 0 and 1 need it
    // as b to add a plain c.
    GXSetTevKAlphaSel(s, GX_TEV_KASEL_1);
    GXSetTevSwapMode(s, GX_TEV_SWAP0, GX_TEV_SWAP0);
}

// The material's depth offset from its game material record; 0 without one.
f32 depth_offset(const RpMaterial* material) {
    // A negative plug-in offset means there is no record to read, so it is tested before
    // QXMATERIALDATA uses it.
    if (QxmaterialLocalOffset < 0) return 0;
    const qxmaterial* q = QXMATERIALDATA(const_cast<RpMaterial*>(material))->qxmat;
    return q ? q->depth_offset : 0;
}

// N = world x inverse(SpecularMatrix); the normal through it gives coordinates whose centre
// (0.5, 0.5 after wrapping) lies where the surface faces the half vector.
void load_normal_matrix(const RwMatrix* world) {
    RwMatrix inv, n;
    if (!RwMatrixInvert(&inv, &SpecularMatrix)) RwMatrixSetIdentity(&inv);
    RwMatrixMultiply(&n, world, &inv);
    // A normal along the half vector becomes (0, 0, 1) and gives s = -0.5, t = 0.5, which wraps to
    // the centre. One at right angles, such as (1, 0, 0), gives s = 0 and lands on the picture's
    // edge. The last row keeps the divisor at 1.
    const f32 m[3][4] = {{0.5f * n.right.x, 0.5f * n.up.x, 0.5f * n.at.x, -0.5f},
                         {-0.5f * n.right.y, -0.5f * n.up.y, -0.5f * n.at.y, 0.5f},
                         {0, 0, 0, 1}};
    GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
}

} // namespace

void TevSetup() {
    GXSetNumTexGens(2);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(4);
    // Stages 0 and 1 sum the light first so that stage 2 multiplies the whole of it by the
    // texture. Stage 3 comes last, which keeps the highlight from being tinted by the texture.
    stage(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0, GX_CC_ZERO, GX_CC_ONE, GX_CC_C0,
          GX_CC_RASC, GX_CA_ZERO, GX_CA_KONST, GX_CA_A0, GX_CA_RASA);
    stage(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR1A1, GX_CC_ZERO, GX_CC_ONE, GX_CC_RASC,
          GX_CC_CPREV, GX_CA_ZERO, GX_CA_KONST, GX_CA_RASA, GX_CA_APREV);
    stage(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_CPREV,
          GX_CC_ZERO, GX_CA_ZERO, GX_CA_TEXA, GX_CA_APREV, GX_CA_ZERO);
    stage(GX_TEVSTAGE3, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL, GX_CC_ZERO, GX_CC_C1, GX_CC_TEXC,
          GX_CC_CPREV, GX_CA_ZERO, GX_CA_A1, GX_CA_TEXA, GX_CA_APREV);
}

void ColorChannelSetup(const RxGameCubeInstanceData* d, const RpMaterial* material) {
    const RxGameCubeLighting& L = d->lighting;
    const RwSurfaceProperties& sp = material->surfaceProps;
    if (L.numLights > 0) {
        // Ambient 0.5 gives A = 127.5, and an ambient light level of 0.5 then puts 63 in register
        // 0.
        const RwReal A = sp.ambient * 255 < 255 ? sp.ambient * 255 : 255;
        const u8 D = level(sp.diffuse * 255);
        // Doubled, so the highlight reaches full strength at specular 0.5; 0.25 under a white
        // light gives level 127.
        const RwReal S = sp.specular * 510 < 255 ? sp.specular * 510 : 255;
        const GXColor mat = {D, D, D, 255};
        const GXColor none = {0, 0, 0, 0};
        GXSetNumChans(2);
        for (int c = 0; c < 2; ++c) {
            const GXChannelID cc = c == 0 ? GX_COLOR0A0 : GX_COLOR1A1;
            // Black in both channels, because stage 0 already adds the ambient term from register
            // 0.
            GXSetChanAmbColor(cc, none);
            GXSetChanMatColor(cc, mat);
            // Channel 0 lights without attenuation and channel 1 with it, each through its own
            // light mask.
            GXSetChanCtrl(c == 0 ? GX_COLOR0 : GX_COLOR1, GX_TRUE, GX_SRC_REG, GX_SRC_REG,
                          c == 0 ? L.chan0LightMask : L.chan1LightMask, GX_DF_CLAMP,
                          c == 0 ? GX_AF_NONE : GX_AF_SPOT);
            // Alpha stays the material's: lighting the alpha would make the unlit side vanish
            // under the alpha compare.
            GXSetChanCtrl(c == 0 ? GX_ALPHA0 : GX_ALPHA1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0,
                          GX_DF_NONE, GX_AF_NONE);
        }
        const SpecularMaterialData* s = SpecularGetMaterialData(material);
        // With no light the colour is black, so stage 3 adds no colour even though SpecularMatrix
        // may still hold an earlier material's frame.
        const RwRGBAReal lc = s && s->light ? *RpLightGetColor(s->light) : RwRGBAReal{0, 0, 0, 1};
        GXSetTevColor(GX_TEVREG1,
                      GXColor{level(S * lc.red), level(S * lc.green), level(S * lc.blue), 255});
        GXSetTevColor(GX_TEVREG0, GXColor{level(A * L.ambientRed), level(A * L.ambientGreen),
                                          level(A * L.ambientBlue), 0});
        return;
    }
    const bool prelit = (d->geometryFlags & rpGEOMETRYPRELIT) && d->colors;
    GXSetNumChans(1);
    // With no ambient light a mesh without vertex colours comes out black; otherwise the material
    // colour already in the register is kept.
    if (!L.ambientPresent) GXSetChanMatColor(GX_COLOR0A0, GXColor{0, 0, 0, 255});
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, prelit ? GX_SRC_VTX : GX_SRC_REG, 0,
                  GX_DF_NONE, GX_AF_NONE);
    // No light: no highlight, and no ambient term added twice.
    GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, 0});
    GXSetTevColor(GX_TEVREG1, GXColor{0, 0, 0, 255});
}

void GCSpecRenderCallback(RpAtomic*, RxGameCubeInstanceData* d) {
    RwUInt32 fog = 0;
    RwRenderStateGet(rwRENDERSTATEFOGENABLE, &fog);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(uintptr_t(0)));
    d->token = _RwDlTokenCurrent;
    _rxGCVertexSetup(d);
    _rwDlTransformSetup(d->worldMatrix, d->geometryFlags & rpGEOMETRYNORMALS);
    kit::instance_apply_cull(d);
    TevSetup();
    RwCamera* cam = kit::current_camera();
    if (cam) {
        RwMatrix m;
        RwMatrixMultiply(&m, d->worldMatrix, &cam->viewMatrix);
        z_near = cam->nearPlane;
        // The instance's origin stands for the depth of all its meshes. Holding it at the near
        // plane or beyond keeps an origin behind the camera from turning the sign of the division.
        z_dist = m.pos.z < z_near ? z_near : m.pos.z;
        z_scale = cam->zScale;
        base_z_buff = z_scale / z_dist;
    }
    f32 vp[6];
    GXGetViewportv(vp);
    bool shifted = false;
    const RpGeometry* g = d->geometry;
    const RpMesh* mesh = g && g->mesh ? rpMeshHeaderGetMeshes(g->mesh) : nullptr;
    const bool vertexAlpha = kit::prelit_alpha(d);
    for (RwUInt32 i = 0; mesh && i < d->numMeshes; ++i) {
        const RpMaterial* mat = mesh[i].material;
        // The display lists run parallel to the mesh array, so a skipped mesh still uses up its
        // index in both.
        if (!mat || !d->displayLists[i].size) continue;
        const f32 o = depth_offset(mat);
        if (o != 0.0f) {
            // With z_dist = 10 and o = 2 the shift is z_scale / 12 - z_scale / 10 = -z_scale / 60.
            // Both ends of the viewport's depth range move by it, so the mesh shifts in depth
            // without being squeezed.
            const f32 delta = z_scale / (z_dist + o) - base_z_buff;
            GXSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4] + delta, vp[5] + delta);
            shifted = true;
        } else if (shifted) {
            // An earlier mesh moved the viewport; it is put back once, before the first mesh
            // without an offset.
            GXSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]);
            shifted = false;
        }
        SpecularMaterialCalcMatrix(mat);
        ColorChannelSetup(d, mat);
        const SpecularMaterialData* s = SpecularGetMaterialData(mat);
        _rwDlRenderStateSetTexture(mat->texture, 0);
        _rwDlRenderStateSetTexture(s ? s->texture : nullptr, 1);
        _rwDlRenderStateSetAlphaComp(TRUE);
        load_normal_matrix(d->worldMatrix);
        kit::renderstate_apply_translucent(vertexAlpha ||
                                           kit::mesh_translucent(d, mat, mat->texture != nullptr));
        GXCallDisplayList(d->displayLists[i].list, d->displayLists[i].size);
    }
    kit::renderstate_apply_translucent(false);
    if (shifted) GXSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(uintptr_t(fog)));
}
