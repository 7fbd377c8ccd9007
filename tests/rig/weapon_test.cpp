// Weapons carried on fighter bones by bone matchers, their trails, impalement and reload, on
// objects built in code: two 26-bone fighters, 9-bone weapons and 26-bone trails, run by the
// scheduler with the bones, matcher and cloth processes.
#include "kernel/qx_math.h"
#include "kernel/qx_sobj.h"
#include "rig/bone_matcher.h"
#include "rig/cloth.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "stage/bgnd.h"
#include "tests/rig/RigFixture.h"

namespace {

using rigtest::tree_bone;

void expect_v3(const RwV3d& v, RwV3d e, const char* what, f32 tol = 1e-4f) {
    EXPECT_NEAR(v.x, e.x, tol) << what;
    EXPECT_NEAR(v.y, e.y, tol) << what;
    EXPECT_NEAR(v.z, e.z, tol) << what;
}

bool on_list(const qxobj* o, qxlist* list) {
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object == &o->header) return true;
    return false;
}

bool hidden(const qxitem& i) {
    const qxobj* o = reinterpret_cast<const qxobj*>(qxitem_get(&i));
    return !o || (o->state_flags & QXOBJ_HIDDEN);
}

class Weapon : public rigtest::RigTest {
  protected:
    void SetUp() override {
        RigTest::SetUp();
        ASSERT_NE(start_bone_hierarchy_proc(), nullptr);
        ASSERT_NE(start_cloth_proc(), nullptr);
        init_weapon_trails();
        bgnd_flags = 0;
        me_ = Fighter(0x1001, &me_obj_);
        him_ = Fighter(0x1002, &him_obj_);
        me_->his_pdata = him_;
        him_->his_pdata = me_;
        me_->his_obj = him_obj_;
        him_->his_obj = me_obj_;
        plyr_pdata = me_;
        plyr_obj = me_obj_;
    }
    void TearDown() override {
        plyr_pdata = nullptr;
        plyr_obj = nullptr;
        discard_list(&weapon_trail_qxobj_list);
        bgnd_flags = 0;
        RigTest::TearDown();
    }

    // A fighter: 26 bones, each hanging from the root at its own place.
    qxpdata_plyr* Fighter(u32 oid, qxobj** out) {
        static s32 list[27];
        std::vector<tree_bone> t;
        for (s32 i = 0; i < 26; ++i) {
            list[i] = 0x1000 + i;
            t.push_back({0x1000 + i, i ? 0x1000 : 0, {0.05f * f32(i), 1.0f + 0.02f * f32(i), 0}});
        }
        list[26] = 0;
        qxobj* o = MakeObject(rigtest::nodes_of(t));
        o->oid = oid;
        EXPECT_EQ(build_bones_tbl(o, list), 1);
        for (s32 i = 0; i < 26; ++i)
            o->bones[i].offset = i ? RwV3d{0.05f * f32(i), 0.02f * f32(i), 0} : RwV3d{0, 1, 0};
        qxpdata_plyr* r = get_qxpdata_plyr();
        EXPECT_NE(r, nullptr);
        qxitem_set(&r->obj, &o->header);
        r->fighter_id = 12;
        *out = o;
        return r;
    }

    // A weapon of the given id: nine bones in a chain along z.
    qxobj* WeaponObj(u32 id) {
        std::vector<tree_bone> t;
        for (s32 i = 1; i <= 9; ++i)
            t.push_back({i, i - 1, {0, 0, 0.1f * f32(i - 1)}});
        qxobj* o = MakeObject(rigtest::nodes_of(t));
        o->oid = id;
        EXPECT_EQ(build_bones_tbl(o, weapon_bones), 1);
        for (s32 i = 0; i < o->num_bones; ++i)
            o->bones[i].flags |= BONE_WORLD_CURRENT;
        return o;
    }

