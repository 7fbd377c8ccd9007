// The finishing move's frame: the placement and its safe shift, the darkness, the end of the
// sequence and its mends, on a real fight on the built-in disc; and the step vocabulary's
// tables.
#include "assets/section.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/pwrbar.h"
#include "effects/zyp_body.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_steps.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "platform/kit3d/RwCamera.h"
#include "render/display.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "rig/plyr_table.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fighttest::count_of;
using fighttest::sounds;

constexpr f32 kTwoPi = 6.28318548f;

f32 yaw_gap(f32 a, f32 b) {
    f32 d = std::fmod(std::fabs(a - b), kTwoPi);
    return d > kGxPi ? kTwoPi - d : d;
}

// ---- placement

TEST(GaldrethPlacement, FacesThePairAndKeepsThemInsideRadiusTen) {
    struct placement_case {
        const char* name;
        RwV3d attacker, victim;
        f32 distance;
        bool shifted;
    };
    const placement_case cases[] = {
        {"near the origin, along x", {-1.0f, 0.3f, 0.0f}, {1.0f, 0.2f, 0.0f}, 2.6f, false},
        {"near the origin, victim behind on z", {0.5f, 0.0f, 2.0f}, {0.5f, 0.0f, -3.0f}, 1.2f, false},
        {"at the edge, victim beyond", {8.5f, 0.0f, 0.0f}, {11.0f, 0.0f, 0.0f}, 2.25f, true},
        {"at the edge on a diagonal", {-7.0f, 0.0f, -6.5f}, {-9.0f, 0.0f, -8.0f}, 2.0f, true},
        {"attacker outside, victim in", {12.0f, 0.0f, 3.0f}, {9.0f, 0.0f, 3.0f}, 2.5f, true},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.name);
        RwV3d a = c.attacker, v = c.victim, aa = {0.1f, 0.0f, 0.2f}, va = {0.3f, 2.0f, 0.0f};
        final_galdreth_position_and_angle(&a, &aa, &v, &va, c.distance);
        EXPECT_NEAR(std::hypot(v.x - a.x, v.z - a.z), c.distance, 1e-4f);
        EXPECT_EQ(a.y, c.attacker.y) << "heights stay";
        EXPECT_EQ(v.y, c.victim.y);
        EXPECT_EQ(aa.x, 0.1f) << "the other angles stay";
        EXPECT_EQ(va.x, 0.3f);
        // The attacker looks at the victim, the victim back at him.
        EXPECT_NEAR(yaw_gap(aa.y, std::atan2(v.x - a.x, v.z - a.z)), 0.0f, 1e-3f);
        EXPECT_NEAR(yaw_gap(va.y, aa.y), kGxPi, 1e-3f);
        EXPECT_GE(aa.y, 0.0f);
        EXPECT_LT(aa.y, kTwoPi);
        const f32 far = std::max(std::hypot(a.x, a.z), std::hypot(v.x, v.z));
        if (c.shifted) {
            EXPECT_NEAR(far, 10.0f, 2e-3f) << "the farther one ends on the circle";
        } else {
            EXPECT_LE(far, 10.0f);
        }
        if (!c.shifted) {
            EXPECT_EQ(a.x, c.attacker.x) << "a pair inside is not moved";
        }
    }
}

TEST(GaldrethPlacement, SafeOffsetTakesTheSecondPointOnATie) {
    RwV3d s;
    const RwV3d a = {12.0f, 0.0f, 0.0f}, b = {0.0f, 0.0f, -12.0f};
    find_safe_galdreth_offset(&s, &a, &b);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_NEAR(s.z, 2.0f, 1e-3f);
    const RwV3d in = {6.0f, 0.0f, 8.0f}; // exactly radius 10
    find_safe_galdreth_offset(&s, &in, &in);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.z, 0.0f);
}

