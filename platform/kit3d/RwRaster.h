#pragma once
// Rasters: pixel memory for textures and camera targets.
//
// A texture raster's pixels are kept in the graphics processor's texel layout for its format
// (tiled, big-endian), so GX textures from them directly; locking hands out that memory. A
// camera-texture raster is the target of a camera: what the camera drew is copied into it at
// the camera's end update; locking it for reading brings the copy back into its pixels. Every
// raster also keeps a nominal ("original") size, which 2D drawing takes as the picture size.
#include "platform/gx/GXStruct.h"
#include "platform/kit3d/rwcore.h"

// Raster flags combine a type, a format and rwRASTERDONTALLOCATE, so they are plain integers.
using RwRasterType = RwInt32;
constexpr RwInt32 rwRASTERTYPENORMAL = 0x00;
constexpr RwInt32 rwRASTERTYPEZBUFFER = 0x01;
constexpr RwInt32 rwRASTERTYPECAMERA = 0x02;
constexpr RwInt32 rwRASTERTYPETEXTURE = 0x04;
constexpr RwInt32 rwRASTERTYPECAMERATEXTURE = 0x05;
constexpr RwInt32 rwRASTERTYPEMASK = 0x07;
constexpr RwInt32 rwRASTERDONTALLOCATE = 0x80;

using RwRasterFormat = RwInt32;
constexpr RwInt32 rwRASTERFORMATDEFAULT = 0x0000;
constexpr RwInt32 rwRASTERFORMAT1555 = 0x0100;
constexpr RwInt32 rwRASTERFORMAT565 = 0x0200;
constexpr RwInt32 rwRASTERFORMAT4444 = 0x0300;
constexpr RwInt32 rwRASTERFORMATLUM8 = 0x0400;
constexpr RwInt32 rwRASTERFORMAT8888 = 0x0500;
constexpr RwInt32 rwRASTERFORMAT888 = 0x0600;
constexpr RwInt32 rwRASTERFORMAT555 = 0x0A00;
constexpr RwInt32 rwRASTERFORMATPIXELFORMATMASK = 0x0F00;
constexpr RwInt32 rwRASTERFORMATAUTOMIPMAP = 0x1000;
constexpr RwInt32 rwRASTERFORMATPAL8 = 0x2000;
constexpr RwInt32 rwRASTERFORMATPAL4 = 0x4000;
constexpr RwInt32 rwRASTERFORMATMIPMAP = 0x8000;
constexpr RwInt32 rwRASTERFORMATMASK = 0xFF00;

using RwRasterLockMode = RwInt32;
constexpr RwInt32 rwRASTERLOCKWRITE = 0x01;
constexpr RwInt32 rwRASTERLOCKREAD = 0x02;
constexpr RwInt32 rwRASTERLOCKNOFETCH = 0x04;
constexpr RwInt32 rwRASTERLOCKRAW = 0x08;

// Bits of RwRaster.gcFlags.
enum RwRasterGCFlag : RwUInt32 {
    rwGCRASTERALPHA = 0x1, // the pixels carry alpha
};

struct RwRaster {
    RwRaster* parent; // itself
    RwUInt8* cpPixels;
    RwUInt8* palette; // palettised formats: 2-byte big-endian RGB5A3 entries
    RwInt32 width, height, depth;
    RwInt32 stride;
    RwInt16 nOffsetX, nOffsetY;
    RwUInt8 cType;
    RwUInt8 cFlags; // rwRASTERDONTALLOCATE when the pixels are not the kit's
    RwUInt8 privateFlags;
    RwUInt8 cFormat; // format >> 8
    RwInt32 originalWidth, originalHeight; // the nominal size
    // Platform data.
    RwUInt32 gcType;  // a word the loaders may set (14: pixels with a display list)
    RwUInt32 gcFlags; // rwGCRASTERALPHA
    RwUInt32 pixelBytes; // of the pixel memory (all mip levels)
    RwUInt8* ownPixels;  // what the kit allocated, or 0
    RwUInt8* ownPalette;
    GXTexObj texObj;
    GXTlutObj tlutObj;
    RwUInt32 texSerial; // changes when the pixels were written through a lock
    RwInt32 lockMode;
};

RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags);
RwBool RwRasterDestroy(RwRaster* raster);
RwRaster* RwRasterGetParent(RwRaster* raster);
// Makes subRaster a view of the rectangle of raster (relative to raster's own rectangle; a raster
// that is its own parent spans its nominal size): its parent becomes raster's parent, its offset
// and size the rectangle's. Only camera and z-buffer rasters, which hold no pixels, can be
// viewed so; a rectangle that leaves raster, or one of another type, gives 0 and changes nothing.
// subRaster may be raster itself. A camera draws into its raster's rectangle of the frame buffer.
RwRaster* RwRasterSubRaster(RwRaster* subRaster, RwRaster* raster, const RwRect* rect);
RwInt32 RwRasterGetFormat(const RwRaster* raster); // the format bits (0x0F00 and up)
RwInt32 RwRasterGetType(const RwRaster* raster);
// The pixels of mip level 0 (others are not kept), or 0.
RwUInt8* RwRasterLock(RwRaster* raster, RwUInt8 level, RwInt32 lockMode);
RwRaster* RwRasterUnlock(RwRaster* raster);
RwUInt8* RwRasterLockPalette(RwRaster* raster, RwInt32 lockMode);
RwRaster* RwRasterUnlockPalette(RwRaster* raster);

// Frees the pixel memory the kit allocated for the raster (cpPixels becomes 0), for loaders
// that point cpPixels at pixels of their own; destroying the raster then frees nothing of it.
RwRaster* _rwRasterFreePixels(RwRaster* raster);

namespace kit {
// The GX texture object of a texture raster, brought up to date; 0 for other rasters.
const GXTexObj* raster_tex_obj(RwRaster* raster);
// GX texel format of a raster format.
u32 raster_gx_format(RwInt32 format);
void rasters_shutdown(); // frees the camera-texture memory kept for reuse
} // namespace kit
