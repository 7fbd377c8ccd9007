/*
 * Attaches effect data to materials and an enabled mark to atomics through plug-in slots, streams
 * both, and draws enabled atomics with a second pass for dual textures. Registration comes first,
 * then engine_open builds the pipeline that RpMatFXAtomicEnableEffects hands out.
 * RpMatFXMaterialSetEffects allocates the two typed slots, and the setters fill a slot found by
 * its type, so they fail until that call has been made. Reading a stream goes through the same two
 * calls. At draw time the render callback passes dual_pass and plain_first_pass to the shared
 * instance drawing code.
 */
#include "platform/kit3d/RpMatFX.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"

#include <cmath>
#include <cstring>

namespace {

// What the plug-in adds to a material: one pointer, null while the material has no effects. The
// block is owned by that material and freed by release.
struct MaterialData {
    MatFXMaterialData* effects;
};

// What the plug-in adds to an atomic. The mark starts FALSE, and the code here has no call that
// sets it back after enabling.
struct AtomicData {
    RwBool enabled;
};

// Made by engine_open and destroyed by engine_close. It is null outside that span, which
// RpMatFXAtomicEnableEffects checks for.
RxPipeline* g_pipeline = nullptr;

// Looked up on demand rather than cached. Callers treat a negative result as the plug-in not being
// registered.
RwInt32 material_offset() {
    return RpMaterialGetPluginOffset(rwID_MATERIALEFFECTSPLUGIN);
}
RwInt32 atomic_offset() {
    return RpAtomicGetPluginOffset(rwID_MATERIALEFFECTSPLUGIN);
}

// Plug-in data lies inside the host object at a byte offset. The const is cast away so that one
// helper serves both const and mutable callers; a caller with a const object must keep to reading.
template <class T> T* at(const void* object, RwInt32 offset) {
    return reinterpret_cast<T*>(static_cast<RwUInt8*>(const_cast<void*>(object)) + offset);
}

// Null covers three cases alike: no material, plug-in not registered, or no effects set.
MatFXMaterialData* effects_of(const RpMaterial* m) {
    const RwInt32 off = material_offset();
    return m && off >= 0 ? at<MaterialData>(m, off)->effects : nullptr;
}

// The single effects in the two slots of a combined type.
void slot_types(RpMatFXMaterialFlags flags, RpMatFXMaterialFlags out[2]) {
    // Both slots start as NULL so that a single type leaves slot 1 empty: type 2 gives {2, 0},
    // while the combined type 3 gives {1, 2}.
    out[0] = out[1] = rpMATFXEFFECTNULL;
    switch (flags) {
    case rpMATFXEFFECTBUMPENVMAP:
        out[0] = rpMATFXEFFECTBUMPMAP;
        out[1] = rpMATFXEFFECTENVMAP;
        break;
    case rpMATFXEFFECTDUALUVTRANSFORM:
        out[0] = rpMATFXEFFECTUVTRANSFORM;
        out[1] = rpMATFXEFFECTDUAL;
        break;
    default:
        out[0] = flags;
        break;
    }
}

// Returns the address of the slot's main texture pointer, or null for types without one. The flag
// decides which union member is valid, so it must be tested before the data is touched. A bump
// map's second texture, bumpedTexture, is not covered and callers handle it themselves.
RwTexture** texture_of(MatFXEffectData& e) {
    switch (e.flag) {
    case rpMATFXEFFECTBUMPMAP:
        return &e.data.bumpMap.bumpTexture;
    case rpMATFXEFFECTENVMAP:
        return &e.data.envMap.texture;
    case rpMATFXEFFECTDUAL:
        return &e.data.dual.texture;
    default:
        return nullptr;
    }
}

// Drops the texture references the slots hold, then frees the block. Frames and matrices are left
// alone, since the effects hold plain pointers to them.
void release(MatFXMaterialData* fx) {
    if (!fx) return;
    for (MatFXEffectData& e : fx->data) {
        if (RwTexture** t = texture_of(e); t && *t) RwTextureDestroy(*t);
        if (e.flag == rpMATFXEFFECTBUMPMAP && e.data.bumpMap.bumpedTexture)
            RwTextureDestroy(e.data.bumpMap.bumpedTexture);
    }
    RwFree(fx);
}

// Takes the new reference before dropping the old one. Setting the texture already in the slot
// with a count of 1 goes 1, 2, 1; the other order would reach 0 and destroy it before it is stored
// again.
void set_texture(RwTexture** slot, RwTexture* texture) {
    if (texture) RwTextureAddRef(texture);
    if (*slot) RwTextureDestroy(*slot);
    *slot = texture;
}

void* material_ctor(void* m, RwInt32 off, RwInt32) {
    at<MaterialData>(m, off)->effects = nullptr;
    return m;
}
// The pointer is cleared after the release so that no dangling block stays reachable through the
// material.
void* material_dtor(void* m, RwInt32 off, RwInt32) {
    release(at<MaterialData>(m, off)->effects);
    at<MaterialData>(m, off)->effects = nullptr;
    return m;
}
// The destination must not hold effects yet, because its pointer is overwritten without a release;
// RpMaterialClone passes a newly constructed material. Without source effects the destination
// stays as it is.
void* material_copy(void* dst, const void* src, RwInt32 off, RwInt32) {
    const MatFXMaterialData* s = at<MaterialData>(src, off)->effects;
    if (!s) return dst;
    auto* d = static_cast<MatFXMaterialData*>(RwMalloc(sizeof(MatFXMaterialData)));
    if (!d) return nullptr;
    *d = *s;
    // The struct assignment duplicated the raw pointers, so both materials now name the same
    // textures. One more reference per texture lets each copy release its own. Frames and matrices
    // stay shared without counting.
    for (MatFXEffectData& e : d->data) {
        if (RwTexture** t = texture_of(e); t && *t) RwTextureAddRef(*t);
        if (e.flag == rpMATFXEFFECTBUMPMAP && e.data.bumpMap.bumpedTexture)
            RwTextureAddRef(e.data.bumpMap.bumpedTexture);
    }
    at<MaterialData>(dst, off)->effects = d;
    return dst;
}

void* atomic_ctor(void* a, RwInt32 off, RwInt32) {
    at<AtomicData>(a, off)->enabled = FALSE;
    return a;
}
void* atomic_copy(void* dst, const void* src, RwInt32 off, RwInt32) {
    at<AtomicData>(dst, off)->enabled = at<AtomicData>(src, off)->enabled;
    return dst;
}

// A null return reports failure to the engine and leaves g_pipeline unset.
void* engine_open(void* instance, RwInt32, RwInt32) {
    RxPipeline* p = kit::all_in_one_pipeline(_rpGCMatFXRenderCallback, nullptr);
    if (!p) return nullptr;
    g_pipeline = p;
    return instance;
}
void* engine_close(void* instance, RwInt32, RwInt32) {
    RxPipelineDestroy(g_pipeline);
    g_pipeline = nullptr;
    return instance;
}

// --- Streams ---

bool texture_size(const RwTexture* t, RwUInt32* size) {
    *size += 4 + (t ? rwCHUNKHEADERSIZE + RwTextureStreamGetSize(t) : 0);
    return true;
}

// Must match material_stream_write byte for byte. The 8 is the version and the combined type.
// Without textures, a bump and environment material takes 8 + (4 + 4) + (8 + 4) = 28 bytes. UV
// transforms add nothing, as their matrices are pointers and are not stored.
RwInt32 material_stream_size(const void* m, RwInt32 off, RwInt32) {
    const MatFXMaterialData* fx = at<MaterialData>(m, off)->effects;
    if (!fx || fx->flags == rpMATFXEFFECTNULL) return 0;
    RwUInt32 size = 8;
    for (const MatFXEffectData& e : fx->data) {
        switch (e.flag) {
        case rpMATFXEFFECTBUMPMAP:
            size += 4, texture_size(e.data.bumpMap.bumpTexture, &size);
            break;
        case rpMATFXEFFECTENVMAP:
            size += 8, texture_size(e.data.envMap.texture, &size);
            break;
        case rpMATFXEFFECTDUAL:
            size += 8, texture_size(e.data.dual.texture, &size);
            break;
        default:
            break;
        }
    }
    return RwInt32(size);
}

// The word is 1 or 0 and tells the reader whether a texture chunk follows. These are the 4 bytes
// counted in texture_size.
bool write_texture(RwStream* stream, const RwTexture* t) {
    const RwInt32 has = t ? 1 : 0;
    return RwStreamWriteInt32(stream, &has, 4) && (!t || RwTextureStreamWrite(t, stream));
}

RwStream* material_stream_write(RwStream* stream, RwInt32 length, const void* m, RwInt32 off,
                                RwInt32 size) {
    const MatFXMaterialData* fx = at<MaterialData>(m, off)->effects;
    // The given length has to equal the computed one, or the chunk would disagree with its
    // contents.
    if (!fx || length != material_stream_size(m, off, size)) return nullptr;
    const RwInt32 head[2] = {RwInt32(rwKITPLUGINSTREAMVERSION), fx->flags};
    if (!RwStreamWriteInt32(stream, head, 8)) return nullptr;
    // The slot types are not written: the reader derives them from the combined type and walks the
    // slots in the same order. Frames and the bumped texture are left out, so they come back as
    // null after a read.
    for (const MatFXEffectData& e : fx->data) {
        bool ok = true;
        switch (e.flag) {
        case rpMATFXEFFECTBUMPMAP:
            ok = RwStreamWriteReal(stream, &e.data.bumpMap.coef, 4) &&
                 write_texture(stream, e.data.bumpMap.bumpTexture);
            break;
        case rpMATFXEFFECTENVMAP: {
            const RwInt32 fb = e.data.envMap.useFrameBufferAlpha ? 1 : 0;
            ok = RwStreamWriteReal(stream, &e.data.envMap.coef, 4) &&
                 RwStreamWriteInt32(stream, &fb, 4) && write_texture(stream, e.data.envMap.texture);
            break;
        }
        case rpMATFXEFFECTDUAL: {
            const RwInt32 modes[2] = {e.data.dual.srcBlendMode, e.data.dual.dstBlendMode};
            ok = RwStreamWriteInt32(stream, modes, 8) && write_texture(stream, e.data.dual.texture);
            break;
        }
        default:
            break;
        }
        if (!ok) return nullptr;
    }
    return stream;
}

// Sets the read error and returns a null stream, so that a reader can reject bad data in one
// statement.
RwStream* refuse() {
    _rwErrorSet(E_RW_READ);
    return nullptr;
}

// The has-texture word and the texture chunk; a texture not in the dictionary is not an error.
bool read_texture(RwStream* stream, RwTexture** out) {
    RwInt32 has = 0;
    if (!RwStreamReadInt32(stream, &has, 4) || (has != 0 && has != 1)) return false;
    *out = nullptr;
    if (!has) return true;
    // RwErrorGet also clears the pending error. This first call discards an older one, so that the
    // check after the read sees just what the texture reader reported.
    RwError before;
    RwErrorGet(&before);
    RwTexture* t = RwTextureStreamRead(stream);
    RwError err;
    RwErrorGet(&err);
    // A null texture with no error means it was not found, and the effect goes on without it. A
    // null texture with an error fails the whole read.
    if (!t && err.errorCode != E_RW_NOERROR) return false;
    *out = t; // the reader's reference is the effect's
    return true;
}

// Both ends are included. Values come from streams and game code, so they are checked before they
// are stored as blend modes.
bool valid_blend(RwInt32 b) {
    return b >= rwBLENDZERO && b <= rwBLENDSRCALPHASAT;
}

RwStream* material_stream_read(RwStream* stream, RwInt32 length, void* object, RwInt32, RwInt32) {
    auto* m = static_cast<RpMaterial*>(object);
    RwInt32 head[2];
    // Type 0 is refused as well as types above 6, because a material without effects has a stream
    // size of 0 and no data to read. The fixed head alone needs 8 bytes.
    if (length < 8 || !RwStreamReadInt32(stream, head, 8) ||
        RwUInt32(head[0]) != rwKITPLUGINSTREAMVERSION || head[1] < rpMATFXEFFECTBUMPMAP ||
        head[1] > rpMATFXEFFECTDUALUVTRANSFORM)
        return refuse();
    // Setting the effects first gives cleared slots with their types filled in, which the loop
    // below relies on. It also makes the material own the block, so textures read before a failure
    // are still released with it.
    if (!RpMatFXMaterialSetEffects(m, RpMatFXMaterialFlags(head[1]))) return nullptr;
    MatFXMaterialData* fx = effects_of(m);
    for (MatFXEffectData& e : fx->data) {
        bool ok = true;
        switch (e.flag) {
        case rpMATFXEFFECTBUMPMAP:
            ok = RwStreamReadReal(stream, &e.data.bumpMap.coef, 4) &&
                 std::isfinite(e.data.bumpMap.coef) &&
                 read_texture(stream, &e.data.bumpMap.bumpTexture);
            break;
        case rpMATFXEFFECTENVMAP: {
            RwInt32 fb = 0;
            // The checks run in stream order and stop at the first failure, so the texture is not
            // read after a bad coefficient or a flag other than 0 or 1.
            ok = RwStreamReadReal(stream, &e.data.envMap.coef, 4) &&
                 std::isfinite(e.data.envMap.coef) && RwStreamReadInt32(stream, &fb, 4) &&
                 (fb == 0 || fb == 1) && read_texture(stream, &e.data.envMap.texture);
            e.data.envMap.useFrameBufferAlpha = fb;
            break;
        }
        case rpMATFXEFFECTDUAL: {
            RwInt32 modes[2] = {0, 0};
            ok = RwStreamReadInt32(stream, modes, 8) && valid_blend(modes[0]) &&
                 valid_blend(modes[1]) && read_texture(stream, &e.data.dual.texture);
            e.data.dual.srcBlendMode = modes[0];
            e.data.dual.dstBlendMode = modes[1];
            break;
        }
        default:
            break;
        }
        if (!ok) {
            // The material is destroyed by its reader, which releases what was read.
            return refuse();
        }
    }
    return stream;
}

RwInt32 atomic_stream_size(const void* a, RwInt32 off, RwInt32) {
    return at<AtomicData>(a, off)->enabled ? 8 : 0;
}

// The second word is a constant 1 because atomic_stream_size gives 8 just for enabled atomics. A
// different length is refused.
RwStream* atomic_stream_write(RwStream* stream, RwInt32 length, const void*, RwInt32, RwInt32) {
    const RwInt32 words[2] = {RwInt32(rwKITPLUGINSTREAMVERSION), 1};
    return length == 8 ? RwStreamWriteInt32(stream, words, 8) : nullptr;
}

RwStream* atomic_stream_read(RwStream* stream, RwInt32 length, void* a, RwInt32, RwInt32) {
    RwInt32 words[2];
    if (length != 8 || !RwStreamReadInt32(stream, words, 8) ||
        RwUInt32(words[0]) != rwKITPLUGINSTREAMVERSION || words[1] != 1)
        return refuse();
    // Goes through the public call so that the atomic gets its pipeline or skin type along with
    // the mark.
    if (!RpMatFXAtomicEnableEffects(static_cast<RpAtomic*>(a))) return nullptr;
    return stream;
}

// Searches by single type. Asking for the dual texture on a type 6 material finds slot 1, while
// asking for a combined type such as 3 finds nothing, since slots hold single types.
MatFXEffectData* slot_of(const RpMaterial* m, RpMatFXMaterialFlags effect) {
    MatFXMaterialData* fx = effects_of(m);
    if (!fx) return nullptr;
    for (MatFXEffectData& e : fx->data)
        if (e.flag == effect) return &e;
    return nullptr;
}

// Shared failure path of the setters: records a bad parameter and returns a null material.
RpMaterial* no_effect() {
    _rwErrorSet(E_RW_BADPARAM);
    return nullptr;
}

} // namespace

