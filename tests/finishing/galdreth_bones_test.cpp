// The finishing moves of fighters 19, 9, 0, 13, 4 and 3 on the built-in disc: each winner's move
// against several victims runs to its end, sounds the end as the move means to and ends or keeps
// its side processes; and the moves' edge cases, table by table.
#include "content/fighter_anims_finishing.h"
#include "assets/section.h"
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "finishing/galdreth_bones.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_hooks.h"
#include "finishing/galdreth_steps.h"
#include "finishing/pullhook.h"
#include "finishing/spear.h"
#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "rig/anim_proc.h"
#include "rig/bone_matcher.h"
#include "rig/qx_anim.h"
#include "rig/weapon.h"
#include "tests/finishing/GaldrethFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using fighttest::count_of;
using namespace galdrethtest;

// ---- content: every frame a routine waits for exists

struct anim_need {
    int fighter;
    u32 index;
    u32 frames; // the last frame waited for, or played to before the next step
};

constexpr anim_need kNeeds[] = {
    {19, 33, 720}, {19, 38, 1},   {19, 39, 710}, {9, 34, 129},  {9, 36, 11},  {9, 37, 200},  {9, 38, 559},
    {9, 39, 1},    {9, 40, 82},   {9, 41, 35},   {0, 33, 615},  {0, 38, 20},  {0, 39, 1},    {0, 40, 30},
    {0, 41, 90},   {0, 42, 73},   {13, 33, 82},  {13, 34, 105}, {13, 35, 11}, {13, 36, 1},   {13, 37, 1},
    {13, 39, 444}, {13, 40, 11},  {13, 41, 22},  {13, 42, 20},  {4, 33, 380}, {4, 34, 11},   {4, 38, 186},
    {4, 39, 73},   {3, 33, 924},  {3, 38, 83},   {3, 39, 1},
};

TEST(GaldrethSixAnims, EveryFrameWaitedForExists) {
    for (const anim_need& n : kNeeds) {
        const content::move_anim* a = content::finishing_move_anim(n.fighter, n.index);
        ASSERT_NE(a, nullptr) << "fighter " << n.fighter << " entry " << n.index;
        EXPECT_GE(a->frames, n.frames) << "fighter " << n.fighter << " entry " << n.index;
        EXPECT_LE(a->frames, 1000u) << "the finished flag must come well inside 1500 ticks";
    }
    for (const char* f : {"volkrash_anims", "irbeth_anims", "vezhrak_anims", "gozram_anims", "weskagholan_anims",
                          "zehnupavro_anims"})
        EXPECT_GE(content::finishing_fighter_of(f), 0) << f;
}

// ---- the moves through a real match

struct sweep_case {
    s32 attacker, victim;
    u32 select;         // the attacker's select flags (SEL_ALT_COSTUME: costume 2)
    s32 max_ticks;      // the bound the whole move ends within
    s32 end_sounds = 1; // 1232 (fighter 19 sounds it twice)
    s32 first_cry = 0;  // fighter 9's first choke cry (-1: one of fighter 6's seven)
    s32 dummies = -1;   // effect dummies started (-1: not counted)
};

class GaldrethSix : public GaldrethMoves, public ::testing::WithParamInterface<sweep_case> {};

bool is_f6_cry(u32 s) {
    for (s32 c : irbeth_galdreth_f6_cries)
        if (u32(c) == s) return true;
    return false;
}

