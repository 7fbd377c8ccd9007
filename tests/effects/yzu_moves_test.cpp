// The fighters' own yzu effects in fights on the built-in disc: the eye laser's row of points,
// fighter 1's gun and ground-punch ring, the script effects by number, and the fighters'
// per-game tables refused one by one; and the projectile special moves by their inputs.
#include "effects/yzu_moves.h"
#include "effects/yzu_ice.h"
#include "effects/zol_bomb.h"
#include "fight/forces.h"
#include "fight/move_primitives.h"
#include "fight/moves_native.h"
#include "finishing/projectile3d.h"
#include "finishing/weapon.h"
#include "kernel/qx_math.h"
#include "kernel/qx_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr_hooks.h"
#include "rig/weapon.h"
#include "stage/bgnd.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fxtest::age_of;
using fxtest::effects_of;
using fxtest::pos_of;

// Runs f as the fighter's own code would: his record and object current, the other his opponent.
template <class F> void as_fighter(qxpdata_plyr* r, F f) {
    // The four current-fighter globals are saved in locals and put back after f, so nested calls
    // work and the engine finds its own context again. A fatal assertion inside f leaves just the
    // lambda, and the restore still runs.
    qxpdata_plyr* const me = plyr_pdata;
    qxobj* const obj = plyr_obj;
    qxpdata_plyr* const him = his_pdata;
    qxobj* const his = his_obj;
    // A record that is not p1_pdata is taken as fighter 2's, so r has to be one of the two live
    // records of the fight.
    qxpdata_plyr* const other = r == p1_pdata ? p2_pdata : p1_pdata;
    plyr_pdata = r;
    plyr_obj = reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
    his_pdata = other;
    his_obj = reinterpret_cast<qxobj*>(qxitem_get(&other->obj));
    f();
    plyr_pdata = me;
    plyr_obj = obj;
    his_pdata = him;
    his_obj = his;
}

// One tick of an effect's routine, as its process would run it.
f32 step(pfx* e, f32 (*routine)()) {
    // The routines find their effect through apfx, so it is swapped in for one call and then
    // restored. The result is only handed back: a negative value ends nothing here, and time_lived
    // does not advance, so a test sets the age itself and may step the same effect again after it
    // has reported its end.
    pfx* const saved = apfx;
    apfx = e;
    const f32 r = routine();
    apfx = saved;
    return r;
}

// Base of the tests below. It adds a way to run the game heap dry and give it back, stick input
// expressed by facing, and named pictures. Blocks taken by exhaust_heap belong to filler_ until
// release_heap frees them.
class YzuMoves : public fxtest::EffectsFixture {
  protected:
    qxobj* p1o() { return obj_of(p1_pdata); }
    // The heap is given back before the base class tears the fight down, so a test that stopped on
    // a fatal assertion with the heap exhausted does not leave the teardown without memory.
    void TearDown() override {
        release_heap();
        EffectsFixture::TearDown();
    }
    // Takes every block of the heap but room for one of `keep` bytes (0: none at all).
    void exhaust_heap(u32 keep) {
        // sizes runs parallel to filler_ by index, so filler_ has to be empty on entry. Call
        // release_heap before exhausting the heap a second time.
        std::vector<u32> sizes;
        // Each sweep asks for blocks from 16 MiB down to 1 byte, halving the size whenever a
        // request is refused, so the large gaps go first and the small ones after them.
        for (s32 sweep = 0; sweep < 2; ++sweep)
            for (u32 size = 1u << 24; size >= 1; size /= 2)
                while (void* b = get_mem(size)) {
                    filler_.push_back(b);
                    sizes.push_back(size);
                }
        if (!keep) return;
        // The hole is the smallest taken block that still holds keep bytes; best equal to
        // filler_.size() means none found yet. For keep = 180 a 256-byte block is chosen if one
        // was taken, which leaves too little for a second block of 180.
        size_t best = filler_.size();
        for (size_t i = 0; i < filler_.size(); ++i)
            if (sizes[i] >= keep && (best == filler_.size() || sizes[i] < sizes[best])) best = i;
        // A fatal assertion returns from this helper alone, not from the test that called it.
        ASSERT_LT(best, filler_.size());
        free_mem(filler_[best]);
        // The freed block must leave the list, or release_heap would free it a second time.
        filler_.erase(filler_.begin() + std::ptrdiff_t(best));
    }
    // The list is cleared after the blocks are freed, so the call from TearDown does nothing when
    // the test has already released them.
    void release_heap() {
        for (void* b : filler_) free_mem(b);
        filler_.clear();
    }
    // Fighter 1's two stick directions ("toward" and "away" by his facing, else a pad key) and
    // then the button, as a player presses them.
    static bool press(const std::string& first, const std::string& second, const std::string& button) {
        // The facing is read once, when the script is built. Place both fighters before calling
        // this, or toward and away may name the wrong keys.
        bool right_is_toward = false;
        as_fighter(p1_pdata, [&] { right_is_toward = which_way_is_towards() < 0.0f; });
        const auto key = [&](const std::string& d) -> std::string {
            if (d == "toward") return right_is_toward ? "RIGHT" : "LEFT";
            if (d == "away") return right_is_toward ? "LEFT" : "RIGHT";
            return d;
        };
        // The two directions and the button are separate entries with an empty one after each, so
        // no two of them are held together.
        return pad_test_set_script("0 1 -\n0 0 " + key(first) + "\n1 0 -\n3 0 " + key(second) +
                                   "\n4 0 -\n6 0 " + button + "\n8 0 -\n");
    }
    // The picture is checked for having been taken, not for what it shows.
    void shoot(const std::string& scene) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame("yzu_moves_" + scene, &rgb, &w, &h));
    }
    std::vector<void*> filler_;
};

// The first data record of every live process of the pid.
template <class T> std::vector<T*> records_of(u32 pid) {
    // The record is cast to T unchecked, so the caller must pair the pid with the right type.
    // Processes without a data record are left out. The pointers are good only while their
    // processes live, which is why callers fetch the list again after running ticks.
    std::vector<T*> out;
    for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q)) {
        qxproc* p = reinterpret_cast<qxproc*>(q->object);
        if (p->pid != pid) continue;
        if (qxptr* d = first_qxptr(&p->data_list)) out.push_back(reinterpret_cast<T*>(d->object));
    }
    return out;
}

// The ground punch's live blasts.
std::vector<hexmorblast_data*> blasts() {
    return records_of<hexmorblast_data>(PID_HEXMORBLAST);
}

// ---- the laser ----

