// Bleeding in a fight on the built-in disc: the bleed scripts' schedules and region sets, where
// trickles start, how they flow, cross bones and drip, the gore gate, a stale effect, and the
// picture of a fighter bleeding.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "assets/section.h"
#include "kernel/qx_math.h"
#include "rig/plyr_table.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

using fxtest::bleed_effects;
using fxtest::bleed_particles;
using fxtest::bleed_records;
using fxtest::bleed_row;

// Puts each test in a fight started with the default setup, so that it can make player 2 bleed at
// once. The tests queue or spawn blood, step the fight with run or run_recorded, and read records
// and particles back through the fxtest views. A callback that returns false ends a run early.
class Bleed : public fxtest::EffectsFixture {
  protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        start_effects_fight({});
    }
    // The chains of falling drops under way: their live leaders.
    static s32 falling_leaders() {
        s32 n = 0;
        // Counts drops with sequence 0 across the effects on the fall list. Followers carry higher
        // sequences, so a chain of four adds one while its leader is live and nothing once the
        // leader has gone.
        for (qxptr* p = first_qxptr(&bleed_fall_pfx_list); p; p = next_qxptr(p)) {
            const pfx_instance& inst = reinterpret_cast<const pfx*>(p->object)->instance;
            for (s32 i = 0; i < inst.live_count; ++i)
                n += reinterpret_cast<const fall_drop*>(inst.prop_memory + i * inst.prop_stride)->sequence == 0;
        }
        return n;
    }
    static s32 step_of(const bleed_record* b) { return bld_step_index(b->step); }
};

TEST_F(Bleed, ALargeBleedQueuesTenRecordsThatRunFourBatchesTwentyTicksApart) {
    plyr_bleed_large_ext(p2_pdata, 9, p2_pdata);
    std::vector<const bleed_record*> recs = bleed_records();
    ASSERT_EQ(recs.size(), 10u);
    std::reverse(recs.begin(), recs.end()); // newest first on the list
    std::map<const bleed_record*, s32> region;
    // Region r waits 1 + 2r passes: region 0 first runs in pass 1, region 3 in pass 7 and region 9
    // in pass 19. The batches checked further down start from this stagger.
    for (s32 r = 0; r < 10; ++r) {
        EXPECT_EQ(recs[size_t(r)]->countdown, 1 + 2 * r);
        EXPECT_EQ(recs[size_t(r)]->step, bld_script_of(r, true));
        EXPECT_EQ(recs[size_t(r)]->art_id, get_art_id_by_blood_type(p2_pdata, BLOOD_KIND_TRICKLE));
        region[recs[size_t(r)]] = r;
    }
    // The passes in which each record ran a step: its step moved on, or it ended.
    std::map<const bleed_record*, std::vector<s32>> batches;
    std::map<const bleed_record*, s32> step;
    for (const bleed_record* b : recs)
        step[b] = step_of(b);
    run_recorded(90, [&](s32 pass) {
        const std::vector<const bleed_record*> now = bleed_records();
        for (const bleed_record* b : recs) {
            if (!step.count(b)) continue;
            // The list is searched before step_of is called: a record that ended is no longer on
            // the list, and step_of would read through its pointer. Erasing it from the map keeps
            // the pointer from being followed in later passes.
            if (std::find(now.begin(), now.end(), b) == now.end()) {
                batches[b].push_back(pass);
                step.erase(b);
            } else if (step_of(b) != step[b]) {
                batches[b].push_back(pass);
                step[b] = step_of(b);
            }
        }
        return true;
    });
    for (const bleed_record* b : recs) {
        const s32 r = region[b];
        const s32 first = 1 + 2 * r;
        // Region 3 gives 7, 27, 47 and 67. Region 9 ends last, in pass 79, so the 90 passes take
        // in every batch.
        EXPECT_EQ(batches[b], (std::vector<s32>{first, first + 20, first + 40, first + 60})) << "region " << r;
    }
    // The first trickle is made in pass 1 and first drawn in pass 2 (made after the effects ran).
    ASSERT_EQ(ticks_.size(), 90u);
    ASSERT_EQ(ticks_[0].effects.size(), 1u);
    EXPECT_EQ(ticks_[0].effects[0].bone, p2_pdata->blood.blood_surface.polys[p2_pdata->blood.blood_paths[0].targets[0]].bone);
    EXPECT_EQ(ticks_[0].effects[0].live, 1);
    ASSERT_FALSE(bleed_effects().empty());
    for (const pfx* e : bleed_effects()) {
        EXPECT_EQ(e->instance.texture, load_tga(9, get_art_id_by_blood_type(p2_pdata, BLOOD_KIND_TRICKLE)))
            << "the trickle sheet of player 2's shared art";
        EXPECT_NE(e->instance.texture, nullptr);
    }
}

