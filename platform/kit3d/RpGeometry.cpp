/*
 * Holds vertex, triangle and morph data, sorts the triangles into one index list per material, and
 * reads and writes the whole as a chunk. Arrays are chained to the geometry by own_block and go
 * together with the last reference; the mesh is a separate block because RpGeometryUnlock replaces
 * it. After creation the caller fills the arrays and the material list, then calls
 * RpGeometryUnlock, which checks the indices and builds the mesh. The stream reader ends with the
 * same call, so loaded geometry passes the same checks.
 */
#include "platform/kit3d/RpGeometry.h"

#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {
extern const RwInt32 kGeometrySize = sizeof(RpGeometry);
}

namespace {

// Goes up with each mesh built, so a rebuilt mesh differs in serialNum from the one it replaces.
// Being 16 bits wide, it wraps to 0 after 65535.
RwUInt16 g_meshSerial = 0;

// Kit allocations chained to the geometry, freed with it.
struct BlockHead {
    BlockHead* next;
    RwUInt64 pad; // keeps the payload 16-byte aligned
};

// The payload follows the header and is zeroed, so pointers in it start as null. A size of 0 still
// gives a non-null result, so null means failure alone. Blocks cannot be given back one by one;
// they live until free_blocks.
void* own_block(RpGeometry* g, size_t bytes) {
    auto* b = static_cast<BlockHead*>(RwMalloc(sizeof(BlockHead) + (bytes ? bytes : 1)));
    if (!b) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    b->next = static_cast<BlockHead*>(g->ownedBlocks);
    g->ownedBlocks = b;
    std::memset(b + 1, 0, bytes);
    return b + 1;
}

void free_blocks(RpGeometry* g) {
    for (auto* b = static_cast<BlockHead*>(g->ownedBlocks); b;) {
        BlockHead* next = b->next;
        RwFree(b);
        b = next;
    }
    g->ownedBlocks = nullptr;
}

// The texture flags are derived from the set count so that they agree with it: 0 sets give neither
// flag, 1 gives rpGEOMETRYTEXTURED, 3 give rpGEOMETRYTEXTURED2.
RwUInt32 flags_of_format(RwUInt32 format, RwInt32 sets) {
    return (format & 0x7Bu) | (sets == 1 ? rpGEOMETRYTEXTURED : sets > 1 ? rpGEOMETRYTEXTURED2 : 0u) |
           (format & rpGEOMETRYNATIVEFLAGSMASK);
}

} // namespace

// A count in bits 16-23 wins over the two texture flags. A format with 0x00030000 gives 3 sets
// whatever the flags say; with those bits at 0, rpGEOMETRYTEXTURED2 gives 2.
RwInt32 _rpGeometryTexCoordSetsOfFormat(RwUInt32 format) {
    const RwInt32 n = RwInt32((format & rpGEOMETRYTEXCOORDSETSMASK) >> 16);
    if (n) return n;
    if (format & rpGEOMETRYTEXTURED2) return 2;
    if (format & rpGEOMETRYTEXTURED) return 1;
    return 0;
}

// Makes the record without arrays; RpGeometryCreate and the stream reader attach them in their own
// ways. The caller gets the one reference. Vertices stop at 65535 because triangles and meshes
// index them with 16 bits. The set count is bounded here, as later loops index texCoords without a
// check.
RpGeometry* _rpGeometryCreateEmpty(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format) {
    if (numVerts < 0 || numVerts > 65535) {
        _rwErrorSet(E_RW_TOOMANYVERTICES);
        return nullptr;
    }
    const RwInt32 sets = _rpGeometryTexCoordSetsOfFormat(format);
    if (numTriangles < 0 || sets > rwMAXTEXTURECOORDS) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    auto* g = static_cast<RpGeometry*>(kit::plugin_alloc(kit::g_geometryRegistry));
    if (!g) return nullptr;
    g->object.type = 8;
    g->flags = flags_of_format(format, sets);
    g->refCount = 1;
    g->numVertices = numVerts;
    g->numTriangles = numTriangles;
    g->numTexCoordSets = sets;
    g->surfaceProps = {1.0f, 1.0f, 1.0f};
    _rpMaterialListInitialize(&g->matList);
    if (!kit::plugin_construct(kit::g_geometryRegistry, g)) {
        RwFree(g);
        return nullptr;
    }
    return g;
}

