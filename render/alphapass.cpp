/*
 * Attaches two optional alpha textures to a material, one for each texture pass, and sets up GX so
 * that the green channel of such a map scales the alpha of the textured pixel. The textures live
 * in a plug-in block of the material and are filled by the stream reader or the setters. The kit
 * reaches the drawing side through a table of hooks: a pass hook looks up the material's map,
 * binds the textures and adds a TEV stage, and the cleanup hook later undoes that stage's swap
 * mode. Set-up and cleanup must see the same lighting, since it decides which stage is the extra
 * one.
 */
#include "render/alphapass.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RwRaster.h"

#include <cstdint>

RwInt32 alphaPassPluginOffset = -1;
RwInt32 AlphaPassModule = 0;

namespace {

AlphaPassData* data_of(const void* material, RwInt32 offset) {
    // The block starts at the next multiple of 16, so an address ending in 4 moves up by 12 bytes.
    // The registered size includes 15 spare bytes for this.
    const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(material) + std::uintptr_t(offset);
    return reinterpret_cast<AlphaPassData*>((p + 15) & ~std::uintptr_t(15));
}

AlphaPassData* data_of(const RpMaterial* material) {
    // Null for a null material or before registration; the public getters and setters depend on
    // this test.
    return material && alphaPassPluginOffset >= 0 ? data_of(material, alphaPassPluginOffset)
                                                  : nullptr;
}

// Of the lighting state: the object uses the kit's second colour-channel stage.
s32 stage_count(const RxGameCubeLighting* lighting) {
    // The result is also the index of the stage after the lighting ones, which is where the alpha
    // map goes.
    return lighting && lighting->chan1LightMask ? 2 : 1;
}

// 0 when the flag cannot be read; *missing when the flag is set but no texture was read.
RwStream* read_texture(RwStream* stream, RwTexture** out, bool* missing) {
    RwInt32 flag = 0;
    *out = nullptr;
    *missing = false;
    if (!RwStreamReadInt32(stream, &flag, 4)) return nullptr;
    // A zero flag is a valid answer: the texture stays null and the read succeeds. A set flag
    // whose texture cannot be read does not fail either; it is reported through missing.
    if (!flag) return stream;
    // The reader finds the next texture chunk itself.
    RwTexture* t = RwTextureStreamRead(stream);
    *missing = t == nullptr;
    // A texture of a dictionary stays the dictionary's: the reader's reference is not kept.
    if (t && t->dict && t->refCount > 1) RwTextureDestroy(t);
    *out = t;
    return stream;
}

RwStream* write_texture(RwStream* stream, const RwTexture* t) {
    const RwInt32 flag = t ? 1 : 0;
    if (!RwStreamWriteInt32(stream, &flag, 4)) return nullptr;
    // Without a texture the zero flag is the whole record.
    return !t || RwTextureStreamWrite(t, stream) ? stream : nullptr;
}

RwInt32 texture_size(const RwTexture* t) {
    // Four bytes for the flag, plus a 12-byte chunk header and the contents when there is a
    // texture. A material with neither map therefore takes 8 bytes.
    return 4 + (t ? RwInt32(12 + RwTextureStreamGetSize(t)) : 0);
}

void alpha_compare(bool test) {
    if (test) {
        _rwDlRenderStateSetAlphaComp(TRUE);
        // A pixel rejected by the alpha test must not write depth, so the depth compare has to
        // wait until after texturing.
        GXSetZCompLoc(GX_FALSE);
    } else {
        _rwDlRenderStateSetAlphaComp(FALSE);
        // With no alpha test nothing is rejected late, and depth can be compared before texturing.
        GXSetZCompLoc(GX_TRUE);
    }
}

bool raster_has_alpha(const RwTexture* t) {
    return t && t->raster && (t->raster->gcFlags & rwGCRASTERALPHA);
}

RwBool first_pass_hook(const RpMaterial* material, const RwTexture* texture,
                       const RxGameCubeLighting* lighting) {
    // The lookup returns null when the material has no map; the texture is then bound without the
    // extra stage and the result is false.
    const RwTexture* map = RpMaterialGetAlphaPassTexture(material);
    SetSingleTextureAlphaPassWithAlphaComp(texture, map, lighting);
    return map != nullptr;
}

RwBool second_pass_hook(const RpMaterial* material, const RwTexture* texture,
                        const RxGameCubeLighting* lighting) {
    const RwTexture* map = RpMaterialGetDualAlphaPassTexture(material);
    SetSecondPAssTextureAlphaPassWithAlphaComp(texture, map, lighting);
    return map != nullptr;
}

// Has static lifetime, so the address passed to the kit stays valid for the whole run.
const kit::DeviceHooks kHooks = {RpMatGCAlphaPassAttach, first_pass_hook, second_pass_hook,
                                 _rxGCTevAlphaPassCleanup};

} // namespace

