/*
 * Manages reference-counted materials and the growable lists that hold them, and reads and writes
 * both as nested chunks. A material is allocated through the plug-in registry, so its plug-in data
 * is constructed, copied, streamed and destroyed along with it. The readers build on the same
 * create, destroy and list calls, which lets a failed read clean up through the normal path. A
 * material chunk holds a fixed struct, an optional texture and the plug-in extension, in that
 * order. A list stores a repeated material once and refers back to it by index.
 */
#include "platform/kit3d/RpMaterial.h"

#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/ByteCursor.h"

#include <cstring>

namespace kit {
// A const at namespace scope is local to its source file by default; extern makes it visible to
// others.
extern const RwInt32 kMaterialSize = sizeof(RpMaterial);
}

namespace {
// Seven 4-byte fields: flags, colour, an ignored word, the textured word and three surface values.
constexpr RwUInt32 kMaterialStruct = 28;
}

// The caller receives the one initial reference.
RpMaterial* RpMaterialCreate() {
    auto* m = static_cast<RpMaterial*>(kit::plugin_alloc(kit::g_materialRegistry));
    if (!m) return nullptr;
    m->color = {255, 255, 255, 255};
    m->surfaceProps = {1.0f, 1.0f, 1.0f};
    m->refCount = 1;
    if (!kit::plugin_construct(kit::g_materialRegistry, m)) {
        // Freed directly rather than through RpMaterialDestroy, so the plug-in destructors are not
        // run again over a failed construction.
        RwFree(m);
        return nullptr;
    }
    return m;
}

// Drops one reference and returns TRUE even if others remain: a count of 2 becomes 1 and nothing
// is freed.
RwBool RpMaterialDestroy(RpMaterial* material) {
    if (!material) return FALSE;
    if (--material->refCount > 0) return TRUE;
    // Plug-in data lies in the same block as the material, so its destructors must run before the
    // memory is freed.
    kit::plugin_destruct(kit::g_materialRegistry, material);
    if (material->texture) RwTextureDestroy(material->texture);
    RwFree(material);
    return TRUE;
}

RpMaterial* RpMaterialAddRef(RpMaterial* material) {
    ++material->refCount;
    return material;
}

// The clone starts with its own count of 1, whatever the source's count is. The texture is shared
// through an added reference, while the pipeline pointer is copied without counting.
RpMaterial* RpMaterialClone(RpMaterial* material) {
    RpMaterial* c = RpMaterialCreate();
    if (!c) return nullptr;
    c->color = material->color;
    c->surfaceProps = material->surfaceProps;
    c->pipeline = material->pipeline;
    RpMaterialSetTexture(c, material->texture);
    kit::plugin_copy(kit::g_materialRegistry, c, material);
    return c;
}

// The new reference is taken before the old one is dropped, so setting the same texture again
// cannot destroy it. A null texture just removes the present one.
RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture) {
    if (texture) RwTextureAddRef(texture);
    if (material->texture) RwTextureDestroy(material->texture);
    material->texture = texture;
    return material;
}

RwTexture* RpMaterialGetTexture(const RpMaterial* material) { return material->texture; }

RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color) {
    material->color = *color;
    return material;
}

const RwRGBA* RpMaterialGetColor(const RpMaterial* material) { return &material->color; }

RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* sp) {
    material->surfaceProps = *sp;
    return material;
}

const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material) {
    return &material->surfaceProps;
}

RpMaterial* RpMaterialSetPipeline(RpMaterial* material, RxPipeline* pipeline) {
    material->pipeline = pipeline;
    return material;
}

RxPipeline* RpMaterialGetPipeline(const RpMaterial* material) { return material->pipeline; }

// Returns the offset of the plug-in's data inside a material. RpMatFXPluginAttach takes a negative
// value as failure.
RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_materialRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

