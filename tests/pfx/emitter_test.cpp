/*
 * Checks how many particles an emitter gives birth to and what values they start with, working on
 * one bare instance without effect records or processes. Typically make() lays out the chosen
 * fields and runs a builder that fills the spawn list, the test sets a rate or matrix, and
 * pfx_emitter_run_frame or _pfxvm_execute_spawn makes the births, whose fields are then read back.
 * Random values come from the C library's stream, so tests that depend on exact draws seed it
 * first.
 */
#include "PfxFixture.h"

#include "kernel/mtRand2.h"
#include "pfx/compile.h"
#include "pfx/emitter.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"

#include <cmath>
#include <cstring>

namespace {

// Seeds the C library's stream so that its next draw is 32767.
void seed_for_max_draw() {
    // The inverse of the multiplier modulo 2^32, by Newton's iteration.
    u32 a = 1103515245u, inv = a;
    // An odd number is its own inverse modulo 8, so inv starts with 3 correct bits. Each pass
    // doubles them, 6, 12, 24, 48, which covers all 32.
    for (int i = 0; i < 5; ++i)
        inv *= 2u - a * inv;
    // The generator steps as state * 1103515245 + 12345 and draws from bits 16 to 30, so this seed
    // steps to 0x7FFF0000, which gives 0x7FFF = 32767.
    crt_srand((0x7FFF0000u - 12345u) * inv);
}

} // namespace

TEST_F(PfxTest, BirthsWithCarryAndCapacity) {
    struct Case {
        s32 rate;
        f32 speed;
        s32 capacity, live;
        std::vector<s32> births;
    };
    // In the first row 1 * 1.2 births a call leave a growing fraction, 0.2, 0.4, 0.6, 0.8, until
    // 0.8 + 1.2 = 2 gives two births. The last two rows are cut to the free room, 40 - 39 = 1 and
    // 40 - 40 = 0.
    const Case cases[] = {
        {1, 1.2f, 100, 0, {1, 1, 1, 1, 2, 1}},
        {0, 1.2f, 100, 0, {0, 0, 0}},
        {3, 1.0f, 40, 39, {1}},
        {5, 1.0f, 40, 40, {0}},
    };
    for (const Case& c : cases) {
        pfxvm_init(inst.get());
        inst->spawn.birth_rate = c.rate;
        inst->capacity = c.capacity;
        inst->live_count = c.live;
        inst->spawn.carry = c.rate == 0 ? 0.25f : 0.0f;
        std::vector<s32> got;
        for (size_t i = 0; i < c.births.size(); ++i)
            got.push_back(pfx_emitter_get_birthcount(inst.get(), c.speed));
        EXPECT_EQ(got, c.births) << "rate " << c.rate;
        if (c.rate == 0) {
            EXPECT_EQ(inst->spawn.carry, 0.25f);
        }
    }
}

TEST_F(PfxTest, BurstLimitPerRandomPeriod) {
    make(0x2, 0, 1000,
         [](pfx_instance* i) { pfxvm_spawn_point(&i->spawn, PFXRF_POSITION, 0, 0, 0); });
    inst->spawn.birth_rate = 2;
    inst->spawn.restart_base = 60;
    inst->spawn.restart_var = 10;
    // At 2 births a step the limit cuts the burst to 2 + 2 + 1, then nothing is born until the
    // period of 60 give or take 10 steps ends.
    inst->spawn.birth_limit = 5;
    std::vector<s32> per_period;
    for (int step = 0; step < 400; ++step) {
        // Read before the step, since the step that opens a period starts the count again.
        const s32 total = inst->spawn.births_since_restart;
        pfx_emitter_run_frame(inst.get());
        if (inst->spawn.ticks_since_restart != 1) continue; // a new period began this step
        EXPECT_GE(inst->spawn.period, 50);
        EXPECT_LE(inst->spawn.period, 70);
        if (step > 0) per_period.push_back(total);
    }
    // Even if each period took the longest 70 steps, starts at 0, 70, 140, 210, 280 and 350 would
    // complete five of them within 400 steps.
    ASSERT_GE(per_period.size(), 5u);
    for (s32 b : per_period)
        EXPECT_EQ(b, 5);
}