// Registers the engine, material and atomic parts in that order and stops at the first failure
// without undoing earlier ones. The stream registrations must return the same offset as the
// plug-in they belong to. The pipeline is not built here but in engine_open.
RwBool RpMatFXPluginAttach() {
    if (RwEngineRegisterPlugin(0, rwID_MATERIALEFFECTSPLUGIN, engine_open, engine_close) < 0)
        return FALSE;
    const RwInt32 m = RpMaterialRegisterPlugin(sizeof(MaterialData), rwID_MATERIALEFFECTSPLUGIN,
                                               material_ctor, material_dtor, material_copy);
    if (m < 0 || RpMaterialRegisterPluginStream(rwID_MATERIALEFFECTSPLUGIN, material_stream_read,
                                                material_stream_write, material_stream_size) != m)
        return FALSE;
    const RwInt32 a = RpAtomicRegisterPlugin(sizeof(AtomicData), rwID_MATERIALEFFECTSPLUGIN,
                                             atomic_ctor, nullptr, atomic_copy);
    return a >= 0 && RpAtomicRegisterPluginStream(rwID_MATERIALEFFECTSPLUGIN, atomic_stream_read,
                                                  atomic_stream_write, atomic_stream_size) == a;
}

RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* material, RpMatFXMaterialFlags flags) {
    const RwInt32 off = material_offset();
    if (!material || off < 0 || flags < rpMATFXEFFECTNULL || flags > rpMATFXEFFECTDUALUVTRANSFORM)
        return no_effect();
    MaterialData* d = at<MaterialData>(material, off);
    MatFXMaterialData* fx = nullptr;
    if (flags != rpMATFXEFFECTNULL) {
        // The new block is allocated before the old one is released, so running out of memory
        // leaves the material's present effects untouched.
        fx = static_cast<MatFXMaterialData*>(RwMalloc(sizeof(MatFXMaterialData)));
        if (!fx) {
            _rwErrorSet(E_RW_NOMEM);
            return nullptr;
        }
        // Zeroing makes the texture pointers null. set_texture and release depend on this, since
        // they drop whatever non-null pointer they find.
        std::memset(fx, 0, sizeof(*fx));
        fx->flags = flags;
        RpMatFXMaterialFlags types[2];
        slot_types(flags, types);
        for (int i = 0; i < 2; ++i) {
            MatFXEffectData& e = fx->data[i];
            e.flag = types[i];
            if (e.flag == rpMATFXEFFECTBUMPMAP) e.data.bumpMap.coef = 1.0f;
            if (e.flag == rpMATFXEFFECTENVMAP) e.data.envMap.coef = 1.0f;
            if (e.flag == rpMATFXEFFECTDUAL) {
                // The default is ordinary alpha blending, so a dual effect has valid blend modes
                // even before the game sets them.
                e.data.dual.srcBlendMode = rwBLENDSRCALPHA;
                e.data.dual.dstBlendMode = rwBLENDINVSRCALPHA;
            }
        }
    }
    release(d->effects);
    d->effects = fx;
    return material;
}

RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial* material) {
    const MatFXMaterialData* fx = effects_of(material);
    return fx ? fx->flags : rpMATFXEFFECTNULL;
}

// NULL needs its own test: a single effect leaves slot 1 with the NULL type, and slot_of would
// return that empty slot as a match. The result points into the material's block and is invalid
// after the next RpMatFXMaterialSetEffects.
void* MatFXGetData(const RpMaterial* material, RpMatFXMaterialFlags effect) {
    MatFXEffectData* e = effect == rpMATFXEFFECTNULL ? nullptr : slot_of(material, effect);
    return e ? &e->data : nullptr;
}

// The texture is stored first, so a bad blend mode returns null with the new texture already in
// place.
RpMaterial* RpMatFXMaterialSetupDualTexture(RpMaterial* material, RwTexture* texture,
                                            RwInt32 srcBlendMode, RwInt32 dstBlendMode) {
    if (!RpMatFXMaterialSetDualTexture(material, texture)) return nullptr;
    return RpMatFXMaterialSetDualBlendModes(material, srcBlendMode, dstBlendMode);
}

RpMaterial* RpMatFXMaterialSetDualTexture(RpMaterial* material, RwTexture* texture) {
    MatFXEffectData* e = slot_of(material, rpMATFXEFFECTDUAL);
    if (!e) return no_effect();
    set_texture(&e->data.dual.texture, texture);
    return material;
}

