/*
 * Creates, copies, draws and destroys atomics, which tie a geometry to a frame, a clump, a
 * pipeline and a render callback. Memory and plug-in data come from the atomic registry, so
 * creation and destruction pair the registry's calls with the set-up of the atomic's own fields.
 * Rendering goes through the stored callback, whose default hands the atomic and its pipeline to
 * the kit. Changing the geometry marks the interpolator dirty, and the bounding spheres are worked
 * out on request from the geometry's morph targets and the frame's matrix.
 */
#include "platform/kit3d/RpAtomic.h"

#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpClump.h"

#include <cmath>
#include <cstring>

namespace kit {
// The extern is needed: a const at namespace scope is otherwise local to its file, and the plug-in
// registry could not link to it.
extern const RwInt32 kAtomicSize = sizeof(RpAtomic);
}

RpAtomic* RpAtomicCreate() {
    auto* a = static_cast<RpAtomic*>(kit::plugin_alloc(kit::g_atomicRegistry));
    if (!a) return nullptr;
    a->object.object.type = rpATOMICTYPE;
    a->object.object.flags = rpATOMICCOLLISIONTEST | rpATOMICRENDER;
    rwLLLinkInitialize(&a->object.lFrame);
    rwLLLinkInitialize(&a->inClumpLink);
    a->renderCallBack = AtomicDefaultRenderCallBack;
    a->interpolator.recipTime = 1.0f;
    a->interpolator.time = 1.0f;
    // Runs after the defaults are set, so constructors see a filled-in atomic and may change it.
    // On failure plugin_construct has already undone the earlier plug-ins, which leaves only the
    // memory to free.
    if (!kit::plugin_construct(kit::g_atomicRegistry, a)) {
        RwFree(a);
        return nullptr;
    }
    return a;
}

RwBool RpAtomicDestroy(RpAtomic* atomic) {
    if (!atomic) return FALSE;
    // Destructors run first, while the atomic still has its clump, frame and geometry for them to
    // look at.
    kit::plugin_destruct(kit::g_atomicRegistry, atomic);
    if (atomic->clump) RpClumpRemoveAtomic(atomic->clump, atomic);
    _rwObjectHasFrameSetFrame(atomic, nullptr);
    // Gives up the reference taken in RpAtomicSetGeometry; other atomics may still share the
    // geometry.
    if (atomic->geometry) RpGeometryDestroy(atomic->geometry);
    RwFree(atomic->morphVerts);
    RwFree(atomic);
    return TRUE;
}

// The clone shares the geometry by reference and gets neither the frame nor the clump of the
// source.
RpAtomic* RpAtomicClone(RpAtomic* atomic) {
    RpAtomic* c = RpAtomicCreate();
    if (!c) return nullptr;
    c->object.object.flags = atomic->object.object.flags;
    c->renderCallBack = atomic->renderCallBack;
    c->pipeline = atomic->pipeline;
    c->interpolator = atomic->interpolator;
    // The copied flags may say that all is up to date, which holds for the source's instance data
    // but not for the clone, which has none yet.
    c->interpolator.flags |= rpINTERPOLATORDIRTYINSTANCE | rpINTERPOLATORDIRTYSPHERE;
    if (atomic->geometry) RpAtomicSetGeometry(c, atomic->geometry, 0);
    // Comes last, so the copiers find the clone's geometry in place, and its plug-in data already
    // constructed by RpAtomicCreate.
    kit::plugin_copy(kit::g_atomicRegistry, c, atomic);
    return c;
}

RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame) {
    _rwObjectHasFrameSetFrame(atomic, frame);
    return atomic;
}

RwFrame* RpAtomicGetFrame(const RpAtomic* atomic) { return rwObjectGetParent(atomic); }

RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32) {
    // The new reference is taken before the old one is dropped. In the other order, setting the
    // geometry the atomic already has could free it when this was its last reference.
    if (geometry) RpGeometryAddRef(geometry);
    if (atomic->geometry) RpGeometryDestroy(atomic->geometry);
    atomic->geometry = geometry;
    RwFree(atomic->morphVerts);
    // Both pointers are cleared because the morphed vertices belonged to the old geometry.
    atomic->morphVerts = atomic->morphNormals = nullptr;
    // With no geometry, or one without morph targets, the previous sphere stays.
    if (geometry && geometry->numMorphTargets > 0) atomic->boundingSphere = geometry->morphTarget[0].boundingSphere;
    atomic->interpolator.flags |= rpINTERPOLATORDIRTYINSTANCE | rpINTERPOLATORDIRTYSPHERE;
    return atomic;
}

RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic) { return atomic->geometry; }
RpClump* RpAtomicGetClump(const RpAtomic* atomic) { return atomic->clump; }
RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags) {
    // Replaces the whole flag set and keeps the low eight bits only: 0x105 is stored as 0x05.
    atomic->object.object.flags = RwUInt8(flags);
    return atomic;
}
RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic) { return atomic->object.object.flags; }
RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callback) {
    // A null callback restores the default, so RpAtomicRender can call the pointer without a test.
    atomic->renderCallBack = callback ? callback : AtomicDefaultRenderCallBack;
    return atomic;
}
RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic) { return atomic->renderCallBack; }
RpAtomic* RpAtomicRender(RpAtomic* atomic) { return atomic->renderCallBack(atomic); }

RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic) {
    kit::execute_pipeline(atomic->pipeline, atomic);
    return atomic;
}

RpAtomic* RpAtomicSetPipeline(RpAtomic* atomic, RxPipeline* pipeline) {
    atomic->pipeline = pipeline;
    return atomic;
}
RxPipeline* RpAtomicGetPipeline(const RpAtomic* atomic) { return atomic->pipeline; }

// Blends the spheres of the start and end morph targets anew on each call, whatever the dirty flag
// says. Without morph targets the stored sphere is returned as it is.
const RwSphere* RpAtomicGetBoundingSphere(RpAtomic* atomic) {
    RpGeometry* g = atomic->geometry;
    RpInterpolator& ip = atomic->interpolator;
    if (g && g->numMorphTargets > 0) {
        RwInt32 s = ip.startMorphTarget, e = ip.endMorphTarget;
        // Target numbers may be left over from another geometry. A bad start falls back to target
        // 0 and a bad end to the start, which makes t 0 and yields the start sphere alone.
        if (s < 0 || s >= g->numMorphTargets) s = 0;
        if (e < 0 || e >= g->numMorphTargets) e = s;
        const RwSphere& a = g->morphTarget[s].boundingSphere;
        const RwSphere& b = g->morphTarget[e].boundingSphere;
        const RwReal t = s == e ? 0.0f : ip.position;
        // Centre and radius are blended alike: radii 2 and 4 at position 0.25 give 2.5.
        atomic->boundingSphere = {{a.center.x + (b.center.x - a.center.x) * t, a.center.y + (b.center.y - a.center.y) * t,
                                   a.center.z + (b.center.z - a.center.z) * t},
                                  a.radius + (b.radius - a.radius) * t};
        ip.flags &= ~rpINTERPOLATORDIRTYSPHERE;
    }
    return &atomic->boundingSphere;
}

// The result points into the atomic, so the next call for the same atomic overwrites it.
const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic) {
    const RwSphere s = *RpAtomicGetBoundingSphere(atomic);
    RwFrame* f = rwObjectGetParent(atomic);
    if (!f) {
        // Without a frame, object space counts as world space.
        atomic->worldBoundingSphere = s;
        return &atomic->worldBoundingSphere;
    }
    const RwMatrix& m = *RwFrameGetLTM(f);
    const RwV3d& c = s.center;
    // The centre is moved as a point: its coordinates weight the matrix axes, and the position is
    // added.
    atomic->worldBoundingSphere.center = {c.x * m.right.x + c.y * m.up.x + c.z * m.at.x + m.pos.x,
                                          c.x * m.right.y + c.y * m.up.y + c.z * m.at.y + m.pos.y,
                                          c.x * m.right.z + c.y * m.up.z + c.z * m.at.z + m.pos.z};
    // The radius grows with the largest scale of the matrix.
    auto len = [](const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    // With axis lengths 1, 2 and 1, a radius of 3 becomes 6, so an unevenly scaled atomic still
    // fits along its longest axis.
    const RwReal k = std::fmax(len(m.right), std::fmax(len(m.up), len(m.at)));
    atomic->worldBoundingSphere.radius = s.radius * k;
    return &atomic->worldBoundingSphere;
}

RpInterpolator* RpAtomicGetInterpolator(RpAtomic* atomic) { return &atomic->interpolator; }

// The returned offset counts from the start of the RpAtomic, and is -1 when registration is
// refused.
RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_atomicRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpAtomicRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                     RwPluginDataChunkWriteCallBack writeCB,
                                     RwPluginDataChunkGetSizeCallBack getSizeCB) {
    return kit::plugin_register_stream(kit::g_atomicRegistry, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginID) { return kit::plugin_offset(kit::g_atomicRegistry, pluginID); }
