// Animated textures: controls from art sections, rates and positions, attaching to materials
// and screen objects, and the updater.
#include "render/ani_texture.h"
#include "render/anitexture.h"

#include "assets/section.h"
#include "content/section_writer.h"
#include "kernel/main.h"
#include "render/image.h"
#include "tests/kernel/MiniClump.h"
#include "tests/render/MaterialScene.h"

#include <cstdio>
#include <cstring>

namespace {

// The tests combine two ingredients: LoadBlock puts an animation and its textures into a section,
// and FaceObject makes an object whose materials it can drive. Results are read from the
// materials' texture pointers, so nothing is rendered.
class AniTexture : public mattest::MaterialScene {
  protected:
    bool NeedsVideo() const override { return false; }

    void SetUp() override {
        // The base comes first because the sections need its heaps and a running kit.
        mattest::MaterialScene::SetUp();
        init_art_sections();
        screen_obj_list = nullptr;
        start_ani_texture_control();
    }
    void TearDown() override {
        // The control updater stops first, then the sections go while the kit and the heaps that
        // hold their contents still exist. Slots are unloaded whether used or not, so
        // unload_section must accept an empty one.
        stop_ani_texture_control();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        mattest::MaterialScene::TearDown();
    }

    // A section in slot 14 (id 0x12): entry 0 the block, then `textures` texture entries named
    // t0, t1, ...; art id 0x120000 is the block.
    s32 LoadBlock(u32 frames, u32 first, bool alpha, u32 textures, u32 width = 8) {
        std::vector<content::section_entry> e = {content::anim_texture_entry(frames, first, alpha)};
        for (u32 i = 0; i < textures; ++i) {
            content::texture_desc t;
            char name[16];
            std::snprintf(name, sizeof name, "t%u", i);
            t.name = name;
            t.width = width;
            // Gives each texture its own red. The largest section here has 26 textures, so the
            // last value is 250 and still fits a byte.
            t.r = u8(10 * i);
            e.push_back(content::texture_entry(t));
        }
        const content::bytes s = content::write_section(0x12, e);
        section_table_entry& ste = section_slots[14].ste;
        // The buffer is 16 bytes larger than the section, while `length` counts just the written
        // bytes and is what the processing is given.
        ste.size = u32(s.size()) + 16;
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        std::memcpy(ste.buffer, s.data(), s.size());
        ste.length = u32(s.size());
        return process_section_buffer(&ste, ste.buffer, ste.length);
    }
    static RwTexture* Row(u32 row) {
        // Row 0 is the animation block, so texture tN is found at Row(N + 1).
        return section_slots[14].ste.directory[row].texture->rwtexture;
    }

    // A game object over a clump of three atomics, each with a material whose texture is named
    // "Face" (game material ids 1, 2, 3) and one named "Other".
    qxobj* FaceObject(RpMaterial* faces[3]) {
        // Each call makes new textures, so face_ refers to the latest object only. The base
        // fixture keeps the older ones until TearDown.
        face_ = Texture(1, 1, {{1, 2, 3, 255}});
        RwTextureSetName(face_, "Face");
        RwTexture* other = Texture(1, 1, {{4, 5, 6, 255}});
        RwTextureSetName(other, "Other");
        RpClump* clump = RpClumpCreate();
        RpClumpSetFrame(clump, RwFrameCreate());
        for (int i = 0; i < 3; ++i) {
            RpGeometry* g = qxtest::make_quad(0, 0, 1, 1);
            // "Other" comes first in each geometry, so a search that took the first material
            // without checking it would pick the wrong one.
            qxtest::add_material(g, {255, 255, 255, 255}, 9, other);
            faces[i] = qxtest::add_material(g, {255, 255, 255, 255}, u32(i + 1), face_);
            qxtest::add_atomic(clump, g, 1);
        }
        qxobj* obj = get_qxobj(0x1001, clump);
        // The attach functions receive only a clump, yet their controls have to end with the
        // object; this link leads from one to the other.
        if (obj) QXOBJDATA(clump)->obj = obj;
        return obj;
    }