TEST_F(YzuMoves, TheLaserHoldsOnePointPerTimeUpToTheTargetAndItsCapacity) {
    // The counts agree with points 0.05 apart, the first at 0.05. At time 4.875 the rate gives 8 *
    // 4.875 + 1 = 40 points, and 40 * 0.05 is just the target's 2.0. At time 30 and distance 9
    // time would allow 241 points and distance 180, so the capacity of 120 decides.
    start_effects_fight({});
    struct c {
        f32 time, distance;
        s32 points;
    } cases[] = {
        {0.0f, 2.0f, 1},    // one point at time 0, 0.05 out
        {2.0f, 2.0f, 17},   // 8 a unit, plus the first
        {4.875f, 2.0f, 40}, // grown to the target
        {30.0f, 2.0f, 40},  // and no further
        {5.0f, 0.04f, 0},   // a target under 0.05: empty
        {30.0f, 9.0f, 120}, // cut by the row's capacity
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.time);
        SCOPED_TRACE(k.distance);
        qxobj* from = lone_object({0.0f, 1.0f, 0.0f});
        qxobj* to = lone_object({k.distance, 1.0f, 0.0f});
        pfx* e = nullptr;
        as_fighter(p1_pdata, [&] { e = start_qxpfx_laser_beam(32, from, to, 0, 8, 0.0f); });
        ASSERT_NE(e, nullptr);
        // The count follows from the age alone, so setting time_lived and taking one step stands
        // in for all the ticks before it.
        e->time_lived = k.time;
        EXPECT_EQ(step(e, p_qxpfx_attack_laser_beam), 1.0f);
        ASSERT_EQ(e->instance.live_count, k.points);
        // An empty beam has no last point, and the index k.points - 1 would be -1.
        if (k.points) {
            EXPECT_NEAR(pos_of(e, 0).x, 0.05f, 1e-5f);
            EXPECT_LE(pos_of(e, k.points - 1).x, k.distance + 1e-4f);
            EXPECT_EQ(pos_of(e, k.points - 1).y, 1.0f) << "every point at the emitter's height";
        }
        // Both ends are destroyed and a tick is run, so the engine can deal with the loss before
        // the next case starts a beam of its own.
        qxhdr_destroy(&from->header);
        qxhdr_destroy(&to->header);
        run(1);
    }
}

// Covers the ways a beam ends and the difference a fixed end makes. The same effect is stepped by
// hand throughout, with its age, its life and its target changed between steps.
TEST_F(YzuMoves, TheLaserEndsOnALostObjectOrPastItsLifeAndAFixedEndStaysPut) {
    start_effects_fight({});
    qxobj* to = lone_object({3.0f, 1.0f, 0.0f});
    pfx* e = nullptr;
    // Fixed: 5 units ahead of fighter 1, whatever the opponent does.
    as_fighter(p1_pdata, [&] { e = start_qxpfx_laser_beam(32, p1o(), to, 1, 8, 0.05f); });
    ASSERT_NE(e, nullptr);
    // Forward is (sin yaw, cos yaw) on the floor plane: yaw 0 gives 5 units along z, a quarter
    // turn gives 5 along x. The height is left at 0 here because it is not compared.
    const RwV3d ahead = {p1o()->pos.x + 5.0f * std::sin(p1o()->ang.y), 0.0f,
                         p1o()->pos.z + 5.0f * std::cos(p1o()->ang.y)};
    EXPECT_NEAR(e->user[YZU_POINT].f, ahead.x, 1e-4f);
    EXPECT_NEAR(e->user[YZU_POINT + 2].f, ahead.z, 1e-4f);
    e->time_lived = 20.0f;
    step(e, p_qxpfx_attack_laser_beam);
    // The age stays at 20 for both steps, so the beam has the same number of points each time and
    // its last point could move only by following the target.
    const RwV3d end = pos_of(e, e->instance.live_count - 1);
    to->pos = {-4.0f, 1.0f, 2.0f};
    step(e, p_qxpfx_attack_laser_beam);
    EXPECT_EQ(pos_of(e, e->instance.live_count - 1).x, end.x);
    EXPECT_EQ(pos_of(e, e->instance.live_count - 1).z, end.z);
    // Life 120: still on at 120, over past it; a life of 0 never ends by time.
    e->time_lived = 120.0f;
    EXPECT_EQ(step(e, p_qxpfx_attack_laser_beam), 1.0f);
    e->time_lived = 120.5f;
    EXPECT_EQ(step(e, p_qxpfx_attack_laser_beam), -1.0f);
    // The step before reported the end but destroyed nothing, so the effect can be given a new
    // life and tried again.
    e->user[YZU_LASER_LIFE].i = 0;
    e->time_lived = 5000.0f;
    EXPECT_EQ(step(e, p_qxpfx_attack_laser_beam), 1.0f);
    // With a life of 0 the age of 5000 still gave 1, so the -1 that follows can come only from the
    // lost target.
    qxhdr_destroy(&to->header);
    EXPECT_EQ(step(e, p_qxpfx_attack_laser_beam), -1.0f) << "its target is gone";
    // A handle names the laser until it is destroyed.
    qxitem h;
    // The handle is taken while the effect still exists, although its routine has just reported
    // the end. After destroy_laser_beam and one tick it must resolve to null and not to a stale
    // pointer.
    qxitem_set(&h, &e->header);
    EXPECT_EQ(laser_beam_of(&h), e);
    destroy_laser_beam(&h);
    run(1);
    EXPECT_EQ(laser_beam_of(&h), nullptr);
    EXPECT_TRUE(effects_of(PID_YZU_LASER).empty());
}

// First the beam with its eye present, then the same call after the eye is destroyed, then the
// burning object, which must copy the loser's place and turn. The starting functions get no
// fighter passed in, so they run inside as_fighter.
TEST_F(YzuMoves, FighterSevensLaserNeedsHisEyeAndTheBurningStandsOnTheLoser) {
    start_effects_fight({.p1_fighter = 7});
    pfx* e = nullptr;
    as_fighter(p1_pdata, [&] { e = start_vostik_galdreth_laser_beam(); });
    ASSERT_NE(e, nullptr) << "from his attached object 0x5007";
    qxobj* eye = reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj));
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->oid, OID_VOSTIK_EYE);
    EXPECT_EQ(pfx_user_item_get(e, YZU_OBJ), &obj_of(p2_pdata)->header);
    EXPECT_EQ(e->user[YZU_LASER_RATE].i, 3);
    EXPECT_EQ(e->user[YZU_LASER_HEIGHT].f, -0.08f);
    EXPECT_LE(e->user[YZU_LASER_LIFE].i, 0) << "no end by time";
    qxhdr_destroy(qxitem_get(&e->proc));
    // Without it, nothing: the walk drops the dead entry it meets.
    qxhdr_destroy(&eye->header);
    // A non-null dummy value goes in first, so the null checked below must have come from the call
    // and not from the variable's earlier content.
    e = reinterpret_cast<pfx*>(1);
    as_fighter(p1_pdata, [&] { e = start_vostik_galdreth_laser_beam(); });
    EXPECT_EQ(e, nullptr);
    qxobj* loser = obj_of(p2_pdata);
    qxobj* burning = nullptr;
    as_fighter(p1_pdata, [&] { burning = start_galdreth_vostik_burn_looser(); });
    ASSERT_NE(burning, nullptr);
    // Both trails start spread over the body and moving: their vectors are filled.
    s32 trails = 0;
    for (pfx* e : effects_of(PID_YZU_3DP)) {
        // Effects of this pid can belong to other objects. Only those tied to the burning object
        // are counted, which makes the total of 2 meaningful.
        if (pfx_user_item_get(e, YZU_OBJ) != &burning->header) continue;
        ++trails;
        // prop_ptr is indexed from PFXPP_VELOCITY, and an entry is null when the row lacks that
        // property, hence the checks before the arrays are read.
        const u8* off = e->instance.prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY];
        const u8* vel = e->instance.prop_ptr[PFXPP_VEC4 - PFXPP_VELOCITY];
        ASSERT_NE(off, nullptr);
        ASSERT_NE(vel, nullptr);
        f32 spread = 0.0f, speed = 0.0f;
        for (s32 k = 0; k < e->instance.capacity; ++k) {
            const f32* o = reinterpret_cast<const f32*>(off + std::ptrdiff_t(k) * e->instance.prop_stride);
            const f32* v = reinterpret_cast<const f32*>(vel + std::ptrdiff_t(k) * e->instance.prop_stride);
            // The largest sum of absolute components over all particles is zero only if every
            // vector is zero, so one filled vector is enough to pass and an untouched array fails.
            spread = std::max(spread, std::fabs(o[0]) + std::fabs(o[1]) + std::fabs(o[2]));
            speed = std::max(speed, std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]));
        }
        EXPECT_GT(spread, 0.0f) << e->instance.name;
        EXPECT_GT(speed, 0.0f) << e->instance.name;
    }
    EXPECT_EQ(trails, 2);
    // The loser is moved and turned after the burning object was made, so matching values two
    // ticks later show that it follows him and did not merely start at his place.
    loser->pos = {1.5f, 0.0f, -0.5f};
    loser->ang.y = 0.7f;
    run(2);
    EXPECT_EQ(burning->pos.x, loser->pos.x);
    EXPECT_EQ(burning->pos.z, loser->pos.z);
    EXPECT_NEAR(burning->ang.y, 0.7f, 1e-5f);
    qxhdr_destroy(&burning->header);
    run(2);
}

