/*
 * Draws display lists from GL buffers that are filled once and kept per list address and vertex
 * set-up. list_cache_draw finds or makes the entry, builds it when the list's bytes are stale,
 * decodes again when only arrays are, and then draws its batches. Writes reported by
 * list_cache_note_written wait in a queue under a mutex; the drawing side takes them over in
 * apply_pending, which only sets stale marks. Everything except that queue and its atomics is used
 * without a lock and belongs to the drawing thread. list_cache_end_frame frees entries that have
 * gone undrawn.
 */
#include "platform/gx/GXListCache.h"

#include "platform/gx/GXDraw.h"
#include "platform/gx/GXState.h"
#include "platform/host/HostGL.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gx {
namespace {

// Addresses as integers. Ranges that only touch, such as [0, 10) and [10, 20), do not overlap.
struct Range {
    uintptr_t lo, hi; // [lo, hi)
    bool overlaps(uintptr_t a, uintptr_t b) const { return a < hi && lo < b; }
};

// Array bytes some of the entry's vertices read, and the attributes read from them.
struct ArrayRange {
    Range r;
    u32 attrs;
};

// A run of consecutive primitives with the same vertex format, drawn together. Its vertices start
// at first_source and end where the next batch starts, or at the end of sources.
struct Batch {
    u8 vtxfmt = 0;
    u32 first_source = 0; // into Entry::sources
    DrawBatch draw;
};

// One list under one vertex set-up. It owns its two GL buffers but has no destructor to delete
// them, so release has to run before an entry is destroyed.
struct Entry {
    // What the decoded data depends on besides the list's bytes.
    u32 size = 0;
    u8 desc[GX_VA_MAX_ATTR] = {};
    // Bit f is set when the list uses vertex format f.
    u8 fmt_mask = 0;
    VtxAttrFmt vat[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];
    ArrayDesc arrays[GX_VA_MAX_ATTR];