    RwTexture* face_ = nullptr;
};

TEST_F(AniTexture, PositionsAdvanceByRateAtGameSpeedAndWrapAtTheFrameCount) {
    struct Case {
        // One tick adds rate * game_speed, and the frame is the position with its fraction
        // dropped. From 9.7 a step of 0.5 gives 10.2, which wraps at 10 to 0.2, frame 0. At speed
        // 1.2 two ticks of 0.6 give 1.2, frame 1.
        f32 position, rate, game_speed;
        s32 frames, ticks;
        f32 want_position;
        s32 want_frame;
    } cases[] = {
        {9.7f, 0.5f, 1.0f, 10, 1, 0.2f, 0},
        {3.0f, 0.0f, 1.0f, 10, 5, 3.0f, 3},  // rate 0 leaves the frame set
        {10.0f, 0.5f, 1.0f, 10, 1, 0.5f, 0}, // frame = count shows frame 0
        {0.0f, 0.5f, 1.2f, 10, 2, 1.2f, 1},  // 0.6 frames a tick at 50 Hz
        {0.0f, 0.5f, 1.0f, 4, 9, 0.5f, 0},   // two ticks a frame, round the four
        {0.0f, 3.5f, 1.0f, 3, 1, 0.5f, 0},   // past the count more than once
    };
    for (const Case& c : cases) {
        ani_texture_control* a = get_ani_texture_control();
        ASSERT_NE(a, nullptr);
        game_speed = c.game_speed;
        set_ani_texture_numframes(a, c.frames);
        set_ani_texture_framerate(a, c.rate);
        // Written straight into the field after the setters have run, so the case starts from
        // exactly this value, even one equal to the frame count.
        a->position = c.position;
        // Stepping the control directly keeps the updater process out of the tick count.
        for (int i = 0; i < c.ticks; ++i)
            update_atc_block(a);
        EXPECT_NEAR(a->position, c.want_position, 1e-5f) << c.position << " " << c.rate;
        EXPECT_EQ(get_ani_texture_frame(a), c.want_frame) << c.position << " " << c.rate;
        destroy_ani_texture_control(a);
    }
    game_speed = 1.0f;
}

TEST_F(AniTexture, BlocksMakeControlsOfTheirTexturesAndEmptyOrOversizedOnesAreRefused) {
    // Three frames with alpha maps from texture 1 use t1 to t6; t0 and t7 are left over, so a
    // wrong start would show.
    ASSERT_EQ(LoadBlock(3, 1, true, 8, 6), 1);
    ani_texture_control* c = get_wiff_atc_block(14, 0x120000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rate, 1.0f);
    EXPECT_EQ(c->frame_count, 3);
    EXPECT_TRUE(c->flags & ATC_ALPHA_FRAMES);
    // Frames from the second texture on, each followed by its alpha map.
    for (u32 f = 0; f < 3; ++f) {
        // Row 0 is the block and row 1 the skipped t0, so frame 1, for example, has its colour in
        // row 4 and its alpha map in row 5.
        EXPECT_EQ(c->textures[f], Row(2 + 2 * f));
        EXPECT_EQ(c->alpha_maps[f], Row(3 + 2 * f));
        EXPECT_EQ(RwTextureGetFilterMode(c->textures[f]), rwFILTERLINEAR);
        EXPECT_EQ(RwTextureGetAddressingU(c->textures[f]), rwTEXTUREADDRESSCLAMP); // 6 wide
    }
    destroy_ani_texture_control(c);
    unload_section(14);

    struct Case {
        // A control holds up to 25 frames. Append puts the material's own texture before the
        // block's, so 24 frames become 25 and fit, while 25 would become 26 and are refused even
        // though the block alone is accepted. The last case names three frames where the section
        // has two textures.
        u32 frames, textures;
        bool made, appended;
    } cases[] = {{0, 2, false, false},  {1, 2, true, true},     {24, 24, true, true},
                 {25, 25, true, false}, {26, 26, false, false}, {3, 2, false, false}};
    for (const Case& k : cases) {
        ASSERT_EQ(LoadBlock(k.frames, 0, false, k.textures), 1);
        ani_texture_control* b = get_wiff_atc_block(14, 0x120000);
        EXPECT_EQ(b != nullptr, k.made) << k.frames;
        if (b) {
            // These textures have the default width of 8, a power of two, and wrap; the ones 6
            // wide above were clamped.
            EXPECT_EQ(RwTextureGetAddressingU(b->textures[0]), rwTEXTUREADDRESSWRAP);
            destroy_ani_texture_control(b);
        }
        RpMaterial* faces[3];
        qxobj* obj = FaceObject(faces);
        ASSERT_NE(obj, nullptr);
        // The texture is named "Face": the match ignores case.
        ani_texture_control* a = append_wiff_to_clump_material(14, 0x120000, obj->clump[0], "face");
        EXPECT_EQ(a != nullptr, k.appended) << k.frames;
        if (a) {
            EXPECT_EQ(a->frame_count, s32(k.frames) + 1);
        }
        // Control `a` ends with its object, before the section that owns its frames is unloaded.
        destroy_qxobj(obj);
        unload_section(14);
    }
}

TEST_F(AniTexture, AttachAnimatesTheFirstMatchAndAppendAnimatesThree) {
    ASSERT_EQ(LoadBlock(4, 0, false, 4), 1);
    RpMaterial* a[3];
    RpMaterial* b[3];
    RpMaterial* c[3];
    // One object for each way of attaching, so that no material is driven by two controls.
    qxobj* first = FaceObject(a);
    qxobj* all = FaceObject(b);
    qxobj* by_id = FaceObject(c);
    ASSERT_TRUE(first && all && by_id);

    ani_texture_control* one = attach_wiff_to_clump_material(14, 0x120000, first->clump[0], "FACE");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->rate, 0.5f);
    EXPECT_EQ(a[0]->texture, Row(1)); // frame 0 at once
    EXPECT_EQ(attach_wiff_to_clump_material(14, 0x120000, first->clump[0], "missing"), nullptr);

