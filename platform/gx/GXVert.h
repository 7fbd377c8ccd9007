/*
 * Packs the components of one vertex element into a small array and appends them to the command
 * stream through gx::stream_put, with the byte count written out at each call. No tag or attribute
 * name goes with the data, so the stream holds bare bytes. The order of calls, the component
 * counts and the types must therefore match the vertex descriptor and format in force, or later
 * elements are read from the wrong place. The 1x8 and 1x16 forms append just an index, of one or
 * two bytes.
 */
#pragma once
// Vertex data between GXBegin and GXEnd, written to the command stream in the game's byte order.
#include "platform/gx/GXCommandStream.h"

inline void GXPosition3f32(f32 x, f32 y, f32 z) { const f32 v[3] = {x, y, z}; gx::stream_put(v, 12); }
inline void GXPosition2f32(f32 x, f32 y) { const f32 v[2] = {x, y}; gx::stream_put(v, 8); }
inline void GXPosition3s16(s16 x, s16 y, s16 z) { const s16 v[3] = {x, y, z}; gx::stream_put(v, 6); }
inline void GXPosition2s16(s16 x, s16 y) { const s16 v[2] = {x, y}; gx::stream_put(v, 4); }
inline void GXPosition1x8(u8 i) { gx::stream_put(&i, 1); }
inline void GXPosition1x16(u16 i) { gx::stream_put(&i, 2); }
inline void GXNormal3f32(f32 x, f32 y, f32 z) { const f32 v[3] = {x, y, z}; gx::stream_put(v, 12); }
inline void GXNormal3s16(s16 x, s16 y, s16 z) { const s16 v[3] = {x, y, z}; gx::stream_put(v, 6); }
inline void GXNormal1x8(u8 i) { gx::stream_put(&i, 1); }
inline void GXNormal1x16(u16 i) { gx::stream_put(&i, 2); }
inline void GXColor4u8(u8 r, u8 g, u8 b, u8 a) { const u8 v[4] = {r, g, b, a}; gx::stream_put(v, 4); }
// Three bytes, with no alpha and no padding: the next element starts right after b.
inline void GXColor3u8(u8 r, u8 g, u8 b) { const u8 v[3] = {r, g, b}; gx::stream_put(v, 3); }
// r in the top byte, as the 32-bit colour is read.
inline void GXColor1u32(u32 c) { const u8 v[4] = {u8(c >> 24), u8(c >> 16), u8(c >> 8), u8(c)}; gx::stream_put(v, 4); }
inline void GXColor1x8(u8 i) { gx::stream_put(&i, 1); }
inline void GXColor1x16(u16 i) { gx::stream_put(&i, 2); }
inline void GXTexCoord2f32(f32 s, f32 t) { const f32 v[2] = {s, t}; gx::stream_put(v, 8); }
inline void GXTexCoord2s16(s16 s, s16 t) { const s16 v[2] = {s, t}; gx::stream_put(v, 4); }
inline void GXTexCoord2u16(u16 s, u16 t) { const u16 v[2] = {s, t}; gx::stream_put(v, 4); }
inline void GXTexCoord1x8(u8 i) { gx::stream_put(&i, 1); }
inline void GXTexCoord1x16(u16 i) { gx::stream_put(&i, 2); }
inline void GXMatrixIndex1x8(u8 i) { gx::stream_put(&i, 1); }
