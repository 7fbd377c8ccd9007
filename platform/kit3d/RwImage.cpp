/*
 * Keeps images as plain memory buffers and converts them to and from GX raster texels. An image
 * starts without pixels; they come either from RwImageAllocatePixels or from the caller through
 * RwImageSetPixels, and the allocated flag records which, so that only the kit's own block is
 * freed. Reading and writing files is handed to callbacks in one shared table, looked up by the
 * file name's extension.
 */
#include "platform/kit3d/RwImage.h"

#include "platform/gx/GXTexDecode.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/TexelCodec.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

struct Format {
    RwChar ext[8];
    RwImageCallBackRead read;
    RwImageCallBackWrite write;
};
std::vector<Format> g_formats;
RwReal g_gamma = 1.0f;

// Uses the text after the last dot, so shot.v2.TGA finds tga. The result points into g_formats and
// holds only until that table changes.
const Format* format_for(const RwChar* name) {
    if (!name) return nullptr;
    const RwChar* dot = std::strrchr(name, '.');
    if (!dot) return nullptr;
    for (const Format& f : g_formats)
        if (strcasecmp(f.ext, dot + 1) == 0) return &f;
    return nullptr;
}

} // namespace

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth) {
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || (depth != 4 && depth != 8 && depth != 32))
        return nullptr;
    auto* im = static_cast<RwImage*>(RwMalloc(sizeof(RwImage)));
    if (!im) return nullptr;
    std::memset(im, 0, sizeof(*im));
    im->width = width;
    im->height = height;
    im->depth = depth;
    // Rows are packed, and 4-bit rows round up to a whole byte: width 5 gives a stride of 3.
    im->stride = depth == 32 ? width * 4 : depth == 8 ? width : (width + 1) / 2;
    return im;
}

RwBool RwImageDestroy(RwImage* image) {
    if (!image) return FALSE;
    RwImageFreePixels(image);
    RwFree(image);
    return TRUE;
}

// Pixels and palette share one zeroed block, palette last, so a single free releases both; a 4-bit
// image gets 16 entries, an 8-bit one 256. The size follows the current stride, so a custom stride
// must be set first.
RwImage* RwImageAllocatePixels(RwImage* image) {
    RwImageFreePixels(image);
    const size_t bytes = size_t(image->stride) * size_t(image->height);
    const size_t pal = image->depth == 32 ? 0 : sizeof(RwRGBA) * (size_t(1) << image->depth);
    auto* p = static_cast<RwUInt8*>(RwMalloc(bytes + pal));
    if (!p) return nullptr;
    std::memset(p, 0, bytes + pal);
    image->cpPixels = p;
    image->palette = pal ? reinterpret_cast<RwRGBA*>(p + bytes) : nullptr;
    image->flags |= rwIMAGEALLOCATED;
    return image;
}

// Pixels supplied by the caller stay attached. For the kit's own, the palette pointer is cleared
// too, since allocation placed the palette in the same block.
RwImage* RwImageFreePixels(RwImage* image) {
    if (image->flags & rwIMAGEALLOCATED) RwFree(image->cpPixels);
    if (image->flags & rwIMAGEALLOCATED) {
        image->cpPixels = nullptr;
        image->palette = nullptr;
    }
    image->flags &= ~rwIMAGEALLOCATED;
    return image;
}

RwImage* RwImageSetStride(RwImage* image, RwInt32 stride) {
    image->stride = stride;
    return image;
}

// Freeing the kit's own pixels also clears the palette, so call RwImageSetPalette after this.
RwImage* RwImageSetPixels(RwImage* image, RwUInt8* pixels) {
    RwImageFreePixels(image);
    image->cpPixels = pixels;
    return image;
}

RwImage* RwImageSetPalette(RwImage* image, RwRGBA* palette) {
    image->palette = palette;
    return image;
}

RwInt32 RwImageGetWidth(const RwImage* image) { return image->width; }
RwInt32 RwImageGetHeight(const RwImage* image) { return image->height; }
RwInt32 RwImageGetDepth(const RwImage* image) { return image->depth; }
RwInt32 RwImageGetStride(const RwImage* image) { return image->stride; }
RwUInt8* RwImageGetPixels(const RwImage* image) { return image->cpPixels; }
RwRGBA* RwImageGetPalette(const RwImage* image) { return image->palette; }

RwImage* RwImageSetFromRaster(RwImage* image, RwRaster* raster) {
    if (!image || !raster || !image->cpPixels || image->depth != 32 || !raster->cpPixels) return nullptr;
    const u32 fmt = kit::raster_gx_format(RwRasterGetFormat(raster));
    const u32 w = u32(raster->width), h = u32(raster->height);
    std::vector<u8> rgba(size_t(w) * h * 4);
    const bool ci = gx::is_ci_format(fmt);
    if (!gx::decode_texture(fmt, raster->cpPixels, raster->pixelBytes, w, h, ci ? raster->palette : nullptr,
                            GX_TL_RGB5A3, ci ? (fmt == GX_TF_C4 ? 16 : 256) : 0, rgba.data()))
        return nullptr;
    // Copies the area both share, row by row because the image has its own stride. A 64 x 64 image
    // and a 32 x 32 raster give 32 rows of 128 bytes; the rest of the image keeps its contents.
    const u32 cw = u32(image->width) < w ? u32(image->width) : w;
    const u32 ch = u32(image->height) < h ? u32(image->height) : h;
    for (u32 y = 0; y < ch; ++y) std::memcpy(image->cpPixels + size_t(y) * u32(image->stride), &rgba[size_t(y) * w * 4], cw * 4);
    return image;
}

