/*
 * Stores the culling, coplanar and scissor settings in the shared state. The culling and scissor
 * setters also call touch_pixel, since drawing turns those two into GL state.
 */
#include "platform/gx/GXCull.h"

#include "platform/gx/GXState.h"

using gx::state;

void GXSetCullMode(GXCullMode mode) {
    state().cull = u8(mode);
    gx::touch_pixel();
}

void GXSetCoPlanar(GXBool enable) { state().coplanar = enable ? 1 : 0; }

void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht) {
    u32* r = state().scissor;
    r[0] = left; r[1] = top; r[2] = wd; r[3] = ht;
    gx::touch_pixel();
}

void GXGetScissor(u32* left, u32* top, u32* wd, u32* ht) {
    const u32* r = state().scissor;
    *left = r[0]; *top = r[1]; *wd = r[2]; *ht = r[3];
}