TEST_F(Bleed, MediumBleedsCycleThroughThreeSetsBesideTheSmallCounter) {
    // The counters choose the next set and carry over from call to call, so both are zeroed to
    // make the first medium bleed use m0.
    bleed_medium_counter = bleed_small_counter = 0;
    // Runs one bleed call and returns what it queued, found as the records that were not listed
    // before. Each pair holds the region and whether the record begins at the third step of its
    // region's block (index modulo the steps per region equals 2). The list is newest first, so
    // the result is reversed into queueing order.
    auto queued = [](auto call) {
        const std::vector<const bleed_record*> before = bleed_records();
        call();
        std::vector<std::pair<s32, bool>> out;
        for (const bleed_record* b : bleed_records())
            if (std::find(before.begin(), before.end(), b) == before.end())
                out.push_back({b->step->region, bld_step_index(b->step) % BLD_STEPS_PER_REGION == 2});
        std::reverse(out.begin(), out.end());
        return out;
    };
    using set = std::vector<std::pair<s32, bool>>;
    const set m0 = {{0, false}, {1, true}, {2, false}, {4, false}, {5, false}, {7, false}, {8, false}};
    const set m1 = {{0, false}, {2, false}, {3, false}, {5, false}, {6, true}, {8, false}, {9, false}};
    const set m2 = {{0, true}, {1, false}, {3, false}, {4, false}, {6, false}, {7, false}, {9, false}};
    EXPECT_EQ(queued([] { plyr_bleed_medium_cycle(p2_pdata, 9); }), m0);
    EXPECT_EQ(queued([] { plyr_bleed_small_cycle_ext(p2_pdata, 9, p1_pdata); }),
              (set{{0, false}, {3, false}, {6, false}, {9, false}}));
    EXPECT_EQ(queued([] { plyr_bleed_medium_cycle(p2_pdata, 9); }), m1);
    EXPECT_EQ(queued([] { plyr_bleed_medium_cycle(p2_pdata, 9); }), m2);
    EXPECT_EQ(queued([] { plyr_bleed_medium_cycle(p2_pdata, 9); }), m0);
    EXPECT_EQ(queued([] { plyr_bleed_small_cycle_ext(p2_pdata, 9, p1_pdata); }),
              (set{{1, false}, {6, false}, {4, false}, {7, false}}));
    // The small bleed's texture is the source's; the medium's the bleeder's own.
    EXPECT_EQ(bleed_records().front()->art_id, get_art_id_by_blood_type(p1_pdata, BLOOD_KIND_TRICKLE));
    // Four medium calls leave 1 because the counter wraps after three: 0, 1, 2, 0, 1. The two
    // small calls between them moved their own counter to 2 and left the medium order alone.
    EXPECT_EQ(bleed_medium_counter, 1);
    EXPECT_EQ(bleed_small_counter, 2);
}