    Range list_range{};
    std::vector<ArrayRange> array_ranges;
    std::vector<Batch> batches;
    std::vector<u32> sources; // per decoded vertex: offset of its bytes in the list
    u32 vbo_bytes = 0;
    GLuint vbo = 0, ibo = 0;
    // Decoded vertices kept once an array was written under the list (skinned and morphed
    // arrays, every frame): the next write decodes only the attributes read from it.
    std::vector<u8> verts;
    bool list_stale = false;
    u32 stale_attrs = 0; // attributes whose arrays were written
    u32 last_used = 0;
};

using Bucket = std::vector<std::unique_ptr<Entry>>;
// Keyed by list address. A bucket holds several entries when the same list is drawn under
// different set-ups.
std::unordered_map<const u8*, Bucket> g_lists;
u32 g_frame = 0;
ListCacheStats g_stats = {};

// Writes reported from any thread wait here until the drawing thread looks.
std::mutex g_pending_mutex;
std::vector<Range> g_pending;
std::vector<Range> g_applying; // the drawing thread's, swapped with g_pending (no allocation)
// Changed under the mutex but read without it, so a draw with no writes waiting takes no lock.
std::atomic<bool> g_has_pending{false};
std::atomic<u32> g_entry_count{0}; // writes are only kept while something is cached
constexpr size_t kMaxPending = 4096;

std::vector<Primitive> g_prims;
std::vector<u8> g_verts;
IndexLists g_idx;
std::vector<u32> g_all_idx, g_ids;
std::vector<u32> g_table; // vertex dedupe: decoded id + 1, 0 = empty

bool indexed(u8 kind) {
    return kind == GX_INDEX8 || kind == GX_INDEX16;
}

// Formats the list does not use and arrays it does not index are left out, so changing those still
// finds the same entry.
bool matches(const Entry& e, const State& s, u32 size) {
    if (e.size != size || std::memcmp(e.desc, s.vtx_desc, sizeof e.desc) != 0) return false;
    for (u32 f = 0; f < GX_MAX_VTXFMT; ++f)
        if ((e.fmt_mask >> f & 1) && std::memcmp(e.vat[f], s.vat[f], sizeof e.vat[f]) != 0)
            return false;
    for (u32 a = 0; a < GX_VA_MAX_ATTR; ++a)
        if (indexed(e.desc[a]) &&
            (e.arrays[a].base != s.arrays[a].base || e.arrays[a].stride != s.arrays[a].stride))
            return false;
    return true;
}

// Runs once per entry, since it also lowers the count that decides whether writes are recorded.
void release(Entry& e) {
    g_entry_count.fetch_sub(1, std::memory_order_relaxed);
    if (e.vbo) glDeleteBuffers(1, &e.vbo);
    if (e.ibo) glDeleteBuffers(1, &e.ibo);
    if (e.vbo || e.ibo) draw_forget_buffers(); // a new buffer may get the same name
    e.vbo = e.ibo = 0;
}

// Whether any of the sorted, disjoint ranges overlaps [r.lo, r.hi).
bool any_overlaps(const std::vector<Range>& sorted, const Range& r) {
    // Finds the first range ending after r.lo. Later ranges start further on, so this one decides:
    // with [0, 4) and [8, 12), a search for [4, 8) lands on [8, 12), and 8 < 8 is false.
    auto it = std::upper_bound(sorted.begin(), sorted.end(), r.lo,
                               [](uintptr_t lo, const Range& w) { return lo < w.hi; });
    return it != sorted.end() && it->lo < r.hi;
}

// Only marks entries. The decoding waits until an entry is drawn, so a list that is written but
// not drawn costs no decode.
void apply_pending() {
    if (!g_has_pending.load(std::memory_order_acquire)) return;
    {
        std::lock_guard<std::mutex> lock(g_pending_mutex);
        // g_applying was left empty by the last call, so the swap gives writers an empty queue and
        // the sorting happens outside the lock.
        g_applying.swap(g_pending);
        g_pending.clear();
        g_has_pending.store(false, std::memory_order_relaxed);
    }
    // Sorted and merged, so that each range of an entry is one search.
    std::sort(g_applying.begin(), g_applying.end(),
              [](const Range& a, const Range& b) { return a.lo < b.lo; });
    size_t n = 0;
    for (const Range& w : g_applying) {
        // Touching ranges merge as well: [0, 8), [8, 12) and [20, 24) become [0, 12) and [20, 24).
        if (n && w.lo <= g_applying[n - 1].hi)
            g_applying[n - 1].hi = std::max(g_applying[n - 1].hi, w.hi);
        else
            g_applying[n++] = w;
    }
    g_applying.resize(n);
    for (auto& [list, bucket] : g_lists)
        for (auto& e : bucket) {
            if (any_overlaps(g_applying, e->list_range)) {
                // A rebuild decodes every attribute, so the arrays need no check.
                e->list_stale = true;
                continue;
            }
            for (const ArrayRange& a : e->array_ranges)
                if (any_overlaps(g_applying, a.r)) e->stale_attrs |= a.attrs;
        }
    g_applying.clear();
}

// Bytes of each step's data in one input vertex.
u32 step_in_size(const DecodePlan::Step& st) {
    if (st.kind == GX_DIRECT) return st.elem_size;
    return st.kind == GX_INDEX8 ? 1 : 2;
}

// The array bytes the entry's vertices read, one range per indexed attribute of each batch.
void gather_array_ranges(Entry& e, const u8* list) {
    e.array_ranges.clear();
    const State& s = state();
    for (size_t b = 0; b < e.batches.size(); ++b) {
        const Batch& bt = e.batches[b];
        const DecodePlan& plan = decode_plan(bt.vtxfmt);
        const u32 end =
            b + 1 < e.batches.size() ? e.batches[b + 1].first_source : u32(e.sources.size());
        // Offset of the current step's data within one input vertex. It advances past direct and
        // indexed steps alike.
        u32 at = 0;
        for (u32 i = 0; i < plan.nsteps; ++i) {
            const DecodePlan::Step& st = plan.steps[i];
            const ArrayDesc& ad = s.arrays[st.attr];
            if (indexed(st.kind) && ad.base) {
                // Start values that leave lo above hi when there are no vertices, so no range is
                // added.
                u32 lo = ~0u, hi = 0;
                for (u32 v = bt.first_source; v < end; ++v) {
                    const u8* p = list + e.sources[v] + at;
                    u32 idx;
                    if (st.kind == GX_INDEX8) {
                        idx = p[0];
                    } else {
                        u16 i16;
                        // The index may sit at an odd address in the list, so it is copied out
                        // instead of being read through a u16 pointer.
                        std::memcpy(&i16, p, 2);
                        idx = i16;
                    }
                    lo = idx < lo ? idx : lo;
                    hi = idx > hi ? idx : hi;
                }
                if (lo <= hi) {
                    const uintptr_t base = reinterpret_cast<uintptr_t>(ad.base);
                    // The end takes in the whole last element: with indices 3 to 10, stride 12 and
                    // element size 12, the range runs from base + 36 to base + 132.
                    e.array_ranges.push_back({{base + uintptr_t(lo) * ad.stride,
                                               base + uintptr_t(hi) * ad.stride + st.elem_size},
                                              attr_bit(st.attr)});
                }
            }
            at += step_in_size(st);
        }
    }
}

// Decodes the given attributes of every distinct vertex of the entry into `verts`.
void decode_all(const Entry& e, const u8* list, std::vector<u8>& verts, u32 attrs = kAllAttrs) {
    // With an unchanged size this keeps the bytes already there, which a partial decode relies on
    // for the attributes it skips.
    verts.resize(e.vbo_bytes);
    for (size_t b = 0; b < e.batches.size(); ++b) {
        const Batch& bt = e.batches[b];
        const DecodePlan& plan = decode_plan(bt.vtxfmt);
        u8* out = verts.data() + bt.draw.vertex_offset;
        for (u32 v = 0; v < bt.draw.nverts; ++v, out += plan.out.stride)
            decode_vertices(plan, list + e.sources[bt.first_source + v], 1, out, attrs);
    }
}

// FNV-1a over the raw input bytes. The last shift folds high bits into the low ones, which are the
// ones the table mask keeps.
u32 hash_vertex(const u8* p, u32 n) {
    u32 h = 2166136261u;
    for (u32 i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h ^ (h >> 15);
}

// Parses the list and lays out its distinct vertices and indices; false when damaged.
bool build(Entry& e, const u8* list, u32 size) {
    // A damaged list leaves the entry untouched; the caller then removes it.
    if (!parse_stream(list, size, &g_prims)) return false;
    e.batches.clear();
    e.sources.clear();
    e.fmt_mask = 0;
    g_all_idx.clear();
    u32 bytes = 0;
    size_t p = 0;
    while (p < g_prims.size()) {
        const u8 fmt = g_prims[p].vtxfmt;
        const DecodePlan& plan = decode_plan(fmt);
        e.fmt_mask |= u8(1u << fmt);
        size_t q = p;
        u32 total = 0;
        for (; q < g_prims.size() && g_prims[q].vtxfmt == fmt; ++q)
            total += g_prims[q].count;
        if (plan.out.pos < 0 || !total) { // nothing to place without positions
            p = q;
            continue;
        }
        Batch bt;
        bt.vtxfmt = fmt;
        bt.first_source = u32(e.sources.size());
        bt.draw.layout = plan.out;
        // Offsets are a multiple of this batch's stride: with 40 bytes used and a stride of 24,
        // the batch starts at 48.
        bytes = (bytes + plan.out.stride - 1) / plan.out.stride * plan.out.stride; // whole vertices
        bt.draw.vertex_offset = bytes;
        // A power of two, so that cap - 1 works as a mask, and at least twice the vertex count, so
        // that a probe always meets an empty slot. 20 vertices give 64 slots.
        u32 cap = 16;
        while (cap < total * 2)
            cap *= 2;
        g_table.assign(cap, 0);
        const u32 n_in = plan.in_size;
        g_idx.clear();
        u32 nverts = 0;
        for (; p < q; ++p) {
            const Primitive& pr = g_prims[p];
            g_ids.resize(pr.count);
            for (u32 i = 0; i < pr.count; ++i) {
                const u8* v = pr.vertices + size_t(i) * n_in;
                // Vertices are compared as they stand in the list, indices included. Two different
                // indices stay two vertices even if the array values are equal, so a later array
                // write cannot split a shared vertex.
                u32 slot = hash_vertex(v, n_in) & (cap - 1);
                for (;;) {
                    const u32 id = g_table[slot];
                    if (!id) {
                        e.sources.push_back(u32(v - list));
                        g_table[slot] = ++nverts;
                        g_ids[i] = nverts - 1;
                        break;
                    }
                    // Table ids are one-based and count from the batch's start, hence the - 1. A
                    // mismatch moves on to the next slot.
                    if (std::memcmp(list + e.sources[bt.first_source + id - 1], v, n_in) == 0) {
                        g_ids[i] = id - 1;
                        break;
                    }
                    slot = (slot + 1) & (cap - 1);
                }
            }
            // The ids restart at 0 in each batch; vertex_offset places them in the shared vertex
            // buffer.
            primitive_indices(pr.prim, g_ids.data(), pr.count, &g_idx);
        }
        bt.draw.nverts = nverts;
        // The three kinds go one after another into a single index buffer, with first and count in
        // indices, not bytes.
        const std::vector<u32>* lists[3] = {&g_idx.tris, &g_idx.lines, &g_idx.points};
        for (u32 k = 0; k < 3; ++k) {
            bt.draw.first[k] = u32(g_all_idx.size());
            bt.draw.count[k] = u32(lists[k]->size());
            g_all_idx.insert(g_all_idx.end(), lists[k]->begin(), lists[k]->end());
        }
        bytes += nverts * plan.out.stride;
        e.batches.push_back(bt);
    }
    e.vbo_bytes = bytes;
    gather_array_ranges(e, list);
    // The kept vertices may have another layout than the new batches. Leaving them empty makes the
    // next redecode fill in everything.
    e.verts.clear();
    e.verts.shrink_to_fit();
    // Decoded into shared scratch, so an entry whose arrays are never written keeps no copy in
    // main memory.
    decode_all(e, list, g_verts);
    if (!e.vbo) glGenBuffers(1, &e.vbo);
    if (!e.ibo) glGenBuffers(1, &e.ibo);
    // This binding point is not part of the vertex array state, so uploading leaves the bound
    // vertex array's index buffer alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, e.vbo);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(g_verts.size()), g_verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, e.ibo);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(g_all_idx.size() * 4), g_all_idx.data(),
                 GL_STATIC_DRAW);
    e.list_stale = false;
    e.stale_attrs = 0;
    ++g_stats.builds;
    return true;
}

// The first array write decodes all attributes to fill verts; later ones decode just the stale
// attributes over it. The size is the one build allocated, so the upload fits the existing buffer.
void redecode(Entry& e, const u8* list) {
    if (e.verts.empty())
        decode_all(e, list, e.verts);
    else
        decode_all(e, list, e.verts, e.stale_attrs);
    glBindBuffer(GL_COPY_WRITE_BUFFER, e.vbo);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(e.verts.size()), e.verts.data());
    e.stale_attrs = 0;
    ++g_stats.redecodes;
}