TEST_F(PfxTest, RandomHelpersStayInRange) {
    seed_for_max_draw();
    s32 v = -1;
    rnd_line_1i(0, 3, &v);
    EXPECT_EQ(v, 3); // u = 1 would give 4
    seed_for_max_draw();
    EXPECT_EQ(rnd_between(2.0f, 5.0f), 5.0f);
    // The ends may come in either order. Used as given, the largest draw would return 5 + (2 - 5)
    // * 1 = 2.
    seed_for_max_draw();
    EXPECT_EQ(rnd_between(5.0f, 2.0f), 5.0f);
    EXPECT_EQ(rnd_int(0), 0);
    for (int i = 0; i < 2000; ++i) {
        rnd_line_1i(-2, 2, &v);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        const f32 c[3] = {1, 2, 3};
        f32 p[3];
        rnd_sphere(p, c, 1.0f, 2.0f, i & 1);
        const f32 d =
            std::sqrt((p[0] - 1) * (p[0] - 1) + (p[1] - 2) * (p[1] - 2) + (p[2] - 3) * (p[2] - 3));
        ASSERT_GE(d, 0.999f);
        ASSERT_LE(d, 2.001f);
    }
}

TEST_F(PfxTest, ConeOfHalfAngleZeroLiesOnItsAxis) {
    make(0x2, 0, 500, [](pfx_instance* i) {
        pfxvm_spawn_cone(&i->spawn, PFXRF_POSITION, 1.0f, 2.0f, 3.0f, 0.0f, 4.0f);
    });
    inst->spawn.birth_rate = 500;
    pfx_emitter_run_frame(inst.get());
    ASSERT_EQ(inst->live_count, 500);
    for (s32 i = 0; i < 500; ++i) {
        const f32* p = vec(PFXRF_POSITION, i);
        ASSERT_EQ(p[0], 1.0f);
        ASSERT_EQ(p[2], 3.0f);
        // Height runs from 0 to 4 above the centre's y of 2, with a further 0.03 added: 2.03 to
        // 6.03.
        ASSERT_GE(p[1], 2.03f - 1e-6f);
        ASSERT_LE(p[1], 6.03f + 1e-6f);
    }
}

TEST_F(PfxTest, SecondSpawnOfAField) {
    make(0x2, PFXPM_AGE | PFXPM_VELOCITY, 4, [](pfx_instance* i) {
        pfxvm_spawn_value(&i->spawn, PFXPP_AGE, 5.0f);
        pfxvm_spawn_value(&i->spawn, PFXPP_AGE, 7.0f);
        pfxvm_spawn_point(&i->spawn, PFXPP_VELOCITY, 1, 1, 1);
        pfxvm_spawn_point(&i->spawn, PFXPP_VELOCITY, 2, 2, 2);
    });
    EXPECT_EQ(pfx_reports(), std::vector<std::string>{
                                 "PFX WARN: Tried to spawn a field twice - first spawn wins"});
    // Only the second value spawn is refused. Repeated points are both kept and run in list order,
    // so the list is AGE, velocity, velocity.
    EXPECT_EQ(inst->spawn.spawn_count, 3);
    ASSERT_TRUE(_pfxvm_execute_spawn(inst.get(), -2));
    EXPECT_EQ(flt(PFXPP_AGE, 0), 5.0f);
    EXPECT_EQ(vec(PFXPP_VELOCITY, 0)[0], 2.0f); // the later point stands
}

TEST_F(PfxTest, SpawnListNeverGrowsPastEight) {
    make(0x2, PFXPM_VELOCITY, 4, [](pfx_instance* i) {
        for (int k = 0; k < 9; ++k)
            pfxvm_spawn_point(&i->spawn, PFXPP_VELOCITY, 1, 2, 3);
        pfxvm_spawn_value(&i->spawn, PFXPP_AGE, 1.0f);
    });
    EXPECT_EQ(inst->spawn.spawn_count, 8);
    EXPECT_EQ(inst->spawn.all_constant, 0);
    EXPECT_EQ(inst->spawn.emitter_matrix, nullptr);
    EXPECT_EQ(
        std::count(pfx_reports().begin(), pfx_reports().end(), "PFX: Too many spawn instructions"),
        2);
}

