// Fighter creation through the real start-up and main loop on the built-in disc: a top process
// makes both fighters with start_plyrs, and the tests look at their processes, placement, head
// tracking, reflection copies and deletion.
#include "rig/plyr_create.h"

#include "assets/async.h"
#include "assets/section.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "frontend/pselect.h"
#include "kernel/jqMemHeap.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostScreenshot.h"
#include "platform/kit3d/RwFrame.h"
#include "render/ani_texture.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_effects.h"
#include "rig/plyr_table.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FighterLights.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/GameHeaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr u8 kBg[3] = {20, 30, 90};

u32 g_bgnd = 0;
s32 g_started = -1;
void (*g_before)() = nullptr;
void (*g_after)() = nullptr;

// The camera at the floor's height, off to one side, looking at the fighters and their
// reflections. The camera object carries the frame: it is placed and aimed through it.
void place_camera() {
    const RwV3d pos = {2.0f, 0.2f, -3.4f}, at = {-0.5064f, -0.0506f, 0.8608f};
    set_camera_position(&pos);
    RwV3d look;
    v3_add_v3(&look, &pos, &at);
    look_at_target(&look);
}

f32 p_fight_top() {
    maintest::make_lit_screen(kBg);
    place_camera();
    fighterlights::add_fighter_lights(&plyr_light_list, &master_clean_up_list);
    bgnd_flags = g_bgnd;
    if (g_before) g_before();
    init_collision_system(); // as the fight set-up does, before the fighters
    g_started = start_plyrs();
    if (g_after) g_after();
    for (;;)
        qxproc_sleep(1.0f);
}

// One start-up for the suite: each test starts the fight top process afresh through the screen
// change, which tears the previous test's fighters down.
class PlyrCreate : public maintest::MainStartupOnce {
  protected:
    void SetUp() override {
        MainStartupOnce::SetUp();
        if (HasFatalFailure()) return;
        g_bgnd = 0;
        g_started = -1;
        g_before = g_after = nullptr;
        p1_char = p2_char = PLYR_NO_FIGHTER;
        p1_select_flags = p2_select_flags = 0;
        p1_state = p2_state = 3;
        qxproc_trace_enable(false);
    }
    void TearDown() override {
        delete_player1();
        delete_player2();
        bgnd_flags = 0;
    }
    // Starts the fight top process, runs passes until start_plyrs has returned (the loads take
    // some ticks), then `passes` more.
    void run(s32 passes) {
        gamelogic_jump(0, p_fight_top);
        for (s32 i = 0; i < 600 && g_started < 0; ++i)
            main_loop_pass();
        for (s32 i = 0; i < passes; ++i)
            main_loop_pass();
    }
    static qxpdata_headtracking* tracking_of(const qxpdata_plyr* r) {
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
            auto* p = reinterpret_cast<qxproc*>(n->object);
            if (p->pid != PID_HEADTRACKING) continue;
            auto* d = reinterpret_cast<qxpdata_headtracking*>(pdata_of_proc(p));
            if (d && d->record == r) return d;
        }
        return nullptr;
    }
};

