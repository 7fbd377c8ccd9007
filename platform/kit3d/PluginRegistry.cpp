/*
 * Lays extension data out behind each kit object's own record and runs the callbacks that belong
 * to it. Registering appends an entry whose offset is the registry's total so far; allocation,
 * construction, copying, destruction and streaming then walk the same entry table with those
 * offsets. registries_reset has to come first, as it gives each registry its base size.
 * Registration has to be finished before objects are allocated, because a block gets the total
 * that holds at that moment. The stream half keeps one child chunk per entry inside an extension
 * chunk and matches it by id.
 */
#include "platform/kit3d/PluginRegistry.h"

#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"

#include <cstring>

namespace kit {

// All zero until registries_reset runs; plugin_alloc recognises that state by a totalSize of 0.
PluginRegistry g_frameRegistry, g_textureRegistry, g_materialRegistry, g_geometryRegistry, g_atomicRegistry,
    g_clumpRegistry, g_lightRegistry, g_cameraRegistry, g_worldRegistry, g_engineRegistry;

// Each kind's own record size, set by its module.
extern const RwInt32 kFrameSize, kTextureSize, kMaterialSize, kGeometrySize, kAtomicSize, kClumpSize,
    kLightSize, kCameraSize, kWorldSize;

namespace {

constexpr RwInt32 kAlign = 16;
// Rounds up to a multiple of 16: 100 becomes 115 with its low four bits cleared, so 112, while 112
// stays 112. The mask works only while kAlign is a power of two.
RwInt32 align(RwInt32 n) { return (n + kAlign - 1) & ~(kAlign - 1); }

void reset(PluginRegistry& r, RwInt32 base) {
    std::memset(&r, 0, sizeof(r));
    // The base is rounded too, so the first plug-in's offset is already a multiple of 16.
    r.baseSize = r.totalSize = align(base);
}

PluginEntry* find(PluginRegistry& r, RwUInt32 id) {
    for (RwUInt32 i = 0; i < r.count; ++i)
        if (r.entries[i].id == id) return &r.entries[i];
    return nullptr;
}

} // namespace

void registries_reset() {
    reset(g_frameRegistry, kFrameSize);
    reset(g_textureRegistry, kTextureSize);
    reset(g_materialRegistry, kMaterialSize);
    reset(g_geometryRegistry, kGeometrySize);
    reset(g_atomicRegistry, kAtomicSize);
    reset(g_clumpRegistry, kClumpSize);
    reset(g_lightRegistry, kLightSize);
    reset(g_cameraRegistry, kCameraSize);
    reset(g_worldRegistry, kWorldSize);
    reset(g_engineRegistry, 16);
}

// With a total of 112, a plug-in of 20 bytes gets offset 112 and moves the total to align(132),
// which is 144. A size of 0 is accepted and leaves the total alone, so the next plug-in gets the
// same offset.
RwInt32 plugin_register(PluginRegistry& r, RwInt32 size, RwUInt32 id, RwPluginObjectConstructor ctor,
                        RwPluginObjectDestructor dtor, RwPluginObjectCopy copy) {
    if (!registries_open() || size < 0 || size > 0x100000 || find(r, id) ||
        r.count == sizeof(r.entries) / sizeof(r.entries[0]))
        return -1;
    PluginEntry& e = r.entries[r.count++];
    std::memset(&e, 0, sizeof(e));
    e.id = id;
    e.offset = r.totalSize;
    e.size = size;
    e.ctor = ctor;
    e.dtor = dtor;
    e.copy = copy;
    r.totalSize = align(r.totalSize + size);
    return e.offset;
}

// Relies on plugin_register having made the entry; a second call for the same id replaces the
// callbacks.
RwInt32 plugin_register_stream(PluginRegistry& r, RwUInt32 id, RwPluginDataChunkReadCallBack read,
                               RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize) {
    PluginEntry* e = find(r, id);
    if (!e) return -1;
    e->read = read;
    e->write = write;
    e->getSize = getSize;
    e->hasStream = true;
    return e->offset;
}

RwInt32 plugin_offset(const PluginRegistry& r, RwUInt32 id) {
    for (RwUInt32 i = 0; i < r.count; ++i)
        if (r.entries[i].id == id) return r.entries[i].offset;
    return -1;
}

void* plugin_alloc(const PluginRegistry& r) {
    if (r.totalSize <= 0) { // before the first RwEngineInit
        _rwErrorSet(E_RW_BADENGINESTATE);
        return nullptr;
    }
    void* p = RwMalloc(size_t(r.totalSize));
    if (!p) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    // A plug-in without a constructor starts from zeroed data.
    std::memset(p, 0, size_t(r.totalSize));
    return p;
}

bool plugin_construct(const PluginRegistry& r, void* object) {
    for (RwUInt32 i = 0; i < r.count; ++i) {
        const PluginEntry& e = r.entries[i];
        if (e.ctor && !e.ctor(object, e.offset, e.size)) {
            // The decrement comes before the index is used, so the failing entry's own destructor
            // is not run: when entry 2 fails, entries 1 and 0 are destroyed, in that order.
            while (i-- > 0) {
                const PluginEntry& d = r.entries[i];
                if (d.dtor) d.dtor(object, d.offset, d.size);
            }
            return false;
        }
    }
    return true;
}

void plugin_destruct(const PluginRegistry& r, void* object) {
    // Compares before decrementing, so the body sees count - 1 down to 0 and an empty registry
    // runs nothing.
    for (RwUInt32 i = r.count; i-- > 0;) {
        const PluginEntry& e = r.entries[i];
        if (e.dtor) e.dtor(object, e.offset, e.size);
    }
}

void plugin_copy(const PluginRegistry& r, void* dst, const void* src) {
    for (RwUInt32 i = 0; i < r.count; ++i) {
        const PluginEntry& e = r.entries[i];
        if (e.copy) e.copy(dst, src, e.offset, e.size);
    }
}

bool plugin_read_chunks(const PluginRegistry& r, RwStream* stream, RwUInt32 length, void* object) {
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == 0xFFFFFFFEu) {
        _rwErrorSet(E_RW_READ);
        return false;
    }
    bool ok = true;
    while (ok && _rwStreamRemaining(stream) > 0) {
        RwChunkHeaderInfo h;
        if (!RwStreamReadChunkHeaderInfo(stream, &h)) {
            ok = false;
            break;
        }
        // Taken after the header, so `used` counts body bytes only: a reader that takes 12 of 20
        // bytes leaves 8 to skip.
        const RwUInt32 start = RwUInt32(stream->position);
        const RwUInt32 inner = _rwStreamPushLimit(stream, h.length);
        if (inner == 0xFFFFFFFEu) {
            ok = false;
            break;
        }
        const PluginEntry* e = nullptr;
        for (RwUInt32 i = 0; i < r.count; ++i)
            if (r.entries[i].id == h.type && r.entries[i].hasStream) e = &r.entries[i];
        if (e && e->read) {
            if (!e->read(stream, RwInt32(h.length), object, e->offset, e->size)) ok = false;
        }
        // Whatever the reader left of its chunk is skipped.
        const RwUInt32 used = RwUInt32(stream->position) - start;
        if (ok && used < h.length && !RwStreamSkip(stream, h.length - used)) ok = false;
        _rwStreamPopLimit(stream, inner);
    }
    // The outer limit is put back after a failure as well, since the loop is left by break and not
    // by return.
    _rwStreamPopLimit(stream, outer);
    if (!ok) _rwErrorSet(E_RW_READ);
    return ok;
}

