/*
 * Keeps reference-counted textures in named-lookup dictionaries, stores them as chunks, and binds
 * them to GX texture maps. A texture sits in at most one dictionary through its single link, and
 * each dictionary is linked into g_dictionaries so that textures_stop can destroy those still
 * alive. Reading a texture chunk does not build a texture: it looks the name up in the current
 * dictionary and applies the stored filtering to what it finds. Filter and addressing modes share
 * one packed word, which the binding code unpacks into GX settings.
 */
#include "platform/kit3d/RwTexture.h"

#include "platform/gx/GXTexture.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"

#include <strings.h>

#include <cstring>

namespace kit {
// A const at namespace scope is local to its source file by default; extern makes it visible to
// others.
extern const RwInt32 kTextureSize = sizeof(RwTexture);
}

namespace {

// May be null, in which case a lookup through it finds nothing.
RwTexDictionary* g_current = nullptr;
// The head's links point at the head itself, which is an empty circular list, so dictionaries can
// be added without a separate set-up call.
RwLinkList g_dictionaries = {{&g_dictionaries.link, &g_dictionaries.link}};
RwBool g_mipmapping = FALSE, g_autoMipmapping = FALSE;

// Keeps at most 31 characters. strncpy writes no terminator when the source fills the count, so
// the last byte is set by hand; a null source is replaced first because strncpy cannot take one.
void copy_name(RwChar* dst, const RwChar* src) {
    if (!src) src = "";
    std::strncpy(dst, src, rwTEXTUREBASENAMELENGTH - 1);
    dst[rwTEXTUREBASENAMELENGTH - 1] = 0;
}

// Packs to 0x1101: nearest in the low byte, wrap in each of the two address fields.
constexpr RwUInt32 kDefaultFiltering = rwFILTERNEAREST | (rwTEXTUREADDRESSWRAP << 8) | (rwTEXTUREADDRESSWRAP << 12);

// GX has no border mode, so border is treated as clamp. Unset or unknown modes repeat.
GXTexWrapMode gx_wrap(RwTextureAddressMode m) {
    switch (m) {
    case rwTEXTUREADDRESSMIRROR: return GX_MIRROR;
    case rwTEXTUREADDRESSCLAMP:
    case rwTEXTUREADDRESSBORDER: return GX_CLAMP;
    default: return GX_REPEAT;
    }
}

} // namespace

// The base fields are filled in before the plug-in constructors run, so those see a usable
// texture. If construction fails only the texture's memory is freed, and the raster remains the
// caller's.
RwTexture* RwTextureCreate(RwRaster* raster) {
    auto* t = static_cast<RwTexture*>(kit::plugin_alloc(kit::g_textureRegistry));
    if (!t) return nullptr;
    t->raster = raster;
    // RwTextureDestroy unlinks even a texture that never joined a dictionary, so the link needs a
    // defined state from the start.
    rwLLLinkInitialize(&t->lInDictionary);
    t->filterAddressing = kDefaultFiltering;
    t->refCount = 1;
    if (!kit::plugin_construct(kit::g_textureRegistry, t)) {
        RwFree(t);
        return nullptr;
    }
    return t;
}

RwBool RwTextureDestroy(RwTexture* texture) {
    if (!texture) return FALSE;
    // With other references left this is still a success: a count of 2 drops to 1 and the texture
    // stays in its dictionary.
    if (--texture->refCount > 0) return TRUE;
    // Unlinking comes first so that no dictionary points at freed memory. The plug-in destructors
    // then run while the raster is still attached, and the texture's memory goes last.
    RwTexDictionaryRemoveTexture(texture);
    kit::plugin_destruct(kit::g_textureRegistry, texture);
    if (texture->raster) RwRasterDestroy(texture->raster);
    RwFree(texture);
    return TRUE;
}

// Each added reference needs its own RwTextureDestroy. The texture must not be null.
RwTexture* RwTextureAddRef(RwTexture* texture) {
    ++texture->refCount;
    return texture;
}

// The text is copied, and lookups compare the stored name, so renaming a texture in a dictionary
// changes what finds it at once.
RwTexture* RwTextureSetName(RwTexture* texture, const RwChar* name) {
    copy_name(texture->name, name);
    return texture;
}

