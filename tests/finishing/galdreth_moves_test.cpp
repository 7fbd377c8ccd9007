// The scripted finishing moves of fighters 15, 12, 10, 20, 14, 17, 16, 2 and 18 on the built-in
// disc: each winner's move against several victims (the moves' own exceptions among them) runs
// to its end, sounds the end once and leaves only the side processes it means to; and the
// edge cases of the moves, table by table.
#include "content/fighter_anims_finishing.h"
#include "assets/section.h"
#include "effects/blood_drops.h"
#include "effects/zyp.h"
#include "effects/zyp_beam.h"
#include "effects/zyp_souls.h"
#include "fight/game.h"
#include "fight/pwrbar.h"
#include "frontend/pselect.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_fighters.h"
#include "finishing/galdreth_pelskor.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_props.h"
#include "finishing/galdreth_steps.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "rig/qx_anim.h"
#include "tests/finishing/GaldrethFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fighttest::count_of;
using fighttest::sounds;
using namespace galdrethtest;

constexpr u32 OID_LIMB = 0x8227;

// ---- content: every frame a routine waits for exists

struct anim_need {
    int fighter;
    u32 index;
    u32 frames; // the last frame waited for, or played to before the next step
};

// From the routines: the highest frame each entry is stepped to (victims' counted on his own
// start frame).
constexpr anim_need kNeeds[] = {
    {15, 33, 136}, {15, 34, 1},   {15, 38, 960},  {12, 33, 410},  {12, 38, 300},  {12, 39, 28},
    {10, 33, 500}, {10, 38, 320}, {20, 33, 517},  {20, 34, 27},   {20, 35, 70},   {20, 38, 10},
    {14, 33, 290}, {14, 34, 100}, {14, 35, 200},  {14, 38, 400},  {14, 39, 120},  {17, 33, 126},
    {17, 34, 650}, {17, 35, 33},  {17, 38, 40},   {17, 39, 40},   {16, 33, 80},   {16, 34, 212},
    {16, 35, 390}, {16, 38, 30},  {16, 39, 100},  {16, 40, 90},   {2, 33, 1140},  {2, 38, 700},
    {18, 33, 700}, {18, 38, 500}, {18, 39, 200},
    // The laser, the telekinesis, the pulls (21 and the two who share them), the hold, the ice
    // and the arm; fighter 5's 36 is played at a tenth of its rate.
    {7, 33, 1},   {7, 34, 1},   {7, 35, 11},  {7, 38, 21},  {7, 39, 11},  {7, 40, 41},  {7, 41, 91},
    {7, 42, 1},   {5, 33, 26},  {5, 34, 11},  {5, 35, 37},  {5, 36, 1},   {5, 37, 1},   {5, 38, 120},
    {5, 39, 11},  {5, 40, 71},  {5, 41, 11},  {5, 42, 24},  {5, 43, 11},  {5, 44, 42},  {5, 45, 11},
    {5, 46, 38},  {5, 47, 11},  {5, 48, 40},  {5, 49, 11},  {5, 50, 59},  {21, 33, 705}, {21, 38, 1},
    {21, 39, 1},  {21, 40, 1},  {22, 33, 705}, {23, 33, 705}, {1, 33, 460}, {11, 33, 1}, {11, 34, 1},
    {11, 35, 201}, {11, 36, 27}, {11, 38, 1},  {11, 39, 1},  {6, 33, 878}, {6, 34, 1},   {6, 38, 600},
};

TEST(GaldrethMoveAnims, EveryFrameWaitedForExists) {
    for (const anim_need& n : kNeeds) {
        const content::move_anim* a = content::finishing_move_anim(n.fighter, n.index);
        ASSERT_NE(a, nullptr) << "fighter " << n.fighter << " entry " << n.index;
        EXPECT_GE(a->frames, n.frames) << "fighter " << n.fighter << " entry " << n.index;
        EXPECT_LE(a->frames, 1200u) << "the finished flag must come well inside 1500 ticks";
    }
    EXPECT_EQ(content::finishing_fighter_of("fatman_anims.sec"), 20);
    EXPECT_EQ(content::finishing_fighter_of("alt_vampf_anims"), 17);
    EXPECT_EQ(content::finishing_fighter_of("uzgrath_anims"), -1);
}