RwTexture* RpMatFXMaterialGetDualTexture(const RpMaterial* material) {
    MatFXEffectData* e = slot_of(material, rpMATFXEFFECTDUAL);
    return e ? e->data.dual.texture : nullptr;
}

RpMaterial* RpMatFXMaterialSetDualBlendModes(RpMaterial* material, RwInt32 srcBlendMode,
                                             RwInt32 dstBlendMode) {
    MatFXEffectData* e = slot_of(material, rpMATFXEFFECTDUAL);
    // Both modes are checked before either is stored, so a failed call changes nothing.
    if (!e || !valid_blend(srcBlendMode) || !valid_blend(dstBlendMode)) return no_effect();
    e->data.dual.srcBlendMode = srcBlendMode;
    e->data.dual.dstBlendMode = dstBlendMode;
    return material;
}

// Either output pointer may be null. Without a dual effect the outputs are not written and, unlike
// in the setters, no error is set.
const RpMaterial* RpMatFXMaterialGetDualBlendModes(const RpMaterial* material,
                                                   RwInt32* srcBlendMode, RwInt32* dstBlendMode) {
    MatFXEffectData* e = slot_of(material, rpMATFXEFFECTDUAL);
    if (!e) return nullptr;
    if (srcBlendMode) *srcBlendMode = e->data.dual.srcBlendMode;
    if (dstBlendMode) *dstBlendMode = e->data.dual.dstBlendMode;
    return material;
}

