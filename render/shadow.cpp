/*
 * Builds a fighter's floor shadow as a texture and shows it on a box model laid on the floor.
 * init_shadow_system makes the shared light camera, work camera and rasters; SetupShadow gives one
 * fighter its raster, texture and box. UpdateShadow then renders the shadow model and weapon
 * reflections along ShadowDirectionMatrix, shrinks and blurs the picture into the fighter's raster
 * and places the box. The shared cameras and rasters are overwritten by each update, so one
 * fighter's has to finish before the next begins.
 */
#include "render/shadow.h"

#include <cmath>
#include <cstdint>

#include "assets/section.h"
#include "kernel/gxMath.h"
#include "kernel/gxVect.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RwIm2D.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RwTexture.h"
#include "render/display.h"
#include "rig/plyr_shadow.h"

RwCamera* ShadowCamera = nullptr;
RwRaster* ShadowCameraRaster = nullptr;
RwCamera* ShadowIPCamera = nullptr;
RwRaster* ShadowRasterAA = nullptr;
RwMatrix ShadowDirectionMatrix = {{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 0};
f32 ShadowStrength = 0.0f;
s32 save_res_for_shadowbox = 0;

namespace {

constexpr s32 kShadowResolution = 256; // 2^8
constexpr s32 kRasterCameraTexture8888 = rwRASTERTYPECAMERATEXTURE | rwRASTERFORMAT8888;
constexpr f32 kFar = 3.4f;
constexpr f32 kNear = 0.0017f;
// Half the width of the square light view. It also sets the corners in shadow_box_placement, so
// the texture and the box cover the same area.
constexpr f32 kHalfView = 1.7f;
// A light closer to horizontal than this (|at.y| below it) would cast the box to infinity; it
// is cast as if this steep, keeping its side.
constexpr f32 kMinLightY = 0.1f;
// Below this horizontal length the light's own heading is undefined; the up axis gives it.
constexpr f32 kMinHeading = 1e-4f;

const RwRGBA kClear = {255, 255, 255, 0};

void set_raster_state(RwRaster* raster) {
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
}

// `source` drawn over the target as it is, bilinear filtered, with no depth test.
void set_filtered_copy_state(RwRaster* source) {
    set_render_state(rwRENDERSTATESRCBLEND, rwBLENDONE);
    set_render_state(rwRENDERSTATEDESTBLEND, rwBLENDZERO);
    set_render_state(rwRENDERSTATEZTESTENABLE, 0);
    set_render_state(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
    set_raster_state(source);
}

void destroy_camera(RwCamera*& camera) {
    if (!camera) return;
    // Both are fetched before the camera lets go of them, as afterwards it could no longer name
    // them. ShadowCameraCreate made them for this camera alone, so they are destroyed with it.
    RwFrame* frame = RwCameraGetFrame(camera);
    RwRaster* depth = RwCameraGetZRaster(camera);
    RwCameraSetRaster(camera, nullptr); // a borrowed colour raster is only detached
    RwCameraSetZRaster(camera, nullptr);
    RwCameraSetFrame(camera, nullptr);
    if (frame) RwFrameDestroy(frame);
    if (depth) RwRasterDestroy(depth);
    RwCameraDestroy(camera);
    camera = nullptr;
}

void copy_axes(RwMatrix* m, const RwMatrix* from) {
    m->right = from->right;
    m->up = from->up;
    m->at = from->at;
}

// Q projected onto the floor y = 0 along d.
RwV3d onto_floor(const RwV3d& q, const RwV3d& d, f32 dy) {
    // Follows the line through q along d to y = 0, with dy in place of d.y so that a shallow light
    // stays finite. Example: q = (0, 2, 0), d = (0.6, -0.8, 0) and dy = -0.8 give t = -2.5 and the
    // point (1.5, 0, 0).
    const f32 t = q.y / dy;
    return {q.x - d.x * t, 0.0f, q.z - d.z * t};
}

f32 distance_xz(const RwV3d& a, const RwV3d& b) {
    const f32 dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// One render pass into the light camera, flushed into its texture (also with nothing drawn, so
// that a clear reaches the texture).
void render_into_light_camera(RpClump* clump) {
    // There is no clear here: passes add up in the same image and depth raster, so the caller
    // clears once before the first.
    if (!RwCameraBeginUpdate(ShadowCamera)) return;
    if (clump) RpClumpRender(clump);
    RwCameraEndUpdate(ShadowCamera);
    RwGameCubeCameraTextureFlush(ShadowCameraRaster, TRUE);
}

RpMaterial* drop_material_reference(RpMaterial* material, void* texture) {
    // Other textures are left alone. Returning the material lets the iteration go on.
    if (RpMaterialGetTexture(material) == texture) RpMaterialSetTexture(material, nullptr);
    return material;
}

RpAtomic* drop_atomic_references(RpAtomic* atomic, void* texture) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, drop_material_reference, texture);
    return atomic;
}

// The box's material took its own reference to the shadow texture, and destroying the box only
// forgets material textures (those belong to the art sections): it is given back here.
void take_texture_out_of_box(qxobj* box, RwTexture* texture) {
    if (!box || box->header.instance == 0) return;
    for (s32 i = 0; i < box->num_clumps && i < 2; ++i)
        if (box->clump[i]) RpClumpForAllAtomics(box->clump[i], drop_atomic_references, texture);
}

} // namespace

RwCamera* ShadowCameraCreate(s32 size) {
    RwCamera* camera = RwCameraCreate();
    if (!camera) return nullptr;
    RwFrame* frame = RwFrameCreate();
    // The camera comes back without a colour raster; the caller attaches one before rendering.
    RwRaster* depth = frame ? RwRasterCreate(size, size, 0, rwRASTERTYPEZBUFFER) : nullptr;
    if (!frame || !depth) {
        if (frame) RwFrameDestroy(frame);
        RwCameraDestroy(camera);
        return nullptr;
    }
    RwCameraSetFrame(camera, frame);
    RwCameraSetZRaster(camera, depth);
    RwCameraSetProjection(camera, rwPARALLEL);
    return camera;
}

// Returns 0 at the first failure and leaves what was made in the globals; destroy_shadow_system
// accepts null for each of them.
s32 init_shadow_system() {
    ShadowCamera = ShadowCameraCreate(kShadowResolution);
    if (!ShadowCamera) return 0;
    RwFrame* frame = RwCameraGetFrame(ShadowCamera);
    copy_axes(RwFrameGetMatrix(frame), &ShadowDirectionMatrix);
    RwMatrixUpdate(RwFrameGetMatrix(frame));
    RwFrameUpdateObjects(frame);
    // Half of 256 is 128, the size of the fighter's raster in SetupShadow: the work camera's depth
    // raster has to match the colour rasters put on it.
    ShadowIPCamera = ShadowCameraCreate(kShadowResolution / 2);
    if (!ShadowIPCamera) return 0;
    ShadowCameraRaster =
        RwRasterCreate(kShadowResolution, kShadowResolution, 32, kRasterCameraTexture8888);
    if (!ShadowCameraRaster) return 0;
    RwCameraSetRaster(ShadowCamera, ShadowCameraRaster);
    if (!ShadowRasterAA) {
        ShadowRasterAA = RwRasterCreate(kShadowResolution / 2, kShadowResolution / 2, 32,
                                        kRasterCameraTexture8888);
        if (!ShadowRasterAA) return 0;
    }
    save_res_for_shadowbox = kShadowResolution / 2;
    return 1;
}

void destroy_shadow_system() {
    // The cameras go first: destroy_camera detaches their rasters, so none is destroyed while a
    // camera still holds it.
    destroy_camera(ShadowCamera);
    destroy_camera(ShadowIPCamera);
    if (ShadowCameraRaster) RwRasterDestroy(ShadowCameraRaster);
    if (ShadowRasterAA) RwRasterDestroy(ShadowRasterAA);
    ShadowCameraRaster = nullptr;
    ShadowRasterAA = nullptr;
}

void init_shadow(qxpdata_plyr* record, qxobj*) {
    // SetupShadow may stop halfway with some parts stored; the teardown frees those that exist.
    if (!SetupShadow(record)) TearDownShadow(record);
}

s32 SetupShadow(qxpdata_plyr* record) {
    plyr_shadow_parts s;
    if (!plyr_shadow_parts_of(record, &s)) return 0;
    *s.shadow_raster = RwRasterCreate(128, 128, 32, kRasterCameraTexture8888);
    if (!*s.shadow_raster) return 0;
    qxobj* box = load_model_transl(SHADOW_BOX_ART, SHADOW_BOX_OID);
    if (!box) return 0;
    *s.shadow_box = box;
    box->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS | QXOBJ_SCALE;
    insert_fgnd_qxobj(box);
    if (RpMaterial* m = obj_find_material_with_texture(box, "SHADOWBOX")) {
        // The texture wraps the fighter's raster, so what UpdateShadow later draws there shows on
        // the box without touching the material again.
        RwTexture* t = RwTextureCreate(*s.shadow_raster);
        if (t) {
            RpMaterialSetTexture(m, t);
            RwTextureSetFilterMode(t, rwFILTERLINEAR);
            *s.shadow_texture = t;
        }
    }
    obj_create_sobjs(box);
    if (qxsobj* first = obj_first_sobj(box)) {
        first->render_flags |= QXSOBJ_NO_ZWRITE;
        first->blend = (u32(rwBLENDZERO) << 16) | u32(rwBLENDINVSRCALPHA);
    }
    obj_set_z_offsets(box, -600.0f);
    // Slightly above the floor plane y = 0 that shadow_box_placement projects onto. UpdateShadow
    // writes only x and z of the position and scale, so it leaves this height and the y scale
    // alone.
    box->pos.y = 0.005f;
    box->scale.y = 1.0f;
    return 1;
}

void TearDownShadow(qxpdata_plyr* record) {
    plyr_shadow_parts s;
    if (!plyr_shadow_parts_of(record, &s)) return;
    if (*s.shadow_raster) RwRasterDestroy(*s.shadow_raster);
    *s.shadow_raster = nullptr;
    if (RwTexture* t = *s.shadow_texture) {
        RwTextureSetRaster(t, nullptr); // the raster is gone already
        // The box material's reference goes first, while the box still exists; the
        // RwTextureDestroy after it gives back the one from RwTextureCreate.
        take_texture_out_of_box(*s.shadow_box, t);
        RwTextureDestroy(t);
    }
    *s.shadow_texture = nullptr;
    if (*s.shadow_box && (*s.shadow_box)->header.instance != 0)
        qxhdr_destroy(&(*s.shadow_box)->header);
    *s.shadow_box = nullptr;
}

shadow_box_place shadow_box_placement(const RwV3d* p, const RwMatrix* light) {
    const RwV3d& d = light->at;
    f32 dy = d.y;
    // The negated test also catches NaN. A d.y of 0.05 becomes 0.1 and -0.05 becomes -0.1; exactly
    // 0 or NaN becomes -0.1, a light from above.
    if (!(std::fabs(dy) >= kMinLightY)) dy = dy > 0.0f ? kMinLightY : -kMinLightY;
    const RwV3d& r = light->right;
    const RwV3d& u = light->up;
    shadow_box_place out;
    const RwV3d g = onto_floor(*p, d, dy);
    out.x = g.x;
    out.z = g.z;
    // For a vertical light the x and z of at vanish, so the up axis stands in, its sign chosen by
    // whether the light points down.
    const RwV3d heading =
        (d.x * d.x + d.z * d.z > kMinHeading * kMinHeading)
            ? d
            : RwV3d{u.x * (d.y < 0 ? 1.0f : -1.0f), 0.0f, u.z * (d.y < 0 ? 1.0f : -1.0f)};
    out.angle_y = gxVectAngleZX(&heading) - kQxPi;
    const f32 k = kHalfView;
    // a, b and c are three corners of the light view around p, dropped onto the floor: a to b
    // spans its width, a to c its height. For a light straight down with right = (1, 0, 0) and up
    // = (0, 0, 1), both distances are 3.4, so scale_x is 3.4 and scale_z is 1.7.
    const RwV3d a =
        onto_floor({p->x + k * (u.x - r.x), p->y + k * (u.y - r.y), p->z + k * (u.z - r.z)}, d, dy);
    const RwV3d b =
        onto_floor({p->x + k * (u.x + r.x), p->y + k * (u.y + r.y), p->z + k * (u.z + r.z)}, d, dy);
    const RwV3d c = onto_floor(
        {p->x + k * (-u.x - r.x), p->y + k * (-u.y - r.y), p->z + k * (-u.z - r.z)}, d, dy);
    out.scale_x = distance_xz(a, b);
    out.scale_z = 0.5f * distance_xz(a, c);
    return out;
}

void UpdateShadow(qxobj* obj, qxpdata_plyr* record, qxobj* shadow) {
    plyr_shadow_parts s;
    if (!obj || !plyr_shadow_parts_of(record, &s) || !*s.shadow_raster || !ShadowCamera ||
        !ShadowIPCamera)
        return;
    RwRaster* raster = *s.shadow_raster;
    const RwV3d P = obj->pos;

    // 1. The light camera behind the fighter, looking along the light.
    RwFrame* frame = RwCameraGetFrame(ShadowCamera);
    RwMatrix* m = RwFrameGetMatrix(frame);
    copy_axes(m, &ShadowDirectionMatrix);
    RwMatrixUpdate(m);
    RwCameraSetFarClipPlane(ShadowCamera, kFar);
    RwCameraSetNearClipPlane(ShadowCamera, kNear);
    const RwV2d window = {kHalfView, kHalfView};
    RwCameraSetViewWindow(ShadowCamera, &window);
    // Half the far distance, 1.7, back along the light puts P in the middle of the depth range,
    // with room before and behind it.
    m->pos = {P.x - 0.5f * kFar * m->at.x, P.y - 0.5f * kFar * m->at.y,
              P.z - 0.5f * kFar * m->at.z};
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);

    // 2. The shadow model, hidden or not.
    RwCameraClear(ShadowCamera, &kClear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    render_into_light_camera(shadow ? shadow->clump[0] : nullptr);

    // 3. Visible weapons cast through their reflections.
    for (int i = 0; i < 3; ++i) {
        // The weapon decides whether anything is cast and its reflection supplies the model;
        // either reference may come back null.
        qxobj* weapon = reinterpret_cast<qxobj*>(qxitem_get(s.weapon[i]));
        qxobj* refl = reinterpret_cast<qxobj*>(qxitem_get(s.weapon_reflection[i]));
        if (weapon && !(weapon->state_flags & QXOBJ_HIDDEN) && refl && refl->clump[0])
            render_into_light_camera(refl->clump[0]);
    }

    // 4. Reduction into the fighter's raster with bilinear filtering.
    const f32 w = static_cast<f32>(raster->width);
    RwCameraSetRaster(ShadowIPCamera, raster);
    RwCameraClear(ShadowIPCamera, &kClear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    if (RwCameraBeginUpdate(ShadowIPCamera)) {
        set_filtered_copy_state(ShadowCameraRaster);
        // The source is 256 wide and the target 128, so the offset 0.5 / 128 equals 1 / 256, one
        // texel of the source.
        Im2DRenderQuad(255, 0.0f, 0.0f, w, w, RwIm2DGetFarScreenZ(), 0.5f / w);
        set_render_state(rwRENDERSTATEZTESTENABLE, 1);
        set_render_state(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        set_render_state(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        RwCameraEndUpdate(ShadowIPCamera);
        RwGameCubeCameraTextureFlush(raster, TRUE);
    }
    // The raster belongs to the fighter. It is detached so that the shared camera keeps no pointer
    // to it once TearDownShadow destroys it.
    RwCameraSetRaster(ShadowIPCamera, nullptr);
    *s.blur_scratch = ShadowRasterAA;

    // 5. Blur, weakened by the shadow strength.
    ShadowRasterBlur(raster, *s.blur_scratch, ShadowIPCamera, 1);

    // 6. The box under the fighter along the light.
    if (qxobj* box = *s.shadow_box) {
        const shadow_box_place place = shadow_box_placement(&P, &ShadowDirectionMatrix);
        box->pos.x = place.x;
        box->pos.z = place.z;
        box->ang.y = place.angle_y;
        box->scale.x = place.scale_x;
        box->scale.z = place.scale_z;
    }
}

s32 UpdateShadowCameraLightSource(const RwV3d* angles) {
    // Only the matrix changes here; the next UpdateShadow copies its axes into the light camera.
    YXZ_angles_to_RwMatrix(angles, &ShadowDirectionMatrix);
    return 1;
}

s32 ShadowRasterBlur(RwRaster* raster, RwRaster* scratch, RwCamera* camera, s32 passes) {
    if (!raster || !scratch || !camera) return 1;
    const f32 w = static_cast<f32>(raster->width);
    const f32 z = RwIm2DGetFarScreenZ();
    // Each pass is a round trip: raster to scratch shifted by one texel (1 / 128 for a width of
    // 128), then back without a shift. With passes at 0 nothing is drawn and the strength is not
    // applied.
    for (s32 i = 0; i < passes; ++i) {
        RwCameraSetRaster(camera, scratch);
        RwCameraClear(camera, &kClear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (RwCameraBeginUpdate(camera)) {
            set_filtered_copy_state(raster);
            Im2DRenderQuad(255, 0.0f, 0.0f, w, w, z, 1.0f / w);
            RwCameraEndUpdate(camera);
            RwGameCubeCameraTextureFlush(scratch, TRUE);
        }
        RwCameraSetRaster(camera, raster);
        RwCameraClear(camera, &kClear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (RwCameraBeginUpdate(camera)) {
            // Only the source raster changes: the blending, depth test and filtering set for the
            // copy above still hold.
            set_raster_state(scratch);
            // The strength is arena data: a huge or NaN value must not overflow the conversion
            // (the quad clamps the alpha into 0 to 255).
            const s32 alpha = i == passes - 1 ? f32_to_s32(255.0f * ShadowStrength) : 255;
            // Only the last pass scales by the strength; applied in each, 0.5 over two passes
            // would leave 0.25.
            Im2DRenderQuad(alpha, 0.0f, 0.0f, w, w, z, 0.0f);
            set_render_state(rwRENDERSTATEZTESTENABLE, 1);
            set_render_state(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
            set_render_state(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
            RwCameraEndUpdate(camera);
            RwGameCubeCameraTextureFlush(raster, TRUE);
        }
    }
    RwCameraSetRaster(camera, nullptr);
    return 1;
}

s32 Im2DRenderQuad(s32 alpha, f32 x1, f32 y1, f32 x2, f32 y2, f32 z, f32 o) {
    // Clamped before the cast, as 300 would otherwise wrap to 44.
    const u8 a = static_cast<u8>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    // Triangle strip order: the first three corners form one triangle, the last three the other.
    // The rows of uv follow the same order.
    const f32 xy[4][2] = {{x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}};
    const f32 uv[4][2] = {{o, o}, {o, 1 + o}, {1 + o, o}, {1 + o, 1 + o}};
    RwIm2DVertex v[4];
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xy[i][0]);
        RwIm2DVertexSetScreenY(&v[i], xy[i][1]);
        RwIm2DVertexSetScreenZ(&v[i], z);
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetU(&v[i], uv[i][0], 1.0f);
        RwIm2DVertexSetV(&v[i], uv[i][1], 1.0f);
        // The vertices are black, so the source's colour is dropped and its alpha, scaled by a,
        // carries the shadow.
        RwIm2DVertexSetIntRGBA(&v[i], 0, 0, 0, a);
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
    return 1;
}