TEST_F(PlyrCreate, BothFightersGetTheirProcessesPlacesAndPlayers) {
    qxproc_trace_enable(true);
    run(30);
    ASSERT_EQ(g_started, 1);
    // Nobody selected: fighters 0 and 1.
    EXPECT_EQ(p1_char, 0);
    EXPECT_EQ(p2_char, 1);
    ASSERT_NE(p1_obj, nullptr);
    ASSERT_NE(p2_obj, nullptr);
    EXPECT_EQ(p1_obj->oid, OID_PLYR1);
    EXPECT_EQ(p2_obj->oid, OID_PLYR2);
    EXPECT_FALSE(p1_obj->state_flags & QXOBJ_MIRRORED);
    EXPECT_TRUE(p2_obj->state_flags & QXOBJ_MIRRORED);
    EXPECT_FLOAT_EQ(p1_obj->pos.x, -1.0f);
    EXPECT_FLOAT_EQ(p2_obj->pos.x, 1.0f);
    // Angles are kept within one turn.
    EXPECT_NEAR(p1_obj->ang.y, 1.5707964f, 1e-5f);
    EXPECT_NEAR(p2_obj->ang.y, 6.2831853f - 1.5707964f, 1e-5f);
    EXPECT_EQ(p1_obj->light_mask, 0x0Cu);
    EXPECT_GT(p1_obj->num_bones, 48);

    const struct {
        u32 pid;
        const qxproc_vtbl* kind;
        s32 priority;
    } procs[] = {
        {PID_PLYR1, &vtbl_qxproc_bigstack, 7},        {PID_PLYR2, &vtbl_qxproc_bigstack, 7},
        {PID_PLYR1_AUX, &vtbl_qxproc_nostack, 7},     {PID_PLYR2_AUX, &vtbl_qxproc_nostack, 7},
        {PID_HEADTRACKING, &vtbl_qxproc_nostack, 18}, {PID_CONSTRAIN, nullptr, 22}};
    for (const auto& e : procs) {
        SCOPED_TRACE(e.pid);
        qxproc* p = find_qxproc_pid(e.pid);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->priority, e.priority);
        if (e.kind) {
            EXPECT_EQ(qxproc_table(p), e.kind);
        }
    }
    // The fighters moved on: the main processes to the idle human control, the auxiliary ones
    // to their watch.
    EXPECT_EQ(p1_proc->code, p_joy_loop);
    EXPECT_EQ(find_qxproc_pid(PID_PLYR2_AUX)->code, p_plyr_aux2);
    // Records linked to each other, one body player and four hand players each.
    EXPECT_EQ(p1_pdata->his_pdata, p2_pdata);
    EXPECT_EQ(p2_pdata->his_obj, p1_obj);
    EXPECT_EQ(p2_pdata->input_side, 1);
    s32 players = 0;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
        players += reinterpret_cast<qxproc*>(n->object)->pid == 0x5002;
    EXPECT_EQ(players, 10);

    // Player 2's processes appear after player 1's have run.
    u32 first1 = 0, first2 = 0;
    for (u32 i = 0; i < qxproc_trace_count(); ++i) {
        const qxtrace_entry* e = qxproc_trace_entry(i);
        if (e->event != QXTRACE_RAN) continue;
        if (e->pid == PID_PLYR1 && !first1) first1 = e->tick;
        if (e->pid == PID_PLYR2 && !first2) first2 = e->tick;
    }
    EXPECT_GT(first2, first1);
    EXPECT_NE(first1, 0u);
}

TEST_F(PlyrCreate, SelectionTakesCostumeVariantAndTheUnmirroredFighters) {
    p1_char = 23;
    p2_char = 18;
    p1_select_flags = SEL_MIRROR_COLOURS;
    p2_select_flags = SEL_ALT_COSTUME;
    run(20);
    ASSERT_EQ(g_started, 1);
    EXPECT_EQ(p1_pdata->fighter_id, 23);
    EXPECT_TRUE(p1_pdata->select_flags & PLYR_SEL_VARIANT);
    EXPECT_FALSE(p1_pdata->select_flags & PLYR_SEL_COSTUME2);
    EXPECT_TRUE(p2_pdata->select_flags & PLYR_SEL_COSTUME2);
    EXPECT_FALSE(p2_obj->state_flags & QXOBJ_MIRRORED) << "fighter 18 is never mirrored";
    EXPECT_EQ(p1_obj->ground_table, plyr_table[23].costume[0].ground_table);
}

TEST_F(PlyrCreate, ComputerControlledFighterGoesToTheOpponentsStart) {
    p2_state = 0;
    run(20);
    ASSERT_EQ(g_started, 1);
    EXPECT_EQ(p1_proc->code, p_joy_loop);
    EXPECT_NE(p2_proc->code, p_joy_loop);
}

// The reflection copy by the arena's flags: none, drawn as a foreground object but hidden, or
// shown, and mirrored across the floor when the frame render updates the shadows too.
struct reflection_case {
    u32 flags;
    bool copy, shown, mirrored;
};

class PlyrReflection : public PlyrCreate, public ::testing::WithParamInterface<reflection_case> {};