// The first failed allocation stops the rest, and RpGeometryDestroy then frees what was made. No
// materials are set here, so a geometry with triangles cannot be unlocked until its material list
// is filled.
RpGeometry* RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format) {
    RpGeometry* g = _rpGeometryCreateEmpty(numVerts, numTriangles, format);
    if (!g) return nullptr;
    bool ok = true;
    const size_t v = size_t(numVerts);
    if (numTriangles) ok = (g->triangles = static_cast<RpTriangle*>(own_block(g, sizeof(RpTriangle) * size_t(numTriangles))));
    if (ok && (format & rpGEOMETRYPRELIT) && v)
        ok = (g->preLitLum = static_cast<RwRGBA*>(own_block(g, sizeof(RwRGBA) * v)));
    for (RwInt32 i = 0; ok && i < g->numTexCoordSets; ++i)
        ok = (g->texCoords[i] = static_cast<RwTexCoords*>(own_block(g, sizeof(RwTexCoords) * v)));
    // The call returns the index of the first new target, so 0 means success here and -1 failure.
    // Native geometry gets no morph target.
    if (ok && !(format & rpGEOMETRYNATIVE)) ok = RpGeometryAddMorphTargets(g, 1) == 0;
    if (!ok) {
        RpGeometryDestroy(g);
        return nullptr;
    }
    g->lockedSinceLastInst = rpGEOMETRYLOCKALL;
    return g;
}

// Returns TRUE even when other references remain, so the result does not tell whether the geometry
// is gone. On the last reference the plug-in destructors run first, while arrays, materials and
// mesh can still be read.
RwBool RpGeometryDestroy(RpGeometry* geometry) {
    if (!geometry) return FALSE;
    if (--geometry->refCount > 0) return TRUE;
    kit::plugin_destruct(kit::g_geometryRegistry, geometry);
    kit::geometry_free_draw_data(geometry);
    _rpMaterialListDeinitialize(&geometry->matList);
    RwFree(geometry->mesh);
    free_blocks(geometry);
    RwFree(geometry);
    return TRUE;
}

RpGeometry* RpGeometryAddRef(RpGeometry* geometry) {
    ++geometry->refCount;
    return geometry;
}

// Takes no lock in the threading sense: it adds bits to lockedSinceLastInst, where they pile up
// over several calls.
RpGeometry* RpGeometryLock(RpGeometry* geometry, RwInt32 lockMode) {
    geometry->lockedSinceLastInst |= RwUInt16(lockMode & rpGEOMETRYLOCKALL);
    return geometry;
}

// Rebuilds the mesh with a counting sort by material: validate, count, turn counts into start
// offsets, place. The old mesh is replaced only when all of that has worked, so a null return
// leaves it in use.
RpGeometry* RpGeometryUnlock(RpGeometry* g) {
    const RwInt32 nm = g->matList.numMaterials;
    // With no triangles, a geometry passes even without materials and gets a header with 0 meshes.
    if (g->numTriangles > 0 && (!g->triangles || nm < 1)) return nullptr;
    // Count per material; refuse triangles that point outside.
    RwUInt32 counts[256] = {};
    // Above 256 materials this is a heap block, which has to be freed below on success and
    // failure.
    RwUInt32* perMat = nm <= 256 ? counts : static_cast<RwUInt32*>(RwCalloc(size_t(nm), sizeof(RwUInt32)));
    if (!perMat) return nullptr;
    // The largest vertex and material indices first (a loop without exits, which vectorises),
    // then the counts, which need no checks.
    RwUInt16 topVertex = 0, topMaterial = 0;
    RwInt32 first = 0;
#if defined(__SSE2__)
    // Two triangles a round as eight u16 lanes (biased for a signed max): vertices in lanes
    // 0-2 and 4-6, materials in 3 and 7.
    static_assert(sizeof(RpTriangle) == 8 && offsetof(RpTriangle, matIndex) == 6);
    // SSE2 has a 16-bit maximum only for signed lanes. Flipping the top bit turns unsigned order
    // into signed order: 0 becomes -32768 and 65535 becomes 32767. Starting at the bias thus means
    // starting at 0, and a second flip undoes the mapping.
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    __m128i top = bias;
    // With 5 triangles this takes 0-1 and 2-3 and leaves triangle 4 to the loop below. The
    // condition keeps the 16-byte load inside the array.
    for (; first + 2 <= g->numTriangles; first += 2)
        top = _mm_max_epi16(
            top,
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g->triangles + first)),
                          bias));
    alignas(16) RwUInt16 lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(top, bias));
    topVertex = std::max({lanes[0], lanes[1], lanes[2], lanes[4], lanes[5], lanes[6]});
    topMaterial = std::max(lanes[3], lanes[7]);
