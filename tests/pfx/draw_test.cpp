// Effect textures from a section, the frame's sorting of effects and clones, and what the drawing
// puts on screen: bound effects at their matrix, clones beside their source, the lit alpha.
#include "EffectFixture.h"

#include "assets/section.h"
#include "content/section_writer.h"
#include "kernel/jqMemHeap.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RwCamera.h"
#include "render/qx_transl.h"
#include "tests/platform/kit3d/KitTestUtil.h"
#include "tests/support/Golden.h"

#include <cstdlib>

namespace {

// Draws effects into a 64 by 64 target and checks the pixels read back. SetUp writes a small
// section in memory, processes it into a slot and creates the camera scene; still() then makes
// records with hand-placed particles and no process, so nothing moves between draws. draw() takes
// them through the translucent sort and rendering inside one camera update, and keeps the number
// of sort nodes in sorted. Effects have to be destroyed before the section that holds their
// textures is unloaded.
constexpr s32 kSlot = 5;
constexpr u32 kSection = 0x7A7A;
constexpr u32 kAlphaArt = kSection << 16 | 1; // its alpha map follows at 2
// The section number fills the upper 16 bits and the entry index the lower ones, giving 0x7A7A0003
// here.
constexpr u32 kWhiteArt = kSection << 16 | 3;
constexpr int kSize = 64;

// An 8 by 8 texture with every byte 255, so that colour differences on screen come from the effect
// and not from the texture.
content::texture_desc white(const char* name, bool alpha_follows = false) {
    content::texture_desc t;
    t.name = name;
    t.rgba.assign(8 * 8 * 4, 255);
    t.alpha_map_follows = alpha_follows;
    return t;
}

class EffectDraw : public EffectTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kittest::ensure_video());
        EffectTest::SetUp();
        std::vector<content::section_entry> e;
        // The raw entry takes index 0, which puts the three textures at 1, 2 and 3 as the art
        // constants expect.
        e.push_back(content::raw_entry(content::bytes(32, 0)));
        e.push_back(content::texture_entry(white("glow", true)));
        e.push_back(content::texture_entry(white("glow_alpha")));
        e.push_back(content::texture_entry(white("white")));
        const content::bytes bytes = content::write_section(kSection, e);
        section_table_entry& ste = section_slots[kSlot].ste;
        // The buffer is 16 bytes larger than the data; length below holds the true byte count and
        // is what gets processed.
        ste.size = u32(bytes.size()) + 16;
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        ASSERT_NE(ste.buffer, nullptr);
        std::memcpy(ste.buffer, bytes.data(), bytes.size());
        ste.length = u32(bytes.size());
        ASSERT_EQ(process_section_buffer(&ste, ste.buffer, ste.length), 1);
        scene.Create(kSize);
    }
    void TearDown() override {
        scene.Destroy();
        destroy_qxptrs(pfx_render_list); // before the section's textures go
        pfx_render_list = nullptr;
        // The unload has to come before the base TearDown, which resets the heaps that the
        // section's buffer was allocated from.
        unload_section(kSlot);
        EffectTest::TearDown();
    }
    // A record without a process holding particles at the given points, drawn white.
    pfx* still(std::vector<RwV3d> at, f32 size = 1.0f) {
        pfx* e = nullptr;
        // With no routine given, no process is returned, and the record is reached only through
        // the last argument. Capacity equals the number of points, so each one has its slot.
        EXPECT_EQ(pfx_create_raw_userdata(0, 0, s32(at.size()), 0x2, 0, nullptr, 0, nullptr, &e),
                  nullptr);
        pfx_instance* i = &e->instance;
        i->global_size = size;
        zol_pfx_set_texture(i, kWhiteArt);
        for (size_t k = 0; k < at.size(); ++k) {
            f32* p = field(e, PFXRF_POSITION, s32(k));
            p[0] = at[k].x, p[1] = at[k].y, p[2] = at[k].z;
        }
        // No process runs to count the particles, so the instance's live count and the current
        // frame's count are both set by hand.
        i->live_count = i->frames[i->cur_frame].count = s32(at.size());
        return e;
    }
    std::vector<RwUInt8> draw() {
        const RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(scene.camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(scene.camera);
        pfx_count_begin();
        insert_PFXlist_in_transl_tree();
        // The node count is copied before rendering, so the tests don't depend on what rendering
        // leaves in the global.
        sorted = num_transl_sort_nodes;
        render_transl_atomics();
        RwCameraEndUpdate(scene.camera);
        RwGameCubeCameraTextureFlush(scene.target, TRUE);
        return kittest::read_raster(scene.target);
    }
    // Counts pixels with any colour. Alpha is left out because the clear colour is black with
    // alpha 255, which would make the whole background count.
    static int lit(const std::vector<RwUInt8>& px) {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            n += px[i] + px[i + 1] + px[i + 2] > 0;
        return n;
    }
    static int red_at(const std::vector<RwUInt8>& px, int x, int y) {
        // Pixels are four bytes each, stored row by row: (32, 32) is at (32 * 64 + 32) * 4 = 8320.
        return px[size_t(y * kSize + x) * 4];
    }

    kittest::CameraScene scene;
    s32 sorted = 0;
};

