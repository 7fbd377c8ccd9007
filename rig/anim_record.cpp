/*
 * Checks big-endian animation records and decodes their fields and keys in place, without changing
 * them. qxa_check walks the channel headers once with bounds tests; the accessors then follow the
 * same offsets without any, so they need a record that has passed it. Channels are found through
 * fixed-size headers, and the closing header gives both the end of the last channel and the size
 * of the record. The key decoders take a pointer to one key and turn its packed integers into
 * floats.
 */
#include "rig/anim_record.h"

#include "platform/os/ByteCursor.h"

namespace {

u32 be32_at(const u8* p) {
    // Built from single bytes, so the result depends on neither the host's byte order nor the
    // pointer's alignment.
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}
u16 be16_at(const u8* p) {
    return static_cast<u16>(p[0] << 8 | p[1]);
}
s16 bes16_at(const u8* p) {
    return static_cast<s16>(be16_at(p));
}
s32 bes32_at(const u8* p) {
    return static_cast<s32>(be32_at(p));
}

// A signed 12-bit number from its high eight bits and low four bits.
f32 s12(u32 high8, u32 low4) {
    s32 v = static_cast<s32>((high8 & 0xFF) << 4 | (low4 & 0xF));
    // Bit 11 is the sign: 0xC00 is 3072, becomes -1024 and gives -0.5. The masks above let callers
    // pass a whole byte as low4.
    if (v & 0x800) v -= 0x1000;
    return static_cast<f32>(v) / QXA_QUAT12_UNIT;
}

// An index equal to the channel count is valid and gives the closing header.
const u8* header_at(const qxa_hdr* a, u32 i) {
    return qxa_bytes(a) + QXA_OFFSET_CHANNELS + i * QXA_CHANNEL_HEADER_SIZE;
}

} // namespace

const char* qxa_check(const u8* data, u32 size) {
    os::ByteReader r(data, size);
    r.seek(QXA_OFFSET_FRAME_COUNT);
    const u32 frames = r.be32();
    const u32 channels = r.be32();
    if (!r.ok()) return "header cut short";
    if (frames == 0) return "no frames";
    // Worked out in 64 bits so that a huge channel count cannot wrap past the size test. Two
    // channels give 44 + 3 * 12 = 80, the closing header included.
    const u64 keys_from =
        QXA_OFFSET_CHANNELS + (static_cast<u64>(channels) + 1) * QXA_CHANNEL_HEADER_SIZE;
    if (keys_from > size) return "channel headers cut short";
    // Starting from the end of the headers keeps the first channel's keys from overlapping them.
    u64 last = keys_from;
    for (u32 i = 0; i <= channels; ++i) {
        r.seek(QXA_OFFSET_CHANNELS + i * QXA_CHANNEL_HEADER_SIZE);
        const u32 kind = r.be32();
        r.be32();
        const u32 offset = r.be32();
        if (offset < last) return "key offsets out of order";
        if (offset > size) return "keys past the record";
        last = offset;
        // The closing header has had its offset tested like the others, but has no keys and no
        // header after it.
        if (i == channels) break;
        r.seek(QXA_OFFSET_CHANNELS + (i + 1) * QXA_CHANNEL_HEADER_SIZE + 8);
        const u32 end = r.be32();
        const u32 stride = qxa_key_stride(kind);
        if (!stride || end < offset) continue; // the order test of the next round refuses it
        const u32 span = end - offset;
        if (span == 0) return "a channel without keys";
        // A span of 24 bytes holds three position keys of 8; a span of 20 would leave half a key
        // and is refused.
        if (span % stride) return "a channel with a part key";
    }
    return nullptr;
}

u32 qxa_size(const qxa_hdr* a) {
    return be32_at(header_at(a, qxa_channel_count(a)) + 8);
}

u32 qxa_frame_count(const qxa_hdr* a) {
    return be32_at(qxa_bytes(a) + QXA_OFFSET_FRAME_COUNT);
}
u32 qxa_channel_count(const qxa_hdr* a) {
    return be32_at(qxa_bytes(a) + QXA_OFFSET_CHANNEL_COUNT);
}

