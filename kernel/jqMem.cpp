/*
 * Carves one block of the OS arena into nested heaps and serves memory requests from them. The
 * system heap comes first, and a later heap lives inside a block taken from its parent. An
 * allocation rounds the size, tries the named heap, may fall back to the overflow heap, and then
 * counts the block in. A free recovers the block header from the byte just before the pointer,
 * finds the owning heap by address, checks the header and links, counts the block out and returns
 * it. The state is global and has no locks, so calls belong on the thread that created the system.
 */
#include "kernel/jqMem.h"

#include "platform/os/OSReport.h"

#include "platform/os/OSArena.h"

#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

// The heap's control record, in the first 112 bytes of the heap's own memory. Links and addresses
// are offsets from the arena base (0 = none); the name lives in the library's slot table.
struct _jqMemHeap {
    u32 next, prev; // HeapList, newest first
    u32 used;       // used list, newest first
    u32 freeHead, freeTail;
    s32 type;
    u32 magic;
    u32 parent, child, sibling;
    // The index selects the heap's entry in g_slots. The overflowed mark is sticky: the first
    // request passed on to the overflow heap sets it, and a wipe does not clear it.
    u8 index, overflowed, allocFill, freeFill;
    u32 size;
    u32 start, end;
    u32 user[2];
    // These count headers along with payload. The two peaks survive a wipe, while the other
    // counters are rebuilt by privResetHeap.
    u32 bytesInUse, peakBytesInUse, totalBytes, blocksInUse, peakBlocksInUse, bytesFree;
    u32 blockSize;
    u32 param;
    // The empty mark is cleared by the first allocation and set again only by a reset, so freeing
    // the last block by hand leaves it 0. privWipeChildren uses it to skip heaps untouched since
    // their last reset.
    u8 overflowAllowed, empty;
    jqMemStrategyFn strategy;
};
static_assert(sizeof(_jqMemHeap) <= jqMEM_HEAP_HEADER_SIZE);

namespace {

using Hdr = _memUsedHdr;

constexpr u32 HDR = jqMEM_BLOCK_HEADER_SIZE;
constexpr u32 REC = jqMEM_HEAP_HEADER_SIZE;

struct HeapSlot {
    _jqMemHeap* heap;
    const char* name;
    u32 childLo, childHi; // the span of the child heaps' blocks (empty: lo >= hi)
};

u8* g_base = nullptr; // arena base: offset 0
u32 g_limit = 0;      // arena bytes
u32 g_heapList = 0;
_jqMemHeap* g_systemHeap = nullptr;
_jqMemHeap* g_overflowSlot = nullptr;
_jqMemHeap* g_defaultSlot = nullptr;
u32 g_systemParams[2] = {0, 0};
// Starts at 1, so no heap owns slot 0. Indices are not handed out twice in a run, and
// _jqMemHeapCreate stops at 255 because the index is stored in one byte.
u32 g_nextIndex = 1;
HeapSlot g_slots[256] = {};
bool g_systemCreated = false;
s32 g_systemResult = 0;
_jqMemHeap* g_lastFreeHeap = nullptr; // the heap the last free found (heaps live for the whole run)
_jqMemHeap* g_lastMallocHeap = nullptr; // the last valid heap a request named
std::thread::id g_mainThread;

// Debug output; the one place that writes it.
void jq_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void jq_report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OSVReport(format, args);
    va_end(args);
}

// Before the system is created g_mainThread holds the default id, which lets any thread through.
// The check vanishes in builds that define NDEBUG.
inline void assertMainThread() {
    assert(g_mainThread == std::thread::id() || g_mainThread == std::this_thread::get_id());
}

inline Hdr* H(u32 off) {
    return reinterpret_cast<Hdr*>(g_base + off);
}
inline _jqMemHeap* HP(u32 off) {
    return off ? reinterpret_cast<_jqMemHeap*>(g_base + off) : nullptr;
}
inline u32 OFF(const void* p) {
    return p ? u32(static_cast<const u8*>(p) - g_base) : 0;
}
inline u8* PTR(u32 off) {
    return g_base + off;
}

// p lies in the arena with at least bytes after it and room for a header before it.
inline bool inArena(const void* p, std::size_t bytes) {
    // The subtraction is unsigned, so a pointer below the arena, null included, wraps to a huge
    // distance and fails the upper limit. Before the system exists g_limit is 0 and every pointer
    // is refused.
    std::uintptr_t d =
        reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(g_base);
    return d >= HDR && d <= g_limit && g_limit - d >= bytes;
}

inline const char* heapName(const _jqMemHeap* h) {
    return h ? g_slots[h->index].name : "";
}
inline const char* orEmpty(const char* s) {
    return s ? s : "";
}
// A caller's file as its messages name it: without its folders.
const char* fileName(const char* path) {
    if (!path) return "";
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/') base = p + 1;
    return base;
}

// A heap is in HeapList exactly when its record sits in the arena, carries the magic and owns the
// slot of its index.
inline bool privHeapValid(const _jqMemHeap* h) {
    // The range and alignment tests come first because the next line reads the record through the
    // pointer. The index is a byte, so it cannot run past the 256 slots.
    if (!inArena(h, sizeof(_jqMemHeap)) || (reinterpret_cast<std::uintptr_t>(h) & 15)) return false;
    return h->magic == jqMEM_HEAP_MAGIC && g_slots[h->index].heap == h;
}