TEST_P(PlyrReflection, CopyFollowsTheArenaFlags) {
    const reflection_case& c = GetParam();
    g_bgnd = c.flags;
    run(20);
    ASSERT_EQ(g_started, 1);
    EXPECT_EQ(p1_shadow_obj != nullptr, c.copy);
    EXPECT_EQ(find_qxproc_pid(PID_REFLECTION1) != nullptr, c.copy);
    if (!c.copy) return;
    EXPECT_EQ(!(p1_shadow_obj->state_flags & QXOBJ_HIDDEN), c.shown);
    EXPECT_EQ(p1_shadow_obj->oid, OID_REFLECTION);
    qxproc* p = find_qxproc_pid(PID_REFLECTION1);
    EXPECT_EQ(p->priority, 36);
    EXPECT_TRUE(p->flags & QXPROC_RUNS_PAUSED);
    EXPECT_EQ(p1_pdata->reflection_proc, p);
    EXPECT_EQ(p1_pdata->shadow_bone_map, &default_shadow_bones_map);
    // The copy's bones follow the fighter's (the head, 16, is copy bone 14).
    const RwMatrix* fighter = p1_obj->bones[16].objmat;
    const RwMatrix* copy = p1_shadow_obj->bones[14].objmat;
    ASSERT_NE(copy, nullptr);
    const f32 sign = c.mirrored ? -1.0f : 1.0f;
    EXPECT_NEAR(copy->pos.y, sign * fighter->pos.y, 1e-4f);
    EXPECT_NEAR(copy->pos.x, fighter->pos.x, 1e-4f);
    const RwMatrix* frame = RwFrameGetMatrix(p1_shadow_obj->frame);
    if (c.mirrored)
        EXPECT_NEAR(frame->pos.y, -(p1_obj->pos.y + plyr_table[0].costume[0].reflection_offset),
                    1e-4f);
    else
        EXPECT_NEAR(frame->pos.y, p1_obj->pos.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(ArenaFlags, PlyrReflection,
                         ::testing::Values(reflection_case{0x0, false, false, false},
                                           reflection_case{0x1, true, false, false},
                                           reflection_case{0x8, true, true, false},
                                           reflection_case{0x9, true, true, true}));

TEST_F(PlyrCreate, MirrorGuyStaysInsideTheCopysBones) {
    g_bgnd = 0x8;
    run(20);
    ASSERT_NE(p1_shadow_obj, nullptr);
    // A map naming copy bones up to 35, as two fighters' maps do, on a copy of fewer bones.
    const s32 had = p1_shadow_obj->num_bones;
    p1_shadow_obj->num_bones = 24;
    p1_pdata->shadow_bone_map = &zogmar_shadow_bones_map;
    const RwMatrix kept = *p1_shadow_obj->bones[24].objmat;
    mirror_guy(p1_obj, p1_shadow_obj, p1_pdata);
    EXPECT_EQ(std::memcmp(&kept, p1_shadow_obj->bones[24].objmat, sizeof kept), 0);
    p1_shadow_obj->num_bones = had;
}

TEST_F(PlyrCreate, HeadTurnsTowardTheOpponentWithinItsLimits) {
    run(40);
    qxpdata_headtracking* d = tracking_of(p1_pdata);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->weight, 1.0f);
    EXPECT_TRUE(p1_obj->bones[16].flags & BONE_KEEP_MATRIX);
    // The opponent far off to player 1's side: the yaw runs to its limit 0.2 per tick at most.
    // Placed by hand, off the fight axis: the arena-bounds process would pull it back.
    destroy_qxprocs_pid(PID_CONSTRAIN);
    RwV3d side = {-1.0f, p2_obj->pos.y, -6.0f};
    move_player(p2_obj, &side, &p2_obj->ang);
    f32 yaw = d->yaw, pitch = d->pitch;
    for (s32 i = 0; i < 20; ++i) {
        main_loop_pass();
        EXPECT_LE(std::fabs(d->yaw - yaw), 0.2f + 1e-5f);
        EXPECT_LE(std::fabs(d->pitch - pitch), 0.035f + 1e-5f);
        yaw = d->yaw;
        pitch = d->pitch;
    }
    // The head's matrix stays in object space: its position comes from its parent's
    // object-space matrix, not from the fighter's place in the world.
    const qxbone& head = p1_obj->bones[16];
    RwV3d expect;
    v3_x_mat_add_v3(&expect, &head.offset, head.parent->objmat, &head.parent->pos);
    EXPECT_NEAR(head.objmat->pos.x, expect.x, 1e-4f);
    EXPECT_NEAR(head.objmat->pos.y, expect.y, 1e-4f);
    EXPECT_NEAR(head.objmat->pos.z, expect.z, 1e-4f);
    RwV3d chest;
    v3_to_xy_ang(&chest, &p1_obj->bones[9].objmat->at);
    EXPECT_NEAR(std::fabs(d->yaw - chest.y), 1.0f, 1e-4f) << "held at one radian off the chest";
    // A state without tracking fades the head back to its animation over 17 ticks.
    p1_pdata->state = 0x6200;
    s32 ticks = 0;
    while (d->weight > 0.0f && ticks < 40) {
        main_loop_pass();
        ++ticks;
    }
    EXPECT_EQ(ticks, 17);
    EXPECT_FALSE(p1_obj->bones[16].flags & BONE_KEEP_MATRIX);
}

// The heaps after making and deleting player 1 are where they were before: the second round
// finds its sections loaded, so everything else it took must come back.
TEST_F(PlyrCreate, DeletingPlayer1LeavesNoProcessAndGivesItsMemoryBack) {
    g_bgnd = 0x9;
    run(20);
    ASSERT_EQ(g_started, 1);
    delete_player1();
    for (s32 i = 0; i < 5; ++i)
        main_loop_pass();
    const std::vector<u32> before = heap_free_totals();
    start_plyr(PID_PLYR1);
    for (s32 i = 0; i < 10; ++i)
        main_loop_pass();
    if (std::getenv("I29_DEBUG"))
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
            std::fprintf(stderr, "before delete: %x\n", reinterpret_cast<qxproc*>(n->object)->pid);
    ASSERT_NE(p1_obj, nullptr);
    ASSERT_NE(p1_shadow_obj, nullptr);
    delete_player1();
    for (s32 i = 0; i < 5; ++i)
        main_loop_pass();
    if (std::getenv("I29_DEBUG"))
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
            std::fprintf(stderr, "after: %x\n", reinterpret_cast<qxproc*>(n->object)->pid);
    for (u32 pid : {PID_PLYR1, PID_CONSTRAIN, PID_PLYR1_AUX, PID_REFLECTION1})
        EXPECT_EQ(find_qxproc_pid(pid), nullptr) << std::hex << pid;
    EXPECT_EQ(p1_obj, nullptr);
    EXPECT_EQ(p1_pdata, nullptr);
    EXPECT_EQ(p1_shadow_obj, nullptr);
    EXPECT_EQ(heap_free_totals(), before);
}

std::vector<void*> g_filled;

void fill_section_heap() {
    for (u32 slot : {2u, 3u, 8u, 9u})
        unload_section(slot);
    for (_jqMemHeap* h : {section_heap, overflow_heap}) {
        u32 largest = 0, count = 0;
        while (jqMemHeapGetMaxFreeBlock(h, &largest, &count) && largest > 256)
            if (void* b = _jqMemMalloc(h, largest - 64, 0))
                g_filled.push_back(b);
            else
                break;
    }
}

// A fighter without a model ends the set-up with a message instead of a fight waiting for it.
TEST_F(PlyrCreate, MissingModelIsReportedAndNobodyWaitsForIt) {
    g_before = fill_section_heap;
    testing::internal::CaptureStderr();
    run(20);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_started, 0);
    EXPECT_EQ(p1_obj, nullptr);
    EXPECT_EQ(plyr_create_failed(0), 1);
    EXPECT_NE(out.find("player_create: no model"), std::string::npos) << out;
    EXPECT_NE(out.find("start_plyrs: player 1 has no fighter"), std::string::npos) << out;
    for (void* b : g_filled)
        _jqMemFree(b);
    g_filled.clear();
}