TEST_F(Bleed, AHitOnTheHeadStartsTricklesOnlyOnTheChestAndNeck) {
    qxobj* obj = obj_of(p2_pdata);
    plyr_bleed_large_ext(p2_pdata, 16, p2_pdata);
    std::map<const bleed_record*, s32> region;
    for (const bleed_record* b : bleed_records())
        region[b] = b->step->region;
    // Region r's first step runs in pass 2r + 1; its new head (not walked yet) is the one of
    // that region with the lowest path index, heads that crossed bones being further on.
    std::set<s32> started;
    // Passes 1, 3 and so on to 19 run the first steps of regions 0 to 9, so 20 passes are enough
    // and the even ones are skipped. Pass 7, for example, gives r = 3.
    run(20, [&](s32 pass) {
        if (pass % 2 == 0) return true;
        const s32 r = (pass - 1) / 2;
        std::optional<bleed_row> start;
        for (const bleed_row& p : bleed_particles())
            if (bld_step_of(p.particle.step)->region == r && p.particle.sequence == 0 &&
                p.particle.delay == 1.0f && (!start || p.particle.path_index < start->particle.path_index))
                start = p;
        if (!start) return true;
        started.insert(r);
        EXPECT_EQ(start->obj, obj);
        EXPECT_TRUE(start->bone == 16 || start->bone == 9 || start->bone == 13) << "region " << r << ": bone " << start->bone;
        return true;
    });
    // Together with the four regions in ended, these six make up the ten queued: a region either
    // starts a trickle or ends its record within the 20 passes.
    EXPECT_EQ(started, (std::set<s32>{1, 2, 3, 6, 7, 8}));
    std::set<s32> ended;
    const std::vector<const bleed_record*> now = bleed_records();
    for (const auto& [b, r] : region)
        if (std::find(now.begin(), now.end(), b) == now.end()) ended.insert(r);
    EXPECT_EQ(ended, (std::set<s32>{0, 4, 5, 9})) << "the arm paths hold no chest triangle";
}

TEST_F(Bleed, ATrickleOfSixteenUsesTheCellsInOrder) {
    plyr_bleed_large_ext(p2_pdata, 9, p2_pdata);
    run(45);
    std::map<const pfx*, std::set<s32>> seqs;
    for (const bleed_row& p : bleed_particles()) {
        const s32 k = p.particle.sequence;
        ASSERT_TRUE(k >= 0 && k < 16);
        // The sheet is four cells by four, filled row by row: sequence 6 has column 2 and row 1,
        // so u is 0.5 and v is 0.25.
        EXPECT_FLOAT_EQ(p.u, 0.25f * f32(k % 4));
        EXPECT_FLOAT_EQ(p.v, 0.25f * f32(k / 4));
        seqs[p.effect].insert(k);
    }
    // The sequences seen are gathered in a set per effect, and one set holding all of 0 to 15 is
    // enough, because trickles that started late may still be growing after 45 passes.
    bool full = false;
    for (const auto& [e, s] : seqs)
        full = full || s.size() == 16;
    EXPECT_TRUE(full) << "some trickle grew to its sixteen particles";
}