// ---- the moves through a real match

struct sweep_case {
    s32 attacker, victim;
    s32 cry;       // the death cry the move gives this victim (0: none to check, -1: no cry)
    s32 max_ticks; // the bound the whole move ends within
    s32 limbs = -1; // fighter 20's torn limbs on the floor (-1: not his move)
    choices with = {};
    bool attacker_is_p2 = false;
    s32 matchers_left = 0; // the bone matchers the move keeps
    bool keeps_hold = false; // the throw hold stays to the end
    std::pair<u32, s32> sound_count = {0, 0}; // a sound of the move and its count (0: none checked)
    std::pair<u32, s32> objs = {0, 0};        // objects of an id left in the arena (0: none checked)
};

class GaldrethSweep : public GaldrethMoves, public ::testing::WithParamInterface<sweep_case> {};

TEST_P(GaldrethSweep, TheMoveRunsToItsEndAndSoundsTheEndOnce) {
    const sweep_case c = GetParam();
    enter(c.attacker, c.victim, c.attacker_is_p2, c.with);
    const s32 matchers_before = count_procs(PID_BONE_MATCHER); // the fighters' own (weapons)
    s32 finished_at = 0;
    // With GAME_TEST_DUMP set, three pictures of the move: its opening, its middle and its kill.
    const bool dump = std::getenv("GAME_TEST_DUMP") != nullptr;
    std::vector<u8> rgb;
    int w = 0, h = 0;
    const s32 shots[3] = {c.max_ticks / 5, c.max_ticks * 2 / 5, c.max_ticks * 3 / 5};
    const s32 passes = play(c.max_ticks, [&](s32 i) {
        if (!finished_at && f_galdreth_finished) finished_at = i;
        for (s32 k = 0; k < 3; ++k)
            if (dump && i == shots[k]) {
                char name[48];
                std::snprintf(name, sizeof name, "galdreth_f%d_vs_%d_%d", int(c.attacker), int(c.victim), k);
                grab_frame(name, &rgb, &w, &h);
            }
    });
    // A move longer than the fight flow's wait after the finished flag is cut by the screen
    // change (fighter 2's soul loop); every other returns.
    const bool screen_changed = !galdreth_proc(&plyr_proc);
    ASSERT_TRUE(g_returned || (g_finished_seen && screen_changed))
        << "fighter " << c.attacker << " still in his move after " << passes;
    EXPECT_TRUE(g_finished_seen);
    EXPECT_GT(finished_at, 0);
    EXPECT_LT(finished_at, 1500) << "the fight flow's bound";
    EXPECT_EQ(count_of(GALDRETH_LOOP_SOUND), 1);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1);
    EXPECT_EQ(galdreth_loop_sound, nullptr) << "the loop sound stopped";
    // The hold and matchers the moves start are all ended; the skull's flight is over.
    if (!c.keeps_hold) {
        EXPECT_EQ(p1_pdata ? qxitem_get(&p1_pdata->hold_matcher) : nullptr, nullptr);
        EXPECT_EQ(p2_pdata ? qxitem_get(&p2_pdata->hold_matcher) : nullptr, nullptr);
    }
    EXPECT_EQ(count_procs(PID_SKULL_TO_MOUTH), 0);
    if (c.sound_count.first) {
        EXPECT_EQ(count_of(c.sound_count.first), c.sound_count.second) << c.sound_count.first;
    }
    if (c.objs.first) {
        EXPECT_EQ(count_objs(c.objs.first), c.objs.second) << std::hex << c.objs.first;
    }
    if (!g_returned) return; // the screen change took the rest
    // The matchers the move made and kept (the fighters' own are counted before it).
    EXPECT_EQ(count_procs(PID_BONE_MATCHER) - matchers_before, c.matchers_left);
    // The death cry by the victim's group, or none (-1) for a victim of no group.
    if (c.cry) {
        if (c.cry > 0) {
            EXPECT_EQ(count_of(u32(c.cry)), 1) << "the victim's cry";
        }
        for (s32 other : {274, 275, 276, 299, 300, 301, 302, 303}) {
            if (other != c.cry) {
                EXPECT_EQ(count_of(u32(other)), 0) << other;
            }
        }
    }
    if (c.limbs >= 0 && g_returned) {
        EXPECT_EQ(count_objs(OID_LIMB), c.limbs);
        EXPECT_GE(count_procs(PID_GUSHER), 4) << "the torn joints gush even without limbs to throw";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fighters, GaldrethSweep,
    ::testing::Values(sweep_case{15, 1, 275, 1400}, sweep_case{15, 18, 276, 1400}, sweep_case{15, 4, 274, 1400},
                      sweep_case{15, 6, -1, 1400}, sweep_case{12, 0, 0, 900}, sweep_case{10, 1, 299, 1000},
                      sweep_case{10, 16, 303, 1000}, sweep_case{10, 5, 301, 1000}, sweep_case{20, 0, 0, 1000, 3},
                      sweep_case{20, 1, 0, 1000, 0}, sweep_case{20, 6, 0, 1000, 0}, sweep_case{20, 16, 0, 1000, 0},
                      sweep_case{20, 18, 0, 1000, 0}, sweep_case{20, 22, 0, 1000, 0}, sweep_case{14, 0, 0, 900},
                      sweep_case{14, 16, 0, 900}, sweep_case{14, 6, 0, 900}, sweep_case{14, 22, 0, 900},
                      sweep_case{17, 0, 0, 1100}, sweep_case{16, 0, 0, 1000}, sweep_case{2, 0, 0, 2500},
                      sweep_case{18, 0, 0, 1000}, sweep_case{7, 0, 0, 1100, -1, {}, false, 0, false, {}, {0x6005, 1}},
                      sweep_case{7, 16, 0, 1100}, sweep_case{7, 22, 0, 1100},
                      // Fighter 5 throws both eyes, one (fighter 21) or none.
                      sweep_case{5, 4, 0, 1500, -1, {}, false, 0, false, {186, 2}},
                      sweep_case{5, 21, 0, 1500, -1, {}, false, 0, false, {186, 1}},
                      sweep_case{5, 14, 0, 1500, -1, {}, false, 0, false, {186, 0}},
                      sweep_case{5, 0, 0, 1500, -1, {0, PLYR_SEL_COSTUME2}, false, 0, false, {186, 0}}, sweep_case{21, 0, 0, 900},
                      sweep_case{21, 6, 0, 900}, sweep_case{22, 4, 0, 900, -1, {0, 0, -1, 1}, true},
                      sweep_case{23, 10, 0, 900, -1, {0, 0, -1, 1}, true}, sweep_case{1, 0, 0, 700, -1, {}, false, 1, true},
                      sweep_case{1, 19, 0, 700, -1, {}, false, 1, true}, // In arena 4 no frozen copy is left behind.
                      sweep_case{11, 0, 0, 800, -1, {0, 0, 4}, false, 0, false, {}, {0x6005, 0}},
                      sweep_case{11, 23, 0, 800, -1, {}, false, 0, false, {}, {0x6005, 1}},
                      sweep_case{11, 9, 0, 800},
                      sweep_case{6, 0, 0, 1100, -1, {}, false, 2},
                      sweep_case{6, 3, 0, 1100, -1, {PLYR_SEL_COSTUME2, 0}, false, 2}),
    [](const ::testing::TestParamInfo<sweep_case>& i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%d%s_vs_%d%s", int(i.param.attacker),
                      (i.param.with.attacker_flags & PLYR_SEL_COSTUME2) ? "c2" : "", int(i.param.victim),
                      (i.param.with.victim_flags & PLYR_SEL_COSTUME2) ? "c2" : "");
        return std::string(name);
    });

