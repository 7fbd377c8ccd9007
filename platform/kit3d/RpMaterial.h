#pragma once
// Materials (colour, texture, surface properties, pipeline) and material lists.
#include "platform/kit3d/RwTexture.h"

struct RxPipeline;

struct RpMaterial {
    RwTexture* texture; // game code may write it directly
    RwRGBA color;
    RxPipeline* pipeline;
    RwSurfaceProperties surfaceProps;
    RwInt16 refCount;
    RwInt16 pad;
};

struct RpMaterialList {
    RpMaterial** materials;
    RwInt32 numMaterials;
    RwInt32 space;
};

using RpMaterialCallBack = RpMaterial* (*)(RpMaterial* material, void* data);

// White, no texture, surface properties 1, 1, 1; one reference.
RpMaterial* RpMaterialCreate();
// Drops a reference; the last one drops the texture and frees the material.
RwBool RpMaterialDestroy(RpMaterial* material);
RpMaterial* RpMaterialAddRef(RpMaterial* material);
RpMaterial* RpMaterialClone(RpMaterial* material);
// Takes a reference to the new texture, drops the old one.
RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMaterialGetTexture(const RpMaterial* material);
RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color);
const RwRGBA* RpMaterialGetColor(const RpMaterial* material);
RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* surfaceProperties);
const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material);
RpMaterial* RpMaterialSetPipeline(RpMaterial* material, RxPipeline* pipeline);
RxPipeline* RpMaterialGetPipeline(const RpMaterial* material);

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpMaterialRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID);

// Material chunks (see StreamFormat.h). The reader finds the chunk itself; its texture is
// looked up by name in the current dictionary (none found: the material has no texture).
RpMaterial* RpMaterialStreamRead(RwStream* stream);
const RpMaterial* RpMaterialStreamWrite(const RpMaterial* material, RwStream* stream);
RwUInt32 RpMaterialStreamGetSize(const RpMaterial* material); // body bytes

// Material lists hold one reference to each entry.
RpMaterialList* _rpMaterialListInitialize(RpMaterialList* matList);
RpMaterialList* _rpMaterialListDeinitialize(RpMaterialList* matList);
RwBool _rpMaterialListSetSize(RpMaterialList* matList, RwInt32 size);
// Index of the material (a reference is taken), or -1.
RwInt32 _rpMaterialListAppendMaterial(RpMaterialList* matList, RpMaterial* material);
RwInt32 _rpMaterialListFindMaterialIndex(const RpMaterialList* matList, const RpMaterial* material);
RpMaterial* _rpMaterialListGetMaterial(const RpMaterialList* matList, RwInt32 matIndex);
// Reads a material list chunk (the reader finds it) into an empty list.
RpMaterialList* _rpMaterialListStreamRead(RwStream* stream, RpMaterialList* matList);
bool _rpMaterialListStreamWrite(const RpMaterialList* matList, RwStream* stream);
RwUInt32 _rpMaterialListStreamGetSize(const RpMaterialList* matList); // with the header
