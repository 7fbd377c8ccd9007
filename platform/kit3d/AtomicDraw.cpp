/*
 * Turns an atomic's geometry into GX display lists and draws them with the current lights,
 * matrices and materials. execute_pipeline is the main path: it finds the all-in-one node, gets
 * the cached instance, refreshes its array pointers, morphs, sets the world matrix, gathers lights
 * and calls the node's render callback, which by default leads to draw_instance. Instances sit in
 * one linked list and are also pointed to by their geometry, so freeing one has to clear both
 * references. Pipelines are small fixed node tables holding callbacks, and pipelines_start must
 * run before anything relies on the default one.
 */
#include "platform/kit3d/AtomicDraw.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/os/OSCache.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

RwUInt32 _RwDlTokenCurrent = 1;

namespace {

// Nodes are looked up by comparing this name, so every pipeline that execute_pipeline can draw
// with needs a node carrying it.
RxNodeDefinition g_allInOne = {"nodeGameCubeAtomicAllInOne.csl"};
RxPipeline* g_defaultPipeline = nullptr;
RwResEntry* g_arena = nullptr; // every resource entry, for emptying
// Raised for each build, so a rebuilt instance differs from its predecessor even when the mesh
// serial is unchanged.
RwUInt32 g_instanceSerial = 0;

// Recorded lists name this format in their GXBegin, so _rxGCVertexSetup has to describe the same
// one.
constexpr GXVtxFmt kFmt = GX_VTXFMT1;

void unlink_entry(RwResEntry* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        g_arena = e->next;
    if (e->next) e->next->prev = e->prev;
}

// Also works on half-built entries: numMeshes stays 0 until the list table exists, so the loop is
// skipped before then. The geometry's repEntry is left alone, and callers clear it.
void free_entry(RwResEntry* e) {
    unlink_entry(e);
    for (RwUInt32 i = 0; i < e->data.numMeshes; ++i) {
        const RxGameCubeDisplayList& dl = e->data.displayLists[i];
        os::note_memory_written(dl.list, dl.size); // GX lets go of what it decoded from the list
        RwFree(dl.list);
    }
    RwFree(e->data.displayLists);
    RwFree(e);
}

// Scales 0..1 to a byte, cutting the fraction: 0.5 gives 127, 1.2 gives 255 and negative values
// give 0.
u8 clamp255(RwReal v) {
    const RwReal s = v * 255.0f;
    return s <= 0 ? 0 : s >= 255 ? 255 : u8(s);
}

// Counts the indices each vertex writes into a list; position, normal and one texture set make 3.
// It has to agree with the index calls in instance_geometry, because the buffer size rests on it.
RwUInt32 attr_count(const RxGameCubeInstanceData& d) {
    return 1 + (d.normals ? 1 : 0) + (d.colors ? 1 : 0) + (d.texCoords[0] ? 1 : 0) +
           (d.texCoords[1] ? 1 : 0);
}

// Points the instance at the geometry's own arrays without copying them. Only the first morph
// target and the first two texture coordinate sets are used.
void base_arrays(RxGameCubeInstanceData& d, RpGeometry* g) {
    const RpMorphTarget* t = g->numMorphTargets > 0 ? &g->morphTarget[0] : nullptr;
    d.positions = t ? t->verts : nullptr;
    d.normals = (t && (g->flags & rpGEOMETRYNORMALS)) ? t->normals : nullptr;
    d.colors = (g->flags & rpGEOMETRYPRELIT) ? g->preLitLum : nullptr;
    d.texCoords[0] = g->numTexCoordSets > 0 ? g->texCoords[0] : nullptr;
    d.texCoords[1] = g->numTexCoordSets > 1 ? g->texCoords[1] : nullptr;
    d.geometryFlags = g->flags;
}

// The geometry's vertex arrays are handed to GX as the console's kit does at instancing: GX reads
// them from memory, so what it decoded from earlier bytes there is dropped.
void flush_arrays(RpGeometry* g) {
    const u32 v = u32(g->numVertices > 0 ? g->numVertices : 0);
    for (RwInt32 i = 0; i < g->numMorphTargets; ++i) {
        DCFlushRange(g->morphTarget[i].verts, v * u32(sizeof(RwV3d)));
        DCFlushRange(g->morphTarget[i].normals, v * u32(sizeof(RwV3d)));
    }
    DCFlushRange(g->preLitLum, v * u32(sizeof(RwRGBA)));
    for (RwInt32 i = 0; i < g->numTexCoordSets && i < 8; ++i)
        DCFlushRange(g->texCoords[i], v * u32(sizeof(RwTexCoords)));
}

// Positions (and normals) between two morph targets, kept with the atomic.
void morph(RpAtomic* a, RxGameCubeInstanceData& d) {
    RpGeometry* g = a->geometry;
    RpInterpolator& ip = a->interpolator;
    if (g->numMorphTargets < 2) return;
    const RwInt32 s = ip.startMorphTarget, e = ip.endMorphTarget;
    // Out-of-range targets leave the pointers from base_arrays, so the first morph target is
    // drawn.
    if (s < 0 || e < 0 || s >= g->numMorphTargets || e >= g->numMorphTargets) return;
    const RpMorphTarget& ts = g->morphTarget[s];
    const RpMorphTarget& te = g->morphTarget[e];
    // With nothing to blend between, the start target's own arrays are used directly and no buffer
    // is needed.
    if (s == e || !ts.verts || !te.verts) {
        if (ts.verts) d.positions = ts.verts;
        if (d.normals && ts.normals) d.normals = ts.normals;
        return;
    }
    // The key array holds integers, so the float's bits are compared; converting instead would
    // turn both 0.25 and 0.5 into 0 and miss the change.
    RwInt32 posBits;
    std::memcpy(&posBits, &ip.position, 4);
    const size_t v = size_t(g->numVertices);
    if (!a->morphVerts) {
        // One block holds both arrays: for 100 vertices it has 200 vectors, with normals starting
        // at index 100. morphNormals must therefore not be freed on its own.
        a->morphVerts = static_cast<RwV3d*>(RwMalloc(sizeof(RwV3d) * v * 2));
        if (!a->morphVerts) return;
        a->morphNormals = a->morphVerts + v;
        // The new block has no contents yet, so the blend is forced even if the stored key happens
        // to match.
        ip.flags |= rpINTERPOLATORDIRTYINSTANCE;
    }
    // The blend is redone only when marked dirty or when a target or the position changed;
    // otherwise the atomic's last result is reused.
    if ((ip.flags & rpINTERPOLATORDIRTYINSTANCE) || a->morphKey[0] != s || a->morphKey[1] != e ||
        a->morphKey[2] != posBits) {
        const RwReal t = ip.position;
        for (size_t i = 0; i < v; ++i) {
            const RwV3d &p = ts.verts[i], &q = te.verts[i];
            // Linear blend: 2 toward 6 at t = 0.25 gives 3.
            a->morphVerts[i] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t,
                                p.z + (q.z - p.z) * t};
        }
        if (ts.normals && te.normals)
            for (size_t i = 0; i < v; ++i) {
                const RwV3d &p = ts.normals[i], &q = te.normals[i];
                // Blended like positions and not brought back to unit length.
                a->morphNormals[i] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t,
                                      p.z + (q.z - p.z) * t};
            }
        // The buffer keeps its address between blends, so GX must be told that the bytes behind it
        // changed.
        DCFlushRange(a->morphVerts, u32(sizeof(RwV3d) * v * 2));
        a->morphKey[0] = s, a->morphKey[1] = e, a->morphKey[2] = posBits;
        ip.flags &= ~rpINTERPOLATORDIRTYINSTANCE;
    }
    d.positions = a->morphVerts;
    // Normals are replaced only where the geometry already supplies them, which keeps the
    // attribute set the same as when the display list was recorded.
    if (d.normals && ts.normals && te.normals) d.normals = a->morphNormals;
}

