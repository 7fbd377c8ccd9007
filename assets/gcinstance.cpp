/*
 * Builds a clump from a big-endian packed model and ties what it allocates to that clump's
 * lifetime. SkinLoad loads the rasters that lie before the clump block, copies the block, and
 * reads it strictly forward: frames, hierarchies, geometries with their materials and skins, then
 * atomics, with later stages indexing what earlier ones made. Sizes taken from the data are
 * compared with the bytes left before they are used, and a failed stage returns false so its
 * callers can take down what exists. A packed_owner in a plug-in slot of the clump holds the
 * textures and records, so RpClumpPackedModelPluginAttach must run before SkinLoad.
 */
#include "assets/gcinstance.h"

#include "kernel/switch.h"
#include "render/qx_plugins.h"
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/os/ByteCursor.h"
#include "platform/os/OSReport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <strings.h>
#include <vector>

// The data is big-endian and its words are swapped without asking the host, so the code holds only
// on a little-endian one.
static_assert(std::endian::native == std::endian::little);

namespace {

// The owner plug-in's id (the game's own range).
constexpr RwUInt32 kOwnerPluginId = 0x895310;
// These limits bound the vectors and objects that a single count in the data can ask for.
constexpr u32 kMaxRasters = 1024;
constexpr u32 kMaxFrames = 4096;
constexpr u32 kMaxGeometries = 4096;
constexpr u32 kMaxMaterials = 4096;
constexpr u32 kMaxAtomics = 4096;

// Once a texture exists it owns the raster, so release_owner destroys one or the other and not
// both.
struct packed_raster {
    RwRaster* raster;
    RwTexture* texture; // made by the first material naming the raster
    char name[PACKED_NAME_SIZE];
};

// Everything a packed model owns, freed with its clump.
struct packed_owner {
    // SkinLoad returns a pointer to this member, so the record is gone as soon as the owner is.
    skin_model_record model;
    skin_object_record object;
    // The address RwMalloc gave, which is what must be freed; the block in use starts at an
    // aligned address inside it.
    void* copy_base;
    std::vector<packed_raster> rasters;
};

// Byte offset of the owner pointer inside a clump; negative until the plug-in is attached.
RwInt32 g_ownerOffset = -1;
// Raised in SkinLoad and lowered in release_owner, on failed loads too, so the two stay in
// balance.
s32 g_alive = 0;
u16 g_meshSerial = 0;

// Usable only once g_ownerOffset has been set by the attach call.
packed_owner*& owner_of(RpClump* clump) {
    return *reinterpret_cast<packed_owner**>(reinterpret_cast<u8*>(clump) + g_ownerOffset);
}

// Returns false so that a loader can log and fail in one statement.
bool refuse(const char* what) {
    OSReport("packed model refused: %s\n", what);
    return false;
}

// Clears the pointer directly, without dropping a reference. That is fine because release_owner
// sets the texture's count itself before destroying it.
RpMaterial* forget_owned_texture(RpMaterial* material, void* data) {
    auto* o = static_cast<packed_owner*>(data);
    for (const packed_raster& r : o->rasters)
        if (r.texture && material->texture == r.texture) material->texture = nullptr;
    return material;
}

RpAtomic* forget_owned_textures(RpAtomic* atomic, void* data) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, forget_owned_texture, data);
    return atomic;
}

// clump is null after a failed load, when the clump and its materials are already gone. Otherwise
// the materials must forget the textures first, or they would later release freed memory.
void release_owner(packed_owner* o, RpClump* clump) {
    // The materials still live; their references to our textures end here with the textures.
    if (clump) RpClumpForAllAtomics(clump, forget_owned_textures, o);
    for (packed_raster& r : o->rasters) {
        if (r.texture) {
            // Drops the extra 1000 references and any left by materials, so that the destroy call
            // really frees the texture and its raster.
            r.texture->refCount = 1;
            RwTextureDestroy(r.texture);
        } else if (r.raster) {
            RwRasterDestroy(r.raster);
        }
    }
    RwFree(o->copy_base);
    // The owner was built with placement new in RwMalloc memory, so its destructor is run by hand
    // to free the raster vector before the memory goes back.
    o->~packed_owner();
    RwFree(o);
    --g_alive;
}

// A null slot marks a clump that does not own a packed model.
void* owner_ctor(void* object, RwInt32 offset, RwInt32) {
    *reinterpret_cast<packed_owner**>(static_cast<u8*>(object) + offset) = nullptr;
    return object;
}
// Runs when the clump is destroyed. A clone, or a clump from a failed load, has a null slot and
// frees nothing here.
void* owner_dtor(void* object, RwInt32 offset, RwInt32) {
    auto*& o = *reinterpret_cast<packed_owner**>(static_cast<u8*>(object) + offset);
    if (o) release_owner(o, static_cast<RpClump*>(object));
    o = nullptr;
    return object;
}
// A clone shares the geometries but not the model: only the original frees it.
void* owner_copy(void* dst, const void*, RwInt32 offset, RwInt32) {
    *reinterpret_cast<packed_owner**>(static_cast<u8*>(dst) + offset) = nullptr;
    return dst;
}

using cursor = os::ByteReader;

bool skip_gap(cursor& c, u32 gap) {
    return c.skip(gap);
}

// --- Raster list ---