TEST_P(GaldrethSix, TheMoveRunsToItsEndAndSoundsTheEnd) {
    const sweep_case c = GetParam();
    enter(c.attacker, c.victim, false, c.select);
    s32 finished_at = 0, raised = 0;
    bool was = false;
    const bool dump = std::getenv("GAME_TEST_DUMP") != nullptr;
    std::vector<u8> rgb;
    int w = 0, h = 0;
    const s32 shots[3] = {c.max_ticks / 6, c.max_ticks * 2 / 6, c.max_ticks * 3 / 6};
    // The effect dummies made over the move: one not there the pass before is new (their
    // objects are reused once freed).
    std::set<std::pair<const qxobj*, u32>> present;
    s32 dummies = 0;
    const s32 passes = play(c.max_ticks, [&](s32 i) {
        std::set<std::pair<const qxobj*, u32>> now;
        for (qxptr* q = first_qxptr(&fgnd_qxobj_list); q; q = next_qxptr(q)) {
            const qxobj* o = reinterpret_cast<const qxobj*>(q->object);
            if (o->oid == OID_YZU_DUMMY) now.insert({o, o->header.instance});
        }
        for (const auto& d : now) dummies += present.count(d) == 0;
        present = std::move(now);
        if (f_galdreth_finished && !was) {
            ++raised;
            if (!finished_at) finished_at = i;
        }
        was = f_galdreth_finished != 0;
        for (s32 k = 0; k < 3; ++k)
            if (dump && i == shots[k]) {
                char name[48];
                std::snprintf(name, sizeof name, "galdreth_f%d_vs_%d_%s%d", int(c.attacker), int(c.victim),
                              c.select ? "c2_" : "", int(k));
                grab_frame(name, &rgb, &w, &h);
            }
    });
    ASSERT_TRUE(g_returned) << "fighter " << c.attacker << " still in his move after " << passes;
    EXPECT_EQ(raised, 1) << "the finished flag is raised once";
    EXPECT_GT(finished_at, 0);
    EXPECT_LT(finished_at, 1500) << "the fight flow's bound";
    EXPECT_EQ(count_of(GALDRETH_LOOP_SOUND), 1);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), c.end_sounds);
    EXPECT_EQ(galdreth_loop_sound, nullptr) << "the loop sound stopped";
    // Side processes each move ends: the carries of the goo, fountains, blades and chunks, the
    // spear; fighter 3's hat is back in its slot.
    s32 carries = 0;
    for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q)) {
        qxproc* p = reinterpret_cast<qxproc*>(q->object);
        carries += p->pid == PID_QZ_FLESHCHUNK && p->code == p_qz_plyr_attach;
    }
    EXPECT_EQ(carries, 0) << "every carry ended";
    if (c.attacker == 0) {
        EXPECT_EQ(count_procs(PID_VZ_SPEAR), 0) << "the spear is back";
        EXPECT_EQ(plyr_pdata_for_skull, nullptr);
        EXPECT_EQ(qxitem_get(&vz_blood_fountain1), nullptr);
        EXPECT_EQ(qxitem_get(&vz_bld_attach1), nullptr);
    }
    if (c.attacker == 3) {
        ASSERT_NE(p1_pdata, nullptr);
        const qxobj* hat = reinterpret_cast<const qxobj*>(qxitem_get(&p1_pdata->aux_weapon));
        ASSERT_NE(hat, nullptr) << "the hat is given back";
        EXPECT_EQ(hat->oid, c.select ? ZP_HAT_COSTUME2 : ZP_HAT_COSTUME1);
    }
    if (c.attacker == 13) {
        EXPECT_EQ(count_objs(0x6005), 0) << "both blades destroyed";
    }
    if (c.dummies >= 0) {
        // The choke's goo dummies ride the victim briefly and their objects are reused, so a
        // pass-by-pass look finds the kiss's two for certain, not every one of the choke's.
        EXPECT_GE(dummies, std::min(c.dummies, 2)) << "the kiss's two dummies";
    }
    if (c.first_cry > 0) {
        EXPECT_GE(count_of(u32(c.first_cry)), 1);
    }
    if (c.first_cry < 0) {
        s32 f6 = 0;
        for (u32 s : sounds()) f6 += is_f6_cry(s);
        EXPECT_EQ(f6, 4) << "four of fighter 6's cries, none of the groups'";
        for (s32 s = 128; s <= 139; ++s) EXPECT_EQ(count_of(u32(s)), 0) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fighters, GaldrethSix,
    ::testing::Values(sweep_case{19, 0, 0, 1100, 2}, sweep_case{19, 16, 0, 1100, 2}, sweep_case{9, 6, 0, 1900, 1, -1, 2},
                      sweep_case{9, 4, 0, 1900, 1, 128, 5}, sweep_case{9, 0, 0, 1900, 1, 132, 5},
                      sweep_case{9, 18, 0, 1900, 1, 136, 5}, sweep_case{0, 1, 0, 900}, sweep_case{0, 12, 0, 900},
                      sweep_case{13, 0, 0, 1800}, sweep_case{13, 9, 0, 1800}, sweep_case{4, 0, 0, 1100},
                      sweep_case{4, 15, 0, 1100}, sweep_case{3, 0, 0, 1300}, sweep_case{3, 0, SEL_ALT_COSTUME, 1300}),
    [](const ::testing::TestParamInfo<sweep_case>& i) {
        char name[40];
        std::snprintf(name, sizeof name, "f%d_vs_%d%s", int(i.param.attacker), int(i.param.victim),
                      i.param.select ? "_costume2" : "");
        return std::string(name);
    });