    // A trail: root 0, chains 1-6 and 7-12, bone 13, chains 14-19 and 20-25, all from the root;
    // its atomic is part 0 and its material 1.
    qxobj* TrailObj() {
        std::vector<tree_bone> t;
        t.push_back({0x2001, 0, {0, 0, 0}});
        const s32 heads[] = {1, 7, 13, 14, 20};
        const s32 lengths[] = {6, 6, 1, 6, 6};
        for (s32 c = 0; c < 5; ++c)
            for (s32 k = 0; k < lengths[c]; ++k) {
                const s32 b = heads[c] + k;
                t.push_back({0x2001 + b, k ? 0x2001 + b - 1 : 0x2001, {0, 0, 0.01f * f32(b)}});
            }
        qxobj* o = MakeObject(rigtest::nodes_of(t));
        o->oid = OID_WEAPON_TRAIL;
        RpAtomic* a = obj_get_1st_atomic(o);
        QXSOBJDATA(a)->word = 0;
        QXMATERIALDATA(RpGeometryGetMaterial(RpAtomicGetGeometry(a), 0))->word = 1;
        return o;
    }

    static qxobj* Obj(const qxitem& i) { return reinterpret_cast<qxobj*>(qxitem_get(&i)); }

    qxpdata_plyr* me_ = nullptr;
    qxpdata_plyr* him_ = nullptr;
    qxobj* me_obj_ = nullptr;
    qxobj* him_obj_ = nullptr;
};

// The table as the data file gives it: every row's bones, trails with their anchors and tails,
// and the rows that name no weapon.
TEST(WeaponTable, RowsAnchorsAndTails) {
    EXPECT_EQ(weapon_row_of(0x1EFF), nullptr);
    EXPECT_EQ(weapon_row_of(0x1F2B), nullptr);
    for (u32 id = 0x1F00; id <= 0x1F2A; ++id) {
        SCOPED_TRACE(id);
        const weapon_row* r = weapon_row_of(id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->bones, weapon_bones);
        EXPECT_EQ(r->trail_model != 0, r->anchors != nullptr);
        EXPECT_EQ(r->trail_model != 0, r->trail_bones != nullptr);
        if (r->anchors) {
            EXPECT_EQ(r->num_anchors, id == 0x1F0D ? 6 : 3);
        }
    }
    for (u32 id : {0x1F04u, 0x1F05u, 0x1F0Eu})
        EXPECT_EQ(weapon_row_of(id)->model, 0u);
    const weapon_row* nunchaku = weapon_row_of(0x1F0D);
    EXPECT_EQ(nunchaku->tails, trail2_tails);
    EXPECT_EQ(nunchaku->init, init_nunchaku);
    EXPECT_EQ(weapon_row_of(0x1F1F)->init, init_pulseblade);
    // The two broadsword rows and the third share one anchor table.
    EXPECT_EQ(weapon_row_of(0x1F00)->anchors, weapon_row_of(0x1F22)->anchors);
    const weapon_trail_anchor& tip = weapon_row_of(0x1F00)->anchors[2];
    EXPECT_EQ(tip.trail_bone, 1u);
    expect_v3(tip.offset, {0, 0.074f, 1.12f}, "broadsword tip");
    expect_v3(weapon_row_of(0x1F12)->angles, {-1.5708f, 0, -0.7854f}, "gun on the chest");
    expect_v3(weapon_row_of(0x1F14)->wrist_offset, {-0.012f, 0.153f, -0.155f}, "spear at the hip");
    EXPECT_EQ(weapon_row_of(0x1F14)->attach_bone, 0u);
    EXPECT_EQ(weapon_row_of(0x1F0C)->model, 0x80820004u);
    f32 c[4];
    get_weapon_collision_def(0x1F10, c);
    EXPECT_FLOAT_EQ(c[0], 0.2f);
    EXPECT_FLOAT_EQ(c[3], -0.8f);
    get_weapon_collision_def(0x42, c);
    EXPECT_EQ(c[0], 0.0f) << "an id outside the table reads nothing";
    EXPECT_EQ(impale_tbl[0].half[1].bone, -1);
    EXPECT_EQ(impale_tbl[2].half[1].bone, 16);
    EXPECT_FLOAT_EQ(impale_tbl[1].half[0].angles.z, -kQxHalfPi);
}