// Determinant of the 3x3 part, as right dotted with the cross product of up and at. A negative
// value means the matrix mirrors.
RwReal det3(const RwMatrix& m) {
    return m.right.x * (m.up.y * m.at.z - m.up.z * m.at.y) -
           m.right.y * (m.up.x * m.at.z - m.up.z * m.at.x) +
           m.right.z * (m.up.x * m.at.y - m.up.y * m.at.x);
}

} // namespace

namespace kit {

void geometry_free_draw_data(RpGeometry* g) {
    if (g->repEntry) {
        free_entry(g->repEntry);
        g->repEntry = nullptr;
    }
}

// Each free moves the list head on, which ends the loop. The geometry pointer is read first
// because it lives inside the entry being freed. Geometries themselves survive and are instanced
// again on their next draw.
void resources_empty() {
    while (g_arena) {
        RpGeometry* g = g_arena->data.geometry;
        free_entry(g_arena);
        if (g) g->repEntry = nullptr;
    }
}

// Returns the cached instance or builds a new one, and null when there is no mesh, no positions,
// or a build step fails. The result belongs to the geometry and dies with geometry_free_draw_data
// or resources_empty.
RxGameCubeInstanceData* instance_geometry(RpGeometry* g) {
    if (!g->mesh) return nullptr;
    // The cache holds only while the mesh serial matches and the geometry has not been locked
    // since the last build.
    if (g->repEntry && g->repEntry->data.serialNum == g->mesh->serialNum && !g->lockedSinceLastInst)
        return &g->repEntry->data;
    geometry_free_draw_data(g);
    const RwUInt32 meshes = g->mesh->numMeshes;
    auto* e = static_cast<RwResEntry*>(RwMalloc(sizeof(RwResEntry)));
    if (!e) return nullptr;
    std::memset(e, 0, sizeof(*e));
    // Linked in before any later step can fail, so every error exit can use free_entry, which
    // expects a linked entry.
    e->next = g_arena;
    if (g_arena) g_arena->prev = e;
    g_arena = e;
    RxGameCubeInstanceData& d = e->data;
    d.geometry = g;
    d.serialNum = g->mesh->serialNum;
    d.instanceSerial = ++g_instanceSerial;
    base_arrays(d, g);
    if (!d.positions) {
        free_entry(e);
        return nullptr;
    }
    // At least one element is requested, since a zero-sized allocation may return null and look
    // like a failure.
    d.displayLists = static_cast<RxGameCubeDisplayList*>(
        RwCalloc(meshes ? meshes : 1, sizeof(RxGameCubeDisplayList)));
    if (!d.displayLists) {
        free_entry(e);
        return nullptr;
    }
    d.numMeshes = RwUInt16(meshes);
    // The vertex descriptor fixes which indices each recorded vertex carries, so it is set before
    // recording begins.
    _rxGCVertexSetup(&d);
    const RwUInt32 attrs = attr_count(d);
    RpMesh* mesh = rpMeshHeaderGetMeshes(g->mesh);
    bool ok = true;
    for (RwUInt32 m = 0; m < meshes && ok; ++m) {
        const RpMesh& me = mesh[m];
        // GXBegin takes a 16-bit count, and a multiple of 3 keeps triangles whole across batches.
        // 65535 is itself divisible by 3, so 70002 indices split into 65535 and 4467.
        const RwUInt32 batch = 65535 - 65535 % 3; // vertices per GXBegin
        const RwUInt32 batches = (me.numIndices + batch - 1) / batch;
        // Three bytes for each begin command and two per index, rounded up to 32, plus 32 spare.
        // 300 indices with 3 attributes need 1803 bytes, which rounds to 1824 and gives 1856.
        const RwUInt32 bytes = ((batches * 3 + me.numIndices * attrs * 2 + 31) & ~31u) + 32;
        void* list = RwMalloc(bytes + 32);
        if (!list) {
            ok = false;
            break;
        }
        GXBeginDisplayList(list, bytes);
        for (RwUInt32 first = 0; first < me.numIndices; first += batch) {
            const RwUInt32 n = me.numIndices - first < batch ? me.numIndices - first : batch;
            GXBegin(GX_TRIANGLES, kFmt, u16(n));
            for (RwUInt32 i = 0; i < n; ++i) {
                const u16 idx = me.indices[first + i];
                // GX expects a vertex's attributes in this fixed order, and the conditions have to
                // match those in _rxGCVertexSetup.
                GXPosition1x16(idx);
                if (d.normals) GXNormal1x16(idx);
                if (d.colors) GXColor1x16(idx);
                if (d.texCoords[0]) GXTexCoord1x16(idx);
                if (d.texCoords[1]) GXTexCoord1x16(idx);
            }
            GXEnd();
        }
        const u32 used = GXEndDisplayList();
        // Stored before the size is checked, so that free_entry also releases a list that failed.
        d.displayLists[m] = {used, list};
        // A size of 0 means the list did not fit, unless the mesh had no indices; such an empty
        // list is kept and skipped when drawing.
        if (!used && me.numIndices) ok = false;
    }
    if (!ok) {
        free_entry(e);
        return nullptr;
    }
    flush_arrays(g);
    // Attached only after everything succeeded, so a failed build leaves no instance on the
    // geometry and the next call tries again.
    g->repEntry = e;
    g->lockedSinceLastInst = 0;
    return &d;
}

// Ambient lights are summed into one colour; up to eight others are loaded as GX lights.
// Directional lights go into the chan0 mask, and the remaining types into the chan1 mask. An
// atomic outside a world gets a zeroed result.
void atomic_lighting(RpAtomic* a, RxGameCubeLighting* out) {
    *out = {};
    RpWorld* world = a->clump ? a->clump->world : nullptr;
    RwCamera* cam = current_camera();
    if (!world) return;
    RwSphere bs = *RpAtomicGetWorldBoundingSphere(a);
    RwLLLink* term = rwLinkListGetTerminator(&world->lightList);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&world->lightList); l != term; l = l->next) {
        RpLight* light = rwLLLinkGetData(l, RpLight, inWorld);
        if (!(light->object.object.flags & rpLIGHTLIGHTATOMICS)) continue;
        const RpLightType type = RpLightGetType(light);
        if (type == rpLIGHTAMBIENT) {
            out->ambientRed += light->color.red;
            out->ambientGreen += light->color.green;
            out->ambientBlue += light->color.blue;
            out->ambientPresent = TRUE;
            continue;
        }
        // GX has eight lights, so further ones are dropped. Ambient lights were handled above and
        // still count after the eighth.
        if (out->numLights >= 8 || !cam) continue;
        RwFrame* f = rwObjectGetParent(light);
        RwMatrix ltm;
        if (f)
            ltm = *RwFrameGetLTM(f);
        else
            RwMatrixSetIdentity(&ltm);
        if (type != rpLIGHTDIRECTIONAL && light->radius > 0) {
            const RwReal dx = ltm.pos.x - bs.center.x, dy = ltm.pos.y - bs.center.y,
                         dz = ltm.pos.z - bs.center.z;
            // Compared as squares to avoid a root: radius 10 and a bounding sphere of 2 reach 12,
            // so a light 13 away is skipped (169 > 144).
            const RwReal reach = light->radius + bs.radius;
            if (dx * dx + dy * dy + dz * dz > reach * reach) continue; // too far to light it
        }
        // Into GX eye space (x flipped by the view, z negated for GX).
        const RwV3d pos = camera_space(cam, ltm.pos);
        // camera_space maps points, so a direction is the difference of two mapped points, which
        // cancels the camera's own position.
        const RwV3d origin = camera_space(cam, {0, 0, 0});
        const RwV3d at = camera_space(cam, ltm.at);
        const RwV3d dir = {at.x - origin.x, at.y - origin.y, at.z - origin.z};
        GXLightObj lo;
        std::memset(&lo, 0, sizeof(lo));
        GXInitLightColor(&lo, GXColor{clamp255(light->color.red), clamp255(light->color.green),
                                      clamp255(light->color.blue), 255});
        // A GX light id is a single bit, so the same value serves the channel mask and the load
        // below; the third light gets 4.
        const RwUInt32 bit = 1u << out->numLights;
        if (type == rpLIGHTDIRECTIONAL) {
            // Far along the direction back toward the light: parallel rays.
            const RwReal far = 1.0e7f;
            // Minus the direction, with z negated once more for GX, which is why z comes out
            // positive.
            GXInitLightPos(&lo, -dir.x * far, -dir.y * far, dir.z * far);
            GXInitLightDir(&lo, dir.x, dir.y, -dir.z);
            GXInitLightAttn(&lo, 1, 0, 0, 1, 0, 0);
            out->chan0LightMask |= bit;
        } else {
            GXInitLightPos(&lo, pos.x, pos.y, -pos.z);
            GXInitLightDir(&lo, dir.x, dir.y, -dir.z);
            const RwReal r = light->radius > 0 ? light->radius : 1.0f;
            // Brightness falls as 1 / (1 + k2 * d * d). For radius 10, k2 is 0.04, giving one half
            // at distance 5 and one fifth at 10, so the light does not reach zero at its radius.
            const RwReal k2 = 4.0f / (r * r);
            if (type == rpLIGHTPOINT) {
                GXInitLightAttn(&lo, 1, 0, 0, 1, 0, k2);
            } else {
                const RwReal cosCut = -light->minusCosAngle;
                // The angle factor runs from 0 at the cone's edge to 1 on its axis: a cutoff
                // cosine of 0.5 gives coefficients -1 and 2. The lower bound keeps a closed cone
                // from dividing by zero.
                const RwReal span = 1.0f - cosCut > 1e-4f ? 1.0f - cosCut : 1e-4f;
                GXInitLightAttn(&lo, -cosCut / span, 1.0f / span, 0, 1, 0, k2);
            }
            out->chan1LightMask |= bit;
        }
        GXLoadLightObjImm(&lo, GXLightID(1u << out->numLights));
        ++out->numLights;
    }
}

