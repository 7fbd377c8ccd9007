#pragma once
// Animation records as they lie in animation sections: big-endian, read in place, never patched.
// The layout is shared by the game's readers and the disc generator's writer.
//
//   0   24 bytes   free for the writer (ours: u32 row index, then a NUL-padded name)
//   24  u32        frame count n (frames 0 to n - 1; at least 1)
//   28  u32        channel count c
//   32  i32 x 3    total root movement x, y, z, in 1/32767.5
//   44  c x 12     channel headers {u32 kind, u32 target, u32 offset of the channel's first key}
//   ..  12         closing header: only its offset word is read (the end of the last keys)
//   ..             keys; a channel's keys end where the next header's keys begin
//
// Target: bits 0-15 bone, bits 16-19 object slot (0 the animated object, 1 and 2 the fighter's
// weapon objects, 3 the opponent it holds). Offsets count from the record's first byte.
//
// Key layouts (each key starts with its u16 frame; the stride is the distance between keys):
//   1  position       8   s16 x, y, z in 1/1024
//   2  yaw rotation   16  x, y as kind 4 (bytes 2-4), z and w from bytes 8-10, i32 yaw at 12
//                         in 1/32767.5; bytes 5-7 and 11 unused
//   3  rotation       20  u16 unused, i32 x, y, z, w in 1/2147483647.5
//   4  rotation       8   four signed 12-bit fields in 1/2048 (bytes 2-7, see below)
//   5  pose switch    4   u16 pose number (0xFFFF none)
//   6  reference bone 4   u16 bone (0xFFFF none)
//   7  matcher        20  s16 x 3 offset on bone B, u32 bone B (low 12 bits), u16 bone A,
//                         s16 x 3 offset on bone A; offsets in 1/1024
// Kind 0 has no keys; kinds above 7 are skipped by the player and have no stride.
//
// A kind-2 key is 16 bytes here, so that its yaw word is its own (a 12-byte step would take the
// yaw from the next key's frame and first fields).
//
// Every record reached through an animation table has passed qxa_check when its section was
// loaded, so the accessors below read inside the record without further tests.
#include "platform/kit3d/RtQuat.h"
#include "platform/os/OSTypes.h"

// The first byte of a record.
struct qxa_hdr;

inline constexpr u32 QXA_OFFSET_FRAME_COUNT = 24;
inline constexpr u32 QXA_OFFSET_CHANNEL_COUNT = 28;
inline constexpr u32 QXA_OFFSET_MOVEMENT = 32;
inline constexpr u32 QXA_OFFSET_CHANNELS = 44;
inline constexpr u32 QXA_CHANNEL_HEADER_SIZE = 12;
inline constexpr u32 QXA_FREE_BYTES = 24;

inline constexpr f32 QXA_MOVEMENT_UNIT = 32767.5f;
inline constexpr f32 QXA_POSITION_UNIT = 1024.0f;
inline constexpr f32 QXA_QUAT32_UNIT = 2147483647.5f;
inline constexpr f32 QXA_QUAT12_UNIT = 2048.0f;
inline constexpr f32 QXA_YAW_UNIT = 32767.5f;

inline constexpr u32 QXA_KIND_NONE = 0;
inline constexpr u32 QXA_KIND_POSITION = 1;
inline constexpr u32 QXA_KIND_YAW_ROTATION = 2;
inline constexpr u32 QXA_KIND_ROTATION32 = 3;
inline constexpr u32 QXA_KIND_ROTATION12 = 4;
inline constexpr u32 QXA_KIND_POSE_SWITCH = 5;
inline constexpr u32 QXA_KIND_REFERENCE_BONE = 6;
inline constexpr u32 QXA_KIND_MATCHER = 7;
inline constexpr u32 QXA_NUM_KINDS = 8;

inline constexpr u16 QXA_NO_POSE = 0xFFFF;
inline constexpr u16 QXA_NO_BONE = 0xFFFF;

// The key size of a kind; 0 for kinds without keys.
inline constexpr u32 qxa_key_stride(u32 kind) {
    constexpr u32 strides[QXA_NUM_KINDS] = {0, 8, 16, 20, 8, 4, 4, 20};
    return kind < QXA_NUM_KINDS ? strides[kind] : 0;
}
inline constexpr u32 qxa_target_bone(u32 target) {
    return target & 0xFFFF;
}
inline constexpr u32 qxa_target_slot(u32 target) {
    return (target >> 16) & 0xF;
}
inline constexpr u32 qxa_target(u32 bone, u32 slot) {
    return (slot & 0xF) << 16 | (bone & 0xFFFF);
}

struct qxa_channel {
    u32 kind;
    u32 target;
    u32 stride;     // 0 for kinds without keys
    const u8* keys; // the first key
    const u8* end;  // one past the last key
};

// Whether `size` bytes at `data` hold a sound record: the header and every channel header fit,
// the key offsets do not decrease and stay inside the record, and every channel of a kind with
// keys holds a whole number of keys, at least one. 0 when sound, else what is wrong. The record
// may be followed by other data: it ends at its closing header's offset.
const char* qxa_check(const u8* data, u32 size);
// The bytes a sound record spans (its closing offset).
u32 qxa_size(const qxa_hdr* a);

u32 qxa_frame_count(const qxa_hdr* a);
u32 qxa_channel_count(const qxa_hdr* a);
// The total root movement, in units.
void qxa_total_movement(const qxa_hdr* a, RwV3d* out);
void qxa_get_channel(const qxa_hdr* a, u32 i, qxa_channel* out);
const u8* qxa_first_key(const qxa_hdr* a, u32 i);
inline const u8* qxa_bytes(const qxa_hdr* a) {
    return reinterpret_cast<const u8*>(a);
}

// Key decoders. They read only the key's own bytes. A mirrored pass gives flip -1: positions
// negate x, rotations negate y and z.
u16 qxa_key_frame(const u8* key);
void qxa_decode_position(const u8* key, f32 flip, RwV3d* out);     // kind 1
f32 qxa_decode_yaw_rotation(const u8* key, f32 flip, RtQuat* out); // kind 2; returns the yaw
void qxa_decode_rotation32(const u8* key, f32 flip, RtQuat* out);  // kind 3
void qxa_decode_rotation12(const u8* key, f32 flip, RtQuat* out);  // kind 4
u16 qxa_decode_pose(const u8* key);                                // kinds 5 and 6

struct qxa_matcher_key {
    RwV3d offset_b;
    u32 bone_b;
    u32 bone_a;
    RwV3d offset_a;
};
void qxa_decode_matcher(const u8* key, qxa_matcher_key* out); // kind 7