// ---- the gun ----

class YzuGun : public YzuMoves {
  protected:
    // Fighter 1 fires his gun as his move does; every tick's tracers, shells and the gun's id.
    struct tick {
        s32 tracers = 0, shells = 0, tracer_born = 0, shell_born = 0;
        // Stays 0 on a tick when the fighter's aux_weapon handle names no object.
        u32 gun_oid = 0;
    };
    std::vector<tick> fire(f32 speed) {
        start_effects_fight({.game_speed = speed, .p1_fighter = 1});
        std::vector<tick> out;
        // Away, toward, button 4, as a player presses them.
        bool right_is_toward = false;
        // The keys are worked out from the fight just started, since the facing that decides them
        // exists only after start_effects_fight.
        as_fighter(p1_pdata, [&] { right_is_toward = which_way_is_towards() < 0.0f; });
        const std::string away = right_is_toward ? "LEFT" : "RIGHT", toward = right_is_toward ? "RIGHT" : "LEFT";
        EXPECT_TRUE(pad_test_set_script("0 1 -\n0 0 " + away + "\n1 0 -\n3 0 " + toward + "\n4 0 -\n6 0 X\n8 0 -\n"));
        EXPECT_TRUE(run_until([] { return p1_proc->code == hexmor_fire_gun; }, 40)) << "the move by its input";
        std::vector<f32> last_t, last_s;
        for (s32 i = 0; i < 300; ++i) {
            run(1);
            tick t;
            if (qxobj* gun = reinterpret_cast<qxobj*>(qxitem_get(&p1_pdata->aux_weapon))) t.gun_oid = gun->oid;
            auto count = [](pfx* e, s32* live, s32* born, std::vector<f32>* last, f32 fresh) {
                // Ages seen on the previous tick are kept per particle slot, starting at -1 for a
                // slot not yet used. A negative age is not counted as live.
                last->resize(e->instance.capacity, -1.0f);
                for (s32 k = 0; k < e->instance.capacity; ++k) {
                    const f32 a = age_of(e, k);
                    if (a >= 0.0f) ++*live;
                    // A birth is a slot arriving at the fresh age from some other age. A slot that
                    // shows the fresh age on two ticks running counts once, and a reused slot
                    // counts again.
                    if (a == fresh && (*last)[k] != fresh) ++*born;
                    (*last)[k] = a;
                }
            };
            // The two kinds differ in the age that marks a new particle: 15 for a tracer, 1 for a
            // shell. If the starting ages change in the effects, these values must change with
            // them.
            for (pfx* e : effects_of(PID_YZU_TRACERS))
                count(e, &t.tracers, &t.tracer_born, &last_t, 15.0f);
            for (pfx* e : effects_of(PID_YZU_SHELLS)) count(e, &t.shells, &t.shell_born, &last_s, 1.0f);
            // At most two pictures are taken per test, since frames_ is a member and carries over
            // from one call of fire to the next.
            if (t.tracers >= 2 && frames_ < 2 && i % 3 == 0) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame("yzu_moves_gun_" + std::to_string(frames_++), &rgb, &w, &h));
            }
            out.push_back(t);
            // Empty lists count as the end only after tick 60. Without that floor, a moment with
            // no effects before the first shot could stop the recording early.
            if (i > 60 && effects_of(PID_YZU_TRACERS).empty() && effects_of(PID_YZU_SHELLS).empty()) break;
        }
        return out;
    }
    s32 frames_ = 0;
    // The shell marks on the floor (the shot opponent's blood splats too).
    static s32 shell_splats() {
        // The marks are found by the art of the shells' own table row, 29, and a missing list
        // entry counts as no marks.
        pfx* e = fxtest::listed_art(&bleed_splat_pfx_list, pfx_yzu_table[29].texture_art);
        return e ? e->instance.live_count : 0;
    }
};

TEST_F(YzuGun, FifteenSilentTicksThenOneTracerAndShellATickAndTheGunIsHolstered) {
    // The whole fight is played at two game speeds, and the limit of one birth a tick must hold at
    // both.
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        const std::vector<tick> ticks = fire(speed);
        ASSERT_GT(ticks.size(), 30u);
        // The size of the list stands for not found. The first tick with a live tracer or shell
        // replaces it, and the assertion after the loop fails if none did.
        size_t first = ticks.size();
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_LE(ticks[i].tracer_born, 1) << i;
            EXPECT_LE(ticks[i].shell_born, 1) << i;
            if (first == ticks.size() && (ticks[i].tracers || ticks[i].shells)) first = i;
        }
        // Indexes start at 0, so a first value of 14 means fourteen recorded ticks with neither
        // tracer nor shell after the move was recognised.
        EXPECT_GE(first, 14u) << "nothing in the delay";
        ASSERT_LT(first, ticks.size()) << "the gun fired";
        EXPECT_EQ(ticks.back().gun_oid, OID_GUN_HOLSTERED);
        s32 shells = 0;
        for (const tick& t : ticks) shells += t.shell_born;
        EXPECT_GT(shells, 0);
        // Births were summed tick by tick while the marks are read once at the end, so a shell
        // that vanished without leaving a mark, or left two, would make the numbers differ.
        EXPECT_EQ(shell_splats(), shells) << "every shell lies as a splat";
        EXPECT_TRUE(effects_of(PID_YZU_FLASH).empty()) << "the flash ends with the move";
        // The speed is reset and the fight rebuilt by hand so that the next speed starts with no
        // old splats. The last pass also sets up again, so the fixture's own TearDown has
        // something to take down.
        reset_game_speed();
        FightFixture::TearDown();
        FightFixture::SetUp();
    }
}

