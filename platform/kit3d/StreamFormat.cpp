/*
 * Moves chunk bodies between a stream and memory for the kit's object readers and writers. A
 * struct is read in steps: find_struct gives the body length, read_body or view_body yields the
 * bytes, and the head readers decode them through a byte reader. Body lengths are checked against
 * a cap and the bytes left in the stream before memory is allocated or a pointer is handed out.
 */
#include "platform/kit3d/StreamFormat.h"

#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwStream.h"
#include "platform/os/ByteCursor.h"

#include <cstring>

namespace kit {

namespace {
constexpr RwUInt32 kMaxBody = 64u << 20; // no struct of the format comes near this
}

RwInt32 find_struct(RwStream* stream) {
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, &version)) return -1;
    if (!rwLibraryVersionSupported(version)) {
        _rwErrorSet(E_RW_BADVERSION);
        return -1;
    }
    // The cap also keeps the length positive as an RwInt32, so -1 can only mean failure.
    if (length > kMaxBody || length > _rwStreamRemaining(stream)) {
        _rwErrorSet(E_RW_READ);
        return -1;
    }
    return RwInt32(length);
}

RwUInt8* read_body(RwStream* stream, RwUInt32 length) {
    if (length > kMaxBody || length > _rwStreamRemaining(stream)) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    // A zero length still asks for one byte, so a null result means failure and not an empty body.
    auto* p = static_cast<RwUInt8*>(RwMalloc(length ? length : 1));
    if (!p) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    if (RwStreamRead(stream, p, length) != length) {
        RwFree(p);
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    return p;
}

const RwUInt8* view_body(RwStream* stream, RwUInt32 length, RwUInt8** owned) {
    *owned = nullptr;
    if (stream->type != rwSTREAMMEMORY) return *owned = read_body(stream, length);
    if (length > kMaxBody || length > _rwStreamRemaining(stream)) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    // The address must be taken before the skip, which moves the stream's position.
    const RwUInt8* at = stream->Type.memory.memBlock + stream->Type.memory.position;
    return RwStreamSkip(stream, length) ? at : nullptr;
}

bool read_string(RwStream* stream, RwChar* out, RwUInt32 outSize) {
    RwUInt32 length = 0;
    if (!outSize || !RwStreamFindChunk(stream, rwID_STRING, &length, nullptr)) return false;
    // With outSize 32, a 40-byte chunk keeps 31 bytes and skips 9, leaving the stream at the
    // chunk's end.
    RwUInt32 keep = length < outSize - 1 ? length : outSize - 1;
    if (RwStreamRead(stream, out, keep) != keep || !RwStreamSkip(stream, length - keep)) {
        _rwErrorSet(E_RW_READ);
        out[0] = 0;
        return false;
    }
    out[keep] = 0;
    return true;
}

RwUInt32 string_chunk_size(const RwChar* text) {
    // "abc" takes 4 bytes with its terminator, 16 with the header; "abcd" takes 5, padded to 8, so
    // 20.
    const RwUInt32 n = RwUInt32(std::strlen(text)) + 1;
    return rwCHUNKHEADERSIZE + ((n + 3) & ~3u);
}

bool write_string(RwStream* stream, const RwChar* text) {
    const RwUInt32 n = RwUInt32(std::strlen(text)) + 1;
    const RwUInt32 padded = (n + 3) & ~3u;
    static const RwUInt8 zeros[4] = {};
    return RwStreamWriteChunkHeader(stream, rwID_STRING, padded) &&
           RwStreamWrite(stream, text, n) && RwStreamWrite(stream, zeros, padded - n);
}

GeometryStructHead read_geometry_head(os::ByteReader& r) {
    // Each read advances the reader, so these statements must stay in stream order.
    GeometryStructHead h;
    h.format = r.le32();
    h.triangles = r.les32();
    h.vertices = r.les32();
    h.morphTargets = r.les32();
    h.surfaceProps.ambient = r.lef32();
    h.surfaceProps.specular = r.lef32();
    h.surfaceProps.diffuse = r.lef32();
    return h;
}

MorphTargetHead read_morph_target_head(os::ByteReader& r) {
    MorphTargetHead h;
    h.boundingSphere.center.x = r.lef32();
    h.boundingSphere.center.y = r.lef32();
    h.boundingSphere.center.z = r.lef32();
    h.boundingSphere.radius = r.lef32();
    h.hasVerts = r.le32();
    h.hasNormals = r.le32();
    return h;
}

} // namespace kit