#endif
    for (RwInt32 i = first; i < g->numTriangles; ++i) {
        const RpTriangle& t = g->triangles[i];
        const RwUInt16 v = std::max(std::max(t.vertIndex[0], t.vertIndex[1]), t.vertIndex[2]);
        topVertex = std::max(topVertex, v);
        topMaterial = std::max(topMaterial, t.matIndex);
    }
    // The two maxima stand for all indices, so the loops below can use matIndex to index perMat
    // without a test. With one material, every matIndex is then known to be 0.
    bool ok = g->numTriangles == 0 || (topVertex < g->numVertices && topMaterial < nm);
    if (ok && nm == 1)
        perMat[0] = RwUInt32(g->numTriangles);
    else
        for (RwInt32 i = 0; ok && i < g->numTriangles; ++i) ++perMat[g->triangles[i].matIndex];
    RwInt32 meshes = 0;
    for (RwInt32 m = 0; ok && m < nm; ++m)
        if (perMat[m]) ++meshes;
    RpMeshHeader* h = nullptr;
    if (ok && meshes <= 65535) {
        // Header, mesh records and indices share one allocation in that order, so a single RwFree
        // releases them and each mesh's indices pointer stays inside the block.
        const size_t idx = size_t(g->numTriangles) * 3;
        h = static_cast<RpMeshHeader*>(
            RwMalloc(sizeof(RpMeshHeader) + sizeof(RpMesh) * size_t(meshes) + sizeof(RwUInt16) * (idx ? idx : 1)));
        ok = h != nullptr;
        if (h) {
            h->flags = 0;
            h->numMeshes = RwUInt16(meshes);
            h->serialNum = ++g_meshSerial;
            h->totalIndicesInMesh = RwUInt32(idx);
            h->firstMeshOffset = 0;
            RpMesh* mesh = rpMeshHeaderGetMeshes(h);
            auto* indices = reinterpret_cast<RwUInt16*>(mesh + meshes);
            // Each material's mesh starts where the counts before it end; one pass places
            // every triangle, in triangle order within its mesh. perMat becomes the next free
            // index of each material's mesh.
            RwInt32 k = 0;
            RwUInt32 start = 0;
            // Counts {2, 0, 1} become starts {0, 6, 6}, with meshes of 6 and 3 indices. A material
            // without triangles gets no mesh, so k can fall behind m.
            for (RwInt32 m = 0; m < nm; ++m) {
                const RwUInt32 n = perMat[m] * 3;
                perMat[m] = start;
                if (!n) continue;
                RpMesh& me = mesh[k++];
                me.indices = indices + start;
                me.numIndices = n;
                me.material = g->matList.materials[m];
                start += n;
            }
            if (nm == 1) {
                for (RwInt32 i = 0; i < g->numTriangles; ++i) {
                    const RpTriangle& t = g->triangles[i];
                    indices[3 * i] = t.vertIndex[0];
                    indices[3 * i + 1] = t.vertIndex[1];
                    indices[3 * i + 2] = t.vertIndex[2];
                }
            } else {
                for (RwInt32 i = 0; i < g->numTriangles; ++i) {
                    const RpTriangle& t = g->triangles[i];
                    // With the starts {0, 6, 6}, triangles of materials 0, 2, 0 land at offsets 0,
                    // 6 and 3.
                    RwUInt16* out = indices + perMat[t.matIndex];
                    out[0] = t.vertIndex[0];
                    out[1] = t.vertIndex[1];
                    out[2] = t.vertIndex[2];
                    perMat[t.matIndex] += 3;
                }
            }
        }
    } else {
        ok = false;
    }
    if (perMat != counts) RwFree(perMat);
    if (!ok) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    // Nothing can fail from here on. The draw data goes along with the mesh it belongs to, and all
    // lock bits are set because every part now counts as changed.
    RwFree(g->mesh);
    g->mesh = h;
    g->lockedSinceLastInst |= rpGEOMETRYLOCKALL;
    kit::geometry_free_draw_data(g);
    return g;
}