RwTexture* RwTextureSetMaskName(RwTexture* texture, const RwChar* maskName) {
    copy_name(texture->mask, maskName);
    return texture;
}

const RwChar* RwTextureGetName(RwTexture* texture) { return texture->name; }
const RwChar* RwTextureGetMaskName(RwTexture* texture) { return texture->mask; }

// The previous raster is not destroyed, so the caller must keep track of it. The new one is
// destroyed with the texture.
RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster) {
    texture->raster = raster;
    return texture;
}

RwRaster* RwTextureGetRaster(const RwTexture* texture) { return texture->raster; }

// Replaces the low byte and keeps the addressing: 0x1101 with mode 6 becomes 0x1106.
RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode filtering) {
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | (RwUInt32(filtering) & 0xFF);
    return texture;
}

RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* texture) {
    return RwTextureFilterMode(texture->filterAddressing & 0xFF);
}

RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode addressing) {
    RwTextureSetAddressingU(texture, addressing);
    return RwTextureSetAddressingV(texture, addressing);
}

// Replaces bits 8 to 11 only: clamp, 3, turns 0x1101 into 0x1301.
RwTexture* RwTextureSetAddressingU(RwTexture* texture, RwTextureAddressMode addressing) {
    texture->filterAddressing = (texture->filterAddressing & ~0xF00u) | ((RwUInt32(addressing) & 0xF) << 8);
    return texture;
}

// Replaces bits 12 to 15 only: clamp turns 0x1101 into 0x3101.
RwTexture* RwTextureSetAddressingV(RwTexture* texture, RwTextureAddressMode addressing) {
    texture->filterAddressing = (texture->filterAddressing & ~0xF000u) | ((RwUInt32(addressing) & 0xF) << 12);
    return texture;
}

RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* texture) {
    return RwTextureAddressMode((texture->filterAddressing >> 8) & 0xF);
}

RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* texture) {
    return RwTextureAddressMode((texture->filterAddressing >> 12) & 0xF);
}

RwBool RwTextureSetMipmapping(RwBool enable) {
    g_mipmapping = enable;
    return TRUE;
}
RwBool RwTextureGetMipmapping() { return g_mipmapping; }
RwBool RwTextureSetAutoMipmapping(RwBool enable) {
    g_autoMipmapping = enable;
    return TRUE;
}
RwBool RwTextureGetAutoMipmapping() { return g_autoMipmapping; }

// Expects a 4-byte struct, the name, the mask and an extension, in that order, which is the order
// RwTextureStreamWrite produces.
RwTexture* RwTextureStreamRead(RwStream* stream) {
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_TEXTURE, &length, nullptr)) return nullptr;
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == 0xFFFFFFFEu) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    // The mask is read to move past its chunk; the lookup uses the name alone.
    RwChar name[rwTEXTUREBASENAMELENGTH], mask[rwTEXTUREBASENAMELENGTH];
    RwInt32 filtering = 0;
    const RwInt32 len = kit::find_struct(stream);
    bool ok = len == 4 && RwStreamReadInt32(stream, &filtering, 4) && kit::read_string(stream, name, sizeof(name)) &&
              kit::read_string(stream, mask, sizeof(mask));
    // Texture plug-in data is read into the texture found, or skipped when there is none.
    RwTexture* texture = ok ? RwTexDictionaryFindNamedTexture(g_current, name) : nullptr;
    if (ok) {
        // The extension chunk is required, and it is consumed even when no texture matched, so the
        // stream still ends up past it.
        RwUInt32 extLength = 0;
        ok = RwStreamFindChunk(stream, rwID_EXTENSION, &extLength, nullptr);
        if (ok && texture)
            ok = kit::plugin_read_chunks(kit::g_textureRegistry, stream, extLength, texture);
        else if (ok)
            ok = RwStreamSkip(stream, extLength) != nullptr;
    }
    if (ok) {
        // Skips whatever follows the extension, leaving the stream at the end of this chunk's
        // body.
        const RwUInt32 left = _rwStreamRemaining(stream);
        ok = RwStreamSkip(stream, left) != nullptr || left == 0;
    }
    // Restored on success and failure alike; otherwise the caller's later reads would stay
    // confined to this chunk.
    _rwStreamPopLimit(stream, outer);
    if (!ok) {
        // When find_struct returned a negative length, no error is set here and any earlier one
        // stands.
        if (len >= 0) _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    // A whole chunk whose name is not in the dictionary gives null without setting an error,
    // unlike a malformed one.
    if (!texture) return nullptr;
    // The texture is shared, so the stored modes take effect for everyone already holding it.
    texture->filterAddressing = RwUInt32(filtering) & 0xFFFF;
    return RwTextureAddRef(texture);
}

