#pragma once
// The texture-transform plug-in: per material a texture-coordinate matrix for its own texture,
// one for an optional second texture, the second texture and how it blends over the first, and
// the kit pipelines that apply them on GX (single pass, dual pass in one draw, skinned).
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/RxPipeline.h"

inline constexpr RwUInt32 rwID_TEXTRANSFORMENGINE = 0xF1;
inline constexpr RwUInt32 rwID_TEXTRANSFORMPLUGIN = 0x12346F1;
// The atomic extension's word, written as it stands and ignored when read.
inline constexpr RwUInt32 TEXTRANSFORM_ATOMIC_WORD = 0x12345678;

enum RpMatTexTransformType : RwUInt32 {
    rpTEXTRANSFORMNONE = 0, // the kit's default pipeline
    rpTEXTRANSFORMSINGLEPASS = 1,
    rpTEXTRANSFORMDUALPASS = 2,
    rpTEXTRANSFORMSKINNED = 3,
};

struct RpMatTexTransformData {
    RwMatrix firstPass;     // of the material's own texture coordinates
    RwMatrix secondPass;    // of the dual texture's
    RwTexture* dualTexture; // one reference held
    RwUInt32 type;
    RwUInt32 dualSrcBlend; // the kit's blend modes
    RwUInt32 dualDstBlend;
};

// The data starts 16-byte aligned inside the extension area.
inline constexpr RwInt32 TEXTRANSFORM_PLUGIN_SIZE = RwInt32(sizeof(RpMatTexTransformData)) + 15;
// Bytes of the material extension without and with a dual texture (plus its chunk).
inline constexpr RwUInt32 TEXTRANSFORM_STREAM_SIZE = 144;

extern RwInt32 rpExtensionOffset;  // -1 until registered
extern RwInt32 TexTransformModule; // engine open count
extern RxPipeline* TexTransPipes[4];
extern RxPipeline* _RpTexTransAtomicPipe;
extern RxPipeline* _RpTexTransAtomicSkinPipe;
extern RwUInt32 bWasMatrixIdentity[2];

// Between RwEngineInit and RwEngineOpen: nonzero on success, 0 when a registration fails.
RwBool RpMatTexTransformAttach();

// The material's data (0 before the plug-in is attached or for a null material).
RpMatTexTransformData* RpMatTexTransformGetData(const RpMaterial* material);

void* MatTexOpen(void* instance, RwInt32 offset, RwInt32 size);
void* MatTexClose(void* instance, RwInt32 offset, RwInt32 size);
void* MatTexConstructor(void* material, RwInt32 offset, RwInt32 size);
void* MatTexDestructor(void* material, RwInt32 offset, RwInt32 size);
void* MatTexCopy(void* dst, const void* src, RwInt32 offset, RwInt32 size);
RwStream* MatTexMaterialStreamRead(RwStream* stream, RwInt32 length, void* material, RwInt32 offset,
                                   RwInt32 size);
RwStream* MatTexMaterialStreamWrite(RwStream* stream, RwInt32 length, const void* material,
                                    RwInt32 offset, RwInt32 size);
RwInt32 MatTexMaterialStreamGetSize(const void* material, RwInt32 offset, RwInt32 size);
RwStream* MatTexAtomicStreamRead(RwStream* stream, RwInt32 length, void* atomic, RwInt32 offset,
                                 RwInt32 size);
RwStream* MatTexAtomicStreamWrite(RwStream* stream, RwInt32 length, const void* atomic,
                                  RwInt32 offset, RwInt32 size);
RwInt32 MatTexAtomicStreamGetSize(const void* atomic, RwInt32 offset, RwInt32 size);

// Setters and getters.
RpMaterial* RpMatTexTransformSetMatrix(RpMaterial* material, const RwMatrix* matrix);
RpMaterial* RpMatTexTransformSetDualPassMatrix(RpMaterial* material, const RwMatrix* matrix);
const RwMatrix* RpMatTexTransformGetMatrix(const RpMaterial* material);
const RwMatrix* RpMatTexTransformGetDualPassMatrix(const RpMaterial* material);
// Clears the identity bit of the pass's matrix (0 or 1) when it is no longer the identity.
void TexTransformSetupMatrix(RpMaterial* material, RwInt32 pass);
RpMaterial* RpMatTexTransformSetupMaterial(RpMaterial* material, RwUInt32 type);
RwUInt32 RpMatTexTransformGetType(const RpMaterial* material);
RpAtomic* RpAtomicSetTexTransformType(RpAtomic* atomic, RwUInt32 type);
RpMaterial* RpMatTexTransformSetDualTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMatTexTransformGetDualTexture(const RpMaterial* material);
RpMaterial* RpMatTexTransformSetDualBlendModes(RpMaterial* material, RwUInt32 source,
                                               RwUInt32 destination);
const RpMaterial* RpMatTexTransformGetDualBlendModes(const RpMaterial* material, RwUInt32* source,
                                                     RwUInt32* destination);
RwBool TexTransformSetupDualRenderStateBlend(RpMaterial* material);
RwBool TexTransformSetupDualRenderStateAddress(RpMaterial* material);
RwBool TexTransformSetupDualRenderStateRaster(RpMaterial* material);
void PlatformSetupTexTransformMaterial(RpMaterial* material);
void PlatformShutdownTexTransformMaterial(RpMaterial* material);
void PlatformConfigTexTransformMaterialPipeline(RpMaterial* material, RwUInt32 type);
void PlatformConfigTexTransformAtomicPipeline(RpAtomic* atomic, RwUInt32 type);

// Pipelines.
RxPipeline* CreateTexTransformPipelineSinglePass();
RxPipeline* CreateTexTransformPipelineDualPass();
RxPipeline* CreateTexTransformPipelineSkinned();
void _rpGCTexTransDualPassRenderCallback(RpAtomic* atomic, RxGameCubeInstanceData* instance);
void _rpGCTexTransSkinRenderCallback(RpAtomic* atomic, RxGameCubeInstanceData* instance);

// The distance of the matrix from the identity: squared differences of its four rows.
RwReal TexTransformIdentityError(const RwMatrix* matrix);
