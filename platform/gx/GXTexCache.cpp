/*
 * Binds GL textures for texture objects, taking the pixels either from a kept frame-buffer copy or
 * from texels decoded out of memory. tex_bind is the centre: it looks in g_copies by address
 * first, then in g_entries by address, format, size and mipmap flag, and decodes only when the
 * texel bytes or the palette differ from what is held. The functions that report changes do no
 * decoding; they set stale or recheck flags that the next bind settles by hashing the memory.
 * tex_end_frame advances the frame counter that last_used is measured against and drops old
 * decodes. All state is in unlocked globals, and the calls need a current GL context.
 */
#include "platform/gx/GXTexCache.h"

#include "platform/gx/GXState.h"
#include "platform/gx/GXTexDecode.h"
#include "platform/host/HostGL.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace gx {
namespace {

// The palette and the filters are not part of the key: one entry serves an image under several
// palettes, told apart by tlut_key, and sampling is compared at each bind.
struct Key {
    const void* image;
    u32 fmt, w, h, mip;
    bool operator==(const Key& o) const {
        return image == o.image && fmt == o.fmt && w == o.w && h == o.h && mip == o.mip;
    }
};

// The shifts keep equal values in different fields from cancelling, as a 64 x 64 size would in a
// plain xor. A collision costs only time, since operator== compares every field.
struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = std::hash<const void*>()(k.image);
        h ^= (size_t(k.fmt) << 1) ^ (size_t(k.w) << 8) ^ (size_t(k.h) << 20) ^ (size_t(k.mip) << 31);
        return h * 0x9E3779B97F4A7C15ull;
    }
};

// Serves both maps. An entry owns tex and the names in other_palettes, but has no destructor that
// frees them, so they must be deleted through GL before the entry is erased.
struct Entry {
    GLuint tex = 0;
    bool stale = true;
    bool is_copy = false;
    u32 w = 0, h = 0;
    u32 levels = 1;
    // Stays 0 for formats without a palette. It describes the decode now in tex, so the two must
    // change together.
    u64 tlut_key = 0;
    // Decodes of the same colour-index image under other palettes, kept for the next swap back.
    std::vector<std::pair<u64, GLuint>> other_palettes;
    u32 last_used = 0;
    // Sampling last set on the GL texture
    GLint wrap_s = -1, wrap_t = -1, min_f = -1, mag_f = -1;
    // As with the -1 values above, -1000 marks a setting as not sent yet, which makes the next
    // apply_sampling send it.
    f32 min_lod = -1000, max_lod = -1000, bias = -1000;
    // Copies: the destination memory's bytes and their hash when the copy was made, and whether
    // a GXInitTexObj or GXInvalidateTexAll since asks to look at them again.
    u32 mem_bytes = 0;
    u64 mem_hash = 0;
    bool recheck = false;
    // Decoded textures: the hash of the texel bytes they were decoded from, so that a texture
    // re-initialised over unchanged memory (every frame, by some callers) is not decoded again.
    u64 image_hash = 0;
};

std::unordered_map<Key, Entry, KeyHash> g_entries;
// tex_bind adds one for each entry it inserts and erase_entry takes one away. If the two fall out
// of step, stale_decodes_at misses entries or searches for nothing.
std::unordered_map<const void*, u32> g_entries_at; // decoded entries per image address
std::unordered_map<const void*, Entry> g_copies;
u32 g_frame = 0;
u64 g_decodes = 0;
GLuint g_black = 0;
// Scratch pixels for decode_into, kept between calls to reuse the allocation, so only one decode
// can run at a time.
std::vector<u8> g_rgba;

void release_palettes(Entry& e) {
    for (auto& [key, tex] : e.other_palettes)
        glDeleteTextures(1, &tex);
    e.other_palettes.clear();
}