// Callbacks are tied to a plug-in by its ID; RpMatFXPluginAttach expects the plug-in's own offset
// back.
RwInt32 RpMaterialRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB) {
    return kit::plugin_register_stream(kit::g_materialRegistry, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID) {
    return kit::plugin_offset(kit::g_materialRegistry, pluginID);
}

RpMaterial* RpMaterialStreamRead(RwStream* stream) {
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_MATERIAL, &length, nullptr)) return nullptr;
    // Narrows reading to this chunk and returns the previous limit. That limit has to be restored
    // on each path after a successful push, so the code below records failures in ok instead of
    // returning early. The value tested next marks a failed push.
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == 0xFFFFFFFEu) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    RpMaterial* m = nullptr;
    bool ok = false;
    const RwInt32 len = kit::find_struct(stream);
    if (len == RwInt32(kMaterialStruct)) {
        RwUInt8 body[kMaterialStruct];
        // The material is created after the body has arrived, so a short read leaves m null and
        // nothing to destroy.
        if (RwStreamRead(stream, body, kMaterialStruct) == kMaterialStruct && (m = RpMaterialCreate())) {
            os::ByteReader r(body, sizeof(body));
            r.le32(); // flags
            m->color.red = r.u8();
            m->color.green = r.u8();
            m->color.blue = r.u8();
            m->color.alpha = r.u8();
            r.le32();
            const RwInt32 textured = r.les32();
            m->surfaceProps.ambient = r.lef32();
            m->surfaceProps.specular = r.lef32();
            m->surfaceProps.diffuse = r.lef32();
            // Words other than 0 and 1 are rejected before a texture read is tried.
            ok = textured == 0 || textured == 1;
            if (!ok) _rwErrorSet(E_RW_READ);
            if (ok && textured) {
                RwError before;
                // Also discards an older pending error, so the check below sees just the texture
                // reader's result.
                RwErrorGet(&before); // a texture that is not found leaves no error
                RwTexture* t = RwTextureStreamRead(stream);
                RwError err;
                RwErrorGet(&err);
                if (t) {
                    // Assigned directly, because RpMaterialSetTexture would add a second reference
                    // that nobody drops.
                    m->texture = t; // the reader's reference becomes the material's
                } else if (err.errorCode != E_RW_NOERROR) {
                    // RwErrorGet cleared the error, so it is set again for the caller.
                    _rwErrorSet(err.errorCode);
                    ok = false;
                }
            }
            if (ok) ok = kit::plugin_read_extension(kit::g_materialRegistry, stream, m);
        }
    } else if (len >= 0) {
        _rwErrorSet(E_RW_READ);
    }
    if (ok) {
        // Moves past unread data so that the stream stands at the end of the chunk, ready for
        // whatever follows it.
        const RwUInt32 left = _rwStreamRemaining(stream);
        ok = left == 0 || RwStreamSkip(stream, left);
    }
    _rwStreamPopLimit(stream, outer);
    if (!ok) {
        // Destroying the half-read material also releases its texture and the plug-in data read so
        // far.
        if (m) RpMaterialDestroy(m);
        return nullptr;
    }
    return m;
}

// Counts the contents without the material's own header. An untextured material with an empty
// extension takes two headers plus 28 bytes.
RwUInt32 RpMaterialStreamGetSize(const RpMaterial* m) {
    RwUInt32 size = rwCHUNKHEADERSIZE + kMaterialStruct;
    if (m->texture) size += rwCHUNKHEADERSIZE + RwTextureStreamGetSize(m->texture);
    return size + rwCHUNKHEADERSIZE + RwUInt32(kit::plugin_extension_size(kit::g_materialRegistry, m));
}

const RpMaterial* RpMaterialStreamWrite(const RpMaterial* m, RwStream* stream) {
    RwUInt8 body[kMaterialStruct];
    os::ByteWriter w(body, sizeof(body));
    // This zero and the one after the colour fill the two words that the reader skips.
    w.le32(0);
    w.u8(m->color.red);
    w.u8(m->color.green);
    w.u8(m->color.blue);
    w.u8(m->color.alpha);
    w.le32(0);
    w.le32(m->texture ? 1 : 0);
    w.lef32(m->surfaceProps.ambient);
    w.lef32(m->surfaceProps.specular);
    w.lef32(m->surfaceProps.diffuse);
    // Struct, texture and extension must go out in this order, since the reader expects them so. A
    // failure part way leaves the bytes already written in the stream.
    if (!RwStreamWriteChunkHeader(stream, rwID_MATERIAL, RpMaterialStreamGetSize(m)) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, kMaterialStruct) || !RwStreamWrite(stream, body, sizeof(body)))
        return nullptr;
    if (m->texture && !RwTextureStreamWrite(m->texture, stream)) return nullptr;
    if (!kit::plugin_write_extension(kit::g_materialRegistry, stream, m)) return nullptr;
    return m;
}

// --- Material lists ---

RpMaterialList* _rpMaterialListInitialize(RpMaterialList* list) {
    list->materials = nullptr;
    list->numMaterials = 0;
    list->space = 0;
    return list;
}

// Drops one reference per entry, so a material listed twice is released twice, matching the
// reference that each entry holds. The list ends up empty and can be used again.
RpMaterialList* _rpMaterialListDeinitialize(RpMaterialList* list) {
    for (RwInt32 i = 0; i < list->numMaterials; ++i)
        if (list->materials[i]) RpMaterialDestroy(list->materials[i]);
    RwFree(list->materials);
    return _rpMaterialListInitialize(list);
}

// Changes the capacity, not the number of entries, and never shrinks it. A request that already
// fits returns TRUE without allocating.
RwBool _rpMaterialListSetSize(RpMaterialList* list, RwInt32 size) {
    if (size < 0 || size > 65535) return FALSE;
    if (size <= list->space) return TRUE;
    // The result goes into a temporary, because on failure the old array is still valid and still
    // belongs to the list.
    auto* p = static_cast<RpMaterial**>(RwRealloc(list->materials, sizeof(RpMaterial*) * size_t(size)));
    if (!p) {
        _rwErrorSet(E_RW_NOMEM);
        return FALSE;
    }
    list->materials = p;
    list->space = size;
    return TRUE;
}

