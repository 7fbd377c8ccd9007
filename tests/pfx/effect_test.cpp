// Effect records made from templates and explicit arguments, run through the kernel's process
// walk: creation and its failures, what a template applies, the tick with its warm-up, the
// hooks around the routine and the end of an effect.
#include "EffectFixture.h"

#include "kernel/jqMemHeap.h"
#include "pfx/vm_kill.h"

namespace {

pfx_template smoke_row() {
    pfx_template t{};
    t.flags = PFXT_NEW_EMITTER_OBJ | PFXT_COMPILE;
    t.render_mask = 0x202;
    t.prop_mask = PFXPM_AGE;
    t.global_size = 0.7f;
    t.red = 10, t.green = 20, t.blue = 30, t.alpha = 40;
    t.birth_rate = 1;
    t.capacity = 100;
    return t;
}

TEST_F(EffectTest, CreationWithoutATemplateOrARoutine) {
    pfx* const sentinel = reinterpret_cast<pfx*>(&pfx_render_list);
    pfx* out = sentinel;
    EXPECT_EQ(create_pfx(0x2001, 0x2002, pfx_generic_run, &out, nullptr), nullptr);
    EXPECT_EQ(out, sentinel);

    // Without a routine the raw creation still makes a listed record with its memory.
    EXPECT_EQ(pfx_create_raw_userdata(8, 0, 10, 0x12, PFXPM_AGE, nullptr, 0x2002, nullptr, &out),
              nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(listed(out));
    EXPECT_FALSE(alive(out->proc));
    EXPECT_NE(pfx_get_field(&out->instance, 0, PFXRF_COLOR), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pfx_get_field(&out->instance, 0, PFXRF_POSITION)) %
                  16,
              0u);

    // create_pfx then stops before the template: colour, size, kills and emitter object unset.
    pfx_template t = smoke_row();
    t.kill_y_on = 1;
    t.lifetime = 20;
    EXPECT_EQ(create_pfx(0x2001, 0x2002, nullptr, &out, &t), nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(listed(out));
    u32 white;
    pfx_native_set_rgba(&white, 255, 255, 255, 255);
    EXPECT_EQ(out->instance.rgba, white);
    EXPECT_EQ(out->instance.global_size, 0.13f);
    EXPECT_EQ(out->instance.program.kill_count, 0);
    EXPECT_FALSE(alive(out->emitter_obj));
}

TEST_F(EffectTest, AnUnsupportedRenderMaskGivesNothingAndLeaksNothing) {
    pfx_template t = smoke_row();
    t.render_mask = 0x1002;
    const u32 blocks = heap_blocks_in_use(wave_heap);
    const u32 objects = heap_blocks_in_use(qxobj_heap);
    const u32 nodes = free_qxptr_count();
    pfx* out = nullptr;
    EXPECT_EQ(create_pfx(0x2001, 0x2002, pfx_generic_run, &out, &t), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pfx_render_list, nullptr);
    purge_delayed_mem_frees();
    EXPECT_EQ(heap_blocks_in_use(wave_heap), blocks);
    EXPECT_EQ(heap_blocks_in_use(qxobj_heap), objects);
    EXPECT_EQ(free_qxptr_count(), nodes);
    EXPECT_TRUE(pfx_reports().empty());
}

TEST_F(EffectTest, WhatATemplateApplies) {
    struct Case {
        u32 render_mask;
        bool global_size;
        f32 size;
    };
    // A size field keeps the default global size and clears the flag.
    for (Case c : {Case{0x202, true, 0.7f}, Case{0x222, false, 0.13f}}) {
        pfx_template t = smoke_row();
        t.render_mask = c.render_mask;
        pfx* e = nullptr;
        ASSERT_NE(create_pfx(0x2001, 0x2002, pfx_generic_run, &e, &t), nullptr);
        EXPECT_EQ((e->instance.iflags & PFXI_GLOBAL_SIZE) != 0, c.global_size) << c.render_mask;
        EXPECT_EQ(e->instance.global_size, c.size) << c.render_mask;
        u32 colour;
        pfx_native_set_rgba(&colour, 10, 20, 30, 40);
        EXPECT_EQ(e->instance.rgba, colour);
        EXPECT_TRUE(e->instance.iflags & PFXI_INSTANCE_COLOR);
        // Flag 1: a new frame object with the caller's id, owned, placing the births.
        qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->oid, 0x2001u);
        EXPECT_TRUE(e->flags & PFX_OWNS_EMITTER_OBJ);
        EXPECT_EQ(e->instance.spawn.emitter_matrix, RwFrameGetMatrix(o->frame));
    }

    // Kill planes in the order x, y, z, then the age kill of one flip-book run: 6 x 10 - 1.
    pfx_template t = smoke_row();
    t.kill_x_on = t.kill_y_on = t.kill_z_on = 1;
    t.kill_x = -1, t.kill_y = -2, t.kill_z = -3;
    t.fb_sheet = 128, t.fb_cell_w = 42, t.fb_cell_h = 64, t.fb_frames = 6, t.fb_ticks = 10.0f;
    t.fb_loop = 1;
    t.lifetime = -1;
    pfx* e = nullptr;
    ASSERT_NE(create_pfx(0x2001, 0x2002, pfx_generic_run, &e, &t), nullptr);
    const pfx_program_block& b = e->instance.program;
    ASSERT_EQ(b.kill_count, 4);
    const u32 ops[4] = {PFX_KILL_PLANE_X, PFX_KILL_PLANE_Y, PFX_KILL_PLANE_Z, PFX_KILL_GREATER};
    const f32 values[4] = {-1, -2, -3, 59.0f};
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_EQ(b.kill_insns[i].op, ops[i]) << i;
        EXPECT_EQ(b.kill_insns[i].value.f, values[i]) << i;
    }
    EXPECT_EQ(b.kill_insns[3].field, PFXPP_AGE);
    EXPECT_EQ(e->instance.flipbook.loop, 1);
    EXPECT_EQ(e->instance.flipbook.ticks, 60);
    // The births stand at the emitter object, above every plane; AGE passes 59 and dies.
    tick(100);
    EXPECT_EQ(e->instance.live_count, 60);
    f32 oldest = 0.0f;
    for (s32 i = 0; i < e->instance.live_count; ++i)
        oldest = std::max(oldest, *field(e, PFXPP_AGE, i));
    EXPECT_EQ(oldest, 59.0f);
}

