#pragma once
// The on-disc layouts of containers and art sections, shared by the game's readers and the disc
// generator's writers. Section words are big-endian; the 3D kit's chunks inside texture entries
// are little-endian, like every chunk of the kit.
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/OSTypes.h"

// Containers (".ssf"): members in directory order, each starting on a block boundary, the file
// readable up to the block after its last member.
inline constexpr u32 SSF_BLOCK_SIZE = 2048;
inline constexpr u32 SSF_FIRST_MEMBER_OFFSET = 2048;

// File kinds of the catalogue.
inline constexpr u32 QX_KIND_SECTION = 1; // art section or data file
inline constexpr u32 QX_KIND_ANIM_SECTION = 2;
inline constexpr u32 QX_KIND_SCRIPT = 3;
inline constexpr u32 QX_KIND_CONTAINER = 4;

// Section header.
inline constexpr u32 SEC_MAGIC = 0x53454320; // "SEC "
inline constexpr u32 SEC_OFFSET_MAGIC = 0;
inline constexpr u32 SEC_OFFSET_LAYOUT = 8;
inline constexpr u32 SEC_OFFSET_ID = 12;
inline constexpr u32 SEC_OFFSET_COUNT = 16;
inline constexpr u32 SEC_OFFSET_DIRECTORY = 24;
inline constexpr u32 SEC_DIRECTORY_ROW_SIZE = 12; // {type word, offset from the file start, unused}

// Directory type words.
inline constexpr u32 SEC_TYPE_MASK = 0x3FFFFFFF;
inline constexpr u32 SEC_TYPE_ALPHA_FLAG = 0x80000000;    // the next entry is this texture's alpha
inline constexpr u32 SEC_TYPE_PACKED_MODEL = 0x40000004;  // the whole word (bit 31 clear)
inline constexpr u32 SEC_TYPE_ANIM_TEXTURE = 1;
inline constexpr u32 SEC_TYPE_TEXTURE2 = 2;
// Model textures and flip-book frames are counted from the first entry of this type on.
inline constexpr u32 SEC_TYPE_TEXTURE3 = 3;
// Any other type is a stream model or raw data, told apart by the caller. Our writer uses these
// two; the readers accept every other type alike.
inline constexpr u32 SEC_TYPE_STREAM_MODEL = 4;
inline constexpr u32 SEC_TYPE_RAW_DATA = 5;
// Rows of an animation section carry no type of their own; our writer stores 0.
inline constexpr u32 SEC_TYPE_ANIMATION = 0;

inline constexpr u32 sec_entry_type(u32 type_word) { return type_word & SEC_TYPE_MASK; }
inline constexpr bool sec_is_texture_type(u32 type_word) {
    return sec_entry_type(type_word) == SEC_TYPE_TEXTURE2 ||
           sec_entry_type(type_word) == SEC_TYPE_TEXTURE3;
}

// Art ids: section identifier << 16 | directory row.
inline constexpr u32 sec_art_id(u32 section_id, u32 row) { return section_id << 16 | (row & 0xFFFF); }

// Animated-texture block: three big-endian words.
inline constexpr u32 SEC_ANIM_TEXTURE_BLOCK_SIZE = 12; // {frames, first frame, alpha flag}
inline constexpr u32 SEC_ANIM_TEXTURE_MAX_FRAMES = 25;

// Stream model entry: {u32 first texture, u32 last texture} (big-endian; last = first - 1 for
// none), then the kit's chunks holding a clump chunk.
inline constexpr u32 SEC_STREAM_MODEL_HEADER_SIZE = 8;

// Texture entry: u8 name length L, L bytes of name, u32 original width, u32 original height
// (big-endian), then the kit's native texture as one struct chunk. Chunk headers are
// {u32 id, u32 size, u32 library version}, little-endian.
inline constexpr u32 RW_CHUNK_HEADER_SIZE = 12;
// The chunk ids are the kit's (platform/kit3d/StreamFormat.h).
// Struct chunks of geometries, atomics and native textures must carry a version in this window.
inline constexpr u32 RW_LIBRARY_VERSION_MIN = 0x31000;
inline constexpr u32 RW_LIBRARY_VERSION_MAX = 0x32000;
inline constexpr u32 RW_LIBRARY_VERSION = 0x31800; // what our writer stores

// Native texture struct body (little-endian words):
//   72 bytes {u32 platform (6); u32 filtering (bits 0-7 filter mode, 8-11 u addressing, 12-15 v
//            addressing); char name[32]; char mask name[32]}
//   16 bytes {u32 raster format; u32 flag (1 sets the raster's first platform flag);
//            u16 width; u16 height; u8 depth; u8 mip levels; u8 raster type; u8 display-list flag}
//   u32 pixel data size, counting the padding that follows
//   padding to the next 32-byte boundary of the buffer (sections lie on 128-byte boundaries)
//   the texels of every mip level in the graphics processor's tiled big-endian layout; for the
//   palettised formats a palette of 2^depth big-endian 16-bit entries (GX_TL_RGB5A3) follows.
inline constexpr u32 SEC_TEXTURE_PLATFORM = 6;
inline constexpr u32 SEC_TEXTURE_NAME_SIZE = 32;
inline constexpr u32 SEC_TEXTURE_HEAD_SIZE = 72;
inline constexpr u32 SEC_TEXTURE_RASTER_SIZE = 16;
inline constexpr u32 SEC_TEXTURE_PIXEL_ALIGN = 32;
inline constexpr u32 SEC_RASTER_TYPE_TEXTURE = 4;
// Raster formats and the texel format their pixels are stored in.
inline constexpr u32 SEC_RASTER_FORMAT_1555 = 0x0100; // GX_TF_RGB5A3
inline constexpr u32 SEC_RASTER_FORMAT_565 = 0x0200;  // GX_TF_RGB565
inline constexpr u32 SEC_RASTER_FORMAT_8888 = 0x0500; // GX_TF_RGBA8
inline constexpr u32 SEC_RASTER_FORMAT_PAL8 = 0x2000; // GX_TF_C8
inline constexpr u32 SEC_RASTER_FORMAT_PAL4 = 0x4000; // GX_TF_C4
inline constexpr u32 SEC_RASTER_FORMAT_PAL_MASK = 0x6000;
inline constexpr u32 SEC_RASTER_FORMAT_MASK = 0x0F00;
// Filter mode 2 is linear filtering.
inline constexpr u32 SEC_FILTER_LINEAR = 2;
