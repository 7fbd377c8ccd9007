#pragma once
// How the texture-transform and animated-texture code reaches a material's alpha maps: one
// seam over the alpha-pass plug-in.
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RxPipeline.h"

namespace texpass {

struct Result {
    bool textured; // the material's texture was bound to map 0
    bool alphaMap; // its alpha map scales the alpha (the TEV needs cleaning up after the draw)
};

// The material's texture on map 0 with the kit's TEV stages, its alpha map on map 1 when it has
// one, and the alpha compare for them.
Result single_texture(const RxGameCubeInstanceData* instance, const RpMaterial* material);
// After a draw with an alpha map: its stage back to the plain swap tables and the kit's TEV
// stages again.
void cleanup(const RxGameCubeInstanceData* instance, const RpMaterial* material);

RwTexture* alpha_map(const RpMaterial* material);
RwTexture* dual_alpha_map(const RpMaterial* material);
void set_alpha_map(RpMaterial* material, RwTexture* texture);

} // namespace texpass