// Returns the index of the first new target, or -1: with 1 target present, adding 2 returns 1 and
// makes 3. The array is replaced by a larger one, so RpMorphTarget pointers taken earlier point at
// the old copy, and changes to its fields no longer reach the geometry. The vertex arrays do not
// move.
RwInt32 RpGeometryAddMorphTargets(RpGeometry* g, RwInt32 mtcount) {
    if (mtcount < 1 || g->numMorphTargets + mtcount > 255) return -1;
    const RwInt32 first = g->numMorphTargets, total = first + mtcount;
    auto* targets = static_cast<RpMorphTarget*>(own_block(g, sizeof(RpMorphTarget) * size_t(total)));
    if (!targets) return -1;
    if (first) std::memcpy(targets, g->morphTarget, sizeof(RpMorphTarget) * size_t(first));
    const size_t v = size_t(g->numVertices);
    for (RwInt32 i = first; i < total; ++i) {
        RpMorphTarget& t = targets[i];
        t.parentGeom = g;
        // There are no positions yet to work a sphere out from, so new targets borrow target 0's;
        // the very first starts at zero.
        t.boundingSphere = first ? targets[0].boundingSphere : RwSphere{{0, 0, 0}, 0};
        if (v) {
            t.verts = static_cast<RwV3d*>(own_block(g, sizeof(RwV3d) * v));
            // Leaves morphTarget and numMorphTargets as they were; blocks already made go with the
            // geometry.
            if (!t.verts) return -1;
            if (g->flags & rpGEOMETRYNORMALS) {
                t.normals = static_cast<RwV3d*>(own_block(g, sizeof(RwV3d) * v));
                if (!t.normals) return -1;
            }
        }
    }
    // The old array stays in the chain until the geometry goes; it is small.
    g->morphTarget = targets;
    g->numMorphTargets = total;
    g->lockedSinceLastInst |= rpGEOMETRYLOCKVERTICES;
    return first;
}

RpMorphTarget* RpGeometryGetMorphTarget(const RpGeometry* g, RwInt32 i) {
    return (i >= 0 && i < g->numMorphTargets) ? &g->morphTarget[i] : nullptr;
}

