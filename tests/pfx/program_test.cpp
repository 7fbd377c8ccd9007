/*
 * Runs small effect programs through the spawn, update and kill stages and checks both the
 * particles and the reports. A test usually fills the instruction lists in the callback given to
 * make, writes particle values straight into the records, then calls one execute function or a
 * whole pfx_test_tick. Execute takes a source and a destination frame: -1 with -2 reads the
 * previous frame and writes the current one, so pfx_frame_begin has to come first, while -2 twice
 * works in place. Where one test builds several programs, pfxvm_init empties the instance in
 * between.
 */
#include "PfxFixture.h"

#include "pfx/compile.h"
#include "pfx/emitter.h"
#include "pfx/vm_kill.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"

namespace {

// Appends an instruction without a builder function, for ops or operands the tests set themselves.
// All other operands start at zero. The caller must leave room in the array, since the count is
// raised unchecked, and may fill in the rest through the returned reference.
pfx_update_insn& raw_update(pfx_instance* i, u32 op, u32 field) {
    pfx_update_insn& u = i->program.update_insns[i->program.update_count++];
    u = {};
    u.op = op;
    u.field = field;
    return u;
}

} // namespace

TEST_F(PfxTest, AddScalesMovementByGameSpeed) {
    for (f32 speed : {1.0f, 1.2f}) {
        pfxvm_init(inst.get());
        make(0x2, PFXPM_VELOCITY, 2, [](pfx_instance* i) {
            pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
            pfxvm_update_add(&i->program, PFXPP_VELOCITY, PFXEF_CONST_VEC);
        });
        // The constant is a field of the effect as a whole, so the second add gives each particle
        // the same (0, 1, 0).
        pfx_set_constant_vector(inst.get(), PFXEF_CONST_VEC, 0, 1, 0);
        game_speed = speed;
        inst->live_count = 1;
        pfx_frame_begin(inst.get());
        vec(PFXPP_VELOCITY, 0)[0] = 0.5f;
        // The start position belongs in the previous frame, which the update reads. The stride is
        // 12 because mask 0x2 makes a render record of position alone. Velocity is a property and
        // has no copy per frame.
        pfx_f32_at(pfx_get_field(inst.get(), -1, PFXRF_POSITION), 12, 0)[0] = 10.0f;
        _pfxvm_execute_update(inst.get(), -1, -2);
        EXPECT_EQ(vec(PFXRF_POSITION, 0)[0], 10.0f + 0.5f * speed) << speed;
        // A velocity moves by the game speed as well.
        EXPECT_EQ(vec(PFXPP_VELOCITY, 0)[1], 1.0f * speed);
    }
}

TEST_F(PfxTest, AgeKillAtFiftyNine) {
    make(0x2, PFXPM_AGE, 4, [](pfx_instance* i) {
        pfxvm_spawn_value(&i->spawn, PFXPP_AGE, 0.0f);
        pfxvm_kill_on_age(&i->program, 59.0f);
    });
    inst->spawn.birth_rate = 1;
    pfx_test_tick(inst.get()); // born with AGE 0
    inst->spawn.birth_rate = 0;
    ASSERT_EQ(inst->live_count, 1);
    // AGE rises by one a tick although the test adds no update for it. Ticks 2 to 60 are 59 steps,
    // which brings it to 59; the kill needs more than 59, so the particle lives one tick longer.
    for (int t = 2; t <= 60; ++t)
        pfx_test_tick(inst.get());
    EXPECT_EQ(inst->live_count, 1); // AGE 59
    pfx_test_tick(inst.get());  // the update takes AGE to 60
    EXPECT_EQ(inst->live_count, 0);
}