TEST_F(YzuGun, TheMuzzleTakesTheReverseOffsetWhenMirroredAndTheSizeSign) {
    start_effects_fight({.p1_fighter = 1});
    qxobj* gun = lone_object({0.5f, 1.0f, 0.0f});
    gun->oid = 0x1F11;
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        // The flag is set before the effect starts, because YZU_GUN_MIRROR must already hold it
        // before the first step.
        if (mirror)
            p1o()->state_flags |= QXOBJ_MIRRORED;
        else
            p1o()->state_flags &= u8(~QXOBJ_MIRRORED);
        as_fighter(p1_pdata, [&] { start_qxpfx_attack_tracers_n_flash(27, gun, 0); });
        // The newest effect is the last of the list. It is destroyed at the end of the pass, so
        // its values cannot be mistaken for those of the other mirror state.
        pfx* e = effects_of(PID_YZU_TRACERS).back();
        EXPECT_EQ(e->user[YZU_GUN_MIRROR].f, mirror ? 1.0f : 0.0f);
        step(e, p_qxpfx_attack_tracers);
        const RwV3d& off = mirror ? hx_gun_offset_rev : hx_gun_offset_fwd;
        RwV3d m;
        get_bone_offset_world_pos(gun, 0, &off, &m);
        // The expected muzzle is the offset point on the gun, moved by 0.1 against the sign of the
        // size: a point at height 1.05 becomes 0.95 for a positive size and 1.15 for a negative
        // one.
        m.y += e->instance.global_size < 0.0f ? 0.1f : -0.1f;
        EXPECT_NEAR(e->user[YZU_POINT].f, m.x, 1e-5f);
        EXPECT_NEAR(e->user[YZU_POINT + 1].f, m.y, 1e-5f);
        EXPECT_NEAR(e->user[YZU_POINT + 2].f, m.z, 1e-5f);
        qxhdr_destroy(qxitem_get(&e->proc));
    }
    // The inverted mask is an int after promotion, so it is cast back to the width of the flags.
    p1o()->state_flags &= u8(~QXOBJ_MIRRORED);
}

TEST_F(YzuGun, AShellBouncesLessEachTimeAndLiesAsOneSplat) {
    start_effects_fight({.p1_fighter = 1});
    qxobj* gun = lone_object({0.0f, 0.3f, 0.0f});
    gun->oid = 0x1F11;
    as_fighter(p1_pdata, [&] { start_qxpfx_attack_gun_shells(29, gun, 0); });
    pfx* e = effects_of(PID_YZU_SHELLS).back();
    // Fire just one: the gun leaves the hand after the first tick; the move goes on meanwhile.
    const qxproc_code code = p1_proc->code;
    // Only the code field is overwritten. The loop below steps the effect by hand and runs no
    // engine ticks, so the move itself is not executed, and the real value goes back before the
    // test ends.
    p1_proc->code = hexmor_fire_gun;
    s32 bounces = 0;
    bool rising = false;
    s32 before = fxtest::live(&bleed_splat_pfx_list);
    for (s32 t = 0; t < 400; ++t) {
        const f32 r = step(e, p_qxpfx_attack_gun_shell);
        // The three frames form a ring with the previous one a step behind: from 0 the current
        // frame becomes 1 and the previous (1 + 2) % 3 = 0. Ages and velocities would otherwise be
        // read from the same frame all along.
        e->instance.cur_frame = (e->instance.cur_frame + 1) % 3; // the frames turn as the engine turns them
        e->instance.prev_frame = (e->instance.cur_frame + 2) % 3;
        e->time_lived += 1.0f;
        gun->oid = OID_GUN_HOLSTERED; // no second shell
        const f32 vy = reinterpret_cast<RwV3d*>(pfx_f32_at(pfx_get_field(&e->instance, -2, PFXPP_VELOCITY),
                                                           e->instance.prop_stride, 0))
                           ->y;
        // A bounce is the tick on which the vertical speed turns positive. A shell that already
        // rises on its first tick adds one as well, which the range below has to allow for.
        if (vy > 0.0f && !rising) ++bounces;
        rising = vy > 0.0f;
        if (r < 0.0f) break;
    }
    p1_proc->code = code;
    EXPECT_GE(bounces, 2);
    EXPECT_LE(bounces, 6);
    // The slot must be dead as well as the splat laid, so the shell is not shown twice.
    EXPECT_LT(age_of(e, 0), 0.0f);
    EXPECT_EQ(fxtest::live(&bleed_splat_pfx_list), before + 1) << "one splat where it lies";
}

// ---- the ground punch ----

TEST_F(YzuMoves, TheRingsScheduleEndsOnTheTwentySixthOrSixteenthTickWithWholeAlphaSteps) {
    // The record is filled by hand and p_hexmorblast is called directly, so its schedule is tested
    // apart from the move. The lengths match a growth of 0.2 a tick from 1: (6 - 1) / 0.2 = 25
    // ticks and the end on the 26th, or (4 - 1) / 0.2 = 15 and the end on the 16th.
    start_effects_fight({.p1_fighter = 1});
    struct c {
        s32 follow_up;
        s32 ends, alpha_step;
    } cases[] = {{1, 26, 15}, {0, 16, 36}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.follow_up);
        hexmorblast_data d{};
        qxobj* ring = lone_object({0.0f, 0.0001f, 0.0f});
        qxitem_set(&d.fighter, &p1o()->header);
        qxitem_set(&d.model, &ring->header);
        d.greatest = k.follow_up ? 6.0f : 4.0f;
        d.fade_start = 2.5f;
        d.step = 0.2f;
        // The number of fading steps is cut to a whole number before dividing. For 6.0 it is 3.5 /
        // 0.2 = 17.5, so 17, and 255 / 17 = 15. For 4.0 it is 1.5 / 0.2 = 7.5, so 7, and 255 / 7 =
        // 36.
        d.alpha_step = 255 / s32((d.greatest - d.fade_start) / d.step);
        d.follow_up = k.follow_up;
        d.s = 1.0f + 1.0f / 0.2f;
        EXPECT_EQ(d.alpha_step, k.alpha_step);
        // The routine finds its record through apdata, so the local record is made current for the
        // loop and the old one restored after it.
        qxhdr* const saved = apdata;
        apdata = &d.header;
        s32 ticks = 0, released_at = 0;
        // The call that returns the end is not counted in ticks, hence the + 1 below. The limit of
        // 100 stops a ring that would not end.
        while (p_hexmorblast() > 0.0f && ticks < 100) {
            ++ticks;
            // follow_up drops to 0 when the second ring is released, so the first tick that finds
            // it cleared is the tick of release. At 0.2 a tick from 1, the eighth gives 2.6, the
            // first value past 2.5.
            if (k.follow_up && !d.follow_up && !released_at) released_at = ticks;
        }
        apdata = saved;
        EXPECT_EQ(ticks + 1, k.ends);
        if (k.follow_up) { EXPECT_EQ(released_at, 8) << "once, as it first reaches 2.5"; }
        EXPECT_EQ(d.follow_up, 0);
        // The alpha left by the steps taken so far must not fall below zero: 17 steps of 15 use up
        // all 255, and 7 steps of 36 use 252 and leave 3.
        EXPECT_EQ(255 - (d.fades - 1) * d.alpha_step, k.follow_up ? 0 : 3);
    }
}

