// The engine's own effects: the everyday template table against the disc, the value-table
// generators, the fireball explosion, the diamond sparkle, and the hand-driven fire, smoke and
// lava smoke, the sea creature and the lava morph scripts, run through the real process walk.
#include "EffectFixture.h"

#include "content/effect_sheets.h"
#include "kernel/mtRand2.h"
#include "pfx/fx.h"
#include "stage/cam.h"

#include <cmath>

namespace {

class FxTest : public EffectTest {
  protected:
    void TearDown() override {
        camera_obj = nullptr;
        EffectTest::TearDown();
    }
    // A camera at the origin looking along at.
    void look(RwV3d at) {
        if (!camera_obj) camera_obj = frame_object();
        RwMatrix* m = RwFrameGetMatrix(camera_obj->frame);
        m->at = at;
        camera_obj->pos = {0, 0, 0};
    }
    static std::vector<pfx*> effects() {
        std::vector<pfx*> out;
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
            if (n->object && n->object->instance)
                out.push_back(reinterpret_cast<pfx*>(n->object));
        return out;
    }
    static RwV3d position(pfx* e, s32 i, s32 frame = -2) {
        const f32* p = field(e, PFXRF_POSITION, i, frame);
        return {p[0], p[1], p[2]};
    }
    static u8 alpha(pfx* e, s32 i) {
        return pfx_get_field(&e->instance, -2, PFXRF_COLOR)[i * pfx_get_struct_size(
                                                                     &e->instance, PFXRF_COLOR) +
                                                            3];
    }
};

// ---- the table ----

TEST_F(FxTest, EveryTemplateRowMatchesItsBuilderSheetAndLifetime) {
    const bool has_builder[PFX_TABLE_ROWS] = {true, true,  false, false, true,  true,  true,
                                              true, false, true,  true,  true,  false, false};
    for (s32 r = 0; r < PFX_TABLE_ROWS; ++r) {
        SCOPED_TRACE(r);
        const pfx_template& t = pfx_table[r];
        EXPECT_EQ(t.builder != nullptr, has_builder[r]);
        EXPECT_EQ(t.flags, PFXT_NEW_EMITTER_OBJ);
        if (t.lifetime) {
            EXPECT_TRUE(t.prop_mask & PFXPM_AGE);
        }
        if (!t.texture_art) {
            EXPECT_EQ(t.fb_sheet, 0);
            continue;
        }
        const content::effect_sheet* sheet = nullptr;
        for (const content::effect_sheet& s : content::effect_sheets())
            if (s.art_id == t.texture_art) sheet = &s;
        ASSERT_NE(sheet, nullptr) << std::hex << t.texture_art << " is not on the disc";
        if (!t.fb_sheet) continue;
        EXPECT_EQ(sheet->texture.width, u32(t.fb_sheet));
        EXPECT_EQ(sheet->texture.height, u32(t.fb_sheet));
        EXPECT_LE(t.fb_frames, (t.fb_sheet / t.fb_cell_w) * (t.fb_sheet / t.fb_cell_h));
        EXPECT_TRUE(t.render_mask & PFXRM_TEXTURE_CELLS);
    }
}

TEST_F(FxTest, TheFountainsRowNeverMakesAnEffect) {
    pfx* out = nullptr;
    EXPECT_EQ(create_pfx(0x2001, 0x2002, pfx_generic_run, &out, &pfx_table[4]), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pfx_render_list, nullptr);
}

TEST_F(FxTest, EveryOtherRowMakesAnEffectWithItsProgram) {
    for (s32 r : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
        SCOPED_TRACE(r);
        pfx* e = nullptr;
        qxproc* p = create_pfx(0x2001, 0x2002, pfx_generic_run, &e, &pfx_table[r]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(e->instance.capacity, pfx_table[r].capacity);
        EXPECT_TRUE(alive(e->emitter_obj));
        if (pfx_table[r].builder == pfx_build_fireball_explosion || r == 1) {
            EXPECT_TRUE(e->instance.prop_mask & PFXPM_VELOCITY);
        }
        qxhdr_destroy(&p->header);
    }
    EXPECT_TRUE(pfx_reports().empty()) << pfx_reports().front();
}

// ---- generators ----

pfx_template sized(f32 size, f32 alpha = 200) {
    pfx_template t{};
    t.global_size = size;
    t.red = 10, t.green = 20, t.blue = 30, t.alpha = alpha;
    return t;
}

TEST_F(FxTest, LinearAndBandProfiles) {
    struct Case {
        const char* what;
        bool band;
        s32 flip;
        f32 low, high, a, b, c, d;
        std::vector<f32> want; // of base 2.0, 10 entries
    };
    const Case cases[] = {
        {"ramp", false, 0, 0, 1, 0, 0, 0, 0, {0.2f, 0.4f, 0.6f, 0.8f, 1, 1.2f, 1.4f, 1.6f, 1.8f, 2}},
        {"descending", false, 1, 0, 1, 0, 0, 0, 0, {1.8f, 1.6f, 1.4f, 1.2f, 1, 0.8f, 0.6f, 0.4f, 0.2f, 0}},
        {"low 0.5 starts flat", false, 0, 0.5f, 2, 0, 0, 0, 0,
         {1, 1, 1, 1.2f, 1.5f, 1.8f, 2.1f, 2.4f, 2.7f, 3}},
        {"second half", false, 0, 0, 1, 0.5f, 0, 0, 0, {0, 0, 0, 0, 0, 0.4f, 0.8f, 1.2f, 1.6f, 2}},
        {"band", true, 0, 0, 1, 0, 0, 0, 0, {0.4f, 0.8f, 1.2f, 1.6f, 2, 2, 1.2f, 0.8f, 0.4f, 0}},
        {"inverted band", true, 1, 0, 1, 0, 0, 0, 0, {1.6f, 1.2f, 0.8f, 0.4f, 0, 0, 0.8f, 1.2f, 1.6f, 2}},
        // Zero spans step from low to high where the span starts.
        {"ramp over no entries", false, 0, 0, 1, 1.0f, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"rise where it falls", true, 0, 0, 1, 0.3f, 0, 0.3f, 0, {0, 0, 0, 2, 1.428571f, 1.142857f, 0.857143f, 0.571429f, 0.285714f, 0}},
        {"flat ramp over no entries", false, 0, 1, 1, 1.0f, 0, 0, 0, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"band with no fall", true, 0, 0, 1, 0.2f, 0.3f, 1.0f, 0, {0, 0, 0.666667f, 1.333333f, 2, 2, 2, 2, 2, 2}},
    };
    const pfx_template t = sized(2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f32 data[10];
        std::fill(std::begin(data), std::end(data), -7.0f);
        pfx_reg_table table = {PFX_TYPE_FLOAT, 10, data};
        if (c.band)
            qxpfx_generate_band_table_data(&t, &table, c.flip, 1, c.low, c.high, c.a, c.b, c.c,
                                           c.d);
        else
            qxpfx_generate_linear_table_data(&t, &table, c.flip, 1, c.low, c.high, c.a, c.b);
        for (s32 i = 0; i < 10; ++i) {
            EXPECT_TRUE(std::isfinite(data[i])) << i;
            EXPECT_NEAR(data[i], c.want[size_t(i)], 1e-5f) << i;
        }
    }
}

TEST_F(FxTest, ColourProfilesAndKindsThatWriteNothing) {
    const pfx_template t = sized(9.0f, 200.0f);
    u32 colours[4] = {1, 1, 1, 1};
    pfx_reg_table table = {PFX_TYPE_COLOR, 4, colours};
    qxpfx_generate_linear_table_data(&t, &table, 0, 0, 0, 1, 0, 0);
    for (s32 i = 0; i < 4; ++i) {
        u32 want;
        pfx_native_set_rgba(&want, 10, 20, 30, 50.0f * f32(i + 1));
        EXPECT_EQ(colours[i], want) << i;
    }
    u32 before[4];
    std::copy(std::begin(colours), std::end(colours), before);
    qxpfx_generate_band_table_data(&t, &table, 0, 2, 0, 1, 0, 0, 0, 0);
    qxpfx_generate_linear_table_data(&t, &table, 0, -1, 0, 1, 0, 0);
    EXPECT_TRUE(std::equal(std::begin(colours), std::end(colours), before));
    pfx_reg_table empty = {PFX_TYPE_FLOAT, 4, nullptr};
    qxpfx_generate_linear_table_data(&t, &empty, 0, 1, 0, 1, 0, 0); // no data: nothing
}

// ---- fireball ----

TEST_F(FxTest, AFireballEmitsFor45TicksScaledByTheGameSpeedThenBurnsOut) {
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        game_speed = speed;
        const RwV3d at = {1, 2, 3}, vel = {0.1f, 0, 0};
        pfx* e = make_fireball_explosion(&at, &vel, &pfx_table[10]);
        ASSERT_NE(e, nullptr);
        qxitem item;
        qxitem_set(&item, &e->header);
        qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj));
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->motion_flags & QXOBJ_POS_ALWAYS);
        EXPECT_EQ(e->user[3].i, 3);
        s32 emitting = 0, ticks = 0, last_birth = -1;
        for (; alive(item) && ticks < 200; ++ticks) {
            const f32 before = e->user[PFX_USER_FLOAT].f;
            const s32 live = e->instance.live_count;
            tick();
            if (!alive(item)) break;
            if (before > 0.0f) ++emitting;
            if (e->instance.live_count > live) last_birth = ticks;
            if (ticks == 0) { // the first particles start at the emitter with its velocity
                const RwV3d p = position(e, 0);
                EXPECT_NEAR(p.x, 1, 0.201f);
                EXPECT_NEAR(p.z, 3, 0.201f);
                EXPECT_NEAR(field(e, PFXPP_VELOCITY, 0)[0], 0.1f, 0.081f);
                EXPECT_EQ(*field(e, PFXRF_SIZE, 0), 0.2f);
            }
            if (ticks == 10) {
                EXPECT_LT(*field(e, PFXRF_SIZE, 0), 0.2f);
                EXPECT_LT(alpha(e, 0), 255);
            }
        }
        EXPECT_EQ(emitting, speed == 1.0f ? 45 : 38);
        EXPECT_FALSE(alive(item));
        EXPECT_FALSE(qxitem_get(&item)); // emitter and effect gone together
        // The capacity fills in a few ticks; the last-born particles die past AGE 45, and the
        // effect ends on the tick after.
        EXPECT_LT(last_birth, 5);
        const s32 lived = ticks - last_birth - 1;
        EXPECT_GT(f32(lived) * speed, 45.0f);
        EXPECT_LE(f32(lived - 1) * speed, 45.0f);
    }
}

