/*
 * Checks that a display list called repeatedly is drawn from cached decoded vertices, and that the
 * cache follows writes to the list and to the arrays it indexes. A test records a small list,
 * calls it, changes memory, lets the cache learn of the change through a flush, a memory note or a
 * new recording, and calls it again. Pixels show whether the right geometry was drawn, while the
 * counters show how the call was served. Counters are compared as differences, since they run on
 * from one test to the next.
 */
#include "GXTestUtil.h"

#include "platform/gx/GXDraw.h"
#include "platform/gx/GXListCache.h"
#include "platform/os/OSCache.h"

using namespace gxtest;

namespace {

// Quads whose corners are read by index from position and colour arrays.
struct Corner {
    // The layout must match indexed_format(): two 16-bit coordinates, then four colour bytes at
    // offset 4, eight bytes in all.
    s16 x, y;
    u8 r, g, b, a;
};

void indexed_format() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}

// Both attributes walk the same memory with a stride of 8, the colour starting 4 bytes in. The
// list stores only indices, so rewriting the corners changes what an unchanged list draws.
void set_arrays(Corner* c) {
    GXSetArray(GX_VA_POS, &c[0].x, sizeof(Corner));
    GXSetArray(GX_VA_CLR0, &c[0].r, sizeof(Corner));
}

// Corners run top left, top right, bottom right, bottom left, so indices 0 to 2 alone make the
// upper right triangle.
void square(Corner* c, int x, int y, int size, GXColor col) {
    const int xs[4] = {x, x + size, x + size, x}, ys[4] = {y, y, y + size, y + size};
    for (int i = 0; i < 4; ++i)
        c[i] = {s16(xs[i]), s16(ys[i]), col.r, col.g, col.b, col.a};
}

// Two quads on the same four corners (the second drawn over the first): four distinct vertices.
u32 record_quads(u8* list, u32 size) {
    // Until GXEndDisplayList the commands go into the buffer and nothing is drawn. Each quad takes
    // 3 bytes of header and 4 * 2 index bytes, so two take 22, padded to 32.
    GXBeginDisplayList(list, size);
    for (int q = 0; q < 2; ++q) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (u8 i = 0; i < 4; ++i) {
            GXPosition1x8(i);
            GXColor1x8(i);
        }
        GXEnd();
    }
    return GXEndDisplayList();
}

const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kClear{0, 0, 0, 0};

} // namespace

TEST(GXListCache, ListDrawnOnceDecodesOnceAndDrawsIndexed) {
    setup_2d();
    indexed_format();
    alignas(32) static u8 list[128];
    static Corner corners[4];
    square(corners, 10, 10, 20, GXColor{255, 0, 0, 255});
    set_arrays(corners);
    const u32 n = record_quads(list, sizeof list);
    ASSERT_GT(n, 0u);
    // Taken after recording and before the first call, so the three calls account for the whole
    // difference: one build and two hits.
    const gx::ListCacheStats before = gx::list_cache_stats();
    const u64 verts = gx::draw_stats().vertices;
    for (int i = 0; i < 3; ++i) {
        // The matrix changes between calls, yet one entry must serve them all, so the translation
        // cannot be part of the cached vertices. The copies start at x = 10, 50 and 90.
        load_translation(f32(40 * i), 0);
        GXCallDisplayList(list, n);
    }
    const gx::ListCacheStats after = gx::list_cache_stats();
    EXPECT_EQ(after.builds - before.builds, 1u);
    EXPECT_EQ(after.hits - before.hits, 2u);
    EXPECT_EQ(gx::draw_stats().vertices - verts, 3u * 4u)
        << "eight vertices in the list, four distinct";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near(efb_pixel(20 + 40 * i, 20), kRed)) << "copy " << i;
}