bool plugin_read_extension(const PluginRegistry& r, RwStream* stream, void* object) {
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_EXTENSION, &length, nullptr)) return false;
    return plugin_read_chunks(r, stream, length, object);
}

RwInt32 plugin_extension_size(const PluginRegistry& r, const void* object) {
    RwInt32 total = 0;
    for (RwUInt32 i = 0; i < r.count; ++i) {
        const PluginEntry& e = r.entries[i];
        if (!e.hasStream || !e.write || !e.getSize) continue;
        const RwInt32 n = e.getSize(object, e.offset, e.size);
        // A plug-in with nothing to store costs not even a header; plugin_write_extension has to
        // skip the same entries, or the length it announces would be wrong.
        if (n > 0) total += RwInt32(rwCHUNKHEADERSIZE) + n;
    }
    return total;
}

bool plugin_write_extension(const PluginRegistry& r, RwStream* stream, const void* object) {
    // The header is written even when the size is 0, because plugin_read_extension fails on an
    // object without an extension chunk. The size callbacks run here and again in the loop, so
    // they must answer the same both times.
    if (!RwStreamWriteChunkHeader(stream, rwID_EXTENSION, RwUInt32(plugin_extension_size(r, object))))
        return false;
    for (RwUInt32 i = 0; i < r.count; ++i) {
        const PluginEntry& e = r.entries[i];
        if (!e.hasStream || !e.write || !e.getSize) continue;
        const RwInt32 n = e.getSize(object, e.offset, e.size);
        if (n <= 0) continue;
        if (!RwStreamWriteChunkHeader(stream, e.id, RwUInt32(n))) return false;
        const RwInt32 before = stream->position;
        if (!e.write(stream, n, object, e.offset, e.size)) return false;
        if (stream->position - before != n) {
            // A writer that wrote another size than it announced would make the stream unreadable.
            _rwErrorSet(E_RW_WRITE);
            return false;
        }
    }
    return true;
}

} // namespace kit
