/*
 * Exercises the game's allocation wrappers on the real heap layout, which is built afresh for each
 * test and reset after it. Each test allocates, asks the heap's own info which heap the block lies
 * in, and frees it again, so the count of used blocks shows leaks. The movie and overflow cases
 * check that a request which does not fit moves on to another heap.
 */
#include "tests/support/GameHeaps.h"
#include "kernel/qx_mem.h"

#include "kernel/jqMemHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::uintptr_t addr(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The heap's end address is exclusive, so a pointer equal to it counts as outside.
bool inside(_jqMemHeap* h, const void* p) {
    _jqMemHeapInfo i{};
    jqMemHeapGetInfo(h, &i);
    return addr(p) >= addr(i.start) && addr(p) < addr(i.end);
}

u32 blocksInUse(_jqMemHeap* h) {
    _jqMemHeapInfo i{};
    jqMemHeapGetInfo(h, &i);
    return i.blocksInUse;
}

// The reset also runs when starting the heaps fails, so one broken start does not leak into the
// next test.
class QxMem : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
    }
    void TearDown() override { jqMemSystemResetForTest(); }
};

TEST_F(QxMem, GameMallocUsesThePermanentHeap) {
    void* p = game_malloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(inside(permanent_heap, p));
    EXPECT_EQ(addr(p) % 16, 0u);
    EXPECT_EQ(blocksInUse(permanent_heap), 1u);
    game_free(p);
    EXPECT_EQ(blocksInUse(permanent_heap), 0u);
}

TEST_F(QxMem, KitMemoryFunctions) {
    RwMemoryFunctions* f = setup_memory_functions();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rwfree, &_rwDolphinHeapFree);

    auto* a = static_cast<u8*>(f->rwmalloc(24, 0));
    ASSERT_TRUE(inside(permanent_heap, a));
    std::memset(a, 9, 24);
    // The block may move when it grows, so the old pointer is replaced; the first 24 bytes must
    // come along.
    a = static_cast<u8*>(f->rwrealloc(a, 2000, 0));
    ASSERT_TRUE(inside(permanent_heap, a));
    EXPECT_EQ(std::count(a, a + 24, 9), 24);
    auto* c = static_cast<u8*>(f->rwcalloc(10, 30, 0));
    ASSERT_TRUE(inside(permanent_heap, c));
    EXPECT_EQ(std::count(c, c + 300, 0), 300);
    f->rwfree(a);
    f->rwfree(c);
    EXPECT_EQ(blocksInUse(permanent_heap), 0u);
    // 2^40 has no bits in its low 32, so a size narrowed to u32 would read as zero instead of too
    // large.
    EXPECT_EQ(f->rwmalloc(std::size_t(1) << 40, 0), nullptr);
}

TEST_F(QxMem, SoundAndFileLibraryWrappers) {
    void* a = quibHeapAlloc(VORQTAZK_HEAP, 100);
    void* b = quibAlignedHeapAlloc(VORQTAZK_HEAP, 100);
    ASSERT_TRUE(inside(VORQTAZK_HEAP, a));
    ASSERT_TRUE(inside(VORQTAZK_HEAP, b));
    EXPECT_EQ(addr(b) % 32, 0u);
    // Pointers from both allocators go through the same quibHeapFree below, so the aligned one
    // needs no free of its own.
    a = quibHeapRealloc(VORQTAZK_HEAP, a, 300);
    ASSERT_TRUE(inside(VORQTAZK_HEAP, a));
    quibHeapFree(a);
    quibHeapFree(b);
    EXPECT_EQ(blocksInUse(VORQTAZK_HEAP), 0u);

    // Their names and lines show in the overflow message.
    struct Case {
        // Lambdas without captures convert to plain function pointers. Each asks for 1 << 20
        // bytes, printed as 1024 K.
        void* (*call)();
        const char* line;
    };
    const Case cases[] = {
        {[] { return quibHeapAlloc(VORQTAZK_HEAP, 1 << 20); }, "file: vorqMem L: 58\n"},
        {[] { return quibAlignedHeapAlloc(VORQTAZK_HEAP, 1 << 20); }, "file: vorqMem L: 66\n"},
        {[] { return quibHeapRealloc(VORQTAZK_HEAP, nullptr, 1 << 20); }, "file: vorqMem L: 75\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        void* p = c.call();
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, std::string(">> OVERFLOW_HEAP: size: 1024.000000 K heap: VORQTAZK heap, ") +
                           c.line);
        // The request is still met, from the overflow heap, so the message is a warning and the
        // pointer must be freed.
        EXPECT_TRUE(inside(overflow_heap, p));
        quibHeapFree(p);
    }
    testing::internal::CaptureStderr();
    // This block was already freed above; the second free must be reported under the wrapper's own
    // name and line.
    quibHeapFree(a);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("file: vorqMem L: 82"),
              std::string::npos);
}

TEST_F(QxMem, MovieMemoryIsPlacedByTheMovieStrategy) {
    _jqMemHeapInfo movie{};
    jqMemHeapGetInfo(movie_heap, &movie);
    struct Case {
        u32 size;
        _jqMemHeap** heap;
    };
    for (Case c : {Case{1000, &wave_heap}, Case{4u << 20, &section_heap},
                   Case{0xB00000 - 4096, &section_heap}, Case{16u << 20, &overflow_heap}}) {
        SCOPED_TRACE(c.size);
        auto* p = static_cast<u8*>(_MovieSmallMalloc(c.size, 5, "movie", "movie.cpp", 1));
        ASSERT_TRUE(inside(*c.heap, p));
        EXPECT_EQ(addr(p) % 32, 0u);
        // The byte just before the block holds the padding added for alignment; stepping back over
        // it and the 16-byte header reaches the record, which names the movie heap although
        // another heap served the request.
        EXPECT_EQ(reinterpret_cast<const _memUsedHdr*>(p - 16 - p[-1])->reqHeap, movie.index);
        MovieFree(p);
        // The wave heap has 11 blocks in use without any movie memory, so that is its level after
        // the free.
        EXPECT_EQ(blocksInUse(*c.heap), *c.heap == wave_heap ? 11u : 0u);
    }
    // With the section heap taken, a big block comes from the permanent heap.
    void* hold = _jqMemMalloc(section_heap, 0xB00000 - 8192, 4);
    ASSERT_NE(hold, nullptr);
    void* big = _MovieBigMalloc(4u << 20, 4, "big");
    EXPECT_TRUE(inside(permanent_heap, big));
    MovieFree(big);

    auto* z = static_cast<u8*>(_MovieSmallCalloc(10, 10, 4, "calloc"));
    ASSERT_TRUE(inside(wave_heap, z));
    EXPECT_EQ(std::count(z, z + 100, 0), 100);
    MovieFree(z);
}

} // namespace
