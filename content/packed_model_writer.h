#pragma once
// The writer of packed skinned models (assets/packed_model_format.h).
#include "content/model_writer.h"

namespace content {

// The entry's bytes: the model, and one raster of `tex_w` x `tex_h` RGB5A3 texels named
// `texture` (none for "") in the two-tone checker of `colour`.
bytes write_packed_model(const model_desc& model, const std::string& texture, u32 tex_w, u32 tex_h,
                         u32 colour);

} // namespace content