// Alignment code to a power of two.
inline u32 privAlignPower(s32 code) {
    static constexpr u8 kPower[9] = {4, 4, 8, 4, 4, 5, 6, 7, 8};
    // The unsigned cast sends negative codes to the default as well. Code 2 gives 2^8 = 256 bytes
    // and code 5 gives 32; code 16 is outside the table and gives the default of 16 bytes; 128
    // asks for no alignment.
    if (u32(code) <= 8) return kPower[code];
    return code == 128 ? 0 : 4;
}

// Stores the block's own offset in the last four bytes of its payload, so that the block above can
// find this header when the two merge. Must be repeated whenever a free block changes size.
inline void writeTag(u32 blk) {
    Hdr* b = H(blk);
    if (b->size >= 4) std::memcpy(PTR(blk + HDR + b->size - 4), &blk, 4);
}
// Meaningful only while the block at blk carries jqMEM_FLAG_PREV_FREE; below a used neighbour
// these four bytes are the caller's data.
inline u32 readTagBelow(u32 blk) {
    u32 v;
    std::memcpy(&v, PTR(blk - 4), 4);
    return v;
}

inline u8* userOf(u32 blk) {
    return PTR(blk + HDR + H(blk)->pad);
}
// The bytes charged to a heap for one block: the rounded request plus its header, without the
// slack that came along when the block was taken.
inline u32 countOf(const Hdr* b) {
    return b->size - b->slack + HDR;
}

void pushUsed(_jqMemHeap* h, u32 blk) {
    Hdr* b = H(blk);
    b->prev = 0;
    b->next = h->used;
    if (h->used) H(h->used)->prev = blk;
    h->used = blk;
}

void unlinkUsed(_jqMemHeap* h, u32 blk) {
    Hdr* b = H(blk);
    if (b->prev)
        H(b->prev)->next = b->next;
    else
        h->used = b->next;
    if (b->next) H(b->next)->prev = b->prev;
    b->prev = b->next = 0;
}

void unlinkFree(_jqMemHeap* h, u32 blk) {
    Hdr* b = H(blk);
    if (b->prev)
        H(b->prev)->next = b->next;
    else
        h->freeHead = b->next;
    if (b->next)
        H(b->next)->prev = b->prev;
    else
        h->freeTail = b->prev;
    b->prev = b->next = 0;
}

// Relies on slack, so it runs after the allocator has filled in the header. Must be matched by one
// countOut with the same slack, or bytesInUse drifts.
void countIn(_jqMemHeap* h, const Hdr* b) {
    u32 c = countOf(b);
    h->bytesInUse += c;
    if (h->bytesInUse > h->peakBytesInUse) h->peakBytesInUse = h->bytesInUse;
    if (++h->blocksInUse > h->peakBlocksInUse) h->peakBlocksInUse = h->blocksInUse;
    h->bytesFree -= c;
    h->empty = 0;
}

void countOut(_jqMemHeap* h, const Hdr* b) {
    u32 c = countOf(b);
    h->bytesInUse -= c;
    h->blocksInUse--;
    h->bytesFree += c;
}

// With keep set, a dynamic heap retains its blocks and only its counters are rebuilt from the used
// list. A fixed-block heap ignores keep: all of its blocks go back to the free list.
void privResetHeap(_jqMemHeap* h, bool keep) {
    if (h->type == jqMEM_HEAP_FIXED_BLOCK) {
        h->used = 0;
        h->freeHead = h->freeTail = 0;
        // Bytes left over after the last whole stride stay unused, although totalBytes and
        // bytesFree below still include them.
        u32 stride = h->blockSize + HDR, n = (h->end - h->start) / stride, prev = 0;
        for (u32 i = 0; i < n; i++) {
            u32 blk = h->start + i * stride;
            Hdr* b = H(blk);
            b->prev = prev;
            b->next = i + 1 < n ? blk + stride : 0;
            b->size = h->blockSize;
            b->slack = b->reqHeap = b->pad = 0;
            b->flags = jqMEM_FLAG_FREE;
            writeTag(blk);
            prev = blk;
        }
        if (n) {
            h->freeHead = h->start;
            h->freeTail = prev;
        }
    } else if (!keep) {
        h->used = 0;
        h->freeHead = h->freeTail = 0;
        // A heap too small for a header and its boundary tag has no block at all.
        if (h->end - h->start >= 2 * HDR) {
            Hdr* b = H(h->start);
            b->prev = b->next = 0;
            b->size = h->end - h->start - HDR;
            b->slack = b->reqHeap = b->pad = 0;
            b->flags = 4 | jqMEM_FLAG_FREE;
            writeTag(h->start);
            h->freeHead = h->freeTail = h->start;
        }
    }
    h->empty = 1;
    h->bytesInUse = 0;
    h->blocksInUse = 0;
    h->totalBytes = h->bytesFree = h->end - h->start;
    // After a full reset this list is empty and the loop does nothing. After a wipe it holds the
    // blocks of child heaps, which must stay counted and keep the heap marked as not empty.
    for (u32 blk = h->used; blk; blk = H(blk)->next) {
        Hdr* b = H(blk);
        u32 c = countOf(b);
        h->bytesInUse += c;
        h->blocksInUse++;
        h->bytesFree -= c;
        h->empty = 0;
    }
}

// Takes the head of the free list in constant time, whatever the block's address. A size above the
// block size fails, since blocks are never joined here.
inline void* privMallocFixed(_jqMemHeap* h, u32 size, u8 index) {
    if (size > h->blockSize || !h->freeHead) return nullptr;
    u32 blk = h->freeHead;
    Hdr* b = H(blk);
    h->freeHead = b->next;
    if (h->freeHead)
        H(h->freeHead)->prev = 0;
    else
        h->freeTail = 0;
    b->flags &= u8(~jqMEM_FLAG_FREE);
    b->reqHeap = index;
    pushUsed(h, blk);
    return PTR(blk + HDR);
}