TEST_F(PfxTest, KillOrderSwapVersusOrdered) {
    struct Case {
        u32 op;
        std::vector<f32> survivors; // by their x tags
    };
    // Both programs kill only particle 2. The age kill fills the hole with the last particle,
    // giving 0, 1, 4, 3; the plane kill closes the gap and keeps the order, giving 0, 1, 3, 4.
    for (const Case& c :
         {Case{PFX_KILL_GREATER, {0, 1, 4, 3}}, Case{PFX_KILL_PLANE_Z, {0, 1, 3, 4}}}) {
        pfxvm_init(inst.get());
        make(0x2, PFXPM_AGE, 5);
        inst->program.kill_count = 1;
        inst->program.kill_insns[0] = {
            c.op, c.op == PFX_KILL_GREATER ? PFXPP_AGE : PFXRF_POSITION, {}};
        inst->program.kill_insns[0].value.f = c.op == PFX_KILL_GREATER ? 10.0f : 0.0f;
        inst->live_count = 5;
        for (s32 i = 0; i < 5; ++i) {
            vec(PFXRF_POSITION, i)[0] = static_cast<f32>(i);
            vec(PFXRF_POSITION, i)[2] = i == 2 ? -1.0f : 1.0f;
            // Survivors carry an AGE equal to their x tag, so a record whose properties and render
            // data were moved apart would show up below. The 20 is above the limit of 10, and the
            // z of -1 is below the plane at 0.
            flt(PFXPP_AGE, i) = i == 2 ? 20.0f : static_cast<f32>(i);
        }
        _pfxvm_execute_kill(inst.get());
        std::vector<f32> got;
        for (s32 i = 0; i < inst->live_count; ++i) {
            got.push_back(vec(PFXRF_POSITION, i)[0]);
            EXPECT_EQ(flt(PFXPP_AGE, i), vec(PFXRF_POSITION, i)[0]); // records moved whole
        }
        EXPECT_EQ(got, c.survivors) << c.op;
    }
}

TEST_F(PfxTest, KillProgramsEndAndTestsPerField) {
    make(0x22, PFXPM_INT7, 4);
    inst->live_count = 3;
    for (s32 i = 0; i < 3; ++i) {
        integer(PFXPP_INT7, i) = i * 10;
        flt(PFXRF_SIZE, i) = static_cast<f32>(i);
        vec(PFXRF_POSITION, i)[0] = vec(PFXRF_POSITION, i)[1] = 5.0f;
    }
    _pfxvm_execute_kill(inst.get()); // no instructions: nothing dies
    EXPECT_EQ(inst->live_count, 3);
    pfxvm_kill_on_field_less_than(&inst->program, PFXPP_INT7, 0.0f);
    EXPECT_TRUE(reported("kill_less_than works for floats only - ignored"));
    EXPECT_EQ(inst->program.kill_count, 0);
    // All x are 5, below the plane at 100, so the plane kill added next would remove particles if
    // the program went on past op 9.
    inst->program.kill_insns[0] = {9, PFXRF_POSITION, {}}; // ends the program
    inst->program.kill_count = 1;
    pfxvm_kill_on_intersect_plane_x(&inst->program, 100.0f);
    _pfxvm_execute_kill(inst.get());
    EXPECT_EQ(inst->live_count, 3);
    // An integer field compares as integers; a float field below its value.
    inst->program.kill_count = 0;
    inst->program.kill_insns[0] = {PFX_KILL_GREATER, PFXPP_INT7, {}};
    // The limit is stored through the integer member because INT7 is an integer field. Of 0, 10
    // and 20 only 20 exceeds it; the size test then removes size 0 and leaves the particle with
    // 10.
    inst->program.kill_insns[0].value.i = 10;
    inst->program.kill_count = 1;
    pfxvm_kill_on_field_less_than(&inst->program, PFXRF_SIZE, 0.5f);
    _pfxvm_execute_kill(inst.get());
    ASSERT_EQ(inst->live_count, 1);
    EXPECT_EQ(integer(PFXPP_INT7, 0), 10);
    // Four kills at most.
    pfxvm_kill_on_intersect_plane_y(&inst->program, 0.0f);
    pfxvm_kill_on_intersect_plane_z(&inst->program, 0.0f);
    pfxvm_kill_on_intersect_plane_y(&inst->program, 0.0f);
    // Two kills were in the list, so the first two of these three fit and the last is refused with
    // a report.
    EXPECT_EQ(inst->program.kill_count, 4);
    EXPECT_TRUE(reported("PFX: Too many kill instructions"));
    EXPECT_EQ(inst->program.update_count, 0);
}

