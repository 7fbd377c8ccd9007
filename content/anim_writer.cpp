/*
 * Packs an animation description into one big-endian byte record: fixed fields, a table of channel
 * headers, then every channel's keys back to back. write_anim_record sizes the zeroed buffer first
 * and then fills it through put_key and the small put helpers. These write at absolute offsets
 * without checking bounds, so the sizing pass and the writing pass must use the same key strides.
 */
#include "content/anim_writer.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

void put16(bytes& b, std::size_t at, u32 v) {
    b[at] = static_cast<u8>(v >> 8);
    b[at + 1] = static_cast<u8>(v);
}
void put32(bytes& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<u8>(v >> (24 - 8 * i));
}

// Out-of-range values saturate instead of wrapping. The work is done in f64 because f32 cannot
// hold 2147483647 exactly.
s32 quantise(f32 v, f32 unit, f64 lo, f64 hi) {
    const f64 q = std::round(static_cast<f64>(v) * unit);
    return static_cast<s32>(std::clamp(q, lo, hi));
}
u32 s16_of(f32 v, f32 unit) {
    return static_cast<u32>(quantise(v, unit, -32768, 32767)) & 0xFFFF;
}
// The mask keeps the low 12 bits of the two's complement value, so -1 becomes 0xFFF.
u32 s12_of(f32 v) {
    return static_cast<u32>(quantise(v, QXA_QUAT12_UNIT, -2048, 2047)) & 0xFFF;
}
u32 s32_of(f32 v, f32 unit) {
    return static_cast<u32>(quantise(v, unit, -2147483648.0, 2147483647.0));
}

// The shared middle byte holds the low nibbles of both values: x 0xABC and y 0x123 give AB C3 12.
// The z and w pairs in put_key differ, with w's high nibble in the middle: the same values give AB
// C1 23.
void put_xy12(bytes& b, std::size_t at, u32 x, u32 y) {
    b[at + 2] = static_cast<u8>(x >> 4);
    b[at + 3] = static_cast<u8>((x & 0xF) << 4 | (y & 0xF));
    b[at + 4] = static_cast<u8>(y >> 4);
}

// Every kind starts with the frame in bytes 0-1. Bytes a kind does not write keep the buffer's
// zero, such as 5-7 and 11 of a yaw key.
void put_key(bytes& b, std::size_t at, u32 kind, const anim_key_desc& k) {
    put16(b, at, k.frame);
    switch (kind) {
    case QXA_KIND_POSITION:
        for (int i = 0; i < 3; ++i)
            put16(b, at + 2 + 2 * i, s16_of(k.v[i], QXA_POSITION_UNIT));
        break;
    case QXA_KIND_YAW_ROTATION: {
        const u32 z = s12_of(k.v[2]), w = s12_of(k.v[3]);
        put_xy12(b, at, s12_of(k.v[0]), s12_of(k.v[1]));
        b[at + 8] = static_cast<u8>(z >> 4);
        b[at + 9] = static_cast<u8>((z & 0xF) << 4 | (w >> 8));
        b[at + 10] = static_cast<u8>(w);
        put32(b, at + 12, s32_of(k.yaw, QXA_YAW_UNIT));
        break;
    }
    case QXA_KIND_ROTATION32:
        for (int i = 0; i < 4; ++i)
            put32(b, at + 4 + 4 * i, s32_of(k.v[i], QXA_QUAT32_UNIT));
        break;
    case QXA_KIND_ROTATION12: {
        const u32 z = s12_of(k.v[2]), w = s12_of(k.v[3]);
        put_xy12(b, at, s12_of(k.v[0]), s12_of(k.v[1]));
        b[at + 5] = static_cast<u8>(z >> 4);
        b[at + 6] = static_cast<u8>((z & 0xF) << 4 | (w >> 8));
        b[at + 7] = static_cast<u8>(w);
        break;
    }
    case QXA_KIND_POSE_SWITCH:
    case QXA_KIND_REFERENCE_BONE:
        put16(b, at + 2, k.word);
        break;
    case QXA_KIND_MATCHER:
        for (int i = 0; i < 3; ++i)
            put16(b, at + 2 + 2 * i, s16_of(k.v[i], QXA_POSITION_UNIT));
        put32(b, at + 8, k.bone_b & 0xFFF);
        put16(b, at + 12, k.word);
        for (int i = 0; i < 3; ++i)
            put16(b, at + 14 + 2 * i, s16_of(k.offset_a[i], QXA_POSITION_UNIT));
        break;
    default:
        break;
    }
}

} // namespace

bytes write_anim_record(const anim_desc& a) {
    const std::size_t c = a.channels.size();
    // One header more than there are channels, for the closing entry written below.
    std::size_t size = QXA_OFFSET_CHANNELS + (c + 1) * QXA_CHANNEL_HEADER_SIZE;
    for (const anim_channel_desc& ch : a.channels)
        size += ch.keys.size() * qxa_key_stride(ch.kind);
    bytes b(size, 0);
    put32(b, 0, a.index);
    // Longer names are cut. The 5 covers the four index bytes and a final byte that stays zero to
    // end the name.
    for (std::size_t i = 0; i < a.name.size() && i < QXA_FREE_BYTES - 5; ++i)
        b[4 + i] = static_cast<u8>(a.name[i]);
    put32(b, QXA_OFFSET_FRAME_COUNT, a.frame_count);
    put32(b, QXA_OFFSET_CHANNEL_COUNT, static_cast<u32>(c));
    for (int i = 0; i < 3; ++i)
        put32(b, QXA_OFFSET_MOVEMENT + 4 * i, s32_of(a.total_movement[i], QXA_MOVEMENT_UNIT));
    std::size_t at = QXA_OFFSET_CHANNELS + (c + 1) * QXA_CHANNEL_HEADER_SIZE;
    for (std::size_t i = 0; i <= c; ++i) {
        const std::size_t h = QXA_OFFSET_CHANNELS + i * QXA_CHANNEL_HEADER_SIZE;
        // Offsets count from the record's start. The extra last header holds only the end offset,
        // so a channel's key bytes are the next offset minus its own: three keys of stride 8 put
        // it 24 further, and an empty channel shares its successor's offset.
        put32(b, h + 8, static_cast<u32>(at));
        if (i == c) break;
        const anim_channel_desc& ch = a.channels[i];
        put32(b, h, ch.kind);
        put32(b, h + 4, qxa_target(ch.bone, ch.slot));
        const u32 stride = qxa_key_stride(ch.kind);
        for (const anim_key_desc& k : ch.keys) {
            put_key(b, at, ch.kind, k);
            at += stride;
        }
    }
    return b;
}

} // namespace content