// A held weapon rides its bone; grabbing it again re-makes its matcher; a different object
// put into the slot pushes the old one out, hidden and gone rather than left in view.
TEST_F(Weapon, GrabRegrabAndDisplace) {
    qxobj* w = WeaponObj(0x1F00);
    ASSERT_EQ(plyr_weapon_grab(me_, w), 1);
    EXPECT_EQ(Obj(me_->weapon1), w);
    EXPECT_EQ(qxitem_get(&w->parent), &me_obj_->header);
    EXPECT_EQ(first_qxhdr(&me_obj_->attached_list), &w->header);
    auto* m = reinterpret_cast<bone_matcher*>(qxitem_get(&me_->weapon1_matcher));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bone_a, 25u);
    EXPECT_EQ(m->flags, BM_KEEP_ROT_B | BM_ANGLES_OF_A | BM_EASE_TO_A);
    EXPECT_EQ(m->flags2, BM_COPY_A_MIRROR);
    expect_v3(m->offset_a, {-0.1f, -0.01f, 0}, "wrist");
    expect_v3(m->offset_b_target_mirrored, {0, 0, 0.15f}, "handle mirrored");
    qxproc_dispatch();
    qxproc_dispatch();
    // The grip (handle offset in bone 0) sits on the wrist point.
    RwV3d grip, wrist;
    get_bone_offset_world_pos(w, 0, &m->offset_b, &grip);
    force_calc_bone_world_mat(me_obj_, 25);
    get_bone_offset_world_pos(me_obj_, 25, &m->offset_a, &wrist);
    expect_v3(grip, wrist, "carried", 1e-3f);

    qxitem old;
    qxitem_set(&old, &m->header);
    ASSERT_EQ(plyr_weapon_grab(me_, w), 1);
    EXPECT_EQ(qxitem_get(&old), nullptr) << "the old matcher is gone";
    EXPECT_NE(qxitem_get(&me_->weapon1_matcher), nullptr);
    s32 listed = 0;
    for (qxptr* n = first_qxptr(&me_obj_->attached_list); n; n = next_qxptr(n))
        listed += n->object == &w->header;
    EXPECT_EQ(listed, 1);

    qxitem first;
    qxitem_set(&first, &w->header);
    insert_fgnd_qxobj(w);
    qxobj* other = WeaponObj(0x1F00);
    ASSERT_EQ(plyr_weapon_grab(me_, other), 1);
    EXPECT_EQ(Obj(me_->weapon1), other);
    EXPECT_EQ(qxitem_get(&first), nullptr) << "the displaced weapon is released for good";
    EXPECT_FALSE(on_list(w, &fgnd_qxobj_list));

    // Released, it is off the fighter and its matcher has ended.
    qxitem mm = me_->weapon1_matcher;
    EXPECT_EQ(plyr_weapon_release(me_), other);
    EXPECT_EQ(qxitem_get(&mm), nullptr);
    EXPECT_FALSE(on_list(other, &me_obj_->attached_list));
    EXPECT_EQ(plyr_weapon_release(me_), nullptr);
    // Without its fighter object nothing is grabbed.
    destroy_qxobj(him_obj_);
    EXPECT_EQ(plyr_weapon_grab(him_, other), 0);
}

// An item without a matcher slot: its matcher goes on the item list, held 0 gives it the
// leader's frame rotation and leaves its bones to the grab.
TEST_F(Weapon, AuxiliaryItemOnTheMatcherList) {
    qxobj* gun = WeaponObj(0x1F12);
    ASSERT_EQ(plyr_aux_weapon_grab(me_, gun), 1);
    bone_matcher* m = find_bone_matcher_for_obj(&me_->item_matchers, gun);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bone_a, 9u);
    EXPECT_EQ(m->flags, BM_FRAME_LIKE_A);
    EXPECT_TRUE(gun->bones[0].flags & BONE_KEEP_MATRIX);
    // The root bone turned by the row's angles, z then y then x.
    RwMatrix e{};
    ZYX_angles_to_RwMatrix(&weapon_row_of(0x1F12)->angles, &e);
    expect_v3(gun->bones[0].objmat->at, e.at, "root turned");
    EXPECT_NE(on_list(gun, &me_obj_->attached_list), false);
    EXPECT_EQ(find_bone_matcher_for_obj(nullptr, gun), nullptr);
    EXPECT_EQ(plyr_aux_weapon_release(me_), gun);
    EXPECT_EQ(find_bone_matcher_for_obj(&me_->item_matchers, gun), nullptr);
}