TEST_F(PfxTest, WrapAroundTheCamera) {
    make(0x2, 0, 4, [](pfx_instance* i) {
        pfx_update_insn& u = raw_update(i, PFX_UPDATE_WRAP, PFXRF_POSITION);
        // Words 0 to 2 are the lower corner of the box and 3 to 5 the upper one, relative to the
        // camera. The y words stay zero.
        u.w[0].f = -10, u.w[2].f = -10, u.w[3].f = 10, u.w[5].f = 10;
    });
    inst->camera_matrix[3][0] = 100.0f;
    // With the camera at x = 100 the box spans 90 to 110 and is 20 wide: 125 goes to 105, 85 to
    // 105, and 95 stays. The last two are so large that adding or taking 20 leaves the float
    // unchanged (near 1e9 neighbours are 64 apart), so stepping by the width would never end.
    const f32 cases[][2] = {{125, 105}, {85, 105}, {95, 95}, {1e30f, 0}, {-1e9f, 0}};
    inst->live_count = 5;
    for (s32 i = 0; i < 5; ++i)
        vec(PFXRF_POSITION, i)[0] = cases[i][0];
    _pfxvm_execute_update(inst.get(), -2, -2);
    for (s32 i = 0; i < 3; ++i)
        EXPECT_EQ(vec(PFXRF_POSITION, i)[0], cases[i][1]) << cases[i][0];
    for (s32 i = 3; i < 5; ++i) { // far away: folded into the box at once
        EXPECT_GE(vec(PFXRF_POSITION, i)[0], 90.0f);
        EXPECT_LE(vec(PFXRF_POSITION, i)[0], 110.0f);
    }
}

TEST_F(PfxTest, BounceAndRest) {
    make(0x2, PFXPM_VELOCITY, 4, [](pfx_instance* i) {
        pfxvm_spawn_point(&i->spawn, PFXRF_POSITION, 0, 1, 0);
        pfxvm_update_add(&i->program, PFXPP_VELOCITY, PFXEF_ACCEL);
        pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
        // The bounce finds the velocity it has to reverse through the field id in its first word.
        raw_update(i, PFX_UPDATE_BOUNCE, PFXRF_POSITION).w[0].u = PFXPP_VELOCITY;
    });
    inst->iflags &= ~PFXI_GLOBAL_SIZE; // floor at 0
    inst->accel[1] = 0.0f;
    inst->live_count = 1;
    pfx_frame_begin(inst.get());
    pfx_f32_at(pfx_get_field(inst.get(), -1, PFXRF_POSITION), 12, 0)[1] = 0.1f;
    f32* v = vec(PFXPP_VELOCITY, 0);
    v[0] = 0.2f, v[1] = -0.4f, v[2] = 0.2f;
    // Instruction 2 is the bounce, the third one added. The position goes from 0.1 to 0.1 - 0.4 =
    // -0.3, under the floor, so y speed -0.4 turns into 0.2 and the sideways 0.2 drops to 0.1.
    inst->program.update_insns[2].k = 0.5f;
    _pfxvm_execute_update(inst.get(), -1, -2);
    EXPECT_FLOAT_EQ(v[1], 0.2f); // reversed and halved
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    EXPECT_GE(vec(PFXRF_POSITION, 0)[1], 0.0f);
    EXPECT_EQ(inst->at_rest, 0);

    inst->program.update_insns[2].k = 0.0f;
    pfx_frame_begin(inst.get());
    v[1] = -1.0f;
    _pfxvm_execute_update(inst.get(), -1, -2);
    // With a factor of 0 the bounce leaves no speed at all, and that is what puts the whole effect
    // to rest.
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(vec(PFXRF_POSITION, 0)[1], 0.0f);
    EXPECT_EQ(inst->at_rest, 1);
    // At rest the position is only copied, whatever the velocity.
    const f32 x = vec(PFXRF_POSITION, 0)[0];
    // A speed that would show at once if the add still ran. It also has to come out unchanged, as
    // no bounce may damp it.
    v[0] = 5.0f;
    pfx_frame_begin(inst.get());
    _pfxvm_execute_update(inst.get(), -1, -2);
    EXPECT_EQ(vec(PFXRF_POSITION, 0)[0], x);
    EXPECT_EQ(v[0], 5.0f);
    // A birth wakes the effect.
    inst->spawn.birth_rate = 1;
    pfx_emitter_run_frame(inst.get());
    EXPECT_EQ(inst->at_rest, 0);
}