// Distance of an arena offset from the 16-byte grid of host addresses. Block headers leave the grid
// only after an odd-sized request without alignment.
inline u32 offGrid(u32 off) {
    // Measured on the host address, not on the offset, because the arena base itself need not be a
    // multiple of 16.
    return u32(reinterpret_cast<std::uintptr_t>(PTR(off)) & 15);
}

// A 16-byte aligned request taken as a whole block whose header is off the grid starts its
// payload up to 15 bytes late: the block fits only if the rest still holds the request. (Larger
// alignments carry room for that in their rounding; a block large enough to split is cut on the
// grid.)
inline bool fitsWhole(u32 blk, u32 blockSize, u32 size, u32 power) {
    // Example: a 100-byte block whose payload starts 8 past the grid loses 8 bytes to padding. The
    // remaining 92 cannot hold a 96-byte request, so the block is refused.
    if (power != 4 || blockSize > u64(size) + 32) return true;
    return blockSize - ((16 - offGrid(blk + HDR)) & 15) >= size;
}

// Expects a size already rounded by the caller, including room for alignments above 16. Splits a
// large free block from its top end, so the free part keeps its header and its place in the list,
// or takes a close fit whole.
inline void* privMallocMem(u32 size, _jqMemHeap* h, u32 power, u8 index) {
    if (size == 0) size = 16;
    // An unaligned block must still hold the boundary tag it carries once freed.
    if (size < 4) size = 4;
    if (!h->freeTail || h->type == jqMEM_HEAP_FIXED_BLOCK) return nullptr;
    u32 found = 0;
    // The free list of a dynamic heap is sorted by address and walked from its tail, so the
    // highest block comes first. Best fit keeps the smallest block that holds the request, the
    // higher one on a tie, and stops at an exact fit.
    if (h->type == jqMEM_HEAP_BEST_FIT) {
        u32 best = 0;
        for (u32 cur = h->freeTail; cur; cur = H(cur)->prev) {
            u32 s = H(cur)->size;
            if (s >= size && (!found || s < best) && fitsWhole(cur, s, size, power)) {
                found = cur;
                best = s;
                if (s == size) break;
            }
        }
    } else {
        for (u32 cur = h->freeTail; cur; cur = H(cur)->prev) {
            u32 s = H(cur)->size;
            if (s >= size && fitsWhole(cur, s, size, power)) {
                found = cur;
                break;
            }
        }
    }
    if (!found) return nullptr;

    Hdr* f = H(found);
    // An aligned block cut from the top takes the bytes that put its header back on the grid.
    const u32 extra = power ? offGrid(found + HDR + f->size) : 0;
    u32 blk;
    // Splits only when more than 32 bytes would be left beyond the request and extra. With size
    // 112 and extra 0, a free block of 144 is taken whole and one of 160 is split.
    if (f->size > u64(size) + extra + 32) {
        const u32 take = size + extra;
        f->size -= take + HDR;
        writeTag(found);
        blk = found + HDR + f->size;
        Hdr* b = H(blk);
        // These header bytes were payload of the free block until now, so size and flags are
        // assigned outright. The part below stays free, hence the flag.
        b->size = take;
        b->flags = jqMEM_FLAG_PREV_FREE;
    } else {
        unlinkFree(h, found);
        blk = found;
        // Drops the free mark and the old alignment but keeps what is known about the block below.
        f->flags &= jqMEM_FLAG_PREV_FREE;
    }
    Hdr* b = H(blk);
    u32 after = blk + HDR + b->size;
    // The block above must stop believing that its lower neighbour is free, or freeing it would
    // read the caller's data as a boundary tag.
    if (after != h->end) H(after)->flags &= u8(~jqMEM_FLAG_PREV_FREE);

    // Fits a byte: a split leaves at most 15 bytes of slack, and a block taken whole at most 15 +
    // 32 = 47.
    b->slack = u8(b->size - size);
    b->reqHeap = index;
    b->flags |= u8(power);
    pushUsed(h, blk);
    std::uintptr_t first = reinterpret_cast<std::uintptr_t>(PTR(blk + HDR));
    std::uintptr_t align = std::uintptr_t(1) << power;
    std::uintptr_t user = (first + align - 1) & ~(align - 1);
    b->pad = u8(user - first);
    // The pad is stored just before the user pointer so that a free can step back to the header.
    // With pad 0 this is the last byte of the header; the largest alignment, 256, gives at most
    // 255, which still fits.
    reinterpret_cast<u8*>(user)[-1] = b->pad;
    return reinterpret_cast<void*>(user);
}

// Puts the block at the head of the free list, so the next request to this heap gets it back
// first.
inline void privFreeFixed(_jqMemHeap* h, u32 blk) {
    unlinkUsed(h, blk);
    Hdr* b = H(blk);
    b->reqHeap = 0;
    b->flags |= jqMEM_FLAG_FREE;
    b->next = h->freeHead;
    b->prev = 0;
    if (h->freeHead)
        H(h->freeHead)->prev = blk;
    else
        h->freeTail = blk;
    h->freeHead = blk;
}