TEST(GaldrethPlacement, YawFoldsThroughTheStepCircle) {
    EXPECT_EQ(galdreth_norm_yaw(0.0f), 0.0f);
    EXPECT_NEAR(galdreth_norm_yaw(-kGxHalfPi), 3.0f * kGxHalfPi, 1e-4f);
    EXPECT_NEAR(galdreth_norm_yaw(kGxPi + kTwoPi), kGxPi, 1e-4f);
    EXPECT_LT(galdreth_norm_yaw(kTwoPi), 1e-4f) << "a full turn folds back to 0";
}

// ---- the step vocabulary

TEST(GaldrethSteps, ScreamGroupsByFighter) {
    const struct { s32 fighter; scream_group group; } cases[] = {
        {0, scream_group::m},  {13, scream_group::m},  {22, scream_group::m},  {23, scream_group::m},
        {4, scream_group::w},  {9, scream_group::w},   {17, scream_group::w},  {16, scream_group::r},
        {18, scream_group::r}, {6, scream_group::none}, {8, scream_group::none}, {24, scream_group::none},
        {-1, scream_group::none},
    };
    for (const auto& c : cases) EXPECT_EQ(scream_group_of(c.fighter), c.group) << c.fighter;
    EXPECT_EQ(scream_sound(16, 10, 20, 30), 30);
    EXPECT_EQ(scream_sound(6, 10, 20, 30), 0);
}

TEST(GaldrethSteps, CameraShotFunctions) {
    EXPECT_EQ(galdreth_camera_function(21, 0), 0u);
    EXPECT_EQ(galdreth_camera_function(22, 0), 9u);
    EXPECT_EQ(galdreth_camera_function(23, galdreth_camera_entry[23]), 9u);
    EXPECT_EQ(galdreth_camera_function(10, galdreth_camera_entry[10]), 8u);
}

// ---- the sequence on the built-in disc

std::vector<f32> g_far;       // the far plane after each pass
std::vector<s32> g_state;     // the game state after each pass
s32 g_calls = 0;      // ticks of the victim's last reaction
s32 g_went_on = 0;    // the waiting routine went on
u32 g_reacting = 0;

f32 p_victim_last_reaction() {
    for (;;) {
        ++g_calls;
        qxproc_sleep(1.0f);
    }
}
// A routine that ends the sequence itself with the victim in a last reaction.
void routine_ends_inline() {
    position_players_and_run_camera_script(2);
    end_galdreth_with(p_victim_last_reaction);
    qxproc_sleep(10.0f);
}
f32 p_victim_reacts() {
    qxproc_sleep(20.0f);
    g_reacting = 0;
    return player_sleep_forever();
}
// A routine that hands the victim a reaction and waits on its flag.
void routine_waits_on_its_reaction() {
    g_reacting = 1;
    victim_reaction(p_victim_reacts);
    wait_on_victim_flag(&g_reacting);
    ++g_went_on;
}

class Galdreth : public fighttest::FightFixture {
  protected:
    void TearDown() override {
        galdreth_set_test_routine(false, nullptr);
        FightFixture::TearDown();
    }
    // A one-round match won by player 1 with a knock-out.
    void knock_out(s32 p1, s32 p2) {
        fighttest::fight_setup s;
        s.p1_fighter = p1;
        s.p2_fighter = p2;
        s.rounds_to_win = 1;
        s.round_time = 99;
        game_settings.gore_level = 1;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        run(10);
        adjust_p2_life(-1.0f);
        sounds().clear();
    }
    // Passes, recording the far plane and game state, until the sequence is over or max.
    s32 run_sequence(s32 max) {
        g_far.clear();
        g_state.clear();
        return run(max, [](s32) {
            g_far.push_back(Camera ? RwCameraGetFarClipPlane(Camera) : -1.0f);
            g_state.push_back(game_state);
            return !f_galdreth_finished;
        });
    }
    s32 darkening_ticks() const {
        s32 n = 0;
        for (size_t i = 1; i < g_far.size(); ++i) n += g_far[i] < g_far[i - 1];
        return n;
    }
};

// The plain routine: the pair placed with the winner's camera shot and left there; the frame ends
// the sequence.
void place_and_open() {
    position_players_and_run_camera_script(galdreth_camera_entry[plyr_pdata ? plyr_pdata->fighter_id : 0]);
}

