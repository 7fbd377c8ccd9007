// The two fighter records, the active-fighter context and the throw hold, on two chain objects
// with body animation players.
#include "rig/anim_proc.h"
#include "rig/bone_matcher.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "tests/rig/RigFixture.h"

#include <cstdint>

namespace {

// A destroy hook receives the record and nothing else, so what it saw has to be left in globals.
// SetUp clears them to keep one test's calls out of the next.
s32 g_hook_calls = 0;
qxpdata_plyr* g_hook_record = nullptr;
void count_destroy(qxpdata_plyr* r) {
    ++g_hook_calls;
    g_hook_record = r;
}

f32 p_idle() {
    return 1.0f;
}

// Fixture for one or two complete fighters. The code under test works through global pointers, so
// SetUp and TearDown clear them around each test, while Fighter and Pair build the records that a
// test then makes active through apdata.
class Plyr : public rigtest::RigTest {
  protected:
    void SetUp() override {
        RigTest::SetUp();
        p1_pdata = p2_pdata = nullptr;
        p1_obj = p2_obj = nullptr;
        plyr_pdata = his_pdata = nullptr;
        plyr_obj = his_obj = nullptr;
        plyr_anim_proc = nullptr;
        plyr_anim_pdata = nullptr;
        apdata = nullptr;
        g_hook_calls = 0;
        g_hook_record = nullptr;
    }
    void TearDown() override {
        // The globals are cleared before the base fixture tears down, so that they no longer name
        // the fighters' data while it goes away.
        p1_pdata = p2_pdata = nullptr;
        p1_obj = p2_obj = nullptr;
        apdata = nullptr;
        RigTest::TearDown();
    }
    // A fighter: record, object (a bones chain) and body player.
    qxpdata_plyr* Fighter(qxobj** out_obj, qxpdata_anim** out_body) {
        // There are two records in all, so a test can call this at most twice unless it gives a
        // record back in between.
        qxpdata_plyr* r = get_qxpdata_plyr();
        EXPECT_NE(r, nullptr);
        qxobj* o = MakeObject({{0x1, 0, {0, 1, 0}}, {0x2, 1, {0, 2, 0}}});
        static const s32 list[] = {0x1, 0x2, 0};
        EXPECT_EQ(build_bones_tbl(o, list), 1);
        // Records refer to objects through qxitem handles, not bare pointers: once the target is
        // destroyed, qxitem_get gives null. The tests below depend on that.
        qxitem_set(&r->obj, &o->header);
        qxpdata_anim* body = nullptr;
        qxproc* proc = create_qxproc_anim(PID_ANIM, p_idle, &body);
        EXPECT_NE(proc, nullptr);
        // The body player and the record must name the same object, since the context takes the
        // object from one and the animation from the other.
        qxitem_set(&body->obj, &o->header);
        // This handle names the process, not its data; pw_plyr has to find both plyr_anim_proc and
        // plyr_anim_pdata from it.
        qxitem_set(&r->body_anim, &proc->header);
        if (out_obj) *out_obj = o;
        if (out_body) *out_body = body;
        return r;
    }
    // Links the two fighters in both directions, so that either one can be made active and find
    // its opponent.
    void Pair() {
        p1_pdata = Fighter(&p1_obj, &body1_);
        p2_pdata = Fighter(&p2_obj, &body2_);
        p1_pdata->his_pdata = p2_pdata;
        p1_pdata->his_obj = p2_obj;
        p2_pdata->his_pdata = p1_pdata;
        p2_pdata->his_obj = p1_obj;
    }
    qxpdata_anim* body1_ = nullptr;
    qxpdata_anim* body2_ = nullptr;
};

TEST_F(Plyr, TwoRecordsAndAFreeList) {
    qxpdata_plyr* a = get_qxpdata_plyr();
    qxpdata_plyr* b = get_qxpdata_plyr();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // With both records in use the request fails with null; a live record is not recycled.
    EXPECT_EQ(get_qxpdata_plyr(), nullptr);
    for (qxpdata_plyr* r : {a, b}) {
        EXPECT_EQ(r->header.vtbl, &vtbl_qxpdata_plyr);
        EXPECT_NE(r->header.instance, 0u);
        EXPECT_EQ(r->active_style_slot, 0) << "the slot advance turns the initial -1 into 0";
        EXPECT_EQ(r->style_anims, &r->styles[0]);
        EXPECT_NE(r->script_pool.base, nullptr);
        EXPECT_EQ(r->script_pool.size, PLYR_SCRIPT_POOL_SIZE);
        EXPECT_EQ(r->facial_damage, 0.0f);
    }
    // The record comes back at the same address, so the instance number is what tells its new use
    // from the old one. It is 0 while the record is free and must differ after reuse.
    const u32 old = a->header.instance;
    qxhdr_destroy(&a->header);
    EXPECT_EQ(a->header.instance, 0u);
    EXPECT_EQ(a->script_pool.base, nullptr);
    qxpdata_plyr* again = get_qxpdata_plyr();
    EXPECT_EQ(again, a);
    EXPECT_NE(again->header.instance, old);
    // The reset clears the pool: both records are free again.
    init_qxpdata_plyrs();
    EXPECT_NE(get_qxpdata_plyr(), nullptr);
    EXPECT_NE(get_qxpdata_plyr(), nullptr);
    EXPECT_EQ(get_qxpdata_plyr(), nullptr);
}

TEST_F(Plyr, DestroyingARecordTakesItsObjectsButNotTheHeldOne) {
    qxobj* me = nullptr;
    qxpdata_plyr* r = Fighter(&me, nullptr);
    // Three objects with different fates: the weapon must go with the record, the held object must
    // survive, and the third is destroyed beforehand so that the record carries a dead handle
    // which its destruction has to tolerate.
    qxobj* weapon = MakeObject({{0x1, 0, {0, 0, 0}}});
    qxobj* held = MakeObject({{0x1, 0, {0, 0, 0}}});
    qxobj* gone = MakeObject({{0x1, 0, {0, 0, 0}}});
    qxitem_set(&r->weapon2, &weapon->header);
    qxitem_set(&r->held_obj, &held->header);
    qxitem_set(&r->aux_weapon_reflection, &gone->header);
    destroy_qxobj(gone);
    // The surface needs real memory from get_mem, because destroying the record must release it
    // and reset the pointer to null.
    r->blood.blood_surface.polys = static_cast<bld_poly*>(get_mem(sizeof(bld_poly)));
    r->destroy_hook = count_destroy;
    // The record's own handles are cleared along with it, so whether the objects survived is asked
    // through separate handles taken beforehand.
    qxitem w, h, m;
    qxitem_set(&w, &weapon->header);
    qxitem_set(&h, &held->header);
    qxitem_set(&m, &me->header);
    destroy_qxpdata_plyr(r);
    EXPECT_EQ(g_hook_calls, 1);
    EXPECT_EQ(g_hook_record, r);
    EXPECT_EQ(qxitem_get(&m), nullptr);
    EXPECT_EQ(qxitem_get(&w), nullptr);
    EXPECT_NE(qxitem_get(&h), nullptr);
    EXPECT_EQ(r->blood.blood_surface.polys, nullptr);
    EXPECT_EQ(qxitem_get(&r->obj), nullptr);
    // Destroyed again (its process's data node released later): nothing happens twice.
    destroy_qxpdata_plyr(r);
    EXPECT_EQ(g_hook_calls, 1);
    // Freeing the record twice would link it to itself, and the list would then hand out the same
    // record forever. Its next pointer must therefore lead elsewhere.
    EXPECT_EQ(free_qxpdata_plyrs, r);
    EXPECT_NE(r->next_free, r);
}

TEST_F(Plyr, TheContextWithOneAndWithTwoFighters) {
    qxobj* o = nullptr;
    qxpdata_anim* body = nullptr;
    p1_pdata = Fighter(&o, &body);
    p1_obj = o;
    // pw_plyr is given null here, so the record that it makes active comes from apdata.
    apdata = &p1_pdata->header;
    pw_plyr(nullptr);
    EXPECT_EQ(plyr_pdata, p1_pdata);
    EXPECT_EQ(plyr_obj, o);
    EXPECT_EQ(plyr_anim_pdata, body);
    EXPECT_NE(plyr_anim_proc, nullptr);
    EXPECT_EQ(his_obj, nullptr) << "one fighter: no opponent";
    EXPECT_EQ(active_cmdscript, nullptr);
    // The post-sleep keeps the body player's state and clears the context.
    static const u8 dummy_anim[4] = {};
    body->cur.anim = reinterpret_cast<const qxa_hdr*>(dummy_anim);
    body->cur.flags = 0x23;
    body->cur.lo_frame = 2;
    body->cur.hi_frame = 9;
    ps_plyr(nullptr);
    EXPECT_EQ(p1_pdata->saved_anim.anim, body->cur.anim);
    EXPECT_EQ(p1_pdata->saved_anim.flags, 0x23u);
    EXPECT_EQ(p1_pdata->saved_anim.hi_frame, 9.0f);
    EXPECT_EQ(plyr_pdata, nullptr);
    EXPECT_EQ(plyr_obj, nullptr);
    EXPECT_EQ(plyr_anim_pdata, nullptr);

    // A dead body player is not read: the saved state stays.
    qxhdr_destroy(qxitem_get(&p1_pdata->body_anim));
    pw_plyr(nullptr);
    EXPECT_EQ(plyr_anim_proc, nullptr);
    ps_plyr(nullptr);
    EXPECT_EQ(p1_pdata->saved_anim.flags, 0x23u);

    // Two fighters: the opponent and the interpreter too.
    p2_pdata = Fighter(&p2_obj, nullptr);
    // One direction is enough, because fighter 1 is the active one and the opponent is looked up
    // from its record.
    p1_pdata->his_pdata = p2_pdata;
    p1_pdata->his_obj = p2_obj;
    pw_plyr(nullptr);
    EXPECT_EQ(his_pdata, p2_pdata);
    EXPECT_EQ(his_obj, p2_obj);
    // The interpreter is set just when there is an opponent; with a single fighter the same call
    // left it null above.
    EXPECT_EQ(active_cmdscript, &p1_pdata->interpreter);
    ps_plyr(nullptr);
    EXPECT_EQ(his_obj, nullptr);
    EXPECT_EQ(active_cmdscript, nullptr);
}

TEST_F(Plyr, BecomeAndExitRestoreTheCallersDataAlsoWhenNested) {
    Pair();
    // Plain data that belongs to no fighter, so getting it back cannot be confused with being left
    // on one of the two records.
    qxhdr* mine = get_qxpdata_generic(16);
    apdata = mine;
    become_plyr2_proc();
    EXPECT_EQ(apdata, &p2_pdata->header);
    EXPECT_EQ(plyr_pdata, p2_pdata);
    EXPECT_EQ(his_pdata, p1_pdata);
    // The swap changes who is active but not what was saved: the exit that follows still returns
    // to the caller's data.
    swap_active_plyr_proc();
    EXPECT_EQ(plyr_pdata, p1_pdata) << "the swap names the opponent";
    exit_plyr_proc();
    EXPECT_EQ(apdata, mine);
    EXPECT_EQ(plyr_pdata, nullptr);
    EXPECT_EQ(qxitem_get(&apdata_save), nullptr);

    // Nested: each exit gives back what its own become replaced.
    become_plyr1_proc();
    become_plyr2_proc();
    // apdata_save names the innermost caller's data, fighter 1 at this point. The outer caller's
    // data must be kept as well, because the second exit below still has to find it.
    EXPECT_EQ(qxitem_get(&apdata_save), &p1_pdata->header);
    exit_plyr_proc();
    EXPECT_EQ(apdata, &p1_pdata->header);
    EXPECT_EQ(plyr_pdata, p1_pdata) << "the outer section's fighter is active again";
    exit_plyr_proc();
    EXPECT_EQ(apdata, mine);
    EXPECT_EQ(plyr_pdata, nullptr);
    // An exit without a become leaves no data.
    exit_plyr_proc();
    EXPECT_EQ(apdata, nullptr);
    qxhdr_destroy(mine);
}

TEST_F(Plyr, TheThrowHoldAndItsRelease) {
    Pair();
    // Starting with all eight bits set makes visible exactly which ones the hold takes away.
    p2_obj->placement_flags = 0xFF;
    p1_obj->placement_flags = 0xFF;
    apdata = &p1_pdata->header;
    pw_plyr(nullptr);
    // A value of 2 mirrors a fighter and 1 sets it back, as the second call shows. The flag must
    // change on both the object and its body player.
    bone_matcher* m = plyr_grab_other_flip_states(2, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(p1_obj->state_flags & QXOBJ_MIRRORED);
    EXPECT_TRUE(body1_->cur.flags & ANIM_MIRRORED);
    EXPECT_TRUE(p2_obj->state_flags & QXOBJ_MIRRORED);
    EXPECT_TRUE(body2_->cur.flags & ANIM_MIRRORED);
    // The mask removes 0xBA, which leaves 0x45 on the held fighter. The holder loses 0x18 and
    // keeps 0xE7.
    EXPECT_EQ(p2_obj->placement_flags, 0xFF & ~(0x80 | 0x10 | 0x02 | 0x20 | 0x08));
    EXPECT_EQ(p1_obj->placement_flags, 0xFF & ~(0x10 | 0x08));
    EXPECT_EQ(qxitem_get(&p1_pdata->held_obj), &p2_obj->header);
    EXPECT_EQ(m->flags, BM_KEEP_ROT_B | BM_ANGLES_FACING | BM_SHARE_ENDS);
    EXPECT_EQ(m->share, 0.75f);
    EXPECT_EQ(m->ticks_left, 5.0f);
    EXPECT_EQ(qxitem_get(&m->obj_a), &p1_obj->header);
    EXPECT_EQ(qxitem_get(&m->obj_b), &p2_obj->header);

    // Again while holding: only my flips change, the same matcher comes back.
    EXPECT_EQ(plyr_grab_other_flip_states(1, 1), m);
    EXPECT_FALSE(p1_obj->state_flags & QXOBJ_MIRRORED);
    EXPECT_FALSE(body1_->cur.flags & ANIM_MIRRORED);
    EXPECT_TRUE(p2_obj->state_flags & QXOBJ_MIRRORED);

    // The matcher does not outlive the release, so its end is observed through a handle and not
    // through the pointer.
    qxitem mi;
    qxitem_set(&mi, &m->header);
    release_other_player();
    EXPECT_EQ(qxitem_get(&mi), nullptr);
    EXPECT_EQ(qxitem_get(&p1_pdata->hold_matcher), nullptr);
    EXPECT_EQ(qxitem_get(&p1_pdata->held_obj), nullptr);
    EXPECT_EQ(p2_obj->placement_flags, 0xFF);
    EXPECT_EQ(p1_obj->placement_flags, 0xFF);

    // A release without a hold only gives the active fighter its two flags back.
    p1_obj->placement_flags = 0;
    p2_obj->placement_flags = 0;
    release_other_player();
    EXPECT_EQ(p1_obj->placement_flags, 0x10 | 0x08);
    EXPECT_EQ(p2_obj->placement_flags, 0);
}

TEST_F(Plyr, ASpawnedAnimationProcessKnowsTheFighterAndTheValue) {
    Pair();
    apdata = &p1_pdata->header;
    pw_plyr(nullptr);
    // The value is an animation's address: it must reach the routine whole.
    static const u32 animation = 0;
    // An address may need more than 32 bits, so the value travels as uintptr_t; a narrower
    // parameter on the way would cut it off.
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(&animation);
    plyr_spawn_anim(value, p_idle);
    set_attack_type(7);
    EXPECT_EQ(p1_pdata->attack_type, 7u);
    qxproc* found = nullptr;
    // The new process is looked for in the active list. Both fighters' body players have the same
    // PID_ANIM, so the priority is needed to single it out.
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        if (p->pid == PID_ANIM && p->priority == PRIORITY_ANIM2) found = p;
    }
    ASSERT_NE(found, nullptr);
    // The process keeps its animation data as the first node of its data list. The casts rely on
    // the header being the first member.
    qxpdata_anim* a = reinterpret_cast<qxpdata_anim*>(first_qxhdr(&found->data_list));
    EXPECT_EQ(qxitem_get(&a->obj), &p1_obj->header);
    EXPECT_EQ(qxitem_get(&a->plyr), &p1_pdata->header);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a->pose_b), value);
}

} // namespace

