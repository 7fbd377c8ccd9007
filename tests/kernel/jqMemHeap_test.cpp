/*
 * Checks the set of heaps that jqMemHeapInit carves out of the system heap: their order, sizes and
 * strategies, how requests fall from one size class to the next, and what a wipe of the wave heap
 * leaves behind. kLayout is the expected table, in index order, and drives the layout, placement
 * and wipe tests. The fixture rebuilds all heaps for each test. The system heap has to exist
 * before jqMemHeapInit runs, and its largest free block is read between the two calls because the
 * overflow heap's size is derived from it.
 */
#include "kernel/jqMemHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uintptr_t addr(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

_jqMemHeapInfo info(_jqMemHeap* h) {
    _jqMemHeapInfo i{};
    EXPECT_EQ(jqMemHeapGetInfo(h, &i), 1);
    return i;
}

u32 freeBlocks(_jqMemHeap* h, u32* largest = nullptr) {
    u32 big = 0, n = 0;
    EXPECT_EQ(jqMemHeapGetMaxFreeBlock(h, &big, &n), 1);
    if (largest) *largest = big;
    return n;
}

// True also for addresses inside a child heap, since a child's memory is a block within its
// parent's range.
bool inside(_jqMemHeap* h, const void* p) {
    _jqMemHeapInfo i = info(h);
    return addr(p) >= addr(i.start) && addr(p) < addr(i.end);
}

// Resets the allocator before and after each test, because its heaps are global state that would
// otherwise carry over. The messages of both creation steps are captured, and the overflow heap
// test searches them for the reported size.
class JqMemHeap : public ::testing::Test {
  protected:
    void SetUp() override {
        jqMemSystemResetForTest();
        testing::internal::CaptureStderr();
        ASSERT_EQ(jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr), 1);
        sys = jqMemSystemGetHeap(0);
        // Must be read before jqMemHeapInit carves this block up; later the value can no longer be
        // obtained.
        jqMemHeapGetMaxFreeBlock(sys, &sysLargestAtStart, nullptr);
        ASSERT_EQ(jqMemHeapInit(), 1);
        messages = testing::internal::GetCapturedStderr();
    }
    void TearDown() override { jqMemSystemResetForTest(); }

    _jqMemHeap* sys = nullptr;
    u32 sysLargestAtStart = 0;
    std::string messages;
};

// One expected heap. The heap pointers are held by address because kLayout is initialised before
// any test has created the heaps; reading *heap at run time gives the current one.
struct Row {
    _jqMemHeap** heap;
    const char* name;
    _jqMemHeap** parent; // nullptr: the system heap
    s32 type;
    u32 size;  // dynamic heaps: bytes asked for
    u32 count; // fixed-block heaps
    u32 blockSize;
    jqMemStrategyFn strategy;
};

// The row order matters: the index check counts up along it, and the wipe test relies on the QXOBJ
// row being the first one under the wave heap. Block sizes written as (n + 15) / 16 * 16 are
// rounded up to the 16-byte grid.
const Row kLayout[] = {
    {&permanent_heap, "Permanent heap", nullptr, jqMEM_HEAP_DYNAMIC, 0x580000, 0, 0, nullptr},
    {&section_heap, "Section heap", nullptr, jqMEM_HEAP_DYNAMIC, 0xB00000, 0, 0, nullptr},
    {&VORQTAZK_HEAP, "VORQTAZK heap", nullptr, jqMEM_HEAP_DYNAMIC, 665600, 0, 0, nullptr},
    {&wave_heap, "Wave heap", nullptr, jqMEM_HEAP_DYNAMIC, 0x280000, 0, 0, nullptr},
    {&movie_heap, "MPEG heap", nullptr, jqMEM_HEAP_VIRTUAL, 143, 0, 0, movie_strategy},
    {&qxobj_heap, "QXOBJ fixed block heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 100,
     (QXOBJ_BLOCK_SIZE + 15) / 16 * 16, nullptr},
    {&qxsobj_heap, "QXSOBJ fixed block heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 120,
     (QXSOBJ_BLOCK_SIZE + 15) / 16 * 16, nullptr},
    {&qxmaterial_heap, "QXMATERIAL fixed block heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 100,
     (QXMATERIAL_BLOCK_SIZE + 15) / 16 * 16, nullptr},
    {&qxproc_heap, "QXPROC fixed block heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 160,
     (QXPROC_BLOCK_SIZE + 15) / 16 * 16, nullptr},
    {&fixed_block_16_heap, "fixed block 16 heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 256, 64,
     fixed16_strategy},
    {&fixed_block_32_heap, "fixed block 32 heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 128, 128,
     fixed32_strategy},
    {&fixed_block_64_heap, "fixed block 64 heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 64, 256,
     fixed64_strategy},
    {&fixed_block_128_heap, "fixed block 128 heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 64, 512,
     fixed128_strategy},
    {&fixed_block_1024_heap, "fixed block 1024 heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 96,
     4096, fixed1024_strategy},
    {&tinystack_heap, "TINYSTACK fixed block heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 144, 512,
     nullptr},
    {&bigstack_heap, "BIGSTACK fixed block heap", &wave_heap, jqMEM_HEAP_FIXED_BLOCK, 0, 16, 16384,
     nullptr},
    {&overflow_heap, "OVERFLOW Heap", nullptr, jqMEM_HEAP_OVERFLOW, 0, 0, 0, nullptr},
};

