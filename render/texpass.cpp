/*
 * Sets up the texture stages for one draw of a material and restores them afterwards. The caller
 * runs single_texture, draws, and then calls cleanup if alphaMap came back true.
 */
#include "render/texpass.h"

#include "platform/kit3d/AtomicDraw.h"
#include "render/alphapass.h"

namespace texpass {

Result single_texture(const RxGameCubeInstanceData* d, const RpMaterial* material) {
    const bool textured = kit::material_single_pass(d, material, material->texture);
    // Without a base texture the alpha map is not even looked up, so no cleanup is due after the
    // draw.
    if (!textured) return {false, false};
    const RwTexture* alpha = RpMaterialGetAlphaPassTexture(material);
    const RxGameCubeLighting lighting = kit::pass_lighting(d);
    SetSingleTextureAlphaPassWithAlphaComp(material->texture, alpha, &lighting);
    return {true, alpha != nullptr};
}

void cleanup(const RxGameCubeInstanceData* d, const RpMaterial* material) {
    const RxGameCubeLighting lighting = kit::pass_lighting(d);
    _rxGCTevAlphaPassCleanup(&lighting);
    kit::material_single_pass(d, material, material->texture);
}

RwTexture* alpha_map(const RpMaterial* material) {
    return RpMaterialGetAlphaPassTexture(material);
}

RwTexture* dual_alpha_map(const RpMaterial* material) {
    return RpMaterialGetDualAlphaPassTexture(material);
}

void set_alpha_map(RpMaterial* material, RwTexture* texture) {
    RpMaterialSetAlphaPassTexture(material, texture);
}

} // namespace texpass