// Makes the decode under `tlut_key` current when one is kept; the one it replaces is kept.
bool swap_palette(Entry& e, u64 tlut_key) {
    constexpr size_t kKept = 7;
    for (auto it = e.other_palettes.begin(); it != e.other_palettes.end(); ++it)
        if (it->first == tlut_key) {
            // Exchanging in place keeps the list the same length: the former current decode takes
            // the slot of the one found.
            std::swap(it->first, e.tlut_key);
            std::swap(it->second, e.tex);
            // The recorded sampling belonged to the other GL texture, so it is forgotten and sent
            // afresh.
            e.wrap_s = e.wrap_t = e.min_f = e.mag_f = -1;
            e.min_lod = e.max_lod = e.bias = -1000;
            return true;
        }
    if (e.tex) {
        // Seven kept plus the current one makes eight palettes per image; a ninth deletes the one
        // put aside longest ago.
        if (e.other_palettes.size() == kKept) {
            glDeleteTextures(1, &e.other_palettes.front().second);
            e.other_palettes.erase(e.other_palettes.begin());
        }
        e.other_palettes.push_back({e.tlut_key, e.tex});
        e.tex = 0;
    }
    return false;
}

// Goes byte by byte, which is affordable for palettes: the largest that tex_bind passes is 16384
// entries, or 32 KiB.
u64 hash_bytes(const u8* p, u32 n) {
    u64 h = 1469598103934665603ull;
    for (u32 i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Copy destinations are whole tiles of 32 bytes: a word hash is quick enough for every copy. Four
// lanes, so that each word's multiply does not wait on the one before.
u64 hash_words(const void* mem, u32 n) {
    constexpr u64 kMul = 0xFF51AFD7ED558CCDull;
    u64 lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                   0x27D4EB2F165667C5ull};
    const u8* p = static_cast<const u8*>(mem);
    u32 i = 0;
    // For n = 44 this loop takes 32 bytes, the next one takes 8 and the last takes the remaining
    // 4. The words are read with memcpy because the address need not be aligned to 8.
    for (; i + 32 <= n; i += 32)
        for (u32 k = 0; k < 4; ++k) {
            u64 w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            // A multiply carries changes only towards higher bits; the shift brings them back down
            // so that the next round mixes them again.
            lane[k] ^= lane[k] >> 29;
        }
    u64 h = lane[0];
    // Each lane is rotated by a different amount (16, 32, 48 bits) before it is folded in. The
    // loop starts at 1 because k = 0 would shift right by 64, which is undefined.
    for (u32 k = 1; k < 4; ++k) h = (h ^ ((lane[k] << (16 * k)) | (lane[k] >> (64 - 16 * k)))) * kMul;
    for (; i + 8 <= n; i += 8) {
        u64 w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void drop_copy(std::unordered_map<const void*, Entry>::iterator it);

// Decoded texels of the memory at `image` (under any format or size) are to be made again.
void stale_decodes_at(const void* image) {
    // The count spares a walk over all entries for addresses that were never decoded, which
    // matters because each frame-buffer copy comes through here.
    if (!g_entries_at.count(image)) return;
    for (auto& [k, e] : g_entries)
        if (k.image == image) e.stale = true;
}

void erase_entry(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
    // The address is read through the iterator, so this has to come before the erase that
    // invalidates it. GL names are not freed here; the caller does that first.
    auto at = g_entries_at.find(it->first.image);
    if (at != g_entries_at.end() && --at->second == 0) g_entries_at.erase(at);
    g_entries.erase(it);
}

Key key_of(const GXTexObj& o) {
    return {o.image, o.format, o.width, o.height, o.mipmap ? 1u : 0u};
}

GLint gl_wrap(u8 w) {
    switch (w) {
    case GX_REPEAT: return GL_REPEAT;
    case GX_MIRROR: return GL_MIRRORED_REPEAT;
    default: return GL_CLAMP_TO_EDGE;
    }
}

GLint gl_min(u8 f, bool mips) {
    // With a single level the mip part of the filter is dropped and only near or linear within the
    // level remains.
    if (!mips) return (f == GX_NEAR || f == GX_NEAR_MIP_NEAR || f == GX_NEAR_MIP_LIN) ? GL_NEAREST : GL_LINEAR;
    switch (f) {
    case GX_NEAR: return GL_NEAREST;
    case GX_LINEAR: return GL_LINEAR;
    case GX_NEAR_MIP_NEAR: return GL_NEAREST_MIPMAP_NEAREST;
    case GX_LIN_MIP_NEAR: return GL_LINEAR_MIPMAP_NEAREST;
    case GX_NEAR_MIP_LIN: return GL_NEAREST_MIPMAP_LINEAR;
    default: return GL_LINEAR_MIPMAP_LINEAR;
    }
}

// Acts on whatever is bound to the active unit, so the entry's own texture must be bound first.
// Values equal to those last sent are skipped, and each assignment inside a call records the new
// one.
void apply_sampling(Entry& e, const GXTexObj& o) {
    const GLint ws = gl_wrap(o.wrap_s), wt = gl_wrap(o.wrap_t);
    const GLint mn = gl_min(o.min_filter, e.levels > 1);
    const GLint mg = o.mag_filter == GX_NEAR ? GL_NEAREST : GL_LINEAR;
    if (ws != e.wrap_s) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, e.wrap_s = ws);
    if (wt != e.wrap_t) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, e.wrap_t = wt);
    if (mn != e.min_f) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, e.min_f = mn);
    if (mg != e.mag_f) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, e.mag_f = mg);
    if (e.levels > 1) {
        if (o.min_lod != e.min_lod) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, e.min_lod = o.min_lod);
        if (o.max_lod != e.max_lod) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, e.max_lod = o.max_lod);
        if (o.lod_bias != e.bias) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, e.bias = o.lod_bias);
    }
}

