#pragma once
// The fighter's smooth skinned body over the fighter skeleton, shaped by its look, and the
// layout of the body texture its UVs address (content/fighter_textures.cpp paints it).
#include "content/fighter_looks.h"
#include "content/model_writer.h"

namespace content {

// A rectangle of the body texture in texels, [x0, x1) x [y0, y1).
struct atlas_rect {
    u32 x0, y0, x1, y1;
};
inline constexpr u32 kBodyTextureSize = 128;
inline constexpr u32 kHeadTextureSize = 64;
// u runs round a part (0.5 its front, 0.25 its outer or left side), v along it from its top,
// its root end or its heel.
inline constexpr atlas_rect kAtlasTorso = {0, 0, 64, 64};     // v: y 1.53 to 0.85
inline constexpr atlas_rect kAtlasArm = {64, 0, 96, 64};      // v: x 0.12 to 0.69
inline constexpr atlas_rect kAtlasHand = {96, 0, 128, 16};    // v: x 0.675 to 0.79
inline constexpr atlas_rect kAtlasFoot = {96, 16, 128, 32};   // v: z -0.06 to 0.18
inline constexpr atlas_rect kAtlasNeck = {96, 32, 128, 40};   // v: y 1.62 to 1.44
inline constexpr atlas_rect kAtlasHorn = {96, 40, 128, 64};   // v: base to tip
inline constexpr atlas_rect kAtlasLeg = {0, 64, 32, 128};     // v: y 1.02 to 0.08
inline constexpr atlas_rect kAtlasCloth = {32, 64, 64, 128};  // u across, v down the garment
inline constexpr atlas_rect kAtlasHair = {64, 64, 96, 128};   // hair, hood or helmet
inline constexpr atlas_rect kAtlasPlate = {96, 64, 128, 128}; // pauldrons
// Body heights the painter and the shapes share.
inline constexpr f32 kTorsoTop = 1.53f, kTorsoBottom = 0.85f;
inline constexpr f32 kArmRoot = 0.12f, kArmEnd = 0.69f;
inline constexpr f32 kLegTop = 1.02f, kLegBottom = 0.08f;
inline constexpr f32 kBeltTop = 1.08f, kBeltBottom = 1.02f;

// The skin's cross-sections the body is built of: the torso's at height y (half width, half
// depth, centre z), an arm's at distance x from the body's axis (half height, half depth), and
// the head's ellipsoid (centre, radii).
std::array<f32, 3> torso_section(const fighter_look& look, f32 y);
std::array<f32, 2> arm_section(const fighter_look& look, f32 x);
std::array<std::array<f32, 3>, 2> head_ellipsoid(const fighter_look& look);

// The figure: material 0 the head (texture `head_texture`), material 1 the rest (`body_texture`),
// every vertex skinned over at most two nodes of fighter_skeleton().
model_geometry fighter_body(const fighter_look& look, const std::string& head_texture,
                            const std::string& body_texture);

} // namespace content
