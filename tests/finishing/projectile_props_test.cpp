// The props that ride a bare projectile on fights of the built-in disc: fighter 15's fans,
// fighter 3's hat and fighter 12's skull, with their companions' release, riding, deflection,
// impalement, return and bite, and a projectile that ends before its prop leaves the hand.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol_hat_skull.h"
#include "fight/move_primitives.h"
#include "kernel/mtRand2.h"
#include "rig/anim_proc.h"
#include "rig/anim_record.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/weapon.h"
#include "stage/cam.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/finishing/ProjectileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

class Props : public ProjectileFixture {
  protected:
    void TearDown() override {
        blood_type_level = 4;
        ProjectileFixture::TearDown();
    }
    static qxpdata_anim* body() {
        auto* p = reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim));
        return p ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p)) : nullptr;
    }
    // Player 1's body held at a frame of what it plays (or of anim).
    static void hold_body(f32 frame, const qxa_hdr* anim = nullptr) {
        qxpdata_anim* a = body();
        ASSERT_NE(a, nullptr);
        if (anim) set_anim_script(a, anim, ANIM_MODE_HOLD);
        a->cur.rate = 0.0f;
        a->cur.frame = frame;
    }
    static qxproc* proc_of(u32 pid) {
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
            if (reinterpret_cast<qxproc*>(n->object)->pid == pid)
                return reinterpret_cast<qxproc*>(n->object);
        return nullptr;
    }
    static void duck() { p2_pdata->state = ST_CROUCHED; }
    static qxobj* slot(const qxitem& i) { return reinterpret_cast<qxobj*>(qxitem_get(&i)); }
    static s32 gushers() { return live(PID_GUSHER); }
    // The hat-throw lock on player 1 for the ticks.
    static void lock_hat(s32 ticks) {
        qxpdata_plyr* saved = plyr_pdata;
        plyr_pdata = p1_pdata;
        disable_this_move_exec(MOVE_HAT_THROW, ticks);
        plyr_pdata = saved;
    }
    static void unlock_hat() {
        for (plyr_disabled_move& m : p1_pdata->disabled_moves)
            m = {};
    }
};

// ---- fans ----

// The release waits for frame 10 of whatever the body plays, with nothing hit before it: a throw
// cut short by another animation lets go when that one reaches frame 10.
TEST_F(Props, TheFansLeaveTheHandsAtFrame10OfWhateverPlays) {
    fight(15, 19);
    qxobj* f1 = slot(p1_pdata->weapon1);
    qxobj* f2 = slot(p1_pdata->weapon2);
    ASSERT_TRUE(f1 && f2) << "fighter 15 holds two fans";
    const s32 style = p1_pdata->active_style_slot;
    hold_body(3.0f);
    tra_projectile_pdata* t = throw_by(start_seluvra_fan_throw);
    ASSERT_NE(t, nullptr);
    run(30);
    EXPECT_EQ(t->hit_radius_sq, 0.0f);
    EXPECT_EQ(p2_life, 1.0f);
    EXPECT_EQ(slot(p1_pdata->weapon1), f1) << "still in her hands";
    // Another animation from frame 0: nothing until its frame 10.
    hold_body(9.0f, static_cast<const qxa_hdr*>(p1_pdata->own_anims[1]));
    run(3);
    EXPECT_EQ(slot(p1_pdata->weapon1), f1);
    hold_body(10.0f);
    run(1);
    EXPECT_EQ(slot(p1_pdata->weapon1), nullptr);
    EXPECT_EQ(slot(p1_pdata->thrown1), f1) << "for reload_fan";
    EXPECT_EQ(slot(p1_pdata->thrown2), f2);
    EXPECT_NEAR(f1->spin.x, 0.2f, 1e-6f);
    EXPECT_NEAR(f2->spin.x, 0.4f, 1e-6f);
    EXPECT_NE(p1_pdata->active_style_slot, style) << "out of her weapon style";
    EXPECT_TRUE(obj_of(t)->motion_flags & QXOBJ_VELOCITY);
    run(1);
    EXPECT_EQ(t->hit_radius_sq, 0.2f);
}

struct fan_hit_case {
    const char* name;
    s32 victim;
    bool blocks;
    u32 forced_state; // held on the victim after the hit, 0 none
    bool deflected, impaled;
};
const fan_hit_case kFanHits[] = {
    {"fighter 8", 8, false, 0, true, false},
    {"a block", 19, true, 0, true, false},
    {"impaled", 19, false, ST_REACTION_FAN, false, true},
    {"another reaction", 19, false, ST_NORMAL, false, false},
};