TEST(GXListCache, ArraysRewrittenAndFlushedDrawTheNewGeometry) {
    setup_2d();
    indexed_format();
    alignas(32) static u8 list[128];
    static Corner corners[4];
    square(corners, 10, 100, 20, GXColor{255, 0, 0, 255});
    set_arrays(corners);
    const u32 n = record_quads(list, sizeof list);
    GXCallDisplayList(list, n);
    ASSERT_TRUE(near(efb_pixel(20, 110), kRed));
    // Moved and recoloured in place, handed back to the graphics processor as the console needs.
    square(corners, 100, 100, 20, GXColor{0, 255, 0, 255});
    // This flush tells the cache that the corners changed; the next call then decodes the vertices
    // again but keeps the entry.
    DCFlushRange(corners, sizeof corners);
    const gx::ListCacheStats before = gx::list_cache_stats();
    GXCallDisplayList(list, n);
    const gx::ListCacheStats after = gx::list_cache_stats();
    EXPECT_TRUE(near(efb_pixel(110, 110), kGreen));
    EXPECT_EQ(after.redecodes - before.redecodes, 1u) << "the list itself is kept";
    EXPECT_EQ(after.builds, before.builds);
    // A write that touches neither the list nor the bytes it reads keeps everything.
    static Corner elsewhere[4];
    DCStoreRange(elsewhere, sizeof elsewhere);
    GXCallDisplayList(list, n);
    EXPECT_EQ(gx::list_cache_stats().hits - after.hits, 1u);
}

TEST(GXListCache, MemoryReusedForAnotherListAndArraysDrawsTheNewOnes) {
    setup_2d();
    indexed_format();
    alignas(32) static u8 list[128];
    static Corner corners[4];
    square(corners, 10, 200, 20, GXColor{255, 0, 0, 255});
    set_arrays(corners);
    // The argument is evaluated first, so recording has ended before the list is called.
    GXCallDisplayList(list, record_quads(list, sizeof list));
    ASSERT_TRUE(near(efb_pixel(20, 210), kRed));
    // The same bytes now hold another list recorded by its new owner (one triangle, the same size
    // after padding), and other arrays loaded from disc.
    GXBeginDisplayList(list, sizeof list);
    // No flush follows this recording in the test, so recording over the buffer must itself make
    // the old entry stale.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    for (u8 i = 0; i < 3; ++i) {
        GXPosition1x8(i);
        GXColor1x8(i);
    }
    GXEnd();
    const u32 n = GXEndDisplayList();
    square(corners, 200, 200, 20, GXColor{0, 255, 0, 255});
    os::note_memory_written(corners, sizeof corners); // as the disc's transfer reports it
    GXCallDisplayList(list, n);
    // The triangle is (200, 200), (220, 200), (220, 220). Point (216, 204) lies above its diagonal
    // and is filled; (204, 216) lies below it, where the old quads would have painted.
    EXPECT_TRUE(near(efb_pixel(216, 204), kGreen));
    EXPECT_TRUE(near(efb_pixel(204, 216), kClear)) << "a triangle, not the old quads";
    EXPECT_TRUE(near(efb_pixel(20, 210), kRed)) << "the first drawing stays where it was";
}

TEST(GXListCache, ArraysRewrittenEveryFrameReuseOneEntry) {
    setup_2d();
    indexed_format();
    alignas(32) static u8 list[128];
    static Corner corners[4];
    square(corners, 10, 300, 20, GXColor{255, 0, 0, 255});
    set_arrays(corners);
    const u32 n = record_quads(list, sizeof list);
    GXCallDisplayList(list, n);
    const gx::ListCacheStats before = gx::list_cache_stats();
    static u8 xfb[16];
    // Each frame changes the corners once and calls the list once, giving 20 redecodes. The entry
    // count must not grow, or an array animated every frame would fill the cache with outdated
    // versions.
    for (int frame = 0; frame < 20; ++frame) {
        square(corners, 10 + frame * 10, 300, 20, GXColor{255, 0, 0, 255});
        DCFlushRange(corners, sizeof corners);
        GXCallDisplayList(list, n);
        GXCopyDisp(xfb, GX_FALSE);
    }
    const gx::ListCacheStats after = gx::list_cache_stats();
    EXPECT_EQ(after.entries, before.entries);
    EXPECT_EQ(after.redecodes - before.redecodes, 20u);
    EXPECT_EQ(after.builds, before.builds);
    EXPECT_TRUE(near(efb_pixel(10 + 19 * 10 + 5, 310), kRed));
}