// Fighter 10's five rewinds set both animations back together: the gap between the two
// fighters' frames never changes while the current runs.
TEST_F(GaldrethMoves, Fighter10RewindsBothAnimationsInStep) {
    enter(10, 1);
    std::vector<f32> gaps;
    s32 rewinds = 0;
    f32 last = 0.0f;
    play(1000, [&](s32) {
        qxpdata_anim* h = galdreth_his_anim();
        qxproc* a = p1_pdata ? reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim)) : nullptr;
        auto* mine = a ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(a)) : nullptr;
        if (!h || !mine || mine->cur.frame < 200.0f || mine->cur.frame > 305.0f || f_galdreth_finished) return;
        if (mine->cur.frame < last - 30.0f) ++rewinds;
        last = mine->cur.frame;
        gaps.push_back(mine->cur.frame - h->cur.frame);
    });
    ASSERT_TRUE(g_returned);
    EXPECT_EQ(rewinds, 5);
    ASSERT_FALSE(gaps.empty());
    const auto [lo, hi] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_LE(*hi - *lo, 1.01f) << "the two animations drifted apart";
}

// Fighter 2's soul loop: two souls at each of the three bursts, then five every 50 ticks from
// frame 700 until frame 1050 (seven passes), and no more.
TEST_F(GaldrethMoves, Fighter2SoulsPassUntilFrame1050) {
    enter(2, 0);
    s32 frame_at_last_soul = 0;
    s32 releases = 0, before = 0;
    bool beam = false;
    play(1600, [&](s32) {
        // Each pass of the loop releases five souls at once (a few older ones may end that tick).
        pfx* e = zyp_handle_get({&emitted_soul_proc_item, &emitted_soul_pfx_item});
        const s32 live = e ? e->instance.live_count : 0;
        if (live >= before + 3) {
            ++releases;
            if (p1_pdata)
                if (qxproc* a = reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim)))
                    frame_at_last_soul = s32(reinterpret_cast<qxpdata_anim*>(pdata_of_proc(a))->cur.frame);
        }
        before = live;
        beam = beam || count_procs(YRVAN_KAZDEL_BEAM_ID) > 0 || count_objs(YRVAN_KAZDEL_BEAM_ID) > 0;
    });
    EXPECT_EQ(releases, 7);
    EXPECT_GE(frame_at_last_soul, 1040);
    EXPECT_LE(frame_at_last_soul, 1060);
    EXPECT_EQ(count_procs(YRVAN_KAZDEL_BEAM_ID) + count_objs(YRVAN_KAZDEL_BEAM_ID), 0) << "the beam is destroyed";
    EXPECT_EQ(count_of(319), 1);
}