TEST_F(Bleed, TheLastTargetDripsAtOnceAndItsFollowerDies) {
    qxobj* obj = obj_of(p2_pdata);
    bloodpath* path = &p2_pdata->blood.blood_paths[BLD_FRONT_L];
    const s32 last = path->num_targets - 1;
    // An edge of -1 means the triangle has no next one to flow into. Spawning on this target puts
    // the head at the end of its path from the start.
    ASSERT_EQ(path->edges[last], -1);
    const u32 art = get_art_id_by_blood_type(p2_pdata, BLOOD_KIND_TRICKLE);
    ASSERT_EQ(obj_spawn_bld(obj, nullptr, 1, bld_script_of(BLD_FRONT_L, false), path, last, nullptr, art, p2_pdata), 1);
    const bleed_row head = bleed_particles().front();
    EXPECT_EQ(head.particle.travel, 0.0f);
    EXPECT_FLOAT_EQ(head.particle.delay, 1.0f);
    run(1); // its delay
    EXPECT_EQ(falling_leaders(), 0);
    run(1); // it moves: the end of its path
    EXPECT_EQ(falling_leaders(), 1);
    const u32 landed = bleed_fall_landings;
    ASSERT_EQ(bleed_particles().size(), 1u) << "its follower";
    EXPECT_EQ(bleed_particles().front().particle.sequence, 1);
    // Each follower starts the next before it dies there, up to the chain's sixteen.
    s32 most = 0;
    // The greatest number of leaders over the 60 passes shows a second drip that falls beside the
    // first. The landing count below catches one that came after the first had landed.
    run(60, [&](s32) {
        most = std::max(most, falling_leaders());
        return true;
    });
    EXPECT_EQ(most, 1) << "followers die without dripping";
    EXPECT_EQ(bleed_fall_landings - landed, 1u) << "the one drip's leader reached the floor";
    EXPECT_TRUE(bleed_particles().empty());
    EXPECT_TRUE(bleed_effects().empty()) << "an effect with no particle ends";
}

TEST_F(Bleed, UphillFlowIsSlowAndStopsWhenTooSteepOrTooLow) {
    qxobj* obj = obj_of(p2_pdata);
    bloodpath* path = &p2_pdata->blood.blood_paths[BLD_FRONT_L];
    const bld_poly& poly = path->surface->polys[path->targets[0]];
    const s32 e = path->edges[0];
    calc_bone_world_mat(obj, poly.bone);
    const RwMatrix& w = obj->bones[poly.bone].world;
    // The world's up in the bone's frame.
    const RwV3d up = {w.right.y, w.up.y, w.at.y};
    // Puts a particle the given distance straight below its aim point and asks obj_set_bld_vel for
    // its velocity. The result is whether it flows, with the particle as the call left it. The
    // offset follows the world's up, so the way to the aim point is vertical and the slope is 1.
    auto aimed = [&](f32 w0, f32 below) {
        bleed_particle p{};
        p.path = bld_path_code(path);
        p.path_index = 0;
        p.w[0] = w0;
        p.w[1] = 0.0f;
        p.w[2] = 0.0f;
        // Weights (w0, 0): the aim point lies wa / (wa + wb) of the way toward corner e.
        const f32 wa = w0 + 0.7f, wb = 0.7f;
        // With w0 = 0.3, wa is 1.0 and wb is 0.7, so the aim point lies 1.0 / 1.7, about 0.59, of
        // the way from corner e + 1 to corner e. The modulo closes the triangle: edge 2 runs
        // between corners 2 and 0.
        const RwV3d& a = poly.corners[e];
        const RwV3d& b = poly.corners[(e + 1) % 3];
        const RwV3d aim = {(wa * a.x + wb * b.x) / (wa + wb), (wa * a.y + wb * b.y) / (wa + wb),
                           (wa * a.z + wb * b.z) / (wa + wb)};
        const RwV3d at = {aim.x - up.x * below, aim.y - up.y * below, aim.z - up.z * below};
        const s32 flows = obj_set_bld_vel(obj, &at, &p);
        return std::pair<s32, bleed_particle>{flows, p};
    };
    // Straight up: a slope of 1 stops a particle with w0 below 0.5, and slows the others.
    EXPECT_EQ(aimed(0.3f, 0.05f).first, 0);
    const auto [flows, p] = aimed(0.6f, 0.05f);
    EXPECT_EQ(flows, 1);
    EXPECT_NEAR(length_v3(&p.velocity), 0.001f * 0.35f, 1e-5f) << "at least 0.001, then x 0.35";
    // Covering 0.05 at 0.00035 a tick would take about 143 ticks, so the cap of 30 is what this
    // case checks.
    EXPECT_NEAR(p.travel, std::min(0.05f / (0.001f * 0.35f), 30.0f), 1e-3f);
    // Two metres below its aim point a particle is under the floor's 0.2.
    EXPECT_EQ(aimed(0.99f, 2.0f).first, 0);
    // The weights move on, each kept below 1.
    EXPECT_FLOAT_EQ(p.w[0], 0.6f);
    EXPECT_FLOAT_EQ(p.w[2], 0.6f);
}