namespace {

// The flash point from the fighter table's weapon 1, refused for fighters without a weapon.
TEST_F(Plyr, FlashPointAndTexturesOfTheFightersWeapon) {
    Pair();
    p1_obj->pos = {0, 0, 0};
    // The distance is 5, from 3 and 4, which gives the unit direction used for the expected
    // points.
    p2_obj->pos = {3, 0, 4}; // d = (0.6, 0, 0.8)
    // The expected point is the reach times the direction, with the height as y. For fighter 0 a
    // reach of 0.2 gives 0.2 * 0.6 = 0.12 and 0.2 * 0.8 = 0.16 at height 0.7; refused cases expect
    // a zero vector.
    const struct {
        s32 fighter, style;
        RwV3d point;
        u32 spark, flash;
    } cases[] = {
        {0, 0, {0.12f, 0.7f, 0.16f}, 0x1007E, 0x1007F},  // weapon 0x1F0C
        {12, 2, {0.03f, 0.6f, 0.04f}, 0x1007E, 0x1007F}, // 0x1F00
        {20, 2, {0, 0, 0}, 0, 0},                        // 0x1F06: no flash
        {1, 0, {0.36f, 0.6f, 0.48f}, 0, 0},              // outside the weapon style
        {1, 2, {0, 0, 0}, 0, 0},                         // 0x1F19: reach 0.22, height -0.15
        {8, 2, {0, 0, 0}, 0, 0},                         // no weapon in the table
        {PLYR_NO_FIGHTER, 2, {0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fighter);
        p1_pdata->fighter_id = c.fighter;
        p1_pdata->active_style_slot = c.style;
        // Left uninitialised on purpose of the check: where the point is refused, the function
        // itself has to write the zeros.
        RwV3d out;
        weapon_fetch_flash_point(p1_pdata, &out);
        // Worked out here and not in the table: 0.22 * 0.6 = 0.132 and 0.22 * 0.8 = 0.176. The
        // zeros in this table row are not compared.
        if (c.fighter == 1 && c.style == 2) {
            EXPECT_NEAR(out.x, 0.132f, 1e-5f);
            EXPECT_NEAR(out.y, -0.15f, 1e-6f);
            EXPECT_NEAR(out.z, 0.176f, 1e-5f);
            continue;
        }
        EXPECT_NEAR(out.x, c.point.x, 1e-5f);
        EXPECT_NEAR(out.y, c.point.y, 1e-6f);
        EXPECT_NEAR(out.z, c.point.z, 1e-5f);
        if (c.fighter != 1) {
            EXPECT_EQ(weapon_fetch_plyrs_wpn_id(p1_pdata, 0), c.spark);
            EXPECT_EQ(weapon_fetch_plyrs_wpn_id(p1_pdata, 1), c.flash);
        }
    }
    // The last case left the record without a fighter, and the answer is 0. Setting the weapon 2
    // handle alone turns it into 1, with the opponent's object serving as a live target.
    EXPECT_EQ(plyr_check_has_weapon(p1_pdata), 0);
    qxitem_set(&p1_pdata->weapon2, &p2_obj->header);
    EXPECT_EQ(plyr_check_has_weapon(p1_pdata), 1);
}

} // namespace