// Fighter 14 carries his blade on the hand away from the camera: bone 21 with the offset and
// angles negated when he stands on the left, bone 20 otherwise.
TEST_F(GaldrethMoves, Fighter14CarriesTheBladeBySide) {
    for (bool as_p2 : {false, true}) {
        SCOPED_TRACE(as_p2 ? "player 2 wins" : "player 1 wins");
        enter(14, 0, as_p2);
        const qz_fleshchunk_pdata* carry = nullptr;
        play(120, [&](s32) {
            for (qxptr* q = first_qxptr(&active_proc_list); q && !carry; q = next_qxptr(q)) {
                qxproc* p = reinterpret_cast<qxproc*>(q->object);
                if (p->pid != PID_QZ_FLESHCHUNK) continue;
                auto* d = reinterpret_cast<const qz_fleshchunk_pdata*>(pdata_of_proc(p));
                const auto* o = d ? reinterpret_cast<const qxobj*>(qxitem_get(&d->object)) : nullptr;
                if (o && o->oid == 0x8228) carry = d;
            }
        });
        ASSERT_NE(carry, nullptr) << "the blade is carried";
        const qxobj* blade = reinterpret_cast<const qxobj*>(qxitem_get(&carry->object));
        ASSERT_NE(blade, nullptr);
        const f32 yaw = carry->bone == 21 ? -1.47f : 1.47f;
        EXPECT_EQ(carry->bone, as_p2 ? 20 : 21) << "player 1 stands on the left";
        EXPECT_FLOAT_EQ(carry->base_velocity.x, carry->bone == 21 ? -0.3f : 0.3f);
        EXPECT_NEAR(std::remainder(blade->ang.y - yaw, 6.2831853f), 0.0f, 1e-4f);
        galdreth_set_test_routine(false, nullptr);
        TearDown();
        SetUp();
    }
}