TEST_F(Galdreth, AWonMatchReachesTheFinishingMove) {
    knock_out(0, 1);
    // Fighter 0's own move turns, steps and draws the victim: the placement is checked as made.
    galdreth_set_test_routine(true, place_and_open);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Camera);
    RwCameraSetFarClipPlane(Camera, 70.0f);
    ASSERT_TRUE(grab_frame("galdreth_before", &rgb, &w, &h));
    ASSERT_TRUE(enter_finishing_move()) << "the finishing sequence did not start";
    s32 passes = 0;
    bool mid_grabbed = false;
    // The first step falls in the pass that starts the sequence.
    g_far = {70.0f, RwCameraGetFarClipPlane(Camera)};
    passes = run(1500, [&](s32) {
        g_far.push_back(RwCameraGetFarClipPlane(Camera));
        if (!mid_grabbed && g_far.size() > 1 && g_far.back() < 45.0f) {
            mid_grabbed = grab_frame("galdreth_darkening", &rgb, &w, &h);
        }
        return !f_galdreth_finished;
    });
    ASSERT_TRUE(f_galdreth_finished) << "not finished in " << passes << " passes";
    EXPECT_EQ(game_state, GALDRETH_GAME_STATE);
    EXPECT_EQ(darkening_ticks(), 30) << "the dark falls over 30 ticks";
    EXPECT_EQ(RwCameraGetFarClipPlane(Camera), 10.0f) << "exactly 10 at the last step";
    EXPECT_EQ(fog_on, 1);
    EXPECT_EQ(fog_distance, 0.0f);
    EXPECT_EQ(bgnd_sky_obj, nullptr);
    EXPECT_EQ(count_of(GALDRETH_LOOP_SOUND), 1);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1) << "the routine returned: the frame sounded the end once";
    // The pair placed at the attacker's distance, facing each other, mirrored apart.
    EXPECT_NEAR(std::hypot(p1_obj->pos.x - p2_obj->pos.x, p1_obj->pos.z - p2_obj->pos.z),
                plyr_table[0].finishing_distance, 0.05f);
    EXPECT_NE(p1_obj->state_flags & QXOBJ_MIRRORED, p2_obj->state_flags & QXOBJ_MIRRORED);
    EXPECT_NEAR(yaw_gap(p1_obj->ang.y, p2_obj->ang.y), kGxPi, 1e-3f);
    for (qxobj* o : {p1_obj, p2_obj}) EXPECT_EQ(o->placement_flags & (FOBJ_FACE_OPPONENT | FOBJ_REPEL), 0);
    EXPECT_EQ(p1_pdata->block_disabled, 1u);
    // The fighter's own camera shot runs.
    qxproc* shot = find_qxproc_pid(PID_CAMERA_SCRIPT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(reinterpret_cast<qxpdata_camscript*>(pdata_of_proc(shot))->function,
              galdreth_camera_function(0, galdreth_camera_entry[0]));
    // The gore models are loaded and out of sight.
    const s32 chunk_count = [] {
        s32 n = 0;
        for (qxptr* q = first_qxptr(&fgnd_qxobj_list); q; q = next_qxptr(q)) {
            const auto* o = reinterpret_cast<const qxobj*>(q->object);
            n += o->oid >= OID_HEARTCHUNK && o->oid <= OID_BLOODYRIB01 && o->pos.y == GALDRETH_CHUNK_HIDDEN_Y;
        }
        return n;
    }();
    EXPECT_EQ(chunk_count, 4);
    EXPECT_TRUE(grab_frame("galdreth_dark", &rgb, &w, &h));
    // The fight flow goes on from the finished flag.
    ASSERT_TRUE(run_until([] { return game_state != GALDRETH_GAME_STATE; }, 1500));
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1) << "once";
}

