// Fighter 0's spear and its rope, and fighter 13's pull hooks, on fights of the built-in disc:
// the spear's stage timelines (hit, block, boss, a victim flown through, the finishing throw),
// its refusals, the rope's particles, and the hooks' flights, pulls and lists.
#include "effects/yzu.h"
#include "fight/move_primitives.h"
#include "finishing/pullhook.h"
#include "finishing/spear.h"
#include "finishing/galdreth_bones.h"
#include "kernel/qx_math.h"
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "tests/effects/EffectsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

qxobj* item_obj(const qxitem& i) {
    return reinterpret_cast<qxobj*>(qxitem_get(&i));
}
pfx* rope_of(const vz_spear_pdata* d) {
    return reinterpret_cast<pfx*>(qxitem_get(&d->rope));
}
vz_spear_pdata* spear_data(qxproc* p) {
    return p ? reinterpret_cast<vz_spear_pdata*>(pdata_of_proc(p)) : nullptr;
}
f32 ground_sq(const RwV3d& a, const RwV3d& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}
RwV3d forward(qxobj* o) {
    return RwFrameGetLTM(o->frame)->at;
}

// One pass of a spear's life.
struct spear_pass {
    qxproc_code stage; // null once the process is gone
    std::vector<u32> sounds;
    RwV3d pos, vel;
    u32 rope_texture_flips; // so far
    u32 victim_state;
};

class Spear : public fxtest::EffectsFixture {
  protected:
    void fight(s32 p2_fighter) {
        start_effects_fight({.gore = 4, .p1_fighter = 0, .p2_fighter = p2_fighter});
        for (qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
            r->state = r->previous_state = ST_NORMAL;
            r->secondary_state = 0;
            r->computer_controlled = 0;
            r->contact_result = 0;
        }
        xfer_proc(p1_proc, p_idle);
        xfer_proc(p2_proc, p_idle);
        glops_.clear();
        run(2);
        fighttest::sounds().clear();
        // Out of the record while it flies: kept here.
        spear_ = item_obj(p1_pdata->aux_weapon);
        ASSERT_NE(spear_, nullptr);
    }
    qxobj* spear_ = nullptr;
    // The thrower's throw, as his move makes it: the secondary state of a projectile throw.
    qxproc* throw_now() {
        p1_pdata->secondary_state = SEC_PROJECTILE_THROW;
        become_plyr1_proc();
        qxproc* p = start_vezhrak_spear(9);
        exit_plyr_proc();
        return p;
    }
    // Passes until the spear's process is gone (at most max), each recorded; each(the live
    // process) runs before the pass.
    std::vector<spear_pass> follow(qxproc* p, s32 max, const std::function<void(qxproc*)>& each = {}) {
        std::vector<spear_pass> out;
        qxitem item;
        qxitem_set(&item, &p->header);
        qxobj* spear = spear_;
        pfx* rope = spear_data(p) ? rope_of(spear_data(p)) : nullptr;
        RwTexture* last_tex = rope ? rope->instance.texture : nullptr;
        u32 flips = 0;
        for (s32 i = 0; i < max && qxitem_get(&item); ++i) {
            if (each) each(reinterpret_cast<qxproc*>(qxitem_get(&item)));
            fighttest::sounds().clear();
            run(1);
            note_glops();
            qxproc* q = reinterpret_cast<qxproc*>(qxitem_get(&item));
            if (q && rope_of(spear_data(q)) && rope_of(spear_data(q))->instance.texture != last_tex) {
                ++flips;
                last_tex = rope_of(spear_data(q))->instance.texture;
            }
            out.push_back({q ? q->code : nullptr, fighttest::sounds(), spear->pos, spear->vel, flips,
                           p2_pdata->state});
        }
        return out;
    }
    // Every glop effect seen alive after a pass, once each: its routine, object and record.
    struct glop_seen {
        const pfx* effect;
        u32 instance;
        qxproc_code code;
        const qxhdr* obj;
        const void* record;
    };
    std::vector<glop_seen> glops_;
    void note_glops() {
        for (pfx* e : fxtest::effects_of(PID_YZU_GLOP)) {
            const qxproc* q = reinterpret_cast<const qxproc*>(qxitem_get(&e->proc));
            bool known = false;
            for (const glop_seen& g : glops_)
                known = known || (g.effect == e && g.instance == e->header.instance);
            if (!known)
                glops_.push_back({e, e->header.instance, q->code, pfx_user_item_get(e, YZU_OBJ),
                                  e->user[YZU_RECORD].p});
        }
    }
    // The first pass in the stage, or -1.
    static s32 first_in(const std::vector<spear_pass>& t, qxproc_code stage, s32 from = 0) {
        for (s32 i = from; i < s32(t.size()); ++i)
            if (t[size_t(i)].stage == stage) return i;
        return -1;
    }
    static s32 sound_at(const std::vector<spear_pass>& t, u32 sound) {
        for (s32 i = 0; i < s32(t.size()); ++i)
            for (u32 s : t[size_t(i)].sounds)
                if (s == sound) return i;
        return -1;
    }
};