// The skull's bounce callback: a splat and a rising hop with its sound at each of the first three
// bounces, then it removes itself; with the victim's record gone it removes itself at once.
TEST_F(GaldrethMoves, TheSkullCallbackRunsForThreeBouncesOnly) {
    fighttest::fight_setup s;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    struct row {
        bool record;
        std::vector<u32> sounds;
        std::vector<f32> rises;
    };
    for (const row& r : {row{true, {158, 159, 160}, {0.04f, 0.03f, 0.02f}}, row{false, {}, {}}}) {
        SCOPED_TRACE(r.record);
        qxobj* skull = get_qxobj_frame(0x6005, nullptr);
        ASSERT_NE(skull, nullptr);
        insert_fgnd_qxobj(skull);
        skull->pos = {0.0f, 0.18f, 0.0f};
        const RwV3d v = {0.01f, 0.06f, 0.0f};
        qz_fleshchunk_pdata* d =
            qz_create_flesh_path(skull, &skull->pos, 0, 0, &v, 0, nullptr, vz_galdreth_skull_cb, -0.004f, 0.7f, 0.18f);
        ASSERT_NE(d, nullptr);
        plyr_pdata_for_skull = r.record ? p2_pdata : nullptr;
        sounds().clear();
        std::vector<f32> rises;
        for (s32 i = 0; i < 5 && d->callback; ++i) {
            skull->vel.y = 0.0f;
            EXPECT_EQ(d->callback(d), 0);
            rises.push_back(skull->vel.y);
        }
        EXPECT_EQ(d->callback, nullptr) << "removed";
        std::vector<u32> hops; // the splats sound too
        for (u32 snd : sounds())
            if (snd >= 158 && snd <= 160) hops.push_back(snd);
        EXPECT_EQ(hops, r.sounds);
        if (r.record) {
            ASSERT_EQ(rises.size(), 3u);
            for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(rises[i], r.rises[i]);
            EXPECT_FLOAT_EQ(d->gravity, -0.002f);
        }
        plyr_pdata_for_skull = nullptr;
        destroy_qxobj(skull);
        run(1);
    }
}

// Fighter 13's leap: it goes on while the distance falls above 1.25, and stops the moment the
// distance grows again or reaches 1.25.
TEST(GaldrethSixEdges, Fighter13ApproachEnds) {
    struct row {
        f32 last, now;
        bool over;
    };
    for (const row r : {row{4.0f, 3.5f, false}, row{1.3f, 1.26f, false}, row{3.5f, 3.5f, true},
                        row{3.5f, 3.6f, true}, row{1.3f, 1.25f, true}, row{1.3f, 0.9f, true}})
        EXPECT_EQ(gv_approach_over(r.last, r.now), r.over) << r.last << " to " << r.now;
}