TEST_F(EffectDraw, TexturesAndAlphaMapsFromTheSection) {
    struct Case {
        s32 slot;
        u32 art;
        s32 result;
        u8 iflags;
    };
    // A result of 1 means that an alpha map was found too: the plain white texture is set and
    // still gives 0. The last two cases ask for an index the section lacks and for a slot that
    // doesn't hold it, and must leave both pointers null.
    for (Case c : {Case{kSlot, kAlphaArt, 1, PFXI_TEXTURE | PFXI_ALPHA_TEXTURE},
                   Case{kSlot, kWhiteArt, 0, PFXI_TEXTURE},
                   Case{ANY_SECTION_SLOT, kAlphaArt, 1, PFXI_TEXTURE | PFXI_ALPHA_TEXTURE},
                   Case{kSlot, kSection << 16 | 9, 0, 0}, Case{2, kWhiteArt, 0, 0}}) {
        pfx_instance inst;
        pfxvm_init(&inst);
        // Cleared so that the flags compared below come from the call alone.
        inst.iflags = 0;
        EXPECT_EQ(set_pfx_texture(&inst, c.slot, c.art), c.result) << std::hex << c.art;
        EXPECT_EQ(inst.iflags, c.iflags) << std::hex << c.art;
        EXPECT_EQ(inst.texture, c.iflags ? load_tga(kSlot, c.art) : nullptr);
        EXPECT_EQ(inst.alpha_texture, c.result ? load_tga(kSlot, c.art + 1) : nullptr);
    }
    f32 w = 0, h = 0;
    pfxaux_get_texture_size(load_tga(kSlot, kWhiteArt), &w, &h);
    EXPECT_EQ(w, 8.0f);
    EXPECT_EQ(h, 8.0f);
    // The width still holds 8 from the call before, so reading 0 proves that a null texture writes
    // it.
    pfxaux_get_texture_size(nullptr, &w, &h);
    EXPECT_EQ(w, 0.0f);
}

TEST_F(EffectDraw, OnlyEffectsWithLiveParticlesAreSortedAndOnlyUnderACamera) {
    pfx* e = still({{0, 0, 0}});
    pfx* empty = still({{1, 0, 0}});
    // still() has set the count to 1; zero keeps the record in the list but must keep it out of
    // the sort.
    empty->instance.live_count = 0;
    // Outside the camera's update there is no current camera: nothing is sorted.
    insert_PFXlist_in_transl_tree();
    EXPECT_EQ(num_transl_sort_nodes, 0);
    EXPECT_EQ(inverse_camera_matrix, nullptr);
    const std::vector<RwUInt8> px = draw();
    EXPECT_EQ(sorted, 1); // the record without a process is drawn from the list too
    EXPECT_GT(lit(px), 100);
    EXPECT_EQ(e->instance.camera_matrix[3][2], -4.0f); // the camera's world matrix
    EXPECT_EQ(current_particle_count, 1);
}

