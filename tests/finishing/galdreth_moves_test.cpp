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
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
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
};

class GaldrethSweep : public GaldrethMoves, public ::testing::WithParamInterface<sweep_case> {};

TEST_P(GaldrethSweep, TheMoveRunsToItsEndAndSoundsTheEndOnce) {
    const sweep_case c = GetParam();
    enter(c.attacker, c.victim);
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
    EXPECT_EQ(p1_pdata ? qxitem_get(&p1_pdata->hold_matcher) : nullptr, nullptr);
    EXPECT_EQ(count_procs(PID_SKULL_TO_MOUTH), 0);
    if (!g_returned) return; // the screen change took the rest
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
                      sweep_case{18, 0, 0, 1000}),
    [](const ::testing::TestParamInfo<sweep_case>& i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%d_vs_%d", int(i.param.attacker), int(i.param.victim));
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

} // namespace