// Merges the block with free neighbours at once, so two free blocks never stay side by side. The
// boundary tag finds the lower neighbour and the block's size finds the upper one, so neither
// merge has to search the list.
inline void privFreeDynamic(_jqMemHeap* h, u32 blk) {
    unlinkUsed(h, blk);
    Hdr* b = H(blk);
    // The pad stays, so that a second free of the same pointer still finds this header.
    b->slack = b->reqHeap = 0;
    b->flags = u8((b->flags & jqMEM_FLAG_PREV_FREE) | 4 | jqMEM_FLAG_FREE);
    u32 above = blk + HDR + b->size;
    // The last block has nothing above it; without the test against end, bytes outside the heap
    // would be read as a header.
    bool aboveFree = above != h->end && (H(above)->flags & jqMEM_FLAG_FREE);
    u32 result = blk;
    if (b->flags & jqMEM_FLAG_PREV_FREE) {
        // The lower block absorbs this one (and the one above): it keeps its place in the list.
        result = readTagBelow(blk);
        Hdr* low = H(result);
        low->size += HDR + b->size;
        if (aboveFree) {
            low->size += HDR + H(above)->size;
            unlinkFree(h, above);
        }
    } else if (aboveFree) {
        // This block absorbs the one above and takes its place in the list.
        Hdr* a = H(above);
        b->prev = a->prev;
        b->next = a->next;
        if (b->prev)
            H(b->prev)->next = blk;
        else
            h->freeHead = blk;
        if (b->next)
            H(b->next)->prev = blk;
        else
            h->freeTail = blk;
        b->size += HDR + a->size;
    } else {
        // No free neighbour, so the block needs its own place in address order. The walk takes one
        // step for each free block above it.
        u32 lower = h->freeTail;
        while (lower && lower > blk)
            lower = H(lower)->prev;
        b->prev = lower;
        b->next = lower ? H(lower)->next : h->freeHead;
        if (lower)
            H(lower)->next = blk;
        else
            h->freeHead = blk;
        if (b->next)
            H(b->next)->prev = blk;
        else
            h->freeTail = blk;
    }
    // Both the tag and the flag above must describe the merged block, because a later free of the
    // block above starts from them.
    writeTag(result);
    u32 after = result + HDR + H(result)->size;
    if (after != h->end) H(after)->flags |= jqMEM_FLAG_PREV_FREE;
}

inline bool contains(const _jqMemHeap* h, u32 off) {
    return off >= h->start && off < h->end;
}

// Heaps nest, so the deepest heap holding an address lies below any heap that holds it: the walk
// starts at the heap the last free found when that one holds the address too.
__attribute__((noinline)) _jqMemHeap* privGetHeapFromBlockSlow(u32 blk) {
    _jqMemHeap* h = g_lastFreeHeap;
    if (!h || !contains(h, blk)) {
        h = g_systemHeap;
        if (!h || !contains(h, blk)) return nullptr;
    }
    // Most blocks lie outside every child heap: the span of the children settles that at once.
    for (;;) {
        const HeapSlot& s = g_slots[h->index];
        if (blk < s.childLo || blk >= s.childHi) break;
        // The span may also cover the parent's own blocks lying between two children, so being
        // inside it is not enough and each child is tested.
        u32 c = h->child;
        while (c && !contains(HP(c), blk))
            c = HP(c)->sibling;
        if (!c) break;
        h = HP(c);
    }
    // Only a valid heap enters the cache, which lets the inline path use it without checking
    // again.
    if (h != g_lastFreeHeap) {
        if (!privHeapValid(h)) return nullptr;
        g_lastFreeHeap = h;
    }
    return h;
}

// The common case inline: the block is in the heap the last free found, outside its children.
inline _jqMemHeap* privGetHeapFromBlock(u32 blk) {
    _jqMemHeap* h = g_lastFreeHeap;
    if (h && contains(h, blk)) {
        const HeapSlot& s = g_slots[h->index];
        if (blk < s.childLo || blk >= s.childHi) return h;
    }
    return privGetHeapFromBlockSlow(blk);
}

// A used block that links back from its list neighbours.
inline bool linkInHeap(const _jqMemHeap* h, u32 off) {
    return off >= h->start && off <= h->end - HDR;
}

enum class BlockCheck { Ok, Foreign, Free, HoldsHeap };

bool isChildRecord(const _jqMemHeap* h, const u8* user);

// Finds the header and heap of a user pointer; refuses pointers that are not used blocks.
inline BlockCheck privFindBlock(const void* p, u32* blkOut, _jqMemHeap** heapOut) {
    if (!inArena(p, 0)) return BlockCheck::Foreign;
    const u8* up = static_cast<const u8*>(p);
    u8 pad = up[-1];
    // Rejects a pad that would step back past the first possible header, before the subtraction
    // below could wrap.
    if (OFF(up) < HDR + pad + HDR) return BlockCheck::Foreign;
    u32 blk = OFF(up) - HDR - pad;
    _jqMemHeap* h = privGetHeapFromBlock(blk);
    if (!h || !linkInHeap(h, blk)) return BlockCheck::Foreign;
    const Hdr* b = H(blk);
    if (b->pad != pad || (b->flags & 0xC0)) return BlockCheck::Foreign;
    if (h->type == jqMEM_HEAP_FIXED_BLOCK) {
        if (pad || b->size != h->blockSize) return BlockCheck::Foreign;
    } else {
        u32 power = b->flags & jqMEM_FLAG_ALIGN_MASK;
        if ((power != 0 && (power < 4 || power > 8)) || b->size > h->end - blk - HDR)
            return BlockCheck::Foreign;
        // An allocated block must have a pad smaller than its alignment and a pointer that is a
        // multiple of it. Free blocks skip this, because their alignment was overwritten when they
        // were freed.
        if (!(b->flags & jqMEM_FLAG_FREE) &&
            ((pad && pad >= (1u << power)) ||
             (reinterpret_cast<std::uintptr_t>(p) & ((std::uintptr_t(1) << power) - 1))))
            return BlockCheck::Foreign;
    }
    // Must come before the link tests: a free block's links belong to the free list, and a
    // repeated free would otherwise be reported as foreign.
    if (b->flags & jqMEM_FLAG_FREE) return BlockCheck::Free;
    // The used neighbours must point back at this block, or the heap's list must start with it. A
    // stray pointer into payload that happens to look like a header is caught here.
    if (b->prev ? !linkInHeap(h, b->prev) || H(b->prev)->next != blk : h->used != blk)
        return BlockCheck::Foreign;
    if (b->next && (!linkInHeap(h, b->next) || H(b->next)->prev != blk)) return BlockCheck::Foreign;
    // A block that holds a child heap is not handed out for freeing. The magic is a quick first
    // test, and the walk over the children confirms it, since a caller's data could contain the
    // same value.
    if (h->child && b->size >= REC && !(reinterpret_cast<std::uintptr_t>(up) & 15) &&
        reinterpret_cast<const _jqMemHeap*>(up)->magic == jqMEM_HEAP_MAGIC && isChildRecord(h, up))
        return BlockCheck::HoldsHeap;
    *blkOut = blk;
    *heapOut = h;
    return BlockCheck::Ok;
}

