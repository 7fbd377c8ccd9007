#pragma once
// Fighter 11's ice man (0x80CF/4), made in code (content/iceman_model.cpp).
#include "content/model_writer.h"

namespace content {

inline constexpr u32 kIceManArt = 0x80CF0004;
model_desc iceman_model();

} // namespace content
