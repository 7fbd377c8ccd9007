// The particle back end: the quads it draws for a frame of particles, and nothing for an empty one.
#include "render/pfx2d.h"

#include "pfx/qx_particle.h"
#include "pfx/texture_anim.h"
#include "platform/gx/GXDraw.h"
#include "platform/gx/GXState.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwTexture.h"

#include "tests/platform/kit3d/KitTestUtil.h"
#include "tests/support/Golden.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Side of the square render target in pixels; the read-back pictures are indexed with it, four
// bytes to a pixel and kSize * 4 bytes to a row.
constexpr int kSize = 64;

// 4 x 4 texels: red, green / blue, yellow quadrants, as a 2 x 2 flip-book sheet.
RwTexture* quadrant_texture() {
    RwRaster* raster = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage* im = RwImageCreate(4, 4, 32);
    RwImageAllocatePixels(im);
    const RwUInt8 colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Halving the coordinates picks the quadrant: x = 3, y = 1 gives 0 * 2 + 1 = 1, green,
            // and x = 1, y = 2 gives 1 * 2 + 0 = 2, blue.
            const RwUInt8* c = colours[(y / 2) * 2 + x / 2];
            // Rows are taken as 16 bytes apart, 4 texels of 4 bytes with no padding between them.
            RwUInt8* p = im->cpPixels + (y * 4 + x) * 4;
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    RwRasterSetFromImage(raster, im);
    RwImageDestroy(im);
    RwTexture* t = RwTextureCreate(raster);
    RwTextureSetAddressing(t, rwTEXTUREADDRESSCLAMP);
    return t;
}

// Gives a test a camera with a kSize target, the quadrant texture and a freshly initialised
// particle instance. lay_out comes first, since it provides the memory that field() points into;
// set_count and draw follow, and draw returns the picture as bytes.
class ParticleRenderTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
    void SetUp() override {
        kittest::KitEngine::SetUp();
        scene.Create(kSize);
        texture = quadrant_texture();
        pfxvm_init(&inst);
    }
    void TearDown() override {
        // The texture and the scene were made under the running engine, so they go before the base
        // class shuts it down.
        RwTextureDestroy(texture);
        scene.Destroy();
        kittest::KitEngine::TearDown();
    }

    // Sizes and carves up the particle memory. The masks and the capacity have to be set before
    // the size is asked for, because the size and the layout are both worked out from the
    // instance. A second call refills the vector, so pointers taken from field() earlier must not
    // be kept across it.
    void lay_out(u32 render_mask, u32 prop_mask, s32 capacity) {
        inst.render_mask = render_mask;
        inst.prop_mask = prop_mask;
        inst.capacity = capacity;
        // The zero fill matters: a test that writes no position or rotation gets a particle at the
        // origin, unturned.
        memory.assign(pfx_particle_memory_size(&inst), 0);
        pfx_particle_memory_layout(&inst, memory.data());
        // The camera's world matrix, as the effect drawing copies it in.
        mat_set_identity(inst.camera_matrix);
        // Row 3 is the translation, so the camera stands at z = -4, four units from the plane z =
        // 0 where the particles lie.
        inst.camera_matrix[3][2] = -4.0f;
        inst.texture = texture;
        inst.iflags |= PFXI_TEXTURE;
    }
    // Looks up base and stride anew on each call, so it follows whatever layout the masks
    // produced. Valid only after lay_out.
    f32* field(u32 id, s32 i) {
        return pfx_f32_at(pfx_get_field(&inst, -2, id), pfx_get_struct_size(&inst, id), i);
    }
    // The count is kept twice, in the instance and in the current frame, and particle_render is
    // handed both, so they must agree.
    void set_count(s32 n) {
        inst.live_count = n;
        inst.frames[inst.cur_frame].count = n;
    }
    std::vector<RwUInt8> draw() {
        const RwRGBA black = {0, 0, 0, 255};
        // Clearing colour and depth makes a picture independent of the one before, so a test can
        // draw several times and compare.
        RwCameraClear(scene.camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(scene.camera);
        particle_render(&inst, 0, &inst.frames[inst.cur_frame], inst.cur_frame);
        RwCameraEndUpdate(scene.camera);
        RwGameCubeCameraTextureFlush(scene.target, TRUE);
        return kittest::read_raster(scene.target);
    }
    // Bounding box {x0, y0, x1, y1} of the pixels that are not black.
    static std::array<int, 4> extent(const std::vector<RwUInt8>& px) {
        // The box starts inside out, so an all-black picture returns {64, 64, -1, -1}; callers
        // check element 2 for -1 to mean that nothing was drawn.
        std::array<int, 4> box = {kSize, kSize, -1, -1};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const RwUInt8* p = &px[(y * kSize + x) * 4];
                if (p[0] + p[1] + p[2] == 0) continue;
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                       std::max(box[3], y)};
            }
        return box;
    }

    kittest::CameraScene scene;
    RwTexture* texture = nullptr;
    pfx_instance inst;
    std::vector<u8> memory;
};

