#pragma once
// The skin plug-in: per geometry a skin (skin-to-bone matrices and, per vertex, four bone
// indices and four weights), per atomic the hierarchy whose matrices pose it.
//
// A skinned atomic is drawn on the CPU: every vertex becomes
//     v' = sum over k of  w[k] * v * skinToBone[b[k]] * M[b[k]]
// (row vectors, as RwMatrix), M the atomic's hierarchy matrices, then it is placed by the
// atomic's frame (local-space hierarchies, rpHANIMHIERARCHYLOCALSPACEMATRICES) or drawn as it
// is (world-space ones). Normals go through the same sum without the translations and are
// renormalised, so scaled bones keep unit normals; a bone whose rotation rows are zero pulls
// its vertices to its position. A palette whose matrices mirror (negative determinant) turns
// the triangles' winding over: the draw flips the front face to match.
//
// Bone indices are node indices of the hierarchy. A skin may carry a used-bone map: then
// skinToBone[p] belongs to node boneMap[p]; without one it belongs to node p. The skin is
// checked against its geometry when it is set (vertex count, every index with weight to a
// bone the skin has), so drawing never reads outside the palette; an atomic whose hierarchy
// has too few nodes for its skin, or none, is drawn in the bind pose.
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RxPipeline.h"

struct RpAtomic;

// At most this many bones (indices are bytes).
constexpr RwUInt32 rpSKINMAXBONES = 256;

struct RwMatrixWeights {
    RwReal w0, w1, w2, w3;
};

// The pipelines a skinned atomic may draw through.
enum RpSkinType : RwInt32 {
    rpSKINTYPEGENERIC = 0, // the kit's default render callback
    rpSKINTYPEMATFX = 1,   // the material-effects render callback
    rpSKINTYPENA = -1,     // not a skin pipeline
};

struct RpSkin {
    RwUInt32 numBones;            // 1..rpSKINMAXBONES
    RwMatrix* skinToBoneMatrices; // numBones, 16-byte aligned (the inverse bind matrices)
    RwUInt32* boneMap;            // 0, or numBones node indices (the used-bone map)
    RwUInt32 numVertices;
    // Per vertex: bone k in bits 8k..8k+7 (node indices), the four weights.
    const RwUInt32* vertexBoneIndices;
    const RwMatrixWeights* vertexBoneWeights;
    // Bind-pose positions and normals, or 0: the geometry's first morph target.
    const RwV3d* vertexPositions;
    const RwV3d* vertexNormals;
    // Kit-private.
    void* boneBlock;     // the matrices and the map (0: they lie in the record's block)
    void* vertexBlock;   // the per-vertex arrays when the skin owns them
    RwInt32 paletteSize; // nodes the skin reaches: the largest node index + 1 (0: unchecked)
    RpSkin* nextFree;
};

// Registers the skin's geometry and atomic plug-ins (id 0x116) and their stream callbacks and
// makes the skin pipelines. TRUE on success.
RwBool RpSkinPluginAttach();

// A skin owning copies of everything given: numBones matrices, and per vertex the indices and
// weights. 0 for counts out of range or without memory (error set).
RpSkin* RpSkinCreate(RwUInt32 numVertices, RwUInt32 numBones, const RwMatrixWeights* vertexWeights,
                     const RwUInt32* vertexIndices, const RwMatrix* skinToBoneMatrices);
// Frees a skin no geometry holds (one a geometry holds dies with it).
RwBool RpSkinDestroy(RpSkin* skin);

// Loaders building a skin from their records:
// A cleared skin record from the kit's skin pool.
RpSkin* _rpSkinPoolAlloc();
// Gives the skin numBones identity matrices, in one block of numBones * 68 + 15 bytes (the
// matrices 16-byte aligned, then the used-bone map when withBoneMap, zeroed); the skin owns it.
// The skin-to-bone matrices, or 0.
RwMatrix* _rpSkinAllocateBones(RpSkin* skin, RwUInt32 numBones, RwBool withBoneMap);
// Sets the per-vertex arrays (positions and normals may be 0). With copy the skin keeps copies;
// otherwise it points at the caller's memory, which must outlive the skin.
RpSkin* _rpSkinSetVertexData(RpSkin* skin, RwUInt32 numVertices, const RwUInt32* indices,
                             const RwMatrixWeights* weights, const RwV3d* positions,
                             const RwV3d* normals, RwBool copy);

// The per-vertex arrays of a skin that a loader fills itself: one block the skin owns (replacing
// any arrays it had), positions and normals only when asked for. FALSE without memory (error
// set) or for more than 65535 vertices.
struct RpSkinVertexArrays {
    RwUInt32* indices;
    RwMatrixWeights* weights;
    RwV3d* positions;
    RwV3d* normals;
};
RwBool _rpSkinAllocateVertexData(RpSkin* skin, RwUInt32 numVertices, RwBool withPositions,
                                 RwBool withNormals, RpSkinVertexArrays* out);

// The geometry takes the skin (and destroys one it held) once the skin is found to fit it;
// otherwise 0 with the error set, and the skin stays the caller's. A skin of 0 removes it.
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin);
RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry);

RwUInt32 RpSkinGetNumBones(const RpSkin* skin);
const RwMatrix* RpSkinGetSkinToBoneMatrices(const RpSkin* skin);
// The used-bone map (RpSkinGetNumBones entries), or 0.
const RwUInt32* RpSkinGetBoneMap(const RpSkin* skin);
const RwUInt32* RpSkinGetVertexBoneIndices(const RpSkin* skin);
const RwMatrixWeights* RpSkinGetVertexBoneWeights(const RpSkin* skin);

// The hierarchy whose matrices pose the atomic's skin (0: the bind pose).
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic);
// Puts the atomic on the skin pipeline of that type.
RpAtomic* RpSkinAtomicSetType(RpAtomic* atomic, RpSkinType type);
RpSkinType RpSkinAtomicGetType(const RpAtomic* atomic);

// The skin's re-instance callback for all-in-one nodes (no-instance flags 0x12): skins the
// atomic's positions and normals into arrays of the atomic and points the instance data at
// them. Atomics without a skin keep their arrays. Always TRUE.
RwBool _rpSkinAtomicReinstanceCallBack(RpAtomic* atomic, RxGameCubeInstanceData* instance);

namespace kit {
// The skinning itself. palette[n] = skinToBone of node n * M[n]; an index reaching past
// paletteSize counts as weight 0. Normals (both or neither) are renormalised.
void skin_vertices(const RpSkin* skin, const RwMatrix* palette, const RwV3d* inPositions,
                   const RwV3d* inNormals, RwV3d* outPositions, RwV3d* outNormals);
// Fills palette (skin->paletteSize entries) from the hierarchy's matrices. FALSE when the
// hierarchy has no matrices or too few nodes.
bool skin_build_palette(const RpSkin* skin, const RpHAnimHierarchy* hierarchy, RwMatrix* palette);
} // namespace kit
