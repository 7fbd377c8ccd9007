/*
 * Builds the whole file in memory, as nested elements of id, size and body. Since a size comes
 * before its body, each body is filled in its own buffer first and then wrapped by element(), from
 * the innermost outwards. write_webm sorts the packets, groups them into clusters, and lays the
 * index out twice: once to learn its length, once with the real offsets.
 */
#include "content/webm_writer.h"

#include <algorithm>
#include <cstring>

namespace content {
namespace {

using bytes = std::vector<u8>;

// The id constants already hold their length marker bits, so the bytes go out unchanged, high byte
// first: 0x4286 becomes 42 86.
void put_id(bytes& out, u32 id) {
    int n = id >= 0x1000000 ? 4 : id >= 0x10000 ? 3 : id >= 0x100 ? 2 : 1;
    for (int i = n - 1; i >= 0; --i)
        out.push_back(u8(id >> (8 * i)));
}

// Each byte adds 7 bits of value, and the leading 1 bit tells the length. All value bits set means
// an unknown size, hence the - 1: 126 fits in one byte (FE), but 127 takes two (40 7F).
void put_size(bytes& out, u64 size) {
    int n = 1;
    while (n < 8 && size >= (u64(1) << (7 * n)) - 1)
        ++n;
    for (int i = n - 1; i >= 0; --i) {
        u8 b = u8(size >> (8 * i));
        if (i == n - 1) b |= u8(0x80 >> (n - 1));
        out.push_back(b);
    }
}

void element(bytes& out, u32 id, const bytes& body) {
    put_id(out, id);
    put_size(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

// An unsigned integer in width bytes (0: as few as it needs).
void uint_el(bytes& out, u32 id, u64 v, int width = 0) {
    bytes b;
    int n = width;
    if (n == 0) {
        n = 1;
        // Testing n < 8 first keeps the shift below 64 bits; zero still gets one byte.
        while (n < 8 && (v >> (8 * n)) != 0)
            ++n;
    }
    for (int i = n - 1; i >= 0; --i)
        b.push_back(u8(v >> (8 * i)));
    element(out, id, b);
}

void float_el(bytes& out, u32 id, double v) {
    u64 bits;
    // The shifts in uint_el then write the double's bits high byte first, whatever the host's byte
    // order.
    std::memcpy(&bits, &v, 8);
    uint_el(out, id, bits, 8);
}

void string_el(bytes& out, u32 id, const std::string& s) {
    element(out, id, bytes(s.begin(), s.end()));
}

bytes ebml_header() {
    bytes b;
    uint_el(b, 0x4286, 1);
    uint_el(b, 0x42F7, 1);
    uint_el(b, 0x42F2, 4);
    uint_el(b, 0x42F3, 8);
    string_el(b, 0x4282, "webm");
    uint_el(b, 0x4287, 4);
    uint_el(b, 0x4285, 2);
    bytes out;
    element(out, 0x1A45DFA3, b);
    return out;
}

bytes info(const webm_movie& m) {
    bytes b;
    uint_el(b, 0x2AD7B1, 1000000);
    float_el(b, 0x4489, m.duration_ms);
    string_el(b, 0x4D80, "versus movie writer");
    string_el(b, 0x5741, "versus movie writer");
    bytes out;
    element(out, 0x1549A966, b);
    return out;
}

// A track entry's number, uid (the same), type, no lacing and codec.
void track_head(bytes& t, u64 number, u64 type, const char* codec) {
    uint_el(t, 0xD7, number);
    uint_el(t, 0x73C5, number);
    uint_el(t, 0x83, type);
    uint_el(t, 0x9C, 0);
    string_el(t, 0x86, codec);
}

bytes tracks(const webm_movie& m) {
    bytes all;
    {
        bytes t, v;
        track_head(t, 1, 1, "V_VP9");
        // Nanoseconds per picture, rounded down: 30 fps gives 33333333. fps must not be zero.
        uint_el(t, 0x23E383, 1000000000ull / m.fps);
        uint_el(v, 0xB0, m.width);
        uint_el(v, 0xBA, m.height);
        element(t, 0xE0, v);
        element(all, 0xAE, t);
    }
    if (!m.opus_head.empty()) {
        bytes t, a;
        track_head(t, 2, 2, "A_OPUS");
        element(t, 0x63A2, m.opus_head);
        uint_el(t, 0x56AA, m.codec_delay_ns);
        uint_el(t, 0x56BB, 80000000);
        float_el(a, 0xB5, 48000.0);
        uint_el(a, 0x9F, 2);
        element(t, 0xE1, a);
        element(all, 0xAE, t);
    }
    bytes out;
    element(out, 0x1654AE6B, all);
    return out;
}

struct cluster {
    s64 time_ms;
    bytes data;
};

// Needs one position per cluster. Times and positions take a fixed 8 bytes, so the result's length
// depends only on the number of clusters.
bytes cues(const std::vector<cluster>& clusters, const std::vector<u64>& positions) {
    bytes all;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        bytes point, pos;
        uint_el(point, 0xB3, u64(clusters[i].time_ms), 8);
        uint_el(pos, 0xF7, 1);
        uint_el(pos, 0xF1, positions[i], 8);
        element(point, 0xB7, pos);
        element(all, 0xBB, point);
    }
    bytes out;
    element(out, 0x1C53BB6B, all);
    return out;
}

} // namespace

std::vector<u8> write_webm(const webm_movie& m) {
    std::vector<const webm_packet*> order;
    for (const webm_packet& p : m.packets)
        order.push_back(&p);
    // Picture before sound at equal times lets a key picture open its cluster before that moment's
    // sound is stored. Stability keeps a track's equal-time packets in their given order.
    std::stable_sort(order.begin(), order.end(), [](const webm_packet* a, const webm_packet* b) {
        if (a->time_ms != b->time_ms) return a->time_ms < b->time_ms;
        return a->video && !b->video;
    });
    std::vector<cluster> clusters;
    for (const webm_packet* p : order) {
        // The first packet opens a cluster whatever its kind, so clusters.back() below is valid.
        // The cluster's time goes in ahead of its blocks.
        if (clusters.empty() || (p->video && p->key)) {
            clusters.push_back({p->time_ms, {}});
            uint_el(clusters.back().data, 0xE7, u64(p->time_ms));
        }
        bytes block;
        put_size(block, p->video ? 1 : 2); // the track number as a vint
        // Stored as 16 signed bits, so it holds up to 32767 ms past the cluster's start: 2033 in a
        // cluster at 2000 gives 00 21.
        const s64 rel = p->time_ms - clusters.back().time_ms;
        block.push_back(u8(u16(s16(rel)) >> 8));
        block.push_back(u8(u16(s16(rel))));
        block.push_back(p->key || !p->video ? 0x80 : 0x00);
        block.insert(block.end(), p->data.begin(), p->data.end());
        element(clusters.back().data, 0xA3, block);
    }
    const bytes head = info(m), trk = tracks(m);
    std::vector<u64> positions(clusters.size(), 0);
    const u64 cues_size = cues(clusters, positions).size(); // fixed-width fields: size is known
    // Offsets count from the first byte of the segment's body: with 100 bytes of info, 200 of
    // tracks and 50 of cues, the first cluster is at 350.
    u64 at = head.size() + trk.size() + cues_size;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        positions[i] = at;
        bytes framed;
        element(framed, 0x1F43B675, clusters[i].data);
        at += framed.size();
    }
    bytes segment = head;
    segment.insert(segment.end(), trk.begin(), trk.end());
    const bytes index = cues(clusters, positions);
    segment.insert(segment.end(), index.begin(), index.end());
    for (const cluster& c : clusters)
        element(segment, 0x1F43B675, c.data);
    bytes out = ebml_header();
    element(out, 0x18538067, segment);
    return out;
}

} // namespace content