bool rasterListLoad(cursor& c, packed_owner* o) {
    // The header is 28 bytes, of which only the count at byte 4 and the gap at byte 20 are used.
    c.skip(4);
    const u32 count = c.be32();
    c.skip(12);
    const u32 gap = c.be32();
    c.skip(4);
    if (!c.ok() || count > kMaxRasters) return refuse("raster list header");
    // The product is taken in 64 bits so a large count cannot wrap, and it is tested before the
    // row vector is allocated.
    if (!skip_gap(c, gap) || u64(count) * PACKED_RASTER_ROW_WORDS * 4 > c.remaining())
        return refuse("raster rows");
    struct row {
        u32 bytes, format, gap, name_length, width, height, depth, stride;
    };
    std::vector<row> rows(count);
    for (row& r : rows) {
        // A braced list is evaluated left to right, so the eight reads follow the order of the
        // words in the data.
        r = {c.be32(), c.be32(), c.be32(), c.be32(), c.be32(), c.be32(), c.be32(), c.be32()};
        c.skip(12);
    }
    // Only one level of pixels is loaded for a raster, so textures made from here on must not
    // expect more.
    RwTextureSetMipmapping(FALSE);
    RwTextureSetAutoMipmapping(FALSE);
    // Sized in full before loading, so entry i keeps belonging to row i even if its raster cannot
    // be created.
    o->rasters.assign(count, packed_raster{nullptr, nullptr, {}});
    // The names of all rasters come before the first pixels, hence two passes over the rows.
    for (u32 i = 0; i < count; ++i) {
        const auto name = c.view(rows[i].name_length);
        if (!c.ok()) return refuse("raster names");
        // A name may fill its field without a terminator. At most PACKED_NAME_SIZE - 1 bytes are
        // kept, and the zeroed array ends them.
        const std::size_t n = strnlen(reinterpret_cast<const char*>(name.data()), name.size());
        const std::size_t keep = n < PACKED_NAME_SIZE - 1 ? n : PACKED_NAME_SIZE - 1;
        std::memcpy(o->rasters[i].name, name.data(), keep);
    }
    for (u32 i = 0; i < count; ++i) {
        const row& r = rows[i];
        // stride is in bytes: stride 64 and height 32 make 2048 bytes, and with a 64-byte palette
        // the row must state exactly 2112.
        const u64 texels = u64(r.stride) * r.height;
        const u32 palette = (r.format & PACKED_RASTER_PALETTE) ? packed_palette_size(r.depth) : 0;
        if (!skip_gap(c, r.gap) || texels + palette != r.bytes || texels + palette > c.remaining())
            return refuse("raster pixels");
        const u8* pixels = c.view(static_cast<std::size_t>(texels)).data();
        const u8* pal = palette ? c.view(palette).data() : nullptr;
        RwRaster* raster =
            RwRasterCreate(RwInt32(r.width), RwInt32(r.height), RwInt32(r.depth),
                           RwInt32(r.format & rwRASTERFORMATMASK) | rwRASTERTYPETEXTURE);
        // The pixels and palette have already been stepped over, so the next raster is still read
        // from the right place.
        if (!raster) continue; // stays 0
        // Stored before the checks that follow, so a refusal still frees it through the owner.
        o->rasters[i].raster = raster;
        if (texels > raster->pixelBytes) return refuse("raster larger than its size");
        if (RwUInt8* dst = RwRasterLock(raster, 0, rwRASTERLOCKWRITE)) {
            std::memcpy(dst, pixels, static_cast<std::size_t>(texels));
            RwRasterUnlock(raster);
        }
        if (pal) {
            // A palette entry takes 4 bytes, so 16 entries need 64 and 256 need 1024. A palette
            // larger than its room is reported and not copied, and the load goes on.
            const u32 room = (RwRasterGetFormat(raster) & rwRASTERFORMATPAL4) ? 64 : 1024;
            RwUInt8* dst = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
            if (!dst || palette > room) {
                debug_error_message("Unable to grab palette\n");
            } else {
                std::memcpy(dst, pal, palette);
                RwRasterUnlockPalette(raster);
            }
        }
    }
    return true;
}

// --- Frames and hierarchies ---

RwV3d v3(cursor& c) {
    RwV3d v;
    v.x = c.bef32();
    v.y = c.bef32();
    v.z = c.bef32();
    return v;
}

#if defined(__SSE2__)
// Four big-endian words from p, swapped: the halves of each word, then the bytes of each half.
__m128i be_lanes(const u8* p) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Traced on one word: bytes 11 22 33 44 become 33 44 11 22 here, and the shifts on the next
    // line turn them into 44 33 22 11.
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// The low three lanes into v.
void store_v3(RwV3d* v, __m128i x) {
    // Written as 8 bytes and then 4, because a full 16-byte store would overwrite the start of the
    // next vector in an array.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v), x);
    const s32 z = _mm_cvtsi128_si32(_mm_srli_si128(x, 8));
    std::memcpy(&v->z, &z, 4);
}
#endif

// n big-endian words from p into out (any alignment of either; the caller has checked that
// they are there), four a round where the processor has the lanes for it.
void be_words(const u8* p, void* out, std::size_t n) {
    auto* o = static_cast<u8*>(out);
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4 * i), be_lanes(p + 4 * i));
#endif
    // Takes what the lanes leave over: of 7 words, four go through the loop above and three
    // through here. Without SSE2 it does them all.
    for (; i < n; ++i) {
        u32 w;
        std::memcpy(&w, p + 4 * i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(o + 4 * i, &w, 4);
    }
}

// n big-endian floats, the range checked once: false when they are not all there.
bool be_floats(cursor& c, void* out, std::size_t n) {
    const auto bytes = c.view(n * 4);
    if (!c.ok()) return false;
    be_words(bytes.data(), out, n);
    return true;
}

