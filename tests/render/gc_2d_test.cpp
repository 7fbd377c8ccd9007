// The 2D quad pool, the corners it sends the graphics processor and what a batch draws.
#include "render/gc_2d.h"

#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwRenderState.h"

#include "tests/platform/gx/GXTestUtil.h"
#include "tests/platform/kit3d/KitTestUtil.h"

#include <cstring>
#include <vector>

namespace {

// The pool is global, so its slots, the place where the next search starts and the length of the
// draw queue are cleared together. Quads obtained earlier must not be used after this, because
// their slots may be handed out again.
void reset_pool() {
    std::memset(is_allocated, 0, sizeof(is_allocated));
    first_potentially_available_location = 0;
    num_visible_objects = 0;
}

// A texture of w x h texels of one colour.
RwTexture* solid_texture(int w, int h, RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a = 255) {
    // The caller owns the texture and has to destroy it.
    RwTexture* t = RwTextureCreate(kittest::solid_raster(w, h, r, g, b, a));
    // Clamping keeps samples at the border from wrapping round to the opposite edge.
    RwTextureSetAddressing(t, rwTEXTUREADDRESSCLAMP);
    return t;
}

TEST(Pfx2dPool, TheHundredAndFirstFailsAndAFreedSlotIsTakenNext) {
    reset_pool();
    pfx2d_obj* q[PFX2D_POOL_SIZE];
    for (s32 i = 0; i < PFX2D_POOL_SIZE; ++i) {
        q[i] = pfx2d_alloc_obj();
        ASSERT_NE(q[i], nullptr);
        EXPECT_EQ(q[i]->pool_index, u32(i));
        EXPECT_EQ(q[i]->src_blend, u32(rwBLENDSRCALPHA));
        EXPECT_EQ(q[i]->dst_blend, u32(rwBLENDINVSRCALPHA));
    }
    // A full pool gives null instead of reusing a quad that is still held.
    EXPECT_EQ(pfx2d_alloc_obj(), nullptr);
    pfx2d_free_obj(q[5]);
    EXPECT_EQ(pfx2d_alloc_obj(), q[5]);
    // The search goes on after the slot last taken, wrapping round.
    pfx2d_free_obj(q[2]);
    pfx2d_free_obj(q[9]);
    // Slot 5 was taken last, so the search starts at 6 and meets 9 first. It then wraps round and
    // finds 2, though 2 is the lower index and was freed earlier.
    EXPECT_EQ(pfx2d_alloc_obj(), q[9]);
    EXPECT_EQ(pfx2d_alloc_obj(), q[2]);
    reset_pool();
}

// The queue has as many places as the pool has quads, but one quad may be queued repeatedly. Calls
// beyond the limit are dropped, and beginning a new batch empties the queue.
TEST(Pfx2dPool, ADoublyQueuedQuadCannotOverrunTheQueue) {
    reset_pool();
    pfx2d_obj* q = pfx2d_alloc_obj();
    pfx2d_build_default_geometry(q);
    pfx2d_begin_render();
    for (s32 i = 0; i < PFX2D_POOL_SIZE + 20; ++i)
        pfx2d_render(q);
    EXPECT_EQ(num_visible_objects, PFX2D_POOL_SIZE);
    pfx2d_begin_render();
    EXPECT_EQ(num_visible_objects, 0);
    reset_pool();
}

class Gc2dTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
    void SetUp() override {
        KitEngine::SetUp();
        // The pool is cleared on both sides of a test, so quads that a test leaves allocated do
        // not reach the next one.
        reset_pool();
    }
    void TearDown() override {
        reset_pool();
        KitEngine::TearDown();
    }
};