// The texture gets a reference but the frame is a plain pointer, so the frame must outlive its use
// by the effect.
RpMaterial* RpMatFXMaterialSetupBumpMap(RpMaterial* material, RwTexture* texture, RwFrame* frame,
                                        RwReal coef) {
    MatFXEffectData* e = slot_of(material, rpMATFXEFFECTBUMPMAP);
    if (!e) return no_effect();
    set_texture(&e->data.bumpMap.bumpTexture, texture);
    e->data.bumpMap.frame = frame;
    e->data.bumpMap.coef = coef;
    return material;
}

RpMaterial* RpMatFXMaterialSetupEnvMap(RpMaterial* material, RwTexture* texture, RwFrame* frame,
                                       RwBool useFrameBufferAlpha, RwReal coef) {
    MatFXEffectData* e = slot_of(material, rpMATFXEFFECTENVMAP);
    if (!e) return no_effect();
    set_texture(&e->data.envMap.texture, texture);
    e->data.envMap.frame = frame;
    e->data.envMap.useFrameBufferAlpha = useFrameBufferAlpha ? TRUE : FALSE;
    e->data.envMap.coef = coef;
    return material;
}

// Stores the caller's matrices by address. They must stay valid while the effect refers to them,
// and copies of the material share them.
RpMaterial* RpMatFXMaterialSetUVTransformMatrices(RpMaterial* material, RwMatrix* baseTransform,
                                                  RwMatrix* dualTransform) {
    MatFXEffectData* e = slot_of(material, rpMATFXEFFECTUVTRANSFORM);
    if (!e) return no_effect();
    e->data.uvTransform.baseTransform = baseTransform;
    e->data.uvTransform.dualTransform = dualTransform;
    return material;
}