TEST_F(JqMemHeap, LayoutMatchesTheTable) {
    // Index 1 belongs to the system heap, so the first heap of the table gets 2.
    u8 index = 2;
    for (const Row& r : kLayout) {
        SCOPED_TRACE(r.name);
        _jqMemHeap* h = *r.heap;
        ASSERT_NE(h, nullptr);
        _jqMemHeapInfo i = info(h);
        EXPECT_STREQ(i.name, r.name);
        EXPECT_EQ(i.type, r.type);
        EXPECT_EQ(i.index, index++);
        EXPECT_TRUE(inside(r.parent ? *r.parent : sys, h));
        _jqMemHeapParams p;
        ASSERT_EQ(jqMemHeapGetParams(h, &p), 1);
        EXPECT_EQ(p.strategy, r.strategy);
        EXPECT_EQ(p.allocFill, 0xAB);
        EXPECT_EQ(p.freeFill, 0);
        EXPECT_EQ(p.overflowAllowed, 1);
        if (r.type == jqMEM_HEAP_FIXED_BLOCK) {
            u32 largest;
            EXPECT_EQ(freeBlocks(h, &largest), r.count);
            EXPECT_EQ(largest, r.blockSize);
            // Each block carries a 16-byte header: 256 blocks of 64 bytes make 256 * 80 = 20480
            // bytes.
            EXPECT_EQ(i.size, r.count * (r.blockSize + 16));
        } else if (r.type != jqMEM_HEAP_OVERFLOW) {
            // The 112-byte heap record comes out of the size asked for, and the rest is rounded
            // down to 16: 665600 - 112 = 665488 is already a multiple.
            EXPECT_EQ(i.size, (r.size - 112) & ~15u);
        }
    }
    EXPECT_EQ(cpp_heap, nullptr);
    EXPECT_EQ(jqMemSystemGetHeap(2), nullptr);
    EXPECT_EQ(jqMemSystemGetHeap(1), overflow_heap);
    EXPECT_EQ(freeBlocks(movie_heap), 0u);
}

TEST_F(JqMemHeap, OverflowHeapTakesTheRest) {
    // The system heap's largest free block once the other heaps are carved: printed, then taken
    // whole.
    u32 sysLargestBeforeOverflow = sysLargestAtStart;
    // Each heap costs its parent the usable size, the 112-byte record and the 16-byte header of
    // the block that holds both. The wave heap's children are left out, since they are paid for
    // from inside it.
    for (_jqMemHeap* h : {permanent_heap, section_heap, VORQTAZK_HEAP, wave_heap, movie_heap})
        sysLargestBeforeOverflow -= info(h).size + 112 + 16;
    // The byte just below a payload holds the padding, so the header starts 16 bytes plus that
    // padding lower. The unary plus passes a copy of the size, so EXPECT_EQ does not bind a
    // reference to the header field.
    auto u = reinterpret_cast<const u8*>(overflow_heap);
    EXPECT_EQ(+reinterpret_cast<const _memUsedHdr*>(u - 16 - u[-1])->size,
              sysLargestBeforeOverflow);
    char expect[80];
    std::snprintf(expect, sizeof expect, "==>> allocated OVERFLOW_HEAP size: %6.2f K\n",
                  sysLargestBeforeOverflow / 1024.0);
    EXPECT_NE(messages.find(expect), std::string::npos) << messages;
    EXPECT_EQ(info(overflow_heap).size, (sysLargestBeforeOverflow - 112) & ~15u);
    u32 largest;
    freeBlocks(sys, &largest);
    EXPECT_LT(largest, 4096u);
    // Room for the wider host records.
    EXPECT_GE(info(overflow_heap).size, 16u << 20);
}

