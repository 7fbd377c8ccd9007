#pragma once
// Textures (a raster with a name, filtering and addressing, reference counted) and texture
// dictionaries (named collections; one of them is current, and material reads find their
// textures by name in it).
#include "platform/kit3d/PluginRegistry.h"
#include "platform/kit3d/RwRaster.h"

constexpr RwInt32 rwTEXTUREBASENAMELENGTH = 32;

enum RwTextureFilterMode : RwInt32 {
    rwFILTERNAFILTERMODE = 0,
    rwFILTERNEAREST = 1,
    rwFILTERLINEAR = 2,
    rwFILTERMIPNEAREST = 3,
    rwFILTERMIPLINEAR = 4,
    rwFILTERLINEARMIPNEAREST = 5,
    rwFILTERLINEARMIPLINEAR = 6,
};

enum RwTextureAddressMode : RwInt32 {
    rwTEXTUREADDRESSNATEXTUREADDRESS = 0,
    rwTEXTUREADDRESSWRAP = 1,
    rwTEXTUREADDRESSMIRROR = 2,
    rwTEXTUREADDRESSCLAMP = 3,
    rwTEXTUREADDRESSBORDER = 4,
};

struct RwTexDictionary;

struct RwTexture {
    RwRaster* raster;
    RwTexDictionary* dict;
    RwLLLink lInDictionary;
    RwChar name[rwTEXTUREBASENAMELENGTH];
    RwChar mask[rwTEXTUREBASENAMELENGTH];
    RwUInt32 filterAddressing; // bits 0-7 filter mode, 8-11 addressing in u, 12-15 in v
    RwInt32 refCount;          // game code writes it directly
};

struct RwTexDictionary {
    RwObject object;
    RwLinkList texturesInDict;
    RwLLLink lInInstance;
};

using RwTextureCallBack = RwTexture* (*)(RwTexture* texture, void* data);

// A texture on the raster (which it then owns): one reference, nearest filtering, wrapped.
RwTexture* RwTextureCreate(RwRaster* raster);
// Drops a reference; the last one destroys the texture and its raster and takes it out of its
// dictionary.
RwBool RwTextureDestroy(RwTexture* texture);
RwTexture* RwTextureAddRef(RwTexture* texture);
RwTexture* RwTextureSetName(RwTexture* texture, const RwChar* name);
RwTexture* RwTextureSetMaskName(RwTexture* texture, const RwChar* maskName);
const RwChar* RwTextureGetName(RwTexture* texture);
const RwChar* RwTextureGetMaskName(RwTexture* texture);
RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster);
RwRaster* RwTextureGetRaster(const RwTexture* texture);
RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode filtering);
RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* texture);
RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode addressing);
RwTexture* RwTextureSetAddressingU(RwTexture* texture, RwTextureAddressMode addressing);
RwTexture* RwTextureSetAddressingV(RwTexture* texture, RwTextureAddressMode addressing);
RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* texture);
RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* texture);
// Engine-wide switches, kept for the loaders; rasters keep their level 0 only.
RwBool RwTextureSetMipmapping(RwBool enable);
RwBool RwTextureGetMipmapping();
RwBool RwTextureSetAutoMipmapping(RwBool enable);
RwBool RwTextureGetAutoMipmapping();

// Texture chunks (see StreamFormat.h). The reader returns a new reference to the texture of
// that name in the current dictionary, or 0 (stream past the chunk when the chunk was whole).
RwTexture* RwTextureStreamRead(RwStream* stream);
const RwTexture* RwTextureStreamWrite(const RwTexture* texture, RwStream* stream);
RwUInt32 RwTextureStreamGetSize(const RwTexture* texture); // body bytes, without the header

RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwTextureRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                      RwPluginDataChunkWriteCallBack writeCB,
                                      RwPluginDataChunkGetSizeCallBack getSizeCB);

RwTexDictionary* RwTexDictionaryCreate();
// Destroys the dictionary, dropping its reference to each texture in it.
RwBool RwTexDictionaryDestroy(RwTexDictionary* dict);
// Moves the texture into dict (out of any other dictionary); the dictionary then holds it.
RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* dict, RwTexture* texture);
// Takes the texture out of its dictionary without destroying it.
RwTexture* RwTexDictionaryRemoveTexture(RwTexture* texture);
// Case ignored; 0 when none.
RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dict, const RwChar* name);
// In the order added; the callback may remove the texture it is given. Stops at a 0 return.
const RwTexDictionary* RwTexDictionaryForAllTextures(const RwTexDictionary* dict, RwTextureCallBack fpCallBack,
                                                      void* pData);
RwTexDictionary* RwTexDictionaryGetCurrent();
RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dict);

namespace kit {
void textures_start(); // a current dictionary of the kit's own
void textures_stop();  // every dictionary left is destroyed
// GX texture map n gets the texture (filter and addressing applied); 0 unbinds.
bool bind_texture(const RwTexture* texture, RwUInt32 map);
bool bind_raster(RwRaster* raster, RwUInt32 map, RwTextureFilterMode filter, RwTextureAddressMode u,
                 RwTextureAddressMode v);
} // namespace kit