TEST_F(PlyrCreate, OpponentOfAFailedFighterStopsWaiting) {
    // Player 1's process under a pid that has no model: only player 2 gets an object.
    g_after = [] {};
    run(2);
    delete_player1();
    delete_player2();
    testing::internal::CaptureStderr();
    start_plyr(0x1005);
    start_plyr(PID_PLYR2);
    for (s32 i = 0; i < 10; ++i)
        main_loop_pass();
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_NE(p2_obj, nullptr);
    EXPECT_EQ(p2_proc->code, player_sleep_forever);
    EXPECT_NE(out.find("player 2 has no opponent"), std::string::npos) << out;
    destroy_qxprocs_pid(0x1005);
}

TEST_F(PlyrCreate, ThirdFighterIsRefused) {
    run(20);
    ASSERT_EQ(g_started, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(start_plyr(PID_PLYR1), nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("no fighter record"), std::string::npos) << out;
    EXPECT_EQ(p1_proc->code, p_joy_loop) << "the fighters in play are left alone";
    main_loop_pass();
    EXPECT_NE(p1_obj, nullptr);
}

// Damage adds up to 1.0 and picks one of four face frames by its thresholds.
TEST_F(PlyrCreate, FacialDamageFramesFollowTheDamage) {
    run(5);
    ASSERT_NE(p1_pdata, nullptr);
    ani_texture_control* c = get_ani_texture_control();
    ASSERT_NE(c, nullptr);
    set_ani_texture_numframes(c, 4);
    insert_ani_texture_control_item(c, &p1_pdata->face_damage_control);
    plyr_pdata = p1_pdata;
    const struct {
        f32 add, total;
        s32 frame;
        u32 max;
    } steps[] = {{0.25f, 0.25f, 0, 0}, {0.05f, 0.3f, 1, 0}, {0.3f, 0.6f, 2, 0},
                 {0.3f, 0.9f, 3, 0},   {0.3f, 1.0f, 3, 1},  {-0.5f, 0.5f, 1, 1}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.total);
        add_facial_damage(st.add);
        EXPECT_NEAR(p1_pdata->facial_damage, st.total, 1e-6f);
        EXPECT_EQ(s32(c->position), st.frame); // the frame the updater shows next
        EXPECT_EQ(p1_pdata->face_damage_max, st.max);
    }
    plyr_pdata = nullptr;
    add_facial_damage(0.5f); // no active fighter: nothing
    EXPECT_NEAR(p1_pdata->facial_damage, 0.5f, 1e-6f);
    qxitem_clear(&p1_pdata->face_damage_control);
    destroy_ani_texture_control(c);
}