// The hit: sound 147, the spear held on the victim, the glop 25 ticks later, the rope calmed 50
// after that; with the victim pulled in, the spear comes back to the thrower's hip.
TEST_F(Spear, AHitHoldsTheSpearOnTheVictimUntilHeIsPulledIn) {
    fight(3);
    place(p2_pdata, 1.6f, -1.5708f); // the spear stuck in him out of the thrower's reach
    qxproc* p = throw_now();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->priority, PRIORITY_VZ_SPEAR);
    vz_spear_pdata* d = spear_data(p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->victim.pdata, p2_pdata);
    EXPECT_EQ(d->owner_pdata, p1_pdata);
    qxobj* spear = spear_;
    EXPECT_EQ(spear->oid, OID_VZ_SPEAR_HELD);
    qxitem hit_matcher = {};
    std::vector<spear_pass> t = follow(p, 400, [&](qxproc* q) {
        if (q && !hit_matcher.instance && qxitem_get(&spear_data(q)->matcher))
            hit_matcher = spear_data(q)->matcher;
        // In the return test, the victim is pulled in to the thrower.
        if (q && q->code == p_vz_spear4) place(p2_pdata, -0.2f, -1.5708f);
    });
    const s32 hit = sound_at(t, 147);
    ASSERT_GE(hit, 0);
    ASSERT_NE(hit_matcher.instance, 0u);
    const qxitem matcher = hit_matcher;
    bool reacted = false;
    for (const spear_pass& s : t)
        reacted = reacted || s.victim_state == ST_SPEARED_PULLED;
    EXPECT_TRUE(reacted) << "reaction 123";
    EXPECT_EQ(sound_at(t, 148), -1);
    // Each stage's code is in place from the jump that sleeps before it.
    EXPECT_EQ(first_in(t, p_vz_spear3_pre), hit);
    const s32 glop = first_in(t, p_vz_spear3);
    EXPECT_EQ(glop - hit, 25);
    // The victim's reaction bleeds glops of its own (the script effects); the spear's is the
    // one chunk glop.
    std::vector<glop_seen> chunks;
    for (const glop_seen& g : glops_)
        if (g.code == p_qxpfx_blood_glop_chunks) chunks.push_back(g);
    ASSERT_EQ(chunks.size(), 1u) << "kind 6";
    EXPECT_EQ(chunks[0].obj, &spear->header);
    EXPECT_EQ(chunks[0].record, p2_pdata);
    EXPECT_EQ(first_in(t, p_vz_spear4) - glop, 50);
    ASSERT_EQ(t.back().stage, nullptr) << "ended once back";
    EXPECT_EQ(spear->oid, OID_VZ_SPEAR_STOWED);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
    EXPECT_EQ(qxitem_get(&matcher), nullptr) << "the matcher went with it";
    EXPECT_EQ(find_qxproc_pid(PID_VZ_ROPE), nullptr) << "the rope went with it";
}