RwReal dot(const RwV3d& a, const RwV3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Sets the type flags from the values themselves. The matrix counts as orthonormal when squared
// axis lengths are within 0.01 of 1, the axes' dot products are at most 0.01 and the determinant
// is at least 0.99. An axis of length 1.1 has a squared length of 1.21 and fails.
void mark_matrix(RwMatrix* m) {
    const RwReal normal = std::fmax(
        std::fmax(std::fabs(dot(m->right, m->right) - 1), std::fabs(dot(m->up, m->up) - 1)),
        std::fabs(dot(m->at, m->at) - 1));
    const RwReal ortho =
        std::fmax(std::fmax(std::fabs(dot(m->right, m->up)), std::fabs(dot(m->up, m->at))),
                  std::fabs(dot(m->at, m->right)));
    const RwV3d& r = m->right;
    const RwV3d& u = m->up;
    const RwV3d& a = m->at;
    // A mirrored matrix has perpendicular unit axes too, but its determinant is near -1, so this
    // value is what keeps it out.
    const RwReal det = r.x * (u.y * a.z - u.z * a.y) - r.y * (u.x * a.z - u.z * a.x) +
                       r.z * (u.x * a.y - u.y * a.x);
    // The matrix has just been overwritten, so a mark saying it is the identity may no longer
    // hold.
    m->flags &= ~RwUInt32(rwMATRIXINTERNALIDENTITY);
    if (normal <= 0.01f && ortho <= 0.01f && det >= 0.99f)
        m->flags |= rwMATRIXTYPEORTHONORMAL;
    else
        m->flags &= ~RwUInt32(rwMATRIXTYPEMASK);
}

bool frameListLoadBuf(cursor& c, RpClump* clump, std::vector<RwFrame*>& frames) {
    const u32 n = c.be32();
    c.skip(4);
    const u32 gap = c.be32();
    c.skip(4);
    if (!c.ok() || n < 1 || n > kMaxFrames || !skip_gap(c, gap) ||
        u64(n) * PACKED_FRAME_ROW_WORDS * 4 > c.remaining())
        return refuse("frame list");
    for (u32 i = 0; i < n; ++i) {
        const s32 parent = c.bes32();
        // Frame 0 must be the root, and a later frame may name only an earlier one: frame 3 can
        // have parent 0, 1 or 2. This rules out cycles and makes sure the parent already exists.
        if (i == 0 ? parent != -1 : (parent < 0 || u32(parent) >= i)) return refuse("frame parent");
        RwFrame* f = RwFrameCreate();
        if (!f) return refuse("no memory for a frame");
        RwMatrix* m = RwFrameGetMatrix(f);
        m->right = v3(c);
        m->up = v3(c);
        m->at = v3(c);
        m->pos = v3(c);
        c.skip(4);
        mark_matrix(m);
        // Each frame is attached at once, the root to the clump and the others below it, so
        // destroying the clump after a failure also frees the frames.
        if (i == 0)
            RpClumpSetFrame(clump, f);
        else
            RwFrameAddChild(frames[u32(parent)], f);
        frames.push_back(f);
        RwFrameUpdateObjects(f);
    }
    return true;
}

// Reads one row per frame, all rows first, then the node records of the frames that have a
// hierarchy. Row i belongs to frames[i].
bool hAnimListLoadBuf(cursor& c, const std::vector<RwFrame*>& frames) {
    struct row {
        u32 nodes, id, flags, key_size;
    };
    std::vector<row> rows(frames.size());
    if (u64(frames.size()) * PACKED_HIERARCHY_ROW_WORDS * 4 > c.remaining())
        return refuse("hierarchy rows");
    for (row& r : rows) {
        r.nodes = c.be32();
        c.skip(8);
        r.id = c.be32();
        r.flags = c.be32();
        r.key_size = c.be32();
        c.skip(4);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const row& r = rows[i];
        RpHAnimFrameSetID(frames[i], RwInt32(r.id));
        // A frame without nodes still gets its ID but has no records in the data.
        if (r.nodes == 0) continue;
        if (r.nodes > u32(rpHANIMMAXNODES) || r.key_size > 65536) return refuse("hierarchy size");
        std::vector<RwInt32> ids(r.nodes), index(r.nodes);
        std::vector<RwUInt32> flags(r.nodes);
        // With this flag set the data has no node records, and the hierarchy is created without
        // node flags and IDs.
        const bool matrices = !(r.flags & PACKED_HIERARCHY_NO_MATRICES);
        if (matrices) {
            if (u64(r.nodes) * PACKED_NODE_WORDS * 4 > c.remaining()) return refuse("node records");
            for (u32 k = 0; k < r.nodes; ++k) {
                ids[k] = c.bes32();
                index[k] = c.bes32();
                flags[k] = c.be32();
                // The index selects a node's matrix, so it must lie between 0 and nodes - 1.
                if (index[k] < 0 || u32(index[k]) >= r.nodes) return refuse("node index");
            }
        }
        RpHAnimHierarchy* h = RpHAnimHierarchyCreate(
            RwInt32(r.nodes), matrices ? flags.data() : nullptr, matrices ? ids.data() : nullptr,
            RwInt32(r.flags), RwInt32(r.key_size));
        if (!h) return refuse("hierarchy");
        // Replaces the indexes set at creation with those from the data.
        if (h->pNodeInfo)
            for (u32 k = 0; k < r.nodes; ++k)
                h->pNodeInfo[k].nodeIndex = index[k];
        RpHAnimFrameSetHierarchy(frames[i], h);
    }
    return c.ok();
}

// --- Geometries ---

bool materialListLoadBuf(cursor& c, packed_owner* o, std::vector<RpMaterial*>& out) {
    // Materials already made stay in out when this fails. The caller drops the references in both
    // cases.
    const u32 m = c.be32();
    const u32 gap = c.be32();
    c.skip(4);
    if (!c.ok() || m > kMaxMaterials || !skip_gap(c, gap) ||
        u64(m) * PACKED_MATERIAL_ENTRY_SIZE > c.remaining())
        return refuse("material list");
    for (u32 i = 0; i < m; ++i) {
        // A cursor of its own keeps reads inside one entry, and c already stands at the next entry
        // whatever is read from this one.
        cursor e = c.sub(PACKED_MATERIAL_ENTRY_SIZE);
        e.skip(4);
        RwRGBA colour;
        colour.red = e.u8(), colour.green = e.u8(), colour.blue = e.u8(), colour.alpha = e.u8();
        e.skip(4);
        RwSurfaceProperties sp;
        sp.ambient = e.bef32();
        sp.specular = e.bef32();
        sp.diffuse = e.bef32();
        e.skip(20);
        // One byte more than the field, so a name that fills it is still terminated.
        char name[PACKED_NAME_SIZE + 1] = {}, mask[PACKED_NAME_SIZE + 1] = {};
        e.bytes(name, PACKED_NAME_SIZE);
        e.bytes(mask, PACKED_NAME_SIZE);
        e.skip(4);
        const u32 filter = e.be32();
        e.skip(12);
        const u32 word = e.be32();
        const f32 shininess = e.bef32();
        RpMaterial* mat = RpMaterialCreate();
        if (!mat) return refuse("no memory for a material");
        out.push_back(mat);
        RpMaterialSetColor(mat, &colour);
        RpMaterialSetSurfaceProperties(mat, &sp);
        // The offset is positive only when the material plug-in is attached; otherwise there is no
        // place for these values.
        if (QxmaterialLocalOffset > 0) *QXMATERIALDATA(mat) = {word, shininess, nullptr};
        // The first raster whose name matches, ignoring case, is used. An empty name leaves the
        // material without a texture.
        for (packed_raster& r : o->rasters) {
            if (!r.raster || !name[0] || strncasecmp(r.name, name, PACKED_NAME_SIZE) != 0) continue;
            if (!r.texture) {
                // One texture per raster, shared by every material naming it.
                r.texture = RwTextureCreate(r.raster);
                if (!r.texture) break;
                // Filter and mask name come from the first material that names the raster; later
                // ones share the texture as it is.
                RwTextureSetFilterMode(r.texture, RwTextureFilterMode(filter & 0xFF));
                RwTextureSetName(r.texture, name);
                RwTextureSetMaskName(r.texture, mask);
                // The large surplus keeps materials that are destroyed early from freeing the
                // texture, which belongs to the packed_owner.
                r.texture->refCount += 1000;
            }
            RpMaterialSetTexture(mat, r.texture);
            break;
        }
    }
    return true;
}

// The triangles of one mesh's display list.
bool decode_display_list(const u8* dl, u32 size, u32 expect, u16 material, u32 verts,
                         RpTriangle* out, u32* made) {
    // The list is a run of draw commands, each an opcode byte, a 16-bit index count and that many
    // 16-bit indices, with single filler bytes allowed between them. A count of 6 is followed by
    // 12 bytes and gives two triangles.
    cursor d(dl, size);
    u32 indices = 0;
    while (d.remaining()) {
        const u8 op = d.u8();
        if (op == PACKED_DL_NOP) continue;
        if (op != PACKED_DL_DRAW_TRIANGLES) return false;
        const u32 n = d.be16();
        // Tested before anything is written. The mesh counts add up to three times the triangle
        // count, so staying within expect also keeps out within the geometry's triangle array.
        if (!d.ok() || n % 3 || indices + n > expect || u64(n) * 2 > d.remaining()) return false;
        const u8* p = d.view(std::size_t(n) * 2).data();
        // Gathers the range test of all indices in this command and is looked at once after the
        // loop. Bad triangles may have been stored by then, but the load is refused.
        u32 beyond = 0;
        for (u32 k = 0; k < n; k += 3, p += 6) {
            RpTriangle& t = out[(*made)++];
            for (int j = 0; j < 3; ++j) {
                t.vertIndex[j] = u16(p[2 * j] << 8 | p[2 * j + 1]);
                beyond |= u32(t.vertIndex[j] >= verts);
            }
            t.matIndex = material;
        }
        if (beyond) return false;
        indices += n;
    }
    // A list that ends early is refused as well, so no triangle is left unset.
    return indices == expect;
}

// Unpacks the display lists and vertex arrays into the ordinary arrays of g. counts and materials
// have one entry per mesh, and the counts must add up to three times the geometry's triangles.
bool geoSetNativeData(RpGeometry* g, const u8* data, u32 size, const std::vector<u32>& counts,
                      const std::vector<u16>& materials) {
    const u32 k = u32(counts.size());
    const u32 header = packed_native_header_size(k);
    cursor c(data, size);
    const u32 verts = c.be32(), arrays = c.be32(), sets = c.be32();
    // The geometry's arrays were allocated for numVertices and numTexCoordSets, so the vertex
    // count must match and the sets must not exceed what exists.
    if (!c.ok() || header > size || verts != u32(g->numVertices) || sets > u32(g->numTexCoordSets))
        return refuse("native data header");
    c.seek(PACKED_NATIVE_HEADER_PAIRS_AT * 4);
    std::vector<u32> dl_sizes(k);
    for (u32& s : dl_sizes) {
        s = c.be32();
        c.skip(4);
    }
    c.seek(header);
    u32 made = 0;
    for (u32 m = 0; m < k; ++m) {
        const u32 at = u32(c.pos());
        const auto dl = c.view(dl_sizes[m]);
        if (!c.ok() || !decode_display_list(dl.data(), dl_sizes[m], counts[m], materials[m], verts,
                                            g->triangles, &made))
            return refuse("display list");
        // The next list starts at a rounded distance from the start of this one, so the position
        // is worked out from at and not from where the view ended.
        if (!c.seek(at + packed_round32(dl_sizes[m] + 63))) return refuse("display list size");
    }
    if (made != u32(g->numTriangles)) return refuse("triangle count");
    // An array of the geometry's, or without one (out 0) only stepped over.
    auto read_v3 = [&](RwV3d* out) {
        static_assert(sizeof(RwV3d) == 12);
        // Compared in 64 bits before the read, so a failure can be reported with the name of the
        // array.
        if (u64(verts) * 12 > c.remaining()) return false;
        if (out)
            be_floats(c, out, std::size_t(verts) * 3);
        else
            c.skip(std::size_t(verts) * 12);
        return c.seek(packed_round32(u32(c.pos())));
    };
    RpMorphTarget* t = &g->morphTarget[0];
    // The flags say which arrays the data holds. One that the geometry has no room for is still
    // stepped over, or the arrays after it would be read from the wrong place.
    if ((arrays & PACKED_NATIVE_POSITIONS) && !read_v3(t->verts)) return refuse("positions");
    if ((arrays & PACKED_NATIVE_NORMALS) && !read_v3(t->normals)) return refuse("normals");
    if (arrays & PACKED_NATIVE_COLOURS) {
        if (u64(verts) * 4 > c.remaining()) return refuse("colours");
        for (u32 i = 0; i < verts; ++i) {
            RwRGBA col;
            col.red = c.u8(), col.green = c.u8(), col.blue = c.u8(), col.alpha = c.u8();
            // The four bytes are consumed even when the geometry keeps no vertex colours.
            if (g->preLitLum) g->preLitLum[i] = col;
        }
        c.seek(packed_round32(u32(c.pos())));
    }
    for (u32 s = 0; s < sets; ++s) {
        static_assert(sizeof(RwTexCoords) == 8);
        if (!be_floats(c, g->texCoords[s], std::size_t(verts) * 2))
            return refuse("texture coordinates");
        c.seek(packed_round32(u32(c.pos())));
    }
    const u32 end = u32(c.pos());
    // A difference is only logged. Data that ends at 4064, for example, is expected to have a
    // stated size of 4096.
    if (end + 32 != size) OSReport("geoGet Size Difference: %d != %d\n", s32(end + 32), s32(size));
    return c.ok();
}

// A big-endian word at p.
u32 be_at(const u8* p) {
    u32 w;
    std::memcpy(&w, p, 4);
    return __builtin_bswap32(w);
}

// Points the skin at its per-vertex arrays (bone indices, weights, bind positions and, for a
// geometry with normals, normals), converted from the records at the cursor; the cursor moves on.
bool skinInstance(RpGeometry* g, RpSkin* skin, cursor& c) {
    // The vertex count comes from the geometry, so the skin's arrays match its positions one for
    // one.
    const u32 v = u32(g->numVertices);
    const bool normals = g->flags & rpGEOMETRYNORMALS;
    // One record is 4 index bytes, 16 of weights and 12 of position, 32 in all, or 44 with a
    // normal.
    const std::size_t stride = 4 + 16 + 12 + (normals ? 12 : 0);
    RpSkinVertexArrays out{};
    // The size is tested before the arrays are allocated. On false the caller destroys the skin.
    if (u64(v) * stride > c.remaining() ||
        !_rpSkinAllocateVertexData(skin, v, TRUE, normals ? TRUE : FALSE, &out))
        return false;
    {
        const u8* q = c.view(std::size_t(v) * stride).data();
        for (u32 i = 0; i < v; ++i, q += stride) {
            std::memcpy(&out.indices[i], q, 4); // byte k is index k (the host is little-endian)
#if defined(__SSE2__)
            // Whole lanes, loaded only from inside the record: the weights at 4, the
            // position as the last three words at 16, the normal as the last three at 28.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&out.weights[i]), be_lanes(q + 4));
            // The shift drops the last weight, which was loaded along with the position. A load
            // starting at 20 would run four bytes past a 32-byte record.
            store_v3(&out.positions[i], _mm_srli_si128(be_lanes(q + 16), 4));
            if (normals) store_v3(&out.normals[i], _mm_srli_si128(be_lanes(q + 28), 4));
#else
            be_words(q + 4, &out.weights[i], 4);
            be_words(q + 20, &out.positions[i], 3);
            if (normals) be_words(q + 32, &out.normals[i], 3);
#endif
        }
    }
    return true;
}

// Reads a 24-byte header with the bone count at byte 0 and the per-vertex word at byte 20. Without
// bones the geometry is simply not skinned, which is a success.
bool skinListLoadBuf(cursor& c, RpGeometry* g) {
    const u32 bones = c.be32();
    c.skip(16);
    const u32 per_vertex = c.be32();
    if (!c.ok()) return refuse("skin list");
    if (bones == 0) return true;
    if (bones > rpSKINMAXBONES || u64(bones) * PACKED_BONE_WORDS * 4 > c.remaining())
        return refuse("skin bones");
    RpSkin* skin = _rpSkinPoolAlloc();
    RwMatrix* m = skin ? _rpSkinAllocateBones(skin, bones, TRUE) : nullptr;
    if (!m) {
        if (skin) RpSkinDestroy(skin);
        return refuse("no memory for a skin");
    }
    const u8* p = c.view(std::size_t(bones) * PACKED_BONE_WORDS * 4).data();
    static_assert(sizeof(RwMatrix) == 64); // the record's 16 words, rows with their fourth words
    for (u32 b = 0; b < bones; ++b, p += PACKED_BONE_WORDS * 4) {
        be_words(p, &m[b], 16);
        // The fourth words of the rows are not matrix values here. Zero flags claim nothing about
        // the matrix, so it is treated as a general one.
        m[b].flags = m[b].pad1 = m[b].pad2 = m[b].pad3 = 0;
        skin->boneMap[b] = be_at(p + 64);
    }
    // A zero per-vertex word means no vertex records follow.
    bool ok = !per_vertex || skinInstance(g, skin, c);
    // From here the geometry owns the skin; only when this fails does the skin have to be
    // destroyed by hand.
    if (ok) ok = RpSkinGeometrySetSkin(g, skin) != nullptr;
    if (!ok) {
        RpSkinDestroy(skin);
        return refuse("skin does not fit its geometry");
    }
    return true;
}

// Drops the references held by the load itself. A geometry used by an atomic lives on; one that is
// not used is freed here.
void geometryListUnloadBuf(std::vector<RpGeometry*>& geometries) {
    for (RpGeometry* g : geometries)
        RpGeometryDestroy(g);
    geometries.clear();
}

// Reads all rows first, then the body of each geometry: bounding spheres, materials, meshes,
// native data and skin, each after its own gap. Geometries go into out even when a later step
// fails, so the caller must always clear it.
bool geometryListLoadBuf(cursor& c, packed_owner* o, std::vector<RpGeometry*>& out) {
    c.skip(4);
    const u32 count = c.be32();
    c.skip(12);
    const u32 gap = c.be32();
    c.skip(4);
    if (!c.ok() || count > kMaxGeometries || !skip_gap(c, gap) ||
        u64(count) * PACKED_GEOMETRY_ROW_WORDS * 4 > c.remaining())
        return refuse("geometry list");
    struct row {
        u32 native, format, tris, verts, morphs, gaps[5];
    };
    std::vector<row> rows(count);
    for (row& r : rows) {
        // The comma operator fixes the order of the reads, so the fields follow the words in the
        // data.
        r.native = c.be32(), r.format = c.be32(), r.tris = c.be32(), r.verts = c.be32(),
        r.morphs = c.be32();
        c.skip(20);
        for (u32& gp : r.gaps)
            gp = c.be32();
        c.skip(20);
    }
    for (const row& r : rows) {
        // The counts are bounded by the bytes that must describe them before the kit allocates
        // for them: the native data lies in what is left of the entry, each triangle takes three
        // 16-bit indices of its display lists and each vertex (indexed in 16 bits) its position.
        const bool counts_fit =
            r.morphs >= 1 && r.morphs <= 255 && r.native <= c.remaining() &&
            u64(r.tris) * 6 <= r.native && r.verts <= 0x10000 &&
            (!(r.format & rpGEOMETRYPOSITIONS) || u64(r.verts) * 12 <= r.native);
        // For example, 100 triangles need at least 600 bytes of native data, and 100 vertices with
        // positions at least 1200.
        if (!counts_fit) return refuse("geometry counts");
        // The native bits are removed so that the kit allocates ordinary arrays for
        // geoSetNativeData to fill.
        RpGeometry* g = RpGeometryCreate(RwInt32(r.verts), RwInt32(r.tris),
                                         r.format & ~RwUInt32(rpGEOMETRYNATIVEFLAGSMASK));
        if (!g) return refuse("geometry");
        out.push_back(g);
        // A new geometry already has one morph target, so only the rest are added.
        if (r.morphs > 1 && RpGeometryAddMorphTargets(g, RwInt32(r.morphs - 1)) < 0)
            return refuse("morph targets");
        if (!skip_gap(c, r.gaps[0]) || u64(r.morphs) * 16 > c.remaining())
            return refuse("bounding spheres");
        for (u32 m = 0; m < r.morphs; ++m) {
            RwSphere s;
            s.center = v3(c);
            s.radius = c.bef32();
            RpMorphTargetSetBoundingSphere(&g->morphTarget[m], &s);
        }
        std::vector<RpMaterial*> mats;
        bool ok = skip_gap(c, r.gaps[1]) && materialListLoadBuf(c, o, mats);
        ok = ok && _rpMaterialListSetSize(&g->matList, RwInt32(mats.size()));
        // The geometry's list takes its own reference to each material, so the one from creation
        // is dropped here. The loop runs to the end after a failure too, or the remaining
        // materials would leak.
        for (RpMaterial* m : mats) {
            if (ok) ok = _rpMaterialListAppendMaterial(&g->matList, m) >= 0;
            RpMaterialDestroy(m);
        }
        if (!ok) return refuse("material list");
        // Mesh block: one mesh per material index, its count of indices.
        if (!skip_gap(c, r.gaps[2]) || c.remaining() < PACKED_MESH_HEADER_SIZE)
            return refuse("mesh block");
        c.skip(8);
        const u32 meshes = c.be16();
        c.skip(2);
        const u32 total = c.be32();
        c.skip(4);
        // Three indices per triangle: a geometry with 50 triangles must state a total of 150.
        if (u64(meshes) * (PACKED_MESH_SIZE + 4) > c.remaining() || u64(total) != u64(r.tris) * 3)
            return refuse("meshes");
        std::vector<u32> counts(meshes);
        std::vector<u16> materials(meshes);
        u64 sum = 0;
        for (u32& n : counts) {
            c.skip(4);
            n = c.be32();
            c.skip(4);
            sum += n;
        }
        for (u16& m : materials) {
            const u32 i = c.be32();
            // There are at most 4096 materials, so a valid index also fits the 16 bits of a
            // triangle's matIndex.
            if (i >= mats.size()) return refuse("mesh material");
            m = u16(i);
            if (!g->matList.materials[i]->texture) debug_error_message("Mesh uses no texture!\n");
        }
        ++g_meshSerial;
        // decode_display_list depends on this sum: it bounds the number of triangles written over
        // all meshes.
        if (sum != total) return refuse("mesh index counts");
        if (!skip_gap(c, r.gaps[3]) || r.native > c.remaining()) return refuse("native data");
        const u8* native = c.view(r.native).data();
        if (!geoSetNativeData(g, native, r.native, counts, materials)) return false;
        if (!skip_gap(c, r.gaps[4]) || !skinListLoadBuf(c, g)) return false;
        // A new geometry is locked; unlocking makes the kit build its meshes from the triangles
        // and their material indexes, so the triangles must be complete by now.
        if (!RpGeometryUnlock(g)) return refuse("triangles");
    }
    return true;
}

// Joins frames and geometries by index. One geometry may be used by several atomics, each holding
// its own reference.
bool atomicListLoadBuf(cursor& c, RpClump* clump, const std::vector<RwFrame*>& frames,
                       const std::vector<RpGeometry*>& geometries) {
    const u32 count = c.be32();
    const u32 gap = c.be32();
    c.skip(8);
    if (!c.ok() || count > kMaxAtomics || !skip_gap(c, gap) ||
        u64(count) * PACKED_ATOMIC_WORDS * 4 > c.remaining())
        return refuse("atomic list");
    for (u32 i = 0; i < count; ++i) {
        const u32 flags = c.be32(), frame = c.be32(), geometry = c.be32();
        c.skip(4);
        const u32 word = c.be32();
        c.skip(4);
        // Checked before the atomic is created, so a bad row leaves nothing to free.
        if (frame >= frames.size() || geometry >= geometries.size()) return refuse("atomic rows");
        RpAtomic* a = RpAtomicCreate();
        if (!a) return refuse("no memory for an atomic");
        a->object.object.flags = RwUInt8(flags);
        // The word has a place only when the atomic plug-in is attached.
        if (QxsobjLocalOffset > 0) QXSOBJDATA(a)->word = word;
        RpAtomicSetFrame(a, frames[frame]);
        RpAtomicSetGeometry(a, geometries[geometry], 0);
        if (RpSkinGeometryGetSkin(geometries[geometry])) {
            RpSkinAtomicSetType(a, rpSKINTYPEGENERIC);
            RpSkinAtomicSetType(a, rpSKINTYPEMATFX);
        }
        // From here the clump owns the atomic and destroys it with itself.
        RpClumpAddAtomic(clump, a);
    }
    return true;
}

// What a failed load made: atomics, geometries with their materials and textures, frames, the
// clump.
void gameClumpUnloadBuf(RpClump* clump) {
    // The owner slot is still null at this point, so this does not free the packed_owner; SkinLoad
    // does that after a failure.
    RpClumpDestroy(clump);
}

// The header is 44 bytes, with four gaps starting at byte 8, one before each of the four lists.
// Returns null on failure with the clump already destroyed.
RpClump* gameClumpLoadBuf(cursor& c, packed_owner* o) {
    c.skip(8);
    u32 gaps[4];
    for (u32& g : gaps)
        g = c.be32();
    c.skip(20);
    if (!c.ok()) {
        refuse("clump block header");
        return nullptr;
    }
    RpClump* clump = RpClumpCreate();
    if (!clump) return nullptr;
    std::vector<RwFrame*> frames;
    std::vector<RpGeometry*> geometries;
    // The chain stops at the first failure, so a later stage does not see half-filled frames or
    // geometries.
    bool ok = skip_gap(c, gaps[0]) && frameListLoadBuf(c, clump, frames);
    ok = ok && skip_gap(c, gaps[1]) && hAnimListLoadBuf(c, frames);
    ok = ok && skip_gap(c, gaps[2]) && geometryListLoadBuf(c, o, geometries);
    ok = ok && skip_gap(c, gaps[3]) && atomicListLoadBuf(c, clump, frames, geometries);
    if (!ok && c.failed()) refuse("clump block truncated");
    // The atomics hold their own references.
    geometryListUnloadBuf(geometries);
    if (!ok) {
        gameClumpUnloadBuf(clump);
        return nullptr;
    }
    return clump;
}

// Depth first below the frame: the first frame with a hierarchy.
RwFrame* find_hierarchy(RwFrame* frame, void* data) {
    auto* out = static_cast<RpHAnimHierarchy**>(data);
    // Returning null ends the walk over the siblings. The test of *out after the inner walk
    // carries that stop up through the levels above.
    if (*out) return nullptr;
    if (RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(frame)) {
        *out = h;
        return nullptr;
    }
    RwFrameForAllChildren(frame, find_hierarchy, data);
    return *out ? nullptr : frame;
}

RpAtomic* set_hierarchy_cb(RpAtomic* atomic, void* data) {
    SetHierarchyForSkinAtomic(atomic, static_cast<RpHAnimHierarchy*>(data));
    return atomic;
}

// The inverse of a matrix whose rotation rows are exactly the identity and whose translation
// is finite, bit for bit as the kit's general inverse gives it (the same sums in double, with
// the identity's zeros, so signed zeros come out alike); false for any other matrix.
bool invert_translation(RwMatrix* dst, const RwMatrix* src) {
    static constexpr RwReal kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The rows' bits against the identity's (+0 only), and the translation's exponents.
    const RwReal rows[9] = {src->right.x, src->right.y, src->right.z, src->up.x, src->up.y,
                            src->up.z,    src->at.x,    src->at.y,    src->at.z};
    // differ stays 0 only if all nine values match bit for bit, so a -0 in the rotation rows is
    // turned down. infinite becomes 1 for an infinity or a NaN, whose exponent bits are all ones.
    u32 differ = 0, infinite = 0;
    for (int i = 0; i < 9; ++i)
        differ |= std::bit_cast<u32>(rows[i]) ^ std::bit_cast<u32>(kIdentity[i]);
    for (RwReal x : {src->pos.x, src->pos.y, src->pos.z})
        infinite |= u32((std::bit_cast<u32>(x) & 0x7F800000u) == 0x7F800000u);
    if (differ | infinite) return false;
    // Translation and flags are read into locals before the first write, so dst may be the same
    // matrix as src.
    const double t[3] = {src->pos.x, src->pos.y, src->pos.z};
    double p[3];
    // The products with zero matter for the sign: a translation of (2, 0, 0) gives (-2, -0, -0).
    for (int j = 0; j < 3; ++j)
        p[j] = -(t[0] * kIdentity[j] + t[1] * kIdentity[3 + j] + t[2] * kIdentity[6 + j]);
    const RwUInt32 flags = src->flags;
    dst->right = {1, 0, 0};
    dst->up = {0, 1, 0};
    dst->at = {0, 0, 1};
    dst->pos = {static_cast<RwReal>(p[0]), static_cast<RwReal>(p[1]), static_cast<RwReal>(p[2])};
    dst->flags = flags;
    return true;
}

} // namespace