// ---- script effects ----

TEST_F(YzuMoves, ScriptEffectsOutsideTheTableOrTheIceArenaDoNothing) {
    start_effects_fight({.p1_fighter = 1});
    run(2);
    // Effects on the render list and floor splats are added together, so an effect of either kind
    // started by mistake changes the total.
    auto all = [] {
        size_t n = 0;
        for (qxptr* p = first_qxptr(&pfx_render_list); p; p = next_qxptr(p)) ++n;
        return n + fxtest::live(&bleed_splat_pfx_list);
    };
    const size_t before = all();
    as_fighter(p1_pdata, [] {
        // -1, 16 and 1000 lie outside the table, 16 being the first number past its end. 13 to 15
        // are valid numbers, but this fight is not in the ice arena.
        for (s32 n : {-1, 16, 1000, 13, 14, 15}) pelm_function(n);
    });
    EXPECT_EQ(all(), before);
}

TEST_F(YzuMoves, TheIceCracksLieUnderTheFeetInArenaSix) {
    start_effects_fight({.arena = ICE_ARENA, .p1_fighter = 19});
    const s32 before = fxtest::live(&bleed_splat_pfx_list);
    as_fighter(p1_pdata, [] {
        pelm_function(13);
        pelm_function(14);
        pelm_function(15);
    });
    // The total shows that each of the three calls laid one crack, while the two art checks below
    // show which pictures were used.
    EXPECT_EQ(fxtest::live(&bleed_splat_pfx_list), before + 3);
    ASSERT_NE(fxtest::listed_art(&bleed_splat_pfx_list, 0x1000004), nullptr);
    ASSERT_NE(fxtest::listed_art(&bleed_splat_pfx_list, 0x1000003), nullptr);
}

TEST_F(YzuMoves, TheGlowingHandsKeepTheirHandlesAndTheIceMagicTakesTheLeadingHand) {
    start_effects_fight({.p1_fighter = 14});
    as_fighter(p1_pdata, [] { pelm_function(7); });
    const std::vector<pfx*> glows = effects_of(PID_YZU_GLOW);
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(glows.size(), 2u);
    EXPECT_EQ(qxitem_get(&p1_pdata->blood.hand_fx[0]), &glows[0]->header);
    EXPECT_EQ(qxitem_get(&p1_pdata->blood.hand_fx[1]), &glows[1]->header);
    EXPECT_STREQ(glows[0]->instance.name, "PFX_YZU_ATTACK_FZ_GLOW");
    // The unmirrored pass has to come first: the flag is only ever set inside the loop and is
    // cleared after it.
    for (bool mirror : {false, true}) {
        if (mirror) p1o()->state_flags |= QXOBJ_MIRRORED;
        as_fighter(p1_pdata, [] { pelm_function(10); });
        // The magic from the first pass may still be live, so the newest effect is taken from the
        // end of the list.
        pfx* e = effects_of(PID_YZU_ATTRACT).back();
        EXPECT_EQ(e->user[YZU_BONE].i, mirror ? 25 : 24);
        EXPECT_FLOAT_EQ(e->user[YZU_UP_SPEED].f, 1.1780972f);
        EXPECT_FLOAT_EQ(e->user[YZU_LEAST_SPEED].f, 0.39269909f);
        // A particle waiting to be started is recognised here by an age equal to its row's whole
        // lifetime, not by a negative age.
        for (s32 i = 0; i < e->instance.capacity; ++i)
            ASSERT_EQ(age_of(e, i), f32(pfx_yzu_table[YZU_ATTRACT_ICE_MAGIC].lifetime)) << "dormant";
    }
    p1o()->state_flags &= u8(~QXOBJ_MIRRORED);
}

// Fighter 9's kiss and vomit, as her finishing move starts them on a dummy: the kiss's offsets
// and drift turned by her facing, the heart behind the dummy, the vomit out of the mouth.
TEST_F(YzuMoves, TheKissTurnsWithTheRunningFighterAndTheVomitLeavesTheMouth) {
    start_effects_fight({.p1_fighter = 9});
    qxobj* dummy = lone_object({0.5f, 1.4f, 0.0f});
    // A vector property of particle k; NaN where the row has none.
    const auto vec = [](pfx* e, u32 field, s32 k) {
        // A missing property gives NaN, which fails every comparison made on it, so a row without
        // the vector cannot pass unnoticed.
        u8* f = e->instance.prop_ptr[field - PFXPP_VELOCITY];
        if (!f) return RwV3d{NAN, NAN, NAN};
        return *reinterpret_cast<RwV3d*>(pfx_f32_at(f, pfx_get_struct_size(&e->instance, field), k));
    };
    for (f32 yaw : {0.0f, 1.5708f, -2.4f}) {
        SCOPED_TRACE(yaw);
        // The yaw is set before the effects start and no tick is run afterwards, so the vectors
        // read below are the ones written at the start.
        p1o()->ang.y = yaw;
        pfx *dust = nullptr, *heart = nullptr;
        as_fighter(p1_pdata, [&] {
            dust = start_qxpfx_3dp_efx(dummy, 36, -1, p1_pdata);
            heart = start_qxpfx_3dp_efx(dummy, 37, -1, p1_pdata);
        });
        ASSERT_NE(dust, nullptr);
        ASSERT_NE(heart, nullptr);
        EXPECT_STREQ(dust->instance.name, "PFX_YZU_ATTACK_KISS_DUST");
        EXPECT_STREQ(heart->instance.name, "PFX_YZU_ATTACK_KISS_HEART");
        for (pfx* e : {dust, heart}) {
            // Both effects hold pointers to the same shared tables, not copies, so those tables
            // must outlive them.
            EXPECT_EQ(e->user[YZU_COLOURS].p, table_attack_kiss_pinkdust_alpha.data);
            EXPECT_EQ(e->user[YZU_VECTORS].p, table_attack_kiss_pinkdust_size.data);
        }
        // Behind the fighter is the forward vector times -0.3: yaw 0 puts the heart at z = -0.3,
        // and a quarter turn puts it at x = -0.3.
        const f32 sn = std::sin(yaw), cs = std::cos(yaw);
        // Back into the fighter's own frame: ahead is +z.
        const auto unturn = [&](const RwV3d& v) {
            RwV3d u;
            // Only the floor components are turned back. The height is left out of the rotation
            // and returned as it was.
            const RwV3d w = {v.x, 0.0f, v.z};
            rotate_xz(&u, &w, -yaw);
            return RwV3d{u.x, v.y, u.z};
        };
        for (s32 k = 0; k < dust->instance.capacity; ++k) {
            const RwV3d o = unturn(vec(dust, PFXPP_VEC3, k));
            ASSERT_NEAR(o.x, 0.0f, 1e-5f) << k;
            ASSERT_NEAR(o.z, 0.1f, 1e-5f) << k;
            const RwV3d v = unturn(vec(dust, PFXPP_VEC4, k));
            // With the margin for spread and rounding the limits are 0.0029 and 0.0191, so a
            // particle that drifts backwards or stands still fails at every yaw.
            ASSERT_GE(v.z, 0.006f - 0.0031f) << k << ": drifts ahead of her";
            ASSERT_LE(v.z, 0.016f + 0.0031f) << k;
            ASSERT_LE(std::fabs(v.x), 0.0051f) << k;
            ASSERT_LE(std::fabs(v.y), 0.0031f) << k;
        }
        const RwV3d h = vec(heart, PFXPP_VEC3, 0);
        EXPECT_NEAR(h.x, -0.3f * sn, 1e-4f);
        EXPECT_NEAR(h.z, -0.3f * cs, 1e-4f);
        EXPECT_EQ(h.y, 0.1f);
        EXPECT_EQ(vec(heart, PFXPP_VEC4, 0).y, 0.0f);
        qxhdr_destroy(qxitem_get(&dust->proc));
        qxhdr_destroy(qxitem_get(&heart->proc));
    }
    struct c {
        s32 row;
        f32 word8;
        s32 word4;
    } vomits[] = {{38, 1.0f, 40}, {39, 0.0f, 0}};
    for (const c& k : vomits) {
        SCOPED_TRACE(k.row);
        pfx* e = nullptr;
        as_fighter(p1_pdata, [&] { e = start_qxpfx_3dp_efx(dummy, k.row, -1, p1_pdata); });
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->instance.name, "PFX_YZU_QZ_IRBETH_VOMIT");
        EXPECT_EQ(e->user[YZU_TABLE3].p, blood_bleed_spurt_cube);
        EXPECT_EQ(e->user[8].f, k.word8);
        EXPECT_EQ(e->user[YZU_SPLAT].i, k.word4);
        const s32 ts = pfx_get_struct_size(&e->instance, PFXPP_INT7);
        const u8* ticks = pfx_get_field(&e->instance, -2, PFXPP_INT7);
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            // The fighter still has the yaw of -2.4 from the last pass above, yet the offset must
            // be exactly 0.1 along z. An offset turned by his facing would have x near -0.068, so
            // this one is stored unturned.
            const RwV3d o = vec(e, PFXPP_VEC3, i);
            ASSERT_EQ(o.x, 0.0f);
            ASSERT_EQ(o.y, 0.0f);
            ASSERT_EQ(o.z, 0.1f);
            // The counters are checked only when the row has that property, and then all of them
            // must start at zero.
            if (ticks) {
                ASSERT_EQ(*reinterpret_cast<const s32*>(ticks + std::ptrdiff_t(i) * ts), 0);
            }
        }
        qxhdr_destroy(qxitem_get(&e->proc));
    }
    qxhdr_destroy(&dummy->header);
    run(2);
}