void execute_pipeline(RxPipeline* pipeline, RpAtomic* atomic) {
    if (!pipeline) pipeline = g_defaultPipeline;
    RxPipelineNode* node =
        pipeline ? RxPipelineFindNodeByName(pipeline, g_allInOne.name, nullptr, nullptr) : nullptr;
    RpGeometry* g = atomic->geometry;
    if (!node || !g || !current_camera()) return;
    RxGameCubeInstanceData* d = instance_geometry(g);
    if (!d) return;
    // Atomics sharing a geometry share this instance, and an earlier draw may have left its
    // pointers on another atomic's morph buffer, so they are reset before morphing.
    base_arrays(*d, g);
    morph(atomic, *d);
    RwFrame* f = rwObjectGetParent(atomic);
    // Static because the instance keeps a pointer to it after this function returns.
    static RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    d->worldMatrix = f ? RwFrameGetLTM(f) : &identity;
    // Cleared before the reinstance callback, so that callback can set it for this draw. A false
    // result from the callback skips the draw.
    d->frontFaceFlipped = FALSE;
    if (node->reinstanceCallBack && !node->reinstanceCallBack(atomic, d)) return;
    atomic_lighting(atomic, &d->lighting);
    d->token = _RwDlTokenCurrent;
    (node->renderCallBack ? node->renderCallBack : _rxGCDefaultRenderCallback)(atomic, d);
}

