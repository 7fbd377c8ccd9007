#pragma once
// Bodies of the kit plug-in chunks a model carries (skin, hierarchy), as the kit's stream format
// lays them out, and the bounding sphere the writers store.
#include "content/model_writer.h"

namespace content {

bytes skin_chunk_body(const model_geometry& geometry);
bytes hanim_chunk_body(const model_frame& frame);
// The geometry's sphere, or one around its positions when its radius is 0.
std::array<f32, 4> model_sphere(const model_geometry& geometry);

} // namespace content