// The fighter's face texture becomes a four-frame control: the undamaged face and the disc's
// three damage pictures; damage then swaps the figure's texture.
TEST_F(PlyrCreate, FacialDamageControlComesWithTheModel) {
    run(5);
    ani_texture_control* c = ck_ani_texture_control_item(&p1_pdata->face_damage_control);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(get_ani_texture_numframes(c), 4);
    EXPECT_NE(c->targets[0], nullptr);
    plyr_pdata = p1_pdata;
    add_facial_damage(0.6f);
    plyr_pdata = nullptr;
    main_loop_pass();
    EXPECT_EQ(get_ani_texture_frame(c), 2);
    EXPECT_EQ(RpMaterialGetTexture(c->targets[0]), get_ani_texture_rwtexture(c, 2));
}

// The copy process carries a weapon's reflection along, and takes it away once the weapon is
// gone.
TEST_F(PlyrCreate, WeaponReflectionGoesWithItsWeapon) {
    g_bgnd = 0x9;
    run(5);
    ASSERT_NE(p1_pdata->reflection_proc, nullptr);
    qxobj* weapon = get_qxobj_frame(0x1F0C, nullptr);
    qxobj* reflection = get_qxobj_frame(0x6011, nullptr);
    ASSERT_TRUE(weapon && reflection);
    qxitem_set(&p1_pdata->weapon1, &weapon->header);
    qxitem_set(&p1_pdata->weapon1_reflection, &reflection->header);
    main_loop_pass();
    EXPECT_NE(qxitem_get(&p1_pdata->weapon1_reflection), nullptr);
    destroy_qxobj(weapon);
    main_loop_pass();
    EXPECT_EQ(qxitem_get(&p1_pdata->weapon1_reflection), nullptr);
    EXPECT_EQ(reflection->header.instance, 0u);
}

