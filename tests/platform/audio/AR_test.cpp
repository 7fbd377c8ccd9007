/*
 * Exercises the audio memory allocator and the copies in and out of it. Blocks are taken and
 * released as a stack, and a copy request reports failure through its own flag while still calling
 * back.
 */
#include "platform/audio/AR.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/audio/ARQ.h"
#include "tests/platform/soundkit/KitFixture.h"

namespace {

// Counts callbacks, so a request that fails without completing would show.
int g_done = 0;
void done(ARQRequest*) {
    ++g_done;
}

TEST(AR, BlocksComeAndGoInStackOrderAndCopiesStayInside) {
    kittest::start_platform(); // a two-entry stack, as the sound library starts it
    ar_host_reset();
    const u32 a = ARAlloc(100);
    // 100 bytes take up 128, which is where this block starts.
    const u32 b = ARAlloc(50);
    EXPECT_EQ(a, AR_BASE);
    EXPECT_EQ(b, AR_BASE + 128) << "blocks are rounded up to 32 bytes";
    EXPECT_EQ(ARAlloc(1), 0u) << "the block stack is full";

    const char text[] = "sample bytes";
    char back[sizeof text] = {};
    ARQRequest r;
    g_done = 0;
    ARQPostRequest(&r, 1, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW,
                   reinterpret_cast<std::uintptr_t>(text), b, sizeof text, done);
    EXPECT_FALSE(r.failed);
    ARQPostRequest(&r, 1, ARQ_TYPE_ARAM_TO_MRAM, ARQ_PRIORITY_LOW, b,
                   reinterpret_cast<std::uintptr_t>(back), sizeof back, done);
    EXPECT_STREQ(back, text);
    // 13 bytes from 4 before the end would run 9 past it.
    ARQPostRequest(&r, 1, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW,
                   reinterpret_cast<std::uintptr_t>(text), AR_SIZE - 4, sizeof text, done);
    EXPECT_TRUE(r.failed) << "past the end of audio memory";
    EXPECT_EQ(g_done, 3) << "every request completes";

    u32 length = 0;
    // Frees the newest block first and reports its rounded length, 64 for the 50 asked; an empty
    // stack gives 0 for both.
    EXPECT_EQ(ARFree(&length), b);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(ARFree(&length), a);
    EXPECT_EQ(ARFree(&length), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(ARAlloc(AR_SIZE), 0u) << "more than there is";
}

} // namespace
