#pragma once
// The loading picture as the program holds it. Once the kit has started, the specular
// highlights use the picture's buffer as their pixel memory, so in a process where an earlier
// test started the kit the buffer no longer holds the picture.
#include "render/image.h"

#include <array>
#include <cstring>

namespace testsupport {

// Copied at static initialisation, before any test has run (the buffer itself is constant
// initialised).
inline const std::array<u8, LOADING_IMAGE_SIZE> kProgramLoadingImage = [] {
    std::array<u8, LOADING_IMAGE_SIZE> a;
    std::memcpy(a.data(), loading_image, a.size());
    return a;
}();

// Puts the program's picture back in the buffer, in row order as the program stores it.
inline void restore_program_loading_image() {
    std::memcpy(loading_image, kProgramLoadingImage.data(), kProgramLoadingImage.size());
}

} // namespace testsupport
