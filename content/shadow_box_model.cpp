/*
 * Builds one quad as a model description with a single material and atomic, then turns it into a
 * section entry through the stream model writer.
 */
#include "content/shadow_box_model.h"

namespace content {

model_desc shadow_box_model() {
    model_desc m;
    m.frames.resize(1);
    model_geometry g;
    g.positions = {{-0.5f, 0, -1}, {0.5f, 0, -1}, {0.5f, 0, 1}, {-0.5f, 0, 1}};
    g.normals.assign(4, {0, 1, 0});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles wind so that their edge cross product points along +y, matching the normals.
    g.triangles = {{0, 2, 1, 0}, {0, 3, 2, 0}};
    model_material mat;
    mat.texture = "SHADOWBOX";
    mat.word = 1;
    g.materials.push_back(mat);
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({0, 0, 0x05, 0x80000001u});
    return m;
}

section_entry shadow_box_model_entry(s32 texture) {
    return stream_model_entry(shadow_box_model(), texture, texture);
}

} // namespace content