void bind_black(u32 unit) {
    if (!g_black) {
        const u8 px[4] = {0, 0, 0, 0};
        glGenTextures(1, &g_black);
        glBindTexture(GL_TEXTURE_2D, g_black);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // GL's default minifying filter expects mipmaps, and without this the one-level texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, g_black);
}

// Has to hold before image_hash or a decode reads memory: it rules out null images, empty sizes
// and unknown formats, and the 1024 limit keeps byte counts well within 32 bits.
bool decodable(const GXTexObj& o) {
    return o.image && o.width && o.height && o.width <= 1024 && o.height <= 1024 && tile_shape(o.format).bytes;
}

u32 level_count(const GXTexObj& o) {
    u32 levels = 1;
    if (o.mipmap) {
        u32 m = o.width > o.height ? o.width : o.height;
        while (m > 1) { m >>= 1; ++levels; }
        // A 64 x 32 image has 7 levels down to 1 x 1; with max_lod 2 only 3 are used. A negative
        // max_lod counts as 0 and leaves the base level.
        const u32 max_lod = o.max_lod < 0 ? 0u : u32(o.max_lod);
        if (levels > max_lod + 1) levels = max_lod + 1;
    }
    return levels;
}

// Walks the same level sizes as decode_into, so it covers exactly the bytes a decode reads. An 8 x
// 8 GX_TF_RGB565 image with 4 levels gives 128 + 32 + 32 + 32 = 224 bytes.
u64 image_hash(const GXTexObj& o, u32 levels) {
    u64 bytes = 0;
    for (u32 l = 0; l < levels; ++l) {
        const u32 lw = o.width >> l ? o.width >> l : 1, lh = o.height >> l ? o.height >> l : 1;
        bytes += tex_level_size(o.format, lw, lh);
    }
    return hash_words(o.image, u32(bytes)) ^ levels;
}

// Returns false before touching the entry if the object cannot be decoded. Otherwise it fills the
// texture on the active unit, reusing the name in e.tex if there is one, and leaves it bound for
// apply_sampling.
bool decode_into(Entry& e, const GXTexObj& o, const TlutSlot* tl) {
    const u32 w = o.width, h = o.height;
    if (!decodable(o)) return false;
    const u32 levels = level_count(o);
    if (!e.tex) glGenTextures(1, &e.tex);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const u8* src = static_cast<const u8*>(o.image);
    for (u32 l = 0; l < levels; ++l) {
        const u32 lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
        const u32 bytes = u32(tex_level_size(o.format, lw, lh)); // sides <= 1024
        g_rgba.resize(size_t(lw) * lh * 4);
        decode_texture(o.format, src, bytes, lw, lh, tl ? tl->table : nullptr, tl ? tl->format : 0,
                       tl ? tl->entries : 0, g_rgba.data());
        glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, GLsizei(lw), GLsizei(lh), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, g_rgba.data());
        // Levels lie one after another in whole tiles, so even a 1 x 1 level moves on by a full
        // tile.
        src += bytes;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The chain may stop before 1 x 1, and a reused texture may hold more levels from before; the
    // limit keeps GL to those uploaded now.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    e.levels = levels;
    e.w = w;
    e.h = h;
    e.wrap_s = e.wrap_t = e.min_f = e.mag_f = -1;
    e.min_lod = e.max_lod = e.bias = -1000;
    e.stale = false;
    e.image_hash = image_hash(o, levels);
    ++g_decodes;
    return true;
}

} // namespace