RpAtomic* RpMatFXAtomicEnableEffects(RpAtomic* atomic) {
    const RwInt32 off = atomic_offset();
    // Besides a registered plug-in this needs the pipeline, so enabling fails before engine_open
    // and after engine_close.
    if (!atomic || off < 0 || !g_pipeline) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    at<AtomicData>(atomic, off)->enabled = TRUE;
    // A skinned atomic must not get the plain effects pipeline, so the skin plug-in is asked for
    // its effects type instead. The second test catches an atomic that already has a skin type
    // although its geometry shows no skin.
    if (atomic->geometry && RpSkinGeometryGetSkin(atomic->geometry))
        return RpSkinAtomicSetType(atomic, rpSKINTYPEMATFX);
    if (RpSkinAtomicGetType(atomic) != rpSKINTYPENA)
        return RpSkinAtomicSetType(atomic, rpSKINTYPEMATFX);
    RpAtomicSetPipeline(atomic, g_pipeline);
    return atomic;
}

RwBool RpMatFXAtomicQueryEffects(const RpAtomic* atomic) {
    const RwInt32 off = atomic_offset();
    return atomic && off >= 0 && at<AtomicData>(atomic, off)->enabled ? TRUE : FALSE;
}

RxPipeline* _rpMatFXGetAtomicPipeline() {
    return g_pipeline;
}