// Measures the span from the lowest child header to the highest child end. If that span equals the
// sum of what the children cost, they lie side by side without gaps.
TEST_F(JqMemHeap, FixedBlockHeapsSitAtTheTopOfTheWaveHeap) {
    _jqMemHeapInfo w = info(wave_heap);
    std::uintptr_t lowest = addr(w.end), highest = 0;
    u32 carved = 0;
    for (const Row& r : kLayout) {
        if (r.parent != &wave_heap) continue;
        _jqMemHeapInfo i = info(*r.heap);
        // The child's block starts with its header, 16 bytes below the heap record.
        lowest = std::min(lowest, addr(*r.heap) - 16);
        highest = std::max(highest, addr(i.end));
        carved += i.size + 112 + 16;
    }
    EXPECT_EQ(highest, addr(w.end));
    EXPECT_EQ(highest - lowest, carved);
    EXPECT_EQ(w.blocksInUse, 11u);
    EXPECT_EQ(w.bytesInUse, carved);
    u32 largest;
    EXPECT_EQ(freeBlocks(wave_heap, &largest), 1u);
    // The only free block starts at the heap's start; its header and payload must reach exactly to
    // the lowest child.
    EXPECT_EQ(addr(w.start) + 16 + largest, lowest);
}

// Follows 64-byte requests through the strategy: the 64-byte class first, then the 128-byte class
// once the first is full, and at last the wave heap itself.
TEST_F(JqMemHeap, SixtyFourBytesFallThroughToTheNextHeaps) {
    std::vector<void*> blocks;
    for (int k = 0; k < 256; k++)
        blocks.push_back(_jqMemMalloc(fixed_block_16_heap, 64, 4));
    for (void* b : blocks)
        ASSERT_TRUE(inside(fixed_block_16_heap, b));

    void* spill = _jqMemMalloc(fixed_block_16_heap, 64, 4);
    EXPECT_TRUE(inside(fixed_block_32_heap, spill));
    auto u = static_cast<const u8*>(spill);
    // The header records the heap that was asked, not the one that served. No padding is
    // subtracted here, as code 4 asks for 16-byte alignment, which the payload right after the
    // header already has.
    EXPECT_EQ(reinterpret_cast<const _memUsedHdr*>(u - 16)->reqHeap,
              info(fixed_block_16_heap).index);
    EXPECT_EQ(info(fixed_block_32_heap).blocksInUse, 1u);
    EXPECT_EQ(info(fixed_block_16_heap).blocksInUse, 256u);

    // Starts at 1 because the spilled block already took one of the 128 blocks.
    for (int k = 1; k < 128; k++)
        ASSERT_TRUE(inside(fixed_block_32_heap, _jqMemMalloc(fixed_block_32_heap, 100, 4)));
    void* toWave = _jqMemMalloc(fixed_block_16_heap, 64, 4);
    // Being inside the wave heap is also true of its children; it is the drop in the wave heap's
    // own block count on freeing that shows who held the block.
    EXPECT_TRUE(inside(wave_heap, toWave));
    EXPECT_FALSE(inside(fixed_block_32_heap, toWave));
    // Going down the strategy's list is not an overflow, so the flag stays clear.
    EXPECT_EQ(info(fixed_block_16_heap).overflowed, 0);

    // Each block goes back to the heap that holds its address.
    u32 waveBlocks = info(wave_heap).blocksInUse;
    _jqMemFree(toWave);
    EXPECT_EQ(info(wave_heap).blocksInUse, waveBlocks - 1);
    _jqMemFree(spill);
    EXPECT_EQ(info(fixed_block_32_heap).blocksInUse, 127u);
    _jqMemFree(blocks[7]);
    EXPECT_EQ(info(fixed_block_16_heap).blocksInUse, 255u);
    // A freed block is the first to be handed out again.
    EXPECT_EQ(_jqMemMalloc(fixed_block_16_heap, 64, 4), blocks[7]);
}