// The list takes its own reference and the caller keeps theirs. A full list grows from 0 to 4,
// then 8, then 16. Growth comes before the reference is added, so a failed call changes neither
// count.
RwInt32 _rpMaterialListAppendMaterial(RpMaterialList* list, RpMaterial* material) {
    if (!material) return -1;
    if (list->numMaterials == list->space && !_rpMaterialListSetSize(list, list->space ? list->space * 2 : 4))
        return -1;
    RpMaterialAddRef(material);
    list->materials[list->numMaterials] = material;
    return list->numMaterials++;
}

// Returns the first match. The stream code relies on this: an entry whose result equals its own
// position is the first appearance of that material.
RwInt32 _rpMaterialListFindMaterialIndex(const RpMaterialList* list, const RpMaterial* material) {
    for (RwInt32 i = 0; i < list->numMaterials; ++i)
        if (list->materials[i] == material) return i;
    return -1;
}

RpMaterial* _rpMaterialListGetMaterial(const RpMaterialList* list, RwInt32 i) {
    return (i >= 0 && i < list->numMaterials) ? list->materials[i] : nullptr;
}

RpMaterialList* _rpMaterialListStreamRead(RwStream* stream, RpMaterialList* list) {
    _rpMaterialListInitialize(list);
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_MATLIST, &length, nullptr)) return nullptr;
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == 0xFFFFFFFEu) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    bool ok = false;
    const RwInt32 len = kit::find_struct(stream);
    RwUInt8* owned = nullptr;
    // The body may be a view or a separate buffer, returned in owned, so that buffer is freed
    // after the loop, once the last index has been read.
    const RwUInt8* body = len >= 4 ? kit::view_body(stream, RwUInt32(len), &owned) : nullptr;
    if (body) {
        os::ByteReader r(body, size_t(len));
        const RwInt32 n = r.les32();
        // The struct must hold exactly the count and its indexes: 3 materials need 4 + 12 = 16
        // bytes. Reserving the space here lets the loop store entries without checking the
        // capacity.
        ok = n >= 0 && n <= 65535 && r.remaining() == size_t(n) * 4 && _rpMaterialListSetSize(list, n);
        for (RwInt32 i = 0; ok && i < n; ++i) {
            const RwInt32 idx = r.les32();
            RpMaterial* m = nullptr;
            // An index of -1 means that the material's own chunk comes next in the stream. Other
            // values must point to an earlier entry, which is already filled since numMaterials
            // equals i at this point.
            if (idx == -1) {
                m = RpMaterialStreamRead(stream);
                ok = m != nullptr;
                if (ok) {
                    list->materials[list->numMaterials++] = m; // the reader's reference
                }
            } else if (idx >= 0 && idx < i) {
                // A repeated material needs a reference of its own, as the list later drops one
                // for each entry.
                list->materials[list->numMaterials++] = RpMaterialAddRef(list->materials[idx]);
            } else {
                ok = false;
            }
        }
        RwFree(owned);
    }
    if (ok) {
        const RwUInt32 left = _rwStreamRemaining(stream);
        ok = left == 0 || RwStreamSkip(stream, left);
    }
    _rwStreamPopLimit(stream, outer);
    if (!ok) {
        // Releases the materials read before the failure and leaves the list empty.
        _rpMaterialListDeinitialize(list);
        if (len >= 0) _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    return list;
}

// Includes the list's own header, unlike RpMaterialStreamGetSize. Each distinct material is
// counted once, at its first position.
RwUInt32 _rpMaterialListStreamGetSize(const RpMaterialList* list) {
    RwUInt32 size = rwCHUNKHEADERSIZE + 4 + 4 * RwUInt32(list->numMaterials);
    for (RwInt32 i = 0; i < list->numMaterials; ++i)
        if (_rpMaterialListFindMaterialIndex(list, list->materials[i]) == i)
            size += rwCHUNKHEADERSIZE + RpMaterialStreamGetSize(list->materials[i]);
    return rwCHUNKHEADERSIZE + size;
}

bool _rpMaterialListStreamWrite(const RpMaterialList* list, RwStream* stream) {
    const RwInt32 n = list->numMaterials;
    // The header is subtracted because a chunk's length covers its contents alone.
    if (!RwStreamWriteChunkHeader(stream, rwID_MATLIST, _rpMaterialListStreamGetSize(list) - rwCHUNKHEADERSIZE) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, 4 + 4 * RwUInt32(n)) || !RwStreamWriteInt32(stream, &n, 4))
        return false;
    for (RwInt32 i = 0; i < n; ++i) {
        const RwInt32 first = _rpMaterialListFindMaterialIndex(list, list->materials[i]);
        // For materials A, B, A the indexes are -1, -1, 0.
        const RwInt32 idx = first == i ? -1 : first;
        if (!RwStreamWriteInt32(stream, &idx, 4)) return false;
    }
    // The material chunks follow the complete index table, first appearances only and in list
    // order, which is the order in which the reader meets each -1.
    for (RwInt32 i = 0; i < n; ++i)
        if (_rpMaterialListFindMaterialIndex(list, list->materials[i]) == i &&
            !RpMaterialStreamWrite(list->materials[i], stream))
            return false;
    return true;
}