class FanHits : public Props, public ::testing::WithParamInterface<fan_hit_case> {};

// Fighter 8 and a block deflect; state 0x608 two ticks after the hit impales on two matchers
// with two gushers; any other state leaves the fans riding until the die routine hides them.
TEST_P(FanHits, WhatTheFansDo) {
    const fan_hit_case& c = GetParam();
    fight(15, c.victim);
    if (c.blocks) {
        p2_pdata->computer_controlled = 1;
        p2_pdata->state = p2_pdata->previous_state = ST_BLOCK;
    }
    qxobj* f1 = slot(p1_pdata->weapon1);
    qxobj* f2 = slot(p1_pdata->weapon2);
    hold_body(12.0f);
    tra_projectile_pdata* t = throw_by(start_seluvra_fan_throw);
    ASSERT_NE(t, nullptr);
    const s32 before = gushers();
    ASSERT_TRUE(run_until([&] { return t->state == TRA_DYING; }, 200)) << "hit";
    run(6, [&](s32) {
        if (c.forced_state) p2_pdata->state = c.forced_state;
        return true;
    });
    const bool flying =
        (f1->motion_flags & QXOBJ_VELOCITY) && (f2->motion_flags & QXOBJ_VELOCITY);
    EXPECT_EQ(flying, c.deflected);
    EXPECT_EQ(slot(p2_pdata->impaled1) == f1 && slot(p2_pdata->impaled2) == f2, c.impaled);
    EXPECT_EQ(qxitem_get(&p2_pdata->impaled1_matcher) != nullptr, c.impaled);
    EXPECT_EQ(gushers() - before, c.impaled ? 2 : 0);
    if (!c.deflected && !c.impaled) {
        EXPECT_TRUE((f1->state_flags & QXOBJ_HIDDEN) && (f2->state_flags & QXOBJ_HIDDEN))
            << "hidden with the projectile's end";
    }
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, FanHits, ::testing::ValuesIn(kFanHits),
                         [](const auto& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// A fan sent at the camera whooshes once as it passes, and the pair ends beyond 1.5 arena radii.
TEST_F(Props, AFanAtTheCameraWhooshesOnce) {
    fight(15, 19);
    duck(); // flies on past the victim
    hold_body(12.0f);
    ASSERT_NE(throw_by(start_seluvra_fan_throw), nullptr);
    run(3);
    qxproc* c = proc_of(PID_SELUVRA_FAN);
    ASSERT_NE(c, nullptr);
    auto* d = reinterpret_cast<qxpdata_seluvra_fan*>(pdata_of_proc(c));
    // A seed whose deflection goes at the camera.
    u32 seed = 1;
    for (;; ++seed) {
        sgenrand(seed);
        sfrand(75.0f);
        if (randu0(100) <= 10) break;
    }
    xfer_proc(c, pfx_seluvra_fan_deflect_setup);
    fighttest::sounds().clear();
    sgenrand(seed);
    run(1);
    ASSERT_EQ(d->whoosh_pending, 1);
    EXPECT_TRUE(run_until([] { return live(PID_SELUVRA_FAN) == 0; }, 600)) << "out of the arena";
    EXPECT_EQ(fighttest::count_of(425), 1);
}

// The projectile ending before the release leaves the fans with her, as they were, her style
// unchanged; the companion ends and touches nothing of the projectile afterwards.
TEST_F(Props, AProjectileEndingBeforeTheReleaseLeavesTheFans) {
    fight(15, 19);
    qxobj* f1 = slot(p1_pdata->weapon1);
    const u8 held = f1->motion_flags;
    const s32 style = p1_pdata->active_style_slot;
    hold_body(2.0f);
    ASSERT_NE(throw_by(start_seluvra_fan_throw), nullptr);
    run(2);
    ASSERT_TRUE(in_p1([] { plyr_kill_tra_projectile(); }));
    run(3);
    hold_body(15.0f);
    run(3);
    EXPECT_EQ(live(PID_SELUVRA_FAN), 0);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0);
    EXPECT_EQ(slot(p1_pdata->weapon1), f1);
    EXPECT_EQ(f1->motion_flags, held);
    EXPECT_EQ(slot(p1_pdata->thrown1), nullptr);
    EXPECT_EQ(p1_pdata->active_style_slot, style);
}

// ---- hat ----

class Hat : public Props {
  protected:
    void SetUp() override {
        Props::SetUp();
        fight(3, 19);
        hat_ = slot(p1_pdata->aux_weapon);
        ASSERT_NE(hat_, nullptr) << "fighter 3 wears his hat";
        own_oid_ = hat_->oid;
    }
    // A copy of what the body plays, named as the hat throw, held at frame.
    void play_named_throw(f32 frame) {
        const qxpdata_anim* a = body();
        const auto* src = reinterpret_cast<const u8*>(a->cur.anim);
        auto be32 = [&](u32 at) {
            return u32(src[at]) << 24 | u32(src[at + 1]) << 16 | u32(src[at + 2]) << 8 | src[at + 3];
        };
        const u32 channels = be32(QXA_OFFSET_CHANNEL_COUNT);
        const u32 size = be32(QXA_OFFSET_CHANNELS + channels * QXA_CHANNEL_HEADER_SIZE + 8);
        named_.assign(src, src + size);
        std::memset(named_.data() + 4, 0, QXA_FREE_BYTES - 4);
        std::memcpy(named_.data() + 4, "PT_zehnupavro.mka", 17);
        hold_body(frame, reinterpret_cast<const qxa_hdr*>(named_.data()));
    }
    bool back_on_his_head() const {
        return slot(p1_pdata->aux_weapon) == hat_ && hat_->oid == own_oid_;
    }
    qxobj* hat_ = nullptr;
    u32 own_oid_ = 0;
    std::vector<u8> named_;
};

// Cut short before frame 18, the throw puts the hat back at once with its own id.
TEST_F(Hat, AThrowCutShortReturnsTheHat) {
    hold_body(5.0f); // the stance, not the throw
    tra_projectile_pdata* t = throw_by(start_zehnupavro_hat_throw);
    ASSERT_NE(t, nullptr);
    run(3);
    EXPECT_TRUE(back_on_his_head());
    EXPECT_EQ(live(PID_ZEHNUPAVRO_HAT), 0);
    EXPECT_TRUE(run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 5));
    EXPECT_EQ(p2_life, 1.0f);
}