// Fighter 9 holds his loop only while the choke runs: he lets go (rate 0.5 on the hold's last
// pass) within two ticks of the choke's jump to its loop.
TEST_F(GaldrethMoves, Fighter9LetsGoWhenTheChokeLoops) {
    enter(9, 0);
    s32 jumped = 0, let_go = 0;
    play(1900, [&](s32 i) {
        const qxproc* v = galdreth_proc(&his_proc);
        if (!jumped && v && v->code == irbeth_galdreth_his_choke_loop) jumped = i;
        qxproc* a = p1_pdata ? reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim)) : nullptr;
        auto* mine = a ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(a)) : nullptr;
        if (jumped && !let_go && mine && mine->cur.rate == 0.5f) let_go = i;
    });
    ASSERT_TRUE(g_returned);
    ASSERT_GT(jumped, 0) << "the choke reached its loop";
    EXPECT_GE(let_go, jumped);
    EXPECT_LE(let_go - jumped, 2);
}

// Fighter 3's hat by costume: costume 2 places it on his bone 27 at frame 30 and on bone 16 at
// frame 666, costume 1 at frame 38 and on bone 9.
TEST_F(GaldrethMoves, Fighter3PlacesTheHatByCostume) {
    struct row {
        u32 select;
        f32 first_frame;
        u32 last_bone;
    };
    for (const row r : {row{0, 38.0f, 9}, row{SEL_ALT_COSTUME, 30.0f, 16}}) {
        SCOPED_TRACE(r.select ? "costume 2" : "costume 1");
        enter(3, 0, false, r.select);
        const qxobj* hat = reinterpret_cast<const qxobj*>(qxitem_get(&p1_pdata->aux_weapon));
        ASSERT_NE(hat, nullptr);
        struct seen {
            f32 frame;
            u32 bone;
            const qxobj* on;
        };
        std::vector<seen> placements;
        const bone_matcher* last = nullptr;
        u32 last_instance = 0;
        play(1300, [&](s32) {
            if (!p1_pdata) return;
            const bone_matcher* m = find_bone_matcher_for_obj(&p1_pdata->item_matchers, hat);
            qxproc* a = reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim));
            auto* mine = a ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(a)) : nullptr;
            // A new matcher may reuse the last one's block: its instance tells them apart.
            if (m && (m != last || m->header.instance != last_instance) && mine && !g_returned)
                placements.push_back({mine->cur.frame, m->bone_a, reinterpret_cast<const qxobj*>(qxitem_get(&m->obj_a))});
            last = m;
            last_instance = m ? m->header.instance : 0;
        });
        ASSERT_TRUE(g_returned);
        // The grip the fight gave him is no placement.
        if (!placements.empty() && placements[0].frame < 5.0f) placements.erase(placements.begin());
        ASSERT_GE(placements.size(), 4u);
        EXPECT_NEAR(placements[0].frame, r.first_frame, 1.5f);
        EXPECT_EQ(placements[0].bone, 27u);
        EXPECT_EQ(placements[1].on, p2_obj) << "then on the victim's head";
        EXPECT_EQ(placements[1].bone, 16u);
        EXPECT_EQ(placements.back().bone, r.last_bone);
        EXPECT_NEAR(placements.back().frame, 666.0f, 1.5f);
        galdreth_set_test_routine(false, nullptr);
        TearDown();
        SetUp();
    }
}