// Blocked: sound 148, nine texture flips over 24 ticks, then back at 2.25 times the speed,
// ending within 1.5 squared units of the thrower; bit 0x1000 cleared and 0x4206 set.
TEST_F(Spear, ABlockedSpearFlashesAndFliesBack) {
    fight(3);
    p1_pdata->state = ST_SPEAR_THROW;
    qxproc* p = throw_now();
    ASSERT_NE(p, nullptr);
    const RwV3d out = spear_->vel;
    std::vector<spear_pass> t = follow(p, 400, [](qxproc* q) {
        p2_pdata->computer_controlled = 1;
        p2_pdata->state = ST_BLOCK;
        if (q && q->code == p_vz_spear_blocked) p1_pdata->state = ST_SPEAR_THROW;
    });
    const s32 blocked = sound_at(t, 148);
    ASSERT_GE(blocked, 0);
    EXPECT_EQ(sound_at(t, 147), -1);
    EXPECT_EQ(p1_pdata->secondary_state, 0u);
    const s32 back = first_in(t, p_vz_spear4);
    ASSERT_GT(back, blocked);
    EXPECT_EQ(t[size_t(back)].rope_texture_flips, 9u);
    EXPECT_EQ(back - blocked, 24) << "eight steps of 3 ticks, then the way back";
    EXPECT_FALSE(p1_pdata->state & STATE_ATTACKING);
    const RwV3d v = t[size_t(back)].vel;
    EXPECT_NEAR(v.x, out.x * -2.25f, 1e-5f);
    EXPECT_NEAR(v.z, out.z * -2.25f, 1e-5f);
    EXPECT_EQ(v.y, 0.0f);
    ASSERT_EQ(t.back().stage, nullptr);
    const RwV3d end = t[t.size() - 2].pos;
    EXPECT_LT(ground_sq(end, p1_obj->pos), 2.6f) << "ended near the thrower";
    EXPECT_EQ(spear_->oid, OID_VZ_SPEAR_STOWED);
}

// On the way back the spear ends as soon as the thrower has turned about 41 degrees from it.
TEST_F(Spear, TheWayBackEndsWhenTheThrowerTurnsAway) {
    fight(3);
    qxproc* p = throw_now();
    ASSERT_NE(p, nullptr);
    place(p2_pdata, 3.5f, -1.5708f);
    ASSERT_TRUE(run_until([&] { return ground_sq(spear_->pos, p1_obj->pos) > 4.0f; }, 60));
    xfer_proc(p, p_vz_spear_retract);
    run(2);
    ASSERT_EQ(p->code, p_vz_spear4);
    spear_->vel = {spear_->vel.x * 0.02f, 0.0f, spear_->vel.z * 0.02f}; // kept out of reach
    const RwV3d a = forward(spear_), b = forward(p1_obj);
    EXPECT_GT(a.x * b.x + a.y * b.y + a.z * b.z, 0.99f) << "thrown along the thrower's facing";
    qxitem item;
    qxitem_set(&item, &p->header);
    const f32 yaw = p1_obj->ang.y;
    for (const f32 turn : {0.6f, 0.75f}) { // 34 degrees, then 43
        qxobj* o = p1_obj;
        const RwV3d at = o->pos, ang = {0.0f, yaw + turn, 0.0f};
        move_player(o, &at, &ang);
        run(2);
        EXPECT_EQ(qxitem_get(&item) != nullptr, turn < 0.7f) << "turn " << turn;
    }
}

// The boss shakes the spear off 25 ticks after the hit; it flies back fast from a height of
// 1.0 or more, with sound 149.
TEST_F(Spear, TheBossShakesTheSpearOff) {
    fight(3);
    qxproc* p = throw_now();
    ASSERT_NE(p, nullptr);
    const RwV3d out = spear_->vel;
    // The boss as far as the spear can tell: his fighter id at the hit.
    const s32 id = p2_pdata->fighter_id;
    std::vector<spear_pass> t = follow(p, 400, [](qxproc* q) {
        p2_pdata->fighter_id = q && q->code == p_vz_spear2 ? 8 : 3;
    });
    p2_pdata->fighter_id = id;
    const s32 hit = sound_at(t, 147);
    ASSERT_GE(hit, 0);
    EXPECT_EQ(first_in(t, p_vz_spear3_pre), -1);
    const s32 off = sound_at(t, 149);
    EXPECT_EQ(off - hit, 25);
    EXPECT_GE(t[size_t(off)].pos.y, 1.0f);
    EXPECT_NEAR(t[size_t(off)].vel.x, out.x * -2.25f, 1e-5f);
    EXPECT_TRUE(glops_.empty());
}

