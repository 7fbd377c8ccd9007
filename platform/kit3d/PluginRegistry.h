#pragma once
// Plug-in registries: per kind of kit object, the extension data appended to every object of
// that kind, its constructors, destructors and copiers, and the stream callbacks that carry it
// in the object's extension chunk.
#include "platform/kit3d/RwEngine.h"

struct RwStream;

using RwPluginDataChunkReadCallBack = RwStream* (*)(RwStream* stream, RwInt32 binaryLength, void* object,
                                                    RwInt32 offsetInObject, RwInt32 sizeInObject);
using RwPluginDataChunkWriteCallBack = RwStream* (*)(RwStream* stream, RwInt32 binaryLength,
                                                     const void* object, RwInt32 offsetInObject,
                                                     RwInt32 sizeInObject);
using RwPluginDataChunkGetSizeCallBack = RwInt32 (*)(const void* object, RwInt32 offsetInObject,
                                                     RwInt32 sizeInObject);

namespace kit {

struct PluginEntry {
    RwUInt32 id;
    RwInt32 offset;
    RwInt32 size;
    RwPluginObjectConstructor ctor;
    RwPluginObjectDestructor dtor;
    RwPluginObjectCopy copy;
    RwPluginDataChunkReadCallBack read;
    RwPluginDataChunkWriteCallBack write;
    RwPluginDataChunkGetSizeCallBack getSize;
    bool hasStream;
};

struct PluginRegistry {
    RwInt32 baseSize;  // sizeof the object's own record
    RwInt32 totalSize; // with every plug-in's data
    RwUInt32 count;
    PluginEntry entries[32];
};

// The registries of the object kinds.
extern PluginRegistry g_frameRegistry, g_textureRegistry, g_materialRegistry, g_geometryRegistry,
    g_atomicRegistry, g_clumpRegistry, g_lightRegistry, g_cameraRegistry, g_worldRegistry, g_engineRegistry;

void registries_reset(); // at RwEngineTerm
// Registration is open from RwEngineInit until RwEngineOpen.
bool registries_open();

// Offset of the new data, or -1 (registration closed, id taken, registry full).
RwInt32 plugin_register(PluginRegistry& r, RwInt32 size, RwUInt32 id, RwPluginObjectConstructor ctor,
                        RwPluginObjectDestructor dtor, RwPluginObjectCopy copy);
// The offset of the plug-in with this id, its stream callbacks set; or -1 when it is not registered.
RwInt32 plugin_register_stream(PluginRegistry& r, RwUInt32 id, RwPluginDataChunkReadCallBack read,
                               RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 plugin_offset(const PluginRegistry& r, RwUInt32 id);

// An object of the registry's total size, zeroed, from the kit's memory; 0 when none.
void* plugin_alloc(const PluginRegistry& r);
// Runs the constructors in registration order. A constructor returning 0 fails the object: the
// ones already run are undone and false is returned.
bool plugin_construct(const PluginRegistry& r, void* object);
void plugin_destruct(const PluginRegistry& r, void* object); // last first
void plugin_copy(const PluginRegistry& r, void* dst, const void* src);

// The extension chunk: one child chunk per plug-in with stream data.
// Reads an extension chunk's body (the stream stands after its header, length bytes). Chunks of
// unknown ids are skipped; a reader that fails, or reads past its chunk, fails the object.
bool plugin_read_chunks(const PluginRegistry& r, RwStream* stream, RwUInt32 length, void* object);
// Finds the extension chunk and reads it.
bool plugin_read_extension(const PluginRegistry& r, RwStream* stream, void* object);
RwInt32 plugin_extension_size(const PluginRegistry& r, const void* object); // body bytes
bool plugin_write_extension(const PluginRegistry& r, RwStream* stream, const void* object);

} // namespace kit
