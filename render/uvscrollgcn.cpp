/*
 * Slides textures over models by moving the translation of their texture matrices, once the
 * materials are set up for texture transforms. A scroll is a process whose record holds the
 * atomic, its geometry, two matrices and their speeds; starting one also picks the atomic's
 * transform type. On each waking the process checks that the object still exists, advances the
 * matrices of the passes flagged in the record and hands them to the geometry's materials.
 * Converting a clump is a separate step that uses no scroll record.
 */
#include "render/uvscrollgcn.h"

#include "kernel/main.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/StreamFormat.h"
#include "render/RpMatTexTransform.h"

#include <cmath>

namespace {

// A dual-texture material takes over the effect's second texture and blend modes.
void take_over_dual(RpMaterial* material) {
    RwInt32 src = 0, dst = 0;
    RpMatFXMaterialGetDualBlendModes(material, &src, &dst);
    RpMatTexTransformSetupMaterial(material, rpTEXTRANSFORMDUALPASS);
    RpMatTexTransformSetDualBlendModes(material, RwUInt32(src), RwUInt32(dst));
    RpMatTexTransformSetDualTexture(material, RpMatFXMaterialGetDualTexture(material));
}

bool has_dual_effect(const RpMaterial* material) {
    return MatFXGetData(material, rpMATFXEFFECTDUAL) != nullptr;
}

RpMaterial* convert_material(RpMaterial* material, void*) {
    if (has_dual_effect(material))
        take_over_dual(material);
    else
        RpMatTexTransformSetupMaterial(material, rpTEXTRANSFORMSINGLEPASS);
    return material;
}

RpMaterial* take_over_dual_callback(RpMaterial* material, void*) {
    if (has_dual_effect(material)) take_over_dual(material);
    return material;
}

// Atomics without material effects are passed over. The atomic gets the single-pass type even when
// convert_material sets some of its materials up for dual passes. Returning the atomic rather than
// null keeps RpClumpForAllAtomics going.
RpAtomic* convert_atomic(RpAtomic* atomic, void*) {
    if (!RpMatFXAtomicQueryEffects(atomic)) return atomic;
    RpAtomicSetTexTransformType(atomic, rpTEXTRANSFORMSINGLEPASS);
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, convert_material, nullptr);
    return atomic;
}

void made_identity(RwMatrix* m) {
    RwMatrixSetIdentity(m);
    m->flags = rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL;
}

f32 wrap(f32 v) {
    // fmod keeps the sign, so 1.25 becomes 0.25 and -1.25 becomes -0.25. Dropping whole units
    // keeps the number small, so a long scroll does not lose float precision.
    return v >= 1.0f || v <= -1.0f ? std::fmod(v, 1.0f) : v;
}

} // namespace

RpClump* switch_clump_from_matfx_to_uvscroll(RpClump* clump) {
    // Both offsets must be non-negative, or the clump comes back unconverted; a null clump comes
    // back as null.
    if (clump && RpMaterialGetPluginOffset(rwID_MATERIALEFFECTSPLUGIN) >= 0 &&
        rpExtensionOffset >= 0)
        RpClumpForAllAtomics(clump, convert_atomic, nullptr);
    return clump;
}

uv_scroll_data* start_sobj_uv_scroll(qxobj* obj, u32 part, f32 u1, f32 v1, f32 u2, f32 v2) {
    if (!obj) return nullptr;
    qxsobj* s = obj_create_sobj_by_id(obj, part);
    return s ? sobj_start_uv_scroll(obj, s, u1, v1, u2, v2) : nullptr;
}

