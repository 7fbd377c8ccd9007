#pragma once
// Models and textures of the kit's stream form read in place: the arrays of a geometry and the
// pixels of a native texture are pointed at where they lie in the section buffer, never copied,
// so the section must outlive what is read from it. The streams here are the kit's read-only
// memory streams over that buffer.
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwStream.h"

// Bytes from n to the next multiple of 32; n raised to a multiple of unit (0 for unit 0).
RwUInt32 PadSize32(RwUInt32 n);
RwUInt32 PadToSize(RwUInt32 n, RwUInt32 unit);

// The stream stands inside a clump chunk (after its header).
RpClump* InPlaceClumpRead(RwStream* stream);
RpAtomic* ClumpAtomicStreamRead(RwStream* stream, rwFrameList* frameList, RpGeometry** geometries,
                                RwInt32 numGeometries);
// The stream stands inside a geometry chunk.
RpGeometry* InPlaceGeometryRead(RwStream* stream);
RpGeometry* InPlaceGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);
RwInt32 InPlaceGeometryAddMorphTargets(RpGeometry* geometry, RwInt32 count);

// A native texture struct chunk (see assets/section_format.h): 1 and the texture, or 0.
RwBool InPlaceNativeTextureRead(RwStream* stream, RwTexture** texture);
RwBool _InPlaceNativeTextureRead(RwStream* stream, RwTexture** texture);

// The library versions of struct chunks read here.
inline constexpr RwUInt32 INPLACE_VERSION_MIN = 0x31000;
inline constexpr RwUInt32 INPLACE_VERSION_MAX = 0x32000;
inline constexpr RwUInt32 INPLACE_TEXTURE_PLATFORM = 6;
// The platform type word of a raster whose pixels come with a display list.
inline constexpr RwUInt32 INPLACE_RASTER_DL_TYPE = 14;