__attribute__((noinline, cold)) void privReportBadBlock(BlockCheck c, const void* p,
                                                        const char* file, s32 line) {
    const char* what = c == BlockCheck::Free        ? "is already free"
                       : c == BlockCheck::HoldsHeap ? "holds a heap"
                                                    : "belongs to no heap";
    MEMPRINT("jqMemFree: block %p %s, file: %s L: %d\n", p, what, fileName(file), line);
}

inline bool privCheckedBlock(const void* p, u32* blk, _jqMemHeap** h, const char* file, s32 line) {
    BlockCheck c = privFindBlock(p, blk, h);
    if (c == BlockCheck::Ok) return true;
    privReportBadBlock(c, p, file, line);
    return false;
}

void privApplyParams(_jqMemHeap* h, const _jqMemHeapParams* p) {
    _jqMemHeapParams def;
    if (!p) {
        jqMemHeapGetDefaultParams(&def);
        p = &def;
    }
    h->strategy = p->strategy;
    // A fixed-block heap is already laid out with its block size, so changing it here would break
    // the stride used by the reset and by the checks.
    if (h->type != jqMEM_HEAP_FIXED_BLOCK) h->blockSize = p->blockSize;
    h->param = p->param;
    h->allocFill = p->allocFill;
    h->freeFill = p->freeFill;
    h->overflowAllowed = p->overflowAllowed;
    h->user[0] = p->user[0];
    h->user[1] = p->user[1];
}

// The memory must be 16-byte aligned and hold REC + usable bytes; privHeapValid refuses a record
// off that grid. Sets up the record, its slot, the heap list and the parent's child list, then
// lays out the blocks.
_jqMemHeap* privAllocHeap(void* mem, u32 usable, s32 type, const char* name, _jqMemHeap* parent,
                          u32 blockSize) {
    std::memset(mem, 0, REC);
    auto* h = new (mem) _jqMemHeap{};
    u32 rec = OFF(mem);
    h->start = rec + REC;
    h->end = h->start + usable;
    h->magic = jqMEM_HEAP_MAGIC;
    h->index = u8(g_nextIndex++);
    h->size = usable;
    h->type = type;
    h->blockSize = blockSize;
    // Keeps the name pointer without copying the text, so the string must outlive the heap.
    g_slots[h->index] = {h, name ? name : "", 0, 0};
    h->next = g_heapList;
    if (g_heapList) HP(g_heapList)->prev = rec;
    g_heapList = rec;
    if (parent) {
        h->parent = OFF(parent);
        h->sibling = parent->child;
        parent->child = rec;
        HeapSlot& ps = g_slots[parent->index];
        if (ps.childLo >= ps.childHi) {
            ps.childLo = h->start;
            ps.childHi = h->end;
        } else {
            if (h->start < ps.childLo) ps.childLo = h->start;
            if (h->end > ps.childHi) ps.childHi = h->end;
        }
    }
    privResetHeap(h, false);
    return h;
}

bool isChildRecord(const _jqMemHeap* h, const u8* user) {
    for (u32 c = h->child; c; c = HP(c)->sibling)
        if (PTR(c) == user) return true;
    return false;
}

// Blocks that hold child heaps are kept, so those heaps and pointers to them stay valid. The other
// blocks are freed one by one, which merges the space around the kept ones.
void privWipeHeap(_jqMemHeap* h) {
    if (h->type != jqMEM_HEAP_FIXED_BLOCK) {
        for (u32 blk = h->used, next; blk; blk = next) {
            // Read before the free, which clears the block's links.
            next = H(blk)->next;
            if (isChildRecord(h, userOf(blk))) continue;
            countOut(h, H(blk));
            privFreeDynamic(h, blk);
        }
    }
    privResetHeap(h, true);
}

// Every heap below h is visited (also past empty ones); the non-empty ones are wiped before
// their parents.
void privWipeChildren(_jqMemHeap* h) {
    for (u32 c = h->child; c; c = HP(c)->sibling) {
        _jqMemHeap* ch = HP(c);
        if (!privHeapValid(ch)) continue;
        privWipeChildren(ch);
        if (!ch->empty) privWipeHeap(ch);
    }
}

void privWipeHeapHierarchy(_jqMemHeap* h) {
    privWipeChildren(h);
    privWipeHeap(h);
}