RpHAnimHierarchy* GetChildFrameHierarchy(RwFrame* frame, RpHAnimHierarchy** out) {
    *out = nullptr;
    // Starts with the children, so a hierarchy on the given frame itself is not found.
    RwFrameForAllChildren(frame, find_hierarchy, out);
    return *out;
}

// hierarchy must not be null when the atomic has a skin, since its matrix array is looked at.
RpAtomic* SetHierarchyForSkinAtomic(RpAtomic* atomic, RpHAnimHierarchy* hierarchy) {
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    const RpSkin* skin = g ? RpSkinGeometryGetSkin(g) : nullptr;
    if (skin && hierarchy->pMatrixArray) {
        // The hierarchy starts in the bind pose.
        const RwMatrix* stb = RpSkinGetSkinToBoneMatrices(skin);
        const RwUInt32 n = RpSkinGetNumBones(skin);
        // Stops at the smaller of bone count and node count, so neither array is overrun. Matrix i
        // becomes the inverse of skin-to-bone matrix i, which is where that bone stands in the
        // bind pose.
        for (RwUInt32 i = 0; i < n && RwInt32(i) < hierarchy->numNodes; ++i)
            if (!invert_translation(&hierarchy->pMatrixArray[i], &stb[i]))
                RwMatrixInvert(&hierarchy->pMatrixArray[i], &stb[i]);
    }
    return atomic;
}