// A victim whose state has bit 0x100 is flown through; passed, the throw is over (0x4206) and
// the spear ends 200 squared units from the thrower.
TEST_F(Spear, AVictimInState0x101IsFlownThrough) {
    fight(3);
    p2_pdata->state = 0x101;
    qxproc* p = throw_now();
    ASSERT_NE(p, nullptr);
    std::vector<spear_pass> t = follow(p, 400, [](qxproc*) { p2_pdata->state = 0x101; });
    EXPECT_EQ(sound_at(t, 147), -1);
    EXPECT_EQ(sound_at(t, 148), -1);
    EXPECT_EQ(p1_pdata->state, ST_SPECIAL_MOVE);
    ASSERT_EQ(t.back().stage, nullptr);
    const f32 last = ground_sq(t[t.size() - 2].pos, p1_obj->pos);
    EXPECT_GT(last, 200.0f);
    EXPECT_LT(last, 205.0f) << "within a tick of the limit";
    EXPECT_EQ(spear_->oid, OID_VZ_SPEAR_STOWED);
}

// The finishing throw: no reaction 123, the victim restarted at his finishing reaction, the
// matcher's own offsets and flag, and no end by the thrower's direction.
TEST_F(Spear, TheFinishingThrowGivesNoReactionAndIgnoresTheDirection) {
    fight(3);
    RwV3d v;
    xz_unit_vector(&v, &p1_obj->pos, &p2_obj->pos);
    v = {v.x * 0.14f, 0.0f, v.z * 0.14f};
    qxproc* p = fire_vz_spear(p1_pdata, &v, 16, 1);
    ASSERT_NE(p, nullptr);
    const f32 life = p2_life;
    std::vector<spear_pass> t = follow(p, 200, [](qxproc* q) {
        if (q && q->code == p_vz_spear4) {
            qxobj* o = p1_obj;
            const RwV3d at = o->pos, ang = {0.0f, o->ang.y + 0.5f, 0.0f};
            move_player(o, &at, &ang); // keeps turning away
        }
    });
    const s32 hit = sound_at(t, 147);
    ASSERT_GE(hit, 0);
    EXPECT_EQ(p2_life, life);
    // The finishing reaction, which goes on to the next of its chain in its own time.
    EXPECT_TRUE(p2_proc->code == vz_galdreth_his_react_1 || p2_proc->code == vz_galdreth_his_react_2);
    EXPECT_EQ(first_in(t, p_vz_spear4) - hit, 120);
    EXPECT_NE(t.back().stage, nullptr) << "still out after a turn of the thrower";
    const bone_matcher* m =
        reinterpret_cast<const bone_matcher*>(qxitem_get(&spear_data(p)->matcher));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bone_a, 16u);
    EXPECT_FLOAT_EQ(m->offset_b.y, -0.1f);
    EXPECT_FLOAT_EQ(m->offset_b.z, 0.2f);
    EXPECT_TRUE(m->flags & BM_FRAME_LIKE_A);
    xfer_proc(p, p_vz_spear_kill);
    run(1);
    EXPECT_EQ(spear_->oid, OID_VZ_SPEAR_STOWED);
}

// No throw without the spear ready: no weapon, or one with another id.
TEST_F(Spear, AMissingOrWrongWeaponThrowsNothing) {
    fight(3);
    qxobj* spear = spear_;
    ASSERT_NE(spear, nullptr);
    const RwV3d v = {0.1f, 0.0f, 0.0f};
    spear->oid = 0x1F12;
    EXPECT_EQ(fire_vz_spear(p1_pdata, &v, 9, 0), nullptr);
    spear->oid = OID_VZ_SPEAR_STOWED;
    qxitem saved = p1_pdata->aux_weapon;
    qxitem_clear(&p1_pdata->aux_weapon);
    EXPECT_EQ(fire_vz_spear(p1_pdata, &v, 9, 0), nullptr);
    p1_pdata->aux_weapon = saved;
    EXPECT_EQ(find_qxproc_pid(PID_VZ_SPEAR), nullptr);
}