TEST_F(EffectDraw, ABoundEffectIsDrawnAtItsMatrixAndACloneLeavesItsSourceAlone) {
    pfx* world = still({{1, 0, 0}});
    const std::vector<RwUInt8> at_one = draw();
    // The reference effect is removed so that the next image shows the bound one alone. Its
    // particle at 0 under an object at x = 1 must give the very same pixels.
    qxhdr_destroy(&world->header);

    pfx* bound = still({{0, 0, 0}});
    qxobj* o = frame_object({1, 0, 0});
    pfx_bind_render_to_obj(bound, o, 0);
    EXPECT_EQ(draw(), at_one);

    pfx_clone* clone = pfx_create_clone(bound);
    qxobj* other = frame_object({-1, 0.5f, 0});
    clone->matrix = RwFrameGetMatrix(other->frame);
    clone->offset = {0, 0.5f, 0};
    const std::vector<RwUInt8> both = draw();
    EXPECT_EQ(sorted, 2);
    EXPECT_EQ(pfx_current_frame(bound)->matrix[3][0], 1.0f); // restored after the clone
    // Where the source is drawn nothing changed; the clone adds its own quad.
    int differ = 0, changed_source = 0;
    for (size_t i = 0; i < both.size(); i += 4) {
        // Red alone is enough to compare, as everything here is drawn white on black. A differing
        // pixel that was already lit in the reference would mean the source's picture changed.
        if (both[i] == at_one[i]) continue;
        ++differ;
        changed_source += at_one[i] != 0;
    }
    EXPECT_EQ(changed_source, 0);
    EXPECT_GT(differ, 100);
    // The source has one particle, and the clone's drawing counts it a second time.
    EXPECT_EQ(current_particle_count, 2);
}

TEST_F(EffectDraw, TheLitAlphaFallsWithDistanceFromTheLight) {
    pfx* e = still({{-1.2f, 0, 0}, {0, 0, 0}, {1.2f, 0, 0}});
    pfx_instance* i = &e->instance;
    // The effect's own alpha is 0, so whatever shows on screen comes from the light's alpha of
    // 255.
    pfx_native_set_rgba(&i->rgba, 255, 255, 255, 0);
    i->iflags |= PFXI_LIGHT;
    pfx_native_set_rgba(&i->light_rgba, 0, 0, 0, 255);
    // Constant 1, linear 0 and square 2 give alpha 255 / (1 + 2d²), or 127.5 at d² = 0.5.
    i->light_attn[0] = 1.0f, i->light_attn[1] = 0.0f, i->light_attn[2] = 2.0f;
    const std::vector<RwUInt8> px = draw();
    // The middle quad's corners lie at d² = 0.5 = 1 / k: half transparent over black.
    EXPECT_NEAR(red_at(px, kSize / 2, kSize / 2), 128, 4);
    // The outer quads fade from 255 / (1 + 2 x 0.74) = 103 to 255 / (1 + 2 x 3.14) = 35.
    for (int x : {kSize / 2 - 19, kSize / 2 + 19}) {
        // The bounds are the values at the quad's far and near corners, so a sample inside it must
        // lie strictly between them.
        EXPECT_GT(red_at(px, x, kSize / 2), 35) << x;
        EXPECT_LT(red_at(px, x, kSize / 2), 103) << x;
    }

    const int worst = golden_worst_difference("tests/pfx/golden/lit_alpha.rgba", px);
    // A negative result has to stop the test here, because it would pass the upper limit below.
    ASSERT_GE(worst, 0) << "missing golden image tests/pfx/golden/lit_alpha.rgba";
    EXPECT_LE(worst, 3);
}

} // namespace