// ---- sparkle ----

TEST_F(FxTest, TheSparkleLivesOnItsObjectAndEndsTheTickAfterIt) {
    qxobj* diamond = frame_object({0, 1, 0});
    const u32 objects = heap_blocks_in_use(qxobj_heap);
    qxproc* p = start_hgv_diamond_sparkle(diamond);
    ASSERT_NE(p, nullptr);
    qxitem proc;
    qxitem_set(&proc, &p->header);
    pfx* e = effects().at(0);
    EXPECT_EQ(e->sort_bias, 15.0f);
    EXPECT_EQ(qxitem_get(&e->emitter_obj), &diamond->header);
    EXPECT_FALSE(e->flags & PFX_OWNS_EMITTER_OBJ);
    // The template's own frame object is gone at once.
    tick();
    EXPECT_EQ(heap_blocks_in_use(qxobj_heap), objects);
    tick(300);
    EXPECT_GT(e->instance.live_count, 0);
    EXPECT_LT(e->instance.live_count, 6);
    qxhdr_destroy(&diamond->header);
    EXPECT_TRUE(alive(proc));
    tick();
    EXPECT_FALSE(alive(proc));
}

TEST_F(FxTest, ASparkleWithoutAnObjectKeepsItsOwn) {
    qxproc* p = start_hgv_diamond_sparkle(nullptr);
    ASSERT_NE(p, nullptr);
    pfx* e = effects().at(0);
    EXPECT_TRUE(alive(e->emitter_obj));
    EXPECT_EQ(e->sort_bias, 0.0f);
    EXPECT_EQ(pfx_hgv_sparkle_die_immediate_proc(), -1.0f);
}

} // namespace
