#pragma once
// The packed skinned model (section entry type 0x40000004), shared by the game's reader and the
// content tools' writer. Every word is big-endian; "gap" words count the bytes between the end
// of the previous part and the next; "filled" words are written 0 and never read.
//
// Entry: u32 clump-block offset (from the raster list), u32 clump-block length, raster list.
// Raster list: 7-word header {0, raster count, 0, 0, 0, gap before the rows, filled}; rows of
//   11 words {pixel bytes (with the palette), raster format, gap before the pixels, name
//   length, width, height, depth, stride, filled x3}; the names (name length bytes each,
//   0-terminated within); per raster its gap, stride x height texel bytes in the graphics
//   processor's layout, and for format 0x2000 a palette (1024 bytes at depth 32, else 512).
// Clump block (128-byte aligned when copied): 11-word header {0, 0, gap before the frame list,
//   gap after it, gap after the hierarchy list, gap after the geometry list, filled x5}, then
//   the frame, hierarchy, geometry and atomic lists.
// Frame list: {frame count n, 0, gap before the rows, filled}; n rows of 14 words {i32 parent
//   row (-1 only for row 0; otherwise an earlier row), f32 right, up, at, pos (12), filled}.
// Hierarchy list: n rows of 7 words {node count (0 none), 0, filled, the frame's hierarchy id,
//   hierarchy flags, largest key-frame size, 0}; then 3-word node records {id, index, flags}
//   for every row with nodes and without flag 0x02, in row order.
// Geometry list: {0, geometry count g, 0, 0, 0, gap before the rows, filled}; g rows of 20
//   words {native data size, format, triangles, vertices, morph targets, 0 x5, gaps before the
//   spheres, material list, mesh block, native data, skin list, filled x5}; then per geometry
//   those five parts, each after its gap:
//   spheres: 16 bytes {x, y, z, radius} per morph target;
//   material list: {count m, gap before the entries, filled}; m entries of 140 bytes {0, RGBA
//     (4 bytes), 0, f32 ambient, specular, diffuse, 20 zero bytes, texture name (32), mask name
//     (32), 4 zero bytes, filter mode, 8 zero bytes, filled, material word, f32 shininess, 0};
//   mesh block: {filled; u32 flags; u16 mesh count k; u16 filled; u32 total index count; u32
//     first-mesh offset}; k meshes {0, u32 index count, filled}; k u32 material indices;
//   native data (see below), native data size bytes;
//   skin list: {bone count b, 0, filled, 0, 0, per-vertex flag}; b entries of 17 words {16 f32:
//     the skin-to-bone matrix, rows right, up, at, pos with their fourth words; u32 the node of
//     the matrix}; with the flag, per vertex: 4 bone-index bytes, 4 f32 weights, f32 x, y, z
//     of the bind position and, for geometries with normals, f32 x, y, z of the normal.
// Atomic list: {atomic count, gap before the entries, 0, filled}; entries of 6 words {flags,
//   frame row, geometry row, filled, atomic word, 0}.
//
// Native data: a header of 80 + 8 x mesh count bytes raised to a multiple of 32: word 0 the
//   vertex count, word 1 the arrays present (1 positions, 2 normals, 4 colours), word 2 the
//   texture-coordinate sets, words 3-19 0, then per mesh {display-list size, filled}. From the
//   end of the header, each raised to a multiple of 32: each mesh's display list (its size + 63
//   bytes), the positions (12 bytes per vertex) and normals (12) when present, the colours (4),
//   one texture-coordinate array (8) per set. A display list is GX's: commands
//   GX_DRAW_TRIANGLES (0x90) {u16 vertex count (a multiple of 3), per vertex one u16 index of
//   every array}, padded with GX_NOP (0).
#include "platform/os/OSTypes.h"

inline constexpr u32 PACKED_RASTER_HEADER_WORDS = 7;
inline constexpr u32 PACKED_RASTER_ROW_WORDS = 11;
inline constexpr u32 PACKED_CLUMP_HEADER_WORDS = 11;
inline constexpr u32 PACKED_FRAME_HEADER_WORDS = 4;
inline constexpr u32 PACKED_FRAME_ROW_WORDS = 14;
inline constexpr u32 PACKED_HIERARCHY_ROW_WORDS = 7;
inline constexpr u32 PACKED_NODE_WORDS = 3;
inline constexpr u32 PACKED_GEOMETRY_HEADER_WORDS = 7;
inline constexpr u32 PACKED_GEOMETRY_ROW_WORDS = 20;
inline constexpr u32 PACKED_MATERIAL_HEADER_WORDS = 3;
inline constexpr u32 PACKED_MATERIAL_ENTRY_SIZE = 140;
inline constexpr u32 PACKED_MESH_HEADER_SIZE = 20; // the filled word and the kit's mesh header
inline constexpr u32 PACKED_MESH_SIZE = 12;
inline constexpr u32 PACKED_SKIN_HEADER_WORDS = 6;
inline constexpr u32 PACKED_BONE_WORDS = 17;
inline constexpr u32 PACKED_ATOMIC_HEADER_WORDS = 4;
inline constexpr u32 PACKED_ATOMIC_WORDS = 6;
inline constexpr u32 PACKED_NAME_SIZE = 32;

inline constexpr u32 PACKED_HIERARCHY_NO_MATRICES = 0x02;
inline constexpr u32 PACKED_RASTER_PALETTE = 0x2000;

inline constexpr u32 PACKED_NATIVE_POSITIONS = 1;
inline constexpr u32 PACKED_NATIVE_NORMALS = 2;
inline constexpr u32 PACKED_NATIVE_COLOURS = 4;
inline constexpr u32 PACKED_NATIVE_HEADER_PAIRS_AT = 20; // the word of the first pair
inline constexpr u8 PACKED_DL_DRAW_TRIANGLES = 0x90;
inline constexpr u8 PACKED_DL_NOP = 0x00;

inline constexpr u32 packed_round32(u32 n) {
    return (n + 31) & ~31u;
}
inline constexpr u32 packed_native_header_size(u32 meshes) {
    return packed_round32(80 + 8 * meshes);
}
inline constexpr u32 packed_palette_size(u32 depth) {
    return depth == 32 ? 1024 : 512;
}