void instance_apply_cull(const RxGameCubeInstanceData* d) {
    // A mirroring matrix reverses the triangle winding and so does the flag; when both apply they
    // cancel out.
    renderstate_apply_cull((det3(*d->worldMatrix) < 0) != (d->frontFaceFlipped != FALSE));
}

bool material_single_pass(const RxGameCubeInstanceData* d, const RpMaterial*,
                          const RwTexture* texture) {
    const bool textured = texture && d->texCoords[0] && bind_texture(texture, GX_TEXMAP0);
    // Point and spot lights arrive in the second colour channel, which needs its own TEV stage.
    const bool two = (d->geometryFlags & rpGEOMETRYLIGHT) && d->lighting.chan1LightMask;
    GXSetNumTevStages(two ? 2 : 1);
    GXSetTevOrder(GX_TEVSTAGE0, textured ? GX_TEXCOORD0 : GX_TEXCOORD_NULL,
                  textured ? GX_TEXMAP0 : GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, textured ? GX_MODULATE : GX_PASSCLR);
    if (two) {
        GXSetTevOrder(GX_TEVSTAGE1, textured ? GX_TEXCOORD0 : GX_TEXCOORD_NULL,
                      textured ? GX_TEXMAP0 : GX_TEXMAP_NULL, GX_COLOR1A1);
        // Adds the second channel times the texel to the first stage's result: 0.3 + 0.4 * 0.5 =
        // 0.5. Without a texture, one replaces the texel. Alpha passes through unchanged below.
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, textured ? GX_CC_TEXC : GX_CC_ONE, GX_CC_RASC,
                        GX_CC_CPREV);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    return textured;
}

