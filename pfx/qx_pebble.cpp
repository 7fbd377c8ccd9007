/*
 * Draws one atomic many times by taking over its render callback. Creation allocates a record and
 * one block for the matrices, the saved callback and the extra bytes, then hangs the record on the
 * sub-object's user_data, where the render callback finds it.
 */
#include "pfx/qx_pebble.h"

#include <new>

#include "kernel/qx_sobj.h"
#include "platform/kit3d/RwFrame.h"
#include "render/qx_plugins.h"

const qxvtbl vtbl_pebble = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_pebble};

pebble* create_pebble_userdata(qxsobj* s, s32 n, u32 extra_bytes) {
    if (!s || !s->atomic || n < 0) return nullptr;
    // Summed in 64 bits so that an oversized request is refused instead of wrapping.
    const u64 size = u64(n) * sizeof(RwMatrix) + sizeof(pebble_saved) + u64(n) * extra_bytes;
    if (size > 0xFFFFFFFFu) return nullptr;
    auto* p = reinterpret_cast<pebble*>(get_qxhdr(&vtbl_pebble, sizeof(pebble)));
    if (!p) return nullptr;
    auto* block = static_cast<u8*>(get_mem(u32(size)));
    if (!block) {
        // Freed directly, because vdestroy_pebble would read the matrices pointer, which is not
        // set yet.
        p->header.instance = 0;
        free_mem(p);
        return nullptr;
    }
    p->matrices = reinterpret_cast<RwMatrix*>(block);
    p->saved = new (block + u32(n) * sizeof(RwMatrix)) pebble_saved{};
    p->extra_bytes = block + u32(n) * sizeof(RwMatrix) + sizeof(pebble_saved);
    // Must be read before the replacement, or the pebble callback would call itself.
    p->saved->callback = RpAtomicGetRenderCallBack(s->atomic);
    RpAtomicSetRenderCallBack(s->atomic, pebble_render_callback);
    for (s32 i = 0; i < n; ++i) {
        RwMatrix& m = p->matrices[i];
        m = {};
        m.right.x = m.up.y = m.at.z = 1.0f;
        m.flags = PEBBLE_IDENTITY_FLAGS;
    }
    p->count = n;
    qxitem_set(&s->user_data, &p->header);
    return p;
}

RpAtomic* pebble_render_callback(RpAtomic* atomic) {
    RwFrame* frame = RpAtomicGetFrame(atomic);
    qxsobj* s = frame ? QXSOBJDATA(atomic)->sobj : nullptr;
    auto* p = s ? reinterpret_cast<pebble*>(qxitem_get(&s->user_data)) : nullptr;
    if (!p || p->header.vtbl != &vtbl_pebble || !p->matrices || !p->saved || !p->saved->callback)
        return atomic;
    const RwMatrix held = *RwFrameGetMatrix(frame);
    for (s32 i = 0; i < p->count; ++i) {
        // Each copy starts again from the held matrix, so the copies' transforms do not
        // accumulate.
        RwFrameTransform(frame, &held, rwCOMBINEREPLACE);
        RwFrameTransform(frame, &p->matrices[i], rwCOMBINEPOSTCONCAT);
        p->saved->callback(atomic);
    }
    RwFrameTransform(frame, &held, rwCOMBINEREPLACE);
    return atomic;
}

void vdestroy_pebble(qxhdr* h) {
    auto* p = reinterpret_cast<pebble*>(h);
    // Also releases saved and extra_bytes, which lie in the same block.
    free_mem(p->matrices);
    p->matrices = nullptr;
    p->header.instance = 0;
    free_mem(p);
}
