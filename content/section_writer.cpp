/*
 * Lays out binary section files and multi-member containers in memory. The entry builders only tag
 * and hold their content; write_section then places each one on a 32-byte boundary and records
 * where it went in the directory behind the header. Textures stay descriptions until that moment,
 * because the padding before their pixels depends on the file offset they land on. Section fields
 * are written high byte first, the chunk inside a texture entry low byte first. write_container
 * packs finished byte blocks, such as these sections, at block-aligned offsets.
 */
#include "content/section_writer.h"

#include "platform/os/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace content {

namespace {

// Works for any non-zero unit, not just powers of two: 33 with unit 32 gives 64, while 64 stays
// 64. The sum is 32-bit, so n must stay clear of the top of that range.
u32 round_up(u32 n, u32 unit) { return (n + unit - 1) / unit * unit; }

void put_be32(bytes& out, u32 v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<u8>(v >> s));
}
void put_le32(bytes& out, u32 v) {
    for (int s = 0; s <= 24; s += 8) out.push_back(static_cast<u8>(v >> s));
}
void put_le16(bytes& out, u16 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
// Fills exactly size bytes and keeps the last one zero, so a long name is cut: "abcd" in a field
// of 4 becomes a, b, c, 0.
void put_name(bytes& out, const std::string& name, u32 size) {
    for (u32 i = 0; i < size; ++i) out.push_back(i + 1 < size && i < name.size() ? name[i] : 0);
}

// The texture entry as it lies at file offset `at` (the pixels meet the 32-byte rule there).
bytes texture_bytes(const texture_desc& t, u32 at) {
    // The length prefix is a single byte, hence the cap at 255.
    const u32 name_len = static_cast<u32>(std::min<std::size_t>(t.name.size(), 255));
    bytes out(1 + name_len);
    out[0] = static_cast<u8>(name_len);
    std::memcpy(out.data() + 1, t.name.data(), name_len);
    put_be32(out, t.original_width);
    put_be32(out, t.original_height);

    const bytes texels = t.rgba.empty() ? encode_rgb5a3(t.width, t.height, t.r, t.g, t.b, t.a)
                                        : encode_rgb5a3_image(t.width, t.height, t.rgba);
    // Pixels start after the chunk header, the two fixed blocks and the size word.
    const u32 size_word_end = at + static_cast<u32>(out.size()) + RW_CHUNK_HEADER_SIZE +
                              SEC_TEXTURE_HEAD_SIZE + SEC_TEXTURE_RASTER_SIZE + 4;
    // Measured from the start of the file, not of the entry, so these bytes are right only at
    // offset `at`. With 32-byte alignment, a size word ending at 100 gives 28 bytes of padding and
    // pixels at 128.
    const u32 pad = round_up(size_word_end, SEC_TEXTURE_PIXEL_ALIGN) - size_word_end;
    const u32 pixel_size = pad + static_cast<u32>(texels.size());

    put_le32(out, rwID_STRUCT);
    // Counts what follows the three-word chunk header: both fixed blocks, the size word, the
    // padding and the texels. A field added below must be added here and to size_word_end too.
    put_le32(out, SEC_TEXTURE_HEAD_SIZE + SEC_TEXTURE_RASTER_SIZE + 4 + pixel_size);
    put_le32(out, RW_LIBRARY_VERSION);
    put_le32(out, SEC_TEXTURE_PLATFORM);
    put_le32(out, SEC_FILTER_LINEAR | 1u << 8 | 1u << 12); // linear, wrap in u and v
    put_name(out, t.name, SEC_TEXTURE_NAME_SIZE);
    put_name(out, "", SEC_TEXTURE_NAME_SIZE);
    put_le32(out, SEC_RASTER_FORMAT_1555);
    put_le32(out, 0);
    put_le16(out, static_cast<u16>(t.width));
    put_le16(out, static_cast<u16>(t.height));
    out.push_back(16);                      // depth
    out.push_back(1);                       // mip levels
    out.push_back(SEC_RASTER_TYPE_TEXTURE); // raster type
    out.push_back(0);                       // no display list
    put_le32(out, pixel_size);
    out.insert(out.end(), pad, 0);
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

bytes section_header(u32 section_id, u32 count) {
    bytes out;
    put_be32(out, SEC_MAGIC);
    put_be32(out, 0);
    put_be32(out, 0); // layout word
    put_be32(out, section_id);
    put_be32(out, count);
    put_be32(out, 0);
    return out;
}

} // namespace

section_entry raw_entry(bytes data) {
    section_entry e;
    e.type_word = SEC_TYPE_RAW_DATA;
    e.data = std::move(data);
    return e;
}

section_entry empty_model_entry() {
    section_entry e;
    e.type_word = SEC_TYPE_STREAM_MODEL;
    put_be32(e.data, 0);
    put_be32(e.data, 0xFFFFFFFF);
    return e;
}

section_entry anim_texture_entry(u32 frames, u32 first_frame, bool alpha) {
    section_entry e;
    e.type_word = SEC_TYPE_ANIM_TEXTURE;
    put_be32(e.data, frames);
    put_be32(e.data, first_frame);
    put_be32(e.data, alpha ? 1 : 0);
    return e;
}

// The data member stays empty here; is_texture makes write_section encode the description instead.
section_entry texture_entry(const texture_desc& texture, u32 type) {
    section_entry e;
    e.type_word = type | (texture.alpha_map_follows ? SEC_TYPE_ALPHA_FLAG : 0);
    e.is_texture = true;
    e.texture = texture;
    return e;
}

// Directory rows are reserved as zeros first and filled in as each entry's offset becomes known.
// The header takes 24 bytes, so with 12-byte rows two entries end the directory at 48 and the
// first entry starts at 64.
bytes write_section(u32 section_id, const std::vector<section_entry>& entries) {
    const u32 n = static_cast<u32>(entries.size());
    bytes out = section_header(section_id, n);
    const u32 dir_at = static_cast<u32>(out.size());
    out.resize(dir_at + n * SEC_DIRECTORY_ROW_SIZE, 0);
    for (u32 i = 0; i < n; ++i) {
        out.resize(round_up(static_cast<u32>(out.size()), 32), 0);
        const u32 at = static_cast<u32>(out.size());
        const bytes data = entries[i].is_texture ? texture_bytes(entries[i].texture, at)
                                                 : entries[i].data;
        out.insert(out.end(), data.begin(), data.end());
        // Made only after the insert, which may reallocate out and would leave an earlier pointer
        // dangling.
        os::ByteWriter w(out.data() + dir_at + i * SEC_DIRECTORY_ROW_SIZE, SEC_DIRECTORY_ROW_SIZE);
        w.be32(entries[i].type_word);
        w.be32(at);
        w.be32(0);
    }
    return out;
}

bytes write_anim_section(u32 section_id, const std::vector<bytes>& records) {
    std::vector<section_entry> entries;
    for (const bytes& r : records) {
        section_entry e;
        e.type_word = SEC_TYPE_ANIMATION;
        e.data = r;
        entries.push_back(std::move(e));
    }
    return write_section(section_id, entries);
}

// Paints a checkerboard of 2 x 2 texel squares, every other one at half brightness. Whole 4 x 4
// tiles are written, so a 5 x 5 picture takes four tiles, 128 bytes.
bytes encode_rgb5a3(u32 w, u32 h, u8 r, u8 g, u8 b, u8 a) {
    auto texel = [&](u32 x, u32 y) -> u16 {
        const bool dark = ((x / 2) + (y / 2)) % 2 == 1;
        const u8 rr = dark ? r / 2 : r, gg = dark ? g / 2 : g, bb = dark ? b / 2 : b;
        // Full alpha sets the top bit and keeps 5 bits per colour; otherwise 3 bits of alpha leave
        // that bit clear, with 4 bits per colour. Colour 255, 128, 0 gives 0xFE00 at alpha 255 and
        // 0x4F80 at alpha 128.
        if (a == 255) return static_cast<u16>(0x8000 | (rr >> 3) << 10 | (gg >> 3) << 5 | (bb >> 3));
        return static_cast<u16>((a >> 5) << 12 | (rr >> 4) << 8 | (gg >> 4) << 4 | (bb >> 4));
    };
    bytes out;
    for (u32 ty = 0; ty < h; ty += 4)
        for (u32 tx = 0; tx < w; tx += 4)
            for (u32 y = ty; y < ty + 4; ++y)
                for (u32 x = tx; x < tx + 4; ++x) {
                    const u16 v = texel(x, y);
                    out.push_back(static_cast<u8>(v >> 8));
                    out.push_back(static_cast<u8>(v));
                }
    return out;
}

// Tiles are 4 x 4: the padding of a picture whose sides are not multiples of 4 repeats its edge.
bytes encode_rgb5a3_image(u32 w, u32 h, const std::vector<u8>& rgba) {
    bytes out;
    // Zero sides would wrap h - 1 and w - 1 below, and a short buffer would be read past its end;
    // both return no texels.
    if (w == 0 || h == 0 || rgba.size() < size_t(w) * h * 4) return out;
    for (u32 ty = 0; ty < h; ty += 4)
        for (u32 tx = 0; tx < w; tx += 4)
            for (u32 y = ty; y < ty + 4; ++y)
                for (u32 x = tx; x < tx + 4; ++x) {
                    const u8* p = &rgba[(size_t(std::min(y, h - 1)) * w + std::min(x, w - 1)) * 4];
                    const u16 v = p[3] == 255
                                      ? u16(0x8000 | (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3))
                                      : u16((p[3] >> 5) << 12 | (p[0] >> 4) << 8 | (p[1] >> 4) << 4 |
                                            (p[2] >> 4));
                    out.push_back(static_cast<u8>(v >> 8));
                    out.push_back(static_cast<u8>(v));
                }
    return out;
}

// Offsets come back in member order, and the space before the first member is zeros. With
// 2048-byte blocks, first_offset 100 and one 3000-byte member, the member sits at 2048, ends at
// 5048 and the file is padded to 6144. An empty member shares its offset with the next one.
container_layout write_container(const std::vector<const bytes*>& members, u32 first_offset) {
    container_layout c;
    u32 at = first_offset;
    for (const bytes* m : members) {
        at = round_up(at, SSF_BLOCK_SIZE);
        c.offsets.push_back(at);
        if (c.file.size() < at) c.file.resize(at, 0);
        c.file.insert(c.file.end(), m->begin(), m->end());
        at += static_cast<u32>(m->size());
    }
    c.file.resize(round_up(std::max<u32>(at, first_offset), SSF_BLOCK_SIZE), 0);
    return c;
}

} // namespace content
