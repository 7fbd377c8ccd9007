/*
 * Writes the vertex descriptor, attribute formats and array addresses into the shared state,
 * ignoring attributes and formats out of range. Descriptor and format changes also raise
 * vtx_version, so that anything derived from them can be seen to be stale.
 */
#include "platform/gx/GXAttr.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXState.h"

using gx::state;

void GXClearVtxDesc() {
    for (u8& d : state().vtx_desc) d = GX_NONE;
    ++state().vtx_version;
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
    if (u32(attr) >= GX_VA_MAX_ATTR) return;
    state().vtx_desc[attr] = u8(type);
    ++state().vtx_version;
}

void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac) {
    if (u32(vtxfmt) >= GX_MAX_VTXFMT || u32(attr) >= GX_VA_MAX_ATTR) return;
    state().vat[vtxfmt][attr] = gx::VtxAttrFmt{u8(cnt), u8(type), u8(frac & 31)};
    ++state().vtx_version;
}

void GXSetArray(GXAttr attr, const void* base, u8 stride) {
    if (u32(attr) >= GX_VA_MAX_ATTR) return;
    state().arrays[attr] = gx::ArrayDesc{static_cast<const u8*>(base), stride};
}

void GXInvalidateVtxCache() {
    gx::StreamWriter& w = gx::writer();
    // Recorded only between primitives: inside one, the byte would count as vertex data and
    // stream_end would refuse the primitive.
    if (w.list_mode && !w.in_begin) {
        const u8 cmd = gx::CMD_INVAL_VTX;
        gx::stream_put_raw(&cmd, 1);
    }
}