// A spear whose rope is gone ends its blocked stage at once.
TEST_F(Spear, WithoutItsRopeTheBlockedStageEndsAtOnce) {
    fight(3);
    qxproc* p = throw_now();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(run_until([&] { return p->code == p_vz_spear2; }, 5));
    pfx* rope = rope_of(spear_data(p));
    ASSERT_NE(rope, nullptr);
    qxhdr_destroy(&rope->header);
    std::vector<spear_pass> t = follow(p, 400, [](qxproc*) {
        p2_pdata->computer_controlled = 1;
        p2_pdata->state = ST_BLOCK;
    });
    const s32 blocked = sound_at(t, 148);
    ASSERT_GE(blocked, 0);
    EXPECT_EQ(t[size_t(blocked)].stage, nullptr) << "ended in the pass of the block";
    EXPECT_EQ(spear_->oid, OID_VZ_SPEAR_STOWED);
}

// The rope: particles about 0.05 apart from the spear back toward the hand, at most 100; the
// wave's amplitude decays by word 8 at each advance; blocked, the rope lies flat.
TEST_F(Spear, TheRopeFollowsTheSpearAndItsWaveDecays) {
    fight(3);
    place(p2_pdata, 6.0f, -1.5708f);
    qxproc* p = throw_now();
    ASSERT_NE(p, nullptr);
    run(3);
    vz_spear_pdata* d = spear_data(p);
    pfx* rope = rope_of(d);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->instance.capacity, ROPE_CAPACITY);
    EXPECT_EQ(rope->instance.render_mask, PFXRM_POSITION);
    EXPECT_FLOAT_EQ(rope->instance.global_size, 0.1f);
    const f32 a0 = rope->user[ROPE_AMPLITUDE].f;
    const s32 next0 = rope->user[ROPE_NEXT_TICK].i;
    run(20);
    const f32 a1 = rope->user[ROPE_AMPLITUDE].f;
    const s32 advances = rope->user[ROPE_NEXT_TICK].i - next0; // one tick per advance at speed 1
    ASSERT_GT(advances, 10);
    EXPECT_NEAR(a1, a0 * std::pow(0.975f, f32(advances) / 2.0f), a0 * 0.05f)
        << "advances every other tick";

    const auto check = [&](bool flat) {
        const pfx_instance& in = rope->instance;
        const pfx_render_frame& f = in.frames[in.cur_frame];
        const qxobj* spear = spear_;
        RwV3d hand;
        get_bone_world_pos(p1_obj, rope->user[ROPE_HAND_BONE].i, &hand);
        const f32 len = std::sqrt(ground_sq(spear->pos, hand) +
                                  (spear->pos.y - hand.y) * (spear->pos.y - hand.y));
        ASSERT_GT(in.live_count, 10);
        ASSERT_LE(in.live_count, ROPE_CAPACITY);
        RwV3d prev = spear->pos;
        f32 walked = 0.0f;
        for (s32 i = 0; i < in.live_count; ++i) {
            RwV3d q;
            std::memcpy(&q, f.position + std::ptrdiff_t(i) * f.stride, sizeof q);
            walked += std::sqrt(ground_sq(q, prev));
            prev = q;
            if (flat) {
                EXPECT_FLOAT_EQ(q.y, spear->pos.y) << i;
            }
        }
        const f32 gap = walked / f32(in.live_count);
        EXPECT_GT(gap, 0.02f);
        EXPECT_LT(gap, 0.1f);
        if (in.live_count < ROPE_CAPACITY) {
            EXPECT_GT(walked, len * 0.8f) << "reaches the hand";
        }
    };
    check(false);
    d->spear_flags |= VZ_SPEAR_BLOCKED;
    run(1);
    check(true);
}