RwRaster* RwRasterSetFromImage(RwRaster* raster, RwImage* image) {
    if (!raster || !image || !image->cpPixels || !raster->cpPixels) return nullptr;
    if (image->width < raster->width || image->height < raster->height) return nullptr;
    const u32 fmt = kit::raster_gx_format(RwRasterGetFormat(raster));
    std::vector<u8> rgba;
    const u8* src = image->cpPixels;
    u32 stride = u32(image->stride);
    if (image->depth != 32) {
        // Indices: a palettised raster takes them as they are, others through the palette.
        if (!image->palette && !gx::is_ci_format(fmt)) return nullptr;
        rgba.resize(size_t(raster->width) * raster->height * 4);
        for (RwInt32 y = 0; y < raster->height; ++y)
            for (RwInt32 x = 0; x < raster->width; ++x) {
                const u8* row = image->cpPixels + size_t(y) * u32(image->stride);
                // The left pixel of a 4-bit pair is the high nibble: byte 0x3A holds index 3 at
                // even x and 10 at odd x.
                const u8 idx = image->depth == 8 ? row[x] : u8((x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4);
                u8* o = &rgba[(size_t(y) * raster->width + x) * 4];
                // The encoder is given four bytes per pixel, so an index travels in the first and
                // the others stay zero.
                if (gx::is_ci_format(fmt)) {
                    o[0] = idx;
                } else {
                    const RwRGBA c = image->palette[idx];
                    o[0] = c.red, o[1] = c.green, o[2] = c.blue, o[3] = c.alpha;
                }
            }
        src = rgba.data();
        stride = u32(raster->width) * 4;
    }
    if (!kit::encode_texels(fmt, src, stride, u32(raster->width), u32(raster->height), raster->cpPixels,
                            raster->pixelBytes))
        return nullptr;
    if (gx::is_ci_format(fmt) && image->palette && raster->palette) {
        const u32 n = fmt == GX_TF_C4 ? 16 : 256;
        for (u32 i = 0; i < n; ++i) {
            const RwRGBA c = image->palette[i];
            u16 v;
            // RGB5A3: alpha from 0xE0 up takes the opaque form with five bits per colour, so
            // opaque red becomes 0xFC00. Lower alpha keeps three bits and leaves four per colour,
            // so red at alpha 128 becomes 0x4F00.
            if (c.alpha >= 0xE0)
                v = u16(0x8000 | ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3));
            else
                v = u16(((c.alpha >> 5) << 12) | ((c.red >> 4) << 8) | ((c.green >> 4) << 4) | (c.blue >> 4));
            // Entries are stored high byte first, whatever the host's byte order.
            raster->palette[i * 2] = u8(v >> 8);
            raster->palette[i * 2 + 1] = u8(v);
        }
    }
    RwRasterLock(raster, 0, rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH);
    RwRasterUnlock(raster); // the texture is decoded again at its next use
    return raster;
}

RwBool RwImageRegisterImageFormat(const RwChar* ext, RwImageCallBackRead imageRead, RwImageCallBackWrite imageWrite) {
    // Seven characters fit beside the terminator. Pass the extension without its dot, as lookups
    // compare the text after it.
    if (!ext || !*ext || std::strlen(ext) >= sizeof(Format::ext)) return FALSE;
    for (Format& f : g_formats)
        if (strcasecmp(f.ext, ext) == 0) {
            // A null callback is accepted here and makes RwImageRead or RwImageWrite return 0 for
            // this extension.
            f.read = imageRead;
            f.write = imageWrite;
            return TRUE;
        }
    Format f{};
    std::strcpy(f.ext, ext);
    f.read = imageRead;
    f.write = imageWrite;
    g_formats.push_back(f);
    return TRUE;
}

RwImage* RwImageWrite(RwImage* image, const RwChar* imageName) {
    const Format* f = format_for(imageName);
    if (!image || !f || !f->write) return nullptr;
    return f->write(image, imageName);
}

RwImage* RwImageRead(const RwChar* imageName) {
    const Format* f = format_for(imageName);
    if (!f || !f->read) return nullptr;
    return f->read(imageName);
}

RwBool RwImageSetGamma(RwReal gammaValue) {
    // The negated test refuses NaN as well as zero and negative values.
    if (!(gammaValue > 0.0f)) return FALSE;
    g_gamma = gammaValue;
    return TRUE;
}

RwReal RwImageGetGamma() { return g_gamma; }

namespace kit {
// Reads and writes by name fail after this until formats are registered again; the gamma value is
// kept.
void images_stop() { g_formats.clear(); }
} // namespace kit