// ---- the per-game tables refused ----

TEST_F(YzuMoves, EachRefusedTableLeavesItsGroupNullAndItsEffectsUnmade) {
    start_effects_fight({.p1_fighter = 1, .p2_fighter = 14});
    struct group {
        void (*init)();
        // A function and not a stored list, because the globals change with every init and must be
        // read afresh after it.
        std::vector<const void*> (*blocks)();
        u32 first_bytes; // the group's first block
    };
    const group groups[] = {
        {qxpfx_init_attack_gun_tracer, [] { return std::vector<const void*>{attack_gun_tracer_vel_cube}; }, 15 * 12},
        {qxpfx_init_attack_hexmorblast_trail,
         [] {
             return std::vector<const void*>{table_attack_hexmorblast_trail_size.data,
                                             table_attack_hexmorblast_trail_alpha.data};
         }, 10 * 4},
        {qxpfx_init_attack_fz_glow,
         [] { return std::vector<const void*>{table_attack_fz_glow_size.data, table_attack_fz_glow_alpha.data}; }, 90 * 4},
        {qxpfx_init_attack_kiss_pinkdust,
         [] {
             return std::vector<const void*>{table_attack_kiss_pinkdust_size.data,
                                             table_attack_kiss_pinkdust_alpha.data};
         }, 180 * 4},
        {qxpfx_init_galdreth_vostik_burn_looser,
         [] {
             return std::vector<const void*>{table_galdreth_vostik_burn_looser_alpha.data,
                                             galdreth_vostik_burn_looser_pos_cube,
                                             galdreth_vostik_burn_looser_vel_sphere};
         }, 16 * 4},
        {qxpfx_init_galdreth_vostik_sear_looser,
         [] {
             return std::vector<const void*>{galdreth_vostik_sear_looser_pos_cube,
                                             galdreth_vostik_sear_looser_vel_sphere};
         }, 16 * 12},
    };
    // The fight has already made these tables. They are destroyed for both fighters first, so a
    // null found later comes from the refused init and a leftover block cannot hide it.
    for (qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
        destroy_pfx_hexmor(r);
        destroy_pfx_fz(r);
        destroy_pfx_irbeth(r);
        destroy_pfx_vostik(r);
    }
    // Every allocation after the first `allowed` of the group is refused.
    for (const group& g : groups) {
        const size_t n = g.blocks().size();
        // The count stops one short of the group's size, so no pass is meant to let the whole
        // group through.
        for (size_t allowed = 0; allowed < n; ++allowed) {
            SCOPED_TRACE(allowed);
            // With 0 even the first request is refused. Otherwise the one hole fits the group's
            // first block, and the init fails after it already owns something.
            exhaust_heap(allowed ? g.first_bytes : 0);
            g.init();
            // The filler goes back before the next pass, since exhaust_heap relies on an empty
            // list.
            release_heap();
            // All the group's pointers must be null, including that of a block which was obtained
            // before the refusal. A half-made group would let an effect start on missing data.
            for (const void* b : g.blocks()) EXPECT_EQ(b, nullptr);
        }
    }
    qxobj* gun = lone_object({0.0f, 1.0f, 0.0f});
    // The starts are now tried with the tables absent. They must return without making an effect
    // and leave the hand handle empty.
    as_fighter(p1_pdata, [&] {
        start_qxpfx_attack_hexmor_gun(gun, 0);
        pelm_function(5);
    });
    as_fighter(p2_pdata, [] { pelm_function(7); });
    EXPECT_TRUE(effects_of(PID_YZU_TRACERS).empty());
    EXPECT_TRUE(effects_of(PID_YZU_GLOW).empty());
    EXPECT_EQ(qxitem_get(&p2_pdata->blood.hand_fx[0]), nullptr);
    run(60); // the fight goes on
    // With the heap free again the same tables can be built, so an earlier refusal is not
    // remembered.
    init_pfx_hexmor();
    init_pfx_fz();
    EXPECT_NE(attack_gun_tracer_vel_cube, nullptr);
    EXPECT_NE(table_attack_fz_glow_alpha.data, nullptr);
}

} // namespace

// ---- in a fight, with pictures (GAME_TEST_DUMP writes yzu_moves_<scene>_<n>.tga) ----

