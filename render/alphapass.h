#pragma once
// The alpha-pass material plug-in: up to two greyscale alpha maps per material (one for the
// material's texture, one for the second texture of a dual-texture pass), carried in the model
// streams, and the TEV set-up in which the alpha map's green channel scales the pixel's alpha.
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/RxPipeline.h"

inline constexpr RwUInt32 ALPHAPASS_PLUGIN_ID = 0xE3;

// Kept in the material's extension area, 16-byte aligned inside it. No references are counted:
// the textures belong to the section or stream that made them.
struct AlphaPassData {
    RwTexture* alphaPassTexture;
    RwTexture* dualAlphaPassTexture;
};

extern RwInt32 alphaPassPluginOffset; // -1 until registered
extern RwInt32 AlphaPassModule;       // open count of the engine plug-in

// Between RwEngineInit and RwEngineOpen (through the world plug-in's attach); 0 when any
// registration fails.
RwBool RpMatGCAlphaPassAttach();
// Makes the kit's GameCube callbacks call this plug-in (the world attach and each mesh pass).
void RpMatGCAlphaPassInstallDeviceHooks();

void* AlphaPassOpen(void* instance, RwInt32 offset, RwInt32 size);
void* AlphaPassClose(void* instance, RwInt32 offset, RwInt32 size);
void* AlphaPassConstructor(void* material, RwInt32 offset, RwInt32 size);
void* AlphaPassDestructor(void* material, RwInt32 offset, RwInt32 size);
// Copies the alpha-pass texture only; the copy's dual one stays 0.
void* AlphaPassCopy(void* dst, const void* src, RwInt32 offset, RwInt32 size);

// {u32 has-alpha, [texture chunk], u32 has-dual, [texture chunk]}: any nonzero flag means yes.
RwStream* AlphaPassMaterialStreamRead(RwStream* stream, RwInt32 length, void* material,
                                      RwInt32 offset, RwInt32 size);
RwStream* AlphaPassMaterialStreamWrite(RwStream* stream, RwInt32 length, const void* material,
                                       RwInt32 offset, RwInt32 size);
RwInt32 AlphaPassMaterialStreamGetSize(const void* material, RwInt32 offset, RwInt32 size);

RwTexture* RpMaterialGetAlphaPassTexture(const RpMaterial* material);
RpMaterial* RpMaterialSetAlphaPassTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMaterialGetDualAlphaPassTexture(const RpMaterial* material);
RpMaterial* RpMaterialSetDualAlphaPassTexture(RpMaterial* material, RwTexture* texture);

// N + 1 stages (N = 2 with the kit's second colour-channel stage, else 1); stage N multiplies the
// alpha by texture map 1's green channel through swap table 3.
void _rxGCTevAlphaPassSetup(const RxGameCubeLighting* lighting);
// Stage N back to swap tables 0 and 0.
void _rxGCTevAlphaPassCleanup(const RxGameCubeLighting* lighting);

// Texture as map 0 (and the alpha map as map 1 with the TEV set-up when given); alpha compare
// on with z after texturing when the texture's raster carries alpha or an alpha map is given,
// else always passing with z before texturing.
void SetSingleTextureAlphaPassWithAlphaComp(const RwTexture* texture, const RwTexture* alphaPass,
                                            const RxGameCubeLighting* lighting);
// The same binding for a dual-texture material's second pass; the compare always passes and z
// is compared after texturing.
void SetSecondPAssTextureAlphaPassWithAlphaComp(const RwTexture* texture,
                                                const RwTexture* alphaPass,
                                                const RxGameCubeLighting* lighting);