// A null routine (the boss's row forced) and a victim without an animation process both end
// cleanly; the far plane already below 10 takes no tick and is not raised.
TEST_F(Galdreth, NullRoutineAndMissingVictimAnimationEndCleanly) {
    knock_out(0, 1);
    galdreth_set_test_routine(true, nullptr);
    RwCameraSetFarClipPlane(Camera, 9.0f);
    ASSERT_TRUE(enter_finishing_move());
    run_sequence(400);
    ASSERT_TRUE(f_galdreth_finished);
    EXPECT_EQ(darkening_ticks(), 0);
    EXPECT_EQ(RwCameraGetFarClipPlane(Camera), 9.0f);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1) << "the frame ends what the routine skipped";
    qxproc* victim = galdreth_proc(&his_proc);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(victim->code, player_sleep_forever);

    // Again with the victim's body animation process gone: no set-up, no sound.
    f_galdreth_finished = 0;
    sounds().clear();
    if (qxhdr* anim = qxitem_get(&p2_pdata->body_anim)) qxhdr_destroy(anim);
    xfer_proc(p1_proc, start_galdreth);
    run_sequence(5);
    EXPECT_TRUE(f_galdreth_finished);
    EXPECT_EQ(count_of(GALDRETH_LOOP_SOUND), 0);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 0);
}

// A routine that ends the sequence inline keeps its victim in his last reaction (the frame does
// not put him to sleep), and 1232 plays once; a routine waiting on its reaction's flag goes on
// only once the reaction clears it.
TEST_F(Galdreth, RoutinesThatEndThemselvesAndWaitOnTheirVictim) {
    knock_out(1, 0);
    galdreth_set_test_routine(true, routine_ends_inline);
    ASSERT_TRUE(enter_finishing_move());
    g_calls = 0;
    run_sequence(200);
    ASSERT_TRUE(f_galdreth_finished);
    run(90);
    qxproc* victim = galdreth_proc(&his_proc);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1);
    EXPECT_GT(g_calls, 80) << "the last reaction ran on past the frame's end";
    EXPECT_NE(victim->code, player_sleep_forever);

    f_galdreth_finished = 0;
    g_went_on = 0;
    galdreth_set_test_routine(true, routine_waits_on_its_reaction);
    xfer_proc(p2_proc, start_galdreth);
    run(15);
    EXPECT_EQ(g_went_on, 0) << "still waiting on the reaction";
    run(20);
    EXPECT_EQ(g_reacting, 0u);
    EXPECT_EQ(g_went_on, 1);
}


// A winner whose chest faces away from the camera turns to the screen (shared animation 150)
// before the dark falls; fighter 18 never turns.
class GaldrethTurn : public Galdreth, public ::testing::WithParamInterface<s32> {};

TEST_P(GaldrethTurn, AWinnerFacingAwayTurnsToTheScreenButFighter18Never) {
    const s32 fighter = GetParam();
    knock_out(fighter, 1);
    ASSERT_TRUE(run_until([] { return p2_pdata->state == ST_DIZZY && f_galdreth_available; }, 1500));
    auto* body = reinterpret_cast<qxpdata_anim*>(
        pdata_of_proc(reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim))));
    ASSERT_NE(body, nullptr);
    // His back to the camera, as the winner's own process sees it.
    qxpdata_plyr* const saved_me = plyr_pdata;
    qxobj* const saved_obj = plyr_obj;
    qxobj* const saved_his = his_obj;
    qxpdata_anim* const saved_anim = plyr_anim_pdata;
    plyr_pdata = p1_pdata;
    plyr_obj = p1_obj;
    his_obj = p2_obj;
    plyr_anim_pdata = body;
    if (is_my_chest_to_screen()) body->cur.flags ^= ANIM_MIRRORED;
    const s32 away = !is_my_chest_to_screen();
    plyr_pdata = saved_me;
    plyr_obj = saved_obj;
    his_obj = saved_his;
    plyr_anim_pdata = saved_anim;
    ASSERT_TRUE(away);
    f_galdreth_was_done = 1;
    xfer_proc(p1_proc, start_galdreth);
    bool turned = false;
    run(40, [&](s32) {
        turned = turned || body->cur.anim == shared_anim(GALDRETH_TURN_ANIM);
        return true;
    });
    EXPECT_EQ(turned, fighter != GALDRETH_NEVER_TURNS);
}
INSTANTIATE_TEST_SUITE_P(Fighters, GaldrethTurn, ::testing::Values(0, 18));