// Must match what RwTextureStreamWrite puts out, because the length goes into the header before
// the body. The fixed part is 12 + 4 for the struct and 12 for the extension header; the strings
// and plug-in data are added to that.
RwUInt32 RwTextureStreamGetSize(const RwTexture* texture) {
    return rwCHUNKHEADERSIZE + 4 + kit::string_chunk_size(texture->name) + kit::string_chunk_size(texture->mask) +
           rwCHUNKHEADERSIZE + RwUInt32(kit::plugin_extension_size(kit::g_textureRegistry, texture));
}

const RwTexture* RwTextureStreamWrite(const RwTexture* texture, RwStream* stream) {
    const RwInt32 filtering = RwInt32(texture->filterAddressing & 0xFFFF);
    if (!RwStreamWriteChunkHeader(stream, rwID_TEXTURE, RwTextureStreamGetSize(texture)) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, 4) || !RwStreamWriteInt32(stream, &filtering, 4) ||
        !kit::write_string(stream, texture->name) || !kit::write_string(stream, texture->mask) ||
        !kit::plugin_write_extension(kit::g_textureRegistry, stream, texture))
        return nullptr;
    return texture;
}

RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    // This is the same registry that RwTextureCreate allocates from and the chunk functions
    // consult.
    return kit::plugin_register(kit::g_textureRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RwTextureRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                      RwPluginDataChunkWriteCallBack writeCB,
                                      RwPluginDataChunkGetSizeCallBack getSizeCB) {
    return kit::plugin_register_stream(kit::g_textureRegistry, pluginID, readCB, writeCB, getSizeCB);
}

// --- Dictionaries ---

RwTexDictionary* RwTexDictionaryCreate() {
    auto* d = static_cast<RwTexDictionary*>(RwMalloc(sizeof(RwTexDictionary)));
    if (!d) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    std::memset(d, 0, sizeof(*d));
    d->object.type = rwTEXDICTIONARYTYPE;
    rwLinkListInitialize(&d->texturesInDict);
    // Joins the list that textures_stop empties. Creating a dictionary does not make it current.
    rwLinkListAddLLLink(&g_dictionaries, &d->lInInstance);
    return d;
}

RwBool RwTexDictionaryDestroy(RwTexDictionary* dict) {
    if (!dict) return FALSE;
    while (!rwLinkListEmpty(&dict->texturesInDict)) {
        RwTexture* t = rwLLLinkGetData(rwLinkListGetFirstLLLink(&dict->texturesInDict), RwTexture, lInDictionary);
        // Must precede the destroy call. A texture with other references survives that call still
        // linked, so without this the loop would meet it again, and it would keep a pointer to the
        // freed dictionary.
        RwTexDictionaryRemoveTexture(t);
        RwTextureDestroy(t);
    }
    rwLinkListRemoveLLLink(&dict->lInInstance);
    // Keeps later lookups from going through a freed dictionary.
    if (g_current == dict) g_current = nullptr;
    RwFree(dict);
    return TRUE;
}

// No reference is added: the dictionary takes over the caller's. A texture created, added and not
// referenced again is freed with the dictionary.
RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* dict, RwTexture* texture) {
    if (!dict || !texture) return nullptr;
    // One link can be in one list only, so the texture leaves its old dictionary before joining
    // the new one.
    RwTexDictionaryRemoveTexture(texture);
    rwLinkListAddLLLink(&dict->texturesInDict, &texture->lInDictionary);
    texture->dict = dict;
    return texture;
}

// The count is unchanged, so the reference the dictionary held now belongs to the caller.
RwTexture* RwTexDictionaryRemoveTexture(RwTexture* texture) {
    if (!texture) return nullptr;
    rwLinkListRemoveLLLink(&texture->lInDictionary);
    texture->dict = nullptr;
    return texture;
}