// Marks only the entry with exactly this key, but a copy at the address whatever its size. Neither
// is dropped yet, so setting up the same object each frame costs a hash and not a decode.
void tex_note_init(const GXTexObj& obj) {
    auto it = g_entries.find(key_of(obj));
    if (it != g_entries.end()) it->second.stale = true;
    auto ci = g_copies.find(obj.image);
    if (ci != g_copies.end()) ci->second.recheck = true;
}

void tex_invalidate_all() {
    for (auto& [k, e] : g_entries) e.stale = true;
    for (auto& [k, e] : g_copies) e.recheck = true;
}

void tex_forget_copies(const void* mem, u32 bytes) {
    const u8* lo = static_cast<const u8*>(mem);
    for (auto it = g_copies.begin(); it != g_copies.end();) {
        const u8* p = static_cast<const u8*>(it->first);
        // Taken before drop_copy, which erases the element and would leave nothing to step from.
        auto next = std::next(it);
        // A length of 0 is treated as 1, so a copy starting exactly at mem is still dropped.
        if (p >= lo && p < lo + (bytes ? bytes : 1)) drop_copy(it);
        it = next;
    }
}

bool tex_bind(u32 unit, const GXTexObj& o) {
    // A frame-buffer copy at this address stands for the texels there.
    auto ci = g_copies.find(o.image);
    if (ci != g_copies.end() && ci->second.recheck) {
        // Texels the CPU wrote over the copy are what the memory holds now.
        Entry& e = ci->second;
        e.recheck = false;
        // With mem_bytes at 0 there is nothing to compare, and the copy stays.
        if (e.mem_bytes && hash_words(ci->first, e.mem_bytes) != e.mem_hash) {
            drop_copy(ci);
            ci = g_copies.end();
        }
    }
    // A copy of another size is kept but not used for this object; the memory itself is decoded
    // below.
    if (ci != g_copies.end() && ci->second.w == o.width && ci->second.h == o.height) {
        Entry& e = ci->second;
        e.last_used = g_frame;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, e.tex);
        apply_sampling(e, o);
        return true;
    }
    const TlutSlot* tl = nullptr;
    u64 tlut_key = 0;
    if (o.is_ci) {
        tl = &state().tlut[o.tlut < GX_MAX_TLUT ? o.tlut : 0];
        // Only entries that an index can reach are hashed: 16 for 4-bit, 256 for 8-bit and 16384
        // for 14-bit indices. Changes further up the table therefore cause no new decode.
        const u32 n = o.format == GX_TF_C4 ? 16 : (o.format == GX_TF_C8 ? 256 : 16384);
        const u32 entries = tl->entries < n ? tl->entries : n;
        tlut_key = tl->table ? hash_bytes(tl->table, entries * 2) ^ (u64(tl->format) << 60) ^ entries : 1;
    }
    // A new entry starts stale and without a texture, so it always goes on to decode_into. It
    // stays in the map even if that fails.
    auto [slot, added] = g_entries.try_emplace(key_of(o));
    if (added) ++g_entries_at[o.image];
    Entry& e = slot->second;
    e.last_used = g_frame;
    glActiveTexture(GL_TEXTURE0 + unit);
    // The order of the tests matters: decodable must pass before image_hash reads the memory. The
    // level count is compared because max_lod can change it under the same key.
    if (e.stale && e.tex && decodable(o) && e.levels == level_count(o) &&
        e.image_hash == image_hash(o, e.levels))
        e.stale = false; // the same texels: every decode kept is still right
    // Still stale here means the texels did change, so decodes under other palettes are out of
    // date too. e.tex is kept, to be overwritten.
    if (e.stale) release_palettes(e);
    const bool swapped = !e.stale && e.tex && e.tlut_key != tlut_key && swap_palette(e, tlut_key);
    if (swapped) glBindTexture(GL_TEXTURE_2D, e.tex);
    if (!swapped && (e.stale || !e.tex || e.tlut_key != tlut_key)) {
        e.tlut_key = tlut_key;
        if (!decode_into(e, o, tl)) {
            // Left stale so that the next bind tries again.
            e.stale = true;
            bind_black(unit);
            return false;
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, e.tex);
    }
    apply_sampling(e, o);
    return true;
}

