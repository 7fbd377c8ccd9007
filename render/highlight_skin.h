#pragma once
// Specular skin: the plug-in that keeps highlight data with each material, the three highlight
// pictures, a clump's set-up for the highlight pipeline, and the highlight swaps of the freezing
// and charring effects.
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/RxPipeline.h"

inline constexpr RwUInt32 rwID_SPECULARENGINE = 0xFF;
inline constexpr RwUInt32 rwID_SPECULARPLUGIN = 0x1FF;

struct SpecularMaterialData {
    RpLight* light;          // places the highlight; 0 = the material was never set up
    RwFrame* cameraFrame;    // the camera the highlight is computed for
    RwTexture* texture;      // the highlight picture; the only streamed field
    RwTexture* savedTexture; // put aside by a swap, 0 when none is active
    RwReal savedAmbient, savedSpecular, savedDiffuse;
    RwUInt32 clipping;
};

struct SpecularGeometryData {
    void* block; // freed with the geometry; never filled by the game
};

inline constexpr s32 PHONG_SIZE = 128;
inline constexpr s32 NUM_PHONG_TEXTURES = 3;

extern RwTexture* PhongTextures[NUM_PHONG_TEXTURES];
extern const f32 phong_coefficients[NUM_PHONG_TEXTURES];
extern RwImage* Image;
extern RwInt32 SpecularInstances;
extern RxPipeline* SpecSkinAtomicPipeline;
extern RxPipeline* SpecSkinMaterialPipeline;
extern RwMatrix SpecularMatrix;
extern RpLight* specular_light;
extern RwInt32 SpecularMaterialOffset; // -1 until registered
extern RwInt32 SpecularGeometryOffset;

// Between RwEngineInit and RwEngineOpen: 1, or 0 at the first registration that fails.
RwBool specskin_plugin_attach();
SpecularMaterialData* SpecularGetMaterialData(const RpMaterial* material);

void* SpecularOpen(void* instance, RwInt32 offset, RwInt32 size);
void* SpecularClose(void* instance, RwInt32 offset, RwInt32 size);
void* SpecularGeometryConstructor(void* geometry, RwInt32 offset, RwInt32 size);
void* SpecularGeometryDestructor(void* geometry, RwInt32 offset, RwInt32 size);
void* SpecularGeometryCopy(void* dst, const void* src, RwInt32 offset, RwInt32 size);
void* SpecularMaterialConstructor(void* material, RwInt32 offset, RwInt32 size);
void* SpecularMaterialDestructor(void* material, RwInt32 offset, RwInt32 size);
void* SpecularMaterialCopy(void* dst, const void* src, RwInt32 offset, RwInt32 size);
RwStream* SpecularMaterialStreamRead(RwStream* stream, RwInt32 length, void* material,
                                     RwInt32 offset, RwInt32 size);
RwStream* SpecularMaterialStreamWrite(RwStream* stream, RwInt32 length, const void* material,
                                      RwInt32 offset, RwInt32 size);
RwInt32 SpecularMaterialStreamGetSize(const void* material, RwInt32 offset, RwInt32 size);

// The pictures: for i = 0..2, c = 1 + int(254.99 d^(shininess/2)) at d = 1 - u^2 - v^2.
s32 specskin_open_images();
s32 CreatePhongImage(s32 index, f32 shininess);
// The picture index of a shininess: 0 below 17.5, 1 below 32.5, else 2.
s32 specskin_phong_index(f32 shininess);

void specskin_initialize_clump(RpClump* clump);
RpAtomic* specskin_atomic_setup(RpAtomic* atomic, void* data);
RpMaterial* specskin_material_setup(RpMaterial* material, void* data);
void specskin_force_clipping_clump(RpClump* clump, RwUInt32 value);

RpAtomic* swap_specular_texture_atomic_callback(RpAtomic* atomic, void* texture);
RpAtomic* restore_specular_texture_atomic_callback(RpAtomic* atomic, void* data);
RpMaterial* swap_specular_texture_material_callback(RpMaterial* material, void* texture);
RpMaterial* restore_specular_texture_material_callback(RpMaterial* material, void* data);

// SpecularMatrix for the material: at = the half vector between its camera's and light's
// directions, right = Y x at (Z x at when the half vector is vertical), up = at x right.
void SpecularMaterialCalcMatrix(const RpMaterial* material);

s32 SpecularCreatePipelines();
void SpecularDestroyPipelines();
