/*
 * Serialises a model description into a clump, the kit's tree of nested, length-prefixed chunks. A
 * header carries its body's size, so the tree is built from the leaves up: materials go into
 * geometries, then frames, geometries and atomics go into the clump in that order. Skin and
 * hierarchy bodies come from model_chunks.cpp and travel in extension chunks. write_stream_model
 * gives the bare clump, and stream_model_entry puts the texture range in front of it for a
 * section.
 */
#include "content/model_writer.h"

#include "content/model_chunks.h"
#include "platform/kit3d/StreamFormat.h"
#include "render/qx_plugins.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace content {

namespace {

struct le_bytes {
    bytes b;
    void u32le(u32 v) {
        for (int s = 0; s <= 24; s += 8)
            b.push_back(static_cast<u8>(v >> s));
    }
    void u16le(u16 v) {
        b.push_back(static_cast<u8>(v));
        b.push_back(static_cast<u8>(v >> 8));
    }
    void f32le(f32 v) { u32le(std::bit_cast<u32>(v)); }
    void append(const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
};

// The size counts the body alone, without the 12 bytes of type, size and version, so a 4-byte body
// gives a 16-byte chunk with size 4.
bytes chunk(u32 type, const bytes& body) {
    le_bytes c;
    c.u32le(type);
    c.u32le(static_cast<u32>(body.size()));
    c.u32le(RW_LIBRARY_VERSION);
    c.append(body);
    return c.b;
}

// The terminator goes in before the padding to a multiple of four, so "abcd" takes 8 bytes: four
// letters, its zero and three more.
bytes string_chunk(const std::string& text) {
    bytes body(text.begin(), text.end());
    body.push_back(0);
    while (body.size() % 4)
        body.push_back(0);
    return chunk(rwID_STRING, body);
}

// The extension chunk of plug-in chunks {id, body}.
bytes extension(const std::vector<std::pair<u32, bytes>>& plugins) {
    bytes body;
    for (const auto& [id, data] : plugins) {
        const bytes c = chunk(id, data);
        body.insert(body.end(), c.begin(), c.end());
    }
    return chunk(rwID_EXTENSION, body);
}

bytes material_chunk(const model_material& m) {
    le_bytes s;
    s.u32le(0);
    for (u8 c : {m.r, m.g, m.b, m.a})
        s.b.push_back(c);
    s.u32le(0);
    // This flag tells the reader whether a texture chunk follows, so it must use the same test as
    // the block below.
    s.u32le(m.texture.empty() ? 0 : 1);
    s.f32le(1.0f), s.f32le(1.0f), s.f32le(1.0f);
    le_bytes body;
    body.append(chunk(rwID_STRUCT, s.b));
    if (!m.texture.empty()) {
        le_bytes t;
        t.u32le(rwFILTERLINEAR | rwTEXTUREADDRESSWRAP << 8 | rwTEXTUREADDRESSWRAP << 12);
        le_bytes tb;
        tb.append(chunk(rwID_STRUCT, t.b));
        tb.append(string_chunk(m.texture));
        tb.append(string_chunk(""));
        tb.append(extension({}));
        body.append(chunk(rwID_TEXTURE, tb.b));
    }
    le_bytes game;
    game.u32le(QX_PLUGIN_STREAM_VERSION);
    game.u32le(m.word);
    game.f32le(m.shininess);
    body.append(extension({{QXMATERIAL_PLUGIN_ID, game.b}}));
    return chunk(rwID_MATERIAL, body.b);
}

bytes geometry_chunk(const model_geometry& g) {
    const u32 v = static_cast<u32>(g.positions.size());
    u32 format = rpGEOMETRYPOSITIONS | rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR;
    if (!g.normals.empty()) format |= rpGEOMETRYNORMALS;
    if (!g.colours.empty()) format |= rpGEOMETRYPRELIT;
    if (!g.uvs.empty()) format |= rpGEOMETRYTEXTURED;
    // A textured first material asks for coordinates even when the geometry has none; the vertices
    // then get 0, 0 below, so the data still matches the format word. Later materials are not
    // looked at.
    if (!g.materials.empty() && !g.materials[0].texture.empty()) format |= rpGEOMETRYTEXTURED;
    const bool uvs = format & rpGEOMETRYTEXTURED;
    le_bytes s;
    s.u32le(format);
    s.u32le(static_cast<u32>(g.triangles.size()));
    s.u32le(v);
    s.u32le(1 + static_cast<u32>(g.morph_targets.size()));
    s.f32le(1.0f), s.f32le(1.0f), s.f32le(1.0f);
    if (v) {
        // Colours are written for all vertices or for none, as the prelit bit says; a list shorter
        // than the vertex count is filled up with opaque black.
        for (u32 i = 0; i < v && !g.colours.empty(); ++i)
            for (u8 c : i < g.colours.size() ? g.colours[i] : std::array<u8, 4>{0, 0, 0, 255})
                s.b.push_back(c);
        if (uvs)
            for (u32 i = 0; i < v; ++i) {
                const std::array<f32, 2> uv =
                    i < g.uvs.size() ? g.uvs[i] : std::array<f32, 2>{0, 0};
                s.f32le(uv[0]), s.f32le(uv[1]);
            }
        for (const model_triangle& t : g.triangles) {
            s.u16le(t.v0), s.u16le(t.v1), s.u16le(t.v2), s.u16le(t.material);
        }
    }
    // Every target has the vertex count of target 0; its sphere is target 0's.
    const std::array<f32, 4> sphere = model_sphere(g);
    // The two flags after the sphere say which arrays follow. A further target with fewer
    // positions or normals than the base takes the base's values for the rest, so those vertices
    // stay still. Being that fallback, a non-empty g.normals needs one normal per vertex.
    auto target = [&](const std::vector<std::array<f32, 3>>& positions,
                      const std::vector<std::array<f32, 3>>& normals) {
        for (f32 f : sphere)
            s.f32le(f);
        s.u32le(v ? 1 : 0);
        s.u32le(v && !g.normals.empty() ? 1 : 0);
        if (!v) return;
        for (u32 i = 0; i < v; ++i) {
            const std::array<f32, 3> p = i < positions.size() ? positions[i] : g.positions[i];
            s.f32le(p[0]), s.f32le(p[1]), s.f32le(p[2]);
        }
        if (!g.normals.empty())
            for (u32 i = 0; i < v; ++i) {
                const std::array<f32, 3> n = i < normals.size() ? normals[i] : g.normals[i];
                s.f32le(n[0]), s.f32le(n[1]), s.f32le(n[2]);
            }
    };
    target(g.positions, g.normals);
    for (const model_morph_target& t : g.morph_targets)
        target(t.positions, t.normals);
    le_bytes list;
    // All ones, or -1, marks a material written out in full below; an index here would point back
    // at an earlier material in the list.
    list.u32le(static_cast<u32>(g.materials.size()));
    for (std::size_t i = 0; i < g.materials.size(); ++i)
        list.u32le(0xFFFFFFFFu);
    le_bytes ml;
    ml.append(chunk(rwID_STRUCT, list.b));
    for (const model_material& m : g.materials)
        ml.append(material_chunk(m));

    le_bytes body;
    body.append(chunk(rwID_STRUCT, s.b));
    body.append(chunk(rwID_MATLIST, ml.b));
    std::vector<std::pair<u32, bytes>> plugins;
    if (!g.skin.skin_to_bone.empty()) plugins.push_back({rwID_SKINPLUGIN, skin_chunk_body(g)});
    body.append(extension(plugins));
    return chunk(rwID_GEOMETRY, body.b);
}

// The frame records sit together in one struct and the extensions follow in the same order, one
// per frame even when empty, because position is what ties an extension to its frame. A root's
// parent of -1 goes out as 0xFFFFFFFF.
bytes frame_list_chunk(const model_desc& m) {
    le_bytes s;
    s.u32le(static_cast<u32>(m.frames.size()));
    for (const model_frame& f : m.frames) {
        for (f32 x : f.matrix)
            s.f32le(x);
        s.u32le(static_cast<u32>(f.parent));
        s.u32le(0);
    }
    le_bytes body;
    body.append(chunk(rwID_STRUCT, s.b));
    for (const model_frame& f : m.frames) {
        std::vector<std::pair<u32, bytes>> plugins;
        if (f.node_id >= 0 || !f.nodes.empty())
            plugins.push_back({rwID_HANIMPLUGIN, hanim_chunk_body(f)});
        body.append(extension(plugins));
    }
    return chunk(rwID_FRAMELIST, body.b);
}

} // namespace

// Around every morph target, so a morphing atomic is never culled while in view.
std::array<f32, 4> model_sphere(const model_geometry& g) {
    // A radius given by the caller wins, and without positions the stored sphere goes back as it
    // is, which also keeps positions[0] below valid.
    if (g.sphere[3] > 0.0f || g.positions.empty()) return g.sphere;
    std::vector<const std::vector<std::array<f32, 3>>*> sets = {&g.positions};
    for (const model_morph_target& t : g.morph_targets)
        sets.push_back(&t.positions);
    std::array<f32, 3> lo = g.positions[0], hi = g.positions[0];
    for (const auto* set : sets)
        for (const auto& p : *set)
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    // The centre is that of the bounding box, and the radius reaches the farthest point from it:
    // (0, 0, 0), (4, 0, 0) and (0, 3, 0) give centre (2, 1.5, 0) and radius 2.5. Distances need
    // the final centre, hence the second pass.
    std::array<f32, 4> s{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f,
                         0.0f};
    for (const auto* set : sets)
        for (const auto& p : *set) {
            const f32 dx = p[0] - s[0], dy = p[1] - s[1], dz = p[2] - s[2];
            s[3] = std::max(s[3], std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    return s;
}

bytes write_stream_model(const model_desc& m) {
    le_bytes count;
    count.u32le(static_cast<u32>(m.atomics.size()));
    le_bytes gl;
    le_bytes gcount;
    gcount.u32le(static_cast<u32>(m.geometries.size()));
    gl.append(chunk(rwID_STRUCT, gcount.b));
    for (const model_geometry& g : m.geometries)
        gl.append(geometry_chunk(g));

    le_bytes body;
    body.append(chunk(rwID_STRUCT, count.b));
    body.append(frame_list_chunk(m));
    body.append(chunk(rwID_GEOMETRYLIST, gl.b));
    // Atomics name their frame and geometry by index, so the two lists above must keep the
    // description's order.
    for (const model_atomic& a : m.atomics) {
        le_bytes s;
        s.u32le(static_cast<u32>(a.frame));
        s.u32le(static_cast<u32>(a.geometry));
        s.u32le(a.flags);
        s.u32le(0);
        le_bytes game;
        game.u32le(QX_PLUGIN_STREAM_VERSION);
        game.u32le(a.word);
        le_bytes ab;
        ab.append(chunk(rwID_STRUCT, s.b));
        std::vector<std::pair<u32, bytes>> plugins = {{QXSOBJ_PLUGIN_ID, game.b}};
        // A skinned geometry's atomic draws through the skin pipeline, posed by its hierarchy.
        if (a.geometry >= 0 && static_cast<std::size_t>(a.geometry) < m.geometries.size() &&
            !m.geometries[static_cast<std::size_t>(a.geometry)].skin.skin_to_bone.empty()) {
            le_bytes skin;
            skin.u32le(rwKITPLUGINSTREAMVERSION);
            skin.u32le(0); // the generic skin pipeline
            plugins.push_back({rwID_SKINPLUGIN, skin.b});
        }
        ab.append(extension(plugins));
        body.append(chunk(rwID_ATOMIC, ab.b));
    }
    body.append(extension({}));
    return chunk(rwID_CLUMP, body.b);
}

section_entry stream_model_entry(const model_desc& model, s32 first_texture, s32 last_texture) {
    bytes data;
    // These two words go out high byte first, unlike the clump behind them: a first texture of 1
    // becomes 00 00 00 01. The clump starts at byte 8 of the entry.
    for (s32 w : {first_texture, last_texture})
        for (int s = 24; s >= 0; s -= 8)
            data.push_back(static_cast<u8>(static_cast<u32>(w) >> s));
    const bytes clump = write_stream_model(model);
    data.insert(data.end(), clump.begin(), clump.end());
    section_entry e;
    e.type_word = SEC_TYPE_STREAM_MODEL;
    e.data = std::move(data);
    return e;
}

} // namespace content