TEST_F(Bleed, AHeadCrossingIntoAnotherBoneGoesOnWithFreshWeightsAlone) {
    qxobj* obj = obj_of(p2_pdata);
    bloodpath* path = &p2_pdata->blood.blood_paths[BLD_FRONT_L];
    const bld_poly* polys = path->surface->polys;
    s32 cross = -1;
    // Finds the first pair of neighbouring targets on different bones. The bound i + 2 keeps the
    // target after the crossing from being the last of the path, where the head would drip and be
    // gone instead of flowing on.
    for (s32 i = 0; i + 2 < path->num_targets && cross < 0; ++i)
        if (polys[path->targets[i]].bone != polys[path->targets[i + 1]].bone) cross = i;
    ASSERT_GE(cross, 0);
    const s32 from = polys[path->targets[cross]].bone, to = polys[path->targets[cross + 1]].bone;
    const u32 art = get_art_id_by_blood_type(p2_pdata, BLOOD_KIND_TRICKLE);
    ASSERT_EQ(obj_spawn_bld(obj, nullptr, 1, bld_script_of(BLD_FRONT_L, false), path, cross, nullptr, art, p2_pdata), 1);
    bleed_particle last_head{};
    bool crossed = false;
    run(400, [&](s32) {
        for (const bleed_row& p : bleed_particles()) {
            // Kept up to date in each pass, so that it holds the head's weights from its last pass
            // on the old bone, to compare with those it has after crossing.
            if (p.bone == from && p.particle.sequence == 0) last_head = p.particle;
            if (p.bone == to && p.particle.sequence == 0 && !crossed) {
                crossed = true;
                EXPECT_EQ(p.particle.path_index, cross + 1);
                EXPECT_NE(p.particle.w[0], last_head.w[0]) << "fresh weights";
            }
        }
        return !crossed;
    });
    ASSERT_TRUE(crossed) << "the head reached bone " << to;
    // Its followers die where the head left the bone.
    run(80);
    for (const bleed_row& p : bleed_particles())
        EXPECT_NE(p.bone, from);
}

TEST_F(Bleed, TheGoreLevelGatesFootprintsBleedingAndDrops) {
    qxobj* obj = obj_of(p2_pdata);
    const u32 blood_art = plyr_table[p2_pdata->fighter_id].costume[0].blood_artid;
    struct gore_case {
        s32 level;
        bool footprints, bleeding, drops;
    };
    // The levels add one effect at a time: footprints from 1, drops from 2, bleeding from 3. Level
    // 4 changes nothing more here.
    for (const gore_case& c : {gore_case{0, false, false, false}, {1, true, false, false},
                               {2, true, false, true}, {3, true, true, true}, {4, true, true, true}}) {
        SCOPED_TRACE(c.level);
        blood_type_level = c.level;
        plyr_obj_load_bld_data(p2_pdata, obj, blood_art);
        EXPECT_EQ(qxitem_get(&p2_pdata->blood.footprint_proc) != nullptr, c.footprints);
        // Records from an earlier level are still queued: at level 4 the ten of level 3 are there
        // already, so the test counts the increase.
        const size_t before = bleed_records().size();
        plyr_bleed_large_ext(p2_pdata, 9, p2_pdata);
        EXPECT_EQ(bleed_records().size() - before, c.bleeding ? 10u : 0u);
        const RwV3d v = {0, 0, 0};
        EXPECT_EQ(spawn_bld_fall(nullptr, 1, &standard_bld_fall_pfx_parms, &v, nullptr, &v, 0, p2_pdata),
                  c.drops ? 4 : 0);
    }
}

