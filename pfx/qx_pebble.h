#pragma once
// Pebbles: one atomic drawn once per copy each frame, each copy at its own matrix, so an effect
// can show many small pieces through one sub-object. The effect's process moves the pieces by
// writing their matrices.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RwMatrix.h"

struct qxsobj;

// The identity flags of a fresh copy's matrix: orthonormal and identity.
inline constexpr RwUInt32 PEBBLE_IDENTITY_FLAGS = 0x20003;

// After the n matrices of the block.
struct pebble_saved {
    void* word0;
    RpAtomicCallBackRender callback; // the atomic's callback before the pebble took it over
};

struct pebble {
    qxhdr header;
    RwMatrix* matrices; // one heap block: n matrices, the saved words, n times the extra bytes
    s32 count;
    pebble_saved* saved;
    u8* extra_bytes; // copy i's at extra_bytes + i * the bytes per copy
};

extern const qxvtbl vtbl_pebble;

// The record (kept in the sub-object's user_data), or null when the sub-object or its atomic is
// missing or no record or memory is free.
pebble* create_pebble_userdata(qxsobj* sobj, s32 n, u32 extra_bytes);
RpAtomic* pebble_render_callback(RpAtomic* atomic);
void vdestroy_pebble(qxhdr* pebble);
