#pragma once
// Writers of models: the kit's stream form (a clump chunk, platform/kit3d/StreamFormat.h) and
// the game's packed skinned form (assets/packed_model_format.h), from one description.
#include "content/section_writer.h"

#include <array>
#include <string>
#include <vector>

namespace content {

struct model_material {
    u8 r = 255, g = 255, b = 255, a = 255;
    std::string texture; // "" for none
    u32 word = 0;        // the game's material word
    f32 shininess = 0.0f;
};

struct model_triangle {
    u16 v0, v1, v2, material;
};

// Per vertex, skinned geometries: four node indices and four weights.
struct model_skin {
    std::vector<std::array<u8, 4>> indices;
    std::vector<std::array<f32, 4>> weights;
    std::vector<std::array<f32, 16>> skin_to_bone; // one matrix per bone (row-major RwMatrix)
};

// A further morph target: positions (and normals when the geometry has them) per vertex.
struct model_morph_target {
    std::vector<std::array<f32, 3>> positions;
    std::vector<std::array<f32, 3>> normals;
};

struct model_geometry {
    std::vector<std::array<f32, 3>> positions; // morph target 0
    std::vector<model_morph_target> morph_targets; // targets 1 and on
    std::vector<std::array<f32, 3>> normals; // empty: none
    std::vector<std::array<f32, 2>> uvs;     // empty: none
    std::vector<std::array<u8, 4>> colours;  // prelit RGBA per vertex; empty: none
    std::vector<model_triangle> triangles;
    std::vector<model_material> materials;
    model_skin skin;             // no matrices: not skinned
    std::array<f32, 4> sphere{}; // x, y, z, radius (computed by the writers when radius is 0)
};

struct model_node {
    s32 id;
    s32 flags; // push 2, pop 1
};

struct model_frame {
    s32 parent = -1;
    std::array<f32, 12> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; // right, up, at, pos
    s32 node_id = -1;              // the frame's hierarchy id (-1: none)
    std::vector<model_node> nodes; // a hierarchy on this frame, in depth-first order
    u32 hierarchy_flags = 0;
};

struct model_atomic {
    s32 frame = 0;
    s32 geometry = 0;
    u32 flags = 0x05; // collision test and render
    u32 word = 0;     // the game's atomic word
};

struct model_desc {
    std::vector<model_frame> frames; // row 0 the root; parents before children
    std::vector<model_geometry> geometries;
    std::vector<model_atomic> atomics;
};

// The clump chunk with its children.
bytes write_stream_model(const model_desc& model);
// A section entry: {first texture, last texture} and the clump chunk.
section_entry stream_model_entry(const model_desc& model, s32 first_texture, s32 last_texture);

} // namespace content
