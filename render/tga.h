#pragma once
// TGA images: a reader of colour-mapped (type 1), true-colour (type 2) and run-length-encoded
// true-colour (type 10) files and a writer of uncompressed 24-bit files.
//
// The core works on bytes held in memory and on a small image record of its own; ImageReadTGA
// and ImageWriteTGA are the kit's entry points. A file whose type, depth or colour-map
// entry size is not one of those is no image (0) without a message; a truncated or damaged
// file is refused with a message, and nothing is read past its end.
#include "platform/kit3d/RwImage.h"
#include "platform/os/ByteCursor.h"
#include "platform/os/OSTypes.h"

#include <vector>

struct TgaImage {
    s32 width, height;
    s32 depth;           // 8: one palette index per pixel; 32: r, g, b, a per pixel
    s32 stride;          // bytes per row
    std::vector<u8> pixels;  // rows top first
    u8 palette[256 * 4]; // 8-bit images: r, g, b, a entries
};

// The standard 18-byte header; multi-byte fields little-endian in the file.
struct TgaHeader {
    u8 id_length;
    u8 colour_map_type;
    u8 image_type;
    u16 first_entry;
    u16 map_length;
    u8 entry_size;
    u16 x_origin, y_origin;
    u16 width, height;
    u8 pixel_depth;
    u8 descriptor;  // 0x20: the first row in the file is the top row
};

inline constexpr u32 TGA_HEADER_SIZE = 18;
inline constexpr u8 TGA_TOP_FIRST = 0x20;

TgaImage* tga_image_create(s32 width, s32 height, s32 depth);
void tga_image_destroy(TgaImage* image);

// Reads a whole file held in memory; name is for messages. 0 when it is no image.
TgaImage* tga_read(const u8* data, size_t size, const char* name);
// The file of a 32-bit image (0 for another depth, with a message).
bool tga_write(const TgaImage* image, std::vector<u8>* out);

// Readers of the image data that follows the header (and the ID field), by type.
TgaImage* tgaImageReadUncompressed8(const TgaHeader* header, os::ByteReader* stream, const char* name);
TgaImage* tgaImageReadUncompressed24bitRGB(const TgaHeader* header, os::ByteReader* stream, const char* name);
TgaImage* tgaImageReadRunLength24bitRGB(const TgaHeader* header, os::ByteReader* stream, const char* name);

// Host files. tga_read_file returns a new image (free it with tga_image_destroy) or 0;
// tga_write_file returns the image, or 0 when the file cannot be written.
TgaImage* tga_read_file(const char* filename);
TgaImage* tga_write_file(TgaImage* image, const char* filename);

// The kit's image format "tga", through the kit's file streams (so the file functions the game
// installs in the kit apply). ImageReadTGA returns a new kit image or 0; ImageWriteTGA writes a
// 32-bit kit image and returns it, or 0 when it cannot be written.
RwImage* ImageReadTGA(const RwChar* filename);
RwImage* ImageWriteTGA(RwImage* image, const RwChar* filename);
