/*
 * Exercises the allocator through its public calls and by reading the 16-byte headers in front of
 * its blocks. The JqMem fixture builds a fresh system heap for each test, and makeHeap and
 * makeFixed carve small heaps from it whose sizes let the block layout be worked out by hand.
 * Tests then allocate, free, resize or wipe and compare addresses, header fields and the
 * statistics read by info and freeBlocks. Messages on stderr are part of the tested behaviour; a
 * capture has to be ended before the next one starts.
 */
#include "kernel/jqMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Finds the header from a payload. The byte below the payload holds the padding, so the header
// lies 16 bytes plus that padding lower. Without padding that byte is the last one of the header
// itself.
const _memUsedHdr* hdrOf(const void* p) {
    auto u = static_cast<const u8*>(p);
    return reinterpret_cast<const _memUsedHdr*>(u - 16 - u[-1]);
}

std::uintptr_t addr(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

_jqMemHeapInfo info(_jqMemHeap* h) {
    _jqMemHeapInfo i{};
    EXPECT_EQ(jqMemHeapGetInfo(h, &i), 1);
    return i;
}

// Returns the number of free blocks and, if asked, the payload size of the largest one, which
// excludes its 16-byte header.
u32 freeBlocks(_jqMemHeap* h, u32* largest = nullptr) {
    u32 big = 0, n = 0;
    EXPECT_EQ(jqMemHeapGetMaxFreeBlock(h, &big, &n), 1);
    if (largest) *largest = big;
    return n;
}

// Gives each test an allocator in its starting state. The reset runs before as well as after a
// test, because the heaps are global and another fixture may have left its own behind.
class JqMem : public ::testing::Test {
  protected:
    void SetUp() override {
        jqMemSystemResetForTest();
        testing::internal::CaptureStderr();
        ASSERT_EQ(jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr), 1);
        // Kept for the test of the system heap, which compares the whole start-up output.
        startMessages = testing::internal::GetCapturedStderr();
        sys = jqMemSystemGetHeap(0);
    }
    void TearDown() override { jqMemSystemResetForTest(); }

    // A heap with usable bytes of its own (the record comes on top).
    _jqMemHeap* makeHeap(u32 usable, s32 type = jqMEM_HEAP_DYNAMIC, u8 overflow = 0,
                         const char* name = "test heap") {
        // Adding the record size makes the heap's reported size equal usable when that is a
        // multiple of 16: makeHeap(1024) has 1024 bytes, that is one free block of 1008 plus its
        // header.
        _jqMemHeapCreateParams c{sys, usable + jqMEM_HEAP_HEADER_SIZE, 0, type, nullptr, name, 0};
        _jqMemHeapParams p;
        jqMemHeapGetDefaultParams(&p);
        // Overflow is off unless a test asks for it, so a full heap returns null instead of
        // passing the request on.
        p.overflowAllowed = overflow;
        return _jqMemHeapCreate(&c, &p, "test", 1);
    }
    _jqMemHeap* makeFixed(u32 count, u32 blockSize, s32 code, u8 overflow = 0) {
        _jqMemFixedBlockParams f{count, blockSize, code, {0, 0}};
        // The size is left at 0: a fixed-block heap gets its size from the block count and block
        // size.
        _jqMemHeapCreateParams c{sys, 0, 0, jqMEM_HEAP_FIXED_BLOCK, &f, "fixed test heap", 0};
        _jqMemHeapParams p;
        jqMemHeapGetDefaultParams(&p);
        p.overflowAllowed = overflow;
        return _jqMemHeapCreate(&c, &p, "test", 2);
    }

    std::string startMessages;
    _jqMemHeap* sys = nullptr;
};

TEST_F(JqMem, SystemHeapTakesTheArenaOnce) {
    u32 avail = jqMemSystemGetAvailSize();
    // The usable part is a multiple of 16 and the 112-byte record is added on top. For 4096
    // available bytes: 4096 - 113 = 3983, rounded down to 3968, plus 112 gives 4080.
    u32 taken = ((avail - 113) & ~15u) + 112;
    char expect[80];
    std::snprintf(expect, sizeof expect, "==> allocated SystemHeap size: %6.2f K\n",
                  taken / 1024.0);
    EXPECT_EQ(startMessages, expect);

    _jqMemHeapInfo i = info(sys);
    EXPECT_STREQ(i.name, "system heap");
    EXPECT_EQ(i.index, 1);
    EXPECT_EQ(i.type, jqMEM_HEAP_DYNAMIC);
    EXPECT_EQ(i.size, taken - 112);
    EXPECT_EQ(addr(i.start) % 16, 0u);
    // At the start slots 0 and 1 both name the system heap, slot 2 is empty, and 3 is past the
    // last slot and reads as null.
    EXPECT_EQ(jqMemSystemGetHeap(1), sys);
    EXPECT_EQ(jqMemSystemGetHeap(2), nullptr);
    EXPECT_EQ(jqMemSystemGetHeap(3), nullptr);

    // Later calls return the first result and build nothing.
    EXPECT_EQ(jqMemSystemCreate(1000, nullptr), 1);
    EXPECT_EQ(jqMemSystemGetHeap(0), sys);
}

// Slot 0 cannot be replaced, slot 3 does not exist, and neither null nor a pointer that is no heap
// is accepted. Slots 1 and 2 take any real heap.
TEST_F(JqMem, SystemSlots) {
    _jqMemHeap* h = makeHeap(1024);
    int local = 0;
    EXPECT_EQ(jqMemSystemSetHeap(0, h), 0);
    EXPECT_EQ(jqMemSystemSetHeap(3, h), 0);
    EXPECT_EQ(jqMemSystemSetHeap(2, reinterpret_cast<_jqMemHeap*>(&local)), 0);
    EXPECT_EQ(jqMemSystemSetHeap(2, nullptr), 0);
    EXPECT_EQ(jqMemSystemSetHeap(2, h), 1);
    EXPECT_EQ(jqMemSystemGetHeap(2), h);
    EXPECT_EQ(jqMemSystemSetHeap(1, h), 1);
    EXPECT_EQ(jqMemSystemGetHeap(1), h);
}

