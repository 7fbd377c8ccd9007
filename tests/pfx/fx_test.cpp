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

// Runs effects through the real process walk and reads their particles straight from the
// instance's fields. Most tests place a camera with look, start an effect, find it again through
// effects in the order of creation, and compare fields before and after a tick. Others call a
// generator or an effect's procedure by hand, in which case the test must supply the globals that
// it reads, such as apfx and camera_obj.
class FxTest : public EffectTest {
  protected:
    void TearDown() override {
        // The camera came from frame_object, so the global must not keep pointing at it while the
        // base class clears up.
        camera_obj = nullptr;
        EffectTest::TearDown();
    }
    // A camera at from looking along at.
    void look(RwV3d at, RwV3d from = {0, 0, 0}) {
        // The camera is made on the first call and then moved, so a test can turn it while effects
        // run. Just the at vector of the matrix is set; the camera's angles stay as they were.
        if (!camera_obj) camera_obj = frame_object();
        RwMatrix* m = RwFrameGetMatrix(camera_obj->frame);
        m->at = at;
        camera_obj->pos = from;
    }
    static std::vector<pfx*> effects() {
        std::vector<pfx*> out;
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
            if (n->object && n->object->instance)
                out.push_back(reinterpret_cast<pfx*>(n->object));
        // The render list holds the newest effect first.
        std::reverse(out.begin(), out.end()); // in the order of creation
        return out;
    }
    static RwV3d position(pfx* e, s32 i, s32 frame = -2) {
        const f32* p = field(e, PFXRF_POSITION, i, frame);
        return {p[0], p[1], p[2]};
    }
    static u8 alpha(pfx* e, s32 i) {
        // Colours are stepped through by the field's own struct size, and alpha is the fourth byte
        // of a colour.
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
            // A lifetime is measured against the particle's age, so a row that sets one must also
            // ask for the age property.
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
        // The frames must fit the grid of cells: a sheet of 128 with cells of 32 by 32 would have
        // room for 4 * 4 = 16.
        EXPECT_LE(t.fb_frames, (t.fb_sheet / t.fb_cell_w) * (t.fb_sheet / t.fb_cell_h));
        EXPECT_TRUE(t.render_mask & PFXRM_TEXTURE_CELLS);
    }
}

TEST_F(FxTest, TheFountainsRowNeverMakesAnEffect) {
    pfx* out = nullptr;
    // This row has a builder, yet creation must fail cleanly: no process, the out pointer left
    // null and nothing on the render list.
    EXPECT_EQ(create_pfx(0x2001, 0x2002, pfx_generic_run, &out, &pfx_table[4]), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pfx_render_list, nullptr);
}