TEST_F(PfxTest, ScaleJitterTableAndUnknownOps) {
    // The tables are static because the build callback captures nothing and could not otherwise
    // take their addresses.
    static const f32 sizes[3] = {1.0f, 2.0f, 3.0f};
    static const pfx_reg_table size_table = {PFX_TYPE_FLOAT, 3, sizes};
    static const s32 ints[1] = {7};
    static const pfx_reg_table int_table = {PFX_TYPE_INT, 1, ints};
    static const f32 points[1][3] = {{1, 2, 3}};
    static const pfx_reg_table point_table = {PFX_TYPE_VECTOR, 1, points};
    make(0x22, PFXPM_VELOCITY | PFXPM_INT7, 4, [](pfx_instance* i) {
        pfx_register_table(i, 0, &size_table);
        pfx_register_table(i, 1, &int_table);
        pfx_update_insn& s = raw_update(i, PFX_UPDATE_SCALE, PFXPP_VELOCITY);
        s.w[0].f = 2, s.w[1].f = 3, s.w[2].f = 4;
        pfxvm_update_link_to_table(&i->program, PFXRF_SIZE, 0, PFXPP_INT7);
        raw_update(i, 99, PFXPP_VELOCITY);
        pfx_update_insn& j = raw_update(i, PFX_UPDATE_JITTER2, PFXRF_POSITION);
        j.w[0].f = 1.0f;
        pfxvm_update_link_to_table(&i->program, PFXRF_SIZE, 1, PFXPP_INT7);
        pfxvm_update_link_to_table(&i->program, PFXPP_VELOCITY, 0, PFXRF_SIZE);
        // Slot 1 is used twice: it holds the integer table for the earlier link and the vector
        // table for the next one, which gives two different reports.
        pfx_register_table(i, 1, &point_table);
        pfxvm_update_link_to_table(&i->program, PFXRF_SIZE, 1, PFXPP_INT7);
    });
    inst->live_count = 2;
    for (s32 i = 0; i < 2; ++i) {
        f32* v = vec(PFXPP_VELOCITY, i);
        v[0] = v[1] = v[2] = 1.0f;
    }
    integer(PFXPP_INT7, 0) = 1;
    integer(PFXPP_INT7, 1) = 40; // outside: the last row
    _pfxvm_execute_update(inst.get(), -2, -2);
    EXPECT_EQ(vec(PFXPP_VELOCITY, 1)[2], 4.0f);
    EXPECT_EQ(flt(PFXRF_SIZE, 0), 2.0f);
    EXPECT_EQ(flt(PFXRF_SIZE, 1), 3.0f);
    // A jitter of 1 spreads x over half a unit to either side and leaves y alone.
    EXPECT_GE(vec(PFXRF_POSITION, 0)[0], -0.5f);
    EXPECT_LE(vec(PFXRF_POSITION, 0)[0], 0.5f);
    EXPECT_EQ(vec(PFXRF_POSITION, 0)[1], 0.0f);
    EXPECT_TRUE(reported("Unknown instruction encountered\n"));
    EXPECT_TRUE(reported("Unsupported table type"));
    EXPECT_TRUE(reported("Invalid field class"));
    EXPECT_TRUE(reported("PFX: Table/target type mismatch")); // a vector table into a float
    // Starts from whatever count the program has and tries to reach 31, so exactly the last copy
    // is refused.
    for (int k = inst->program.update_count; k < 31; ++k)
        pfxvm_update_copy(&inst->program, PFXRF_SIZE);
    EXPECT_EQ(inst->program.update_count, 30);
    EXPECT_TRUE(reported("PFX: Too many update instructions"));
}