namespace {

// The model's own copy of the clump block, on a 128-byte boundary, loaded; its header or 0.
void* clumpLoad(const u8* block_bytes, u32 length, packed_owner* o) {
    // The extra 127 bytes leave room to move the start up. A base of 0x1010 becomes 0x108F after
    // the addition and 0x1080 after the mask.
    o->copy_base = RwMalloc(size_t(length) + 127);
    if (!o->copy_base) return nullptr;
    auto* block = reinterpret_cast<u8*>((reinterpret_cast<std::uintptr_t>(o->copy_base) + 127) &
                                        ~std::uintptr_t(127));
    std::memcpy(block, block_bytes, length);
    cursor c(block, length);
    // Stays null after a failure, when gameClumpLoadBuf has already destroyed what it made.
    o->object.clump = gameClumpLoadBuf(c, o);
    if (!o->object.clump) return nullptr;
    o->object.header = block;
    return block;
}

// The rasters, then the clump block at `offset`: the object record, or 0.
skin_object_record* objectLoad(const u8* data, u32 offset, u32 length, packed_owner* o) {
    // This cursor ends where the clump block begins, so raster data cannot run into it.
    cursor rasters(data, offset);
    if (!rasterListLoad(rasters, o) || !clumpLoad(data + offset, length, o)) return nullptr;
    return &o->object;
}

} // namespace