TEST_F(ParticleRenderTest, ThreeRotatedFlipBookParticlesUnderAPointLightMatchTheGolden) {
    lay_out(0x272, PFXPM_AGE, 3);
    inst.iflags &= ~PFXI_GLOBAL_SIZE; // per-particle sizes
    pfx_texture_animate(&inst, 4, 2, 2, 4, 10.0f);
    const f32 x[3] = {-1.1f, 0.0f, 1.1f}, size[3] = {1.0f, 0.8f, 0.6f}, age[3] = {5, 25, 35};
    for (s32 i = 0; i < 3; ++i) {
        f32* p = field(PFXRF_POSITION, i);
        p[0] = x[i], p[1] = 0.2f * i, p[2] = 0.0f;
        *field(PFXRF_SIZE, i) = size[i];
        *field(PFXRF_ROTATION, i) = 1.5707964f;
        *field(PFXPP_AGE, i) = age[i];
        // A colour takes up one 32-bit slot of four packed bytes, hence the cast of the float
        // pointer.
        pfx_native_set_rgba(reinterpret_cast<u32*>(field(PFXRF_COLOR, i)), 128, 128, 128, 255);
    }
    // A red light beside the third particle.
    inst.iflags |= PFXI_LIGHT;
    pfx_native_set_rgba(&inst.light_rgba, 255, 0, 0, 255);
    // The third particle is at (1.1, 0.2 * 2, 0), so the light is half a unit from it on the
    // camera's side, while the first particle is 2.2 units away in x alone.
    inst.light_pos[0] = 1.1f, inst.light_pos[1] = 0.4f, inst.light_pos[2] = -0.5f;
    inst.light_attn[0] = 1.0f, inst.light_attn[1] = 0.0f, inst.light_attn[2] = 2.0f;
    set_count(3);
    const std::vector<RwUInt8> px = draw();

    // A negative result stands for a golden image that could not be loaded, so it is ruled out
    // before the tolerance is applied.
    const int worst = golden_worst_difference("tests/render/golden/pfx_batch.rgba", px);
    ASSERT_GE(worst, 0) << "missing golden image tests/render/golden/pfx_batch.rgba";
    EXPECT_LE(worst, 3);
}

TEST_F(ParticleRenderTest, RotationTurnsTheQuadsWidthOntoTheUpAxis) {
    lay_out(0x42, 0, 1);
    inst.global_size = 2.0f;
    set_count(1);
    // Where the texture's first row (red, then green) lies: along a row or along a column.
    auto red_and_green = [&](const std::vector<RwUInt8>& px) {
        const auto box = extent(px);
        // The samples sit a quarter of the way in from the edges, near the middle of the quadrants
        // and away from blended borders. A box from 16 to 48 is sampled at 24 and 40.
        const int x0 = box[0] + (box[2] - box[0]) / 4, x1 = box[2] - (box[2] - box[0]) / 4;
        const int y0 = box[1] + (box[3] - box[1]) / 4, y1 = box[3] - (box[3] - box[1]) / 4;
        // A colour that is not found keeps -1, which the assertions below check before comparing
        // positions.
        std::vector<std::array<int, 2>> at(2, {-1, -1});
        for (int y : {y0, y1})
            for (int x : {x0, x1}) {
                const RwUInt8* p = &px[(y * kSize + x) * 4];
                if (p[0] > 200 && p[1] < 50 && p[2] < 50) at[0] = {x, y};
                if (p[0] < 50 && p[1] > 200 && p[2] < 50) at[1] = {x, y};
            }
        return at;
    };
    const auto flat = red_and_green(draw());
    ASSERT_NE(flat[0][0], -1);
    ASSERT_NE(flat[1][0], -1);
    EXPECT_EQ(flat[0][1], flat[1][1]); // the same row
    *field(PFXRF_ROTATION, 0) = 1.5707964f;
    const auto turned = red_and_green(draw());
    ASSERT_NE(turned[0][0], -1);
    ASSERT_NE(turned[1][0], -1);
    EXPECT_EQ(turned[0][0], turned[1][0]); // the same column
    // Neither the fixed-size flag nor per-particle sizes: zero-size quads, nothing drawn.
    inst.iflags &= ~PFXI_GLOBAL_SIZE;
    EXPECT_EQ(extent(draw())[2], -1);
}

TEST_F(ParticleRenderTest, AnAlphaMapsGreenScalesTheParticlesAlpha) {
    lay_out(0x2, 0, 1);
    inst.global_size = 2.0f;
    set_count(1);
    auto green = [](RwUInt8 g) {
        RwRaster* r = kittest::solid_raster(0, g, 0);
        RwTexture* t = RwTextureCreate(r);
        RwTextureSetAddressing(t, rwTEXTUREADDRESSCLAMP);
        return t;
    };
    RwTexture* none = green(0);
    RwTexture* full = green(255);
    inst.iflags |= PFXI_ALPHA_TEXTURE;
    inst.alpha_texture = none;
    EXPECT_EQ(extent(draw())[2], -1);
    inst.alpha_texture = full;
    EXPECT_NE(extent(draw())[2], -1);
    RwTextureDestroy(none);
    RwTextureDestroy(full);
}

TEST_F(ParticleRenderTest, AnEmptyFrameIssuesNoGraphicsCommands) {
    lay_out(0x2, 0, 4);
    set_count(0);
    RwCameraBeginUpdate(scene.camera);
    // The counters are read after the camera update has begun and compared before it ends, so
    // state changes made by the camera calls themselves are not blamed on particle_render. For the
    // same reason draw() is not used here.
    const u64 draws = gx::draw_stats().draws;
    const u32 program = gx::state().program_version, pixel = gx::state().pixel_version,
              vtx = gx::state().vtx_version;
    particle_render(&inst, 0, &inst.frames[inst.cur_frame], inst.cur_frame);
    EXPECT_EQ(gx::draw_stats().draws, draws);
    EXPECT_EQ(gx::state().program_version, program);
    EXPECT_EQ(gx::state().pixel_version, pixel);
    EXPECT_EQ(gx::state().vtx_version, vtx);
    RwCameraEndUpdate(scene.camera);
}

} // namespace