void refuse(u32 size) {
    ++stream_stats().refused_lists;
    std::fprintf(stderr, "gx: display list of %u bytes refused: damaged\n", size);
}

} // namespace

void list_cache_note_written(const void* start, u32 bytes) {
    if (!start || !bytes) return;
    // With nothing cached there is nothing to mark, and the write is dropped without taking the
    // lock.
    if (!g_entry_count.load(std::memory_order_acquire)) return;
    const uintptr_t lo = reinterpret_cast<uintptr_t>(start);
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    if (g_pending.size() >= kMaxPending) {
        // Too many to keep apart: one range over all of them drops a little more than needed.
        Range all = {lo, lo + bytes};
        for (const Range& r : g_pending)
            all = {r.lo < all.lo ? r.lo : all.lo, r.hi > all.hi ? r.hi : all.hi};
        g_pending.assign(1, all);
    } else {
        g_pending.push_back({lo, lo + bytes});
    }
    g_has_pending.store(true, std::memory_order_release);
}

// Without drawing resources the list is still parsed, so a damaged one is refused in the same way.
bool list_cache_draw(const u8* list, u32 size) {
    if (!draw_ready()) {
        if (!parse_stream(list, size, &g_prims)) {
            refuse(size);
            return false;
        }
        return true;
    }
    // Comes before the stale marks are tested, or a list written since the last draw would be
    // drawn from old data.
    apply_pending();
    const State& s = state();
    Bucket& bucket = g_lists[list];
    Entry* e = nullptr;
    for (auto& c : bucket)
        if (matches(*c, s, size)) {
            e = c.get();
            break;
        }
    if (!e) {
        bucket.push_back(std::make_unique<Entry>());
        e = bucket.back().get();
        e->size = size;
        std::memcpy(e->desc, s.vtx_desc, sizeof e->desc);
        std::memcpy(e->vat, s.vat, sizeof e->vat);
        std::memcpy(e->arrays, s.arrays, sizeof e->arrays);
        const uintptr_t lo = reinterpret_cast<uintptr_t>(list);
        e->list_range = {lo, lo + size};
        // Sends a new entry through the same build as a rewritten list.
        e->list_stale = true;
        // Raised before build reads the list, so that a write reported during the build is queued
        // and marks the entry at the next draw.
        g_entry_count.fetch_add(1, std::memory_order_release);
    }
    e->last_used = g_frame;
    if (e->list_stale) {
        if (!build(*e, list, size)) {
            // The buffers go first, since erasing destroys the entry. The bucket reference is in
            // turn invalid once the map erases it.
            release(*e);
            for (auto it = bucket.begin(); it != bucket.end(); ++it)
                if (it->get() == e) {
                    bucket.erase(it);
                    break;
                }
            if (bucket.empty()) g_lists.erase(list);
            refuse(size);
            return false;
        }
    } else if (e->stale_attrs) {
        redecode(*e, list);
    } else {
        ++g_stats.hits;
    }
    for (const Batch& b : e->batches)
        draw_batch(e->vbo, e->ibo, b.draw);
    return true;
}