RxPipeline* all_in_one_pipeline(RxGameCubeAllInOneRenderCallBack render, RxPipelineNode** node) {
    RxPipeline* p = RxPipelineCreate();
    RxLockedPipe* l = p ? RxPipelineLock(p) : nullptr;
    if (!l ||
        !RxLockedPipeAddFragment(l, nullptr, RxNodeDefinitionGetGameCubeAtomicAllInOne(),
                                 nullptr) ||
        !RxLockedPipeUnlock(l)) {
        // Any failure ends here, including a failed creation or lock, so callers get either a
        // complete pipeline or null.
        RxPipelineDestroy(p);
        return nullptr;
    }
    RxPipelineNode* n = RxPipelineFindNodeByName(
        p, RxNodeDefinitionGetGameCubeAtomicAllInOne()->name, nullptr, nullptr);
    RxGameCubeAllInOneSetRenderCallBack(n, render);
    if (node) *node = n;
    return p;
}

void pipelines_start() {
    g_defaultPipeline = RxPipelineCreate();
    if (!g_defaultPipeline) return;
    RxLockedPipe* p = RxPipelineLock(g_defaultPipeline);
    RxLockedPipeAddFragment(p, nullptr, &g_allInOne, nullptr);
    RxLockedPipeUnlock(p);
}

void pipelines_stop() {
    // Instances are freed first; resources_empty also clears the geometries' pointers to them.
    resources_empty();
    RxPipelineDestroy(g_defaultPipeline);
    g_defaultPipeline = nullptr;
}

} // namespace kit

// --- Pipelines ---

RxPipeline* RxPipelineCreate() {
    auto* p = static_cast<RxPipeline*>(RwMalloc(sizeof(RxPipeline)));
    if (!p) return nullptr;
    std::memset(p, 0, sizeof(*p));
    return p;
}

void RxPipelineDestroy(RxPipeline* pipeline) {
    RwFree(pipeline);
}

// Locking is only a flag on the same object. A second lock returns null, and fragments can be
// added only while it is set.
RxLockedPipe* RxPipelineLock(RxPipeline* pipeline) {
    if (!pipeline || pipeline->locked) return nullptr;
    pipeline->locked = TRUE;
    return pipeline;
}

RxPipeline* RxLockedPipeUnlock(RxLockedPipe* pipeline) {
    if (!pipeline || !pipeline->locked) return nullptr;
    pipeline->locked = FALSE;
    return pipeline;
}

