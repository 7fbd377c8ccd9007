/*
 * Hands out one aligned host block as the arena and runs a first-fit allocator over ranges that
 * callers give it. Each heap keeps its cells in two ordered maps, free and used, held apart from
 * the memory they describe. Allocating moves a cell from free to used and splits off the rest;
 * freeing moves it back and merges it with free neighbours. OSInitAlloc must come before
 * OSCreateHeap, since the heap limit starts at 0. The state is global and nothing here locks it.
 */
#include "platform/os/OSArena.h"
#include "platform/os/OSThread.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// The console had 24 MB with the game's heaps taking about 19.6 MB of it. The host's records are
// wider (64-bit pointers), so the arena is larger; what the fixed layout does not take goes to the
// game's overflow heap.
constexpr std::size_t kArenaSize = std::size_t(64) << 20;
constexpr std::size_t kArenaAlign = 4096;
constexpr std::uintptr_t kCell = 32; // cell alignment and the cell header the allocator reserves

// Free and used cells together cover start to end without gaps. Cell sizes include the kCell bytes
// in front of the caller's block.
struct OSHeap {
    std::uintptr_t start = 0, end = 0;
    std::map<std::uintptr_t, std::uintptr_t> freeCells; // start -> size
    std::map<std::uintptr_t, std::uintptr_t> usedCells; // start -> size
};

std::uint8_t* g_block = nullptr;
void* g_lo = nullptr;
void* g_hi = nullptr;
std::vector<OSHeap> g_heaps;
std::size_t g_maxHeaps = 0;
OSHeapHandle g_current = -1;

// The mask works only when a is a power of two; with a = 32, 33 becomes 64.
std::uintptr_t roundUp(std::uintptr_t v, std::uintptr_t a) {
    return (v + a - 1) & ~(a - 1);
}
std::uintptr_t roundDown(std::uintptr_t v, std::uintptr_t a) {
    return v & ~(a - 1);
}

OSHeap* heapOf(OSHeapHandle h) {
    if (h < 0 || std::size_t(h) >= g_heaps.size()) return nullptr;
    return &g_heaps[std::size_t(h)];
}

} // namespace

void OSInit() {
    OSRecordMainThread();
    // Later calls keep the block and whatever arena bounds have been set since.
    if (g_block) return;
    g_block = static_cast<std::uint8_t*>(std::aligned_alloc(kArenaAlign, kArenaSize));
    if (!g_block) std::abort();
    g_lo = g_block;
    g_hi = g_block + kArenaSize;
}

void* OSGetArenaLo() {
    return g_lo;
}
void* OSGetArenaHi() {
    return g_hi;
}
void OSSetArenaLo(void* lo) {
    g_lo = lo;
}
void OSSetArenaHi(void* hi) {
    g_hi = hi;
}

void* OSInitAlloc(void* arenaStart, void* arenaEnd, s32 maxHeaps) {
    (void)arenaEnd;
    // Drops every earlier heap, so old handles stop being valid and numbering restarts at 0.
    g_heaps.clear();
    g_maxHeaps = maxHeaps > 0 ? std::size_t(maxHeaps) : 0;
    g_current = -1;
    return reinterpret_cast<void*>(roundUp(reinterpret_cast<std::uintptr_t>(arenaStart), kCell));
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
    if (g_heaps.size() >= g_maxHeaps) return -1;
    std::uintptr_t s = roundUp(reinterpret_cast<std::uintptr_t>(start), kCell);
    std::uintptr_t e = roundDown(reinterpret_cast<std::uintptr_t>(end), kCell);
    // A range of just one kCell would be all header, so it is refused.
    if (e <= s + kCell) return -1;
    OSHeap h;
    h.start = s;
    h.end = e;
    h.freeCells[s] = e - s;
    g_heaps.push_back(std::move(h));
    return OSHeapHandle(g_heaps.size() - 1);
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap) {
    OSHeapHandle old = g_current;
    // Stored without a check; allocating and freeing take their heap as an argument and do not
    // consult it.
    g_current = heap;
    return old;
}

s32 OSCheckHeap(OSHeapHandle heap) {
    OSHeap* h = heapOf(heap);
    if (!h) return -1;
    // Cells must tile the heap exactly, with no two free cells adjacent.
    std::map<std::uintptr_t, std::pair<std::uintptr_t, bool>> all;
    for (auto& [s, n] : h->freeCells)
        all[s] = {n, true};
    for (auto& [s, n] : h->usedCells)
        all[s] = {n, false};
    std::uintptr_t at = h->start, freeBytes = 0;
    bool prevFree = false;
    for (auto& [s, cell] : all) {
        // A cell that does not start where the last one ended means a gap or an overlap.
        if (s != at || cell.first == 0) return -1;
        if (cell.second && prevFree) return -1;
        prevFree = cell.second;
        if (cell.second) freeBytes += cell.first;
        at = s + cell.first;
    }
    // The total must fit the s32 result, where -1 already means failure.
    if (at != h->end || freeBytes > 0x7FFFFFFF) return -1;
    return s32(freeBytes);
}

void* OSAllocFromHeap(OSHeapHandle heap, u32 size) {
    OSHeap* h = heapOf(heap);
    if (!h) return nullptr;
    // Room for the header, then rounded up: 100 bytes need 132, which becomes a cell of 160.
    std::uintptr_t need = roundUp(std::uintptr_t(size) + kCell, kCell);
    // The map is ordered by address, so the lowest cell that is large enough wins.
    for (auto it = h->freeCells.begin(); it != h->freeCells.end(); ++it) {
        if (it->second < need) continue;
        std::uintptr_t s = it->first, n = it->second;
        h->freeCells.erase(it);
        if (n > need) h->freeCells[s + need] = n - need;
        h->usedCells[s] = need;
        return reinterpret_cast<void*>(s + kCell);
    }
    return nullptr;
}

void OSFreeToHeap(OSHeapHandle heap, void* ptr) {
    OSHeap* h = heapOf(heap);
    if (!h || !ptr) return;
    auto it = h->usedCells.find(reinterpret_cast<std::uintptr_t>(ptr) - kCell);
    // A pointer that is not the start of a used block, such as one already freed, is ignored.
    if (it == h->usedCells.end()) return;
    std::uintptr_t s = it->first, n = it->second;
    h->usedCells.erase(it);
    // The cell above is merged first, so n is final before the cell below may absorb it.
    auto next = h->freeCells.find(s + n);
    if (next != h->freeCells.end()) {
        n += next->second;
        h->freeCells.erase(next);
    }
    // s is not in the free map, so this finds the first free cell above it, and the one before
    // that is the nearest below.
    auto below = h->freeCells.lower_bound(s);
    if (below != h->freeCells.begin()) {
        --below;
        if (below->first + below->second == s) {
            below->second += n;
            return;
        }
    }
    h->freeCells[s] = n;
}

void OSArenaResetForTest() {
    if (!g_block) return;
    g_lo = g_block;
    g_hi = g_block + kArenaSize;
    g_heaps.clear();
    g_maxHeaps = 0;
    g_current = -1;
}