namespace {
// The second pass of a dual-texture material: its second texture over the first.
void dual_pass(const RxGameCubeInstanceData* d, const RpMaterial* mat, RwUInt32 mesh) {
    const MatFXEffectData* dual = slot_of(mat, rpMATFXEFFECTDUAL);
    // Without a second texture or a first coordinate set there is nothing to blend, and the first
    // pass stands alone.
    if (!dual || !dual->data.dual.texture || !d->texCoords[0]) return;
    // Through the effect's blend modes.
    const kit::RenderStateValues& rs = kit::renderstate_values();
    // Copied into integers because rs is a reference, and the two calls below set these very
    // states. The copies are put back at the end.
    const RwInt32 src = rs.srcBlend, dst = rs.destBlend;
    RwRenderStateSet(rwRENDERSTATESRCBLEND,
                     reinterpret_cast<void*>(intptr_t(dual->data.dual.srcBlendMode)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND,
                     reinterpret_cast<void*>(intptr_t(dual->data.dual.dstBlendMode)));
    // The second texture uses the second coordinate set if the geometry has one, otherwise the
    // first.
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, d->texCoords[1] ? GX_TG_TEX1 : GX_TG_TEX0,
                     GX_IDENTITY);
    const bool textured = kit::material_single_pass(d, mat, dual->data.dual.texture);
    const kit::DeviceHooks* hooks = kit::device_hooks();
    const RxGameCubeLighting lighting = kit::pass_lighting(d);
    // The hook is asked just when the pass is textured and a hook is installed. Its answer decides
    // whether there is device state to undo after the draw.
    const bool extra = textured && hooks && hooks->secondPass &&
                       hooks->secondPass(mat, dual->data.dual.texture, &lighting);
    kit::renderstate_apply_translucent(true); // the second pass always blends over the first
    GXCallDisplayList(d->displayLists[mesh].list, d->displayLists[mesh].size);
    if (extra) {
        if (hooks->cleanup) hooks->cleanup(&lighting);
        // After a hooked pass the material's own texture is set up again, so that the state left
        // behind is that of the first pass.
        kit::material_single_pass(d, mat, mat->texture);
    }
    // Returns the generator to the first coordinate set; otherwise a later mesh could draw its own
    // texture with the second set.
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(intptr_t(src)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(intptr_t(dst)));
}

// Bump and environment maps draw their first pass without the device hooks' texture pass.
bool plain_first_pass(const RpMaterial* mat) {
    // This is the combined type, so type 3 has to be listed beside its two parts.
    const RpMatFXMaterialFlags t = RpMatFXMaterialGetEffects(mat);
    return t == rpMATFXEFFECTBUMPMAP || t == rpMATFXEFFECTENVMAP || t == rpMATFXEFFECTBUMPENVMAP;
}
} // namespace

// Passes the two functions above to the shared drawing code: one draws the extra pass of a mesh,
// the other picks the materials whose first pass skips the device hooks.
void _rpGCMatFXRenderCallback(RpAtomic*, RxGameCubeInstanceData* d) {
    kit::draw_instance(d, dual_pass, plain_first_pass);
}