void qxa_total_movement(const qxa_hdr* a, RwV3d* out) {
    const u8* m = qxa_bytes(a) + QXA_OFFSET_MOVEMENT;
    *out = {static_cast<f32>(bes32_at(m)) / QXA_MOVEMENT_UNIT,
            static_cast<f32>(bes32_at(m + 4)) / QXA_MOVEMENT_UNIT,
            static_cast<f32>(bes32_at(m + 8)) / QXA_MOVEMENT_UNIT};
}

void qxa_get_channel(const qxa_hdr* a, u32 i, qxa_channel* out) {
    const u8* h = header_at(a, i);
    out->kind = be32_at(h);
    out->target = be32_at(h + 4);
    out->stride = qxa_key_stride(out->kind);
    out->keys = qxa_bytes(a) + be32_at(h + 8);
    // The end is the next header's key offset, which for the last channel is the closing header's.
    // The index must be below the channel count.
    out->end = qxa_bytes(a) + be32_at(h + QXA_CHANNEL_HEADER_SIZE + 8);
}

const u8* qxa_first_key(const qxa_hdr* a, u32 i) {
    return qxa_bytes(a) + be32_at(header_at(a, i) + 8);
}

u16 qxa_key_frame(const u8* key) {
    return be16_at(key);
}

void qxa_decode_position(const u8* key, f32 flip, RwV3d* out) {
    *out = {static_cast<f32>(bes16_at(key + 2)) * flip / QXA_POSITION_UNIT,
            static_cast<f32>(bes16_at(key + 4)) / QXA_POSITION_UNIT,
            static_cast<f32>(bes16_at(key + 6)) / QXA_POSITION_UNIT};
}

f32 qxa_decode_yaw_rotation(const u8* key, f32 flip, RtQuat* out) {
    out->x = s12(key[2], key[3] >> 4);
    out->y = s12(key[4], key[3]) * flip;
    out->z = s12(key[8], key[9] >> 4) * flip;
    // The 12 bits of w straddle two bytes: a low nibble of 4 in key[9] and 0x00 in key[10] make
    // 0x400, which is 1024 and gives 0.5. The yaw is returned as stored, without flip.
    out->w = s12(static_cast<u32>(key[9] & 0xF) << 4 | key[10] >> 4, key[10]);
    return static_cast<f32>(bes32_at(key + 12)) / QXA_YAW_UNIT;
}

void qxa_decode_rotation32(const u8* key, f32 flip, RtQuat* out) {
    // As an f32 the unit rounds to 2 to the power 31, so the lowest s32 gives exactly -1 and the
    // highest rounds to 1.
    out->x = static_cast<f32>(bes32_at(key + 4)) / QXA_QUAT32_UNIT;
    out->y = static_cast<f32>(bes32_at(key + 8)) / QXA_QUAT32_UNIT * flip;
    out->z = static_cast<f32>(bes32_at(key + 12)) / QXA_QUAT32_UNIT * flip;
    out->w = static_cast<f32>(bes32_at(key + 16)) / QXA_QUAT32_UNIT;
}

void qxa_decode_rotation12(const u8* key, f32 flip, RtQuat* out) {
    out->x = s12(key[2], key[3] >> 4);
    out->y = s12(key[4], key[3]) * flip;
    // Packed as in the yaw rotation, but z and w follow directly in bytes 5 to 7 instead of 8 to
    // 10.
    out->z = s12(key[5], key[6] >> 4) * flip;
    out->w = s12(static_cast<u32>(key[6] & 0xF) << 4 | key[7] >> 4, key[7]);
}

u16 qxa_decode_pose(const u8* key) {
    return be16_at(key + 2);
}

void qxa_decode_matcher(const u8* key, qxa_matcher_key* out) {
    out->offset_b = {static_cast<f32>(bes16_at(key + 2)) / QXA_POSITION_UNIT,
                     static_cast<f32>(bes16_at(key + 4)) / QXA_POSITION_UNIT,
                     static_cast<f32>(bes16_at(key + 6)) / QXA_POSITION_UNIT};
    // The bits above the low 12 are dropped: 0x2005 gives bone 5.
    out->bone_b = be32_at(key + 8) & 0xFFF;
    out->bone_a = be16_at(key + 12);
    out->offset_a = {static_cast<f32>(bes16_at(key + 14)) / QXA_POSITION_UNIT,
                     static_cast<f32>(bes16_at(key + 16)) / QXA_POSITION_UNIT,
                     static_cast<f32>(bes16_at(key + 18)) / QXA_POSITION_UNIT};
}
