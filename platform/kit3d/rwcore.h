#pragma once
// Basic types of the 3D kit.
#include "platform/mtx/MtxTypes.h"
#include "platform/os/OSTypes.h"

#include <cstddef>

using RwReal = f32;
using RwInt8 = s8;
using RwUInt8 = u8;
using RwInt16 = s16;
using RwUInt16 = u16;
using RwInt32 = s32;
using RwUInt32 = u32;
using RwInt64 = s64;
using RwUInt64 = u64;
using RwBool = s32;
using RwChar = char;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The kit's vector is the vector library's record, so either library takes it as it is.
using RwV3d = Vec;

struct RwV2d {
    RwReal x, y;
};

struct RwRGBA {
    RwUInt8 red, green, blue, alpha;
};

struct RwRGBAReal {
    RwReal red, green, blue, alpha;
};

struct RwSphere {
    RwV3d center;
    RwReal radius;
};

struct RwBBox {
    RwV3d sup; // the larger corner
    RwV3d inf;
};

struct RwRect {
    RwInt32 x, y, w, h;
};

struct RwTexCoords {
    RwReal u, v;
};

struct RwSurfaceProperties {
    RwReal ambient;
    RwReal specular;
    RwReal diffuse;
};

// How an operation's own matrix meets the matrix it is given.
enum RwOpCombineType : RwInt32 {
    rwCOMBINEREPLACE = 0,    // the matrix becomes the operation's own
    rwCOMBINEPRECONCAT = 1,  // the operation's matrix is applied first, then the old one
    rwCOMBINEPOSTCONCAT = 2, // the old matrix is applied first, then the operation's
};

// Intrusive doubly linked lists. An empty list's link points at itself.
struct RwLLLink {
    RwLLLink* next;
    RwLLLink* prev;
};

struct RwLinkList {
    RwLLLink link;
};

inline void rwLinkListInitialize(RwLinkList* list) { list->link.next = list->link.prev = &list->link; }
inline bool rwLinkListEmpty(const RwLinkList* list) { return list->link.next == &list->link; }
inline void rwLLLinkInitialize(RwLLLink* l) { l->next = l->prev = nullptr; }
inline bool rwLLLinkAttached(const RwLLLink* l) { return l->next != nullptr; }
// Appends at the tail: walks visit links in the order they were added.
inline void rwLinkListAddLLLink(RwLinkList* list, RwLLLink* l) {
    l->prev = list->link.prev;
    l->next = &list->link;
    list->link.prev->next = l;
    list->link.prev = l;
}
inline void rwLinkListRemoveLLLink(RwLLLink* l) {
    if (!l->next) return;
    l->prev->next = l->next;
    l->next->prev = l->prev;
    l->next = l->prev = nullptr;
}
inline RwLLLink* rwLinkListGetFirstLLLink(RwLinkList* list) { return list->link.next; }
inline RwLLLink* rwLinkListGetTerminator(RwLinkList* list) { return &list->link; }

// The record holding a link (records are standard layout).
#define rwLLLinkGetData(linkvar, type, member) \
    (reinterpret_cast<type*>(reinterpret_cast<RwUInt8*>(linkvar) - offsetof(type, member)))

// Object types, the first byte of every kit object.
enum RwObjectType : RwUInt8 {
    rwFRAMETYPE = 0,
    rpATOMICTYPE = 1,
    rpCLUMPTYPE = 2,
    rpLIGHTTYPE = 3,
    rwCAMERATYPE = 4,
    rwTEXDICTIONARYTYPE = 6,
    rpWORLDTYPE = 7,
};

struct RwFrame;

// The header every kit object starts with: type, sub-type, a public flags byte, a private
// flags byte, and the parent (a frame for objects that hang on frames).
struct RwObject {
    RwUInt8 type;
    RwUInt8 subType;
    RwUInt8 flags;
    RwUInt8 privateFlags;
    void* parent;
};

// Objects that a frame places (atomics, lights, cameras): linked into their frame's object list.
struct RwObjectHasFrame {
    RwObject object;
    RwLLLink lFrame;
};

inline RwFrame* rwObjectGetParent(const void* object) {
    return static_cast<RwFrame*>(static_cast<const RwObject*>(object)->parent);
}
