#pragma once
// The material-effects plug-in: per material up to two effects (bump map, environment map,
// dual texture, UV transform) and per atomic the mark that it draws them.
//
// The dual-texture effect draws a material twice: its own texture, then the effect's second
// texture blended over it with the effect's source and destination blend modes (the kit's
// RwBlendFunction numbers). The bump and environment effects keep their data and draw as the
// material's own texture here; the UV-transform effects keep two matrix pointers that game
// code sets.
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RxPipeline.h"

struct RpAtomic;

enum RpMatFXMaterialFlags : RwInt32 {
    rpMATFXEFFECTNULL = 0,
    rpMATFXEFFECTBUMPMAP = 1,
    rpMATFXEFFECTENVMAP = 2,
    rpMATFXEFFECTBUMPENVMAP = 3, // bump map (slot 0) and environment map (slot 1)
    rpMATFXEFFECTDUAL = 4,
    rpMATFXEFFECTUVTRANSFORM = 5,
    rpMATFXEFFECTDUALUVTRANSFORM = 6, // UV transform (slot 0) and dual texture (slot 1)
};

struct RpMatFXBumpMapData {
    RwFrame* frame; // the light direction's frame, or 0
    RwTexture* bumpTexture;
    RwTexture* bumpedTexture;
    RwReal coef;
    RwReal invBumpWidth;
};

struct RpMatFXEnvMapData {
    RwFrame* frame;
    RwTexture* texture;
    RwReal coef;
    RwBool useFrameBufferAlpha;
};

struct RpMatFXDualData {
    RwTexture* texture; // the second texture (the effect holds a reference); game code may write 0
    RwInt32 srcBlendMode;
    RwInt32 dstBlendMode;
};

struct RpMatFXUVTransformData {
    RwMatrix* baseTransform; // of the material's own texture coordinates, or 0
    RwMatrix* dualTransform; // of the second texture's
};

// One effect slot: the type of the effect in it (one of the single types 1, 2, 4, 5) and its data.
struct MatFXEffectData {
    RpMatFXMaterialFlags flag;
    union {
        RpMatFXBumpMapData bumpMap;
        RpMatFXEnvMapData envMap;
        RpMatFXDualData dual;
        RpMatFXUVTransformData uvTransform;
    } data;
};

// A material's effects: the combined type and its two slots.
struct MatFXMaterialData {
    MatFXEffectData data[2];
    RpMatFXMaterialFlags flags;
};

// Registers the material and atomic plug-ins (id 0x120) and their stream callbacks and makes
// the effects pipeline. TRUE on success.
RwBool RpMatFXPluginAttach();

// Gives the material the effects (their data cleared, textures released; NULL removes them).
// 0 for an unknown type or without memory.
RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* material, RpMatFXMaterialFlags flags);
RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial* material);
// The data of the slot holding that single effect (an RpMatFX*Data), or 0.
void* MatFXGetData(const RpMaterial* material, RpMatFXMaterialFlags effect);

// Dual texture: fails (0) on a material without the dual effect.
RpMaterial* RpMatFXMaterialSetupDualTexture(RpMaterial* material, RwTexture* texture,
                                            RwInt32 srcBlendMode, RwInt32 dstBlendMode);
RpMaterial* RpMatFXMaterialSetDualTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMatFXMaterialGetDualTexture(const RpMaterial* material);
RpMaterial* RpMatFXMaterialSetDualBlendModes(RpMaterial* material, RwInt32 srcBlendMode,
                                             RwInt32 dstBlendMode);
const RpMaterial* RpMatFXMaterialGetDualBlendModes(const RpMaterial* material,
                                                   RwInt32* srcBlendMode, RwInt32* dstBlendMode);

// Bump and environment maps (fail on a material without that effect).
RpMaterial* RpMatFXMaterialSetupBumpMap(RpMaterial* material, RwTexture* texture, RwFrame* frame,
                                        RwReal coef);
RpMaterial* RpMatFXMaterialSetupEnvMap(RpMaterial* material, RwTexture* texture, RwFrame* frame,
                                       RwBool useFrameBufferAlpha, RwReal coef);
// UV transform (fails on a material without it).
RpMaterial* RpMatFXMaterialSetUVTransformMatrices(RpMaterial* material, RwMatrix* baseTransform,
                                                  RwMatrix* dualTransform);

// Marks the atomic for material effects and puts it on the effects pipeline (the skin's
// effects pipeline when its geometry is skinned).
RpAtomic* RpMatFXAtomicEnableEffects(RpAtomic* atomic);
RwBool RpMatFXAtomicQueryEffects(const RpAtomic* atomic);

// The effects render callback: per mesh, materials without effects (or with bump, environment
// or UV-transform ones) as the default callback; dual-texture ones in two passes, the second
// blended over the first with the effect's blend modes (the second texture coordinate set when
// the geometry has one).
void _rpGCMatFXRenderCallback(RpAtomic* atomic, RxGameCubeInstanceData* instance);
// The effects pipeline (an all-in-one node with the callback above).
RxPipeline* _rpMatFXGetAtomicPipeline();