TEST_F(JqMem, HeapCreationSizesAndRecord) {
    _jqMemHeapCreateParams c{sys, 1000, 0, jqMEM_HEAP_DYNAMIC, nullptr, "odd heap", 2};
    _jqMemHeap* h = _jqMemHeapCreate(&c, nullptr, "test", 3);
    ASSERT_NE(h, nullptr);
    _jqMemHeapInfo i = info(h);
    // 1000 + 2 * 16 - 112 = 920, rounded down to the 16-byte grid gives 912.
    EXPECT_EQ(i.size, (1000u + 32 - 112) & ~15u); // two extra headers
    EXPECT_EQ(addr(i.start), addr(h) + 112);
    EXPECT_EQ(addr(i.end), addr(i.start) + i.size);
    EXPECT_EQ(i.index, 2);
    EXPECT_STREQ(i.name, "odd heap");
    EXPECT_EQ(i.totalBytes, i.size);
    EXPECT_EQ(i.bytesFree, i.size);
    u32 largest;
    EXPECT_EQ(freeBlocks(h, &largest), 1u);
    // A free block needs its own header, so 896 of the 912 bytes can be handed out at once.
    EXPECT_EQ(largest, i.size - 16);
    // Its memory is one 16-aligned block of the parent, taken from the parent's top.
    EXPECT_EQ(+hdrOf(h)->size, i.size + 112);
    EXPECT_EQ(addr(i.end), addr(info(sys).end));

    _jqMemHeapParams p;
    ASSERT_EQ(jqMemHeapGetParams(h, &p), 1);
    EXPECT_EQ(p.strategy, nullptr);
    EXPECT_EQ(p.allocFill, 0xAB);
    EXPECT_EQ(p.freeFill, 0xDC);
    EXPECT_EQ(p.overflowAllowed, 1);

    // A size of 0 is refused for a dynamic heap. The index must be assigned only after such
    // checks, or the next heap would get 4 instead of 3.
    c.size = 0;
    EXPECT_EQ(_jqMemHeapCreate(&c, nullptr, "test", 4), nullptr);
    EXPECT_EQ(info(h).index, 2); // a refused heap takes no index
    _jqMemHeap* next = makeHeap(64);
    EXPECT_EQ(info(next).index, 3);
}

// The heap's memory comes from its parent by an ordinary allocation, so a parent that is too small
// fails with the allocator's own message.
TEST_F(JqMem, HeapCreationFailsWithoutRoomInParent) {
    _jqMemHeap* parent = makeHeap(1024);
    _jqMemHeapCreateParams c{parent, 4096, 0, jqMEM_HEAP_DYNAMIC, nullptr, "too big", 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(_jqMemHeapCreate(&c, nullptr, "test", 5), nullptr);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(">> Out of RAM \n"), std::string::npos);
}

TEST_F(JqMem, DynamicHeapFillsFromTheTop) {
    _jqMemHeap* h = makeHeap(1024);
    _jqMemHeapInfo i = info(h);
    void* a = _jqMemMalloc(h, 64, 4);
    void* b = _jqMemMalloc(h, 64, 4);
    // Blocks are cut from the upper end of the free block, so the first payload ends at the heap's
    // end, and the second lies below the first one's header.
    EXPECT_EQ(addr(a) + 64, addr(i.end));
    EXPECT_EQ(addr(b) + 64 + 16, addr(a));
    // The block after a new one no longer sees a free block before it.
    EXPECT_EQ(hdrOf(a)->flags & jqMEM_FLAG_PREV_FREE, 0);
    // What is left of the free block lies directly below b, so b must carry the flag; freeing b
    // uses this relation to merge downwards.
    EXPECT_EQ(hdrOf(b)->flags & jqMEM_FLAG_PREV_FREE, jqMEM_FLAG_PREV_FREE);
}