TEST_F(JqMemHeap, SizeClassesServeTheirRequests) {
    struct Case {
        _jqMemHeap** heap;
        u32 size;
    };
    for (Case c : {Case{&fixed_block_16_heap, 64}, Case{&fixed_block_32_heap, 128},
                   Case{&fixed_block_64_heap, 256}, Case{&fixed_block_128_heap, 512},
                   Case{&fixed_block_1024_heap, 4096}}) {
        void* p = _jqMemMalloc(*c.heap, c.size, 4);
        EXPECT_TRUE(inside(*c.heap, p));
        EXPECT_EQ(addr(p) % 16, 0u);
        // One byte more than the class goes to the next heap of its strategy.
        void* q = _jqMemMalloc(*c.heap, c.size + 1, 4);
        EXPECT_FALSE(inside(*c.heap, q));
        EXPECT_NE(q, nullptr);
    }
}

// Fills the wave heap and several of its children, wipes it, and expects the state from before:
// the children at the same addresses with all their blocks free, and the wave heap's own blocks
// gone.
TEST_F(JqMemHeap, WaveWipeKeepsTheFixedBlockHeapsInPlace) {
    _jqMemHeapInfo waveBefore = info(wave_heap);
    u32 waveLargest;
    freeBlocks(wave_heap, &waveLargest);
    std::vector<_jqMemHeapInfo> before;
    for (const Row& r : kLayout)
        if (r.parent == &wave_heap) before.push_back(info(*r.heap));

    // Sizes run from 100 to 1543 bytes, and every third block uses code 6 so that padded blocks
    // are wiped too.
    for (int k = 0; k < 40; k++)
        _jqMemMalloc(wave_heap, 100 + 37 * k, k % 3 ? 4 : 6);
    // The heap has 256 blocks, so the last 44 requests go on to the next class.
    for (int k = 0; k < 300; k++)
        _jqMemMalloc(fixed_block_16_heap, 60, 4); // some spill into fb32
    for (int k = 0; k < 5; k++)
        _jqMemMalloc(qxobj_heap, QXOBJ_BLOCK_SIZE, 4);
    _jqMemMalloc(bigstack_heap, BIGSTACK_BLOCK_SIZE, 3);
    void* keep = _jqMemMalloc(permanent_heap, 1000, 4);

    EXPECT_EQ(jqMemHeapWipe(wave_heap), 1);
    _jqMemHeapInfo w = info(wave_heap);
    // The eleven blocks left are the children themselves, which the wave heap counts as blocks in
    // use.
    EXPECT_EQ(w.blocksInUse, 11u);
    EXPECT_EQ(w.bytesInUse, waveBefore.bytesInUse);
    EXPECT_EQ(w.bytesFree, waveBefore.bytesFree);
    u32 largest;
    EXPECT_EQ(freeBlocks(wave_heap, &largest), 1u);
    EXPECT_EQ(largest, waveLargest);
    // Runs in step with before, which was filled by the same filter over the same table.
    size_t k = 0;
    for (const Row& r : kLayout) {
        if (r.parent != &wave_heap) continue;
        SCOPED_TRACE(r.name);
        _jqMemHeapInfo i = info(*r.heap);
        EXPECT_EQ(i.start, before[k].start);
        EXPECT_EQ(i.end, before[k].end);
        EXPECT_EQ(i.blocksInUse, 0u);
        EXPECT_EQ(freeBlocks(*r.heap), r.count);
        k++;
    }
    // The wipe rebuilds the free list from the bottom, so the first request gets the lowest block,
    // whose payload follows its 16-byte header. before[0] is the QXOBJ heap.
    EXPECT_EQ(_jqMemMalloc(qxobj_heap, 10, 4), static_cast<u8*>(before[0].start) + 16);
    // Other heaps keep their blocks.
    EXPECT_EQ(info(permanent_heap).blocksInUse, 1u);
    _jqMemFree(keep);
}

TEST_F(JqMemHeap, WipeReachesHeapsAfterAnEmptySibling) {
    // The BIGSTACK heap, the wave heap's first child, is empty; the QXOBJ heap comes last.
    ASSERT_EQ(info(bigstack_heap).blocksInUse, 0u);
    // A single block in the last child is enough: if the wipe stopped at the empty first child,
    // the count below would stay 1.
    _jqMemMalloc(qxobj_heap, 16, 4);
    jqMemHeapWipe(wave_heap);
    EXPECT_EQ(info(qxobj_heap).blocksInUse, 0u);
    EXPECT_EQ(freeBlocks(qxobj_heap), 100u);
}

} // namespace