TEST_F(EffectTest, ATickRunsWarmupPlusOneStepsAndStoppingBirthsIsImmediate) {
    pfx_template t = smoke_row();
    t.capacity = 1000;
    pfx* e = nullptr;
    qxproc* p = create_pfx(0x2001, 0x2002, pfx_generic_run, &e, &t);
    ASSERT_NE(p, nullptr);
    e->instance.spawn.warmup_steps = 200;
    tick();
    EXPECT_EQ(e->instance.live_count, 201);
    EXPECT_EQ(*field(e, PFXPP_AGE, 0), 200.0f);
    EXPECT_EQ(e->instance.spawn.warmup_steps, 0);
    tick();
    EXPECT_EQ(e->instance.live_count, 202);

    e->instance.spawn.birth_rate = 0;
    tick(5);
    EXPECT_EQ(e->instance.live_count, 202);
    EXPECT_TRUE(alive(e->proc)); // the generic routine never ends by itself
}

f32 ends_when_empty() {
    pfx_generic_run();
    return apfx->instance.spawn.birth_rate == 0 && apfx->instance.live_count == 0 ? -1.0f : 1.0f;
}

TEST_F(EffectTest, ARoutineThatEndsOnAnEmptyEffectEndsTheTickAfterTheLastDeath) {
    pfx_template t = smoke_row();
    t.flags = 0;
    t.lifetime = 3; // AGE above 3 dies
    pfx* e = nullptr;
    qxproc* p = create_pfx(0, 0x2002, ends_when_empty, &e, &t);
    ASSERT_NE(p, nullptr);
    qxitem proc, record;
    qxitem_set(&proc, &p->header);
    qxitem_set(&record, &e->header);
    tick(10);
    e->instance.spawn.birth_rate = 0;
    s32 ticks = 0;
    while (alive(proc) && ticks < 20) {
        tick();
        ++ticks;
    }
    // The youngest (AGE 0) reaches 4 on the fourth tick and is gone that tick; the routine
    // sees the empty effect then.
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(alive(record));
}

// What the hooks give the routine.
struct seen_t {
    pfx* effect;
    qxobj* render;
    qxobj* emitter;
    s32 cur_frame;
};
std::vector<seen_t> g_seen;
f32 watching_run() {
    g_seen.push_back({apfx, apfx_render_obj, apfx_emitter_obj, apfx->instance.cur_frame});
    return pfx_generic_run();
}