TEST_F(PfxTest, CompileDefaultsAndConstantPrograms) {
    // Colour, size and AGE are asked for by mask alone, with no spawn for them, which makes the
    // compiler supply defaults. Size per particle also wins over the global size, whose flag is
    // cleared.
    inst->render_mask = 0x32;
    inst->prop_mask = PFXPM_AGE;
    pfxvm_compile(inst.get());
    EXPECT_EQ(pfx_reports(),
              (std::vector<std::string>{"Specified both global and per-particle size!",
                                        "Age initialized to 0 by default",
                                        "Color initialized to 0 by default"}));
    EXPECT_EQ(inst->iflags & PFXI_GLOBAL_SIZE, 0);
    ASSERT_EQ(inst->spawn.spawn_count, 2);
    EXPECT_EQ(inst->spawn.spawn_insns[0].field, PFXPP_AGE);
    u32 white;
    pfx_native_set_rgba(&white, 255, 255, 255, 255);
    // The default colour is white at full alpha, whatever the wording of the report.
    EXPECT_EQ(inst->spawn.spawn_insns[1].o[0].u, white);
    EXPECT_EQ(inst->spawn.all_constant, 0); // a value spawn is not constant

    struct Case {
        void (*build)(pfx_instance*);
        s32 constant;
    };
    // A line spawn counts as constant when its two ends are equal, as 2 and 2 are, but a box does
    // not even when all its bounds are zero. An empty program is constant.
    const Case cases[] = {
        {[](pfx_instance*) {}, 1},
        {[](pfx_instance* i) { pfxvm_spawn_point(&i->spawn, PFXRF_POSITION, 1, 2, 3); }, 1},
        {[](pfx_instance* i) { pfxvm_spawn_line_1i(i, PFXPP_INT7, 2, 2); }, 1},
        {[](pfx_instance* i) { pfxvm_spawn_line_1i(i, PFXPP_INT7, 2, 3); }, 0},
        {[](pfx_instance* i) { pfxvm_spawn_line_1f(i, PFXPP_FLOAT5, 1, 1); }, 1},
        {[](pfx_instance* i) { pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, 0, 0, 0, 0, 0, 0); }, 0},
    };
    for (const Case& c : cases) {
        pfxvm_init(inst.get());
        inst->render_mask = 0x2;
        c.build(inst.get());
        pfxvm_compile(inst.get());
        EXPECT_EQ(inst->spawn.all_constant, c.constant);
    }
    // A table update without its pick.
    pfxvm_init(inst.get());
    pfx_reports().clear();
    // The link reads a row number from TABLE_INDEX, but no spawn ever picks one. Compiling reports
    // this, and the field still ends up in the property mask.
    pfxvm_update_link_to_table(&inst->program, PFXRF_POSITION, 0, PFXPP_TABLE_INDEX);
    pfxvm_compile(inst.get());
    EXPECT_TRUE(reported("No initial table spawn for FIELD_POS/TABLE_0"));
    EXPECT_NE(inst->prop_mask & PFXPM_TABLE_INDEX, 0u);
}