TEST_F(Gc2dTest, AScaledQuadCoversThePixelsOfItsPositionAndScale) {
    RwTexture* t = solid_texture(64, 32, 200, 40, 10);
    pfx2d_obj* q = pfx2d_alloc_obj();
    q->texture = t;
    // The default geometry takes its size from the texture, so the texture has to be set first.
    pfx2d_build_default_geometry(q);
    EXPECT_EQ(q->width, 64);
    EXPECT_EQ(q->height, 32);
    q->x = 100;
    q->y = 50;
    q->scale_x = 2.0f;
    q->scale_y = 1.0f;
    native2d_instance_geometry(q);
    // Positions count up from the bottom, corners down from the top. The bottom edge is 480 - 50 =
    // 430, the top 430 - 32 = 398 and the right edge 100 + 64 * 2 = 228. The order is bottom left,
    // top left, top right, bottom right.
    const s16 want[4][2] = {{100, 430}, {100, 398}, {228, 398}, {228, 430}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q->gx_corners[i].x, want[i][0]) << i;
        EXPECT_EQ(q->gx_corners[i].y, want[i][1]) << i;
        EXPECT_EQ(q->gx_corners[i].a, 255);
    }
    // Texel centres: the bottom corner samples the image's bottom row.
    EXPECT_FLOAT_EQ(q->gx_corners[0].s, 0.5f / 64);
    EXPECT_FLOAT_EQ(q->gx_corners[0].t, 31.5f / 32);
    EXPECT_FLOAT_EQ(q->gx_corners[2].s, 63.5f / 64);
    EXPECT_FLOAT_EQ(q->gx_corners[2].t, 0.5f / 32);

    gxtest::setup_2d();
    pfx2d_begin_render();
    pfx2d_render(q);
    // After drawing, the quad is marked clean and holds the position and scale it was drawn with.
    EXPECT_EQ(q->dirty, 0u);
    EXPECT_EQ(q->drawn_x, 100);
    EXPECT_FLOAT_EQ(q->drawn_scale_x, 2.0f);
    pfx2d_end_render();
    std::vector<u8> px;
    ASSERT_TRUE(gx_read_efb_rgba(0, 0, 640, 480, &px));
    // The scan takes in a margin of 18 to 22 pixels on each side. Edges are half open: column 227
    // must be lit and column 228 dark.
    int inside = 0, outside = 0;
    for (int y = 380; y < 450; ++y)
        for (int x = 80; x < 250; ++x) {
            const bool lit = px[size_t(y * 640 + x) * 4] > 100;
            const bool in = x >= 100 && x < 228 && y >= 398 && y < 430;
            (in ? inside : outside) += lit == in ? 0 : 1;
        }
    EXPECT_EQ(inside, 0) << "pixels of the quad left dark";
    EXPECT_EQ(outside, 0) << "pixels outside the quad drawn";
    EXPECT_TRUE(gxtest::near_rgb(gxtest::efb_pixel(150, 410), {200, 40, 10, 255}));
    RwTextureDestroy(t);
}

// The map's green channel multiplies the corner alpha, and its own alpha is ignored. To show this,
// one map is opaque with green 0 and hides the quad, while the other has alpha 0 with green 128
// and gives 250 * 128 / 255, about 125, on black.
TEST_F(Gc2dTest, AnAlphaMapsGreenChannelScalesTheQuadsAlpha) {
    RwTexture* t = solid_texture(16, 16, 250, 250, 250);
    RwTexture* none = solid_texture(16, 16, 255, 0, 255, 255);
    RwTexture* half = solid_texture(16, 16, 0, 128, 0, 0);
    struct Case {
        const char* what;
        RwTexture* map;
        u8 alpha;
        int r;
    } cases[] = {
        {"no map", nullptr, 255, 250},
        {"corner alpha 0", nullptr, 0, 0},
        {"green 0, opaque map", none, 255, 0},
        {"green 128", half, 255, 125},
    };
    for (const Case& c : cases) {
        gxtest::setup_2d();
        pfx2d_begin_render();
        pfx2d_obj* q = pfx2d_alloc_obj();
        q->texture = t;
        pfx2d_build_default_geometry(q);
        q->alpha_map = c.map;
        for (pfx2d_corner& k : q->corners)
            k.alpha = c.alpha;
        q->x = q->y = 10;
        pfx2d_render(q);
        pfx2d_end_render();
        // The quad covers 10 to 25 in both directions, so (18, 18) from the bottom left lies well
        // inside it.
        EXPECT_TRUE(gxtest::near_rgb(gxtest::efb_pixel(18, 480 - 18), {c.r, c.r, c.r, 0}, 3))
            << c.what;
        // The quad goes back to the pool in each round, while the textures are shared by the cases
        // and destroyed after the loop.
        pfx2d_free_obj(q);
    }
    RwTextureDestroy(t);
    RwTextureDestroy(none);
    RwTextureDestroy(half);
}

// The states are first given values that differ from those a batch uses. Afterwards the cull mode
// and projection are back as they were, but depth testing and blending stay at the batch's own
// values: the test that was off is now on, and the source blend is no longer rwBLENDONE.
TEST_F(Gc2dTest, AnEmptyBatchStillChangesAndRestoresTheStates) {
    gxtest::setup_2d();
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLFRONT));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDONE));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, nullptr);
    // The projection is read as seven floats, its type followed by six matrix terms.
    f32 before[7];
    GXGetProjectionv(before);
    pfx2d_begin_render();
    pfx2d_end_render();
    auto get = [](RwRenderState s) {
        RwUInt32 v = 0;
        RwRenderStateGet(s, &v);
        return v;
    };
    EXPECT_EQ(get(rwRENDERSTATECULLMODE), RwUInt32(rwCULLMODECULLFRONT));
    EXPECT_EQ(get(rwRENDERSTATEZTESTENABLE), 1u);
    EXPECT_EQ(get(rwRENDERSTATEZWRITEENABLE), 1u);
    EXPECT_EQ(get(rwRENDERSTATEVERTEXALPHAENABLE), 1u);
    EXPECT_EQ(get(rwRENDERSTATESRCBLEND), RwUInt32(rwBLENDSRCALPHA));
    EXPECT_EQ(get(rwRENDERSTATEDESTBLEND), RwUInt32(rwBLENDINVSRCALPHA));
    f32 after[7];
    GXGetProjectionv(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
}

} // namespace