TEST_F(FxTest, EveryOtherRowMakesAnEffectWithItsProgram) {
    // Row 4 is left out because it never makes an effect.
    for (s32 r : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
        SCOPED_TRACE(r);
        pfx* e = nullptr;
        qxproc* p = create_pfx(0x2001, 0x2002, pfx_generic_run, &e, &pfx_table[r]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(e->instance.capacity, pfx_table[r].capacity);
        EXPECT_TRUE(alive(e->emitter_obj));
        // These rows must end up with the velocity property in the instance that their builder
        // sets up.
        if (pfx_table[r].builder == pfx_build_fireball_explosion || r == 1) {
            EXPECT_TRUE(e->instance.prop_mask & PFXPM_VELOCITY);
        }
        qxhdr_destroy(&p->header);
    }
    EXPECT_TRUE(pfx_reports().empty()) << pfx_reports().front();
}

// ---- generators ----

pfx_template sized(f32 size, f32 alpha = 200) {
    // Value-initialised, so a field not set here is zero. The generators scale global_size or
    // alpha from this template.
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
    // Entry i of a plain ramp is base * (i + 1) / 10, so it ends on the full value and does not
    // start at zero. In the case with low 0.5 and high 2 the ramp is 2 * 1.5 * (i + 1) / 10 with
    // low as a floor: entry 2 would be 0.9 and is raised to 1, entry 3 is 1.2 and the last is 3. A
    // start of 0.5 squeezes the ramp into entries 5 to 9, in steps of 0.4. An all-zero band rises
    // over five entries, holds its peak at entry 5 and then falls to 0.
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
        // No case expects -7, so an entry that a generator skips shows up as a mismatch.
        std::fill(std::begin(data), std::end(data), -7.0f);
        pfx_reg_table table = {PFX_TYPE_FLOAT, 10, data};
        if (c.band)
            qxpfx_generate_band_table_data(&t, &table, c.flip, 1, c.low, c.high, c.a, c.b, c.c,
                                           c.d);
        else
            qxpfx_generate_linear_table_data(&t, &table, c.flip, 1, c.low, c.high, c.a, c.b);
        for (s32 i = 0; i < 10; ++i) {
            // A span of no entries would divide by zero if it were not caught, and this makes such
            // a result fail by itself.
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
        // Kind 0 ramps the alpha and leaves the template's red, green and blue alone: 200 * (i +
        // 1) / 4 gives 50, 100, 150 and 200.
        pfx_native_set_rgba(&want, 10, 20, 30, 50.0f * f32(i + 1));
        EXPECT_EQ(colours[i], want) << i;
    }
    u32 before[4];
    std::copy(std::begin(colours), std::end(colours), before);
    // Kinds 2 and -1 must leave the table exactly as the ramp above wrote it.
    qxpfx_generate_band_table_data(&t, &table, 0, 2, 0, 1, 0, 0, 0, 0);
    qxpfx_generate_linear_table_data(&t, &table, 0, -1, 0, 1, 0, 0);
    EXPECT_TRUE(std::equal(std::begin(colours), std::end(colours), before));
    pfx_reg_table empty = {PFX_TYPE_FLOAT, 4, nullptr};
    qxpfx_generate_linear_table_data(&t, &empty, 0, 1, 0, 1, 0, 0); // no data: nothing
}

// ---- fireball ----

TEST_F(FxTest, AFireballEmitsFor45TicksScaledByTheGameSpeedThenBurnsOut) {
    // The countdown falls by the game speed on each tick, so 45 lasts 45 ticks at speed 1 and 45 /
    // 1.2 = 37.5, rounded up to 38, at speed 1.2.
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        game_speed = speed;
        const RwV3d at = {1, 2, 3}, vel = {0.1f, 0, 0};
        pfx* e = make_fireball_explosion(&at, &vel, &pfx_table[10]);
        ASSERT_NE(e, nullptr);
        // The handle tells when the effect is gone; e itself must not be read after that, which is
        // why the loop breaks right after the tick that ends it.
        qxitem item;
        qxitem_set(&item, &e->header);
        qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj));
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->motion_flags & QXOBJ_POS_ALWAYS);
        EXPECT_EQ(e->user[3].i, 3);
        s32 emitting = 0, ticks = 0, last_birth = -1;
        for (; alive(item) && ticks < 200; ++ticks) {
            // The countdown and the live count are read before the tick, so that a tick counts as
            // emitting by the state it started from.
            const f32 before = e->user[PFX_USER_FLOAT].f;
            const s32 live = e->instance.live_count;
            tick();
            if (!alive(item)) break;
            if (before > 0.0f) ++emitting;
            if (e->instance.live_count > live) last_birth = ticks;
            if (ticks == 0) { // the first particles start at the emitter with its velocity
                const RwV3d p = position(e, 0);
                // The tolerances are the random scatter round the emitter, 0.2 in place and 0.08
                // in velocity, with a little room for rounding.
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
        // The loop breaks before counting the final tick, so this is the number of ticks from the
        // last birth to the one before the end. At speed 1 the two limits allow 46 alone, and at
        // 1.2 they allow 38, since 38 * 1.2 = 45.6 is past 45 and 37 * 1.2 = 44.4 is not.
        const s32 lived = ticks - last_birth - 1;
        EXPECT_GT(f32(lived) * speed, 45.0f);
        EXPECT_LE(f32(lived - 1) * speed, 45.0f);
    }
}

// ---- sparkle ----

TEST_F(FxTest, TheSparkleLivesOnItsObjectAndEndsTheTickAfterIt) {
    qxobj* diamond = frame_object({0, 1, 0});
    // Counted with the diamond already made, so the sparkle must bring the number back to this
    // once its temporary frame object is freed.
    const u32 objects = heap_blocks_in_use(qxobj_heap);
    qxproc* p = start_hgv_diamond_sparkle(diamond);
    ASSERT_NE(p, nullptr);
    qxitem proc;
    qxitem_set(&proc, &p->header);
    pfx* e = effects().at(0);
    EXPECT_EQ(e->sort_bias, 15.0f);
    EXPECT_EQ(qxitem_get(&e->emitter_obj), &diamond->header);
    // The diamond belongs to the caller, so the effect must not hold the flag that would make it
    // the owner.
    EXPECT_FALSE(e->flags & PFX_OWNS_EMITTER_OBJ);
    // The template's own frame object is gone at once.
    tick();
    EXPECT_EQ(heap_blocks_in_use(qxobj_heap), objects);
    tick(300);
    EXPECT_GT(e->instance.live_count, 0);
    EXPECT_LT(e->instance.live_count, 6);
    qxhdr_destroy(&diamond->header);
    // Destroying the diamond does not end the process at once; the process finds its object gone
    // on its own next tick.
    EXPECT_TRUE(alive(proc));
    tick();
    EXPECT_FALSE(alive(proc));
}