// ---- flesh chunks, carried props and the body effects, on a fight's objects

struct bounce_seen {
    s32 count;
    RwV3d vel;
};
std::vector<bounce_seen> g_bounces;
s32 g_rest_at = 0; // the callback asks to rest at this bounce (0 never)

s32 record_bounce(qz_fleshchunk_pdata* d) {
    qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&d->object));
    g_bounces.push_back({d->bounce_count, o->vel});
    return d->bounce_count == g_rest_at ? 1 : 0;
}

class GaldrethBody : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        fighttest::fight_setup s;
        s.round_time = 99;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        // Both fighters left alone: the top process parked, the fighters idle.
        xfer_proc(find_qxproc_pid(PID_TOP), p_idle);
        xfer_proc(p1_proc, p_idle);
        xfer_proc(p2_proc, p_idle);
        destroy_qxprocs_pid(PID_CONSTRAIN); // nothing pushes the fighters about
    }
    void TearDown() override {
        game_speed = inverse_game_speed = 1.0f;
        FightFixture::TearDown();
    }
    qxobj* chunk() {
        qxobj* o = get_qxobj_frame(OID_FLESHCHUNK01, nullptr);
        if (o) insert_fgnd_qxobj(o);
        return o;
    }
    // Passes while the process of the payload lives, at most max; the passes made.
    s32 while_alive(const qxitem& proc, s32 max) {
        s32 n = 0;
        while (n < max && qxitem_get(&proc)) {
            run(1);
            ++n;
        }
        return n;
    }
};

TEST_F(GaldrethBody, ChunksBounceToRestOnTheFloor) {
    struct chunk_case {
        const char* name;
        f32 start_y;
        s32 flip;
        s32 rest_at;
        std::vector<f32> bounce_y; // the vertical speed after each bounce
    };
    const chunk_case cases[] = {
        {"thrown up, restitution 0.5", 1.0f, 0, 0, {0.05f, 0.025f, 0.0125f, 0.00625f}},
        {"thrown down (flip): bounces up", 1.0f, 1, 0, {0.05f, 0.025f, 0.0125f, 0.00625f}},
        {"starts below the floor: bounces at once", -0.2f, 1, 0, {0.05f, 0.025f, 0.0125f, 0.00625f}},
        {"below the floor, the callback rests it", -0.2f, 1, 1, {0.05f}},
    };
    for (const chunk_case& c : cases) {
        SCOPED_TRACE(c.name);
        g_bounces.clear();
        g_rest_at = c.rest_at;
        qxobj* o = chunk();
        ASSERT_NE(o, nullptr);
        const RwV3d start = {0.5f, c.start_y, 0.5f}, base = {0.02f, 0.1f, -0.04f};
        const f32 spin[2] = {0.03f, 0.01f};
        qz_fleshchunk_pdata* d =
            qz_create_flesh_path(o, &start, c.flip, 0, &base, 0, spin, record_bounce, -0.01f, 0.5f, 0.0f);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(o->vel.y, c.flip ? -0.1f : 0.1f);
        EXPECT_EQ(o->spin.x, 0.03f);
        qxitem proc = {};
        qxitem_set(&proc, &find_qxproc_pid(PID_QZ_FLESHCHUNK)->header);
        EXPECT_LT(while_alive(proc, 400), 400) << "the chunk came to rest";
        ASSERT_EQ(g_bounces.size(), c.bounce_y.size());
        for (size_t i = 0; i < g_bounces.size(); ++i) {
            EXPECT_EQ(g_bounces[i].count, s32(i + 1));
            EXPECT_NEAR(g_bounces[i].vel.y, c.bounce_y[i], 1e-6f) << "bounce " << i + 1;
            EXPECT_NEAR(g_bounces[i].vel.x, base.x * c.bounce_y[i] / 0.1f, 1e-6f);
        }
        EXPECT_EQ(o->pos.y, 0.0f) << "at rest on the floor";
        EXPECT_TRUE(o->placement_flags & QXOBJ_GROUNDING);
        EXPECT_FALSE(o->motion_flags & (QXOBJ_VELOCITY | QXOBJ_SPIN));
        qxhdr_destroy(&o->header);
    }
}