TEST_F(Bleed, AnEffectWhoseObjectHasGoneEndsAloneAndBleedingGoesOn) {
    // A second body, bleeding over player 2's paths, then destroyed.
    const u8 sel = p2_pdata->select_flags;
    // Loaded with player 2's own fighter and variant flags so that its bones suit the blood paths,
    // which belong to player 2's record.
    qxobj* other = load_model_for_plyr(
        get_player_artid(p2_pdata->fighter_id, sel & PLYR_SEL_VARIANT, sel & PLYR_SEL_COSTUME2), 0x6099, 1);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(build_bones_tbl(other, human_bones), 1);
    const u32 art = get_art_id_by_blood_type(p2_pdata, BLOOD_KIND_TRICKLE);
    ASSERT_EQ(obj_spawn_bld(other, nullptr, 1, bld_script_of(BLD_FRONT_L, false),
                            &p2_pdata->blood.blood_paths[BLD_FRONT_L], 0, nullptr, art, p2_pdata), 1);
    plyr_bleed_large_ext(p2_pdata, 9, p2_pdata);
    run(5);
    ASSERT_GE(bleed_effects().size(), 2u);
    destroy_qxobj(other);
    run(1);
    for (const pfx* e : bleed_effects())
        EXPECT_NE(qxitem_get(&e->render_obj), nullptr);
    EXPECT_NE(fxtest::live_proc(bleed_pfx_proc_item), nullptr) << "the effects' process goes on";
    run(30);
    EXPECT_FALSE(bleed_effects().empty());
    for (const bleed_row& p : bleed_particles())
        EXPECT_EQ(p.obj, obj_of(p2_pdata));
}

// Player 2 bleeds large from the head, then from the chest; the frames of two runs.
class BleedScene : public fxtest::EffectsFixture {
  protected:
    // Steps to passes 22, 42, 68 and 88 and grabs a frame at each, named by the text and its
    // index. The head bleeds from the start and the chest joins after the second frame. The pixels
    // are returned so that two runs can be compared.
    std::vector<std::vector<u8>> run_scene(const std::string& name) {
        start_effects_fight({});
        place(p2_pdata, 0.8f, -0.5f); // his chest toward the camera
        // Landings alternate their splat's kind over the whole game: both runs start even.
        bleed_fall_landings = 0;
        last_splat_sound_tick = exec_tick_ctr;
        std::vector<std::vector<u8>> frames;
        auto shoot = [&](s32 after) {
            run(after);
            std::vector<u8> rgb;
            int w = 0, h = 0;
            EXPECT_TRUE(grab_frame(name + std::to_string(frames.size()), &rgb, &w, &h));
            frames.push_back(std::move(rgb));
        };
        plyr_bleed_large_ext(p2_pdata, 16, p2_pdata);
        shoot(22);
        shoot(20);
        plyr_bleed_large_ext(p2_pdata, 9, p2_pdata);
        shoot(26);
        shoot(20);
        return frames;
    }
};

TEST_F(BleedScene, TricklesRunDownTheBodyAndTwoRunsDrawTheSameFrames) {
    const std::vector<std::vector<u8>> a = run_scene("bleed_");
    // Trickles ran across bones, from the chest down the body and out along the arms.
    std::set<s32> bones;
    // Read while the first fight still stands, since TearDown below ends it. The test then drives
    // TearDown and SetUp by hand, and the framework's own TearDown closes the second fight.
    for (const bleed_row& p : bleed_particles())
        bones.insert(p.bone);
    EXPECT_GE(bones.size(), 4u);
    EXPECT_TRUE(bones.count(6) || bones.count(3)) << "below the chest";
    TearDown();
    SetUp();
    const std::vector<std::vector<u8>> b = run_scene("bleed_again_");
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i] == b[i]) << "frame " << i;
}

} // namespace