// Show and hide: weapons and their reflections follow the arena, the worn item stays in view
// except fighter 6's, which neither touches.
TEST_F(Weapon, ShowAndHideRules) {
    const struct {
        s32 fighter;
        u32 bgnd;
    } cases[] = {{12, 0}, {12, 0x08}, {6, 0x08}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fighter);
        me_->fighter_id = c.fighter;
        bgnd_flags = c.bgnd;
        qxitem* slots[] = {&me_->weapon1,
                           &me_->weapon2,
                           &me_->aux_weapon,
                           &me_->weapon1_reflection,
                           &me_->weapon2_reflection,
                           &me_->aux_weapon_reflection};
        for (qxitem* s : slots) {
            qxobj* o = WeaponObj(0x1F00);
            hide_obj(o);
            qxitem_set(s, &o->header);
        }
        plyr_weapon_show(me_);
        EXPECT_FALSE(hidden(me_->weapon1));
        EXPECT_FALSE(hidden(me_->weapon2));
        EXPECT_EQ(hidden(me_->aux_weapon), c.fighter == 6);
        EXPECT_EQ(hidden(me_->weapon1_reflection), c.bgnd == 0);
        EXPECT_EQ(hidden(me_->aux_weapon_reflection), c.fighter == 6);
        plyr_weapon_hide(me_);
        EXPECT_TRUE(hidden(me_->weapon1));
        EXPECT_TRUE(hidden(me_->weapon2));
        EXPECT_TRUE(hidden(me_->weapon1_reflection));
        EXPECT_TRUE(hidden(me_->weapon2_reflection));
        EXPECT_EQ(hidden(me_->aux_weapon), c.fighter == 6);
        EXPECT_EQ(hidden(me_->aux_weapon_reflection), c.fighter == 6);
    }
    me_obj_->state_flags |= QXOBJ_MIRRORED;
    plyr_match_weapon_flip_to_obj_flip(me_);
    EXPECT_TRUE(Obj(me_->weapon1)->state_flags & QXOBJ_MIRRORED);
    EXPECT_TRUE(Obj(me_->weapon2)->state_flags & QXOBJ_MIRRORED);
}

// Impale kind 0 moves weapon 1 only, kind 1 both, onto the victim's bones over 6 ticks; the
// victim gives them back hidden, held again by their own rows.
TEST_F(Weapon, ImpaleAndGiveBack) {
    for (u32 kind : {0u, 1u}) {
        SCOPED_TRACE(kind);
        qxobj* w1 = WeaponObj(0x1F00);
        qxobj* w2 = WeaponObj(0x1F01);
        ASSERT_EQ(plyr_weapon_grab(me_, w1), 1);
        ASSERT_EQ(plyr_weapon2_grab(me_, w2), 1);
        qxproc_dispatch();
        player_impale(kind);
        EXPECT_EQ(Obj(him_->impaled1), w1);
        EXPECT_EQ(Obj(me_->weapon1), nullptr);
        EXPECT_EQ(Obj(him_->impaled2), kind == 1 ? w2 : nullptr);
        EXPECT_EQ(Obj(me_->weapon2), kind == 1 ? nullptr : w2);
        auto* m = reinterpret_cast<bone_matcher*>(qxitem_get(&him_->impaled1_matcher));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->bone_a, kind == 0 ? 9u : 2u);
        EXPECT_EQ(m->flags, BM_FRAME_LIKE_A);
        auto gap = [&] {
            RwV3d a, b;
            force_calc_bone_world_mat(him_obj_, s32(m->bone_a));
            get_bone_offset_world_pos(him_obj_, s32(m->bone_a), &m->offset_a, &a);
            get_bone_offset_world_pos(w1, 0, &m->offset_b, &b);
            return dist_v3_to_v3(&a, &b);
        };
        const f32 start = gap();
        qxproc_dispatch();
        EXPECT_GT(gap(), 0.5f * start) << "sliding in";
        for (s32 k = 0; k < 6; ++k)
            qxproc_dispatch();
        EXPECT_LT(gap(), 1e-3f) << "in place after 6 ticks";

        unimpale_victim(him_);
        EXPECT_EQ(Obj(him_->impaled1), nullptr);
        EXPECT_EQ(Obj(him_->impaled2), nullptr);
        EXPECT_EQ(Obj(me_->weapon1), w1);
        EXPECT_EQ(Obj(me_->weapon2), w2);
        EXPECT_TRUE(hidden(me_->weapon1));
        EXPECT_NE(qxitem_get(&me_->weapon1_matcher), nullptr);
        // Without an opponent only the trial event counts.
        me_->his_pdata = nullptr;
        player_impale(kind);
        EXPECT_EQ(Obj(me_->weapon1), w1);
        me_->his_pdata = him_;
        plyr_weapon_release(me_);
        plyr_weapon2_release(me_);
    }
    player_impale(NUM_IMPALE_KINDS);
}