TEST_F(PfxTest, AllConstantProgramCopiesOneParticle) {
    static s32 cb_first, cb_born;
    make(0x12, PFXPM_VELOCITY | PFXPM_AGE, 16, [](pfx_instance* i) {
        pfxvm_spawn_point(&i->spawn, PFXRF_POSITION, 1, 2, 3);
        pfxvm_spawn_point(&i->spawn, PFXPP_VELOCITY, 0, 0.5f, 0);
        // Equal ends make this range constant, so the program still counts as all constant, though
        // the range takes one draw.
        pfxvm_spawn_line_1f(i, PFXPP_AGE, 2.0f, 2.0f);
    });
    pfxvm_compile(inst.get()); // adds the white colour
    EXPECT_EQ(inst->spawn.all_constant, 1);
    inst->spawn_cb = [](pfx_instance*, s32 first, s32 born) { cb_first = first, cb_born = born; };
    inst->live_count = 3;
    inst->spawn.birth_rate = 5;
    crt_srand(77);
    pfx_emitter_run_frame(inst.get());
    const s32 after = crt_rand();
    crt_srand(77);
    crt_rand(); // the program ran once: one draw of the constant range
    EXPECT_EQ(after, crt_rand());
    EXPECT_EQ(inst->live_count, 8);
    EXPECT_EQ(cb_first, 3);
    EXPECT_EQ(cb_born, 5);
    const s32 rs = inst->frames[0].stride, ps = inst->prop_stride;
    // Particle 3 is the one the program made; births 4 to 7 must equal it over the whole stride of
    // render and property memory.
    for (s32 i = 4; i < 8; ++i) {
        EXPECT_EQ(std::memcmp(vec(PFXRF_POSITION, i), vec(PFXRF_POSITION, 3), rs), 0);
        EXPECT_EQ(std::memcmp(inst->prop_memory + i * ps, inst->prop_memory + 3 * ps, ps), 0);
    }
    EXPECT_EQ(vec(PFXRF_POSITION, 7)[2], 3.0f);
    EXPECT_EQ(flt(PFXPP_AGE, 7), 2.0f);
}

TEST_F(PfxTest, EmitterMatrixAndCameraSpace) {
    RwMatrix m = {};
    m.right = {0, 0, -1}; // turned a quarter about y
    m.up = {0, 1, 0};
    m.at = {1, 0, 0};
    m.pos = {10, 20, 30};
    make(0x2, PFXPM_VELOCITY, 4, [](pfx_instance* i) {
        pfxvm_spawn_point(&i->spawn, PFXRF_POSITION, 0, 0, 0);
        pfxvm_spawn_point(&i->spawn, PFXPP_VELOCITY, 1, 0, 0);
    });
    inst->spawn.emitter_matrix = &m;
    mat_set_identity(inst->camera_matrix);
    inst->camera_matrix[3][0] = 100;
    inst->camera_matrix[3][1] = 200;
    inst->camera_matrix[3][2] = 300;
    struct Case {
        s32 camera_space;
        f32 x, y, z;
    };
    // The emitter matrix puts the birth at 10, 20, 30; in camera space camera_matrix then adds its
    // 100, 200, 300.
    for (Case c : {Case{0, 10, 20, 30}, Case{1, 110, 220, 330}, Case{2, 110, 220, 330}}) {
        inst->spawn.camera_space = c.camera_space;
        inst->live_count = 0;
        ASSERT_TRUE(_pfxvm_execute_spawn(inst.get(), -2));
        EXPECT_EQ(vec(PFXRF_POSITION, 0)[0], c.x) << c.camera_space;
        EXPECT_EQ(vec(PFXRF_POSITION, 0)[1], c.y);
        EXPECT_EQ(vec(PFXRF_POSITION, 0)[2], c.z);
        // Velocity is only turned.
        EXPECT_EQ(vec(PFXPP_VELOCITY, 0)[0], 0.0f);
        // (1, 0, 0) turns onto m.right. Had the translation been added too, z would be 29.
        EXPECT_EQ(vec(PFXPP_VELOCITY, 0)[2], -1.0f);
    }
    inst->spawn.emitter_matrix = nullptr; // no camera step without the emitter matrix
    inst->spawn.camera_space = 1;
    inst->live_count = 0;
    _pfxvm_execute_spawn(inst.get(), -2);
    EXPECT_EQ(vec(PFXRF_POSITION, 0)[0], 0.0f);
}