// An empty request still gets a distinct block: the payload is raised to 16 bytes, which with the
// header makes 32 bytes in use.
TEST_F(JqMem, ZeroBytesGiveASixteenByteBlock) {
    _jqMemHeap* h = makeHeap(1024);
    void* p = _jqMemMalloc(h, 0, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(+hdrOf(p)->size, 16u);
    EXPECT_EQ(hdrOf(p)->slack, 0);
    EXPECT_EQ(info(h).bytesInUse, 32u);
}

TEST_F(JqMem, SplitRule) {
    // One free block of 1008 bytes; no alignment keeps the sizes exact.
    struct Case {
        u32 size;
        s32 code;
        bool split;
    };
    // A block is split only when more than 32 bytes would remain. From 1008 bytes, 976 leaves
    // exactly 32 and takes the whole block; 975 leaves 33, which becomes a header and 17 free
    // bytes. With 16-byte alignment, 960 is the largest multiple of 16 that still splits.
    for (Case c : {Case{976, jqMEM_ALIGN_NONE, false}, Case{975, jqMEM_ALIGN_NONE, true},
                   Case{976, jqMEM_ALIGN_16, false}, Case{960, jqMEM_ALIGN_16, true}}) {
        SCOPED_TRACE(c.size);
        _jqMemHeap* h = makeHeap(1024);
        void* p = _jqMemMalloc(h, c.size, c.code);
        ASSERT_NE(p, nullptr);
        u32 largest = 0;
        if (c.split) {
            EXPECT_EQ(+hdrOf(p)->size, c.size);
            EXPECT_EQ(hdrOf(p)->slack, 0);
            EXPECT_EQ(freeBlocks(h, &largest), 1u);
            EXPECT_EQ(largest, 1008 - c.size - 16);
        } else {
            EXPECT_EQ(+hdrOf(p)->size, 1008u);
            // What the caller did not ask for is noted as slack, so that statistics can leave it
            // out.
            EXPECT_EQ(hdrOf(p)->slack, 1008 - c.size);
            EXPECT_EQ(freeBlocks(h), 0u);
        }
        // In both cases the count is the request plus its header, whether or not the block was
        // split.
        EXPECT_EQ(info(h).bytesInUse, c.size + 16);
        _jqMemFree(p);
        EXPECT_EQ(freeBlocks(h, &largest), 1u);
        EXPECT_EQ(largest, 1008u);
    }
}

// Frees three neighbouring blocks in all six orders, so that merging with the block above, with
// the block below and with both at once is covered. The outer blocks stay in use and keep the
// result apart from the rest of the heap.
TEST_F(JqMem, MergingInEveryOrderLeavesOneBlock) {
    std::array<int, 3> order{0, 1, 2};
    do {
        _jqMemHeap* h = makeHeap(1024);
        void* top = _jqMemMalloc(h, 64, 4);
        void* blk[3];
        for (void*& b : blk)
            b = _jqMemMalloc(h, 64, 4); // high, middle, low
        void* bottom = _jqMemMalloc(h, 64, 4);
        for (int k : order)
            _jqMemFree(blk[k]);
        u32 largest;
        EXPECT_EQ(freeBlocks(h, &largest), 2u); // the three merged, and the heap's rest
        // The merged block starts at the lowest header, that of blk[2]. It gains the two headers
        // in between: 3 * 64 + 2 * 16 = 224 bytes.
        EXPECT_EQ(+hdrOf(blk[2])->size, 3 * 64u + 2 * 16) << order[0] << order[1] << order[2];
        EXPECT_EQ(hdrOf(blk[2])->flags & jqMEM_FLAG_FREE, jqMEM_FLAG_FREE);
        EXPECT_EQ(hdrOf(top)->flags & jqMEM_FLAG_PREV_FREE, jqMEM_FLAG_PREV_FREE);
        // Below bottom lies the unused rest of the heap, which is free as well.
        EXPECT_EQ(hdrOf(bottom)->flags & jqMEM_FLAG_PREV_FREE, jqMEM_FLAG_PREV_FREE);
        _jqMemFree(top);
        _jqMemFree(bottom);
        EXPECT_EQ(freeBlocks(h, &largest), 1u);
        EXPECT_EQ(largest, 1008u);
        EXPECT_EQ(info(h).bytesInUse, 0u);
        // Free bytes are counted with headers, so the empty heap shows 1024 although its block
        // offers 1008.
        EXPECT_EQ(info(h).bytesFree, 1024u);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(JqMem, FirstFitFromTheTopAndBestFit) {
    // Holes, from the top: 64, 32, 48 bytes; the rest of the heap lies below them.
    struct Case {
        s32 type;
        u32 size;
        int hole; // 0 top, 1 middle, 2 low, 3 the rest
    };
    // A dynamic heap takes the first hole from the top that is large enough, and an overflow heap
    // does the same. A best-fit heap takes the smallest: 40 bytes round up to 48 and fit the low
    // hole exactly. 80 bytes fit no hole and go to the rest.
    for (Case c : {Case{jqMEM_HEAP_DYNAMIC, 32, 0}, Case{jqMEM_HEAP_BEST_FIT, 32, 1},
                   Case{jqMEM_HEAP_BEST_FIT, 40, 2}, Case{jqMEM_HEAP_BEST_FIT, 64, 0},
                   Case{jqMEM_HEAP_BEST_FIT, 80, 3}, Case{jqMEM_HEAP_DYNAMIC, 80, 3},
                   Case{jqMEM_HEAP_OVERFLOW, 40, 0}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.size);
        _jqMemHeap* h = makeHeap(4096, c.type);
        void* hole[3];
        hole[0] = _jqMemMalloc(h, 64, 4);
        // The 16-byte blocks between the holes stay in use; without them the freed holes would
        // merge into one.
        _jqMemMalloc(h, 16, 4);
        hole[1] = _jqMemMalloc(h, 32, 4);
        _jqMemMalloc(h, 16, 4);
        hole[2] = _jqMemMalloc(h, 48, 4);
        void* guard = _jqMemMalloc(h, 16, 4);
        for (void* p : hole)
            _jqMemFree(p);
        // None of these holes leaves more than 32 bytes over, so the block is never split and its
        // payload starts where the old one did. That makes the plain pointer comparison below
        // possible.
        void* p = _jqMemMalloc(h, c.size, 4);
        if (c.hole < 3)
            EXPECT_EQ(p, hole[c.hole]);
        else
            EXPECT_LT(addr(p), addr(guard));
    }
}

TEST_F(JqMem, AlignmentCodes) {
    struct Case {
        s32 code;
        u32 align;
        // The request is rounded up to the alignment, and align - 16 bytes are added as room to
        // move the payload. For code 5: 100 becomes 128, plus 16 gives 144; for code 8: 256 + 240
        // would be too much only if headers were off the grid, so the table below holds the exact
        // figures.
        u32 reserved; // payload kept for a 100-byte request
        u8 power;
    };
    // Codes outside the known ones, such as 9 and -1, fall back to 16 bytes. Codes 2 and 8 both
    // mean 256, and 128 means no alignment, not an alignment of 128.
    const Case cases[] = {{0, 16, 112, 4},  {1, 16, 112, 4},  {3, 16, 112, 4},  {4, 16, 112, 4},
                          {9, 16, 112, 4},  {-1, 16, 112, 4}, {5, 32, 144, 5},  {6, 64, 176, 6},
                          {7, 128, 240, 7}, {2, 256, 368, 8}, {8, 256, 368, 8}, {128, 1, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        _jqMemHeap* h = makeHeap(8192);
        // Shift the top so that the payload does not start aligned by chance.
        _jqMemMalloc(h, 48, 4);
        for (int round = 0; round < 3; round++) {
            u8* p = static_cast<u8*>(_jqMemMalloc(h, 100, c.code));
            ASSERT_NE(p, nullptr);
            const _memUsedHdr* hd = hdrOf(p);
            EXPECT_EQ(addr(p) % c.align, 0u);
            EXPECT_EQ(hd->size - hd->slack, c.reserved);
            // The low flag bits hold the alignment as a power of two, for example 5 for 32 bytes.
            EXPECT_EQ(hd->flags & jqMEM_FLAG_ALIGN_MASK, c.power);
            // The padding is stored twice: in the header and in the byte below the payload, which
            // is how a free finds the header again.
            EXPECT_EQ(hd->pad, p[-1]);
            EXPECT_EQ(addr(p), addr(hd) + 16 + hd->pad);
            EXPECT_GE(addr(hd) + 16 + hd->size, addr(p) + 100);
            // Writes the whole request, so a payload reaching over the next header would spoil the
            // blocks checked in later rounds.
            std::memset(p, 0x5A, 100);
        }
        EXPECT_EQ(freeBlocks(h), 1u);
    }
}

TEST_F(JqMem, Statistics) {
    _jqMemHeap* h = makeHeap(1024);
    _jqMemHeapInfo i = info(h);
    EXPECT_EQ(i.totalBytes, 1024u);
    EXPECT_EQ(i.bytesFree, 1024u);
    void* a = _jqMemMalloc(h, 100, 4); // 112 + header
    void* b = _jqMemMalloc(h, 0, 4);   // 16 + header
    i = info(h);
    // 112 + 16 for the first block and 16 + 16 for the second.
    EXPECT_EQ(i.bytesInUse, 160u);
    EXPECT_EQ(i.blocksInUse, 2u);
    EXPECT_EQ(i.bytesFree, 1024u - 160);
    _jqMemFree(a);
    i = info(h);
    EXPECT_EQ(i.bytesInUse, 32u);
    // Peaks keep the highest value reached and do not fall when blocks are freed.
    EXPECT_EQ(i.peakBytesInUse, 160u);
    EXPECT_EQ(i.blocksInUse, 1u);
    EXPECT_EQ(i.peakBlocksInUse, 2u);
    EXPECT_EQ(i.bytesFree, 1024u - 32);
    _jqMemFree(b);
    EXPECT_EQ(info(h).bytesInUse, 0u);

    // A whole block taken with slack counts only what was asked for.
    void* w = _jqMemMalloc(h, 976, 4);
    EXPECT_EQ(hdrOf(w)->slack, 32);
    EXPECT_EQ(info(h).bytesInUse, 976u + 16);
}

// Walks through the life of a heap of five equal blocks: carved from the bottom up, used until
// empty, reused in last-in, first-out order, and refusing requests larger than a block.
TEST_F(JqMem, FixedBlockHeap) {
    _jqMemFixedBlockParams f{5, 28, 4, {0, 0}};
    // The block size of 28 is first rounded up to 32, so the answer is 5 * 48 + 127 = 367 bytes.
    EXPECT_EQ(jqMemHeapGetFixedBlockHeapSize(&f), 5u * (32 + 16) + 127);
    _jqMemHeap* h = makeFixed(5, 28, 4);
    ASSERT_NE(h, nullptr);
    _jqMemHeapInfo i = info(h);
    EXPECT_EQ(i.size, 5u * 48);
    EXPECT_EQ(i.type, jqMEM_HEAP_FIXED_BLOCK);
    u32 largest;
    EXPECT_EQ(freeBlocks(h, &largest), 5u);
    EXPECT_EQ(largest, 32u); // rounded up to the alignment
    _jqMemHeapParams p;
    jqMemHeapGetParams(h, &p);
    EXPECT_EQ(p.blockSize, 32u);

    std::vector<void*> blocks;
    for (int k = 0; k < 5; k++) {
        void* b = _jqMemMalloc(h, 20, 3);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(addr(b), addr(i.start) + 16 + 48u * k); // from the bottom up
        blocks.push_back(b);
    }
    // Whole blocks are counted here: each 20-byte request costs 32 bytes plus the header.
    EXPECT_EQ(info(h).bytesInUse, 5u * 48);
    testing::internal::CaptureStderr();
    EXPECT_EQ(_jqMemMalloc(h, 20, 3), nullptr);
    testing::internal::GetCapturedStderr();

    // Last freed, first reused.
    _jqMemFree(blocks[1]);
    // Block 3 is freed last and therefore comes back first.
    _jqMemFree(blocks[3]);
    EXPECT_EQ(_jqMemMalloc(h, 32, 4), blocks[3]);
    EXPECT_EQ(_jqMemMalloc(h, 1, 4), blocks[1]);
    for (void* b : blocks)
        _jqMemFree(b);
    EXPECT_EQ(info(h).bytesInUse, 0u);
    EXPECT_EQ(info(h).peakBlocksInUse, 5u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(_jqMemMalloc(h, 33, 4), nullptr); // larger than a block
    testing::internal::GetCapturedStderr();
    // A block size parameter cannot change the blocks of a fixed-block heap.
    p.blockSize = 4096;
    EXPECT_EQ(jqMemHeapSetParams(h, &p), 1);
    jqMemHeapGetParams(h, &p);
    EXPECT_EQ(p.blockSize, 32u);
}

// A virtual heap exists as a record with a name and an index but offers no free block. Even a
// request of 0 bytes fails, and with overflow off nothing else serves it.
TEST_F(JqMem, VirtualHeapHasNoBlock) {
    _jqMemHeapCreateParams c{
        sys, jqMEM_VIRTUAL_HEAP_SIZE, 0, jqMEM_HEAP_VIRTUAL, nullptr, "virtual", 0};
    _jqMemHeapParams p;
    jqMemHeapGetDefaultParams(&p);
    p.overflowAllowed = 0;
    _jqMemHeap* v = _jqMemHeapCreate(&c, &p, "test", 6);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(info(v).size, 16u);
    EXPECT_EQ(freeBlocks(v), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(_jqMemMalloc(v, 0, 4), nullptr);
    testing::internal::GetCapturedStderr();
}

// A request that a heap cannot serve goes to the heap in slot 1, if the heap's parameters allow
// it. Both the diversion and a final failure are reported, and the texts are compared in full.
TEST_F(JqMem, OverflowHeapCatchesWhatAHeapCannotServe) {
    _jqMemHeap* small = makeHeap(256, jqMEM_HEAP_DYNAMIC, 1, "small heap");
    _jqMemHeap* over = makeHeap(4096, jqMEM_HEAP_OVERFLOW, 0, "over heap");
    // Replaces the system heap, which occupies slot 1 at the start.
    ASSERT_EQ(jqMemSystemSetHeap(1, over), 1);
    testing::internal::CaptureStderr();
    void* p = _jqMemMalloc(small, 1024, 4, "name", "file.cpp", 77);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, ">> OVERFLOW_HEAP: size: 1.000000 K heap: small heap, file: file.cpp L: 77\n");
    ASSERT_NE(p, nullptr);
    EXPECT_GE(addr(p), addr(info(over).start));
    EXPECT_LT(addr(p), addr(info(over).end));
    // The mark is set on the heap that could not serve the request, not on the overflow heap, and
    // the bytes are charged only where the block really lies.
    EXPECT_EQ(info(small).overflowed, 1);
    EXPECT_EQ(info(over).overflowed, 0);
    EXPECT_EQ(info(over).bytesInUse, 1024u + 16);
    EXPECT_EQ(info(small).bytesInUse, 0u);
    // No heap is passed to a free; the block has to be traced back to the overflow heap by its
    // address.
    _jqMemFree(p);
    EXPECT_EQ(info(over).bytesInUse, 0u);

    // Neither can serve it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(_jqMemMalloc(small, 8192, 4, "name", "file.cpp", 78), nullptr);
    out = testing::internal::GetCapturedStderr();
    // The diversion is reported before the overflow heap is tried, so a failure there yields both
    // messages, and the last line names the overflow heap rather than the small one.
    EXPECT_EQ(out, ">> OVERFLOW_HEAP: size: 8.000000 K heap: small heap, file: file.cpp L: 78\n"
                   ">> Out of RAM \n"
                   "      FAILURE:  cannot allocate: 8.000000 K  from heap: over heap\n");

    // Without overflow the heap fails on its own.
    testing::internal::CaptureStderr();
    EXPECT_EQ(_jqMemMalloc(over, 8192, 4), nullptr);
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        out, ">> Out of RAM \n      FAILURE:  cannot allocate: 8.000000 K  from heap: over heap\n");
}

// A heap pointer is checked against the known heaps, so null and a pointer to unrelated memory are
// refused alike. The message is shorter than for a full heap, as there is no heap to name.
TEST_F(JqMem, UnknownHeapIsOutOfRam) {
    int local[32] = {};
    for (_jqMemHeap* h :
         {static_cast<_jqMemHeap*>(nullptr), reinterpret_cast<_jqMemHeap*>(local)}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(_jqMemMalloc(h, 16, 4), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Out of RAM\n");
    }
    _jqMemHeapInfo i;
    EXPECT_EQ(jqMemHeapGetInfo(nullptr, &i), 0);
    _jqMemHeapParams p;
    EXPECT_EQ(jqMemHeapGetParams(reinterpret_cast<_jqMemHeap*>(local), &p), 0);
    EXPECT_EQ(jqMemHeapSetParams(nullptr, nullptr), 0);
}

TEST_F(JqMem, StrategyServesTheRequest) {
    // Static, because the strategy below is a plain function pointer: a lambda converts to one
    // only if it captures nothing.
    static _jqMemHeap* target;
    target = makeHeap(1024, jqMEM_HEAP_DYNAMIC, 0, "target");
    _jqMemHeap* routed = makeHeap(1024, jqMEM_HEAP_DYNAMIC, 0, "routed");
    _jqMemHeapParams p;
    jqMemHeapGetParams(routed, &p);
    p.strategy = [](u32 size, _jqMemHeap** heap, s32 code, u8) -> void* {
        _jqMemHeapInfo i;
        jqMemHeapGetInfo(*heap, &i);
        // Passes on the index of the heap that was asked, which is what the header must show
        // although target supplies the memory.
        void* b = jqMemHeapStrategyCallback(size, target, code, i.index);
        // Tells the caller which heap served the request; on failure the pointer stays as it was.
        if (b) *heap = target;
        return b;
    };
    jqMemHeapSetParams(routed, &p);
    void* b = _jqMemMalloc(routed, 50, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(hdrOf(b)->reqHeap, info(routed).index);
    // 50 bytes round up to 64, and with the header target is charged 80.
    EXPECT_EQ(+hdrOf(b)->size, 64u);
    EXPECT_EQ(info(target).bytesInUse, 80u);
    EXPECT_EQ(info(routed).bytesInUse, 0u);
    _jqMemFree(b);
    EXPECT_EQ(info(target).bytesInUse, 0u);
    EXPECT_EQ(freeBlocks(target), 1u);
}

TEST_F(JqMem, Realloc) {
    _jqMemHeap* h = makeHeap(4096);
    // Null allocates, zero frees.
    u8* a = static_cast<u8*>(_jqMemRealloc(nullptr, h, 40, 4));
    ASSERT_NE(a, nullptr);
    for (int k = 0; k < 40; k++)
        a[k] = u8(k);
    u8* grown = static_cast<u8*>(_jqMemRealloc(a, h, 400, 4));
    ASSERT_NE(grown, nullptr);
    for (int k = 0; k < 40; k++)
        ASSERT_EQ(grown[k], k);
    // Growing moved the data to a new block and freed the old one, so one block remains.
    EXPECT_EQ(info(h).blocksInUse, 1u);

    // Shrinking copies only the new size: the header right after the new block stays whole.
    _jqMemHeap* h2 = makeHeap(4096);
    u8* big = static_cast<u8*>(_jqMemMalloc(h2, 300, 4));
    std::memset(big, 0x33, 300);
    u8* guard = static_cast<u8*>(_jqMemMalloc(h2, 16, 4));
    std::memset(guard, 0x44, 16);
    // The new block is cut directly below guard while big is still in use. Having only 7 bytes, it
    // ends right at guard's header, and copying more would overwrite that header.
    u8* shrunk = static_cast<u8*>(_jqMemRealloc(big, h2, 7, jqMEM_ALIGN_NONE));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::count(shrunk, shrunk + 7, 0x33), 7);
    const _memUsedHdr* above = hdrOf(guard);
    EXPECT_EQ(addr(above), addr(shrunk) + 7);
    EXPECT_EQ(+above->size, 16u);
    // Only the alignment power 4 is left in the flags: guard is in use, and the block below it is
    // now in use too.
    EXPECT_EQ(above->flags, 4);
    EXPECT_EQ(std::count(guard, guard + 16, 0x44), 16);

    // Aligned blocks copy their user size, not the alignment room.
    u8* al = static_cast<u8*>(_jqMemMalloc(h, 100, jqMEM_ALIGN_256));
    std::memset(al, 0x77, 100);
    u8* moved = static_cast<u8*>(_jqMemRealloc(al, h, 1000, 4));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(std::count(moved, moved + 100, 0x77), 100);

    // A failed realloc keeps the old block.
    testing::internal::CaptureStderr();
    // The request exceeds the whole heap. The old block may be freed only after the new one has
    // been obtained, so on null the caller still owns the old pointer.
    EXPECT_EQ(_jqMemRealloc(moved, h, 1 << 20, 4), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(moved, moved + 100, 0x77), 100);

    u32 before = info(h).blocksInUse;
    // Null is the normal result here and does not mean failure; the falling block count shows that
    // the block was freed.
    EXPECT_EQ(_jqMemRealloc(moved, h, 0, 4), nullptr);
    EXPECT_EQ(info(h).blocksInUse, before - 1);
}

TEST_F(JqMem, Calloc) {
    _jqMemHeap* h = makeHeap(4096);
    // Dirties the top of the heap, where the following blocks are cut, so zeros found there must
    // come from the clearing.
    u8* dirty = static_cast<u8*>(_jqMemMalloc(h, 512, 4));
    std::memset(dirty, 0xEE, 512);
    _jqMemFree(dirty);
    struct Case {
        u32 count, size;
        s32 code;
        u32 cleared;
    };
    // The product is rounded up to 16 before the block is taken, even without alignment: 3 * 10 =
    // 30 becomes 32, and 7 * 1 becomes 16.
    for (Case c : {Case{3, 10, 4, 32}, Case{7, 1, 128, 16}, Case{10, 10, 5, 144}}) {
        SCOPED_TRACE(c.code);
        u8* p = static_cast<u8*>(_jqMemCalloc(h, c.count, c.size, c.code));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::count(p, p + c.cleared, 0), c.cleared);
        EXPECT_GE(+hdrOf(p)->size - hdrOf(p)->slack, c.cleared);
        _jqMemFree(p);
    }
    // A count times size past 32 bits is refused, not wrapped.
    testing::internal::CaptureStderr();
    // The true product is 0x100010000; its low 32 bits alone would be 0x10000.
    EXPECT_EQ(_jqMemCalloc(h, 0x10000, 0x10001, 4), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(info(h).blocksInUse, 0u);
}

// Places blocks above and below two child heaps and wipes the parent. The children's memory must
// stay where it is, since their records lie in it, but their own blocks are freed as well.
TEST_F(JqMem, WipeFreesAllButChildHeaps) {
    _jqMemHeap* parent = makeHeap(64 * 1024);
    _jqMemHeap* top = nullptr;
    for (int k = 0; k < 10; k++)
        _jqMemMalloc(parent, 100 + k, 4);
    _jqMemHeapCreateParams c{parent, 2048, 0, jqMEM_HEAP_DYNAMIC, nullptr, "child", 0};
    top = _jqMemHeapCreate(&c, nullptr, "test", 7);
    _jqMemFixedBlockParams f{8, 64, 4, {0, 0}};
    _jqMemHeapCreateParams cf{parent, 0, 0, jqMEM_HEAP_FIXED_BLOCK, &f, "child fixed", 0};
    _jqMemHeap* fixed = _jqMemHeapCreate(&cf, nullptr, "test", 8);
    for (int k = 0; k < 10; k++)
        _jqMemMalloc(parent, 50 + k, 5);
    _jqMemMalloc(top, 300, 4);
    _jqMemMalloc(fixed, 64, 4);
    _jqMemHeapInfo topBefore = info(top), fixedBefore = info(fixed);

    EXPECT_EQ(jqMemHeapWipe(parent), 1);
    _jqMemHeapInfo pi = info(parent);
    EXPECT_EQ(pi.blocksInUse, 2u);
    // For the parent each child is one block: usable size, 112-byte record and 16-byte header.
    EXPECT_EQ(pi.bytesInUse, topBefore.size + 112 + 16 + fixedBefore.size + 112 + 16);
    EXPECT_EQ(pi.bytesFree, pi.totalBytes - pi.bytesInUse);
    EXPECT_EQ(info(top).start, topBefore.start);
    EXPECT_EQ(info(top).blocksInUse, 0u);
    EXPECT_EQ(freeBlocks(top), 1u);
    EXPECT_EQ(info(fixed).start, fixedBefore.start);
    EXPECT_EQ(freeBlocks(fixed), 8u);
    // The wiped parent's free memory is merged again around the kept blocks.
    EXPECT_LE(freeBlocks(parent), 3u);
}

// Null wipes all heaps except the system heap, whose blocks hold the other heaps.
TEST_F(JqMem, WipeOfAllSkipsTheSystemHeap) {
    _jqMemHeap* a = makeHeap(1024);
    _jqMemMalloc(a, 10, 4);
    u32 sysBlocks = info(sys).blocksInUse;
    jqMemHeapWipe(nullptr);
    EXPECT_EQ(info(a).blocksInUse, 0u);
    EXPECT_EQ(info(sys).blocksInUse, sysBlocks);
}

// Hands the allocator pointers it must refuse and expects a message with the caller's file and
// line, and no change in either heap. The valid blocks are then used again to show that the free
// lists survived.
TEST_F(JqMem, BadFreesAreReportedAndChangeNothing) {
    _jqMemHeap* dyn = makeHeap(4096);
    _jqMemHeap* fixed = makeFixed(4, 64, 4);
    u8* d = static_cast<u8*>(_jqMemMalloc(dyn, 64, 4));
    u8* d2 = static_cast<u8*>(_jqMemMalloc(dyn, 64, 4));
    u8* al = static_cast<u8*>(_jqMemMalloc(dyn, 64, jqMEM_ALIGN_128));
    u8* x = static_cast<u8*>(_jqMemMalloc(fixed, 64, 4));
    // A second block in use keeps the fixed heap's statistics from being zero, so a wrong
    // decrement would show.
    _jqMemMalloc(fixed, 64, 4);
    std::memset(d2, 0, 64); // known bytes where a pointer into the block would find its "header"
    std::memset(x, 0, 64);
    _jqMemFree(d);
    _jqMemFree(x);
    _jqMemFree(al);
    int local[8] = {};
    void* host = std::malloc(64);

    struct Case {
        const char* what;
        void* block;
        const char* message;
    };
    // The stack pointer lies 16 bytes into its array, so there are readable bytes where a header
    // would be. The heap record is a genuine block of the system heap, but freeing it would pull
    // the memory out from under a live heap.
    const Case cases[] = {
        {"dynamic twice", d, "is already free"},
        {"aligned twice", al, "is already free"},
        {"fixed twice", x, "is already free"},
        {"stack", local + 4, "belongs to no heap"},
        {"host malloc", host, "belongs to no heap"},
        {"inside a block", d2 + 32, "jqMemFree: block"},
        {"inside a fixed block", x + 16, "jqMemFree: block"},
        {"a heap record", fixed, "holds a heap"},
    };
    // Taken after the valid frees, so any later difference is caused by the bad ones.
    _jqMemHeapInfo dynBefore = info(dyn), fixedBefore = info(fixed);
    u32 dynFree = freeBlocks(dyn), fixedFree = freeBlocks(fixed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        _jqMemFree(c.block, "caller.cpp", 123);
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("file: caller.cpp L: 123"), std::string::npos) << out;
    }
    std::free(host);
    EXPECT_EQ(info(dyn).bytesInUse, dynBefore.bytesInUse);
    EXPECT_EQ(info(fixed).bytesInUse, fixedBefore.bytesInUse);
    EXPECT_EQ(freeBlocks(dyn), dynFree);
    EXPECT_EQ(freeBlocks(fixed), fixedFree);
    // The lists still work.
    EXPECT_EQ(_jqMemMalloc(fixed, 64, 4), x);
    _jqMemFree(d2);
    EXPECT_EQ(info(dyn).blocksInUse, 0u);
    EXPECT_EQ(freeBlocks(dyn), 1u);

    // A realloc of a freed block is refused the same way.
    testing::internal::CaptureStderr();
    // A realloc must notice the freed block before it allocates or copies anything, hence no block
    // in use afterwards.
    EXPECT_EQ(_jqMemRealloc(d2, dyn, 10, 4, nullptr, "r.cpp", 9), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is already free, file: r.cpp L: 9"),
              std::string::npos);
    EXPECT_EQ(info(dyn).blocksInUse, 0u);
}

// An odd-sized request without alignment moves the top of the free block off the 16-byte grid:
// the aligned block cut below it must still end before the header above.
TEST_F(JqMem, AlignedBlockBelowAnOddOneKeepsClearOfItsHeader) {
    _jqMemHeap* h = makeHeap(4096);
    // The block takes 5 + 16 = 21 bytes from the heap's top, so the free block below ends 21 bytes
    // under a 16-byte boundary.
    u8* odd = static_cast<u8*>(_jqMemMalloc(h, 5, jqMEM_ALIGN_NONE));
    ASSERT_NE(odd, nullptr);
    const std::uintptr_t oddHdr = addr(hdrOf(odd));
    for (s32 code : {4, 5, 8}) {
        SCOPED_TRACE(code);
        u8* p = static_cast<u8*>(_jqMemMalloc(h, 16, code));
        ASSERT_NE(p, nullptr);
        const u32 align = code == 4 ? 16 : code == 5 ? 32 : 256;
        EXPECT_EQ(addr(p) % align, 0u);
        EXPECT_LE(addr(p) + 16, oddHdr);
        // Moving the payload up to its boundary must not push its end past the block's own end
        // either.
        EXPECT_LE(addr(p) + 16, addr(hdrOf(p)) + 16 + hdrOf(p)->size);
        std::memset(p, 0xEE, 16);
        // After all 16 payload bytes are overwritten, the size and the padding byte of the upper
        // block must still read as before.
        EXPECT_EQ(u32(hdrOf(odd)->size), 5u);
        EXPECT_EQ(odd[-1], 0);
        _jqMemFree(p);
    }
    // A free block with both ends off the grid is too small for a 16-byte aligned request of 16
    // once its payload is moved up to the grid: the request goes to the next free block below.
    u8* odd2 = static_cast<u8*>(_jqMemMalloc(h, 20, jqMEM_ALIGN_NONE));
    // Stays in use so that the gap left by odd2 cannot merge with the free memory below.
    u8* below = static_cast<u8*>(_jqMemMalloc(h, 16, 4));
    ASSERT_NE(below, nullptr);
    // The gap's payload starts 41 bytes below the heap's end. Moved up to the grid it starts at 32
    // below, and only 11 bytes are left before the odd header, too few for 16.
    const std::uintptr_t gapLo = addr(hdrOf(odd2)), gapHi = gapLo + 16 + 20;
    _jqMemFree(odd2);
    EXPECT_EQ(freeBlocks(h), 2u);
    u8* p = static_cast<u8*>(_jqMemMalloc(h, 16, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(addr(p) % 16, 0u);
    EXPECT_TRUE(addr(p) + 16 <= gapLo || addr(p) >= gapHi);
    std::memset(p, 0xEE, 16);
    EXPECT_EQ(u32(hdrOf(odd)->size), 5u);
    _jqMemFree(p);
    _jqMemFree(below);
    _jqMemFree(odd);
    EXPECT_EQ(freeBlocks(h), 1u);
    EXPECT_EQ(info(h).bytesInUse, 0u);
}

// Random allocations, frees and reallocations over every alignment code and odd sizes. After each
// step the heap is walked header by header: blocks tile the heap exactly, every used block is a
// live allocation whose payload lies inside it, free blocks are never neighbours and carry their
// tags and flags, and the statistics agree with the walk.
TEST_F(JqMem, RandomMixOfAlignmentCodesKeepsEveryBlockSound) {
    constexpr u32 kHeap = 48 * 1024;
    // Code 128 appears three times to make unaligned, odd-sized blocks more frequent, since they
    // move their neighbours off the grid.
    const s32 codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 128, 128, 128};
    // The test's own record of an allocation: n is the size asked for, and each of those bytes
    // holds fill until the block is freed.
    struct Live {
        u8* p;
        u32 n;
        s32 code;
        u8 fill;
    };
    // States the expected alignment independently of the allocator; unknown codes count as 16.
    auto alignOf = [](s32 code) -> u32 {
        switch (code) {
        case 5:
            return 32;
        case 6:
            return 64;
        case 7:
            return 128;
        case 2:
        case 8:
            return 256;
        case 128:
            return 1;
        default:
            return 16;
        }
    };
    for (_jqMemHeap* h : {makeHeap(kHeap), makeHeap(kHeap, jqMEM_HEAP_BEST_FIT)}) {
        SCOPED_TRACE(info(h).type);
        std::vector<Live> live;
        // A fixed seed makes each run perform the same steps, so a failing step number can be
        // reproduced.
        u32 rng = 12345;
        auto next = [&rng](u32 mod) {
            rng = rng * 1103515245u + 12345u;
            return (rng >> 8) % mod;
        };
        auto checkFill = [](const Live& l) {
            for (u32 k = 0; k < l.n; k++)
                if (l.p[k] != l.fill) return false;
            return true;
        };
        // Steps from header to header by size and checks each block against live. An ASSERT inside
        // the lambda leaves only the lambda, so the main loop has to ask for failures itself.
        auto walk = [&](int step) {
            SCOPED_TRACE(step);
            _jqMemHeapInfo i = info(h);
            std::uintptr_t at = addr(i.start), end = addr(i.end);
            // A free block ends in a 4-byte tag that refers back to its header. Its base is not
            // assumed: the first free block sets it, and the others must give the same one.
            std::intptr_t tagBase = 0;
            bool haveBase = false, prevFree = false;
            u32 used = 0, freeN = 0, bytes = 0;
            while (at < end) {
                const auto* b = reinterpret_cast<const _memUsedHdr*>(at);
                ASSERT_LE(at + 16 + b->size, end);
                const bool isFree = b->flags & jqMEM_FLAG_FREE;
                ASSERT_EQ(bool(b->flags & jqMEM_FLAG_PREV_FREE), prevFree) << "at " << at;
                if (isFree) {
                    ASSERT_FALSE(prevFree) << "two free blocks side by side";
                    // A free block has to be large enough to hold its tag.
                    ASSERT_GE(u32(b->size), 4u);
                    u32 tag;
                    // Copied bytewise because with odd sizes the tag may lie at an unaligned
                    // address.
                    std::memcpy(&tag, reinterpret_cast<const u8*>(at + 16 + b->size - 4), 4);
                    if (!haveBase) tagBase = std::intptr_t(at) - std::intptr_t(tag);
                    haveBase = true;
                    ASSERT_EQ(std::intptr_t(at) - std::intptr_t(tag), tagBase);
                    freeN++;
                } else {
                    // Matches by header address, so a header that belongs to no current allocation
                    // is noticed.
                    auto it = std::find_if(live.begin(), live.end(),
                                           [&](const Live& l) { return addr(hdrOf(l.p)) == at; });
                    ASSERT_NE(it, live.end()) << "used block of no live allocation";
                    ASSERT_EQ(addr(it->p), at + 16 + b->pad);
                    ASSERT_LE(addr(it->p) + it->n, at + 16 + b->size);
                    ASSERT_TRUE(checkFill(*it));
                    used++;
                    // Slack is left out and the header counted, the same way the statistics do it.
                    bytes += b->size - b->slack + 16;
                }
                prevFree = isFree;
                at += 16 + b->size;
            }
            ASSERT_EQ(at, end);
            // Together with the search above, this shows that no live block was skipped by the
            // walk.
            ASSERT_EQ(used, live.size());
            EXPECT_EQ(i.blocksInUse, used);
            EXPECT_EQ(i.bytesInUse, bytes);
            EXPECT_EQ(i.bytesFree, i.totalBytes - bytes);
            EXPECT_EQ(freeBlocks(h), freeN);
        };
        testing::internal::CaptureStderr(); // a full heap reports each refusal
        for (int step = 0; step < 6000; step++) {
            // Of ten values, four allocate, four free and two reallocate; with nothing live the
            // step can only allocate.
            const u32 op = next(10);
            if (op < 4 || live.empty()) {
                const s32 code = codes[next(std::size(codes))];
                // A quarter of the requests are tiny, 0 to 7 bytes, to reach the smallest block
                // sizes.
                const u32 n = next(4) == 0 ? next(8) : next(700);
                u8* p = static_cast<u8*>(_jqMemMalloc(h, n, code));
                // A full heap is an accepted outcome here, not a failure.
                if (!p) continue;
                ASSERT_EQ(addr(p) % alignOf(code), 0u) << "code " << code;
                // Between 1 and 255, so memory that was merely zeroed is never taken for a block's
                // content.
                const u8 fill = u8(next(255) + 1);
                std::memset(p, fill, n);
                live.push_back({p, n, code, fill});
            } else if (op < 8) {
                const u32 k = next(u32(live.size()));
                ASSERT_TRUE(checkFill(live[k]));
                _jqMemFree(live[k].p);
                live.erase(live.begin() + k);
            } else {
                Live& l = live[next(u32(live.size()))];
                const s32 code = codes[next(std::size(codes))];
                // Never 0, since that would free the block while live still listed it.
                const u32 n = next(700) + 1;
                u8* p = static_cast<u8*>(_jqMemRealloc(l.p, h, n, code));
                // On null the old block is still valid, so its entry stays unchanged.
                if (!p) continue;
                ASSERT_EQ(addr(p) % alignOf(code), 0u);
                // The copy has to preserve the smaller of the two sizes, whichever way the block
                // changed.
                for (u32 k = 0; k < std::min(n, l.n); k++)
                    ASSERT_EQ(p[k], l.fill) << "byte " << k << " lost by the copy";
                std::memset(p, l.fill, n);
                l = {p, n, code, l.fill};
            }
            walk(step);
            // Stops at the first bad step; going on with a damaged heap would only bury the cause.
            if (HasFailure()) break;
        }
        testing::internal::GetCapturedStderr();
        if (HasFailure()) return;
        for (const Live& l : live)
            _jqMemFree(l.p);
        live.clear();
        // With live empty, any used block found by the walk is a leak.
        walk(-1);
        EXPECT_EQ(freeBlocks(h), 1u);
        EXPECT_EQ(info(h).bytesInUse, 0u);
    }
}

TEST_F(JqMem, DefaultParams) {
    _jqMemHeapParams p;
    ASSERT_EQ(jqMemHeapGetDefaultParams(&p), 1);
    EXPECT_EQ(p.strategy, nullptr);
    EXPECT_EQ(p.blockSize, 0u);
    EXPECT_EQ(p.param, 0u);
    EXPECT_EQ(p.allocFill, 0xAB);
    EXPECT_EQ(p.freeFill, 0xDC);
    EXPECT_EQ(p.overflowAllowed, 1);
    EXPECT_EQ(p.user[0], 0u);
    EXPECT_EQ(p.user[1], 0u);
    _jqMemHeap* h = makeHeap(256);
    p.param = 7;
    p.user[1] = 9;
    // The heap keeps the values it was given, including those the test sets in param and user;
    // passing null puts the defaults back.
    jqMemHeapSetParams(h, &p);
    _jqMemHeapParams q;
    jqMemHeapGetParams(h, &q);
    EXPECT_EQ(q.param, 7u);
    EXPECT_EQ(q.user[1], 9u);
    jqMemHeapSetParams(h, nullptr);
    jqMemHeapGetParams(h, &q);
    EXPECT_EQ(q.param, 0u);
    EXPECT_EQ(q.freeFill, 0xDC);
}

TEST_F(JqMem, MemprintKeepsMessagesUnder512) {
    std::string big(1000, 'x');
    testing::internal::CaptureStderr();
    MEMPRINT("%s", big.c_str());
    // The limit of 512 includes the terminating zero, so 511 of the 1000 characters are printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr().size(), 511u);
}

#ifndef NDEBUG
// Exists only in builds with asserts, because the check is an assert and vanishes under NDEBUG.
// The call comes from a second thread inside the death test's child process, and the pattern is
// matched against the assert text on stderr.
TEST_F(JqMem, OnlyTheMainThreadMayCall) {
    _jqMemHeap* h = makeHeap(256);
    EXPECT_DEATH(
        {
            std::thread t([h] { _jqMemMalloc(h, 16, 4); });
            t.join();
        },
        "g_mainThread");
}
#endif

} // namespace