// Thrown items come back into empty weapon slots; one whose slot is taken stays hidden and is
// forgotten.
TEST_F(Weapon, ReloadFan) {
    qxobj* held = WeaponObj(0x1F1D);
    ASSERT_EQ(plyr_weapon_grab(me_, held), 1);
    qxobj* t1 = WeaponObj(0x1F1D);
    qxobj* t2 = WeaponObj(0x1F1E);
    t2->motion_flags |= QXOBJ_SPIN | QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS;
    RwFrameGetMatrix(t2->frame)->pos = {3, 4, 5};
    qxitem_set(&me_->thrown1, &t1->header);
    qxitem_set(&me_->thrown2, &t2->header);
    reload_fan(me_);
    EXPECT_EQ(Obj(me_->weapon1), held);
    EXPECT_TRUE(t1->state_flags & QXOBJ_HIDDEN);
    EXPECT_EQ(Obj(me_->weapon2), t2);
    EXPECT_TRUE(t2->state_flags & QXOBJ_HIDDEN);
    EXPECT_EQ(t2->motion_flags & (QXOBJ_SPIN | QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS), 0);
    expect_v3(RwFrameGetMatrix(t2->frame)->pos, {0, 0, 0}, "frame reset");
    EXPECT_EQ(qxitem_get(&me_->thrown1), nullptr);
    EXPECT_EQ(qxitem_get(&me_->thrown2), nullptr);
}

// Trails: rigid anchors sit on the blade; along each chain the bones show the leader's past
// places, two ticks apart; the nunchaku runs two rigid anchors and four chains.
TEST_F(Weapon, TrailChainsFollowTheBlade) {
    for (u32 id : {0x1F00u, 0x1F0Du}) {
        SCOPED_TRACE(id);
        qxobj* w = WeaponObj(id);
        qxobj* trail = TrailObj();
        ASSERT_EQ(attach_weapon_trail(w, trail), 1);
        EXPECT_EQ(qxitem_get(&trail->parent), &w->header);
        EXPECT_EQ(first_qxhdr(&w->attached_list), &trail->header);
        EXPECT_TRUE(on_list(trail, &weapon_trail_qxobj_list));
        EXPECT_TRUE(trail->state_flags & QXOBJ_HIDDEN);
        EXPECT_EQ(trail->light_mask, 16u);
        qxsobj* s = obj_find_sobj_by_id(trail, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->blend, 0x20002u);
        EXPECT_TRUE(s->render_flags & QXSOBJ_NEVER_CULLED);
        qxmaterial* mat = obj_find_qxmaterial_by_id(trail, 1);
        ASSERT_NE(mat, nullptr);
        EXPECT_EQ(mat->color.red, 0);
        EXPECT_FLOAT_EQ(mat->depth_offset, 0.2f);
        const weapon_row* row = weapon_row_of(id);
        for (s32 a = 0; a < row->num_anchors; ++a) {
            const qxbone& t = trail->bones[row->anchors[a].trail_bone];
            EXPECT_TRUE(t.flags & BONE_TRAIL_ANCHOR);
            EXPECT_EQ(t.pos_parent, &w->bones[row->anchors[a].weapon_bone]);
        }
        // The blade moves one unit along x a tick.
        const s32 ticks = 30;
        for (s32 k = 1; k <= ticks; ++k) {
            w->pos = {f32(k), 0, 0};
            w->motion_flags |= QXOBJ_POS_DIRTY;
            update_obj_pos(w);
            qxproc_dispatch();
        }
        for (s32 a = 0; a < row->num_anchors; ++a) {
            const weapon_trail_anchor& an = row->anchors[a];
            RwV3d at;
            get_bone_offset_world_pos(w, s32(an.weapon_bone), &an.offset, &at);
            expect_v3(trail->bones[an.trail_bone].objmat->pos, at, "anchor on the blade");
        }
        for (const u32* tail = row->tails; *tail; ++tail) {
            const qxbone* b = &trail->bones[*tail];
            s32 lag = 0;
            for (; !(b->flags & BONE_TRAIL_ANCHOR); b = b->parent)
                ++lag;
            RwV3d lead = b->objmat->pos;
            expect_v3(trail->bones[*tail].objmat->pos, {lead.x - 2.0f * f32(lag), lead.y, lead.z},
                      "the tail shows the leader's place of 2 x its depth ticks ago");
        }
        destroy_qxobj(w);
        qxproc_dispatch();
        EXPECT_FALSE(on_list(trail, &weapon_trail_qxobj_list)) << "the trail dies with its weapon";
    }
}

