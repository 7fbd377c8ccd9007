#pragma once
// The kit's stream format. Everything is little-endian. Every chunk is a 12-byte header
// {u32 type, u32 body length, u32 library version} followed by its body; readers accept the
// library versions rwLIBRARYBASEVERSION to rwLIBRARYCURRENTVERSION on struct chunks (others fail
// with E_RW_BADVERSION) and check every count against the bytes the chunk holds (E_RW_READ).
// Writers emit rwLIBRARYCURRENTVERSION.
//
// Struct (0x01): the fixed data of the chunk that contains it; always the first child.
// String (0x02): text bytes with a terminating 0, padded with zeros to a multiple of 4. Readers
//   keep at most 31 characters.
// Extension (0x03): plug-in data; a sequence of chunks whose type is a plug-in id, each body
//   written and read by that plug-in's stream callbacks. Unknown ids are skipped; an empty
//   extension has length 0. Every object chunk below ends with one.
//
// Texture (0x06):
//   Struct (4 bytes): u32 filtering: bits 0-7 filter mode, 8-11 addressing in u, 12-15
//     addressing in v.
//   String: name. String: mask name. Extension (texture plug-ins).
//   Reading looks the name up in the current texture dictionary (case ignored) and takes a
//   reference to the texture found, applying the filtering word; no texture of that name is not
//   an error (the reader returns 0 with the stream past the chunk).
//
// Material (0x07):
//   Struct (28 bytes): u32 flags (0), RGBA colour (4 bytes r, g, b, a), u32 unused (0),
//     i32 textured (0 or 1), f32 ambient, specular, diffuse.
//   When textured: a Texture chunk.
//   Extension (material plug-ins).
//
// Material list (0x08):
//   Struct: i32 count n (0..65535), then n i32: -1 for a material whose chunk follows, or the
//     index of an earlier entry whose material is shared.
//   One Material chunk per -1 entry, in entry order.
//
// Frame list (0x0E):
//   Struct: i32 count n (1..65535), then n rows of 56 bytes {f32 right x, y, z; up x, y, z;
//     at x, y, z; pos x, y, z; i32 parent row (-1 for row 0, the root; every other row names
//     a row before its own); u32 matrix flags (rwMATRIXTYPE bits)}.
//   n Extension chunks, one per frame in row order (frame plug-ins).
//   Rows are the hierarchy depth first, each parent before its children, children in their
//   order; row 0 is the root.
//
// Geometry (0x0F):
//   Struct: 28 bytes {u32 format; i32 triangles t; i32 vertices v (0..65535); i32 morph
//     targets m (1..255); f32 ambient, specular, diffuse}, then unless the format has
//     rpGEOMETRYNATIVE or v is 0:
//       with rpGEOMETRYPRELIT: v RGBA colours (4 bytes each);
//       one texture-coordinate array per set (v × {f32 u, v}); the set count is bits 16-23 of
//         the format when not 0, else 2 with rpGEOMETRYTEXTURED2, 1 with rpGEOMETRYTEXTURED;
//       t triangles of 8 bytes {u16 vertex 0, 1, 2 (below v); u16 material index};
//     then per morph target 24 bytes {f32 x, y, z, radius of the bounding sphere; u32 has
//       positions; u32 has normals} followed by v positions (12 bytes each) and, when it says
//       so, v normals (12 bytes each).
//     The arrays are laid out exactly as the kit's records (RwRGBA, RwTexCoords, RpTriangle,
//     RwV3d), so an in-place reader may point at them.
//   Material list chunk; every triangle's material index must be below its count.
//   Extension (geometry plug-ins).
//   A triangle (v0, v1, v2) faces the side from which v0, v1, v2 run counter-clockwise, that
//   is the side (v1 - v0) × (v2 - v0) points to.
//
// Clump (0x10):
//   Struct (4 bytes): i32 atomic count a.
//   Frame list chunk. Geometry list chunk.
//   a Atomic chunks, in the order RpClumpForAllAtomics visits them.
//   Extension (clump plug-ins).
//
// Atomic (0x14):
//   Struct (16 bytes): i32 frame row, i32 geometry row (-1: none), u32 flags (the flags
//     byte), u32 unused (0).
//   Extension (atomic plug-ins).
//
// Geometry list (0x1A):
//   Struct (4 bytes): i32 count g (0..65535). g Geometry chunks.
//
// Plug-in chunks of the kit's own plug-ins (inside the Extension of the object named). Each
// body starts with u32 version 0x100 (another is refused) and must have exactly the length its
// counts give; counts are checked before anything is allocated.
//
// Hierarchical animation (0x11E), in a frame's Extension, written for frames with a node id or
// a hierarchy:
//   u32 version; i32 node id of the frame; i32 node count n (0: no hierarchy on this frame,
//   else 1..256); when n > 0: u32 hierarchy flags, i32 largest key-frame size (0..65536), then
//   n nodes of 12 bytes {i32 node id; i32 node index (0..n-1); u32 node flags (push 2, pop 1)}.
//   Length 12, or 20 + 12n. The matrices are not streamed: a hierarchy read has identity ones.
//   A hierarchy with rpHANIMHIERARCHYNOMATRICES has no node table and is written with n nodes
//   of zeros.
//
// Skin (0x116), in a geometry's Extension, written for geometries with a skin:
//   u32 version; u32 bone count b (1..256); u32 vertex count v (the geometry's); u32 flags
//   (0x1 used-bone map, 0x2 bind positions, 0x4 bind normals; others refused);
//   b skin-to-bone matrices of 52 bytes {f32 right x, y, z; up x, y, z; at x, y, z; pos x, y, z;
//     u32 matrix flags};
//   with 0x1: b u32 node indices (below 256), the node of each matrix;
//   v bone-index words (4 bytes: index k in byte k); v weights (4 f32);
//   with 0x2: v positions (12 bytes each); with 0x4: v normals (12 bytes each).
//   Length 16 + 52b + (4b) + 20v + (12v) + (12v). Every index whose weight is not 0 must name a
//   bone of the skin (below b, or an entry of the map); weights must be finite.
//   The per-vertex arrays are laid out as the kit's records (u32, RwMatrixWeights, RwV3d): read
//   from a memory stream marked inPlace, the skin points at them when they are 4-byte aligned.
// Skin (0x116), in an atomic's Extension, written for atomics on a skin pipeline:
//   u32 version; i32 skin type (0 generic, 1 material effects). Length 8.
//
// Material effects (0x120), in a material's Extension, written for materials with effects:
//   u32 version; u32 effect type (1..6); then the data of each slot of that type, slot 0 first
//   (type 3: bump map then environment map; type 6: UV transform then dual texture):
//     bump map: f32 coefficient; u32 has texture (0 or 1); when 1 a Texture chunk;
//     environment map: f32 coefficient; u32 use frame-buffer alpha; u32 has texture; Texture;
//     dual texture: i32 source blend; i32 destination blend (rwBLEND* 1..11); u32 has
//       texture; Texture;
//     UV transform: nothing (the matrices are set at run time).
//   A texture not found in the current dictionary leaves that texture 0.
// Material effects (0x120), in an atomic's Extension, written for atomics marked for effects:
//   u32 version; u32 1. Length 8.
#include "platform/kit3d/rwcore.h"