uv_scroll_data* sobj_start_uv_scroll(qxobj* obj, qxsobj* sobj, f32 u1, f32 v1, f32 u2, f32 v2) {
    if (!obj || !sobj) return nullptr;
    qxhdr* record = nullptr;
    if (!create_qxproc_generic_tinystack(PID_UV_SCROLL, PRIORITY_UV_SCROLL, p_atomic_scroll_uv,
                                         sizeof(uv_scroll_data), &record))
        return nullptr;
    auto* d = reinterpret_cast<uv_scroll_data*>(record);
    // The process looks the object up through this link on each waking, before it uses the atomic
    // stored below.
    qxitem_set(&d->obj, &obj->header);
    made_identity(&d->matrix_1);
    made_identity(&d->matrix_2);
    d->atomic = sobj->atomic;
    d->geometry = d->atomic ? RpAtomicGetGeometry(d->atomic) : nullptr;
    d->u_speed_1 = u1, d->v_speed_1 = v1, d->u_speed_2 = u2, d->v_speed_2 = v2;
    // The passes are chosen here from the starting speeds: (0.01, 0, 0, 0) flags pass 1 alone. A
    // speed changed later from zero moves nothing unless its pass is already flagged.
    d->flags = (u1 != 0.0f || v1 != 0.0f ? UV_SCROLL_PASS_1 : 0) |
               (u2 != 0.0f || v2 != 0.0f ? UV_SCROLL_PASS_2 : 0);
    if (RpAtomic* a = d->atomic) {
        if (RpMatFXAtomicQueryEffects(a)) {
            RpAtomicSetTexTransformType(a, rpTEXTRANSFORMDUALPASS);
            // Materials without the dual effect are left as they are here, unlike in
            // convert_material.
            if (d->geometry)
                RpGeometryForAllMaterials(d->geometry, take_over_dual_callback, nullptr);
        } else {
            const bool skinned = d->geometry && RpSkinGeometryGetSkin(d->geometry);
            RpAtomicSetTexTransformType(a,
                                        skinned ? rpTEXTRANSFORMSKINNED : rpTEXTRANSFORMSINGLEPASS);
        }
    }
    return d;
}

f32 p_atomic_scroll_uv() {
    for (;;) {
        // Read afresh after each sleep, so a lost record or object ends the loop before the atomic
        // is touched.
        auto* d = reinterpret_cast<uv_scroll_data*>(apdata);
        if (!d || !qxitem_get(&d->obj)) return -1.0f;
        atomic_scroll_uvs_callback(d->atomic, d);
        qxproc_sleep(1.0f);
    }
}

RpAtomic* atomic_scroll_uvs_callback(RpAtomic* atomic, void* data) {
    auto* d = static_cast<uv_scroll_data*>(data);
    const u32 both = UV_SCROLL_PASS_1 | UV_SCROLL_PASS_2;
    // Both bits must be set for the dual pass. With neither set, no matrix moves.
    if ((d->flags & both) == both)
        uv_scroll_dual_pass(d);
    else if (d->flags & UV_SCROLL_PASS_1)
        uv_scroll_pass_1(d);
    else if (d->flags & UV_SCROLL_PASS_2)
        uv_scroll_pass_2(d);
    return atomic;
}

void uv_scroll_pass_1(uv_scroll_data* d) {
    add_offset_to_uv_matrix(&d->matrix_1, d->u_speed_1, d->v_speed_1);
    if (d->geometry)
        RpGeometryForAllMaterials(d->geometry, material_set_uv_scroll_matrix, &d->matrix_1);
}

void uv_scroll_pass_2(uv_scroll_data* d) {
    add_offset_to_uv_matrix(&d->matrix_2, d->u_speed_2, d->v_speed_2);
    if (d->geometry)
        RpGeometryForAllMaterials(d->geometry, material_set_uv_scroll_matrix_2, &d->matrix_2);
}

void uv_scroll_dual_pass(uv_scroll_data* d) {
    add_offset_to_uv_matrix(&d->matrix_1, d->u_speed_1, d->v_speed_1);
    add_offset_to_uv_matrix(&d->matrix_2, d->u_speed_2, d->v_speed_2);
    // The offsets have already advanced by now, so a record without geometry still keeps its
    // scroll position.
    if (!d->geometry) return;
    RpGeometryForAllMaterials(d->geometry, material_set_uv_scroll_matrix, &d->matrix_1);
    RpGeometryForAllMaterials(d->geometry, material_set_uv_scroll_matrix_2, &d->matrix_2);
}

void add_offset_to_uv_matrix(RwMatrix* m, f32 du, f32 dv) {
    // With du 0.02 and game_speed 0.5 the step is 0.01, so an offset of 0.995 reaches 1.005 and
    // wraps to 0.005.
    m->pos.x = wrap(m->pos.x + du * game_speed);
    m->pos.y = wrap(m->pos.y + dv * game_speed);
}

RpMaterial* material_set_uv_scroll_matrix(RpMaterial* material, void* matrix) {
    RpMatTexTransformSetMatrix(material, static_cast<const RwMatrix*>(matrix));
    return material;
}

RpMaterial* material_set_uv_scroll_matrix_2(RpMaterial* material, void* matrix) {
    RpMatTexTransformSetDualPassMatrix(material, static_cast<const RwMatrix*>(matrix));
    return material;
}