// The trail fades in over 16 ticks at +5 and out at -10 a tick, hiding when black; a weapon
// hide fades it out too.
// The system reset takes every node back before it empties the trail list: emptying must only
// forget the head, never release a node itself (a second release after the reset).
TEST_F(Weapon, TheSystemResetForgetsTheTrailListWithoutReleasingItsNodes) {
    qxobj* w = WeaponObj(0x1F00);
    ASSERT_EQ(attach_weapon_trail(w, TrailObj()), 1);
    qxptr* const head = weapon_trail_qxobj_list;
    ASSERT_NE(head, nullptr);
    init_weapon_trails();
    EXPECT_EQ(weapon_trail_qxobj_list, nullptr);
    EXPECT_FALSE(head->pooled);
    weapon_trail_qxobj_list = head; // the fixture's clean-up releases it
}

TEST_F(Weapon, TrailFadesInAndOut) {
    qxobj* w = WeaponObj(0x1F00);
    qxobj* trail = TrailObj();
    ASSERT_EQ(attach_weapon_trail(w, trail), 1);
    ASSERT_EQ(plyr_weapon_grab(me_, w), 1);
    qxmaterial* mat = obj_find_qxmaterial_by_id(trail, 1);
    plyr_weapon_trail_show(me_);
    EXPECT_FALSE(trail->state_flags & QXOBJ_HIDDEN);
    for (s32 k = 1; k <= 20; ++k) {
        qxproc_dispatch();
        EXPECT_EQ(mat->color.red, std::min(k, 16) * 5) << k;
    }
    // Shown again while shown: the running fade is replaced, never stacked.
    plyr_weapon_trail_show(me_);
    qxproc_dispatch();
    EXPECT_EQ(mat->color.red, 85);
    s32 fades = 0;
    for (qxptr* n = first_qxptr(&trail->owned_list); n; n = next_qxptr(n))
        fades += reinterpret_cast<qxproc*>(n->object)->pid == PID_FADE_MATERIAL;
    EXPECT_EQ(fades, 1);
    plyr_weapon_hide(me_);
    for (s32 k = 1; k <= 9; ++k) {
        qxproc_dispatch();
        EXPECT_EQ(mat->color.red, std::max(85 - 10 * k, 0)) << k;
        EXPECT_EQ((trail->state_flags & QXOBJ_HIDDEN) != 0, k == 9) << k;
    }
    // Hidden, a hide starts nothing.
    plyr_weapon_trail_hide(me_);
    qxproc_dispatch();
    EXPECT_EQ(mat->color.red, 0);
}

} // namespace