// The centre is the middle of the bounding box, and the farthest vertex from it gives the radius,
// so the sphere need not be the smallest. For (0,0,0), (4,0,0) and (0,2,0) the centre is (2,1,0)
// and the radius the square root of 5. The result goes to s only; RpMorphTargetSetBoundingSphere
// stores it in a target.
RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* t, RwSphere* s) {
    const RpGeometry* g = t->parentGeom;
    if (!t->verts || !g->numVertices) {
        *s = {{0, 0, 0}, 0};
        return const_cast<RpMorphTarget*>(t);
    }
    RwV3d lo = t->verts[0], hi = t->verts[0];
    for (RwInt32 i = 1; i < g->numVertices; ++i) {
        const RwV3d& p = t->verts[i];
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    const RwV3d c = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    // Squared distances are compared, so one square root at the end is enough.
    RwReal r2 = 0;
    for (RwInt32 i = 0; i < g->numVertices; ++i) {
        const RwV3d& p = t->verts[i];
        const RwReal dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        r2 = std::fmax(r2, dx * dx + dy * dy + dz * dz);
    }
    *s = {c, std::sqrt(r2)};
    return const_cast<RpMorphTarget*>(t);
}

RpMorphTarget* RpMorphTargetSetBoundingSphere(RpMorphTarget* t, const RwSphere* s) {
    t->boundingSphere = *s;
    return t;
}

// Returns the geometry even if the callback ended the walk with null, so a caller that cares must
// note it through data.
RpGeometry* RpGeometryForAllMaterials(RpGeometry* g, RpMaterialCallBack cb, void* data) {
    for (RwInt32 i = 0; i < g->matList.numMaterials; ++i)
        if (!cb(g->matList.materials[i], data)) break;
    return g;
}

RwInt32 RpGeometryGetNumMaterials(const RpGeometry* g) { return g->matList.numMaterials; }
RpMaterial* RpGeometryGetMaterial(const RpGeometry* g, RwInt32 idx) { return _rpMaterialListGetMaterial(&g->matList, idx); }
RwUInt32 RpGeometryGetFlags(const RpGeometry* g) { return g->flags; }
// Replaces all flags and nothing else: no array is made or freed, and numTexCoordSets stays as it
// was.
RpGeometry* RpGeometrySetFlags(RpGeometry* g, RwUInt32 flags) {
    g->flags = flags;
    return g;
}

RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_geometryRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpGeometryRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB) {
    return kit::plugin_register_stream(kit::g_geometryRegistry, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginID) { return kit::plugin_offset(kit::g_geometryRegistry, pluginID); }

// --- Stream ---

namespace {

constexpr RwUInt32 kGeometryHeader = rwGEOMETRYSTRUCTHEADSIZE;
constexpr RwUInt32 kMorphHeader = rwMORPHTARGETHEADSIZE;

// Native or vertexless geometry has only the head in its struct, whatever counts the head gives.
// Size, reader and writer all ask here, so they agree.
bool has_arrays(RwUInt32 format, RwInt32 numVerts) { return !(format & rpGEOMETRYNATIVE) && numVerts > 0; }

// Must match RpGeometryStreamWrite byte for byte. With 3 vertices, 1 triangle, 1 texture set, no
// colours and one target with positions only, it is the head + 24 + 8 + the morph head + 36. The
// 64-bit sum lets the writer see a total that is too large.
RwUInt64 struct_size(const RpGeometry* g) {
    RwUInt64 size = kGeometryHeader;
    if (!has_arrays(g->flags, g->numVertices)) return size;
    const RwUInt64 v = RwUInt64(g->numVertices);
    if (g->flags & rpGEOMETRYPRELIT) size += 4 * v;
    size += 8 * v * RwUInt64(g->numTexCoordSets);
    size += 8 * RwUInt64(g->numTriangles);
    for (RwInt32 i = 0; i < g->numMorphTargets; ++i) {
        const RpMorphTarget& t = g->morphTarget[i];
        size += kMorphHeader + (t.verts ? 12 * v : 0) + (t.normals ? 12 * v : 0);
    }
    return size;
}

RwUInt32 stream_format(const RpGeometry* g) {
    // The set count goes in bits 16-23 so that any count is carried.
    return (g->flags & ~rpGEOMETRYTEXCOORDSETSMASK) | (RwUInt32(g->numTexCoordSets) << 16);
}

} // namespace

// Loads the struct whole and takes it apart in memory, then reads the material list and plug-in
// data, and builds the mesh last. Failures after the limit is pushed meet in one cleanup, which
// pops the limit and destroys a half-built geometry.
RpGeometry* RpGeometryStreamRead(RwStream* stream) {
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_GEOMETRY, &length, nullptr)) return nullptr;
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == 0xFFFFFFFEu) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    RpGeometry* g = nullptr;
    bool ok = false;
    const RwInt32 len = kit::find_struct(stream);
    RwUInt8* body = len >= RwInt32(kGeometryHeader) ? kit::read_body(stream, RwUInt32(len)) : nullptr;
    if (body) {
        os::ByteReader r(body, size_t(len));
        const kit::GeometryStructHead gh = kit::read_geometry_head(r);
        const RwUInt32 format = gh.format;
        const RwInt32 tris = gh.triangles, verts = gh.vertices, morphs = gh.morphTargets;
        const RwSurfaceProperties sp = gh.surfaceProps;
        const RwInt32 sets = _rpGeometryTexCoordSetsOfFormat(format);
        const bool arrays = has_arrays(format, verts);
        ok = tris >= 0 && verts >= 0 && verts <= 65535 && morphs >= 1 && morphs <= 255 && sets <= rwMAXTEXTURECOORDS;
        if (verts > 65535) _rwErrorSet(E_RW_TOOMANYVERTICES);
        if (ok && arrays) {
            // The arrays must fit the struct before anything is allocated for them.
            const RwUInt64 v = RwUInt64(verts);
            // The least the struct must hold. Positions and normals are left out because each
            // morph record says for itself whether it has them; the morph loop checks those
            // against the bytes that remain.
            const RwUInt64 need = kGeometryHeader + ((format & rpGEOMETRYPRELIT) ? 4 * v : 0) + 8 * v * RwUInt64(sets) +
                                  8 * RwUInt64(tris) + RwUInt64(morphs) * kMorphHeader;
            ok = need <= RwUInt64(len);
        }
        // Without arrays the triangle count becomes 0, since RpGeometryUnlock refuses a positive
        // count with no triangle array.
        if (ok) ok = (g = _rpGeometryCreateEmpty(verts, arrays ? tris : 0, format)) != nullptr;
        if (ok) {
            g->surfaceProps = sp;
            // Target records only: their arrays are made as the data for them is found.
            g->morphTarget = static_cast<RpMorphTarget*>(own_block(g, sizeof(RpMorphTarget) * size_t(morphs)));
            ok = g->morphTarget != nullptr;
            if (ok) {
                // The zeroed records have null verts and normals until the morph loop attaches
                // them. RpMorphTargetCalcBoundingSphere takes the vertex count through parentGeom.
                g->numMorphTargets = morphs;
                for (RwInt32 m = 0; m < morphs; ++m) g->morphTarget[m].parentGeom = g;
            }
        }
        if (ok && arrays) {
            const size_t v = size_t(verts);
            g->numTriangles = tris;
            if (format & rpGEOMETRYPRELIT) {
                g->preLitLum = static_cast<RwRGBA*>(own_block(g, 4 * v));
                ok = g->preLitLum && r.bytes(g->preLitLum, 4 * v);
            }
            for (RwInt32 s = 0; ok && s < sets; ++s) {
                g->texCoords[s] = static_cast<RwTexCoords*>(own_block(g, 8 * v));
                ok = g->texCoords[s] != nullptr;
                for (size_t i = 0; ok && i < v; ++i) {
                    g->texCoords[s][i].u = r.lef32();
                    g->texCoords[s][i].v = r.lef32();
                }
            }
            if (ok && tris) {
                g->triangles = static_cast<RpTriangle*>(own_block(g, 8 * size_t(tris)));
                ok = g->triangles != nullptr;
                for (RwInt32 i = 0; ok && i < tris; ++i) {
                    RpTriangle& t = g->triangles[i];
                    for (int c = 0; c < 3; ++c) t.vertIndex[c] = r.le16();
                    t.matIndex = r.le16();
                }
            }
            for (RwInt32 m = 0; ok && m < morphs; ++m) {
                RpMorphTarget& t = g->morphTarget[m];
                const kit::MorphTargetHead mt = kit::read_morph_target_head(r);
                t.boundingSphere = mt.boundingSphere;
                const RwUInt32 hasVerts = mt.hasVerts, hasNormals = mt.hasNormals;
                // Each array takes 12 bytes per vertex: 3 vertices with both need 72. Testing
                // before own_block means that a record promising more than the struct holds costs
                // no memory.
                const size_t need = ((hasVerts ? 1 : 0) + (hasNormals ? 1 : 0)) * 12 * v;
                if (!r.ok() || r.remaining() < need) {
                    ok = false;
                    break;
                }
                if (hasVerts) ok = (t.verts = static_cast<RwV3d*>(own_block(g, 12 * v))) != nullptr;
                if (ok && hasNormals) ok = (t.normals = static_cast<RwV3d*>(own_block(g, 12 * v))) != nullptr;
                RwV3d* arraysOf[2] = {t.verts, t.normals};
                for (RwV3d* a : arraysOf)
                    for (size_t i = 0; ok && a && i < v; ++i) {
                        a[i].x = r.lef32();
                        a[i].y = r.lef32();
                        a[i].z = r.lef32();
                    }
                ok = ok && r.ok();
            }
        }
        // The struct must be used up exactly; leftover bytes fail the read just as missing ones
        // do.
        ok = ok && r.ok() && r.atEnd();
        RwFree(body);
    } else if (len >= 0) {
        _rwErrorSet(E_RW_READ);
    }
    if (ok) ok = _rpMaterialListStreamRead(stream, &g->matList) != nullptr;
    // Material indices can be checked only now, as the list follows the struct. This comes before
    // the extension, so plug-in readers meet checked material indices; vertex indices wait for
    // RpGeometryUnlock.
    if (ok) {
        for (RwInt32 i = 0; i < g->numTriangles && ok; ++i)
            if (g->triangles[i].matIndex >= g->matList.numMaterials) ok = false;
        if (!ok) _rwErrorSet(E_RW_READ);
    }
    if (ok) ok = kit::plugin_read_extension(kit::g_geometryRegistry, stream, g);
    if (ok) ok = RpGeometryUnlock(g) != nullptr;
    if (ok) {
        const RwUInt32 left = _rwStreamRemaining(stream);
        ok = left == 0 || RwStreamSkip(stream, left);
    }
    _rwStreamPopLimit(stream, outer);
    if (!ok) {
        if (g) RpGeometryDestroy(g);
        // An error set on the way, such as E_RW_TOOMANYVERTICES, is kept; E_RW_READ fills in when
        // none was recorded.
        RwError e;
        RwErrorGet(&e);
        _rwErrorSet(e.errorCode == E_RW_NOERROR ? E_RW_READ : e.errorCode);
        return nullptr;
    }
    return g;
}

