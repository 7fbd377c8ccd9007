#pragma once
// Geometry: vertices in one or more morph targets, triangles, texture coordinates, pre-lit
// colours, a material list and the meshes built from them (one mesh per material, in material
// order, holding that material's triangles as an index list).
//
// Arrays may be the kit's (made by RpGeometryCreate / RpGeometryAddMorphTargets) or lie in
// memory of the caller (an in-place reader points the fields at its buffer); only the kit's are
// freed with the geometry. After writing arrays or flags, RpGeometryUnlock builds the meshes
// and marks the draw data for rebuilding.
#include "platform/kit3d/RpMaterial.h"

enum RpGeometryFlag : RwUInt32 {
    rpGEOMETRYTRISTRIP = 0x00000001,
    rpGEOMETRYPOSITIONS = 0x00000002,
    rpGEOMETRYTEXTURED = 0x00000004,
    rpGEOMETRYPRELIT = 0x00000008,
    rpGEOMETRYNORMALS = 0x00000010,
    rpGEOMETRYLIGHT = 0x00000020,
    rpGEOMETRYMODULATEMATERIALCOLOR = 0x00000040,
    rpGEOMETRYTEXTURED2 = 0x00000080,
    rpGEOMETRYTEXCOORDSETSMASK = 0x00FF0000, // the set count, when not 0
    rpGEOMETRYNATIVE = 0x01000000,
    rpGEOMETRYNATIVEINSTANCE = 0x02000000,
    rpGEOMETRYNATIVEFLAGSMASK = 0x0F000000,
};

enum RpGeometryLockMode : RwInt32 {
    rpGEOMETRYLOCKPOLYGONS = 0x01,
    rpGEOMETRYLOCKVERTICES = 0x02,
    rpGEOMETRYLOCKNORMALS = 0x04,
    rpGEOMETRYLOCKPRELIGHT = 0x08,
    rpGEOMETRYLOCKTEXCOORDS = 0x10,
    rpGEOMETRYLOCKALL = 0xFF,
};

constexpr RwInt32 rwMAXTEXTURECOORDS = 8;

struct RpGeometry;

struct RpTriangle {
    RwUInt16 vertIndex[3];
    RwUInt16 matIndex;
};

struct RpMorphTarget {
    RpGeometry* parentGeom;
    RwSphere boundingSphere;
    RwV3d* verts;
    RwV3d* normals;
};

struct RpMesh {
    RwUInt16* indices;
    RwUInt32 numIndices;
    RpMaterial* material;
};

// Followed in memory by numMeshes RpMesh records.
struct RpMeshHeader {
    RwUInt32 flags; // rpGEOMETRYTRISTRIP when the meshes are strips (never, here)
    RwUInt16 numMeshes;
    RwUInt16 serialNum;
    RwUInt32 totalIndicesInMesh;
    RwUInt32 firstMeshOffset;
};

inline RpMesh* rpMeshHeaderGetMeshes(RpMeshHeader* h) { return reinterpret_cast<RpMesh*>(h + 1); }

struct RwResEntry;

struct RpGeometry {
    RwObject object;
    RwUInt32 flags;
    RwUInt16 lockedSinceLastInst; // rpGEOMETRYLOCK bits changed since the draw data was built
    RwInt16 refCount;
    RwInt32 numTriangles;
    RwInt32 numVertices;
    RwInt32 numMorphTargets;
    RwInt32 numTexCoordSets;
    RpMaterialList matList;
    RpTriangle* triangles;
    RwRGBA* preLitLum;
    RwTexCoords* texCoords[rwMAXTEXTURECOORDS];
    RpMeshHeader* mesh;
    RwResEntry* repEntry; // draw data built from the arrays (kit-private)
    RpMorphTarget* morphTarget;
    RwSurfaceProperties surfaceProps; // kept for the readers; materials carry their own
    void* ownedBlocks; // the kit's own array allocations, freed with the geometry (kit-private)
};

using RpGeometryCallBack = RpGeometry* (*)(RpGeometry* geometry, void* data);

// A geometry with the arrays its format asks for (one morph target with positions, normals
// with rpGEOMETRYNORMALS, pre-lit colours, texture-coordinate sets), zeroed; locked.
RpGeometry* RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);
// The same record without any arrays or morph targets, for readers that place the arrays.
RpGeometry* _rpGeometryCreateEmpty(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);
// Drops a reference; the last one frees the geometry, its meshes and materials.
RwBool RpGeometryDestroy(RpGeometry* geometry);
RpGeometry* RpGeometryAddRef(RpGeometry* geometry);
RpGeometry* RpGeometryLock(RpGeometry* geometry, RwInt32 lockMode);
// Builds the meshes from the triangles and the material list; 0 when a triangle names a
// material or vertex that does not exist.
RpGeometry* RpGeometryUnlock(RpGeometry* geometry);
// Index of the first new morph target (copies of target 0's sphere, own arrays), or -1.
RwInt32 RpGeometryAddMorphTargets(RpGeometry* geometry, RwInt32 mtcount);
RpMorphTarget* RpGeometryGetMorphTarget(const RpGeometry* geometry, RwInt32 morphTarget);
RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* morphTarget, RwSphere* boundingSphere);
RpMorphTarget* RpMorphTargetSetBoundingSphere(RpMorphTarget* morphTarget, const RwSphere* boundingSphere);
RpGeometry* RpGeometryForAllMaterials(RpGeometry* geometry, RpMaterialCallBack fpCallBack, void* pData);
RwInt32 RpGeometryGetNumMaterials(const RpGeometry* geometry);
RpMaterial* RpGeometryGetMaterial(const RpGeometry* geometry, RwInt32 idx);
RwUInt32 RpGeometryGetFlags(const RpGeometry* geometry);
RpGeometry* RpGeometrySetFlags(RpGeometry* geometry, RwUInt32 flags);
// Texture-coordinate sets a format asks for.
RwInt32 _rpGeometryTexCoordSetsOfFormat(RwUInt32 format);

RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpGeometryRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginID);

// Geometry chunks (see StreamFormat.h); the reader finds the chunk itself and copies the arrays.
RpGeometry* RpGeometryStreamRead(RwStream* stream);
const RpGeometry* RpGeometryStreamWrite(const RpGeometry* geometry, RwStream* stream);
RwUInt32 RpGeometryStreamGetSize(const RpGeometry* geometry); // body bytes

namespace kit {
void geometry_free_draw_data(RpGeometry* geometry);
}