RxLockedPipe* RxLockedPipeAddFragment(RxLockedPipe* pipeline, RwUInt32* firstIndex,
                                      RxNodeDefinition* nodeDef0, ...) {
    if (!pipeline || !pipeline->locked || !nodeDef0) return nullptr;
    // Kept so that running out of room restores the old node count; a fragment is added whole or
    // not at all.
    const RwUInt32 start = pipeline->numNodes;
    va_list ap;
    va_start(ap, nodeDef0);
    bool ok = true;
    // The argument list has no count, so callers must end it with a null pointer.
    for (RxNodeDefinition* def = nodeDef0; def; def = va_arg(ap, RxNodeDefinition*)) {
        if (pipeline->numNodes == sizeof(pipeline->nodes) / sizeof(pipeline->nodes[0])) {
            ok = false;
            break;
        }
        RxPipelineNode& n = pipeline->nodes[pipeline->numNodes++];
        n = {};
        n.nodeDef = def;
        n.renderCallBack = _rxGCDefaultRenderCallback;
    }
    va_end(ap);
    if (!ok) {
        pipeline->numNodes = start;
        return nullptr;
    }
    if (firstIndex) *firstIndex = start;
    return pipeline;
}

RxPipelineNode* RxPipelineFindNodeByName(RxPipeline* pipeline, const RwChar* name,
                                         RxPipelineNode* start, RwInt32* nodeIndex) {
    if (!pipeline || !name) return nullptr;
    // The search begins after the given node, so passing the last match finds the next node of
    // that name.
    RwUInt32 i = start ? RwUInt32(start - pipeline->nodes) + 1 : 0;
    for (; i < pipeline->numNodes; ++i)
        if (pipeline->nodes[i].nodeDef &&
            std::strcmp(pipeline->nodes[i].nodeDef->name, name) == 0) {
            if (nodeIndex) *nodeIndex = RwInt32(i);
            return &pipeline->nodes[i];
        }
    return nullptr;
}

RxNodeDefinition* RxNodeDefinitionGetGameCubeAtomicAllInOne() {
    return &g_allInOne;
}

RxPipelineNode* RxGameCubeAllInOneSetRenderCallBack(RxPipelineNode* node,
                                                    RxGameCubeAllInOneRenderCallBack cb) {
    // Null restores the default, so the callback set here can be called without a check.
    node->renderCallBack = cb ? cb : _rxGCDefaultRenderCallback;
    return node;
}

RxGameCubeAllInOneRenderCallBack RxGameCubeAllInOneGetRenderCallBack(const RxPipelineNode* node) {
    return node->renderCallBack;
}

RxPipelineNode* RxGameCubeAllInOneSetReinstanceCallBack(RxPipelineNode* node,
                                                        RxGameCubeAllInOneReinstanceCallBack cb) {
    node->reinstanceCallBack = cb;
    return node;
}

RxPipelineNode* RxGameCubeAllInOneSetNoInstanceFlags(RxPipelineNode* node, RwUInt32 flags) {
    node->noInstanceFlags = flags;
    return node;
}

RxPipeline* RpAtomicGetDefaultPipeline() {
    return g_defaultPipeline;
}

// --- GX machinery ---

void _rwDlTokenWaitDone(RwUInt32) {
    // Waits for all drawing sent so far, which covers whichever token the caller passes.
    GXDrawDone();
}