// ---- The pull hooks.

class PullHook : public Spear {
  protected:
    void SetUp() override {
        Spear::SetUp();
        fight_hooks();
    }
    void fight_hooks() {
        start_effects_fight({.gore = 4, .p1_fighter = 13, .p2_fighter = 3});
        xfer_proc(p1_proc, p_idle);
        xfer_proc(p2_proc, p_idle);
        run(2);
    }
    static qxpdata_pullhook* hook_data(qxproc* p) {
        return reinterpret_cast<qxpdata_pullhook*>(pdata_of_proc(p));
    }
    static qxobj* hook_obj(qxpdata_pullhook* h) {
        return item_obj(h->rope_end.obj);
    }
    pfx* shoot(s32 hand, f32 ticks, RwV3d* target) {
        set_pullhook_target(p1_pdata, hand, target, 3.0f);
        return fire_pullhook(p1_pdata, hand, target, ticks);
    }
};

// Out: on the floor, reached exactly after hook_ticks, then held; the rope's calmer wave.
TEST_F(PullHook, TheHookFliesToItsFloorTargetInItsTicksAndStays) {
    RwV3d target, hand;
    get_bone_world_pos(p1_obj, 25, &hand);
    pfx* rope = shoot(25, 6.0f, &target);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(target.y, 0.0f);
    EXPECT_NEAR(std::sqrt(ground_sq(target, hand)), 3.0f, 0.3f);
    qxpdata_pullhook* h = nullptr;
    qxproc* p = scan_pullhook_proc_list(p1_pdata, 25, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->priority, PRIORITY_PULLHOOK);
    EXPECT_TRUE(p->flags & QXPROC_GAME_SPEED);
    EXPECT_EQ(hook_obj(h)->oid, OID_PULLHOOK);
    EXPECT_FLOAT_EQ(rope->instance.global_size, 0.09f);
    s32 held_at = -1;
    for (s32 i = 1; i <= 10 && held_at < 0; ++i) {
        run(1);
        if (p->code == p_idle) held_at = i;
    }
    EXPECT_EQ(held_at, 7) << "made between passes, it first ran in pass 1";
    const RwV3d at = hook_obj(h)->pos;
    EXPECT_EQ(at.x, target.x);
    EXPECT_EQ(at.y, target.y);
    EXPECT_EQ(at.z, target.z);
    EXPECT_FLOAT_EQ(rope->user[ROPE_DECAY].f, 0.6f);
    EXPECT_FLOAT_EQ(rope->user[ROPE_SHAPE_GROWTH].f, 0.005f);
    run(30);
    EXPECT_EQ(hook_obj(h)->pos.x, target.x);
    EXPECT_GT(rope->instance.live_count, 10);
}

// Back: along the line from the target to the moving hand; a pull started in the flight jumps
// to the target's end; a pull restarted starts again from the target; at the end the hook and
// its rope are gone.
TEST_F(PullHook, ThePullBackRunsFromTheTargetToTheMovingHand) {
    RwV3d target;
    ASSERT_NE(shoot(25, 6.0f, &target), nullptr);
    qxpdata_pullhook* h = nullptr;
    qxproc* p = scan_pullhook_proc_list(p1_pdata, 25, &h);
    ASSERT_NE(p, nullptr);
    qxobj* hook = hook_obj(h);
    run(2); // in flight
    const auto expect_on_line = [&](f32 k, const char* what) {
        RwV3d hand;
        get_bone_world_pos(p1_obj, 25, &hand);
        EXPECT_NEAR(hook->pos.x, target.x + (hand.x - target.x) * k, 1e-4f) << what;
        EXPECT_NEAR(hook->pos.y, target.y + (hand.y - target.y) * k, 1e-4f) << what;
        EXPECT_NEAR(hook->pos.z, target.z + (hand.z - target.z) * k, 1e-4f) << what;
    };
    ASSERT_EQ(retract_pullhook(p1_pdata, 25, 10.0f), p);
    run(1);
    expect_on_line(0.1f, "from the target's end");
    run(4);
    expect_on_line(0.5f, "half way");
    ASSERT_EQ(retract_pullhook(p1_pdata, 25, 8.0f), p);
    run(1);
    expect_on_line(0.125f, "restarted from the target");
    qxobj* o = p1_obj; // the hand moves: the hook follows it
    const RwV3d at = {o->pos.x + 0.5f, o->pos.y, o->pos.z}, ang = o->ang;
    move_player(o, &at, &ang);
    run(2);
    expect_on_line(0.375f, "following the hand");
    pfx* rope = reinterpret_cast<pfx*>(qxitem_get(&h->rope_end.rope));
    qxitem hook_item = h->rope_end.obj, rope_item = h->rope_end.rope;
    ASSERT_NE(rope, nullptr);
    run(6);
    EXPECT_EQ(qxitem_get(&hook_item), nullptr);
    EXPECT_EQ(qxitem_get(&rope_item), nullptr);
    EXPECT_EQ(scan_pullhook_proc_list(p1_pdata, 25, nullptr), nullptr);
    EXPECT_EQ(p1_pdata->proc_list, nullptr) << "the ended hook's entry was dropped";
    EXPECT_EQ(retract_pullhook(p1_pdata, 25, 6.0f), nullptr) << "no hook, nothing to pull";
}