// Released at frame 18 with its sounds and trail; a hit makes it rise with the trail's burst,
// and the lock running out brings it back.
TEST_F(Hat, ReleasedAtFrame18AndRisingAfterAHit) {
    play_named_throw(10.0f);
    lock_hat(400);
    tra_projectile_pdata* t = throw_by(start_zehnupavro_hat_throw);
    ASSERT_NE(t, nullptr);
    run(10);
    EXPECT_EQ(slot(p1_pdata->aux_weapon), hat_) << "held for throwing";
    EXPECT_EQ(hat_->oid, WEAPON_ID_FIRST + 37);
    EXPECT_EQ(t->hit_radius_sq, 0.0f);
    fighttest::sounds().clear();
    hold_body(18.0f);
    run(2);
    EXPECT_EQ(slot(p1_pdata->aux_weapon), nullptr);
    EXPECT_EQ(fighttest::count_of(245), 1);
    EXPECT_EQ(live(HAT_TRAIL_ID), 1);
    EXPECT_EQ(t->hit_radius_sq, 0.3f);
    ASSERT_TRUE(run_until([] { return p2_life < 1.0f; }, 200));
    run(2);
    EXPECT_EQ(hat_->vel.y, 0.05f);
    EXPECT_EQ(live(HAT_BURST_ID), 2) << "the trail's burst and the blood from the head";
    EXPECT_FALSE(back_on_his_head()) << "flies on while the lock holds";
    unlock_hat();
    run(2);
    EXPECT_TRUE(back_on_his_head());
    EXPECT_EQ(live(PID_ZEHNUPAVRO_HAT), 0);
}

// The lock running out while the hat rides snaps it back and ends the projectile; returning it
// again changes nothing.
TEST_F(Hat, TheLockEndingInFlightSnapsItBack) {
    duck();
    play_named_throw(20.0f);
    lock_hat(12);
    tra_projectile_pdata* t = throw_by(start_zehnupavro_hat_throw);
    ASSERT_NE(t, nullptr);
    run(3);
    ASSERT_EQ(slot(p1_pdata->aux_weapon), nullptr) << "in flight";
    ASSERT_TRUE(run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 30));
    run(1);
    EXPECT_TRUE(back_on_his_head());
    EXPECT_EQ(live(PID_ZEHNUPAVRO_HAT), 0);
    const bone_matcher* m = find_bone_matcher_for_obj(&p1_pdata->item_matchers, hat_);
    EXPECT_NE(m, nullptr) << "one matcher holds it";
}