// The returned record belongs to the clump and is freed with it, so callers must not free it or
// keep it after destroying the clump. Null means nothing was left behind.
skin_model_record* SkinLoad(const u8* data, u32 clump_offset, u32 clump_length, u32 available) {
    if (g_ownerOffset < 0) {
        refuse("the packed-model plug-in is not attached");
        return nullptr;
    }
    // The offset is tested first, so the subtraction after it cannot wrap below zero.
    if (!data || clump_offset > available || clump_length > available - clump_offset ||
        clump_length == 0) {
        refuse("clump block outside the entry");
        return nullptr;
    }
    void* mem = RwMalloc(sizeof(packed_owner));
    if (!mem) return nullptr;
    auto* o = new (mem) packed_owner{};
    // Counted before loading because release_owner lowers the count on the failure path as well.
    ++g_alive;
    o->model = {&o->object, nullptr, 0, 1};
    o->object = {nullptr, nullptr, 0, 1};
    if (!objectLoad(data, clump_offset, clump_length, o)) {
        release_owner(o, nullptr);
        return nullptr;
    }
    RpClump* clump = o->object.clump;
    // From here destroying the clump frees the owner. It is set only after a complete load, so a
    // failure does not release the owner twice.
    owner_of(clump) = o;
    RpHAnimHierarchy* h = nullptr;
    // A model without a hierarchy below its root is still valid; its record keeps a null hierarchy
    // and a node count of 0.
    if (GetChildFrameHierarchy(RpClumpGetFrame(clump), &h) && h->numNodes > 0) {
        RpClumpForAllAtomics(clump, set_hierarchy_cb, h);
        RpHAnimHierarchySetKeyFrameCallBacks(h, rpHANIMSTDKEYFRAMETYPEID);
        o->model.hierarchy = h;
        o->model.node_count = h->numNodes;
    }
    return &o->model;
}

// Must run before the first clump is created, because plug-in space is fixed when an object is
// allocated. A negative offset means failure, and SkinLoad then refuses to load.
RwBool RpClumpPackedModelPluginAttach() {
    g_ownerOffset = RpClumpRegisterPlugin(sizeof(packed_owner*), kOwnerPluginId, owner_ctor,
                                          owner_dtor, owner_copy);
    return g_ownerOffset >= 0;
}

// Counts owners, not clumps: clones add nothing, and it returns to 0 when the loaded originals
// have been destroyed.
s32 packed_models_alive() {
    return g_alive;
}