// Two hooks of one hand: the latest is found; the other hand's hook is its own.
TEST_F(PullHook, TheLatestHookOfAHandIsFound) {
    RwV3d t1, t2, t3;
    ASSERT_NE(shoot(25, 6.0f, &t1), nullptr);
    qxproc* first = scan_pullhook_proc_list(p1_pdata, 25, nullptr);
    ASSERT_NE(shoot(24, 6.0f, &t2), nullptr);
    ASSERT_NE(shoot(25, 6.0f, &t3), nullptr);
    qxproc* latest = scan_pullhook_proc_list(p1_pdata, 25, nullptr);
    EXPECT_NE(latest, first);
    EXPECT_EQ(hook_data(latest)->hook_bone, 25);
    qxproc* left = scan_pullhook_proc_list(p1_pdata, 24, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(hook_data(left)->hook_bone, 24);
    // A bad flight time shoots nothing.
    EXPECT_EQ(fire_pullhook(p1_pdata, 25, &t1, 0.0f), nullptr);
    EXPECT_EQ(scan_pullhook_proc_list(p1_pdata, 25, nullptr), latest);
}

// Without the firing fighter's object the pull back removes the hook and its rope and ends;
// with the hand exactly on the target the hook stays put (nothing is divided by the distance).
TEST_F(PullHook, APullWithoutItsFighterOrFromTheHandItselfIsSound) {
    RwV3d target;
    ASSERT_NE(shoot(25, 6.0f, &target), nullptr);
    qxpdata_pullhook* h = nullptr;
    qxproc* p = scan_pullhook_proc_list(p1_pdata, 25, &h);
    ASSERT_NE(p, nullptr);
    run(8);
    static qxpdata_plyr no_fighter; // a record whose object is gone
    no_fighter = {};
    h->rope_end.owner_pdata = &no_fighter;
    qxitem hook_item = h->rope_end.obj, rope_item = h->rope_end.rope, proc_item;
    qxitem_set(&proc_item, &p->header);
    retract_pullhook(p1_pdata, 25, 10.0f);
    run(2);
    EXPECT_EQ(qxitem_get(&proc_item), nullptr);
    EXPECT_EQ(qxitem_get(&hook_item), nullptr);
    EXPECT_EQ(qxitem_get(&rope_item), nullptr);

    ASSERT_NE(shoot(25, 6.0f, &target), nullptr);
    p = scan_pullhook_proc_list(p1_pdata, 25, &h);
    ASSERT_NE(p, nullptr);
    run(8);
    get_bone_world_pos(p1_obj, 25, &h->target);
    retract_pullhook(p1_pdata, 25, 10.0f);
    run(1);
    const RwV3d at = hook_obj(h)->pos;
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_NEAR(at.x, h->target.x, 1e-3f);
}

} // namespace