// A picked position that is also linked to the same table compiles into a choice of row number:
// the birth stores the index, and the position is read from that row.
TEST_F(PfxTest, TableRowSpawnIsNotCarried) {
    static const f32 rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    static const pfx_reg_table table = {PFX_TYPE_VECTOR, 2, rows};
    RwMatrix m = {};
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {50, 0, 0};
    make(0x2, PFXPM_TABLE_INDEX, 64, [](pfx_instance* i) {
        pfx_register_table(i, 0, &table);
        pfx_spawn_insn* pick = add_emitter_insn(&i->spawn, PFX_SPAWN_PICK, PFXRF_POSITION);
        pick->o[0].table = &table;
        pfxvm_update_link_to_table(&i->program, PFXRF_POSITION, 0, PFXPP_TABLE_INDEX);
        pfxvm_compile(i);
    });
    EXPECT_EQ(inst->spawn.spawn_insns[0].op, PFX_SPAWN_TABLE_ROW);
    EXPECT_EQ(inst->spawn.spawn_insns[0].field, PFXPP_TABLE_INDEX);
    // The matrix must not touch looked-up positions: carried along, x would be 51 or 54 instead of
    // 1 or 4.
    inst->spawn.emitter_matrix = &m;
    inst->spawn.birth_rate = 64;
    pfx_emitter_run_frame(inst.get());
    for (s32 i = 0; i < 64; ++i) {
        const s32 row = integer(PFXPP_TABLE_INDEX, i);
        ASSERT_TRUE(row == 0 || row == 1);
        ASSERT_EQ(vec(PFXRF_POSITION, i)[0], rows[row][0]);
        ASSERT_EQ(vec(PFXRF_POSITION, i)[2], rows[row][2]);
    }
}

TEST_F(PfxTest, TableSpawnsStayInsideTheirTables) {
    static const f32 floats[3] = {0.5f, 1.5f, 2.5f};
    static const pfx_reg_table float_table = {PFX_TYPE_FLOAT, 3, floats};
    static const pfx_reg_table empty = {PFX_TYPE_FLOAT, 0, floats};
    make(0x22, PFXPM_INT7 | PFXPM_FLOAT5, 8, [](pfx_instance* i) {
        pfx_register_table(i, 1, &float_table);
        pfxvm_spawn_line_1i(i, PFXPP_INT7, 9, 9); // outside the table
        // Index 9 is past the last row, so the lookup is held to row 2, which gives 2.5.
        pfxvm_spawn_link_to_table(&i->spawn, PFXRF_SIZE, 1, PFXPP_INT7);
        pfx_spawn_insn* pick = add_emitter_insn(&i->spawn, PFX_SPAWN_PICK, PFXPP_FLOAT5);
        pick->o[0].table = &float_table; // a float table picks one word
    });
    ASSERT_TRUE(_pfxvm_execute_spawn(inst.get(), -2));
    EXPECT_EQ(flt(PFXRF_SIZE, 0), 2.5f);
    const f32 picked = flt(PFXPP_FLOAT5, 0);
    EXPECT_TRUE(picked == 0.5f || picked == 1.5f || picked == 2.5f);
    inst->spawn.spawn_insns[2].o[0].table = &empty;
    // The second birth takes slot 1. This marker must survive, as a pick from an empty table
    // writes nothing.
    flt(PFXPP_FLOAT5, 1) = -1.0f;
    ASSERT_TRUE(_pfxvm_execute_spawn(inst.get(), -2));
    EXPECT_EQ(flt(PFXPP_FLOAT5, 1), -1.0f);
}

TEST_F(PfxTest, LinkBuilderChecks) {
    static const u32 colours[2] = {0x11223344u, 0x55667788u};
    static const pfx_reg_table colour_table = {PFX_TYPE_COLOR, 2, colours};
    struct Case {
        u32 target, index;
        std::vector<std::string> reports;
        s32 added;
    };
    // A refused link adds nothing. Where the index has no spawn yet, two instructions go in, the
    // index spawn and the link; for AGE this happens without a report. FLOAT6 cannot be given an
    // index spawn, so its link goes in alone.
    const Case cases[] = {
        {PFXRF_COLOR, PFXPP_VELOCITY, {"PFX: Table index fields need to be scalar"}, 0},
        {PFXRF_SIZE, PFXPP_AGE, {"PFX: Table/target type mismatch"}, 0},
        {PFXRF_COLOR, PFXPP_AGE, {}, 2},
        {PFXRF_COLOR, PFXPP_INT8, {"Linking to table without spawning index field first!"}, 2},
        {PFXRF_COLOR,
         PFXPP_FLOAT6,
         {"Linking to table without spawning index field first!", "Invalid field type"},
         1},
    };
    for (const Case& c : cases) {
        pfxvm_init(inst.get());
        pfx_reports().clear();
        pfx_register_table(inst.get(), 0, &colour_table);
        pfxvm_spawn_link_to_table(&inst->spawn, c.target, 0, c.index);
        EXPECT_EQ(pfx_reports(), c.reports) << std::hex << c.index;
        EXPECT_EQ(inst->spawn.spawn_count, c.added) << std::hex << c.index;
    }
}