// Body bytes only: the headers counted are those of the struct and the extension, and the geometry
// chunk's own is left to the caller.
RwUInt32 RpGeometryStreamGetSize(const RpGeometry* g) {
    return rwCHUNKHEADERSIZE + RwUInt32(struct_size(g)) + _rpMaterialListStreamGetSize(&g->matList) +
           rwCHUNKHEADERSIZE + RwUInt32(kit::plugin_extension_size(kit::g_geometryRegistry, g));
}

// The struct is built in memory first, so its size is settled before anything reaches the stream.
// The chunks then follow in the reader's order: struct, material list, extension. The size limit
// fits the reader, which holds the length in a signed 32-bit value.
const RpGeometry* RpGeometryStreamWrite(const RpGeometry* g, RwStream* stream) {
    const RwUInt64 size = struct_size(g);
    if (size > 0x7FFFFFFF) return nullptr;
    auto* body = static_cast<RwUInt8*>(RwMalloc(size_t(size)));
    if (!body) return nullptr;
    os::ByteWriter w(body, size_t(size));
    w.le32(stream_format(g));
    w.le32(RwUInt32(g->numTriangles));
    w.le32(RwUInt32(g->numVertices));
    w.le32(RwUInt32(g->numMorphTargets));
    w.lef32(g->surfaceProps.ambient);
    w.lef32(g->surfaceProps.specular);
    w.lef32(g->surfaceProps.diffuse);
    if (has_arrays(g->flags, g->numVertices)) {
        const RwInt32 v = g->numVertices;
        if (g->flags & rpGEOMETRYPRELIT)
            for (RwInt32 i = 0; i < v; ++i) {
                // struct_size counts colours by the flag, so bytes must go out even without an
                // array; opaque white fills in. Missing texture sets are written as zeros for the
                // same reason.
                const RwRGBA c = g->preLitLum ? g->preLitLum[i] : RwRGBA{255, 255, 255, 255};
                w.u8(c.red), w.u8(c.green), w.u8(c.blue), w.u8(c.alpha);
            }
        for (RwInt32 s = 0; s < g->numTexCoordSets; ++s)
            for (RwInt32 i = 0; i < v; ++i) {
                const RwTexCoords t = g->texCoords[s] ? g->texCoords[s][i] : RwTexCoords{0, 0};
                w.lef32(t.u), w.lef32(t.v);
            }
        for (RwInt32 i = 0; i < g->numTriangles; ++i) {
            const RpTriangle& t = g->triangles[i];
            w.le16(t.vertIndex[0]), w.le16(t.vertIndex[1]), w.le16(t.vertIndex[2]), w.le16(t.matIndex);
        }
        for (RwInt32 m = 0; m < g->numMorphTargets; ++m) {
            const RpMorphTarget& t = g->morphTarget[m];
            w.lef32(t.boundingSphere.center.x), w.lef32(t.boundingSphere.center.y);
            w.lef32(t.boundingSphere.center.z), w.lef32(t.boundingSphere.radius);
            // These words tell the reader which arrays follow. They come from the same pointers
            // that struct_size looks at.
            w.le32(t.verts ? 1 : 0), w.le32(t.normals ? 1 : 0);
            const RwV3d* arraysOf[2] = {t.verts, t.normals};
            for (const RwV3d* a : arraysOf)
                for (RwInt32 i = 0; a && i < v; ++i) w.lef32(a[i].x), w.lef32(a[i].y), w.lef32(a[i].z);
        }
    }
    // The buffer was sized by struct_size, so leftover room means the two disagree, and the write
    // stops before any header goes out. A later failure leaves a partial chunk in the stream.
    const bool ok = w.ok() && w.remaining() == 0 &&
                    RwStreamWriteChunkHeader(stream, rwID_GEOMETRY, RpGeometryStreamGetSize(g)) &&
                    RwStreamWriteChunkHeader(stream, rwID_STRUCT, RwUInt32(size)) &&
                    RwStreamWrite(stream, body, RwUInt32(size)) && _rpMaterialListStreamWrite(&g->matList, stream) &&
                    kit::plugin_write_extension(kit::g_geometryRegistry, stream, g);
    RwFree(body);
    return ok ? g : nullptr;
}