    ani_texture_control* three = append_wiff_to_clump_material(14, 0x120000, all->clump[0], "face");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->rate, 0.0f);
    EXPECT_EQ(three->frame_count, 5);
    EXPECT_EQ(three->textures[0], b[0]->texture); // the targets' own, unchanged at attach
    EXPECT_EQ(three->textures[1], Row(1));
    EXPECT_EQ(b[2]->texture, b[0]->texture);
    // Frame 0 is the materials' own texture, so frame 3 is the block's third, Row(3). The rate of
    // 0 holds it there through the ticks below.
    set_ani_texture_frame(three, 3);

    // FaceObject numbers the face materials from 1, so id 3 is c[2]. No material has id 7 or 0.
    ani_texture_control* id = attach_wiff_to_clump_material_id(14, 0x120000, by_id->clump[0], 3);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->targets[0], c[2]);
    EXPECT_EQ(attach_wiff_to_clump_material_id(14, 0x120000, by_id->clump[0], 7), nullptr);
    EXPECT_EQ(attach_wiff_to_clump_material_id(14, 0x120000, by_id->clump[0], 0), nullptr);

    for (int tick = 1; tick <= 3; ++tick) {
        // Runs the updater once. At rate 0.5 the positions are 0.5, 1.0 and 1.5, so ticks 1 to 3
        // show frames 0, 1 and 1, which are rows 1, 2 and 2.
        qxproc_dispatch();
        EXPECT_EQ(a[0]->texture, Row(1 + tick / 2)) << tick; // two ticks a frame
        EXPECT_EQ(a[1]->texture, a[2]->texture);             // only the first match moves
        EXPECT_NE(a[1]->texture, a[0]->texture);
        for (RpMaterial* m : b)
            EXPECT_EQ(m->texture, Row(3)) << tick; // append: all three
        EXPECT_EQ(c[2]->texture, Row(1 + tick / 2)) << tick;
        EXPECT_EQ(c[0]->texture, c[1]->texture);
    }
    EXPECT_EQ(get_ani_texture_frame(three), 3);

    // The controls die with their object; the updater's list drops them.
    qxitem item;
    // The item is a checked reference: it yields null once the control is gone, so the test can
    // ask without touching freed memory.
    insert_ani_texture_control_item(three, &item);
    EXPECT_EQ(ck_ani_texture_control_item(&item), three);
    destroy_qxobj(all);
    // Already null before the next dispatch: destroying the object ends its control at once.
    EXPECT_EQ(ck_ani_texture_control_item(&item), nullptr);
    destroy_qxobj(first);
    destroy_qxobj(by_id);
    qxproc_dispatch();
    EXPECT_EQ(ani_texture_control_list, nullptr);
}

TEST_F(AniTexture, AScreenControlFreesItselfOnceItsScreenObjectIsGone) {
    ASSERT_EQ(LoadBlock(2, 0, false, 2), 1);
    ani_texture_control* c = nullptr;
    // Returns the screen object and passes its control back through `c`; both are needed to watch
    // one outlive the other.
    screen_obj* s = load_wiff_screen_pfxobj(14, 0x120000, 0x55, &c, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(c, nullptr);
    qxitem item;
    insert_ani_texture_control_item(c, &item);
    qxproc_dispatch();
    EXPECT_EQ(ck_ani_texture_control_item(&item), c);
    pull_screen_obj(s);
    destroy_screen_obj(s);
    // Destroying a screen object does not end the control by itself. The updater has to run and
    // find the object gone, so the dispatch comes before the check.
    qxproc_dispatch();
    EXPECT_EQ(ck_ani_texture_control_item(&item), nullptr);
    // The control ended during the previous pass; the list is checked after one more.
    qxproc_dispatch();
    EXPECT_EQ(ani_texture_control_list, nullptr);
    // A non-null marker that is not dereferenced. It shows that a failed load writes null to the
    // output instead of leaving it alone.
    ani_texture_control* none = reinterpret_cast<ani_texture_control*>(1);
    // The section has rows 0 to 2, so row 5 does not exist.
    EXPECT_EQ(load_wiff_screen_pfxobj(14, 0x120005, 0x55, &none, 0), nullptr);
    EXPECT_EQ(none, nullptr);
}

} // namespace