TEST_F(GaldrethBody, APropFollowsItsCarrierAndEndsWithIt) {
    qxobj* prop = chunk();
    ASSERT_NE(prop, nullptr);
    const RwV3d offset = {0.0f, 1.0f, 0.0f};
    qz_fleshchunk_pdata* d = qz_start_plyr_attach(prop, p2_obj, -1, &offset);
    ASSERT_NE(d, nullptr);
    qxitem proc = {};
    qxitem_set(&proc, &find_qxproc_pid(PID_QZ_FLESHCHUNK)->header);
    p2_obj->pos.x += 0.7f;
    p2_obj->motion_flags |= QXOBJ_POS_DIRTY;
    run(3);
    const RwMatrix* m = RwFrameGetMatrix(p2_obj->frame);
    EXPECT_NEAR(prop->pos.x, m->pos.x + m->up.x, 1e-4f) << "the offset in the carrier's own frame";
    EXPECT_NEAR(prop->pos.y, m->pos.y + m->up.y, 1e-4f);
    EXPECT_NEAR(prop->pos.z, m->pos.z + m->up.z, 1e-4f);
    EXPECT_EQ(RwFrameGetMatrix(prop->frame)->flags, 3u);
    // The prop gone: the carry ends at its next tick and the prop is never touched again.
    qxhdr_destroy(&prop->header);
    run(2);
    EXPECT_EQ(qxitem_get(&proc), nullptr);
}

TEST_F(GaldrethBody, StretchedBonesStopAtTheFloorAndAnEmptyListRunsItsTime) {
    ASSERT_GT(p1_obj->num_bones, 4);
    const RwV3d before = p1_obj->bones[3].scale;
    static const bone_stretch shrink[] = {{3, {-0.3f, 0.02f, 0.0f}}, {-1, {}}};
    qxitem proc = {};
    qxitem_set(&proc, &start_bone_stretcher(p1_obj, shrink, 10)->header);
    const s32 ticks = while_alive(proc, 60);
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 12);
    const qxbone& b = p1_obj->bones[3];
    EXPECT_EQ(b.scale.x, BONE_STRETCH_FLOOR) << "never zero or below";
    EXPECT_NEAR(b.scale.y, before.y + 11 * 0.02f, 1e-4f) << "eleven steps of the growth";
    EXPECT_TRUE(b.vis_flags & BONE_SCALED) << "the bone keeps its scale";

    static const bone_stretch empty[] = {{-1, {}}};
    qxitem_set(&proc, &start_bone_stretcher(p1_obj, empty, 8)->header);
    const s32 empty_ticks = while_alive(proc, 60);
    EXPECT_GE(empty_ticks, 8);
    EXPECT_LE(empty_ticks, 10);
}

TEST_F(GaldrethBody, TheJumpArcEndsATenthBeyondTheOpponentAtAnySpeed) {
    for (const f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        p1_obj->pos = {-1.0f, 1.0f, 0.5f};
        p2_obj->pos = {1.5f, 1.0f, -0.5f};
        qxobj* const saved_me = plyr_obj;
        qxobj* const saved_him = his_obj;
        plyr_obj = p1_obj;
        his_obj = p2_obj;
        drunken_jump_arc_pdata* d = start_drunken_jump_arc(57, 12);
        plyr_obj = saved_me;
        his_obj = saved_him;
        ASSERT_NE(d, nullptr);
        const RwV3d s = d->start;
        qxitem proc = {};
        qxitem_set(&proc, &find_qxproc_pid(PID_DRUNKEN_JUMP_ARC)->header);
        game_speed = speed;
        inverse_game_speed = 1.0f / speed;
        p1_obj->motion_flags &= u8(~QXOBJ_VELOCITY);
        s32 arc = 0;
        while (qxitem_get(&proc) && !(p1_obj->motion_flags & QXOBJ_VELOCITY) && arc < 100) {
            run(1);
            ++arc;
        }
        EXPECT_NEAR(p1_obj->pos.x, s.x + 1.1f * (1.5f - s.x), 1e-4f);
        EXPECT_NEAR(p1_obj->pos.z, s.z + 1.1f * (-0.5f - s.z), 1e-4f);
        // Steps of the game speed to t = 57 (the last one clamped), then the pass that starts the hop.
        EXPECT_EQ(arc, speed == 1.0f ? 58 : 49) << "fewer ticks when faster";
        EXPECT_LT(while_alive(proc, 40), 40) << "the hop ends";
        EXPECT_EQ(p1_obj->vel.y, 0.0f);
        game_speed = inverse_game_speed = 1.0f;
    }
}