// The skull flies the rest of its way over the ticks left and is destroyed within 0.2 of the
// mouth, or when its ticks run out.
TEST_F(GaldrethMoves, TheSkullEndsAtTheMouthOrAfterItsTicks) {
    fighttest::fight_setup s;
    s.round_time = 99;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    xfer_proc(find_qxproc_pid(PID_TOP), p_idle);
    xfer_proc(p1_proc, p_idle);
    xfer_proc(p2_proc, p_idle);
    struct row {
        f32 away; // from the mouth, straight up
        s32 ticks;
        s32 lives; // passes the skull lives
    };
    for (const row r : {row{0.1f, 10, 1}, row{5.0f, 10, 11}, row{5.0f, 0, 1}}) {
        SCOPED_TRACE(r.away);
        qxobj* skull = get_qxobj_frame(0x8225, nullptr);
        ASSERT_NE(skull, nullptr);
        insert_fgnd_qxobj(skull);
        qxitem item = {};
        qxitem_set(&item, &skull->header);
        run(1);
        RwV3d m = {};
        get_bone_world_pos(p1_obj, 16, &m);
        skull->pos = {m.x, m.y + r.away, m.z};
        ASSERT_NE(start_move_skull_to_mouth(p1_obj, skull, r.ticks), nullptr);
        s32 lives = 0;
        while (qxitem_get(&item) && lives < 30) {
            run(1);
            ++lives;
        }
        EXPECT_EQ(lives, r.lives);
        EXPECT_EQ(count_procs(PID_SKULL_TO_MOUTH), 0);
    }
}

// Damaged data: the move's own animations or its models missing from the disc take the failure
// path, and the sequence still ends once, inside the fight flow's bound.
TEST_F(GaldrethMoves, MissingAnimationsOrModelsEndTheMoveCleanly) {
    struct row {
        s32 attacker, victim;
        u32 section; // the section whose entries from `keep` on are cut (0: animations cut instead)
        u32 keep;
    };
    for (const row r : {row{20, 0, 1, 14}, row{14, 0, 0x80C0, 6}, row{16, 0, 0x80E3, 5}, row{17, 0, 0, 0},
                        row{12, 0, 0, 0}}) {
        SCOPED_TRACE(r.attacker);
        enter(r.attacker, r.victim);
        section_table_entry* cut = nullptr;
        u32 count = 0;
        if (r.section) {
            for (section_slot& slot : section_slots)
                if (slot.ste.id == r.section && slot.ste.count > r.keep) {
                    cut = &slot.ste;
                    count = slot.ste.count;
                    slot.ste.count = r.keep;
                }
            ASSERT_NE(cut, nullptr);
        } else {
            for (u32 i = 34; i <= 40; ++i) p1_pdata->own_anims[i] = nullptr;
        }
        play(1500);
        if (cut) cut->count = count;
        EXPECT_TRUE(g_returned);
        run_until([] { return f_galdreth_finished != 0; }, 100); // the frame ends what the move left
        EXPECT_TRUE(f_galdreth_finished);
        EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1);
        if (r.section) {
            EXPECT_EQ(count_of(191) + count_of(1078) + count_of(335), 0) << "ended right after the placement";
        }
        galdreth_set_test_routine(false, nullptr);
        TearDown();
        SetUp();
    }
}


// ---- the laser, the pulls, the arm, the ice and the hold

qxproc* victim_main() {
    return galdreth_proc(&his_proc);
}

const qxobj* first_obj(u32 oid) {
    for (qxptr* q = first_qxptr(&fgnd_qxobj_list); q; q = next_qxptr(q))
        if (reinterpret_cast<const qxobj*>(q->object)->oid == oid) return reinterpret_cast<const qxobj*>(q->object);
    return nullptr;
}

// Fighter 7's laser loops while the victim burns and cuts the tick his first reaction jumps on:
// the lower half shows at once, never before.
TEST_F(GaldrethMoves, Fighter7CutsWhenTheFirstReactionEnds) {
    enter(7, 0);
    s32 left_first = 0, shown = 0;
    bool burning = false;
    play(1100, [&](s32 i) {
        const qxproc* v = victim_main();
        if (v && v->code == vostik_galdreth_his_react_1) burning = true;
        if (burning && !left_first && v && v->code != vostik_galdreth_his_react_1) left_first = i;
        const qxobj* copy = first_obj(0x6005);
        if (!shown && copy && !(copy->state_flags & QXOBJ_HIDDEN)) shown = i;
    });
    ASSERT_TRUE(burning);
    ASSERT_GT(left_first, 0);
    ASSERT_GT(shown, 0) << "the lower half is shown";
    EXPECT_GE(shown, left_first);
    EXPECT_LE(shown, left_first + 1);
}