// Walks the circular list until it is back at the terminator. With duplicate names the first in
// list order wins.
RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dict, const RwChar* name) {
    if (!dict || !name) return nullptr;
    RwLLLink* term = rwLinkListGetTerminator(&dict->texturesInDict);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&dict->texturesInDict); l != term; l = l->next) {
        RwTexture* t = rwLLLinkGetData(l, RwTexture, lInDictionary);
        if (strncasecmp(t->name, name, rwTEXTUREBASENAMELENGTH) == 0) return t;
    }
    return nullptr;
}

const RwTexDictionary* RwTexDictionaryForAllTextures(const RwTexDictionary* dict, RwTextureCallBack fpCallBack,
                                                      void* pData) {
    if (!dict) return nullptr;
    auto* list = const_cast<RwLinkList*>(&dict->texturesInDict);
    RwLLLink* term = rwLinkListGetTerminator(list);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(list); l != term;) {
        // Saved before the call because the callback may unlink or destroy its texture. It must
        // not remove the following one, which this pointer already names.
        RwLLLink* next = l->next;
        if (!fpCallBack(rwLLLinkGetData(l, RwTexture, lInDictionary), pData)) break;
        l = next;
    }
    return dict;
}

RwTexDictionary* RwTexDictionaryGetCurrent() { return g_current; }

// Only the pointer is stored; the previous dictionary stays alive and in g_dictionaries.
RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dict) {
    g_current = dict;
    return dict;
}

namespace kit {

void textures_start() { g_current = RwTexDictionaryCreate(); }

// Destroying a dictionary unlinks it, so taking the first one repeatedly empties the list.
void textures_stop() {
    while (!rwLinkListEmpty(&g_dictionaries))
        RwTexDictionaryDestroy(rwLLLinkGetData(rwLinkListGetFirstLLLink(&g_dictionaries), RwTexDictionary, lInInstance));
    g_current = nullptr;
}

// Returns false before any GX call when there is no raster or no texture object for it.
bool bind_raster(RwRaster* raster, RwUInt32 map, RwTextureFilterMode filter, RwTextureAddressMode u,
                 RwTextureAddressMode v) {
    const GXTexObj* src = raster ? raster_tex_obj(raster) : nullptr;
    if (!src) return false;
    // Works on a copy, so textures sharing a raster can bind it with different modes without
    // altering the raster's own object.
    GXTexObj obj = *src;
    obj.wrap_s = u8(gx_wrap(u));
    obj.wrap_t = u8(gx_wrap(v));
    // The kit names the mip modes by their texel sampling first: MIPLINEAR is bilinear within
    // the nearest level, LINEARMIPNEAREST point sampling blended between levels.
    GXTexFilter min = GX_LINEAR, mag = GX_LINEAR;
    // Magnification has no mip variants in GX, so mag is just near or linear. Plain linear and
    // unknown modes keep the linear defaults.
    switch (filter) {
    case rwFILTERNEAREST: min = mag = GX_NEAR; break;
    case rwFILTERMIPNEAREST: min = GX_NEAR_MIP_NEAR, mag = GX_NEAR; break;
    case rwFILTERMIPLINEAR: min = GX_LIN_MIP_NEAR; break;
    case rwFILTERLINEARMIPNEAREST: min = GX_NEAR_MIP_LIN, mag = GX_NEAR; break;
    case rwFILTERLINEARMIPLINEAR: min = GX_LIN_MIP_LIN; break;
    default: break;
    }
    obj.min_filter = u8(min);
    obj.mag_filter = u8(mag);
    if (obj.is_ci) {
        // The palette goes into the slot with the map's own number, so paletted textures on
        // different maps do not overwrite each other's colours.
        GXLoadTlut(&raster->tlutObj, map);
        obj.tlut = map;
    }
    GXLoadTexObj(&obj, GXTexMapID(map));
    return true;
}

bool bind_texture(const RwTexture* texture, RwUInt32 map) {
    if (!texture) return false;
    return bind_raster(texture->raster, map, RwTextureGetFilterMode(texture), RwTextureGetAddressingU(texture),
                       RwTextureGetAddressingV(texture));
}

} // namespace kit
