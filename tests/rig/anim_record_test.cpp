// Animation records: the key decoders against byte fixtures, the writer against the reader, the
// load-time check, and the records of the built disc.
#include "content/anim_writer.h"
#include "content/fighter_anims.h"
#include "rig/anim_record.h"
#include "tests/support/Fuzz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using content::anim_channel_desc;
using content::anim_desc;
using content::anim_key_desc;
using fuzz::bytes;

// Single keys given as hand-written bytes pin down each field's place, scale and mirroring before
// whole records are tried. every_kind then supplies one description, which the round-trip test
// writes and reads back field by field, and which the damage test writes once and spoils in a
// fresh copy per case. The disc tests reach their records through record_offsets and look at key
// order, names and root movement. Record and directory words are big-endian, so the tests read and
// patch them bytewise with be32 and put32.
const qxa_hdr* as_record(const u8* p) {
    return reinterpret_cast<const qxa_hdr*>(p);
}

u32 be32(const u8* p) {
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}
// Overwrites four bytes in place, high byte first, so 0x7FFFFFFF becomes 7F FF FF FF. The vector
// does not grow: at + 4 must not pass its end.
void put32(bytes& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (24 - 8 * i));
}

// The four 12-bit fields: x 0x123, y -1, z -2048, w 2047.
constexpr f32 kX12 = 291.0f / 2048, kY12 = -1.0f / 2048, kZ12 = -1.0f, kW12 = 2047.0f / 2048;