TEST_F(YzuMoves, FighterTwentyOnesEyeLaserByItsInputReachesTheMovingOpponent) {
    start_effects_fight({.p1_fighter = 21, .p2_fighter = 14});
    // A yaw of -1.5708 faces down the x axis, towards fighter 1. He is placed before the keys are
    // chosen because toward depends on where the two stand.
    place(p2_pdata, 2.2f, -1.5708f);
    bool right_is_toward = false;
    as_fighter(p1_pdata, [&] { right_is_toward = which_way_is_towards() < 0.0f; });
    const std::string toward = right_is_toward ? "RIGHT" : "LEFT";
    ASSERT_TRUE(pad_test_set_script("0 1 -\n0 0 " + toward + "\n1 0 -\n3 0 " + toward + "\n4 0 -\n6 0 Y\n8 0 -\n"));
    ASSERT_TRUE(run_until([] { return p1_proc->code == vrego_eye_laser2; }, 40)) << "the move by its input";
    // Fighter 14's hands glow while he steps back.
    as_fighter(p2_pdata, [] { pelm_function(7); });
    s32 longest = 0, frames = 0;
    std::vector<u8> rgb;
    int w = 0, h = 0;
    for (s32 t = 0; t < 150 && frames < 3; ++t) {
        // He drifts 0.004 a tick, up to 0.6 over the loop, so the beam has to reach for a target
        // that does not stay where it was at the start.
        if (qxobj* o = obj_of(p2_pdata)) o->pos.x += 0.004f;
        run(1);
        pfx* b = laser_beam_of(&p1_pdata->laser_beam);
        // The handle is empty before the beam starts and after it ends, and those ticks are
        // skipped without stopping the loop.
        if (!b) continue;
        longest = std::max(longest, b->instance.live_count);
        if (b->instance.live_count > 10 && t % 12 == 0) {
            EXPECT_TRUE(grab_frame("yzu_moves_laser_" + std::to_string(frames++), &rgb, &w, &h));
        }
    }
    EXPECT_GT(longest, 20);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(effects_of(PID_YZU_GLOW).size(), 2u);
}

// Fighter 1's ground punch by its input (down, toward, button 1) in the ice arena: his fist
// trails as it comes down, the ring of dust grows from where it lands and throws a second one,
// both fade and go, and the floored opponent cracks the ice.
TEST_F(YzuMoves, FighterOnesGroundPunchByItsInputThrowsTwoRingsAndTheFallCracksTheIce) {
    start_effects_fight({.arena = ICE_ARENA, .p1_fighter = 1, .p2_fighter = 0});
    place(p2_pdata, obj_of(p1_pdata)->pos.x + 0.7f, -1.5708f);
    ASSERT_TRUE(press("DOWN", "toward", "B"));
    ASSERT_TRUE(run_until([] { return !blasts().empty(); }, 90)) << "the ring, on the disc";
    pfx* trail = nullptr;
    // The fist trail shares its pid with the glowing hands, so it is picked out by its name.
    for (pfx* e : effects_of(PID_YZU_GLOW))
        if (!std::strcmp(e->instance.name, "PFX_YZU_ATTACK_HEXMORBLAST_TRAIL")) trail = e;
    ASSERT_NE(trail, nullptr) << "started with the swing";
    EXPECT_EQ(qxitem_get(&trail->emitter_obj), &p1o()->header);
    EXPECT_EQ(trail->user[YZU_BONE].i, 26);
    size_t most = 0;
    f32 widest = 0.0f;
    s32 frames = 0;
    for (s32 t = 0; t < 120 && !blasts().empty(); ++t) {
        run(1);
        // The list is fetched anew after every tick because a ring that has ended takes its record
        // with it.
        const std::vector<hexmorblast_data*> b = blasts();
        most = std::max(most, b.size());
        for (hexmorblast_data* d : b)
            if (qxobj* ring = reinterpret_cast<qxobj*>(qxitem_get(&d->model))) {
                EXPECT_EQ(ring->oid, OID_HEXMORBLAST);
                EXPECT_LT(ring->pos.y, 0.001f) << "on the floor";
                widest = std::max(widest, ring->scale.x);
            }
        if (b.size() == 2 && frames < 2 && t % 4 == 0) shoot("ground_punch_" + std::to_string(frames++));
    }
    EXPECT_EQ(most, 2u) << "the ring and its one follow-up";
    // Going by the schedule tested above, the follow-up ends near 4 and only the first ring grows
    // towards 6, so a width over 5.5 shows that the first ran its full course.
    EXPECT_GT(widest, 5.5f);
    EXPECT_TRUE(blasts().empty());
    run(60);
    EXPECT_NE(fxtest::listed_art(&bleed_splat_pfx_list, 0x1000003), nullptr) << "the fall's large crack";
}

// Fighter 14's glowing hands by their input (away, toward, button 4): both hands light and keep
// their handles; the move again does not stack a second pair on the first.
TEST_F(YzuMoves, FighterFourteensGlowingHandsByTheirInputLightBothHandsOnce) {
    start_effects_fight({.p1_fighter = 14});
    ASSERT_TRUE(press("away", "toward", "X"));
    ASSERT_TRUE(run_until([] { return effects_of(PID_YZU_GLOW).size() == 2; }, 90));
    const std::vector<pfx*> glows = effects_of(PID_YZU_GLOW);
    for (s32 h = 0; h < 2; ++h) {
        EXPECT_EQ(qxitem_get(&p1_pdata->blood.hand_fx[h]), &glows[size_t(h)]->header);
        EXPECT_EQ(qxitem_get(&glows[size_t(h)]->emitter_obj), &p1o()->header);
        EXPECT_EQ(glows[size_t(h)]->user[YZU_BONE].i, 26 + h);
    }
    run(20);
    shoot("glow_hands_0");
    // The fighter has to be back in his normal state before the input is given again, or the
    // second move would not start.
    ASSERT_TRUE(run_until([] { return p1_pdata->state == ST_NORMAL; }, 200));
    run(10);
    ASSERT_TRUE(press("away", "toward", "X"));
    // Seeing the attack begin makes the count below meaningful: without it, two glows could simply
    // mean that the move was not played again.
    ASSERT_TRUE(run_until([] { return p1_pdata->state == ST_ATTACK; }, 40)) << "the move again";
    run(90);
    EXPECT_EQ(effects_of(PID_YZU_GLOW).size(), 2u);
    EXPECT_EQ(qxitem_get(&p1_pdata->blood.hand_fx[0]), &glows[0]->header);
}

// Fighter 19's ice ball by its input (down, toward, button 1): the ice magic gathers on his
// leading hand, every particle dormant at first, and the ball flies.
TEST_F(YzuMoves, FighterNineteensIceBallByItsInputGathersTheIceMagicFirst) {
    start_effects_fight({.p1_fighter = 19});
    ASSERT_TRUE(press("DOWN", "toward", "B"));
    ASSERT_TRUE(run_until([] { return p1_proc->code == throw_iceball; }, 40)) << "the move by its input";
    ASSERT_TRUE(run_until([] { return !effects_of(PID_YZU_ATTRACT).empty(); }, 90));
    pfx* magic = effects_of(PID_YZU_ATTRACT).front();
    // The flag is read from the live fighter, so the expected bone holds for whichever way he
    // happens to stand.
    EXPECT_EQ(magic->user[YZU_BONE].i, (p1o()->state_flags & QXOBJ_MIRRORED) ? 25 : 24);
    EXPECT_TRUE(run_until([] {
        for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q))
            if (reinterpret_cast<qxproc*>(q->object)->pid == PID_3D_PROJECTILE) return true;
        return false;
    }, 120)) << "the ball thrown after the magic";
    shoot("iceball_0");
}

// ---- projectile special moves by their inputs ----

// The live projectile records of the fighters' families.
std::vector<tra_projectile_pdata*> projectiles() {
    return records_of<tra_projectile_pdata>(PID_TRA_PROJECTILE);
}