TEST(GXListCache, DamagedListStaysRefusedAfterBeingDrawnWhole) {
    setup_2d();
    indexed_format();
    alignas(32) static u8 list[128];
    static Corner corners[4];
    square(corners, 300, 10, 20, GXColor{255, 0, 0, 255});
    set_arrays(corners);
    const u32 n = record_quads(list, sizeof list);
    GXCallDisplayList(list, n);
    list[0] = 0x61; // an unknown command, written and flushed
    DCFlushRange(list, n);
    setup_2d(); // a cleared frame
    // Format and arrays are set again after setup_2d() so that the damaged byte is the only reason
    // left for a refusal.
    indexed_format();
    set_arrays(corners);
    const u32 refused = gx::stream_stats().refused_lists;
    // Called twice because the refusal must hold: neither call may fall back on the vertices
    // decoded while the list was whole, and each one is counted.
    GXCallDisplayList(list, n);
    GXCallDisplayList(list, n);
    EXPECT_EQ(gx::stream_stats().refused_lists, refused + 2);
    EXPECT_TRUE(near(efb_pixel(310, 20), kClear));
}

// Positions and colours in arrays of their own: a write into one decodes only its attribute, and
// what the other held stays drawn.
TEST(GXListCache, ArraysWrittenApartEachKeepTheOthersVertices) {
    setup_2d();
    indexed_format();
    struct Pos {
        s16 x, y;
    };
    alignas(32) static u8 list[128];
    // Each array starts on its own 32-byte cache line, so flushing one does not reach into the
    // other's bytes.
    alignas(32) static Pos pos[4];
    alignas(32) static u8 clr[4][4];
    auto place = [](int x, int y) {
        const int xs[4] = {x, x + 20, x + 20, x}, ys[4] = {y, y, y + 20, y + 20};
        for (int i = 0; i < 4; ++i) pos[i] = {s16(xs[i]), s16(ys[i])};
        DCFlushRange(pos, sizeof pos);
    };
    auto paint = [](GXColor c) {
        for (auto& v : clr) v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
        DCFlushRange(clr, sizeof clr);
    };
    place(10, 400);
    paint(GXColor{255, 0, 0, 255});
    GXSetArray(GX_VA_POS, pos, sizeof(Pos));
    GXSetArray(GX_VA_CLR0, clr, 4);
    const u32 n = record_quads(list, sizeof list);
    GXCallDisplayList(list, n);
    ASSERT_TRUE(near(efb_pixel(20, 410), kRed));
    const gx::ListCacheStats before = gx::list_cache_stats();
    // One change and the colour expected after it; x is the left edge where the quad should then
    // be.
    struct Step {
        int x;
        bool recolour;
        RGBA want;
    };
    // Moved (twice, the second from the kept vertices), recoloured in place, then both at once.
    for (const Step& s : {Step{60, false, kRed}, Step{110, false, kRed}, Step{110, true, kGreen},
                          Step{160, true, kRed}}) {
        // Skips the move only for the step {110, true}, which must write colours alone. The step
        // to 160 writes both arrays.
        if (s.x != 110 || !s.recolour) place(s.x, 400);
        if (s.recolour) paint(s.want.r ? GXColor{255, 0, 0, 255} : GXColor{0, 255, 0, 255});
        GXCallDisplayList(list, n);
        EXPECT_TRUE(near(efb_pixel(s.x + 10, 410), s.want)) << "at " << s.x;
    }
    const gx::ListCacheStats after = gx::list_cache_stats();
    // One redecode for each of the four calls: the last step flushes two arrays before its call
    // but still counts once.
    EXPECT_EQ(after.redecodes - before.redecodes, 4u);
    EXPECT_EQ(after.builds, before.builds);
}