TEST_F(PfxTest, UnknownSpawnOpIsNotBorn) {
    make(0x2, PFXPM_AGE, 4, [](pfx_instance* i) {
        pfxvm_spawn_value(&i->spawn, PFXPP_AGE, 3.0f);
        add_emitter_insn(&i->spawn, 7, PFXRF_POSITION);
    });
    inst->spawn.birth_rate = 2;
    pfx_emitter_run_frame(inst.get());
    EXPECT_EQ(inst->live_count, 0);
    EXPECT_TRUE(reported("PFX: Unknown spawn instruction"));
    // Direct spawns at capacity are refused as well.
    inst->spawn.spawn_count = 1;
    // With the unknown instruction cut off the list, only the full capacity of 4 can refuse the
    // birth.
    inst->live_count = 4;
    EXPECT_FALSE(_pfxvm_execute_spawn(inst.get(), -2));
    EXPECT_EQ(inst->live_count, 4);
}

namespace {

// Uses a box, a sphere, a cone, float and integer ranges and jitter, so each of these random
// sources takes part in the repeat check.
void build_random_effect(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -1, 0, -1, 2, 1, 2);
    pfxvm_spawn_sphere(&i->spawn, PFXPP_VELOCITY, 0, 0.1f, 0, 0.01f, 0.05f, 1);
    pfxvm_spawn_line_1f(i, PFXPP_AGE, 0.0f, 10.0f);
    pfxvm_spawn_line_1i(i, PFXPP_INT7, 0, 7);
    pfxvm_spawn_cone(&i->spawn, PFXPP_VEC3, 0, 0, 0, 30.0f, 1.0f);
    pfxvm_spawn_point_color(&i->spawn, PFXRF_COLOR, 200, 100, 50, 255);
    pfxvm_update_add(&i->program, PFXPP_VELOCITY, PFXEF_ACCEL);
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_copy(&i->program, PFXRF_COLOR);
    // Written straight into the update list, so the count is raised by hand and the slot cleared
    // first, leaving no stale words.
    pfx_update_insn& j = i->program.update_insns[i->program.update_count++];
    j = {};
    j.op = PFX_UPDATE_JITTER;
    j.field = PFXRF_POSITION;
    j.w[0].f = j.w[1].f = j.w[2].f = 0.02f;
}

} // namespace

TEST_F(PfxTest, SameSeedSameParticlesAndTheGameGeneratorUntouched) {
    auto run = [&](u32 seed) {
        pfxvm_init(inst.get());
        make(0x12, PFXPM_VELOCITY | PFXPM_AGE | PFXPM_INT7 | PFXPM_VEC3, 300, build_random_effect);
        pfxvm_compile(inst.get());
        inst->spawn.birth_rate = 7;
        crt_srand(seed);
        // With a speed of 1.2 the rate comes to 7 * 1.2 = 8.4 births a step, so the carried
        // fraction has to repeat as well.
        game_speed = 1.2f;
        for (int t = 0; t < 60; ++t)
            pfx_test_tick(inst.get());
        return memory;
    };
    // If the particles had drawn from this generator, game_draw would be a later number than the
    // first one after seed 99.
    sgenrand(99);
    const std::vector<u8> a = run(1234);
    const u32 game_draw = genlrand();
    sgenrand(99);
    EXPECT_EQ(genlrand(), game_draw); // the particles drew nothing from the game's generator
    const std::vector<u8> b = run(1234);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size()), 0);
    // Particles that ignored the seed would also pass the comparison above, so another seed has to
    // give different memory.
    EXPECT_NE(run(4321), a);
}