// Fighter 4 turns the victim half round for the grip and gives him his own facing back before
// the last reaction.
TEST_F(GaldrethMoves, Fighter4RestoresTheVictimsAngle) {
    enter(4, 0);
    f32 before = 0.0f, turned = 0.0f, at_reaction = 0.0f;
    bool reacting = false, gripped = false;
    play(1100, [&](s32) {
        qxproc* a = p1_pdata ? reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim)) : nullptr;
        auto* mine = a ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(a)) : nullptr;
        const qxproc* v = galdreth_proc(&his_proc);
        if (!p2_obj || !mine) return;
        // The grip's frames are those of the opening; its last half the move runs in another.
        gripped = gripped || mine->cur.frame >= 185.0f;
        if (!gripped) before = p2_obj->ang.y;
        if (!f_galdreth_finished && mine->cur.frame > 200.0f && mine->cur.frame < 240.0f) turned = p2_obj->ang.y;
        if (!reacting && v && v->code == wg_galdreth_his_react_1) {
            reacting = true;
            at_reaction = p2_obj->ang.y;
        }
    });
    ASSERT_TRUE(g_returned);
    ASSERT_TRUE(reacting);
    EXPECT_NEAR(std::remainder(turned - before - kGxPi, 2.0f * kGxPi), 0.0f, 1e-3f) << "half round for the grip";
    EXPECT_NEAR(at_reaction, before, 1e-5f) << "his own facing back";
}

// Damaged data and refusals: a missing skeleton, skull, blade or hat, and a spear that will not
// fly, take the move's failure path; the sequence still ends once inside the fight flow's bound.
TEST_F(GaldrethMoves, MissingPropsTakeTheFailurePath) {
    enum class cut { section, hat, spear };
    struct row {
        s32 attacker;
        cut what;
        u32 section, keep; // the section whose entries from `keep` on are cut
        s32 end_sounds;
    };
    for (const row r : {row{19, cut::section, 0x80DE, 6, 1}, row{0, cut::section, 0x8082, 3, 1},
                        row{13, cut::section, 0x80BB, 6, 1}, row{3, cut::hat, 0, 0, 1},
                        row{0, cut::spear, 0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "fighter " << r.attacker << " cut " << int(r.what));
        enter(r.attacker, 1); // a victim with a section of his own
        section_table_entry* cut_ste = nullptr;
        u32 count = 0;
        if (r.what == cut::section) {
            for (section_slot& slot : section_slots)
                if (slot.ste.id == r.section && slot.ste.count > r.keep) {
                    cut_ste = &slot.ste;
                    count = slot.ste.count;
                    slot.ste.count = r.keep;
                }
            ASSERT_NE(cut_ste, nullptr);
        } else if (r.what == cut::hat) {
            qxobj* hat = plyr_aux_weapon_release(p1_pdata);
            ASSERT_NE(hat, nullptr);
            hide_obj(hat);
        } else if (qxobj* spear = reinterpret_cast<qxobj*>(qxitem_get(&p1_pdata->aux_weapon))) {
            spear->oid = 0; // neither stowed nor held
        }
        // The section is whole again once the move has tried its load.
        auto loaded = [&] {
            return r.attacker == 19 ? g_returned : r.attacker == 0 ? plyr_pdata_for_skull != nullptr : count_of(257) > 0;
        };
        s32 blades = 0;
        play(2000, [&](s32) {
            blades = std::max(blades, count_objs(0x6005));
            if (cut_ste && loaded()) {
                cut_ste->count = count;
                cut_ste = nullptr;
            }
        });
        if (cut_ste) cut_ste->count = count;
        EXPECT_TRUE(g_returned);
        run_until([] { return f_galdreth_finished != 0; }, 100);
        EXPECT_TRUE(f_galdreth_finished);
        EXPECT_EQ(count_of(GALDRETH_END_SOUND), r.end_sounds);
        EXPECT_EQ(count_procs(PID_VZ_SPEAR), 0);
        if (r.attacker == 13) {
            EXPECT_EQ(blades, 0) << "no blade step without both blades";
        }
        if (r.attacker == 19 || r.what == cut::hat) {
            EXPECT_EQ(count_of(167) + count_of(391), 0) << "ended right after the placement";
        }
        galdreth_set_test_routine(false, nullptr);
        TearDown();
        SetUp();
    }
}

} // namespace