TEST_F(FxTest, ASparkleWithoutAnObjectKeepsItsOwn) {
    qxproc* p = start_hgv_diamond_sparkle(nullptr);
    ASSERT_NE(p, nullptr);
    pfx* e = effects().at(0);
    // With no object to follow, the effect keeps the frame object that its template made, and the
    // sort bias stays at 0.
    EXPECT_TRUE(alive(e->emitter_obj));
    EXPECT_EQ(e->sort_bias, 0.0f);
    EXPECT_EQ(pfx_hgv_sparkle_die_immediate_proc(), -1.0f);
}

} // namespace

namespace {

// ---- fire, smoke and lava smoke ----

TEST_F(FxTest, EmbersOutOfViewStandStillAndContinueWhereTheyStopped) {
    look({0, 0, 1}, {0, 0, -30}); // all six in view
    start_holmvar_fire_embers();
    std::vector<pfx*> all = effects();
    ASSERT_EQ(all.size(), 6u);
    for (pfx* e : all) {
        EXPECT_EQ(e->sort_bias, 20.0f);
        qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj));
        EXPECT_EQ(RwFrameGetMatrix(o->frame)->pos.z, o->pos.z); // placed and updated
    }
    tick(20);
    pfx* front = all[1];
    pfx* back = all[4];
    ASSERT_GT(front->instance.live_count, 5);
    ASSERT_GT(back->instance.live_count, 5);
    // Count, height and age are noted before the turn and compared exactly afterwards, because an
    // effect out of view must not be stepped at all.
    const s32 frozen = back->instance.live_count;
    const RwV3d at = position(back, 0);
    const f32 age = *field(back, PFXPP_AGE, 0);
    const RwV3d front_at = position(front, 0);
    look({0, 0, 1}); // now the back three (z < 0) are behind the camera
    tick(15);
    EXPECT_EQ(back->instance.live_count, frozen);
    EXPECT_EQ(position(back, 0).y, at.y);
    EXPECT_EQ(*field(back, PFXPP_AGE, 0), age);
    EXPECT_NE(position(front, 0).y, front_at.y);
    EXPECT_GE(front->instance.live_count, 5);
    // Turned round, the back ones go on from where they stood: one rise step further.
    look({0, 0, -1});
    tick();
    // The 15 ticks out of view are not made up for: the height grows by a single step of 0.12 and
    // the age by 1, not by 16.
    EXPECT_NEAR(position(back, 0).y, at.y + 0.12f, 1e-5f);
    EXPECT_EQ(*field(back, PFXPP_AGE, 0), age + 1.0f);
    // The same turn put the front braziers behind the camera, so their embers must now hold still
    // in their turn.
    const RwV3d stopped = position(front, 0);
    tick();
    EXPECT_EQ(position(front, 0).y, stopped.y);
}

TEST_F(FxTest, OldEmbersAreRecycledAndTheCountStaysBounded) {
    look({0, 0, 1});
    start_modeselect_small_fire_embers();
    std::vector<pfx*> all = effects();
    ASSERT_EQ(all.size(), 8u);
    pfx* e = all[2]; // at z 2.5, in view
    tick(200);
    // One birth every third tick, each living 33 ticks: about 11 live, none older than 33.
    EXPECT_GE(e->instance.live_count, 9);
    EXPECT_LE(e->instance.live_count, 13);
    for (s32 i = 0; i < e->instance.live_count; ++i) {
        // The age may read one past the 33 ticks of life. That also bounds the height: a start at
        // 2.0 and 34 steps of 0.03 give 3.02.
        EXPECT_LE(*field(e, PFXPP_AGE, i), 34.0f);
        const RwV3d p = position(e, i);
        EXPECT_NEAR(p.x, -2.2f, 0.2001f);
        EXPECT_NEAR(p.z, 2.5f, 0.2001f);
        EXPECT_LE(p.y, 2.0f + 34 * 0.03f + 1e-4f);
    }
}

