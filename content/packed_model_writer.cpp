/*
 * Serialises a model description into big-endian bytes: a texture list, then one block holding
 * frames, hierarchy, geometries and atomics. write_packed_model builds both parts before the
 * entry, because their sizes stand in front of them. clump_block gathers the block from separate
 * buffers, and native_data packs a geometry's draw lists and vertex arrays for it. The functions
 * share no state, but they must agree on one order: materials that have triangles, by rising
 * index, both in the draw lists and in the mesh tables.
 */
#include "content/packed_model_writer.h"

#include "assets/packed_model_format.h"
#include "content/model_chunks.h"

#include <bit>

namespace content {

namespace {

// A growing buffer that writes the high byte first whatever the host's order: w(0x11223344) gives
// 11 22 33 44. Alignment in pad_to counts from this buffer's own start, not from where the bytes
// are later appended.
struct be_bytes {
    bytes b;
    void w(u32 v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<u8>(v >> s));
    }
    void h(u16 v) {
        b.push_back(static_cast<u8>(v >> 8));
        b.push_back(static_cast<u8>(v));
    }
    void f(f32 v) { w(std::bit_cast<u32>(v)); }
    void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
    // Always takes PACKED_NAME_SIZE bytes. A shorter name is filled up with zeros and a longer one
    // is cut, so the last byte stays a terminator.
    void name(const std::string& s) {
        for (u32 i = 0; i < PACKED_NAME_SIZE; ++i)
            b.push_back(i + 1 < PACKED_NAME_SIZE && i < s.size() ? s[i] : 0);
    }
    void append(const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
    void pad_to(std::size_t unit) {
        while (b.size() % unit)
            b.push_back(0);
    }
};

// Only the number of positions is stored, so normals and uvs, when present, need one entry per
// position. A triangle's material must be a valid index into materials, as it picks the list
// directly.
bytes native_data(const model_geometry& g) {
    const u32 v = static_cast<u32>(g.positions.size());
    // One mesh per material that has triangles, in material order.
    std::vector<std::vector<u16>> lists(g.materials.size());
    for (const model_triangle& t : g.triangles)
        for (u16 i : {t.v0, t.v1, t.v2})
            lists[t.material].push_back(i);
    std::vector<bytes> dls;
    for (const auto& l : lists) {
        if (l.empty()) continue;
        be_bytes d;
        // One command byte, a 16-bit index count and the indices, padded to 32. Two triangles take
        // 1 + 2 + 12 = 15 bytes and become 32. The 16-bit count limits one material to 21845
        // triangles.
        d.b.push_back(PACKED_DL_DRAW_TRIANGLES);
        d.h(static_cast<u16>(l.size()));
        for (u16 i : l)
            d.h(i);
        d.pad_to(32);
        dls.push_back(d.b);
    }
    be_bytes n;
    n.w(v);
    n.w(PACKED_NATIVE_POSITIONS | (g.normals.empty() ? 0 : PACKED_NATIVE_NORMALS));
    n.w(g.uvs.empty() ? 0 : 1);
    // Three words are already written, so this fills the header up to the word where the size
    // pairs begin.
    n.zeros(4 * (PACKED_NATIVE_HEADER_PAIRS_AT - 3));
    for (const bytes& d : dls)
        n.w(static_cast<u32>(d.size())), n.w(0);
    n.pad_to(32);
    for (const bytes& d : dls) {
        n.append(d);
        // A list starts on a 32-byte boundary and is a multiple of 32 long, so 63 zeros and one
        // byte of padding leave 64 zero bytes behind it. The size in the header does not count
        // them.
        n.zeros(63);
        n.pad_to(32);
    }
    for (const auto& p : g.positions)
        n.f(p[0]), n.f(p[1]), n.f(p[2]);
    n.pad_to(32);
    if (!g.normals.empty()) {
        for (const auto& p : g.normals)
            n.f(p[0]), n.f(p[1]), n.f(p[2]);
        n.pad_to(32);
    }
    if (!g.uvs.empty()) {
        for (const auto& p : g.uvs)
            n.f(p[0]), n.f(p[1]);
        n.pad_to(32);
    }
    n.zeros(32); // the size counts 32 bytes past the arrays
    return n.b;
}

// With positions only the result is 0x62; normals and uvs together make it 0x76. The tests match
// those in native_data, so the flags agree with the arrays written there.
u32 format_of(const model_geometry& g) {
    u32 format = 0x02 | 0x20 | 0x40; // positions, lit, modulated by the material colour
    if (!g.normals.empty()) format |= 0x10;
    if (!g.uvs.empty()) format |= 0x04;
    return format;
}

bytes clump_block(const model_desc& m, const std::vector<std::string>& rasters) {
    // Parts first, then the header with their gaps.
    be_bytes frames;
    frames.w(static_cast<u32>(m.frames.size()));
    frames.w(0);
    // This number and the zero bytes written after the next word must stay equal.
    frames.w(4); // a gap before the rows
    frames.w(0);
    frames.zeros(4);
    for (const model_frame& f : m.frames) {
        frames.w(static_cast<u32>(f.parent));
        for (f32 x : f.matrix)
            frames.f(x);
        frames.w(0);
    }
    be_bytes hier;
    // First one fixed record of 28 bytes for each frame, then the node tables in the same frame
    // order. A frame flagged PACKED_HIERARCHY_NO_MATRICES keeps its node count in the record but
    // gets no table.
    for (const model_frame& f : m.frames) {
        hier.w(static_cast<u32>(f.nodes.size()));
        hier.w(0);
        hier.w(0);
        hier.w(static_cast<u32>(f.node_id));
        hier.w(f.hierarchy_flags);
        hier.w(36);
        hier.w(0);
    }
    for (const model_frame& f : m.frames)
        if (!(f.hierarchy_flags & PACKED_HIERARCHY_NO_MATRICES))
            for (std::size_t n = 0; n < f.nodes.size(); ++n) {
                hier.w(static_cast<u32>(f.nodes[n].id));
                hier.w(static_cast<u32>(n));
                hier.w(static_cast<u32>(f.nodes[n].flags));
            }
    be_bytes geoms;
    geoms.w(0);
    geoms.w(static_cast<u32>(m.geometries.size()));
    geoms.zeros(12);
    geoms.w(0);
    geoms.w(0);
    // Packed ahead of the records because each record starts with the size of its geometry's
    // native data. The bodies follow after the last record, in the same order.
    std::vector<bytes> natives;
    for (const model_geometry& g : m.geometries)
        natives.push_back(native_data(g));
    for (std::size_t i = 0; i < m.geometries.size(); ++i) {
        const model_geometry& g = m.geometries[i];
        geoms.w(static_cast<u32>(natives[i].size()));
        geoms.w(format_of(g));
        geoms.w(static_cast<u32>(g.triangles.size()));
        geoms.w(static_cast<u32>(g.positions.size()));
        geoms.w(1);
        geoms.zeros(20);
        for (int k = 0; k < 5; ++k)
            geoms.w(0); // no gaps
        geoms.zeros(20);
    }
    for (std::size_t i = 0; i < m.geometries.size(); ++i) {
        const model_geometry& g = m.geometries[i];
        for (f32 x : model_sphere(g))
            geoms.f(x);
        geoms.w(static_cast<u32>(g.materials.size()));
        geoms.w(0);
        geoms.w(0);
        for (const model_material& mat : g.materials) {
            geoms.w(0);
            for (u8 c : {mat.r, mat.g, mat.b, mat.a})
                geoms.b.push_back(c);
            geoms.w(0);
            geoms.f(1.0f), geoms.f(1.0f), geoms.f(1.0f);
            geoms.zeros(20);
            geoms.name(mat.texture);
            geoms.name("");
            geoms.zeros(4);
            geoms.w(2); // linear
            geoms.zeros(8);
            geoms.w(0);
            geoms.w(mat.word);
            geoms.f(mat.shininess);
            geoms.w(0);
        }
        // Rebuilds the choice native_data made. Triangle counts of 4, 0 and 2 give index counts
        // 12, 0 and 6, so used is {0, 2} and matches the two draw lists.
        std::vector<u32> counts(g.materials.size(), 0);
        for (const model_triangle& t : g.triangles)
            counts[t.material] += 3;
        std::vector<u32> used;
        for (u32 k = 0; k < counts.size(); ++k)
            if (counts[k]) used.push_back(k);
        geoms.w(0);
        geoms.w(0);
        geoms.h(static_cast<u16>(used.size()));
        geoms.h(0);
        geoms.w(static_cast<u32>(g.triangles.size() * 3));
        geoms.w(0);
        for (u32 k : used)
            geoms.w(0), geoms.w(counts[k]), geoms.w(0);
        for (u32 k : used)
            geoms.w(k);
        geoms.append(natives[i]);
        const model_skin& s = g.skin;
        // Without bones only this short header is written. With them, each bone's matrix and index
        // follow, then a row per vertex that repeats its position and normal beside the weights,
        // so indices and weights need as many entries as positions.
        geoms.w(static_cast<u32>(s.skin_to_bone.size()));
        geoms.w(0);
        geoms.w(0);
        geoms.w(0);
        geoms.w(0);
        geoms.w(s.skin_to_bone.empty() ? 0 : 1);
        for (std::size_t b = 0; b < s.skin_to_bone.size(); ++b) {
            for (f32 x : s.skin_to_bone[b])
                geoms.f(x);
            geoms.w(static_cast<u32>(b));
        }
        if (!s.skin_to_bone.empty())
            for (std::size_t v = 0; v < g.positions.size(); ++v) {
                for (u8 x : s.indices[v])
                    geoms.b.push_back(x);
                for (f32 x : s.weights[v])
                    geoms.f(x);
                for (f32 x : g.positions[v])
                    geoms.f(x);
                if (!g.normals.empty())
                    for (f32 x : g.normals[v])
                        geoms.f(x);
            }
    }
    be_bytes atoms;
    atoms.w(static_cast<u32>(m.atomics.size()));
    atoms.w(0);
    atoms.w(0);
    atoms.w(0);
    for (const model_atomic& a : m.atomics) {
        atoms.w(a.flags);
        atoms.w(static_cast<u32>(a.frame));
        atoms.w(static_cast<u32>(a.geometry));
        atoms.w(0);
        atoms.w(a.word);
        atoms.w(0);
    }
    (void)rasters;
    be_bytes block;
    const u32 gap_before_frames = 8;
    block.w(0);
    block.w(0);
    block.w(gap_before_frames);
    block.w(0);
    block.w(0);
    block.w(0);
    block.zeros(20);
    // The same constant is written into the header above, so the stated gap and the real one
    // cannot drift apart.
    block.zeros(gap_before_frames);
    block.append(frames.b);
    block.append(hier.b);
    block.append(geoms.b);
    block.append(atoms.b);
    return block.b;
}

} // namespace

// An empty texture name gives a list with no textures, and the size and colour then go unused.
// Otherwise the texture is a single opaque colour taken from 0xRRGGBB: 0x804020 gives 128, 64, 32.
bytes write_packed_model(const model_desc& model, const std::string& texture, u32 tex_w, u32 tex_h,
                         u32 colour) {
    std::vector<std::string> names;
    if (!texture.empty()) names.push_back(texture);
    be_bytes list;
    list.w(0);
    list.w(static_cast<u32>(names.size()));
    list.zeros(12);
    list.w(0);
    list.w(0);
    std::vector<bytes> texels;
    for (const std::string& n : names) {
        texels.push_back(encode_rgb5a3(tex_w, tex_h, static_cast<u8>(colour >> 16),
                                       static_cast<u8>(colour >> 8), static_cast<u8>(colour), 255));
        list.w(static_cast<u32>(texels.back().size()));
        list.w(0x0100); // RGB5A3
        list.w(0);
        // Counts the terminating zero that the name loop below adds.
        list.w(static_cast<u32>(n.size() + 1));
        list.w(tex_w);
        list.w(tex_h);
        list.w(16);
        list.w(tex_w * 2);
        list.zeros(12);
    }
    for (const std::string& n : names) {
        list.b.insert(list.b.end(), n.begin(), n.end());
        list.b.push_back(0);
    }
    for (const bytes& t : texels)
        list.append(t);
    // The padding is part of the list size stored in the entry, so the block begins exactly 8 +
    // that size bytes from the entry's start.
    list.pad_to(128);
    const bytes block = clump_block(model, names);
    be_bytes entry;
    entry.w(static_cast<u32>(list.b.size()));
    entry.w(static_cast<u32>(block.size()));
    entry.append(list.b);
    entry.append(block);
    return entry.b;
}

} // namespace content