enum RwCorePluginID : RwUInt32 {
    rwID_NAOBJECT = 0x00,
    rwID_STRUCT = 0x01,
    rwID_STRING = 0x02,
    rwID_EXTENSION = 0x03,
    rwID_CAMERA = 0x05,
    rwID_TEXTURE = 0x06,
    rwID_MATERIAL = 0x07,
    rwID_MATLIST = 0x08,
    rwID_FRAMELIST = 0x0E,
    rwID_GEOMETRY = 0x0F,
    rwID_CLUMP = 0x10,
    rwID_LIGHT = 0x12,
    rwID_ATOMIC = 0x14,
    rwID_TEXTURENATIVE = 0x15,
    rwID_TEXDICTIONARY = 0x16,
    rwID_GEOMETRYLIST = 0x1A,
};

// Plug-in ids of the kit's own plug-ins.
enum RwKitPluginID : RwUInt32 {
    rwID_WORLDPLUGIN = 0x10B,
    rwID_SKINPLUGIN = 0x116,
    rwID_HANIMPLUGIN = 0x11E,
    rwID_MATERIALEFFECTSPLUGIN = 0x120,
};

constexpr RwUInt32 rwLIBRARYBASEVERSION = 0x31000;
constexpr RwUInt32 rwLIBRARYCURRENTVERSION = 0x32000;
constexpr RwUInt32 rwCHUNKHEADERSIZE = 12;

inline bool rwLibraryVersionSupported(RwUInt32 version) {
    return version >= rwLIBRARYBASEVERSION && version <= rwLIBRARYCURRENTVERSION;
}

// Version word at the start of the kit plug-ins' chunk bodies.
constexpr RwUInt32 rwKITPLUGINSTREAMVERSION = 0x100;

// The fixed heads of a geometry struct and of its morph targets (see Geometry above).
constexpr RwUInt32 rwGEOMETRYSTRUCTHEADSIZE = 28;
constexpr RwUInt32 rwMORPHTARGETHEADSIZE = 24;

struct RwStream;
namespace os {
class ByteReader;
}
namespace kit {
struct GeometryStructHead {
    RwUInt32 format;
    RwInt32 triangles, vertices, morphTargets;
    RwSurfaceProperties surfaceProps;
};
struct MorphTargetHead {
    RwSphere boundingSphere;
    RwUInt32 hasVerts, hasNormals;
};
// Read at the reader's position; a short reader gives zeros (check its state after).
GeometryStructHead read_geometry_head(os::ByteReader& r);
MorphTargetHead read_morph_target_head(os::ByteReader& r);
// Finds the struct chunk and checks its version: its body length, or -1 with the error set.
RwInt32 find_struct(RwStream* stream);
// Reads a struct body of exactly length bytes into a kit buffer (the caller frees it with RwFree).
RwUInt8* read_body(RwStream* stream, RwUInt32 length);
// The same body read where it lies in a memory stream (the stream moves past it), or else into a
// kit buffer left in *owned (free it with RwFree; 0 when the bytes are the stream's). 0 on error.
const RwUInt8* view_body(RwStream* stream, RwUInt32 length, RwUInt8** owned);
// String chunks.
bool read_string(RwStream* stream, RwChar* out, RwUInt32 outSize);
bool write_string(RwStream* stream, const RwChar* text);
RwUInt32 string_chunk_size(const RwChar* text); // with its header
} // namespace kit