s32 privInitSystemHeap(u32 size) {
    if (!OSGetArenaLo()) OSInit();
    u8* lo = static_cast<u8*>(OSGetArenaLo());
    u8* hi = static_cast<u8*>(OSGetArenaHi());
    if (!lo || hi <= lo || u64(hi - lo) > 0xFFFFFFFFu || size < REC + 2 * HDR + 1) return 0;
    // Offsets count from the start of the whole OS arena, below the OS heap's blocks, so no heap
    // record can have offset 0 and 0 can mean none.
    g_base = lo;
    g_limit = u32(hi - lo);

    void* allocLo = OSInitAlloc(lo, hi, 1);
    OSSetArenaLo(allocLo);
    OSHeapHandle osHeap = OSCreateHeap(allocLo, hi);
    if (osHeap < 0) return 0;
    OSSetCurrentHeap(osHeap);
    if (OSCheckHeap(osHeap) < 0) return 0;

    // Tests that the full requested size is available before the slightly smaller rounded block is
    // taken.
    void* probe = OSAllocFromHeap(osHeap, size);
    if (!probe) return 0;
    OSFreeToHeap(osHeap, probe);

    // With the 112-byte record, a size of 1000 leaves 887, rounded down to 880 usable bytes, and
    // 992 are taken from the OS heap.
    u32 usable = (size - (REC + 1)) & ~15u;
    u32 take = usable + REC;
    u8* block = static_cast<u8*>(OSAllocFromHeap(osHeap, take));
    if (!block) return 0;
    auto rec =
        reinterpret_cast<u8*>((reinterpret_cast<std::uintptr_t>(block) + 15) & ~std::uintptr_t(15));
    // The block taken has no spare room for alignment, so the call succeeds only when the OS heap
    // returned a 16-byte aligned block.
    if (rec + REC + usable > block + take) return 0;
    MEMPRINT("==> allocated SystemHeap size: %6.2f K\n", double(take) / 1024.0);

    g_systemHeap = privAllocHeap(rec, usable, jqMEM_HEAP_DYNAMIC, "system heap", nullptr, 0);
    privApplyParams(g_systemHeap, nullptr);
    // Until jqMemSystemSetHeap names another heap, requests that overflow are tried in the system
    // heap.
    g_overflowSlot = g_systemHeap;
    return 1;
}

} // namespace

void MEMPRINT(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    jq_report("%s", buffer);
}

u32 jqMemSystemGetAvailSize() {
    OSInit();
    auto lo = reinterpret_cast<std::uintptr_t>(OSGetArenaLo());
    auto hi = reinterpret_cast<std::uintptr_t>(OSGetArenaHi());
    // The comparison keeps the unsigned subtraction from wrapping when 320 bytes or fewer remain.
    return hi - lo > 320 ? u32(hi - lo - 320) : 0;
}

// Runs once. Later calls ignore their arguments and return the first result, even when that was a
// failure.
s32 jqMemSystemCreate(u32 size, const u32* params) {
    if (g_systemCreated) return g_systemResult;
    g_systemCreated = true;
    g_mainThread = std::this_thread::get_id();
    g_heapList = 0;
    g_systemParams[0] = params ? params[0] : 0;
    g_systemParams[1] = params ? params[1] : 0;
    g_systemResult = privInitSystemHeap(size);
    return g_systemResult;
}

_jqMemHeap* jqMemSystemGetHeap(s32 slot) {
    switch (slot) {
    case 0:
        return g_systemHeap;
    case 1:
        return g_overflowSlot;
    case 2:
        return g_defaultSlot;
    default:
        return nullptr;
    }
}

// Slot 0, the system heap, cannot be replaced. A heap put in slot 1 serves the requests that other
// heaps pass on.
s32 jqMemSystemSetHeap(s32 slot, _jqMemHeap* heap) {
    assertMainThread();
    if ((slot != 1 && slot != 2) || !privHeapValid(heap)) return 0;
    (slot == 1 ? g_overflowSlot : g_defaultSlot) = heap;
    return 1;
}

// Rounds the block size up to the alignment and adds one header per block: 20-byte blocks with
// code 5 become 32. The sums are 64-bit, and a total past 32 bits gives 0, which the heap creation
// treats as failure.
u32 jqMemHeapGetFixedBlockHeapSize(const _jqMemFixedBlockParams* fixed) {
    if (!fixed) return 0;
    u64 align = u64(1) << privAlignPower(fixed->alignCode);
    u64 bs = (u64(fixed->blockSize) + align - 1) & ~(align - 1);
    u64 total = u64(fixed->count) * (bs + HDR) + 127;
    return total > 0xFFFFFFFFu ? 0 : u32(total);
}

// Takes the new heap's memory as an ordinary block of the parent, so the parent must be a valid
// heap with room. Once linked as a child, that block can no longer be freed through _jqMemFree.
_jqMemHeap* _jqMemHeapCreate(const _jqMemHeapCreateParams* create, const _jqMemHeapParams* params,
                             const char* file, s32 line) {
    assertMainThread();
    if (!create) return nullptr;
    u64 size = create->size;
    u32 blockSize = 0;
    if (create->type == jqMEM_HEAP_FIXED_BLOCK) {
        if (!create->fixed) return nullptr;
        size = jqMemHeapGetFixedBlockHeapSize(create->fixed);
        u64 align = u64(1) << privAlignPower(create->fixed->alignCode);
        u64 bs = (u64(create->fixed->blockSize) + align - 1) & ~(align - 1);
        if (bs > 0xFFFFFFFFu - HDR) return nullptr;
        blockSize = u32(bs);
    }
    if (size == 0) return nullptr;
    size += u64(HDR) * create->extraHeaders;
    if (size < REC || size > 0xFFFFFFFFu || g_nextIndex > 255) return nullptr;
    // For a fixed-block heap the computed size ends in + 127. Less the 112-byte record this leaves
    // 15 spare bytes, so rounding down to 16 cannot cost a block.
    u32 usable = u32(size - REC) & ~15u;
    // Code 16 maps to the default 16-byte alignment, which the heap record needs.
    void* mem = _jqMemMalloc(create->parent, usable + REC, 16, create->name, file, line);
    if (!mem) return nullptr;
    _jqMemHeap* h =
        privAllocHeap(mem, usable, create->type, create->name, create->parent, blockSize);
    privApplyParams(h, params);
    return h;
}