// Fighter 21 pulls the heart with the hand away from the camera first: bone 37 on the left
// (unmirrored), bone 36 when he stands mirrored on the right.
TEST_F(GaldrethMoves, Fighter21SwapsHisHandsWhenMirrored) {
    for (bool as_p2 : {false, true}) {
        SCOPED_TRACE(as_p2 ? "player 2 wins" : "player 1 wins");
        enter(21, 0, as_p2);
        s32 hand = -1;
        bool mirrored = false;
        play(200, [&](s32) {
            for (qxptr* q = first_qxptr(&active_proc_list); q && hand < 0; q = next_qxptr(q)) {
                qxproc* p = reinterpret_cast<qxproc*>(q->object);
                if (p->pid != PID_QZ_FLESHCHUNK) continue;
                auto* d = reinterpret_cast<const qz_fleshchunk_pdata*>(pdata_of_proc(p));
                if (d && qxitem_get(&d->object) == &heartchunk->header) {
                    hand = d->bone;
                    const qxobj* me = as_p2 ? p2_obj : p1_obj;
                    mirrored = me && (me->state_flags & QXOBJ_MIRRORED);
                }
            }
        });
        ASSERT_NE(hand, -1) << "the heart is carried";
        EXPECT_EQ(hand, mirrored ? 36 : 37);
        EXPECT_EQ(hand, vrego_first_hand(mirrored));
        galdreth_set_test_routine(false, nullptr);
        TearDown();
        SetUp();
    }
}

// The arm's scale at game speed 1: the test before the step passes 1.0 on the 20th tick
// (1.001), sets 1.0 on the 21st and ends; shrinking steps past 0.001, then sets it and hides the
// arm.
TEST_F(GaldrethMoves, TheArmGrowsAndShrinksByItsSteps) {
    fighttest::fight_setup s;
    s.round_time = 99;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    xfer_proc(find_qxproc_pid(PID_TOP), p_idle);
    struct row {
        f32 target, step, from;
        s32 stepping_ticks; // the ticks that step before the one that sets the target
        f32 last_step;      // the scale after them
        bool hidden;
    };
    for (const row r : {row{1.0f, 0.05f, 0.001f, 20, 1.001f, false}, row{0.001f, -0.03f, 1.0f, 34, -0.02f, true}}) {
        SCOPED_TRACE(r.step);
        qxobj* arm = get_qxobj_frame(0x8225, nullptr);
        ASSERT_NE(arm, nullptr);
        insert_fgnd_qxobj(arm);
        qxitem proc = {};
        qxproc* p = start_pelskor_scale(arm, r.target, r.step, r.from);
        ASSERT_NE(p, nullptr);
        qxitem_set(&proc, &p->header);
        run(r.stepping_ticks);
        EXPECT_NEAR(arm->scale.y, r.last_step, 1e-4f);
        EXPECT_NE(qxitem_get(&proc), nullptr);
        run(1);
        EXPECT_FLOAT_EQ(arm->scale.x, r.target);
        EXPECT_FLOAT_EQ(arm->scale.z, r.target);
        EXPECT_EQ(qxitem_get(&proc), nullptr) << "the process ends";
        EXPECT_EQ((arm->state_flags & QXOBJ_HIDDEN) != 0, r.hidden);
        destroy_qxobj(arm);
    }
}