// Gives back a texture that the cache still owns. At an unchanged size the storage is reused;
// otherwise it is allocated anew with undefined pixels, which the caller has to fill.
unsigned tex_copy_target(const void* dest, u32 w, u32 h) {
    Entry& e = g_copies[dest];
    e.is_copy = true;
    e.last_used = g_frame;
    if (!e.tex || e.w != w || e.h != h) {
        if (!e.tex) glGenTextures(1, &e.tex);
        glBindTexture(GL_TEXTURE_2D, e.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        e.w = w;
        e.h = h;
        e.levels = 1;
        e.wrap_s = e.wrap_t = e.min_f = e.mag_f = -1;
    }
    e.stale = false;
    // The memory is not written here; what it holds now tells later CPU writes apart.
    e.mem_bytes = u32(tex_level_size(state().tex_dst_fmt, w, h));
    e.mem_hash = e.mem_bytes ? hash_words(dest, e.mem_bytes) : 0;
    e.recheck = false;
    // Decoded texels of the old contents must not come back either.
    stale_decodes_at(dest);
    return e.tex;
}

// Does not count as a use and leaves w and h untouched when there is no copy.
unsigned tex_copy_texture(const void* dest, u32* w, u32* h) {
    auto it = g_copies.find(dest);
    if (it == g_copies.end()) return 0;
    if (w) *w = it->second.w;
    if (h) *h = it->second.h;
    return it->second.tex;
}

namespace {
void drop_copy(std::unordered_map<const void*, Entry>::iterator it) {
    if (it->second.tex) glDeleteTextures(1, &it->second.tex);
    // The decoded entry for this memory (if any) holds older texels.
    stale_decodes_at(it->first);
    // Comes last, because the lines above still read the key and the texture name through the
    // iterator.
    g_copies.erase(it);
}
} // namespace

void tex_end_frame() {
    ++g_frame;
    // Old entries are looked for every 64 frames only. One last used at frame 100 survives the
    // pass at 640 and goes at 704, the first pass where the difference exceeds 600.
    if (g_frame % 64) return;
    const u32 keep = 600; // frames a texture may go unused before it is dropped
    for (auto it = g_entries.begin(); it != g_entries.end();) {
        if (g_frame - it->second.last_used > keep) {
            if (it->second.tex) glDeleteTextures(1, &it->second.tex);
            release_palettes(it->second);
            // The iterator moves on before the erase, which invalidates only the erased element.
            const auto gone = it++;
            erase_entry(gone);
        } else {
            ++it;
        }
    }
}

void tex_cache_shutdown() {
    for (auto& [k, e] : g_entries) {
        if (e.tex) glDeleteTextures(1, &e.tex);
        release_palettes(e);
    }
    for (auto& [k, e] : g_copies)
        if (e.tex) glDeleteTextures(1, &e.tex);
    g_entries.clear();
    g_entries_at.clear();
    g_copies.clear();
    if (g_black) glDeleteTextures(1, &g_black);
    // Back to 0 so that bind_black makes a new texture if the cache is used again.
    g_black = 0;
}

// Palettes kept aside are not counted as entries, and a decode counts once however many levels it
// has.
TexCacheStats tex_cache_stats() { return {u32(g_entries.size() + g_copies.size()), g_decodes}; }

} // namespace gx