TEST_F(FxTest, SmokeGrowsFadesAndNeverWrapsItsAlpha) {
    look({0, 0, 1});
    start_holmvar_fire_smoke();
    std::vector<pfx*> all = effects();
    ASSERT_EQ(all.size(), 6u);
    pfx* e = all[0];
    EXPECT_EQ(e->sort_bias, 15.0f);
    tick(12);
    ASSERT_GE(e->instance.live_count, 3);
    const s32 cs = pfx_get_struct_size(&e->instance, PFXRF_COLOR);
    u8* c = pfx_get_field(&e->instance, -2, PFXRF_COLOR);
    // The alpha is an unsigned byte, so 3 - 5 would wrap to 254 and flash the dying puff to nearly
    // full; it has to stop at 0.
    c[0 * cs + 3] = 3; // below this tick's fade step of 5
    c[1 * cs + 3] = 200;
    const f32 size = *field(e, PFXRF_SIZE, 1);
    tick();
    EXPECT_EQ(alpha(e, 0), 0);
    EXPECT_EQ(alpha(e, 1), 195);
    EXPECT_NEAR(*field(e, PFXRF_SIZE, 1), size * 1.03f, 1e-5f);
    // At game speed 1.3 the steps are 6 and 7 with the remainder carried.
    game_speed = 1.3f;
    u8 last = alpha(e, 1);
    s32 sum = 0;
    for (s32 k = 0; k < 10; ++k) {
        tick();
        sum += last - alpha(e, 1);
        last = alpha(e, 1);
    }
    EXPECT_EQ(sum, 65);
    // The carried remainder must stay below one whole step of alpha, or part of the fade would be
    // held back.
    EXPECT_LT(e->user[PFX_USER_FLOAT + 2].f, 1.0f);
}

TEST_F(FxTest, SmallSmokeSpawnsEveryEighthTickAtItsSize) {
    look({0, 0, 1});
    start_modeselect_small_fire_smoke();
    std::vector<pfx*> all = effects();
    ASSERT_EQ(all.size(), 8u);
    pfx* e = all[7];
    EXPECT_EQ(e->sort_bias, 80.0f);
    // 40 ticks at one birth in eight make five puffs.
    tick(8 * 5);
    EXPECT_EQ(e->instance.live_count, 5);
    // The newest puff is the last in the arrays. It was born on the final tick, so it has not
    // grown yet and still shows the starting size.
    EXPECT_EQ(*field(e, PFXRF_SIZE, e->instance.live_count - 1), 0.5f);
}

TEST_F(FxTest, LavaSmokeNeverStartsInTheHiddenSector) {
    look({0, 0, 1});
    start_holmvar_lava_smoke();
    pfx* e = effects().at(0);
    EXPECT_EQ(e->user[PFX_USER_INT].i, 4);
    pfx_instance* inst = &e->instance;
    // A high birth rate gives many samples per call, so the 10000 spawns are reached quickly.
    inst->spawn.birth_rate = 60;
    sgenrand(5);
    s32 spawns = 0;
    // The procedure works on the current effect, which the process walk normally sets. Called by
    // hand, it needs apfx set before and cleared after.
    apfx = e;
    while (spawns < 10000) {
        if (reseed_rnd_tbl) reload_rnd_tbl(); // as the frame does
        // A random yaw on each pass tests the sector against cameras facing all ways.
        camera_obj->ang.y = frand(6.2831853f) - 3.1415926f;
        inst->live_count = 0;
        // With the countdown at 0 the next call spawns at once, and with the live count at 0 the
        // particles checked below are all new ones.
        e->user[PFX_USER_INT].i = 0;
        pfx_holmvar_lava_smoke_proc();
        ASSERT_GT(inst->live_count, 0);
        for (s32 i = 0; i < inst->live_count; ++i, ++spawns) {
            const RwV3d p = position(e, i);
            f32 a = std::atan2(p.x, p.z);
            // atan2 gives -pi to pi, so negative angles are moved up a whole turn before they are
            // compared with the sector from 1.1 to 2.1.
            if (a < 0) a += 6.2831853f;
            ASSERT_FALSE(a > 1.1001f && a < 2.0999f) << a;
            ASSERT_NEAR(std::hypot(p.x, p.z), 14.04f, 1e-3f);
            ASSERT_EQ(p.y, -1.0f);
            ASSERT_EQ(*field(e, PFXRF_SIZE, i), 4.0f);
            ASSERT_EQ(field(e, PFXPP_VELOCITY, i)[1], 0.05f);
        }
    }
    apfx = nullptr;
    // Without the reload the draws repeat; the births that keep landing in the sector are
    // skipped instead of drawn for ever.
    camera_obj->ang.y = 1.6f;
    apfx = e;
    for (s32 k = 0; k < 400; ++k) {
        inst->live_count = 0;
        e->user[PFX_USER_INT].i = 0;
        pfx_holmvar_lava_smoke_proc();
    }
    apfx = nullptr;
    u32 want;
    pfx_native_set_rgba(&want, 251, 128, 29, 255);
    EXPECT_EQ(*reinterpret_cast<u32*>(pfx_get_field(inst, -2, PFXRF_COLOR)), want);
}