void* AlphaPassOpen(void* instance, RwInt32, RwInt32) {
    ++AlphaPassModule;
    return instance;
}

void* AlphaPassClose(void* instance, RwInt32, RwInt32) {
    --AlphaPassModule;
    return instance;
}

RwBool RpMatGCAlphaPassAttach() {
    if (RwEngineRegisterPlugin(0, ALPHAPASS_PLUGIN_ID, AlphaPassOpen, AlphaPassClose) < 0)
        return FALSE;
    // A second attach keeps the block registered earlier and its offset.
    if (RpMaterialGetPluginOffset(ALPHAPASS_PLUGIN_ID) < 0) {
        alphaPassPluginOffset =
            RpMaterialRegisterPlugin(RwInt32(sizeof(AlphaPassData) + 15), ALPHAPASS_PLUGIN_ID,
                                     AlphaPassConstructor, AlphaPassDestructor, AlphaPassCopy);
        if (alphaPassPluginOffset < 0) return FALSE;
    }
    return RpMaterialRegisterPluginStream(ALPHAPASS_PLUGIN_ID, AlphaPassMaterialStreamRead,
                                          AlphaPassMaterialStreamWrite,
                                          AlphaPassMaterialStreamGetSize) >= 0;
}

void RpMatGCAlphaPassInstallDeviceHooks() {
    kit::set_device_hooks(&kHooks);
}

void* AlphaPassConstructor(void* material, RwInt32 offset, RwInt32) {
    *data_of(material, offset) = {nullptr, nullptr};
    return material;
}

void* AlphaPassDestructor(void* material, RwInt32, RwInt32) {
    return material;
}

void* AlphaPassCopy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    data_of(dst, offset)->alphaPassTexture = data_of(src, offset)->alphaPassTexture;
    return dst;
}

RwStream* AlphaPassMaterialStreamRead(RwStream* stream, RwInt32, void* material, RwInt32 offset,
                                      RwInt32) {
    AlphaPassData* d = data_of(material, offset);
    bool missing = false;
    // Reads in the writer's order, first map and then dual map. An unreadable flag fails the whole
    // extension.
    if (!read_texture(stream, &d->alphaPassTexture, &missing)) return nullptr;
    // The search for a missing chunk used up the extension: the dual flag is gone with it.
    if (missing && _rwStreamRemaining(stream) < 4) {
        d->dualAlphaPassTexture = nullptr;
        return stream;
    }
    return read_texture(stream, &d->dualAlphaPassTexture, &missing);
}

RwStream* AlphaPassMaterialStreamWrite(RwStream* stream, RwInt32, const void* material,
                                       RwInt32 offset, RwInt32) {
    const AlphaPassData* d = data_of(material, offset);
    if (!write_texture(stream, d->alphaPassTexture)) return nullptr;
    return write_texture(stream, d->dualAlphaPassTexture);
}

RwInt32 AlphaPassMaterialStreamGetSize(const void* material, RwInt32 offset, RwInt32) {
    const AlphaPassData* d = data_of(material, offset);
    return texture_size(d->alphaPassTexture) + texture_size(d->dualAlphaPassTexture);
}

