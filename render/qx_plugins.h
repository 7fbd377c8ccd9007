#pragma once
// The game's words kept with the kit's materials, atomics and clumps, and the routes back from
// those kit objects to the game's records.
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwStream.h"

struct qxobj;
struct qxsobj;
struct qxmaterial;

inline constexpr RwUInt32 QXOBJ_PLUGIN_ID = 0x895301;
inline constexpr RwUInt32 QXSOBJ_PLUGIN_ID = 0x895302;
inline constexpr RwUInt32 QXMATERIAL_PLUGIN_ID = 0x895303;

// Material word: bits 0-30 the material id (0: none), bit 31 a flag.
struct QxmaterialData {
    u32 word;
    f32 shininess; // 0.0: no specular highlight
    qxmaterial* qxmat;
};

// Atomic word: bit 31 translucent, bits 0-7 the part id.
struct QxsobjData {
    u32 word;
    qxsobj* sobj;
};

struct QxobjData {
    qxobj* obj;
};

inline constexpr u32 QX_ATOMIC_TRANSLUCENT = 0x80000000u;
inline constexpr u32 QX_PART_ID_MASK = 0xFFu;
inline constexpr u32 QX_MATERIAL_FLAG = 0x80000000u;
inline constexpr u32 QX_MATERIAL_ID_MASK = 0x7FFFFFFFu;

// Offsets the kit assigned (-1 until attached).
extern RwInt32 QxmaterialGlobalOffset, QxmaterialLocalOffset;
extern RwInt32 QxsobjGlobalOffset, QxsobjLocalOffset;
extern RwInt32 QxobjGlobalOffset, QxobjLocalOffset;

// Between RwEngineInit and RwEngineOpen; 1 on success, 0 when the kit refused a registration.
RwBool RpMaterialQxmaterialPluginAttach();
RwBool RpAtomicQxsobjPluginAttach();
RwBool RpClumpQxobjPluginAttach();

inline QxmaterialData* QXMATERIALDATA(RpMaterial* m) {
    return reinterpret_cast<QxmaterialData*>(reinterpret_cast<u8*>(m) + QxmaterialLocalOffset);
}
inline QxsobjData* QXSOBJDATA(RpAtomic* a) {
    return reinterpret_cast<QxsobjData*>(reinterpret_cast<u8*>(a) + QxsobjLocalOffset);
}
inline QxobjData* QXOBJDATA(RpClump* c) {
    return reinterpret_cast<QxobjData*>(reinterpret_cast<u8*>(c) + QxobjLocalOffset);
}

void* QxmaterialDataConstructor(void* object, RwInt32 offset, RwInt32 size);
void* QxmaterialDataDestructor(void* object, RwInt32 offset, RwInt32 size);
void* QxmaterialDataCopier(void* dst, const void* src, RwInt32 offset, RwInt32 size);
void* QxsobjDataConstructor(void* object, RwInt32 offset, RwInt32 size);
void* QxsobjDataDestructor(void* object, RwInt32 offset, RwInt32 size);
void* QxsobjDataCopier(void* dst, const void* src, RwInt32 offset, RwInt32 size);
void* QxobjDataConstructor(void* object, RwInt32 offset, RwInt32 size);
void* QxobjDataDestructor(void* object, RwInt32 offset, RwInt32 size);
void* QxobjDataCopier(void* dst, const void* src, RwInt32 offset, RwInt32 size);

// Stream data of the material and atomic words: {u32 version (low 16 bits 1), the fields}.
inline constexpr RwUInt32 QX_PLUGIN_STREAM_VERSION = 1;
RwInt32 QxmaterialDataGetStreamSize(const void* object, RwInt32 offset, RwInt32 size);
RwStream* QxmaterialDataWriteStream(RwStream* stream, RwInt32 length, const void* object,
                                    RwInt32 offset, RwInt32 size);
RwStream* QxmaterialDataReadStream(RwStream* stream, RwInt32 length, void* object, RwInt32 offset,
                                   RwInt32 size);
RwInt32 QxsobjDataGetStreamSize(const void* object, RwInt32 offset, RwInt32 size);
RwStream* QxsobjDataWriteStream(RwStream* stream, RwInt32 length, const void* object,
                                RwInt32 offset, RwInt32 size);
RwStream* QxsobjDataReadStream(RwStream* stream, RwInt32 length, void* object, RwInt32 offset,
                               RwInt32 size);
RwInt32 QxobjDataGetStreamSize(const void* object, RwInt32 offset, RwInt32 size);
RwStream* QxobjDataWriteStream(RwStream* stream, RwInt32 length, const void* object, RwInt32 offset,
                               RwInt32 size);
RwStream* QxobjDataReadStream(RwStream* stream, RwInt32 length, void* object, RwInt32 offset,
                              RwInt32 size);