// ---- sea creature ----

TEST_F(FxTest, TheSeaCreaturesHeadRepeatsTheBodyThirtyTicksLater) {
    qxobj* body = frame_object();
    qxobj* head = frame_object();
    // Pitch and roll start from different values, so a mix-up of the two angles would show as
    // well.
    body->ang = {0.01f, 1.0f, 0.02f}; // a yaw that must not reach the head's roll
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(0x2023, 14, p_seabeast_motion_ctrl,
                                                sizeof(qxpdata_seabeast), &data);
    ASSERT_NE(p, nullptr);
    qxitem proc;
    qxitem_set(&proc, &p->header);
    auto* d = reinterpret_cast<qxpdata_seabeast*>(data);
    qxitem_set(&d->body, &body->header);
    qxitem_set(&d->head, &head->header);
    std::vector<seabeast_angles> seen;
    bool wrapped = false, positive = false;
    for (s32 t = 0; t < 3000; ++t) {
        // The body's angles are noted before the tick that moves it, so seen[t] is the pose at the
        // start of tick t.
        seen.push_back({body->ang.x, body->ang.z});
        tick();
        // Until SEABEAST_LAG ticks have passed there is no pose old enough, and the head holds the
        // body's first one. From then on it follows seen[t - SEABEAST_LAG], exactly, since the
        // angles are stored and not computed again.
        const seabeast_angles want = t >= SEABEAST_LAG ? seen[size_t(t - SEABEAST_LAG)] : seen[0];
        ASSERT_EQ(head->ang.x, want.pitch) << t;
        ASSERT_EQ(head->ang.z, want.roll) << t;
        // The roll rocks about 0: small, or just below a whole turn.
        const f32 r = body->ang.z;
        // Angles are kept within one turn, so a small negative roll appears near the top of the
        // range: -0.05 is stored as about 6.233.
        ASSERT_TRUE(r < 0.0507f || r > 6.2831853f - 0.0507f) << t << " " << r;
        ASSERT_TRUE(body->ang.x < 0.0407f || body->ang.x > 6.2831853f - 0.0407f) << t;
        // A roll that never moved would also pass the range check, so the two flags prove that it
        // swings to both sides of 0.
        wrapped |= r > 3.0f;
        positive |= r > 0.04f && r < 1.0f;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(positive);
    EXPECT_TRUE(body->motion_flags & QXOBJ_SPIN);
    EXPECT_EQ(head->spin.y, 0.0005f);
    // Without its objects the process ends.
    qxhdr_destroy(&head->header);
    tick();
    EXPECT_FALSE(alive(proc));
}

// ---- lava morph scripts ----

TEST_F(FxTest, EveryLavaScriptHasOneKeyMoreThanItsCount) {
    struct Case {
        const morph_script* script;
        u32 count;
        u16 last;
    };
    const Case cases[] = {{&lava_embryo_init_script, 6, 60},    {&lava_embryo_still_script, 4, 200},
                          {&lava_embryo_pulse_script, 4, 80},   {&lava_embryo_wiggle_script, 12, 240},
                          {&lava_embryo_return_script, 8, 160}, {&lava_barf_script, 17, 170},
                          {&lava_fall_script, 17, 510}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        ASSERT_EQ(c.script->key_count, c.count);
        EXPECT_EQ(c.script->keys[0].frame, 0);
        // key_count is the number of spans between keys, so the index runs up to and including it.
        // The frames must rise strictly, because two equal ones would leave a span of zero length
        // to interpolate over.
        for (u32 k = 1; k <= c.count; ++k)
            EXPECT_GT(c.script->keys[k].frame, c.script->keys[k - 1].frame) << k;
        EXPECT_EQ(c.script->keys[c.count].frame, c.last);
        for (u32 k = 0; k <= c.count; ++k) {
            // Both targets are indices into the model's morph targets, and the scripts use 0 to 4.
            EXPECT_LE(c.script->keys[k].start_target, 4);
            EXPECT_LE(c.script->keys[k].end_target, 4);
        }
    }
    for (u32 k = 0; k <= 17; ++k) {
        // The fall plays the spill's script at a third of its speed: the positions are the same
        // and the frames are tripled, so the last key moves from 170 to 510. A change to one
        // script has to be made in the other too.
        EXPECT_EQ(lava_fall_script.keys[k].frame, 3 * lava_barf_script.keys[k].frame);
        EXPECT_EQ(lava_fall_script.keys[k].position, lava_barf_script.keys[k].position);
    }
}

} // namespace