TEST(GaldrethCharring, TheTenColoursDarkenToBlack) {
    fill_charred_color_array();
    const struct { u32 step; RwRGBAReal c; } cases[] = {
        {0, {0.5f, 0.5f, 0.8f, 0.01f}},
        {3, {0.5f * 2 / 3, 0.5f * 2 / 3, 0.8f * 2 / 3, 0.01f + 1.0f / 3}},
        {8, {0.5f / 9, 0.5f / 9, 0.8f / 9, 0.01f + 8.0f / 9}},
        {9, {0.02f, 0.02f, 0.02f, 1.0f}},
    };
    for (const auto& c : cases) {
        const RwRGBAReal& got = charred_color_array[c.step];
        EXPECT_NEAR(got.red, c.c.red, 1e-6f) << c.step;
        EXPECT_NEAR(got.green, c.c.green, 1e-6f) << c.step;
        EXPECT_NEAR(got.blue, c.c.blue, 1e-6f) << c.step;
        EXPECT_NEAR(got.alpha, c.c.alpha, 1e-6f) << c.step;
    }
}

TEST_F(GaldrethBody, CharringStepsTheLightToItsLastColourAndEndsWithTheBit) {
    qxpdata_plyr* const saved_me = plyr_pdata;
    qxpdata_plyr* const saved_him = his_pdata;
    plyr_pdata = p2_pdata;
    his_pdata = p1_pdata;
    reset_charred_light_timer();
    char_player(20.0f);
    plyr_pdata = saved_me;
    his_pdata = saved_him;
    EXPECT_TRUE(p2_pdata->plyr_flags & PLYR_FLAG_FROZEN);
    EXPECT_EQ(p2_obj->light_mask, 0x20u);
    ASSERT_NE(qxitem_get(&p2_freeze_light_item), nullptr);
    ASSERT_NE(qxitem_get(&p2_freeze_proc_item), nullptr);
    run(60);
    ASSERT_NE(charred_light_ptr, nullptr);
    const RwRGBAReal* c = RpLightGetColor(charred_light_ptr);
    EXPECT_EQ(c->red, charred_color_array[9].red);
    EXPECT_EQ(c->alpha, 1.0f) << "the last colour, and it stays";
    const auto* d = reinterpret_cast<const charred_light_pdata*>(
        pdata_of_proc(reinterpret_cast<qxproc*>(qxitem_get(&p2_freeze_proc_item))));
    EXPECT_EQ(d->step, 10);
    p2_pdata->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
    run(2);
    EXPECT_EQ(qxitem_get(&p2_freeze_light_item), nullptr) << "the light goes with the bit";
    EXPECT_EQ(qxitem_get(&p2_freeze_proc_item), nullptr);
}

TEST_F(GaldrethBody, AMatcherThatDiedFirstIsNotEndedTwice) {
    qxitem m = {};
    qxitem_set(&m, &start_bone_matcher(p1_obj, 0, p2_obj, 0, 5.0f)->header);
    ASSERT_NE(qxitem_get(&m), nullptr);
    qxhdr_destroy(qxitem_get(&m));
    end_side_process(&m); // gone already: nothing to destroy
    EXPECT_EQ(qxitem_get(&m), nullptr);
    qxitem_set(&m, &start_bone_matcher(p1_obj, 0, p2_obj, 0, 5.0f)->header);
    end_side_process(&m);
    EXPECT_EQ(qxitem_get(&m), nullptr);
    end_side_process(&m);
}

} // namespace