// Fighter 11's ground ice by its input (down, away, button 3): the line grows along the floor
// from her while her move plays, reaches the opponent and melts.
TEST_F(YzuMoves, FighterElevensGroundIceByItsInputGrowsIntoTheOpponent) {
    start_effects_fight({.p1_fighter = 11, .p2_fighter = 19});
    place(p2_pdata, obj_of(p1_pdata)->pos.x + 3.0f, -1.5708f);
    // The sounds of the fight's start are dropped, so the count of 213 below belongs to this move
    // alone.
    fighttest::sounds().clear();
    ASSERT_TRUE(press("DOWN", "away", "A"));
    ASSERT_TRUE(run_until([] { return !projectiles().empty(); }, 40)) << "the move by its input";
    tra_projectile_pdata* ice = projectiles().front();
    ASSERT_TRUE(run_until([&] { return ice->state != 1; }, 20)) << "after the wind-up";
    s32 spikes = 0;
    // The list is tested before each use of ice, because the record goes when its process ends.
    // The largest count is kept, so later melting does not lower the result.
    for (s32 t = 0; t < 40 && !projectiles().empty(); ++t) {
        spikes = std::max(spikes, freezehill_of(ice)->spike_count);
        if (t == 12) shoot("ground_ice_0");
        run(1);
    }
    EXPECT_GE(spikes, 8) << "the line grew while the move played";
    EXPECT_EQ(fighttest::count_of(213), 1) << "it struck him once";
    EXPECT_TRUE(run_until([] { return projectiles().empty(); }, 120)) << "melted away";
}

// Fighter 2's fire balls by their inputs (down, away, then button 3 for the far pair, button 1
// for the close one): held in both hands, sent together on the thrust, and exploding on an
// opponent where they meet.
class FireBallMoves : public YzuMoves {
  protected:
    void throw_at(const char* button, f32 distance) {
        start_effects_fight({.p1_fighter = 2, .p2_fighter = 19});
        place(p2_pdata, obj_of(p1_pdata)->pos.x + distance, -1.5708f);
        fighttest::sounds().clear();
        ASSERT_TRUE(press("DOWN", "away", button));
        ASSERT_TRUE(run_until([] { return projectiles().size() == 2; }, 40)) << "the move by its input";
        for (tra_projectile_pdata* b : projectiles()) {
            EXPECT_EQ(b->state, 1) << "held at the hands";
            // The distance serves twice, as the opponent's place and as the expected value in the
            // record, so each button has to be given its own: 5.0 for the far pair and 3.0 for the
            // close one.
            EXPECT_EQ(ellipse_fireball_of(b)->ellipse_distance, distance);
        }
        // The sound is counted twice, once for each ball, which shows that both left the hands
        // before the picture is taken.
        ASSERT_TRUE(run_until([] { return fighttest::count_of(309) == 2; }, 40)) << "both sent";
        shoot(std::string("fire_balls_") + button);
        EXPECT_TRUE(run_until([] { return p2_life < 1.0f; }, 60)) << "the explosion hit him";
    }
};

TEST_F(FireBallMoves, TheFarPairByDownAwayAndButtonThree) {
    throw_at("A", 5.0f);
}
TEST_F(FireBallMoves, TheClosePairByDownAwayAndButtonOne) {
    throw_at("B", 3.0f);
}

// Fighter 6's bomb by its inputs (button 1 after away and toward for the long throw, after
// toward and away for the short one): thrown from him, the long throw flies through the
// opponent and the short one bounces back off him; either lands three times with its sounds,
// rests, and its blast at the end of the fuse hurts the opponent standing by it.
class BombMoves : public YzuMoves {
  protected:
    static bomb_pdata* bomb() {
        const std::vector<bomb_pdata*> b = records_of<bomb_pdata>(PELSKOR_BOMB_ID);
        return b.empty() ? nullptr : b.front();
    }
    // Reads through bomb() without a null check, so use it only while the bomb is live.
    static const qxobj* bomb_obj() { return reinterpret_cast<qxobj*>(qxitem_get(&bomb()->bomb)); }
    void throw_at(const char* first, const char* second, bool short_throw, f32 distance) {
        start_effects_fight({.p1_fighter = 6, .p2_fighter = 19});
        place(p2_pdata, obj_of(p1_pdata)->pos.x + distance, -1.5708f);
        fighttest::sounds().clear();
        ASSERT_TRUE(press(first, second, "B"));
        ASSERT_TRUE(run_until([] { return bomb() != nullptr; }, 40)) << "the move by its input";
        EXPECT_EQ(bomb()->collides, short_throw ? 1 : 0);
        EXPECT_EQ(bomb()->thrower_index, 0);
        // His place is noted before the bomb reaches him, so a push or a step during the flight
        // does not shift the mark it is compared with.
        const f32 his_x = obj_of(p2_pdata)->pos.x;
        f32 farthest = bomb_obj()->pos.x;
        bool back = false, shot = false;
        const std::string scene = std::string("bomb_") + (short_throw ? "short" : "long");
        // The condition also works as an observer on each tick: it keeps the farthest point,
        // whether the bomb ever moved backwards, and takes one picture after the first bounce. It
        // may read the bomb freely because the bomb outlasts its third bounce.
        ASSERT_TRUE(run_until([&] {
            farthest = std::max(farthest, bomb_obj()->pos.x);
            back = back || bomb_obj()->vel.x < 0.0f;
            if (!shot && bomb()->bounces == 1) {
                shot = true;
                shoot(scene + "_flight");
            }
            return bomb()->bounces == 3;
        }, 90)) << "it comes to rest";
        EXPECT_EQ(back, short_throw) << "off him only on the short throw";
        if (!short_throw) {
            EXPECT_GT(farthest, his_x) << "through him";
        }
        s32 landings = 0;
        // A landing may use any of the sounds 218 to 220, so the three counts are added and only
        // their sum has to match the bounces.
        for (u32 s = 218; s <= 220; ++s) landings += fighttest::count_of(s);
        EXPECT_EQ(landings, 3) << "one landing sound a bounce";
        // Checked while the bomb rests, so the single blast sound counted later must come from the
        // end of the fuse and not from a landing.
        EXPECT_EQ(fighttest::count_of(PELSKOR_BLAST_SOUND), 0);
        ASSERT_TRUE(run_until([] { return bomb() == nullptr; }, 100)) << "the fuse runs out";
        EXPECT_EQ(fighttest::count_of(PELSKOR_BLAST_SOUND), 1);
        EXPECT_GT(fxtest::live_of(PELSKOR_FLAMES_ID), 0) << "the blast shows";
        run(6);
        shoot(scene + "_blast");
        EXPECT_LT(p2_life, 1.0f) << "the blast hit him";
        EXPECT_EQ(p1_life, 1.0f) << "never the thrower";
    }
};

// The long throw rests about five apart from him; the short one, off the opponent, between them.
TEST_F(BombMoves, TheLongThrowByAwayTowardAndButtonOne) {
    throw_at("away", "toward", false, 4.8f);
}
TEST_F(BombMoves, TheShortThrowByTowardAwayAndButtonOne) {
    throw_at("toward", "away", true, 1.6f);
}
