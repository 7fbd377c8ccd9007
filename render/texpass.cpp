#include "render/texpass.h"

#include "platform/kit3d/AtomicDraw.h"

// No material carries alpha maps yet: the material's texture is drawn with the kit's stages.
namespace texpass {

Result single_texture(const RxGameCubeInstanceData* d, const RpMaterial* material) {
    return {kit::material_single_pass(d, material, material->texture), false};
}

void cleanup(const RxGameCubeInstanceData*, const RpMaterial*) {}

RwTexture* alpha_map(const RpMaterial*) {
    return nullptr;
}

RwTexture* dual_alpha_map(const RpMaterial*) {
    return nullptr;
}

void set_alpha_map(RpMaterial*, RwTexture*) {}

} // namespace texpass