// The projectile ending before the release returns the hat and ends the companion.
TEST_F(Hat, AProjectileEndingBeforeTheReleaseReturnsTheHat) {
    play_named_throw(4.0f);
    lock_hat(400);
    ASSERT_NE(throw_by(start_zehnupavro_hat_throw), nullptr);
    run(2);
    ASSERT_TRUE(in_p1([] { plyr_kill_tra_projectile(); }));
    run(3);
    hold_body(30.0f);
    run(2);
    EXPECT_TRUE(back_on_his_head());
    EXPECT_EQ(live(PID_ZEHNUPAVRO_HAT), 0);
}

// ---- skull ----

// Sound 140 plays even when the spawn fails; a thrower whose art holds no skull sends the
// projectile to its die routine at once, leaving no companion.
TEST_F(Props, TheSkullSoundPlaysWhenTheSpawnFails) {
    fight(12, 19);
    fighttest::sounds().clear();
    ASSERT_TRUE(in_p1([] {
        plyr_pdata = nullptr; // no thrower record: nothing spawns
        start_duskelvehra_skull();
        plyr_pdata = p1_pdata;
    }));
    EXPECT_EQ(fighttest::count_of(140), 1);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0);
    fight(4, 19);
    fighttest::sounds().clear();
    ASSERT_TRUE(in_p1([] { start_duskelvehra_skull(); }));
    EXPECT_EQ(fighttest::count_of(140), 1);
    EXPECT_TRUE(run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 5));
    EXPECT_EQ(live(PID_DUSKELVEHRA_SKULL), 0);
}

struct bite_case {
    s32 gore;
    bool skull_blood;
};
class SkullBite : public Props, public ::testing::WithParamInterface<bite_case> {};

// A clean hit: three ticks closing in, 70 ticks biting at bone 9 of a victim who walks away,
// then the heavy bleed at region 9 and free flight; the skull's own blood only above gore 1.
TEST_P(SkullBite, FollowsTheVictimThenBleedsHim) {
    const bite_case& c = GetParam();
    fight(12, 19);
    blood_type_level = c.gore;
    ASSERT_NE(throw_by(start_duskelvehra_skull), nullptr);
    qxproc* p = proc_of(PID_DUSKELVEHRA_SKULL);
    ASSERT_NE(p, nullptr) << "the skull is on the disc";
    auto* d = reinterpret_cast<qxpdata_duskelvehra_skull*>(pdata_of_proc(p));
    qxobj* skull = slot(d->skull);
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(skull->scale.x, 0.6f);
    EXPECT_EQ(skull->light_mask, 0x10u);
    EXPECT_EQ(skull->num_bones, 2) << "root and jaw";
    EXPECT_NE(qxitem_get(&d->chew_anim), nullptr) << "it chews";
    ASSERT_TRUE(run_until([] { return p2_life < 1.0f; }, 200));
    run(4);
    const RwV3d bite = {0.0f, 0.0f, 0.32f};
    for (s32 i = 0; i < 60; ++i) {
        p2_obj->pos.x += 0.01f;
        run(1);
        RwV3d at;
        get_bone_offset_world_pos(p2_obj, 9, &bite, &at);
        const f32 dx = skull->pos.x - at.x, dz = skull->pos.z - at.z;
        ASSERT_LT(std::sqrt(dx * dx + dz * dz), 0.05f) << "tick " << i << " of the bite";
    }
    EXPECT_EQ(live(SKULL_BLOOD_ID), c.skull_blood ? 1 : 0);
    run(15);
    RwV3d at;
    get_bone_offset_world_pos(p2_obj, 9, &bite, &at);
    EXPECT_GT(std::fabs(skull->pos.x - at.x) + std::fabs(skull->pos.z - at.z), 0.3f) << "flown off";
    if (c.gore >= blood_type_list[BLOOD_GATE_BLEEDING]) { // the heavy bleed's own gate
        bool bleeds_at_9 = false;
        for (const bleed_record* b : fxtest::bleed_records()) bleeds_at_9 |= b->hit_bone == 9;
        EXPECT_TRUE(bleeds_at_9);
    }
    EXPECT_TRUE(run_until([] { return live(PID_DUSKELVEHRA_SKULL) == 0; }, 600)) << "out of the arena";
}
INSTANTIATE_TEST_SUITE_P(Gore, SkullBite, ::testing::Values(bite_case{0, false}, bite_case{1, false},
                                           bite_case{2, true}, bite_case{3, true}),
                         [](const auto& i) { return "gore" + std::to_string(i.param.gore); });

} // namespace