void list_cache_end_frame() {
    ++g_frame;
    // The sweep runs every 64 frames, so entries live a little longer than the limit: one last
    // drawn in frame 10 goes in frame 320.
    if (g_frame % 64) return;
    // Also empties the queue when no list is being drawn.
    apply_pending();
    const u32 keep = 300; // frames a list may go undrawn before its buffers are freed
    for (auto it = g_lists.begin(); it != g_lists.end();) {
        Bucket& b = it->second;
        for (size_t i = 0; i < b.size();) {
            // Unsigned subtraction, so the age stays right when the frame counter wraps.
            if (g_frame - b[i]->last_used > keep) {
                release(*b[i]);
                b.erase(b.begin() + long(i));
            } else {
                ++i;
            }
        }
        it = b.empty() ? g_lists.erase(it) : std::next(it);
    }
}

// Queued writes are dropped too, since no entry is left for them to mark.
void list_cache_shutdown() {
    for (auto& [list, bucket] : g_lists)
        for (auto& e : bucket)
            release(*e);
    g_lists.clear();
    g_entry_count.store(0);
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    g_pending.clear();
    g_has_pending.store(false);
}

// The entry count is taken at the call, while the other figures add up over the run.
ListCacheStats list_cache_stats() {
    ListCacheStats st = g_stats;
    st.entries = 0;
    for (auto& [list, bucket] : g_lists)
        st.entries += u32(bucket.size());
    return st;
}

} // namespace gx
