/*
 * Creates, locks, views and frees rasters, and keeps a GX texture object in step with each texture
 * raster. Memory the kit allocated for pixels is recorded in ownPixels and given up through
 * release_pixels, which frees it or, for camera textures, parks it for a later raster of the same
 * size. Creation and each unlock after writing take a new number from g_serial, and raster_tex_obj
 * rebuilds its object when the number it was built from no longer matches. Shutdown frees just the
 * parked blocks, so camera textures have to be destroyed before it.
 */
#include "platform/kit3d/RwRaster.h"

#include "platform/gx/GXFrame.h"
#include "platform/gx/GXTexCache.h"
#include "platform/gx/GXTexDecode.h"
#include "platform/gx/GXTexture.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/TexelCodec.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Camera-texture memory is kept for later camera textures once freed: a texture copy is known
// to the graphics layer by its address, which must not come back as another raster's texels.
struct KeptBlock {
    // The address RwMalloc returned, which is the one to free; pixels is the aligned address
    // inside the block.
    RwUInt8* base;
    RwUInt8* pixels;
    RwInt32 w, h;
};
std::vector<KeptBlock> g_kept;
RwUInt32 g_serial = 0;

RwInt32 depth_of(RwInt32 format) {
    // The palette bits are tested first because the pixel-format bits of a palettised raster do
    // not give the size of its texels.
    if (format & rwRASTERFORMATPAL4) return 4;
    if (format & rwRASTERFORMATPAL8) return 8;
    switch (format & rwRASTERFORMATPIXELFORMATMASK) {
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT4444:
    case rwRASTERFORMAT555:
        return 16;
    case rwRASTERFORMATLUM8:
        return 8;
    default:
        return 32;
    }
}

RwInt32 default_format(RwInt32 type, RwInt32 depth) {
    if (type == rwRASTERTYPECAMERATEXTURE) return rwRASTERFORMAT8888;
    switch (depth) {
    case 4: return rwRASTERFORMATPAL4 | rwRASTERFORMAT565;
    case 8: return rwRASTERFORMATPAL8 | rwRASTERFORMAT565;
    case 16: return rwRASTERFORMAT565;
    default: return rwRASTERFORMAT8888;
    }
}

bool has_alpha(RwInt32 format) {
    // Palette entries are RGB5A3, which can hold alpha, so palettised rasters count as having it
    // whatever their pixel-format bits say.
    if (format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) return true;
    const RwInt32 f = format & rwRASTERFORMATPIXELFORMATMASK;
    return f == rwRASTERFORMAT8888 || f == rwRASTERFORMAT1555 || f == rwRASTERFORMAT4444;
}

RwUInt8* align32(RwUInt8* p) {
    // Rounds up to a multiple of 32, the alignment GX needs for texture data: 0x1005 + 31 =
    // 0x1024, and clearing the low five bits gives 0x1020.
    return reinterpret_cast<RwUInt8*>((reinterpret_cast<std::uintptr_t>(p) + 31) & ~std::uintptr_t(31));
}

// Rounding up moves the pointer by at most 31 bytes, so 32 spare bytes always cover it. The caller
// must keep base, since the aligned pointer cannot be passed to RwFree.
RwUInt8* alloc_aligned(RwUInt32 size, RwUInt8** base) {
    *base = static_cast<RwUInt8*>(RwMalloc(size + 32));
    return *base ? align32(*base) : nullptr;
}

void release_pixels(RwRaster* r) {
    // Pixels supplied from outside leave ownPixels null and are not the kit's to free.
    if (!r->ownPixels) return;
    // Done while cpPixels still names the block, before the memory can be handed to anyone else.
    gx::tex_forget_copies(r->cpPixels, r->pixelBytes);
    if ((r->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERATEXTURE)
        g_kept.push_back({r->ownPixels, align32(r->ownPixels), r->width, r->height});
    else
        RwFree(r->ownPixels);
    r->ownPixels = nullptr;
}

} // namespace