void* _jqMemMalloc(_jqMemHeap* heap, u32 size, s32 code, const char* name, const char* file,
                   s32 line) {
    return _jqMemMallocVirtual(heap, size, code, name, file, line, 0);
}

namespace {

// A request its heap could not serve: the overflow heap's one attempt, or the failure messages.
__attribute__((noinline, cold)) void* privMallocOverflow(_jqMemHeap* heap, u32 size, u64 rounded,
                                                         u32 power, const char* file, s32 line,
                                                         _jqMemHeap** served) {
    _jqMemHeap* last = heap;
    void* p = nullptr;
    if (heap->overflowAllowed) {
        MEMPRINT(">> OVERFLOW_HEAP: size: %f K heap: %s, file: %s L: %d\n", double(size) / 1024.0,
                 heapName(heap), fileName(file), line);
        heap->overflowed = 1;
        // The overflow heap is searched directly, without its strategy, and a fixed-block heap in
        // this slot yields nothing.
        if (privHeapValid(g_overflowSlot) && rounded <= 0xFFFFFFF0u) {
            last = g_overflowSlot;
            p = privMallocMem(u32(rounded), g_overflowSlot, power, 0);
            *served = g_overflowSlot;
        }
    }
    if (!p) {
        MEMPRINT(">> Out of RAM \n");
        MEMPRINT("      FAILURE:  cannot allocate: %f K  from heap: %s\n", double(size) / 1024.0,
                 heapName(last));
    }
    return p;
}

} // namespace

// Rounds the request, picks the method that serves it and charges the block to the heap that
// really gave it, which may differ from the one named.
void* _jqMemMallocVirtual(_jqMemHeap* heap, u32 size, s32 code, const char* name, const char* file,
                          s32 line, u8 requestedIndex) {
    (void)name;
    assertMainThread();
    u32 power = privAlignPower(code);
    // Heaps live for the whole run: one that was valid once stays valid.
    if (!heap || heap != g_lastMallocHeap) {
        if (!privHeapValid(heap)) {
            MEMPRINT("Out of RAM\n");
            return nullptr;
        }
        g_lastMallocHeap = heap;
    }
    // 64-bit, so the rounding cannot wrap. With 16-byte alignment 100 becomes 112; with 64-byte
    // alignment it becomes (100 + 64 + 15) & ~15 = 176, room for the largest pad.
    u64 rounded = size;
    if (power == 4)
        rounded = (rounded + 15) & ~u64(15);
    else if (power >= 5)
        rounded = (rounded + (u64(1) << power) + 15) & ~u64(15);

    void* p = nullptr;
    _jqMemHeap* served = heap;
    // A size the rounding pushes past 32 bits can never be served.
    if (rounded <= 0xFFFFFFF0u) {
        u32 s = u32(rounded);
        if (heap->strategy)
            p = heap->strategy(s, &served, code, requestedIndex);
        else if (heap->type == jqMEM_HEAP_FIXED_BLOCK)
            p = privMallocFixed(heap, s, requestedIndex);
        else
            p = privMallocMem(s, heap, power, requestedIndex);
    }
    if (!p) {
        p = privMallocOverflow(heap, size, rounded, power, file, line, &served);
        if (!p) return nullptr;
    }
    const u8* up = static_cast<const u8*>(p);
    // The byte before the pointer is the pad, so this finds the header whichever path served the
    // request.
    countIn(served, H(OFF(up) - HDR - up[-1]));
    return p;
}

void* _jqMemCalloc(_jqMemHeap* heap, u32 count, u32 size, s32 code, const char* name,
                   const char* file, s32 line) {
    // The product is formed in 64 bits, so a large count times size is reported as a failure
    // instead of wrapping to a small block.
    u64 n = u64(count) * size;
    u32 power = privAlignPower(code);
    if (power == 4)
        n = (n + 15) & ~u64(15);
    else
        n = (n + (u64(1) << power) + 15) & ~u64(15);
    if (n > 0xFFFFFFFFu) {
        MEMPRINT(">> Out of RAM \n");
        MEMPRINT("      FAILURE:  cannot allocate: %f K  from heap: %s\n", double(n) / 1024.0,
                 privHeapValid(heap) ? heapName(heap) : "");
        return nullptr;
    }
    void* p = _jqMemMalloc(heap, u32(n), code, name, file, line);
    if (p) std::memset(p, 0, std::size_t(n));
    return p;
}

// Always moves the data to a new block, which may come from a different heap than the old one. If
// that allocation fails the old block stays valid and null is returned.
void* _jqMemRealloc(void* block, _jqMemHeap* heap, u32 size, s32 code, const char* name,
                    const char* file, s32 line) {
    if (!block) return _jqMemMalloc(heap, size, code, name, file, line);
    if (size == 0) {
        _jqMemFree(block, file, line);
        return nullptr;
    }
    u32 blk;
    _jqMemHeap* owner;
    if (!privCheckedBlock(block, &blk, &owner, file, line)) return nullptr;
    void* fresh = _jqMemMalloc(heap, size, code, name, file, line);
    if (!fresh) return nullptr;
    const Hdr* b = H(blk);
    u32 oldSize = b->size - b->slack;
    u32 power = b->flags & jqMEM_FLAG_ALIGN_MASK;
    // Takes back the alignment room added when the block was allocated. A 100-byte request at 32
    // bytes was rounded to 144, so 144 - 32 = 112 bytes may be copied without running past the
    // block.
    if (power >= 5) oldSize = oldSize > (1u << power) ? oldSize - (1u << power) : 0;
    std::memcpy(fresh, block, size < oldSize ? size : oldSize);
    _jqMemFree(block, file, line);
    return fresh;
}