RwTexture* RpMaterialGetAlphaPassTexture(const RpMaterial* material) {
    const AlphaPassData* d = data_of(material);
    return d ? d->alphaPassTexture : nullptr;
}

RpMaterial* RpMaterialSetAlphaPassTexture(RpMaterial* material, RwTexture* texture) {
    // Only the pointer is stored and no reference count changes, so the caller must keep the
    // texture alive while the material can still be drawn.
    if (AlphaPassData* d = data_of(material)) d->alphaPassTexture = texture;
    return material;
}

RwTexture* RpMaterialGetDualAlphaPassTexture(const RpMaterial* material) {
    const AlphaPassData* d = data_of(material);
    return d ? d->dualAlphaPassTexture : nullptr;
}

RpMaterial* RpMaterialSetDualAlphaPassTexture(RpMaterial* material, RwTexture* texture) {
    if (AlphaPassData* d = data_of(material)) d->dualAlphaPassTexture = texture;
    return material;
}

void _rxGCTevAlphaPassSetup(const RxGameCubeLighting* lighting) {
    const s32 n = stage_count(lighting);
    // The lighting stages plus one for the map: two stages with one colour channel, three with
    // two.
    GXSetNumTevStages(u8(n + 1));
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    if (n == 2) {
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR1A1);
        // Adds texture times second channel to the previous result. As stage 0 gave texture times
        // first channel, the sum is the texture times both lights together.
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        // Alpha is passed on from stage 0, so the second channel adds light but no opacity.
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    const GXTevStageID last = GXTevStageID(n);
    // Green is routed to alpha, and only the last stage selects this table, so the base texture
    // keeps its own alpha.
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_RED, GX_CH_ALPHA, GX_CH_BLUE, GX_CH_GREEN);
    GXSetTevSwapMode(last, GX_TEV_SWAP0, GX_TEV_SWAP3);
    GXSetTevOrder(last, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
    GXSetTevColorIn(last, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
    GXSetTevColorOp(last, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // Previous alpha times map value: 0.8 with a green of 0.5 leaves 0.4, while the colour passes
    // through unchanged.
    GXSetTevAlphaIn(last, GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO);
    GXSetTevAlphaOp(last, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

void _rxGCTevAlphaPassCleanup(const RxGameCubeLighting* lighting) {
    // The stage is worked out from the lighting again, so a different lighting state here would
    // reset the wrong stage and leave the green swap active.
    GXSetTevSwapMode(GXTevStageID(stage_count(lighting)), GX_TEV_SWAP0, GX_TEV_SWAP0);
}

void SetSingleTextureAlphaPassWithAlphaComp(const RwTexture* texture, const RwTexture* alphaPass,
                                            const RxGameCubeLighting* lighting) {
    _rwDlRenderStateSetTexture(texture, GX_TEXMAP0);
    // Without a map the TEV stages are not touched, and the caller's set-up stays in force.
    if (alphaPass) {
        _rxGCTevAlphaPassSetup(lighting);
        _rwDlRenderStateSetTexture(alphaPass, GX_TEXMAP1);
    }
    // A map calls for the alpha test even when the base raster has no alpha of its own.
    alpha_compare(raster_has_alpha(texture) || alphaPass);
}

void SetSecondPAssTextureAlphaPassWithAlphaComp(const RwTexture* texture,
                                                const RwTexture* alphaPass,
                                                const RxGameCubeLighting* lighting) {
    _rwDlRenderStateSetTexture(texture, GX_TEXMAP0);
    if (alphaPass) {
        _rxGCTevAlphaPassSetup(lighting);
        _rwDlRenderStateSetTexture(alphaPass, GX_TEXMAP1);
    }
    // Unlike the first pass, no pixel is rejected by its alpha here, whatever the textures hold.
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZCompLoc(GX_FALSE);
}