namespace kit {

u32 raster_gx_format(RwInt32 format) {
    if (format & rwRASTERFORMATPAL4) return GX_TF_C4;
    if (format & rwRASTERFORMATPAL8) return GX_TF_C8;
    switch (format & rwRASTERFORMATPIXELFORMATMASK) {
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT555:
        return GX_TF_RGB565;
    // An RGB5A3 texel is either opaque with 5 bits a colour or has 3 bits of alpha with 4 bits a
    // colour, so one GX format serves both of these.
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT4444:
        return GX_TF_RGB5A3;
    case rwRASTERFORMATLUM8:
        return GX_TF_I8;
    default:
        return GX_TF_RGBA8;
    }
}

const GXTexObj* raster_tex_obj(RwRaster* r) {
    const RwInt32 type = r->cType & rwRASTERTYPEMASK;
    if ((type != rwRASTERTYPETEXTURE && type != rwRASTERTYPECAMERATEXTURE) || !r->cpPixels) return nullptr;
    const RwInt32 format = RwRasterGetFormat(r);
    // A new raster is zeroed, so its null image differs from cpPixels and the first call builds
    // the object.
    const u32 gxf = raster_gx_format(format);
    // The object is made again whenever the pixels moved or were written.
    if (r->texObj.image != r->cpPixels || r->texObj.user_data != reinterpret_cast<void*>(std::uintptr_t(r->texSerial))) {
        if (gx::is_ci_format(gxf)) {
            GXInitTlutObj(&r->tlutObj, r->palette, GX_TL_RGB5A3, u16(gxf == GX_TF_C4 ? 16 : 256));
            GXInitTexObjCI(&r->texObj, r->cpPixels, u16(r->width), u16(r->height), GXCITexFmt(gxf), GX_REPEAT,
                           GX_REPEAT, GX_FALSE, GX_TLUT0);
        } else {
            GXInitTexObj(&r->texObj, r->cpPixels, u16(r->width), u16(r->height), GXTexFmt(gxf), GX_REPEAT,
                         GX_REPEAT, GX_FALSE);
        }
        // Records the serial the object was built from. If it was built at 7 and a write unlock
        // moves texSerial to 8, the next call sees the difference and rebuilds.
        GXInitTexObjUserData(&r->texObj, reinterpret_cast<void*>(std::uintptr_t(r->texSerial)));
    }
    return &r->texObj;
}

void rasters_shutdown() {
    // A block leaves this list when a raster takes it over, so nothing freed here is still owned
    // by a raster.
    for (KeptBlock& k : g_kept) RwFree(k.base);
    g_kept.clear();
}

} // namespace kit

RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags) {
    const RwInt32 type = flags & rwRASTERTYPEMASK;
    if (type != rwRASTERTYPENORMAL && type != rwRASTERTYPEZBUFFER && type != rwRASTERTYPECAMERA &&
        type != rwRASTERTYPETEXTURE && type != rwRASTERTYPECAMERATEXTURE)
        return nullptr;
    const bool texels = type == rwRASTERTYPETEXTURE || type == rwRASTERTYPECAMERATEXTURE;
    const RwInt32 maxSide = texels ? RwInt32(1024) : RwInt32(4096);
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    RwInt32 format = flags & rwRASTERFORMATMASK;
    // The default applies just when neither a pixel format nor a palette bit was given; mipmap
    // bits alone still get one, and survive the OR.
    if ((format & (rwRASTERFORMATPIXELFORMATMASK | rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) == 0)
        format |= default_format(type, depth);
    // Camera textures use 8888 pixels even if the caller named another pixel format.
    if (type == rwRASTERTYPECAMERATEXTURE) format = (format & ~rwRASTERFORMATPIXELFORMATMASK) | rwRASTERFORMAT8888;

    auto* r = static_cast<RwRaster*>(RwMalloc(sizeof(RwRaster)));
    if (!r) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    // The zeroed pointers let the failure paths below tell what has been allocated so far.
    std::memset(r, 0, sizeof(*r));
    // Being its own parent marks a top-level raster, which RwRasterSubRaster relies on.
    r->parent = r;
    r->width = r->originalWidth = width;
    r->height = r->originalHeight = height;
    r->depth = depth_of(format);
    r->cType = RwUInt8(type);
    r->cFlags = RwUInt8(flags & rwRASTERDONTALLOCATE);
    // The format lies within 0xFF00, so it fits one byte; RwRasterGetFormat shifts it back.
    r->cFormat = RwUInt8(format >> 8);
    r->gcFlags = has_alpha(format) ? RwUInt32(rwGCRASTERALPHA) : 0u;
    r->texSerial = ++g_serial;
    if (texels) {
        const u32 gxf = kit::raster_gx_format(format);
        const gx::TileShape t = gx::tile_shape(gxf);
        // Rows are stored in whole tiles, so the width is rounded up to the tile width. With tiles
        // 4 wide, a width of 10 gives (10 + 3) / 4 * 4 = 12, and at 16 bits a texel the stride is
        // 24 bytes.
        const RwInt32 paddedW = (width + RwInt32(t.width) - 1) / RwInt32(t.width) * RwInt32(t.width);
        r->stride = paddedW * r->depth / 8;
        r->pixelBytes = u32(gx::tex_level_size(gxf, u32(width), u32(height))); // sides <= 1024
        if (!(flags & rwRASTERDONTALLOCATE)) {
            if (type == rwRASTERTYPECAMERATEXTURE) {
                // Both sides must match exactly. The block is taken off the list so that it has
                // one owner; if none fits, cpPixels stays null and the allocation below runs.
                for (size_t i = 0; i < g_kept.size(); ++i)
                    if (g_kept[i].w == width && g_kept[i].h == height) {
                        r->ownPixels = g_kept[i].base;
                        r->cpPixels = g_kept[i].pixels;
                        g_kept.erase(g_kept.begin() + long(i));
                        break;
                    }
            }
            if (!r->cpPixels) r->cpPixels = alloc_aligned(r->pixelBytes, &r->ownPixels);
            if (!r->cpPixels) {
                RwFree(r);
                _rwErrorSet(E_RW_NOMEM);
                return nullptr;
            }
            std::memset(r->cpPixels, 0, r->pixelBytes);
            gx::tex_forget_copies(r->cpPixels, r->pixelBytes); // reused memory: fresh texels
        }
        // The palette is allocated even with rwRASTERDONTALLOCATE, which concerns the pixels
        // alone. The sizes are 16 * 4 = 64 and 256 * 4 = 1024 bytes.
        if (format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) {
            // Room for a 4-byte-entry palette too, whatever the loaders copy in.
            const RwUInt32 bytes = (format & rwRASTERFORMATPAL4) ? 64 : 1024;
            r->palette = alloc_aligned(bytes, &r->ownPalette);
            if (!r->palette) {
                // Destroying the half-built raster also gives back its pixels, so nothing leaks.
                RwRasterDestroy(r);
                _rwErrorSet(E_RW_NOMEM);
                return nullptr;
            }
            std::memset(r->palette, 0, bytes);
        }
    }
    return r;
}

RwBool RwRasterDestroy(RwRaster* raster) {
    if (!raster) return FALSE;
    release_pixels(raster);
    RwFree(raster->ownPalette);
    RwFree(raster);
    return TRUE;
}

RwRaster* RwRasterGetParent(RwRaster* raster) { return raster ? raster->parent : nullptr; }

RwRaster* RwRasterSubRaster(RwRaster* subRaster, RwRaster* raster, const RwRect* rect) {
    if (!subRaster || !raster || !rect) return nullptr;
    const RwInt32 type = RwRasterGetType(raster);
    if ((type != rwRASTERTYPECAMERA && type != rwRASTERTYPEZBUFFER) || RwRasterGetType(subRaster) != type) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    // A top-level raster is measured by its nominal size and from offset 0, even if an earlier
    // call with subRaster == raster shrank it. A view inside another view adds offsets: (10, 20)
    // within a view at (320, 0) lands at (330, 20).
    const bool top = raster->parent == raster;
    const RwInt32 baseX = top ? 0 : raster->nOffsetX, baseY = top ? 0 : raster->nOffsetY;
    const RwInt32 spanW = top ? raster->originalWidth : raster->width;
    const RwInt32 spanH = top ? raster->originalHeight : raster->height;
    // Comparing x with spanW - w, rather than x + w with spanW, avoids integer overflow for huge
    // values.
    if (rect->w < 1 || rect->h < 1 || rect->x < 0 || rect->y < 0 || rect->x > spanW - rect->w ||
        rect->y > spanH - rect->h) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    // The base and span were read above, so these writes are correct when subRaster is raster
    // itself. The nominal size is left unchanged.
    subRaster->parent = raster->parent;
    subRaster->nOffsetX = RwInt16(baseX + rect->x);
    subRaster->nOffsetY = RwInt16(baseY + rect->y);
    subRaster->width = rect->w;
    subRaster->height = rect->h;
    return subRaster;
}
RwInt32 RwRasterGetFormat(const RwRaster* raster) { return RwInt32(raster->cFormat) << 8; }
RwInt32 RwRasterGetType(const RwRaster* raster) { return raster->cType & rwRASTERTYPEMASK; }

RwUInt8* RwRasterLock(RwRaster* raster, RwUInt8 level, RwInt32 lockMode) {
    // Locks do not nest: a raster that is already locked gives null until it is unlocked.
    if (!raster || level != 0 || !raster->cpPixels || raster->lockMode) return nullptr;
    // What the graphics processor copied into the pixels is fetched back, so that a lock sees
    // it and a partial write keeps the rest of it.
    const RwInt32 mode = lockMode ? lockMode : rwRASTERLOCKWRITE;
    if ((mode & (rwRASTERLOCKREAD | rwRASTERLOCKWRITE)) && !(mode & rwRASTERLOCKNOFETCH)) {
        std::vector<u8> rgba;
        int w = 0, h = 0;
        // A copy whose size differs from the raster's is ignored and the stored pixels stand. A
        // matching one is encoded from RGBA back into the raster's own texel layout.
        if (gx_read_copy_rgba(raster->cpPixels, &rgba, &w, &h) && w == raster->width && h == raster->height)
            kit::encode_texels(kit::raster_gx_format(RwRasterGetFormat(raster)), rgba.data(), u32(w) * 4, u32(w),
                               u32(h), raster->cpPixels, raster->pixelBytes);
    }
    // The mode is nonzero here, since 0 was turned into a write lock, so lockMode also serves as
    // the locked mark.
    raster->lockMode = mode;
    return raster->cpPixels;
}

RwRaster* RwRasterUnlock(RwRaster* raster) {
    if (!raster) return nullptr;
    // After a write, the new serial forces the texture object to be rebuilt, and the graphics copy
    // is dropped so that it cannot stand in for the new texels. A read lock leaves both as they
    // were.
    if (raster->lockMode & rwRASTERLOCKWRITE) {
        raster->texSerial = ++g_serial;
        gx::tex_forget_copies(raster->cpPixels, raster->pixelBytes);
    }
    raster->lockMode = 0;
    return raster;
}

RwUInt8* RwRasterLockPalette(RwRaster* raster, RwInt32 lockMode) {
    if (!raster || !raster->palette) return nullptr;
    // Remembers just the write bit for the unlock. Unlike RwRasterLock, a mode of 0 does not count
    // as writing here, and the palette may be locked while the pixels are.
    raster->privateFlags = RwUInt8(lockMode & rwRASTERLOCKWRITE);
    return raster->palette;
}

RwRaster* RwRasterUnlockPalette(RwRaster* raster) {
    if (!raster) return nullptr;
    // The new serial makes raster_tex_obj set up the palette object again. Copies of the pixels
    // are kept, since the pixels did not change.
    if (raster->privateFlags & rwRASTERLOCKWRITE) raster->texSerial = ++g_serial;
    raster->privateFlags = 0;
    return raster;
}

RwRaster* _rwRasterFreePixels(RwRaster* raster) {
    if (!raster) return nullptr;
    // Must come before cpPixels is cleared, because it uses that address to drop copies.
    // Afterwards ownPixels is null, so a later destroy skips whatever pixels a loader attaches.
    release_pixels(raster);
    raster->cpPixels = nullptr;
    return raster;
}
