#pragma once
// Images: plain pixel buffers in main memory (32-bit RGBA bytes, or 4/8-bit indices into an
// RGBA palette), converted to and from rasters, and written or read through image formats
// registered by file extension.
#include "platform/kit3d/RwRaster.h"

enum RwImageFlag : RwInt32 {
    rwIMAGEALLOCATED = 0x1, // the pixels are the kit's
    rwIMAGEGAMMACORRECTED = 0x2,
};

struct RwImage {
    RwInt32 flags;
    RwInt32 width, height;
    RwInt32 depth; // 4, 8 or 32
    RwInt32 stride;
    RwUInt8* cpPixels;
    RwRGBA* palette;
};

using RwImageCallBackRead = RwImage* (*)(const RwChar* imageName);
using RwImageCallBackWrite = RwImage* (*)(RwImage* image, const RwChar* imageName);

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth);
RwBool RwImageDestroy(RwImage* image); // frees the pixels only when the kit allocated them
RwImage* RwImageAllocatePixels(RwImage* image);
RwImage* RwImageFreePixels(RwImage* image);
RwImage* RwImageSetStride(RwImage* image, RwInt32 stride);
RwImage* RwImageSetPixels(RwImage* image, RwUInt8* pixels);
RwImage* RwImageSetPalette(RwImage* image, RwRGBA* palette);
RwInt32 RwImageGetWidth(const RwImage* image);
RwInt32 RwImageGetHeight(const RwImage* image);
RwInt32 RwImageGetDepth(const RwImage* image);
RwInt32 RwImageGetStride(const RwImage* image);
RwUInt8* RwImageGetPixels(const RwImage* image);
RwRGBA* RwImageGetPalette(const RwImage* image);

// The raster's pixels (a camera texture: what was last drawn into it) into a 32-bit image of
// at most the raster's size.
RwImage* RwImageSetFromRaster(RwImage* image, RwRaster* raster);
// The image (32-bit, at least the raster's size) into the raster's pixels.
RwRaster* RwRasterSetFromImage(RwRaster* raster, RwImage* image);

// Formats by extension ("tga"), case ignored. Registering an extension again replaces it.
RwBool RwImageRegisterImageFormat(const RwChar* imageFormatExtension, RwImageCallBackRead imageRead,
                                  RwImageCallBackWrite imageWrite);
// Picks the writer by the name's extension; 0 when none is registered or it fails.
RwImage* RwImageWrite(RwImage* image, const RwChar* imageName);
RwImage* RwImageRead(const RwChar* imageName);
RwBool RwImageSetGamma(RwReal gammaValue);
RwReal RwImageGetGamma();

namespace kit {
void images_stop(); // forgets the registered formats
}