// Each decoder runs twice on the same bytes, with flip 1 and then -1. Mirroring negates a
// position's x and a rotation's y and z; the yaw, pose and matcher values must come out the same
// both times.
TEST(AnimRecordKeys, DecodersReadTheirFieldsAndMirror) {
    struct Case {
        const char* what;
        bytes key;
        std::function<void(const u8*, f32)> check;
    };
    const Case cases[] = {
        {"position",
         {0x00, 0x07, 0xFE, 0x00, 0x04, 0x00, 0x00, 0x64},
         [](const u8* k, f32 flip) {
             RwV3d v;
             qxa_decode_position(k, flip, &v);
             EXPECT_EQ(qxa_key_frame(k), 7);
             // Position fields are signed 16-bit numbers in steps of 1/1024: FE 00 is -512, hence
             // -0.5, and 04 00 is 1024, hence 1.
             EXPECT_FLOAT_EQ(v.x, -0.5f * flip);
             EXPECT_FLOAT_EQ(v.y, 1.0f);
             EXPECT_FLOAT_EQ(v.z, 100.0f / 1024);
         }},
        {"12-bit rotation",
         {0x01, 0x02, 0x12, 0x3F, 0xFF, 0x80, 0x07, 0xFF},
         [](const u8* k, f32 flip) {
             RtQuat q;
             qxa_decode_rotation12(k, flip, &q);
             EXPECT_EQ(qxa_key_frame(k), 0x102);
             // The fields are packed without gaps after the frame, so 12 3F FF 80 07 FF splits
             // into 123, FFF, 800 and 7FF, each then sign-extended.
             EXPECT_FLOAT_EQ(q.x, kX12);
             EXPECT_FLOAT_EQ(q.y, kY12 * flip);
             EXPECT_FLOAT_EQ(q.z, kZ12 * flip);
             EXPECT_FLOAT_EQ(q.w, kW12);
         }},
        // Bytes 5-7 and 11 are not read; the yaw is the key's own last word.
        {"rotation with yaw",
         {0x00, 0x03, 0x12, 0x3F, 0xFF, 0xAA, 0xAA, 0xAA, 0x80, 0x07, 0xFF, 0xAA, 0xFF, 0xFF, 0x80,
          0x00},
         [](const u8* k, f32 flip) {
             RtQuat q;
             const f32 yaw = qxa_decode_yaw_rotation(k, flip, &q);
             // x and y come from bytes 2-4, z and w from bytes 8-10. The AA filler between them
             // would show in z or w if the decoder read straight on.
             EXPECT_FLOAT_EQ(q.x, kX12);
             EXPECT_FLOAT_EQ(q.y, kY12 * flip);
             EXPECT_FLOAT_EQ(q.z, kZ12 * flip);
             EXPECT_FLOAT_EQ(q.w, kW12);
             EXPECT_FLOAT_EQ(yaw, -32768.0f / 32767.5f); // not mirrored
         }},
        {"32-bit rotation",
         {0x00, 0x04, 0xAA, 0xAA, 0x40, 0x00, 0x00, 0x00, 0xC0, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF},
         [](const u8* k, f32 flip) {
             RtQuat q;
             qxa_decode_rotation32(k, flip, &q);
             // Components are signed 32-bit words over 2^31, so 40000000 is 0.5 and C0000000 is
             // -0.5. 7FFFFFFF is one step short of 1 but rounds to 1.0 as a float.
             EXPECT_FLOAT_EQ(q.x, 0.5f);
             EXPECT_FLOAT_EQ(q.y, -0.5f * flip);
             EXPECT_FLOAT_EQ(q.z, 0.0f);
             EXPECT_FLOAT_EQ(q.w, 1.0f);
         }},
        {"pose switch",
         {0x00, 0x09, 0xFF, 0xFF},
         [](const u8* k, f32) { EXPECT_EQ(qxa_decode_pose(k), QXA_NO_POSE); }},
        {"matcher",
         {0x00, 0x02, 0x04, 0x00, 0xFC, 0x00, 0x00, 0x00, 0xFF, 0xFF,
          0xF0, 0x2A, 0x00, 0x10, 0x02, 0x00, 0x00, 0x00, 0xFE, 0x00},
         [](const u8* k, f32) {
             qxa_matcher_key m;
             qxa_decode_matcher(k, &m);
             EXPECT_FLOAT_EQ(m.offset_b.x, 1.0f);
             EXPECT_FLOAT_EQ(m.offset_b.y, -1.0f);
             // The bytes here are F0 2A: the set top nibble must be dropped for the index to come
             // out as 0x02A.
             EXPECT_EQ(m.bone_b, 0x02Au);
             EXPECT_EQ(m.bone_a, 0x10u);
             EXPECT_FLOAT_EQ(m.offset_a.x, 0.5f);
             EXPECT_FLOAT_EQ(m.offset_a.z, -0.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the key's bytes, so that the sanitizer build sees any read past it.
        fuzz::ExactBuffer buf(c.key, 16);
        for (f32 flip : {1.0f, -1.0f})
            c.check(buf.data(), flip);
    }
}

// The yaw, word, bone_b and offset_a fields keep their defaults; every_kind sets them afterwards
// on the channels whose kind uses them.
anim_key_desc key(u16 frame, std::array<f32, 4> v) {
    anim_key_desc k;
    k.frame = frame;
    k.v = v;
    return k;
}

// The channel order matters to the damage test, which patches headers at fixed positions: the
// position channel with its two 8-byte keys must stay first, the empty QXA_KIND_NONE channel
// fifth, and a channel with keys last.
anim_desc every_kind() {
    anim_desc a;
    a.index = 17;
    a.name = "every kind";
    a.frame_count = 11;
    a.total_movement = {0.25f, -2.0f, 30.5f};
    anim_channel_desc pos{
        QXA_KIND_POSITION, 0, 0, {key(0, {0.5f, 1.0f, -0.25f, 0}), key(11, {1, 2, 3, 0})}};
    anim_channel_desc yaw{QXA_KIND_YAW_ROTATION, 9, 0, {key(0, {0.1f, -0.2f, 0.3f, 0.9f})}};
    // A yaw may exceed 1, unlike a rotation component: at 32767.5 steps to the unit, 1.5 is stored
    // as about 49151, which needs the 32-bit word.
    yaw.keys[0].yaw = 1.5f;
    anim_channel_desc r32{QXA_KIND_ROTATION32, 16, 0, {key(0, {0.5f, -0.5f, 0.5f, -0.5f})}};
    anim_channel_desc r12{
        QXA_KIND_ROTATION12,
        13,
        1,
        {key(0, {0, 0.7071f, 0, 0.7071f}), key(5, {0, 0, 0, 1}), key(11, {0, 0, 0, 1})}};
    anim_channel_desc none{QXA_KIND_NONE, 3, 0, {}};
    anim_channel_desc pose{QXA_KIND_POSE_SWITCH, 24, 0, {key(0, {}), key(6, {})}};
    pose.keys[0].word = QXA_NO_POSE;
    pose.keys[1].word = 0x0102;
    anim_channel_desc ref{QXA_KIND_REFERENCE_BONE, 0, 0, {key(0, {})}};
    ref.keys[0].word = 8;
    anim_channel_desc match{QXA_KIND_MATCHER, 5, 3, {key(0, {0.25f, 0, -1, 0})}};
    match.keys[0].bone_b = 44;
    match.keys[0].word = 15;
    match.keys[0].offset_a = {0, 0.5f, 0};
    a.channels = {pos, yaw, r32, r12, none, pose, ref, match};
    return a;
}

TEST(AnimRecordWriter, RoundTripsThroughTheReader) {
    const anim_desc d = every_kind();
    const bytes b = content::write_anim_record(d);
    fuzz::ExactBuffer buf(b, 64);
    // qxa_check returns null for an accepted record and a message otherwise. The readers below
    // follow the record's own counts and offsets, so a refusal has to end the test here.
    ASSERT_EQ(qxa_check(buf.data(), u32(buf.size)), nullptr);
    const qxa_hdr* a = as_record(buf.data());
    EXPECT_EQ(be32(buf.data()), 17u);
    EXPECT_STREQ(reinterpret_cast<const char*>(buf.data() + 4), "every kind");
    EXPECT_EQ(qxa_frame_count(a), 11u);
    ASSERT_EQ(qxa_channel_count(a), d.channels.size());
    EXPECT_EQ(qxa_size(a), b.size());
    RwV3d total;
    qxa_total_movement(a, &total);
    EXPECT_NEAR(total.x, 0.25f, 1e-4);
    EXPECT_NEAR(total.y, -2.0f, 1e-4);
    EXPECT_NEAR(total.z, 30.5f, 1e-4);
    for (u32 i = 0; i < qxa_channel_count(a); ++i) {
        SCOPED_TRACE(i);
        const anim_channel_desc& want = d.channels[i];
        qxa_channel ch;
        qxa_get_channel(a, i, &ch);
        EXPECT_EQ(ch.kind, want.kind);
        EXPECT_EQ(qxa_target_bone(ch.target), want.bone);
        EXPECT_EQ(qxa_target_slot(ch.target), want.slot);
        EXPECT_EQ(ch.keys, qxa_first_key(a, i));
        // The key loop steps by stride up to the wanted count, so a wrong span must stop the test
        // before it reads beyond the channel. For the QXA_KIND_NONE channel the wanted span is
        // zero bytes.
        ASSERT_EQ(u32(ch.end - ch.keys), want.keys.size() * ch.stride);
        for (std::size_t k = 0; k < want.keys.size(); ++k) {
            const u8* at = ch.keys + k * ch.stride;
            const anim_key_desc& w = want.keys[k];
            EXPECT_EQ(qxa_key_frame(at), w.frame);
            RwV3d v;
            RtQuat q;
            switch (ch.kind) {
            case QXA_KIND_POSITION:
                qxa_decode_position(at, 1, &v);
                EXPECT_NEAR(v.x, w.v[0], 1e-3);
                EXPECT_NEAR(v.y, w.v[1], 1e-3);
                EXPECT_NEAR(v.z, w.v[2], 1e-3);
                break;
            case QXA_KIND_YAW_ROTATION:
                // This call fills q as well as returning the yaw. Neither condition in the next
                // case matches this kind, so the comparisons there use the q decoded here.
                EXPECT_NEAR(qxa_decode_yaw_rotation(at, 1, &q), w.yaw, 1e-4);
                [[fallthrough]];
            case QXA_KIND_ROTATION32:
            case QXA_KIND_ROTATION12:
                if (ch.kind == QXA_KIND_ROTATION32) qxa_decode_rotation32(at, 1, &q);
                if (ch.kind == QXA_KIND_ROTATION12) qxa_decode_rotation12(at, 1, &q);
                EXPECT_NEAR(q.x, w.v[0], 1e-3);
                EXPECT_NEAR(q.y, w.v[1], 1e-3);
                EXPECT_NEAR(q.z, w.v[2], 1e-3);
                // The 12-bit keys with w = 1 cannot be stored exactly: the largest value is
                // 2047/2048, about 0.0005 short, which the tolerance of 0.001 covers.
                EXPECT_NEAR(q.w, w.v[3], 1e-3);
                break;
            case QXA_KIND_POSE_SWITCH:
            case QXA_KIND_REFERENCE_BONE:
                EXPECT_EQ(qxa_decode_pose(at), w.word);
                break;
            case QXA_KIND_MATCHER: {
                qxa_matcher_key m;
                qxa_decode_matcher(at, &m);
                EXPECT_EQ(m.bone_b, w.bone_b);
                // For a matcher, word carries bone A's index; for the pose and reference kinds it
                // is the key's whole value.
                EXPECT_EQ(m.bone_a, w.word);
                EXPECT_NEAR(m.offset_b.z, w.v[2], 1e-3);
                EXPECT_NEAR(m.offset_a.y, w.offset_a[1], 1e-3);
                break;
            }
            }
        }
    }
}

TEST(AnimRecordCheck, DamagedRecordsAreRefused) {
    const bytes good = content::write_anim_record(every_kind());
    const u32 headers = QXA_OFFSET_CHANNELS;
    struct Case {
        const char* want;
        std::function<void(bytes&)> damage;
    };
    // A channel header takes 12 bytes, with the kind in its first word and the key offset in its
    // third, and a channel's keys end where the next channel's begin. So headers + 12 + 8 both
    // starts the second channel and ends the first one's 16 bytes: 8 less than the first offset
    // runs backwards, 4 more than its own value leaves 20 bytes, not a multiple of 8, and equality
    // leaves none. The count 0x7FFFFFFF times 12 does not fit in 32 bits.
    const Case cases[] = {
        {"header cut short", [](bytes& b) { b.resize(30); }},
        {"no frames", [](bytes& b) { put32(b, QXA_OFFSET_FRAME_COUNT, 0); }},
        {"channel headers cut short",
         [](bytes& b) { put32(b, QXA_OFFSET_CHANNEL_COUNT, 0x7FFFFFFF); }},
        {"key offsets out of order",
         [&](bytes& b) { put32(b, headers + 12 + 8, be32(&b[headers + 8]) - 8); }},
        {"keys past the record", [](bytes& b) { b.pop_back(); }},
        {"a channel with a part key",
         [&](bytes& b) { put32(b, headers + 12 + 8, be32(&b[headers + 12 + 8]) + 4); }},
        {"a channel without keys",
         [&](bytes& b) { put32(b, headers + 12 + 8, be32(&b[headers + 8])); }},
        {"key offsets out of order",
         [&](bytes& b) { put32(b, headers + 8, 8); }}, // inside the headers
    };
    for (const Case& c : cases) {
        // Each case starts from an undamaged copy; otherwise an earlier fault could be reported in
        // place of the one under test.
        bytes b = good;
        c.damage(b);
        fuzz::ExactBuffer buf(b, 64);
        const char* said = qxa_check(buf.data(), u32(buf.size));
        ASSERT_NE(said, nullptr) << c.want;
        EXPECT_STREQ(said, c.want);
    }
    // A record may be followed by other bytes; kinds without keys (0, above 7) span anything.
    bytes longer = good;
    longer.resize(good.size() + 100, 0xEE);
    // Header 4 is the empty channel, so changing its kind to 9 leaves no keys to be misread.
    put32(longer, headers + 4 * 12, 9);
    EXPECT_EQ(qxa_check(longer.data(), u32(longer.size())), nullptr);
}

// The directory rows of an animation section.
std::vector<u32> record_offsets(const bytes& section) {
    std::vector<u32> out;
    const u32 count = be32(&section[SEC_OFFSET_COUNT]);
    // A row's second word is the record's offset from the start of the section. The result is
    // indexed by record number.
    for (u32 i = 0; i < count; ++i)
        out.push_back(be32(&section[SEC_OFFSET_DIRECTORY + i * SEC_DIRECTORY_ROW_SIZE + 4]));
    return out;
}

// A first key at frame 0, a last key at or past the frame count and strictly rising frames
// together place every frame from 0 to the count between neighbouring keys, and no two keys share
// a frame.
TEST(AnimRecordDisc, GeneratedRecordsSpanEverySoughtFrame) {
    const std::pair<const char*, const char*> members[] = {
        {"vezhrak.ssf", "vezhrak_anims.sec"},        {"vezhrak.ssf", "hapkido_anims.sec"},
        {"vezhrak.ssf", "hgv_vezhrak_anims.sec"},    {"misc_anims_list.ssf", "hand_anims.sec"},
        {"misc_anims_list.ssf", "shared_anims.sec"}, {"modeselart.ssf", "hol_anims.sec"},
    };
    for (const auto& [container, member] : members) {
        SCOPED_TRACE(member);
        const bytes s = fuzz::disc_member(container, member);
        ASSERT_FALSE(s.empty());
        const std::vector<u32> offsets = record_offsets(s);
        for (u32 i = 0; i < offsets.size(); ++i) {
            const u8* r = s.data() + offsets[i];
            // The limit passed is the rest of the section, not the record's own length, since
            // other records may follow it.
            ASSERT_EQ(qxa_check(r, u32(s.size() - offsets[i])), nullptr) << i;
            EXPECT_EQ(be32(r), i);
            const qxa_hdr* a = as_record(r);
            const u32 n = qxa_frame_count(a);
            for (u32 c = 0; c < qxa_channel_count(a); ++c) {
                qxa_channel ch;
                qxa_get_channel(a, c, &ch);
                // With a zero stride the key loop below would never advance, and ch.end -
                // ch.stride would point past the last key.
                ASSERT_NE(ch.stride, 0u);
                EXPECT_EQ(qxa_key_frame(ch.keys), 0) << i;
                EXPECT_GE(qxa_key_frame(ch.end - ch.stride), n) << i;
                for (const u8* k = ch.keys + ch.stride; k < ch.end; k += ch.stride)
                    ASSERT_GT(qxa_key_frame(k), qxa_key_frame(k - ch.stride)) << i;
            }
        }
    }
}

TEST(AnimRecordDisc, StyleSectionsHoldTheStanceAndTheWalks) {
    const bytes s = fuzz::disc_member("vezhrak.ssf", "hapkido_anims.sec");
    const std::vector<u32> offsets = record_offsets(s);
    // The rows used below go up to 30, so the count is settled before anything is indexed.
    ASSERT_EQ(offsets.size(), 100u);
    auto name = [&](u32 i) {
        return std::string(reinterpret_cast<const char*>(&s[offsets[i] + 4]));
    };
    auto movement = [&](u32 i) {
        RwV3d v;
        qxa_total_movement(as_record(&s[offsets[i]]), &v);
        return v;
    };
    EXPECT_EQ(name(0), "stance");
    EXPECT_EQ(name(5), "walk fwd");
    EXPECT_EQ(name(6), "walk back");
    EXPECT_EQ(name(30), "jab");
    EXPECT_NEAR(movement(0).z, 0.0f, 1e-6);
    EXPECT_NEAR(movement(5).z, 0.8f, 1e-4);
    EXPECT_NEAR(movement(6).z, -0.6f, 1e-4);
    // A loop's last key is its first moved by the total root movement.
    const qxa_hdr* walk = as_record(&s[offsets[5]]);
    qxa_channel root;
    qxa_get_channel(walk, 0, &root);
    // Decoders trust the caller about the kind and would turn other key bytes into meaningless
    // positions.
    ASSERT_EQ(root.kind, QXA_KIND_POSITION);
    RwV3d first, last;
    qxa_decode_position(root.keys, 1, &first);
    qxa_decode_position(root.end - root.stride, 1, &last);
    // Both ends are rounded to steps of 1/1024, so the difference may be off by about two steps,
    // or 0.002.
    EXPECT_NEAR(last.z - first.z, 0.8f, 2e-3);
    EXPECT_NEAR(last.y, first.y, 2e-3);
}

} // namespace