// Both random picks of the same fighter give exactly one player the variant.
TEST_F(PlyrCreate, RandomPairOfTheSameFighterGivesOneTheVariant) {
    s32 same = 0;
    for (u32 seed = 1; seed < 400 && same < 10; ++seed) {
        sgenrand(seed);
        p1_select_flags = p2_select_flags = SEL_MIRROR_COLOURS;
        rnd_plyrs();
        ASSERT_GE(p1_char, 0);
        ASSERT_LT(p1_char, 24);
        if (p1_char != p2_char) continue;
        ++same;
        EXPECT_NE((p1_select_flags & SEL_MIRROR_COLOURS) != 0, (p2_select_flags & SEL_MIRROR_COLOURS) != 0);
    }
    EXPECT_GT(same, 0);
}

// Two fighters idling face to face, heads tracking, over a reflecting floor; with
// GAME_TEST_DUMP set the frames 100, 200 and 300 are written as pictures.
TEST_F(PlyrCreate, TwoFightersIdleFaceToFaceOverAReflectingFloor) {
    g_bgnd = 0x9;
    gamelogic_jump(0, p_fight_top);
    s32 drawn = 0;
    for (s32 pass = 1; pass <= 300; ++pass) {
        main_loop_pass();
        if (pass % 100) continue;
        std::vector<u8> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(grab_frame("fighters_" + std::to_string(pass), &rgb, &w, &h));
        s32 upper = 0, lower = 0;
        f64 luma = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const u8* p = &rgb[(size_t(y) * w + x) * 3];
                const bool bg = std::abs(p[0] - kBg[0]) <= 3 && std::abs(p[1] - kBg[1]) <= 3 &&
                                std::abs(p[2] - kBg[2]) <= 3;
                if (bg) continue;
                (y < h / 2 ? upper : lower)++;
                if (y < h / 2) luma += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            }
        EXPECT_GT(upper, 1000) << "pass " << pass;
        EXPECT_GT(lower, 1000) << "pass " << pass;
        // Lit, not near-black: the fighters' mean brightness (0 to 255) above their floor.
        const f64 mean = upper ? luma / upper : 0;
        std::printf("fighters_%d: mean brightness %.1f over %d pixels\n", pass, mean, upper);
        EXPECT_GT(mean, 70.0) << "pass " << pass;
        ++drawn;
    }
    EXPECT_EQ(drawn, 3);
    ASSERT_NE(tracking_of(p1_pdata), nullptr);
    EXPECT_FLOAT_EQ(tracking_of(p1_pdata)->weight, 1.0f);
}

} // namespace

// The reflection copy goes with the fighter when hidden, whatever the arena, but comes back only
// where the floor reflects.
TEST_F(PlyrCreate, ReflectionCopyIsShownOnlyOverAReflectingFloor) {
    g_bgnd = 0x1;
    run(5);
    ASSERT_EQ(g_started, 1);
    ASSERT_NE(p1_shadow_obj, nullptr);
    const auto hidden = [](const qxobj* o) { return (o->state_flags & QXOBJ_HIDDEN) != 0; };
    show_player(p1_pdata);
    EXPECT_FALSE(hidden(p1_obj));
    EXPECT_TRUE(hidden(p1_shadow_obj)) << "no reflecting floor: the copy stays hidden";
    bgnd_flags = 0x9;
    show_player(p1_pdata);
    EXPECT_FALSE(hidden(p1_shadow_obj));
    bgnd_flags = 0x1;
    hide_player(p1_pdata);
    EXPECT_TRUE(hidden(p1_obj));
    EXPECT_TRUE(hidden(p1_shadow_obj));
}