void _rxGCVertexSetup(const RxGameCubeInstanceData* d) {
    // Attributes left from an earlier draw would make GX read extra indices per vertex, so the
    // descriptor starts empty and receives only the arrays present.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxAttrFmt(kFmt, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    // Lists hold indices and not vertex data, so pointing an array elsewhere, as morphing does,
    // needs no new recording.
    GXSetArray(GX_VA_POS, d->positions, sizeof(RwV3d));
    if (d->normals) {
        GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
        GXSetVtxAttrFmt(kFmt, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        GXSetArray(GX_VA_NRM, d->normals, sizeof(RwV3d));
    }
    if (d->colors) {
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetVtxAttrFmt(kFmt, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetArray(GX_VA_CLR0, d->colors, sizeof(RwRGBA));
    }
    for (int i = 0; i < 2; ++i)
        if (d->texCoords[i]) {
            const GXAttr attr = GXAttr(GX_VA_TEX0 + i);
            GXSetVtxDesc(attr, GX_INDEX16);
            GXSetVtxAttrFmt(kFmt, attr, GX_TEX_ST, GX_F32, 0);
            GXSetArray(attr, d->texCoords[i], sizeof(RwTexCoords));
        }
    // Cached vertices may come from the previous arrays and have to be dropped once the bases
    // change.
    GXInvalidateVtxCache();
}

void _rwDlTransformSetup(const RwMatrix* matrix, RwUInt32 normals) {
    RwCamera* cam = kit::current_camera();
    if (!cam) return;
    kit::camera_load_projection(cam);
    RwMatrix mv;
    // With row vectors the world matrix comes first and the view second.
    RwMatrixMultiply(&mv, matrix, &cam->viewMatrix);
    // Row vectors to GX's columns; GX looks down -z.
    const f32 m[3][4] = {{mv.right.x, mv.up.x, mv.at.x, mv.pos.x},
                         {mv.right.y, mv.up.y, mv.at.y, mv.pos.y},
                         {-mv.right.z, -mv.up.z, -mv.at.z, -mv.pos.z}};
    GXLoadPosMtxImm(m, GX_PNMTX0);
    if (normals) {
        // Inverse transpose of the 3x3 part, so scaled frames keep their normals.
        const f64 a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2],
                  g = m[2][0], h = m[2][1], i = m[2][2];
        const f64 det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        f32 n[3][4] = {};
        // A flattened matrix has no inverse; the normal matrix then stays zero and no division
        // takes place.
        if (det != 0 && std::isfinite(det)) {
            // Cofactors over the determinant give the inverse transpose directly: a frame
            // stretched by 2 along x scales normal x by 0.5.
            const f64 k = 1.0 / det;
            n[0][0] = f32((e * i - f * h) * k), n[0][1] = f32((f * g - d * i) * k),
            n[0][2] = f32((d * h - e * g) * k);
            n[1][0] = f32((c * h - b * i) * k), n[1][1] = f32((a * i - c * g) * k),
            n[1][2] = f32((b * g - a * h) * k);
            n[2][0] = f32((b * f - c * e) * k), n[2][1] = f32((c * d - a * f) * k),
            n[2][2] = f32((a * e - b * d) * k);
        }
        GXLoadNrmMtxImm(n, GX_PNMTX0);
    }
    GXSetCurrentMtx(GX_PNMTX0);
}

void _rwDlRenderStateSetTexture(const RwTexture* texture, RwUInt32 map) {
    if (!texture || !kit::bind_texture(texture, map)) GXLoadTexObj(nullptr, GXTexMapID(map));
}

void _rwDlRenderStateSetAlphaComp(RwBool enable) {
    // Enabled, only pixels with alpha above 0 pass; both comparisons are the same, so joining them
    // with AND changes nothing.
    if (enable)
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_GREATER, 0);
    else
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
}

// When lit, channel 0 carries the ambient term and directional lights, and channel 1 the point and
// spot lights. Channel 1's ambient is black, so adding the two in the TEV counts ambient once.
void _rxGCColorChannelSetup(const RxGameCubeInstanceData* d, const RpMaterial* material) {
    const RxGameCubeLighting& L = d->lighting;
    const RwUInt32 flags = d->geometryFlags;
    const RwSurfaceProperties sp = material->surfaceProps;
    RwRGBA mc =
        (flags & rpGEOMETRYMODULATEMATERIALCOLOR) ? material->color : RwRGBA{255, 255, 255, 255};
    const bool prelit = d->colors != nullptr;
    const bool lit = (flags & rpGEOMETRYLIGHT) != 0;
    if (lit) {
        // Clamped to 0..1 so the byte products cannot overflow: red 200 with diffuse 0.5 gives
        // 100. Material alpha is not scaled.
        const RwReal dif = sp.diffuse < 0 ? 0 : sp.diffuse > 1 ? 1 : sp.diffuse;
        const GXColor mat = {u8(mc.red * dif), u8(mc.green * dif), u8(mc.blue * dif), mc.alpha};
        const GXColor amb = {clamp255(L.ambientRed * sp.ambient),
                             clamp255(L.ambientGreen * sp.ambient),
                             clamp255(L.ambientBlue * sp.ambient), 255};
        const bool two = L.chan1LightMask != 0;
        GXSetNumChans(two ? 2 : 1);
        GXSetChanMatColor(GX_COLOR0A0, mat);
        GXSetChanAmbColor(GX_COLOR0A0, amb);
        // The first source is the ambient one: prelit vertex colours take the place of the ambient
        // register here, while the material colour stays in its register.
        GXSetChanCtrl(GX_COLOR0, GX_TRUE, prelit ? GX_SRC_VTX : GX_SRC_REG, GX_SRC_REG,
                      L.chan0LightMask, GX_DF_CLAMP, GX_AF_NONE);
        // Lighting is off for alpha, which comes straight from the vertex colour or the material.
        GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, prelit ? GX_SRC_VTX : GX_SRC_REG, 0,
                      GX_DF_NONE, GX_AF_NONE);
        if (two) {
            GXSetChanMatColor(GX_COLOR1A1, mat);
            GXSetChanAmbColor(GX_COLOR1A1, GXColor{0, 0, 0, 0});
            GXSetChanCtrl(GX_COLOR1, GX_TRUE, GX_SRC_REG, GX_SRC_REG, L.chan1LightMask, GX_DF_CLAMP,
                          GX_AF_SPOT);
            GXSetChanCtrl(GX_ALPHA1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
        }
    } else {
        GXSetNumChans(1);
        GXSetChanMatColor(GX_COLOR0A0, GXColor{mc.red, mc.green, mc.blue, mc.alpha});
        // Without lighting the chosen source is output as it is, so prelit colours replace the
        // material colour and are not multiplied by it.
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, prelit ? GX_SRC_VTX : GX_SRC_REG, 0,
                      GX_DF_NONE, GX_AF_NONE);
    }
}