// Fighter 11's victim thaws, his last pieces fly from his chest and he vanishes, all in the one
// tick.
TEST_F(GaldrethMoves, Fighter11ThawsAndShattersInOneTick) {
    enter(11, 0);
    s32 frozen_at = 0, thawed_at = 0, thrown_at = 0, hidden_at = 0;
    play(800, [&](s32 i) {
        const bool frozen = p2_pdata && (p2_pdata->plyr_flags & PLYR_FLAG_FROZEN);
        if (frozen && !frozen_at) frozen_at = i;
        if (frozen_at && !frozen && !thawed_at) thawed_at = i;
        if (!thrown_at && bloodyrib01 && bloodyrib01->pos.y > GALDRETH_CHUNK_HIDDEN_Y + 1.0f) thrown_at = i;
        if (!hidden_at && p2_obj && (p2_obj->state_flags & QXOBJ_HIDDEN)) hidden_at = i;
    });
    ASSERT_GT(frozen_at, 0) << "the victim is frozen";
    ASSERT_GT(thawed_at, 0);
    EXPECT_EQ(thrown_at, thawed_at);
    EXPECT_EQ(hidden_at, thawed_at);
}

// Fighter 1's pieces start at height 0.1, off the victim's neck by the horizontal run from his
// root to his neck.
TEST_F(GaldrethMoves, Fighter1ThrowsThePiecesFromBesideTheNeck) {
    enter(1, 0);
    RwV3d expected = {}, start = {};
    bool seen = false;
    play(700, [&](s32) {
        if (seen || !heartchunk || heartchunk->pos.y < GALDRETH_CHUNK_HIDDEN_Y + 1.0f || !p2_obj) return;
        seen = true;
        start = heartchunk->pos;
        const qz_fleshchunk_pdata* d = nullptr;
        for (qxptr* q = first_qxptr(&active_proc_list); q && !d; q = next_qxptr(q)) {
            qxproc* p = reinterpret_cast<qxproc*>(q->object);
            auto* r = p->pid == PID_QZ_FLESHCHUNK ? reinterpret_cast<const qz_fleshchunk_pdata*>(pdata_of_proc(p)) : nullptr;
            if (r && qxitem_get(&r->object) == &heartchunk->header) d = r;
        }
        // Back out the first step of the path, if it ran in this tick.
        if (d && std::fabs(start.y - 0.1f) > 1e-4f) start = {start.x - heartchunk->vel.x, start.y, start.z - heartchunk->vel.z};
        RwV3d neck, root;
        get_bone_world_pos(p2_obj, 13, &neck);
        get_bone_world_pos(p2_obj, 0, &root);
        expected = {2.0f * neck.x - root.x, 0.1f, 2.0f * neck.z - root.z};
    });
    ASSERT_TRUE(seen) << "the heart is thrown";
    EXPECT_NEAR(start.x, expected.x, 0.02f);
    EXPECT_NEAR(start.z, expected.z, 0.02f);
    EXPECT_NEAR(start.y, 0.1f, 0.1f);
}

// Fighter 5's eye table: fighter 0 in costume 2, 1 in costume 1, 5, 6 in costume 1 and 14 have
// none, 21 one; an id off the table loses none.
TEST(GaldrethEyes, TheTableByFighterAndCostume) {
    struct row {
        s32 fighter;
        bool costume2;
        u32 entry;
    };
    for (const row r : {row{0, false, ORBELTH_BOTH_EYES}, row{0, true, ORBELTH_NO_EYES}, row{1, false, ORBELTH_NO_EYES},
                        row{1, true, ORBELTH_BOTH_EYES}, row{5, true, ORBELTH_NO_EYES}, row{6, false, ORBELTH_NO_EYES},
                        row{6, true, ORBELTH_BOTH_EYES}, row{14, false, ORBELTH_NO_EYES}, row{14, true, ORBELTH_NO_EYES},
                        row{21, false, ORBELTH_ONE_EYE}, row{21, true, ORBELTH_ONE_EYE}, row{23, true, ORBELTH_BOTH_EYES},
                        row{24, false, ORBELTH_NO_EYES}, row{-1, false, ORBELTH_NO_EYES}}) {
        qxpdata_plyr victim = {};
        victim.fighter_id = r.fighter;
        victim.select_flags = r.costume2 ? PLYR_SEL_COSTUME2 : 0;
        EXPECT_EQ(orbelth_eye_entry(&victim), r.entry) << r.fighter << (r.costume2 ? " costume 2" : "");
    }
    EXPECT_EQ(orbelth_eye_entry(nullptr), u32(ORBELTH_NO_EYES));
}

} // namespace
