/*
 * Turns TGA bytes into TgaImage records and back. tga_read parses the header, steps over the ID
 * field and any unused colour map, then passes the same byte reader to one of three decoders, so
 * its position must already be at that decoder's data. The host-file and kit-stream entry points
 * gather the whole file in memory and share tga_read and tga_write. A decoded TgaImage belongs to
 * the caller; ImageReadTGA copies it into a kit image and frees it itself.
 */
#include "render/tga.h"

#include "platform/kit3d/RwStream.h"

#include "platform/os/OSReport.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr u8 TYPE_COLOUR_MAPPED = 1;
constexpr u8 TYPE_TRUE_COLOUR = 2;
constexpr u8 TYPE_RUN_LENGTH = 10;

// Returns null so that a caller can report and fail in one return statement.
TgaImage* refuse(const char* name, const char* why) {
    OSReport("tga: %s: %s\n", name ? name : "(memory)", why);
    return nullptr;
}

// Exchanges rows from the outside in through a one-row buffer. With an odd height the middle row
// stays: 5 rows swap 0 with 4 and 1 with 3.
void swap_rows(TgaImage* image) {
    std::vector<u8> row(size_t(image->stride));
    for (s32 y = 0; y < image->height / 2; ++y) {
        u8* a = image->pixels.data() + size_t(y) * image->stride;
        u8* b = image->pixels.data() + size_t(image->height - 1 - y) * image->stride;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

// Reads field by field because the struct's padding does not match the packed file layout. The
// fields count only when this returns true, as ok() is asked once, at the end.
bool read_header(os::ByteReader* r, TgaHeader* h) {
    h->id_length = r->u8();
    h->colour_map_type = r->u8();
    h->image_type = r->u8();
    h->first_entry = r->le16();
    h->map_length = r->le16();
    h->entry_size = r->u8();
    h->x_origin = r->le16();
    h->y_origin = r->le16();
    h->width = r->le16();
    h->height = r->le16();
    h->pixel_depth = r->u8();
    h->descriptor = r->u8();
    return r->ok();
}

// Widened before multiplying: 65535 x 65535 does not fit in a signed 32-bit int.
size_t pixel_count(const TgaHeader* h) { return size_t(h->width) * h->height; }

} // namespace

TgaImage* tga_image_create(s32 width, s32 height, s32 depth) {
    if (width < 0 || height < 0 || (depth != 8 && depth != 32)) return nullptr;
    // The braces zero the palette too, so entries that a short colour map does not fill stay
    // transparent black.
    TgaImage* image = new TgaImage{};
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->stride = width * (depth / 8);
    image->pixels.assign(size_t(image->stride) * height, 0);
    return image;
}

void tga_image_destroy(TgaImage* image) { delete image; }

TgaImage* tgaImageReadUncompressed8(const TgaHeader* h, os::ByteReader* r, const char* name) {
    if (h->entry_size != 24 && h->entry_size != 32) return nullptr;
    // The palette has room for 256 entries, so this limit keeps the loop below inside it.
    if (h->map_length > 256) return refuse(name, "colour map longer than 256 entries");
    const u32 entry = h->entry_size / 8u;
    // Checks map and pixels together before allocating: 256 entries of 3 bytes with a 64 x 64
    // image need 768 + 4096 = 4864 bytes.
    if (r->remaining() < size_t(h->map_length) * entry + pixel_count(h))
        return refuse(name, "file ends inside the image");
    TgaImage* image = tga_image_create(h->width, h->height, 8);
    for (u32 i = 0; i < h->map_length; ++i) {
        // Entries are stored blue first; the declarators are evaluated left to right, so the reads
        // follow the file's order.
        const u8 b = r->u8(), g = r->u8(), red = r->u8();
        const u8 a = entry == 4 ? r->u8() : 255;
        u8* p = &image->palette[i * 4];
        p[0] = red;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    r->bytes(image->pixels.data(), image->pixels.size());
    // Without the flag the file's first row is the bottom one, so the rows are turned over.
    if (!(h->descriptor & TGA_TOP_FIRST)) swap_rows(image);
    return image;
}

TgaImage* tgaImageReadUncompressed24bitRGB(const TgaHeader* h, os::ByteReader* r, const char* name) {
    if (h->pixel_depth != 24 && h->pixel_depth != 32) return nullptr;
    const u32 bytes = h->pixel_depth / 8u;
    // Dividing the bytes left, rather than multiplying the pixel count, cannot overflow a 32-bit
    // size_t.
    if (r->remaining() / bytes < pixel_count(h)) return refuse(name, "file ends inside the image");
    TgaImage* image = tga_image_create(h->width, h->height, 32);
    u8* p = image->pixels.data();
    for (size_t i = 0, n = pixel_count(h); i < n; ++i, p += 4) {
        p[2] = r->u8();
        p[1] = r->u8();
        p[0] = r->u8();
        p[3] = bytes == 4 ? r->u8() : 255;
    }
    if (!(h->descriptor & TGA_TOP_FIRST)) swap_rows(image);
    return image;
}

TgaImage* tgaImageReadRunLength24bitRGB(const TgaHeader* h, os::ByteReader* r, const char* name) {
    // Packets carry 3-byte pixels only.
    if (h->pixel_depth != 24) return nullptr;
    // For 256 x 256 pixels n / 128 is 512, so fewer than 2048 remaining bytes are refused before
    // allocating. A file that ends later is caught by the ok() check in the loop.
    const size_t n = pixel_count(h);
    // A packet of at most 4 bytes gives at most 128 pixels: a far smaller file is damaged.
    if (n / 128 > r->remaining() / 4) return refuse(name, "file ends inside the image");
    TgaImage* image = tga_image_create(h->width, h->height, 32);
    u8* p = image->pixels.data();
    for (size_t done = 0; done < n;) {
        const u8 packet = r->u8();
        // The top bit marks a run and the low seven bits hold the count less one: 0x83 repeats one
        // colour 4 times, 0x03 precedes 4 separate colours.
        const bool run = packet >= 128;
        size_t count = size_t(packet & 0x7F) + 1;
        if (count > n - done) count = n - done; // cut at the image's end
        u8 bgr[3] = {};
        if (run) r->bytes(bgr, 3);
        for (size_t i = 0; i < count; ++i, p += 4) {
            if (!run) r->bytes(bgr, 3);
            p[0] = bgr[2];
            p[1] = bgr[1];
            p[2] = bgr[0];
            p[3] = 255;
        }
        // Stops at the first packet that ran short; the partly filled image must be freed before
        // refusing.
        if (!r->ok()) {
            tga_image_destroy(image);
            return refuse(name, "file ends inside the image");
        }
        done += count;
    }
    // Run-length files keep the file's row order.
    return image;
}

TgaImage* tga_read(const u8* data, size_t size, const char* name) {
    os::ByteReader r(data, size);
    TgaHeader h;
    if (!read_header(&r, &h)) return refuse(name, "file ends inside the header");
    if (h.width == 0 || h.height == 0) return refuse(name, "image of width or height 0");
    if (!r.skip(h.id_length)) return refuse(name, "file ends inside the image ID");
    // A colour-mapped file keeps its map for its own decoder. Entry sizes round up to whole bytes:
    // 15 bits take (15 + 7) / 8 = 2.
    if (h.image_type != TYPE_COLOUR_MAPPED && h.colour_map_type == 1) {
        // A colour map in a true-colour file is not used, but its bytes come before the pixels.
        if (!r.skip(size_t(h.map_length) * ((h.entry_size + 7u) / 8u)))
            return refuse(name, "file ends inside the colour map");
    }
    switch (h.image_type) {
    case TYPE_COLOUR_MAPPED: return tgaImageReadUncompressed8(&h, &r, name);
    case TYPE_TRUE_COLOUR: return tgaImageReadUncompressed24bitRGB(&h, &r, name);
    case TYPE_RUN_LENGTH: return tgaImageReadRunLength24bitRGB(&h, &r, name);
    default: return nullptr;
    }
}

bool tga_write(const TgaImage* image, std::vector<u8>* out) {
    if (!image || image->depth != 32) {
        OSReport("tga: only 32-bit images are written\n");
        return false;
    }
    const u16 w = u16(image->width), h = u16(image->height);
    // Sizes go low byte first: a width of 640 (0x0280) is stored as 0x80, 0x02.
    const u8 header[TGA_HEADER_SIZE] = {0, 0, TYPE_TRUE_COLOUR, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        u8(w), u8(w >> 8), u8(h), u8(h >> 8), 24, 0};
    out->assign(header, header + TGA_HEADER_SIZE);
    std::vector<u8> row(size_t(image->width) * 3);
    // Rows go out bottom first to match the descriptor of 0, so reading the file back restores
    // their order. Alpha is dropped and reads back as 255.
    for (s32 y = image->height - 1; y >= 0; --y) {
        const u8* p = image->pixels.data() + size_t(y) * image->stride;
        for (s32 x = 0; x < image->width; ++x, p += 4) {
            row[size_t(x) * 3] = p[2];
            row[size_t(x) * 3 + 1] = p[1];
            row[size_t(x) * 3 + 2] = p[0];
        }
        out->insert(out->end(), row.begin(), row.end());
    }
    return true;
}

TgaImage* tga_read_file(const char* filename) {
    std::FILE* f = std::fopen(filename, "rb");
    if (!f) return nullptr;
    std::vector<u8> data;
    u8 chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data.insert(data.end(), chunk, chunk + got);
    // fread gives 0 both at the end and on an error, so the error flag must be read before the
    // stream is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return refuse(filename, "cannot be read");
    return tga_read(data.data(), data.size(), filename);
}

TgaImage* tga_write_file(TgaImage* image, const char* filename) {
    std::vector<u8> bytes;
    // Encoding comes before opening, so a refused image does not truncate an existing file.
    if (!tga_write(image, &bytes)) return nullptr;
    std::FILE* f = std::fopen(filename, "wb");
    if (!f) return nullptr;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered bytes and can fail itself; testing it first also closes the file
    // after a short write.
    if (std::fclose(f) != 0 || !written) {
        OSReport("tga: %s: write failed\n", filename);
        return nullptr;
    }
    return image;
}

RwImage* ImageReadTGA(const RwChar* filename) {
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, filename);
    if (!stream) return nullptr;
    std::vector<u8> data;
    u8 chunk[65536];
    for (RwUInt32 got; (got = RwStreamRead(stream, chunk, sizeof chunk)) > 0;)
        data.insert(data.end(), chunk, chunk + got);
    RwStreamClose(stream, nullptr);
    TgaImage* tga = tga_read(data.data(), data.size(), filename);
    if (!tga) return nullptr;
    RwImage* image = RwImageCreate(tga->width, tga->height, tga->depth);
    if (!image || !RwImageAllocatePixels(image)) {
        if (image) RwImageDestroy(image);
        tga_image_destroy(tga);
        return nullptr;
    }
    const size_t row = size_t(tga->width) * (tga->depth == 32 ? 4 : 1);
    // Copied row by row because the two strides may differ.
    for (s32 y = 0; y < tga->height; ++y)
        std::memcpy(image->cpPixels + size_t(y) * image->stride,
                    tga->pixels.data() + size_t(y) * tga->stride, row);
    if (tga->depth == 8) std::memcpy(image->palette, tga->palette, sizeof tga->palette);
    tga_image_destroy(tga);
    return image;
}

RwImage* ImageWriteTGA(RwImage* image, const RwChar* filename) {
    if (!image || image->depth != 32 || !image->cpPixels) return nullptr;
    TgaImage* tga = tga_image_create(image->width, image->height, 32);
    if (!tga) return nullptr;
    for (s32 y = 0; y < image->height; ++y)
        std::memcpy(tga->pixels.data() + size_t(y) * tga->stride,
                    image->cpPixels + size_t(y) * image->stride, size_t(image->width) * 4);
    std::vector<u8> bytes;
    const bool made = tga_write(tga, &bytes);
    // The encoded bytes are separate, so the temporary image can go before the stream opens.
    tga_image_destroy(tga);
    if (!made) return nullptr;
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, filename);
    if (!stream) return nullptr;
    const bool written = RwStreamWrite(stream, bytes.data(), RwUInt32(bytes.size())) != nullptr;
    // Closing is tested first so that the stream is closed even when the write failed.
    if (!RwStreamClose(stream, nullptr) || !written) {
        OSReport("tga: %s: write failed\n", filename);
        return nullptr;
    }
    return image;
}