void _jqMemFree(void* block, const char* file, s32 line) {
    if (!block) return;
    assertMainThread();
    u32 blk;
    _jqMemHeap* h;
    if (!privCheckedBlock(block, &blk, &h, file, line)) return;
    // Counted out before the free, because privFreeDynamic clears the slack and may grow the
    // block, and countOf needs the values from the allocation.
    countOut(h, H(blk));
    if (h->type == jqMEM_HEAP_FIXED_BLOCK)
        privFreeFixed(h, blk);
    else
        privFreeDynamic(h, blk);
}

s32 jqMemHeapGetInfo(_jqMemHeap* heap, _jqMemHeapInfo* info) {
    if (!info || !privHeapValid(heap)) return 0;
    info->name = heapName(heap);
    info->start = PTR(heap->start);
    info->end = PTR(heap->end);
    info->size = heap->size;
    info->type = heap->type;
    info->overflowed = heap->overflowed;
    info->index = heap->index;
    info->bytesInUse = heap->bytesInUse;
    info->peakBytesInUse = heap->peakBytesInUse;
    info->totalBytes = heap->totalBytes;
    info->blocksInUse = heap->blocksInUse;
    info->peakBlocksInUse = heap->peakBlocksInUse;
    info->bytesFree = heap->bytesFree;
    return 1;
}

// Sizes exclude the block header, and either output may be null. A request for the reported size
// can still fail, since alignment rounding may raise it above that.
s32 jqMemHeapGetMaxFreeBlock(_jqMemHeap* heap, u32* largest, u32* count) {
    if (!privHeapValid(heap)) return 0;
    u32 big = 0, n = 0;
    for (u32 blk = heap->freeHead; blk; blk = H(blk)->next, n++)
        if (H(blk)->size > big) big = H(blk)->size;
    if (largest) *largest = big;
    if (count) *count = n;
    return 1;
}

// Overflow is allowed by default, so a heap created without parameters passes requests it cannot
// serve to the overflow heap.
s32 jqMemHeapGetDefaultParams(_jqMemHeapParams* params) {
    if (!params) return 0;
    *params = _jqMemHeapParams{nullptr, 0, 0, 0xAB, 0xDC, 1, {0, 0}};
    return 1;
}

s32 jqMemHeapGetParams(_jqMemHeap* heap, _jqMemHeapParams* params) {
    if (!params || !privHeapValid(heap)) return 0;
    *params = _jqMemHeapParams{heap->strategy,
                               heap->blockSize,
                               heap->param,
                               heap->allocFill,
                               heap->freeFill,
                               heap->overflowAllowed,
                               {heap->user[0], heap->user[1]}};
    return 1;
}

// Replaces the whole set, and null restores the defaults. To change one value, read the set with
// jqMemHeapGetParams, edit it and pass it back.
s32 jqMemHeapSetParams(_jqMemHeap* heap, const _jqMemHeapParams* params) {
    if (!privHeapValid(heap)) return 0;
    privApplyParams(heap, params);
    return 1;
}

// Lets a strategy allocate from a heap of its choice without entering that heap's strategy again.
// The size is used as given and no counter changes: _jqMemMallocVirtual has already rounded it and
// counts the block afterwards.
void* jqMemHeapStrategyCallback(u32 size, _jqMemHeap* heap, s32 code, u8 requestedIndex) {
    if (!privHeapValid(heap)) return nullptr;
    if (heap->type == jqMEM_HEAP_FIXED_BLOCK) return privMallocFixed(heap, size, requestedIndex);
    return privMallocMem(size, heap, privAlignPower(code), requestedIndex);
}

// Null wipes every heap below the system heap but leaves the system heap's own blocks alone. Child
// heaps are emptied, not removed. The result is 1 even when the given heap is not valid.
s32 jqMemHeapWipe(_jqMemHeap* heap) {
    assertMainThread();
    if (!heap) {
        if (g_systemHeap)
            for (u32 c = g_systemHeap->child; c; c = HP(c)->sibling)
                if (privHeapValid(HP(c))) privWipeHeapHierarchy(HP(c));
    } else if (privHeapValid(heap)) {
        privWipeHeapHierarchy(heap);
    }
    return 1;
}

void jqMemSystemResetForTest() {
    for (HeapSlot& s : g_slots) {
        // The records lie in arena memory, so their magics are cleared through the slots before
        // the slots are emptied and the arena is reset.
        if (s.heap) s.heap->magic = 0;
        s = {};
    }
    g_base = nullptr;
    g_limit = 0;
    g_heapList = 0;
    g_systemHeap = g_overflowSlot = g_defaultSlot = nullptr;
    g_systemParams[0] = g_systemParams[1] = 0;
    g_nextIndex = 1;
    g_systemCreated = false;
    g_systemResult = 0;
    g_lastFreeHeap = nullptr;
    g_lastMallocHeap = nullptr;
    // Back to the unset id, so the next jqMemSystemCreate may run on another thread.
    g_mainThread = std::thread::id();
    OSArenaResetForTest();
}