TEST_F(EffectTest, HooksAroundTheRoutine) {
    pfx* e = nullptr;
    ASSERT_NE(pfx_create_raw_userdata(0, 0, 4, 0x2, 0, nullptr, 0x2002, watching_run, &e),
              nullptr);
    qxobj* carrier = frame_object();
    pfx_bind_emitter_to_obj(e, carrier, 0);
    g_seen.clear();
    game_speed = 1.5f;
    exec_tick_ctr = 40;
    tick(2);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].effect, e);
    EXPECT_EQ(g_seen[0].emitter, carrier);
    EXPECT_EQ(g_seen[0].render, nullptr);
    EXPECT_EQ(g_seen[1].cur_frame, (g_seen[0].cur_frame + 1) % 3); // a new frame each wake
    EXPECT_EQ(e->wake_tick, 41u);
    EXPECT_EQ(e->ticks_lived, 2.0f);
    EXPECT_EQ(e->time_lived, 3.0f);
    // Cleared outside the routine.
    EXPECT_EQ(apfx, nullptr);
    EXPECT_EQ(apfx_emitter_obj, nullptr);
}

TEST_F(EffectTest, AGoneDrawingObjectEndsTheEffectAndAGoneEmitterDoesNot) {
    struct Case {
        bool render;
        bool ends;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        pfx* e = nullptr;
        qxproc* p = pfx_create_raw_userdata(0, 0, 4, 0x2, 0, nullptr, 0x2002, watching_run, &e);
        ASSERT_NE(p, nullptr);
        qxitem proc, record;
        qxitem_set(&proc, &p->header);
        qxitem_set(&record, &e->header);
        qxobj* o = frame_object();
        if (c.render)
            pfx_bind_render_to_obj(e, o, 0);
        else
            pfx_bind_emitter_to_obj(e, o, 0);
        tick();
        destroy_qxobj(o);
        g_seen.clear();
        tick();
        EXPECT_EQ(alive(proc), !c.ends) << c.render;
        EXPECT_EQ(alive(record), !c.ends) << c.render;
        if (!c.ends) {
            ASSERT_EQ(g_seen.size(), 1u);
            EXPECT_EQ(g_seen[0].emitter, nullptr);
        }
    }
}

TEST_F(EffectTest, ParticleMemoryOutlivesItsRecordByThreeFrames) {
    pfx_template t = smoke_row();
    pfx* e = nullptr;
    qxproc* p = create_pfx(0x2001, 0x2002, pfx_generic_run, &e, &t);
    ASSERT_NE(p, nullptr);
    qxitem proc, owned;
    qxitem_set(&proc, &p->header);
    owned = e->emitter_obj;
    tick(3);
    f32* first_age = field(e, PFXPP_AGE, 0);
    const u8* memory = e->particle_memory;
    auto pending = [&] {
        for (qxptr* n = delayed_free_list; n; n = n->next)
            if (n->object == reinterpret_cast<const qxhdr*>(memory)) return true;
        return false;
    };
    qxhdr_destroy(&e->header); // by its owner, through a handle
    EXPECT_FALSE(alive(owned)); // the frame object it owned went with it
    for (s32 frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(pending()) << frame;
        EXPECT_EQ(*first_age, 2.0f); // still readable by a frame being drawn
        tick();
    }
    EXPECT_FALSE(alive(proc)); // no live data record: ended at its next run
    tick();
    EXPECT_FALSE(pending());
}

TEST_F(EffectTest, AllUserWordsStartAtZeroAndHoldWeakReferences) {
    pfx* e = nullptr;
    ASSERT_EQ(pfx_create_raw_userdata(0, 0, 1, 0x2, 0, nullptr, 0, nullptr, &e), nullptr);
    for (pfx_user_word& w : e->user)
        w.u = 0xDEADBEEF;
    pfx* first = e;
    qxhdr_destroy(&e->header);
    purge_delayed_mem_frees();
    ASSERT_EQ(pfx_create_raw_userdata(0, 0, 1, 0x2, 0, nullptr, 0, nullptr, &e), nullptr);
    EXPECT_EQ(e, first); // the block is taken again, so stale words would show
    for (s32 w = 0; w < PFX_USER_WORDS; ++w)
        EXPECT_EQ(e->user[w].p, nullptr) << w;
    EXPECT_EQ(e->user[PFX_USER_FLOAT].f, 0.0f);

    qxobj* o = frame_object();
    pfx_user_item_set(e, PFX_USER_OBJ, &o->header);
    EXPECT_EQ(pfx_user_item_get(e, PFX_USER_OBJ), &o->header);
    destroy_qxobj(o);
    EXPECT_EQ(pfx_user_item_get(e, PFX_USER_OBJ), nullptr);
}

} // namespace