namespace kit {
// Stops at the first vertex that is not opaque, but reads every vertex of an opaque geometry, so
// draw_instance calls it once per draw and not per mesh.
bool prelit_alpha(const RxGameCubeInstanceData* d) {
    if (d->colors && d->geometry)
        for (RwInt32 i = 0; i < d->geometry->numVertices; ++i)
            if (d->colors[i].alpha != 255) return true;
    return false;
}

// Pass textured as true only when the material has a texture, because its pointer is followed
// without a check.
bool mesh_translucent(const RxGameCubeInstanceData* d, const RpMaterial* mat, bool textured) {
    if ((d->geometryFlags & rpGEOMETRYMODULATEMATERIALCOLOR) && mat->color.alpha != 255)
        return true;
    return textured && mat->texture->raster && (mat->texture->raster->gcFlags & rwGCRASTERALPHA);
}

namespace {
// Borrowed, not owned: the hooks must stay alive while set. Null means no extra passes.
const DeviceHooks* g_deviceHooks = nullptr;
}

void set_device_hooks(const DeviceHooks* hooks) {
    g_deviceHooks = hooks;
}

const DeviceHooks* device_hooks() {
    return g_deviceHooks;
}

// Works on a copy, so the instance keeps its masks. Clearing chan1 for unlit geometry matches the
// test material_single_pass uses for its second stage.
RxGameCubeLighting pass_lighting(const RxGameCubeInstanceData* d) {
    RxGameCubeLighting l = d->lighting;
    if (!(d->geometryFlags & rpGEOMETRYLIGHT)) l.chan1LightMask = 0;
    return l;
}

// Sets vertex arrays, matrices, culling and texture generation once, then colour channels and TEV
// for each mesh. Meshes with no material or an empty list are skipped, and afterMesh does not run
// for them.
void draw_instance(const RxGameCubeInstanceData* d, MeshPass afterMesh, MaterialTest plainMesh) {
    const RpGeometry* g = d->geometry;
    if (!g || !g->mesh) return;
    _rxGCVertexSetup(d);
    _rwDlTransformSetup(d->worldMatrix, d->normals ? 1 : 0);
    kit::instance_apply_cull(d);
    GXSetNumTexGens(d->texCoords[0] ? 1 : 0);
    if (d->texCoords[0]) GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    RpMesh* mesh = rpMeshHeaderGetMeshes(g->mesh);
    const bool vertexAlpha = kit::prelit_alpha(d);
    for (RwUInt32 m = 0; m < d->numMeshes; ++m) {
        const RpMaterial* mat = mesh[m].material;
        if (!mat || !d->displayLists[m].size) continue;
        _rxGCColorChannelSetup(d, mat);
        const bool textured = kit::material_single_pass(d, mat, mat->texture);
        // The hook is offered only meshes with a bound texture, and plainMesh can exclude a
        // material from it.
        const bool hooked = textured && g_deviceHooks && g_deviceHooks->firstPass &&
                            !(plainMesh && plainMesh(mat));
        const RxGameCubeLighting lighting = pass_lighting(d);
        // Runs after the base setup, which it can build on, and before the translucency choice,
        // because a mesh with an extra pass is drawn as translucent.
        const bool extra = hooked && g_deviceHooks->firstPass(mat, mat->texture, &lighting);
        kit::renderstate_apply_translucent(vertexAlpha || extra ||
                                           kit::mesh_translucent(d, mat, textured));
        GXCallDisplayList(d->displayLists[m].list, d->displayLists[m].size);
        if (extra) {
            if (g_deviceHooks->cleanup) g_deviceHooks->cleanup(&lighting);
            // Sets the plain TEV stages again after the hook's cleanup, so afterMesh starts from
            // the base setup.
            kit::material_single_pass(d, mat, mat->texture);
        }
        if (afterMesh) afterMesh(d, mat, m);
    }
    // Leaves the state opaque, so the last mesh's choice does not carry over into the next draw.
    kit::renderstate_apply_translucent(false);
}
} // namespace kit

RwBool _rxWorldDevicePluginAttach() {
    const kit::DeviceHooks* h = kit::device_hooks();
    // With no hook installed there is nothing to attach, and that counts as success.
    return h && h->worldAttach ? h->worldAttach() : TRUE;
}

void _rxGCDefaultRenderCallback(RpAtomic*, RxGameCubeInstanceData* d) {
    kit::draw_instance(d);
}
